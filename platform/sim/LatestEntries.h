#pragma once
// A record that a long run must not let grow without bound keeps its latest entries: once it
// holds twice `kept` entries the older half goes, so appending stays amortised constant and the
// latest `kept` entries are always there, in order.

#include <cstddef>
#include <utility>
#include <vector>

namespace sim {

template <class T>
void appendKeepingLatest(std::vector<T>& entries, T entry, std::size_t kept) {
  if (entries.size() >= 2 * kept) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kept - 1));
  }
  entries.push_back(std::move(entry));
}

}  // namespace sim
