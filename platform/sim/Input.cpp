/*
 * Turns device events into calls on event taps and window handlers. A mouse or scroll event is
 * first given a window number, then handed to the taps of that window's owner, and finally
 * signalled on one shared run-loop source, where the window's handler runs; keys reach taps only.
 * The window under a press is remembered per button until the release, and events that find no
 * window are dropped.
 */
#include "platform/sim/Input.h"

#include "platform/foundation/RunLoop.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"
#include "platform/sim/windowserver/WindowServer.h"

namespace sim {

namespace {
constexpr std::uint32_t kLeftDown = 1, kLeftUp = 2, kRightDown = 3, kRightUp = 4, kKeyDown = 10,
                        kKeyUp = 11, kScroll = 22;

MouseEventKind kindOf(std::uint32_t type) {
  switch (type) {
    case kLeftDown:
      return MouseEventKind::leftDown;
    case kLeftUp:
      return MouseEventKind::leftUp;
    case kRightDown:
      return MouseEventKind::rightDown;
    case kRightUp:
      return MouseEventKind::rightUp;
    // kScroll is the one remaining type that mouse() is given.
    default:
      return MouseEventKind::scroll;
  }
}
}  // namespace

Input::Input(Mac& mac) : mac_(mac), source_(std::make_shared<RunLoopSource>()) {
  // Looking both up here creates them before this constructor returns; when Input is itself made
  // through Mac::service, they are therefore released after it.
  mac.service<WindowServer>();
  mac.service<Applications>();
  mac.mainRunLoop().addSource(source_, kCFRunLoopCommonModes);
}

std::vector<std::shared_ptr<EventTapEndpoint>> Input::taps(pid_t pid) {
  std::vector<std::shared_ptr<EventTapEndpoint>> live;
  auto [first, last] = taps_.equal_range(pid);
  for (auto it = first; it != last;) {
    if (auto tap = it->second.lock()) {
      // The strong reference keeps a tap alive while the caller loops, even if a callback drops
      // it.
      live.push_back(std::move(tap));
      ++it;
    } else {
      it = taps_.erase(it);
    }
  }
  return live;
}

void Input::mouse(std::optional<int> windowNumber, std::uint32_t type, CGPoint point) {
  if (!windowNumber) return;
  auto& server = mac_.service<WindowServer>();
  const ServerWindow* window = server.window(*windowNumber);
  if (!window) return;
  for (const auto& tap : taps(window->owner)) tap->receive({type, point, {}});
  source_->signal([this, number = *windowNumber, type, point] {
    // Looked up again: the window may have closed while the taps ran.
    auto* w = mac_.service<WindowServer>().window(number);
    if (!w || !w->handleMouse) return;
    // Runs a copy, since handling the event may close the window and destroy the stored handler.
    auto handle = w->handleMouse;
    handle(MouseEvent{kindOf(type), point});
  });
}

void Input::mouseDown(CGPoint point, MouseButton button) {
  const ServerWindow* window = mac_.service<WindowServer>().windowForMouse(point);
  if (!window) {
    // Otherwise the next release could go to the window of an earlier press.
    mouseDownWindow_.erase(button);
    return;
  }
  mouseDownWindow_[button] = window->windowNumber;
  mouse(window->windowNumber, button == MouseButton::left ? kLeftDown : kRightDown, point);
}

void Input::mouseUp(CGPoint point, MouseButton button) {
  std::optional<int> target;
  auto down = mouseDownWindow_.find(button);
  // Pressed in window 5 and released over window 7, the event goes to 5; if 5 has closed, it goes
  // to 7.
  if (down != mouseDownWindow_.end() && mac_.service<WindowServer>().window(down->second)) {
    target = down->second;
  } else if (const auto* w = mac_.service<WindowServer>().windowForMouse(point)) {
    target = w->windowNumber;
  }
  mouseDownWindow_.erase(button);
  mouse(target, button == MouseButton::left ? kLeftUp : kRightUp, point);
}

void Input::click(CGPoint point, MouseButton button) {
  mouseDown(point, button);
  mouseUp(point, button);
}

void Input::scroll(CGPoint point) {
  const ServerWindow* window = mac_.service<WindowServer>().windowForMouse(point);
  mouse(window ? std::optional<int>(window->windowNumber) : std::nullopt, kScroll, point);
}

void Input::key(std::string key) {
  auto frontmost = mac_.service<Applications>().frontmost();
  if (!frontmost) return;
  // The frontmost process is read once, so key down and key up go to the same one.
  for (std::uint32_t type : {kKeyDown, kKeyUp}) {
    for (const auto& tap : taps(*frontmost)) tap->receive({type, {}, key});
  }
}

void Input::addTap(pid_t pid, std::weak_ptr<EventTapEndpoint> tap) {
  taps_.emplace(pid, std::move(tap));
}

void Input::disableTaps(pid_t pid, std::uint32_t notice) {
  for (const auto& tap : taps(pid)) tap->disable(notice);
}

}  // namespace sim
