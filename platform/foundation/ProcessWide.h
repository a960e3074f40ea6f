#pragma once
// Process-wide values made once, on first use, thread-safe (what `static let` and dispatch_once
// give on the platform). `Tag` names the value; each launch of the application makes it anew.

#include <type_traits>
#include <typeindex>
#include <utility>

#include "platform/sim/ProcessState.h"

namespace platform_detail {
sim::ProcessState& currentProcessState();
}

template <class Tag, class Make>
auto& processWide(Make&& make) {
  using T = std::decay_t<std::invoke_result_t<Make>>;
  return platform_detail::currentProcessState().once<T>(std::type_index(typeid(Tag*)),
                                                        std::forward<Make>(make));
}
