#include "platform/sim/ProcessState.h"

namespace sim {

ProcessState::~ProcessState() {
  values_.clear();
  while (!order_.empty()) order_.pop_back();
}

}  // namespace sim
