#pragma once
// Windows of this application, kept in the simulated Mac's window server: frame in screen
// coordinates, level, collection behaviour, appearance flags, visibility and key status, the
// content view (covering the content area) and its controller, and the delegate.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

class NSButton;
class NSViewController;
class NSWindowController;

using NSWindowStyleMask = unsigned long;
inline constexpr NSWindowStyleMask NSWindowStyleMaskBorderless = 0;
inline constexpr NSWindowStyleMask NSWindowStyleMaskTitled = 1 << 0;
inline constexpr NSWindowStyleMask NSWindowStyleMaskClosable = 1 << 1;
inline constexpr NSWindowStyleMask NSWindowStyleMaskMiniaturizable = 1 << 2;
inline constexpr NSWindowStyleMask NSWindowStyleMaskResizable = 1 << 3;
inline constexpr NSWindowStyleMask NSWindowStyleMaskFullSizeContentView = 1 << 15;

enum NSBackingStoreType { NSBackingStoreRetained = 0, NSBackingStoreNonretained = 1, NSBackingStoreBuffered = 2 };

using NSWindowLevel = long;
inline constexpr NSWindowLevel NSNormalWindowLevel = 0;
inline constexpr NSWindowLevel NSFloatingWindowLevel = 3;

using NSWindowCollectionBehavior = unsigned long;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorDefault = 0;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorCanJoinAllSpaces = 1 << 0;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorMoveToActiveSpace = 1 << 1;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorManaged = 1 << 2;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorTransient = 1 << 3;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorStationary = 1 << 4;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorParticipatesInCycle = 1 << 5;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorIgnoresCycle = 1 << 6;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorFullScreenPrimary = 1 << 7;
inline constexpr NSWindowCollectionBehavior NSWindowCollectionBehaviorFullScreenAuxiliary = 1 << 8;

enum NSWindowTitleVisibility { NSWindowTitleVisible = 0, NSWindowTitleHidden = 1 };
enum NSWindowButton { NSWindowCloseButton = 0, NSWindowMiniaturizeButton = 1, NSWindowZoomButton = 2 };

// The height the simulated Mac gives a title bar.
inline constexpr CGFloat kTitleBarHeight = 22;

class NSWindowDelegate {
 public:
  virtual ~NSWindowDelegate() = default;
  virtual void windowDidBecomeKey(const NSNotification&) {}
  virtual void windowDidResignKey(const NSNotification&) {}
  virtual void windowWillClose(const NSNotification&) {}
};

class NSWindow : public NSObject {
 public:
  // An uninitialised window: the designated initialiser below makes it a window.
  NSWindow();
  ~NSWindow() override;

  // `init(contentRect:styleMask:backing:defer:)`. Subclasses override it, run the base version
  // first and configure the window after it.
  virtual void initWithContentRect(NSRect contentRect, NSWindowStyleMask style,
                                   NSBackingStoreType backing, bool defer);
  // Makes and initialises a window of class `W`.
  template <class W = NSWindow>
  static std::shared_ptr<W> windowWithContentRect(NSRect contentRect, NSWindowStyleMask style,
                                                  NSBackingStoreType backing = NSBackingStoreBuffered,
                                                  bool defer = false) {
    auto window = std::make_shared<W>();
    window->initWithContentRect(contentRect, style, backing, defer);
    return window;
  }

  int windowNumber() const { return windowNumber_; }

  NSRect frame() const { return frame_; }
  // `setFrame:display:`: the content view keeps covering the content area.
  void setFrame(NSRect frame, bool display);
  void setFrameOrigin(NSPoint origin);
  NSRect contentRectForFrameRect(NSRect frame) const;
  NSRect frameRectForContentRect(NSRect contentRect) const;
  // Centres the window on its screen, a little above the middle.
  void center();

  NSRect convertRectFromScreen(NSRect rect) const;
  NSRect convertRectToScreen(NSRect rect) const;

  NSWindowStyleMask styleMask() const { return styleMask_; }
  void setStyleMask(NSWindowStyleMask mask);
  NSWindowLevel level() const { return level_; }
  void setLevel(NSWindowLevel level);
  NSWindowCollectionBehavior collectionBehavior() const { return collectionBehavior_; }
  void setCollectionBehavior(NSWindowCollectionBehavior behavior) { collectionBehavior_ = behavior; }
  const NSColor& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const NSColor& color) { backgroundColor_ = color; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool value) { hasShadow_ = value; }
  bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
  void setIgnoresMouseEvents(bool value);
  NSWindowTitleVisibility titleVisibility() const { return titleVisibility_; }
  void setTitleVisibility(NSWindowTitleVisibility value) { titleVisibility_ = value; }
  bool titlebarAppearsTransparent() const { return titlebarAppearsTransparent_; }
  void setTitlebarAppearsTransparent(bool value) { titlebarAppearsTransparent_ = value; }
  bool isMovableByWindowBackground() const { return movableByWindowBackground_; }
  void setMovableByWindowBackground(bool value) { movableByWindowBackground_ = value; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // The title bar's close, miniaturise and zoom buttons; nothing for a window without them.
  std::shared_ptr<NSButton> standardWindowButton(NSWindowButton button) const;

  std::shared_ptr<NSView> contentView() const { return contentView_; }
  void setContentView(const std::shared_ptr<NSView>& view);
  std::shared_ptr<NSViewController> contentViewController() const { return contentViewController_; }
  // Loads the controller's view and makes it the content view.
  void setContentViewController(const std::shared_ptr<NSViewController>& controller);
  std::shared_ptr<NSWindowController> windowController() const { return windowController_.lock(); }

  std::shared_ptr<NSWindowDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<NSWindowDelegate>& delegate) { delegate_ = delegate; }

  bool isVisible() const { return visible_; }
  void orderFront(const id& sender);
  void orderOut(const id& sender);
  void makeKeyAndOrderFront(const id& sender);
  void makeKeyWindow();
  bool isKeyWindow() const;
  // Titled windows can become key; borderless ones cannot.
  virtual bool canBecomeKeyWindow() const;
  // Tells the delegate, then orders the window out.
  void close();

 private:
  friend class NSWindowController;
  friend class NSApplication;
  void becomeKey();
  void resignKey();
  void layoutContentView();
  void updateServerWindow();

  bool initialised_ = false;
  int windowNumber_ = 0;
  const void* mac_ = nullptr;  // the simulated Mac whose window server holds the window
  NSRect frame_;
  NSWindowStyleMask styleMask_ = NSWindowStyleMaskBorderless;
  NSWindowLevel level_ = NSNormalWindowLevel;
  NSWindowCollectionBehavior collectionBehavior_ = NSWindowCollectionBehaviorDefault;
  NSColor backgroundColor_ = NSColor::windowBackgroundColor();
  bool opaque_ = true;
  bool hasShadow_ = true;
  bool ignoresMouseEvents_ = false;
  NSWindowTitleVisibility titleVisibility_ = NSWindowTitleVisible;
  bool titlebarAppearsTransparent_ = false;
  bool movableByWindowBackground_ = false;
  std::string title_;
  std::shared_ptr<NSButton> closeButton_, miniaturizeButton_, zoomButton_;
  std::shared_ptr<NSView> contentView_;
  std::shared_ptr<NSViewController> contentViewController_;
  std::weak_ptr<NSWindowController> windowController_;
  std::weak_ptr<NSWindowDelegate> delegate_;
  bool visible_ = false;
};

namespace platform_detail {
// This application's key window, and the one that resigned when the application deactivated
// (it becomes key again when the application is activated).
struct KeyWindowState {
  std::weak_ptr<NSWindow> key;
  std::weak_ptr<NSWindow> beforeDeactivation;
};
KeyWindowState& keyWindowState();
// Every window this run made, for NSApplication's window list.
std::vector<std::weak_ptr<NSWindow>>& madeWindows();
}  // namespace platform_detail
