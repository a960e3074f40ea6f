/*
 * Keeps windows in one vector, back to front within a level, and answers stacking and mouse
 * queries from it. Adding a window or ordering it front puts it at the end; windowsFrontToBack()
 * combines that order with levels and visibility, and windowForMouse() searches the result.
 */
#include "platform/sim/windowserver/WindowServer.h"

#include <algorithm>

namespace sim {

WindowServer::WindowServer(Mac& mac) : mac_(mac) {}

int WindowServer::addWindow(ServerWindow window) {
  window.windowNumber = nextWindowNumber_++;
  windows_.push_back(std::move(window));
  return windows_.back().windowNumber;
}

void WindowServer::removeWindow(int windowNumber) {
  std::erase_if(windows_,
                [windowNumber](const ServerWindow& w) { return w.windowNumber == windowNumber; });
}

// The pointer leads into windows_, so adding, removing or reordering windows can invalidate it or
// make it mean another window.
ServerWindow* WindowServer::window(int windowNumber) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [windowNumber](const ServerWindow& w) {
    return w.windowNumber == windowNumber;
  });
  return it == windows_.end() ? nullptr : &*it;
}

// With windows 1, 2, 3 in the vector, ordering 1 front gives 2, 3, 1; an unknown number changes
// nothing.
void WindowServer::orderFront(int windowNumber) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [windowNumber](const ServerWindow& w) {
    return w.windowNumber == windowNumber;
  });
  if (it == windows_.end()) return;
  // Later entries are in front of earlier ones of the same level.
  std::rotate(it, it + 1, windows_.end());
}

std::vector<const ServerWindow*> WindowServer::windowsFrontToBack() const {
  std::vector<const ServerWindow*> result;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->visible) result.push_back(&*it);
  }
  // Stable, so equal levels keep the newest-ordered-first order built above.
  std::stable_sort(result.begin(), result.end(), [](const ServerWindow* a, const ServerWindow* b) {
    return a->level > b->level;
  });
  return result;
}

const ServerWindow* WindowServer::windowForMouse(CGPoint point) const {
  for (const ServerWindow* w : windowsFrontToBack()) {
    if (!w->ignoresMouseEvents && CGRectContainsPoint(w->frame, point)) return w;
  }
  return nullptr;
}

}  // namespace sim
