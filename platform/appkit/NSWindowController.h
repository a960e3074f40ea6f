#pragma once
// Window controllers: own a window, load it on first use (`windowDidLoad` after), and show it.

#include <memory>

#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSObject.h"

class NSCoder;

class NSWindowController : public NSObject {
 public:
  NSWindowController() = default;

  // `init(coder:)`: takes the window the interface file describes; false when it gives
  // something that is no window.
  virtual bool initWithCoder(NSCoder& coder);
  // `init(window:)`.
  virtual void initWithWindow(std::shared_ptr<NSWindow> window);

  // The window, loaded first when it is not yet.
  std::shared_ptr<NSWindow> window();
  void setWindow(std::shared_ptr<NSWindow> window);
  bool isWindowLoaded() const { return windowLoaded_; }
  std::shared_ptr<NSViewController> contentViewController();

  virtual void windowWillLoad() {}
  virtual void windowDidLoad() {}

  // Shows the window in front and makes it key.
  virtual void showWindow(const id& sender);
  void close();

 private:
  std::shared_ptr<NSWindow> window_;
  bool windowLoaded_ = false;
};
