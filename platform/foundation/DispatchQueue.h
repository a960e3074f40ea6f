#pragma once
// The main dispatch queue, over the main run loop: blocks run in the order they were queued, on a
// later pass, never inside the call that queued them. Blocks still queued when the application's
// process ends are dropped with it.

#include <functional>

class DispatchQueue {
 public:
  static DispatchQueue& main();

  void async(std::function<void()> block);
};
