#pragma once
// The simulated Mac's window server: every window of every process (the application's own
// windows and the simulated Safari's) with its frame, level, order, visibility and mouse
// handling, and the screen rendered to a PNG.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/sim/Processes.h"

typedef struct _cairo cairo_t;

namespace sim {

class Mac;

enum class MouseEventKind { leftDown, leftUp, rightDown, rightUp, scroll };

struct MouseEvent {
  MouseEventKind kind;
  CGPoint location;  // screen coordinates, origin bottom left of the first screen
};

struct ServerWindow {
  int windowNumber = 0;  // given by the server
  pid_t owner = 0;
  CGRect frame;           // screen coordinates
  long level = 0;         // higher is in front; equal levels go by order
  bool visible = false;
  bool ignoresMouseEvents = false;
  std::string title;
  // What the owner does with a mouse event the server routed to this window.
  std::function<void(const MouseEvent&)> handleMouse;
  // Draws the window's content; the context is in screen points with the origin at the top
  // left of the first screen (cairo's convention).
  std::function<void(cairo_t*)> draw;
};

class WindowServer {
 public:
  explicit WindowServer(Mac& mac);

  int addWindow(ServerWindow window);
  void removeWindow(int windowNumber);
  ServerWindow* window(int windowNumber);
  // Brings the window in front of the others of its level.
  void orderFront(int windowNumber);

  // Visible windows, frontmost first (level, then order).
  std::vector<const ServerWindow*> windowsFrontToBack() const;

  // The window that takes a mouse event at `point`: the frontmost visible window containing it
  // that does not ignore mouse events (click-through).
  const ServerWindow* windowForMouse(CGPoint point) const;

  // Writes the screen (every screen's area, windows back to front) as a PNG; false on failure.
  bool renderPNG(const std::string& hostPath) const;

 private:
  Mac& mac_;
  std::vector<ServerWindow> windows_;  // back to front within a level
  int nextWindowNumber_ = 1;
};

}  // namespace sim
