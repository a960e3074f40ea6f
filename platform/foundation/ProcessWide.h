#pragma once
// Process-wide values made once, on first use, thread-safe (what `static let` and dispatch_once
// give on the platform). `Tag` names the value; each launch of the application makes it anew.
// This is for state a launch makes and the next must make afresh: shared instances, the stores,
// caches. A value that never changes (a key name, a fixed set of names) is a plain constant.

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace platform_detail {
// The running application's value under `key`, made by `make` at the first call.
void* processWideValue(std::type_index key, const std::function<std::shared_ptr<void>()>& make);
}  // namespace platform_detail

template <class Tag, class Make>
auto& processWide(Make&& make) {
  using T = std::decay_t<std::invoke_result_t<Make>>;
  void* value = platform_detail::processWideValue(
      std::type_index(typeid(Tag*)),
      [&make]() -> std::shared_ptr<void> { return std::make_shared<T>(make()); });
  return *static_cast<T*>(value);
}
