#pragma once
// The simulated Mac's input devices: mouse, scroll wheel and keyboard events at screen points.
// A mouse down goes to the window that takes the mouse there (click-through windows are
// skipped), the matching mouse up to the window that took the mouse down, a scroll to the window
// under the pointer, a key to the frontmost application. Before the owning process acts, its
// event taps see the event through their run-loop sources; the process then acts in the same
// run-loop pass, after them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/sim/Processes.h"

class RunLoopSource;

namespace sim {

class Mac;

struct InputEvent {
  std::uint32_t type = 0;  // the platform's event type numbers: 1 left mouse down, 22 scroll, ...
  CGPoint location;        // screen coordinates, origin bottom left of the first screen
  std::string key;
};

// What an event tap shows the input service.
class EventTapEndpoint {
 public:
  virtual ~EventTapEndpoint() = default;
  virtual void receive(const InputEvent& event) = 0;
  // The system turned the tap off; `notice` is the event type its callback gets.
  virtual void disable(std::uint32_t notice) = 0;
};

enum class MouseButton { left, right };

class Input {
 public:
  explicit Input(Mac& mac);

  void mouseDown(CGPoint point, MouseButton button = MouseButton::left);
  void mouseUp(CGPoint point, MouseButton button = MouseButton::left);
  void click(CGPoint point, MouseButton button = MouseButton::left);
  void scroll(CGPoint point);
  void key(std::string key);

  // Taps are held weakly: one whose port is gone hears nothing more.
  void addTap(pid_t pid, std::weak_ptr<EventTapEndpoint> tap);
  // Turns the process's taps off as the system does when a tap is too slow (0xFFFFFFFE) or the
  // user stopped it (0xFFFFFFFF).
  void disableTaps(pid_t pid, std::uint32_t notice);

 private:
  void mouse(std::optional<int> windowNumber, std::uint32_t type, CGPoint point);
  std::vector<std::shared_ptr<EventTapEndpoint>> taps(pid_t pid);

  Mac& mac_;
  std::shared_ptr<RunLoopSource> source_;
  std::map<MouseButton, int> mouseDownWindow_;
  std::multimap<pid_t, std::weak_ptr<EventTapEndpoint>> taps_;
};

}  // namespace sim
