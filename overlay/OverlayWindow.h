#pragma once
// The window the icons are drawn in: borderless, transparent, without shadow, floating on every
// space and beside full-screen windows, and transparent to the mouse so every click lands in the
// Safari window below it.

#include "platform/appkit/NSWindow.h"

class OverlayWindow : public NSWindow {
 public:
  void initWithContentRect(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing,
                           bool defer) override;
};
