/*
 * Keeps each window's state in its own fields and copies what the window server needs into the
 * server's record when that state changes. A window gets its record and number in
 * initWithContentRect, which needs the window to be owned by a shared_ptr; until then the number
 * is 0 and nothing is sent. Drawing runs the other way, through a callback the server holds. Key
 * status lives in one shared state, not in the windows, so at most one is key. Closing only hides
 * a window; its record goes with the destructor.
 */
#include "platform/appkit/NSWindow.h"

#include <algorithm>

#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSViewController.h"
#include "platform/appkit/NSWindowController.h"
#include "platform/appkit/WindowDrawing.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/Mac.h"
#include "platform/sim/windowserver/WindowServer.h"

namespace platform_detail {

KeyWindowState& keyWindowState() {
  struct Tag;
  return processWide<Tag>([] { return KeyWindowState{}; });
}

std::vector<std::weak_ptr<NSWindow>>& madeWindows() {
  struct Tag;
  return processWide<Tag>([] { return std::vector<std::weak_ptr<NSWindow>>{}; });
}

}  // namespace platform_detail

namespace {

sim::WindowServer& windowServer() { return sim::Mac::current().service<sim::WindowServer>(); }

NSNotification windowNotification(const char* name, NSWindow& window) {
  return NSNotification{name, window.shared_from_this(), nullptr};
}

std::shared_ptr<NSButton> titleBarButton() {
  auto button = std::make_shared<NSButton>();
  button->setFrame(CGRectMake(0, 0, 14, 16));
  return button;
}

}  // namespace

NSWindow::NSWindow() {
  exposeProperty(
      "delegate", [this] { return KeyValue(std::dynamic_pointer_cast<NSObject>(delegate())); },
      [this](const KeyValue& value) {
        // An object that is not an NSWindowDelegate casts to null and so clears the delegate.
        setDelegate(std::dynamic_pointer_cast<NSWindowDelegate>(value.objectValue()));
      });
  exposeProperty("title", [this] { return KeyValue(title_); },
                 [this](const KeyValue& value) { setTitle(value.stringValue().value_or("")); });
}

// A window that was never initialised has number 0 and nothing to remove. mac_ is only compared as
// an address, never followed.
NSWindow::~NSWindow() {
  // When the simulated Mac itself goes, its window server has gone before its processes.
  if (windowNumber_ != 0 && sim::Mac::currentOrNull() == mac_) windowServer().removeWindow(windowNumber_);
}

void NSWindow::initWithContentRect(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType,
                                   bool) {
  // A second initialisation is ignored, so a window can't gain a second server record.
  if (initialised_) return;
  initialised_ = true;
  styleMask_ = style;
  // Needs styleMask_ set first, because the conversion reads it. A titled window with 300 by 200
  // content gets a frame 222 high; with full-size content it stays 200.
  frame_ = frameRectForContentRect(contentRect);
  if (style & NSWindowStyleMaskTitled) {
    if (style & NSWindowStyleMaskClosable) closeButton_ = titleBarButton();
    if (style & NSWindowStyleMaskMiniaturizable) miniaturizeButton_ = titleBarButton();
    if (style & NSWindowStyleMaskResizable) zoomButton_ = titleBarButton();
  }
  // Calls shared_from_this, which is not available in a constructor, so this work has to happen
  // here. It also lays the view out from frame_, set above.
  setContentView(std::make_shared<NSView>());

  auto& mac = sim::Mac::current();
  mac_ = &mac;
  sim::ServerWindow serverWindow;
  if (auto application = mac.processes().thisApplication()) serverWindow.owner = application->pid;
  // Weak, because the server keeps the draw callback: a strong reference would keep the window
  // alive, and its destructor, which removes the record, would not run.
  std::weak_ptr<NSWindow> weakSelf = std::static_pointer_cast<NSWindow>(shared_from_this());
  serverWindow.draw = [weakSelf](cairo_t* context) {
    if (auto self = weakSelf.lock()) platform_detail::drawWindow(*self, context);
  };
  windowNumber_ = windowServer().addWindow(std::move(serverWindow));
  // Must follow the assignment of the number, since it returns early while that is 0. It carries
  // over whatever the setters stored before initialisation.
  updateServerWindow();
  auto& made = platform_detail::madeWindows();
  // Drops entries of destroyed windows, so the list doesn't grow with each window ever made.
  std::erase_if(made, [](const std::weak_ptr<NSWindow>& w) { return w.expired(); });
  made.push_back(weakSelf);
}

void NSWindow::updateServerWindow() {
  if (windowNumber_ == 0) return;
  if (auto* server = windowServer().window(windowNumber_)) {
    server->frame = frame_;
    server->level = level_;
    server->visible = visible_;
    server->ignoresMouseEvents = ignoresMouseEvents_;
    server->title = title_;
  }
}

NSRect NSWindow::frameRectForContentRect(NSRect contentRect) const {
  if ((styleMask_ & NSWindowStyleMaskTitled) && !(styleMask_ & NSWindowStyleMaskFullSizeContentView)) {
    contentRect.size.height += kTitleBarHeight;
  }
  return contentRect;
}

// The inverse of frameRectForContentRect, except that a titled frame shorter than the title bar
// gives a content height of 0, not a negative one.
NSRect NSWindow::contentRectForFrameRect(NSRect frame) const {
  if ((styleMask_ & NSWindowStyleMaskTitled) && !(styleMask_ & NSWindowStyleMaskFullSizeContentView)) {
    frame.size.height = std::max<CGFloat>(0, frame.size.height - kTitleBarHeight);
  }
  return frame;
}

void NSWindow::layoutContentView() {
  if (!contentView_) return;
  NSRect content = contentRectForFrameRect(frame_);
  contentView_->setFrame(CGRectMake(0, 0, content.size.width, content.size.height));
}

void NSWindow::setFrame(NSRect frame, bool) {
  frame_ = frame;
  layoutContentView();
  updateServerWindow();
}

void NSWindow::setFrameOrigin(NSPoint origin) {
  frame_.origin = origin;
  updateServerWindow();
}

void NSWindow::center() {
  const auto& screens = sim::Mac::current().screens;
  if (screens.empty()) return;
  // The first screen serves when the window's middle lies on none of them.
  NSRect screen = screens.front();
  NSPoint middle{CGRectGetMinX(frame_) + frame_.size.width / 2, CGRectGetMinY(frame_) + frame_.size.height / 2};
  for (const auto& candidate : screens) {
    if (CGRectContainsPoint(candidate, middle)) {
      screen = candidate;
      break;
    }
  }
  // Two thirds of the spare height goes below the window. On a 1440 by 900 screen at the origin, a
  // 400 by 300 window lands at x = 1040 / 2 = 520 and y = 600 * 2 / 3 = 400, leaving 200 above it.
  setFrameOrigin({screen.origin.x + (screen.size.width - frame_.size.width) / 2,
                  screen.origin.y + (screen.size.height - frame_.size.height) * 2 / 3});
}

NSRect NSWindow::convertRectFromScreen(NSRect rect) const {
  rect.origin.x -= frame_.origin.x;
  rect.origin.y -= frame_.origin.y;
  return rect;
}

NSRect NSWindow::convertRectToScreen(NSRect rect) const {
  rect.origin.x += frame_.origin.x;
  rect.origin.y += frame_.origin.y;
  return rect;
}

void NSWindow::setStyleMask(NSWindowStyleMask mask) {
  // The frame stays; the content area is what changes.
  styleMask_ = mask;
  layoutContentView();
}

void NSWindow::setLevel(NSWindowLevel level) {
  level_ = level;
  updateServerWindow();
}

void NSWindow::setIgnoresMouseEvents(bool value) {
  ignoresMouseEvents_ = value;
  updateServerWindow();
}

void NSWindow::setTitle(std::string title) {
  title_ = std::move(title);
  updateServerWindow();
}

std::shared_ptr<NSButton> NSWindow::standardWindowButton(NSWindowButton button) const {
  switch (button) {
    case NSWindowCloseButton: return closeButton_;
    case NSWindowMiniaturizeButton: return miniaturizeButton_;
    case NSWindowZoomButton: return zoomButton_;
  }
  return nullptr;
}

void NSWindow::setContentView(const std::shared_ptr<NSView>& view) {
  // The old view's link is cleared before the new one is set, so passing the current content view
  // again ends with its link intact.
  if (contentView_) contentView_->window_.reset();
  contentView_ = view;
  if (!view) return;
  // A content view has no superview; coordinate conversion climbs the superviews and takes the
  // topmost view as lying directly in the window.
  view->removeFromSuperview();
  view->window_ = std::static_pointer_cast<NSWindow>(shared_from_this());
  layoutContentView();
}

void NSWindow::setContentViewController(const std::shared_ptr<NSViewController>& controller) {
  contentViewController_ = controller;
  // A null controller leaves the present content view in place.
  if (controller) setContentView(controller->view());
}

void NSWindow::orderFront(const id&) {
  // Read before visible_ changes, so the controller hears of an appearance only when the window
  // goes from hidden to visible. Ordering a visible window front just restacks it.
  bool appearing = !visible_;
  if (appearing && contentViewController_) contentViewController_->viewWillAppear();
  visible_ = true;
  updateServerWindow();
  if (windowNumber_ != 0) windowServer().orderFront(windowNumber_);
  if (appearing && contentViewController_) contentViewController_->viewDidAppear();
}

void NSWindow::orderOut(const id&) {
  if (isKeyWindow()) {
    // Cleared before the delegate is told, so isKeyWindow already answers false during
    // windowDidResignKey. No other window is made key here.
    platform_detail::keyWindowState().key.reset();
    resignKey();
  }
  visible_ = false;
  updateServerWindow();
}

void NSWindow::makeKeyAndOrderFront(const id& sender) {
  orderFront(sender);
  makeKeyWindow();
}

bool NSWindow::canBecomeKeyWindow() const { return styleMask_ & NSWindowStyleMaskTitled; }

void NSWindow::makeKeyWindow() {
  if (!canBecomeKeyWindow()) return;
  // The application object follows activation, which moves key status in and out.
  NSApplication::sharedApplication();
  auto& state = platform_detail::keyWindowState();
  auto previous = state.key.lock();
  // A window that is already key stops here, and its delegate isn't told twice.
  if (previous.get() == this) return;
  // The old window resigns while no window is key, and the new one is recorded before becomeKey,
  // so each delegate sees its own window's status already changed.
  state.key.reset();
  if (previous) previous->resignKey();
  state.key = std::static_pointer_cast<NSWindow>(shared_from_this());
  becomeKey();
}

bool NSWindow::isKeyWindow() const {
  // An expired reference locks to null, which never equals this.
  return platform_detail::keyWindowState().key.lock().get() == this;
}

void NSWindow::becomeKey() {
  if (auto delegate = this->delegate()) {
    delegate->windowDidBecomeKey(windowNotification("NSWindowDidBecomeKeyNotification", *this));
  }
}

void NSWindow::resignKey() {
  if (auto delegate = this->delegate()) {
    delegate->windowDidResignKey(windowNotification("NSWindowDidResignKeyNotification", *this));
  }
}

void NSWindow::close() {
  // Keeps the window alive to the end of the call, even if the delegate drops the last other
  // reference in windowWillClose.
  auto self = shared_from_this();
  if (auto delegate = this->delegate()) {
    delegate->windowWillClose(windowNotification("NSWindowWillCloseNotification", *this));
  }
  orderOut(nullptr);
}
