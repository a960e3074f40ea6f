/*
 * Hands blocks to the main run loop, each wrapped with a weak pointer to a process-wide object;
 * once that object is gone, the wrapper runs without calling its block.
 */
#include "platform/foundation/DispatchQueue.h"

#include <memory>

#include "platform/foundation/ProcessWide.h"
#include "platform/foundation/RunLoop.h"

namespace {
struct ProcessLifetimeTag;
}

DispatchQueue& DispatchQueue::main() {
  static DispatchQueue queue;
  return queue;
}

void DispatchQueue::async(std::function<void()> block) {
  // Lives as long as this run of the application.
  std::weak_ptr<void> process =
      processWide<ProcessLifetimeTag>([] { return std::make_shared<char>(); });
  RunLoop::main().dispatchAsync([process, block = std::move(block)] {
    if (!process.expired()) block();
  });
}
