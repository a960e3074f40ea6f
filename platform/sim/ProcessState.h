#pragma once
// The process-wide state of one run of the application: shared instances, name constants and the
// like, made once on first use. The simulated Mac discards it when the application's process
// ends, so the next launch starts clean.

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sim {

class ProcessState {
 public:
  ProcessState() = default;
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;
  ~ProcessState();

  // Releases every value, newest first. A value's teardown may still ask for others: it finds
  // those not yet released, and one it makes anew is released in turn.
  void releaseAll();

  // The value under `key`, made by `make` at the first call. Creation is serialised, and may
  // itself ask for other values.
  void* once(std::type_index key, const std::function<std::shared_ptr<void>()>& make);

 private:
  std::recursive_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
  std::vector<std::shared_ptr<void>> order_;  // released in reverse order of creation
};

}  // namespace sim
