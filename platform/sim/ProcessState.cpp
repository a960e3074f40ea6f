#include "platform/sim/ProcessState.h"

namespace sim {

ProcessState::~ProcessState() { releaseAll(); }

void ProcessState::releaseAll() {
  std::lock_guard lock(mutex_);
  while (!order_.empty()) {
    // Out of both containers before it goes, so that its teardown may use them.
    std::shared_ptr<void> value = std::move(order_.back());
    order_.pop_back();
    std::erase_if(values_, [&value](const auto& entry) { return entry.second == value; });
    value.reset();
  }
}

}  // namespace sim
