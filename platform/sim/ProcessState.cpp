#include "platform/sim/ProcessState.h"

namespace sim {

ProcessState::~ProcessState() { releaseAll(); }

void* ProcessState::once(std::type_index key, const std::function<std::shared_ptr<void>()>& make) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    auto value = make();
    it = values_.emplace(key, value).first;
    order_.push_back(std::move(value));
  }
  return it->second.get();
}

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
