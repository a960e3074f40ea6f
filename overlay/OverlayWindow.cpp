#include "overlay/OverlayWindow.h"

#include "platform/appkit/NSColor.h"

void OverlayWindow::initWithContentRect(NSRect contentRect, NSWindowStyleMask style,
                                        NSBackingStoreType backing, bool defer) {
  // Whatever the interface file asks for, the overlay has no frame and its content reaches the
  // window's edges.
  NSWindow::initWithContentRect(
      contentRect, style | NSWindowStyleMaskBorderless | NSWindowStyleMaskFullSizeContentView,
      backing, defer);
  setBackgroundColor(NSColor::clearColor());
  setHasShadow(false);
  setOpaque(false);
  setLevel(NSFloatingWindowLevel);
  setIgnoresMouseEvents(true);
  setCollectionBehavior(NSWindowCollectionBehaviorCanJoinAllSpaces |
                        NSWindowCollectionBehaviorTransient |
                        NSWindowCollectionBehaviorIgnoresCycle |
                        NSWindowCollectionBehaviorFullScreenAuxiliary);
  setTitleVisibility(NSWindowTitleHidden);
}
