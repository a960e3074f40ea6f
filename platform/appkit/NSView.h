#pragma once
// Views: a frame in the superview's coordinates (unflipped: origin at the bottom left, y up),
// subviews back to front, and autoresizing, so a view that follows its superview's size keeps
// covering it after every resize.

#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

class NSWindow;

enum NSAutoresizingMaskOptions : unsigned {
  NSViewNotSizable = 0,
  NSViewMinXMargin = 1,
  NSViewWidthSizable = 2,
  NSViewMaxXMargin = 4,
  NSViewMinYMargin = 8,
  NSViewHeightSizable = 16,
  NSViewMaxYMargin = 32,
};

class NSView : public NSObject {
 public:
  NSView() = default;
  explicit NSView(NSRect frame) : frame_(frame) {}

  NSRect frame() const { return frame_; }
  // Moves and resizes the view; its subviews follow their autoresizing masks.
  virtual void setFrame(NSRect frame);
  NSRect bounds() const { return {{0, 0}, frame_.size}; }
  virtual bool isFlipped() const { return false; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }

  const std::vector<std::shared_ptr<NSView>>& subviews() const { return subviews_; }
  std::shared_ptr<NSView> superview() const { return superview_.lock(); }
  // The window whose view hierarchy holds this view, or nothing.
  std::shared_ptr<NSWindow> window() const;

  // Adds the view in front of the others, taking it from its previous superview first.
  virtual void addSubview(const std::shared_ptr<NSView>& view);
  virtual void removeFromSuperview();

  // Between this view's coordinates and another view's; a null view is the window.
  NSRect convertRectToView(NSRect rect, const std::shared_ptr<NSView>& view) const;
  NSRect convertRectFromView(NSRect rect, const std::shared_ptr<NSView>& view) const;

  // The size the view wants for its content, or a zero size when it has none.
  virtual NSSize intrinsicContentSize() const { return {}; }

 protected:
  // A subview left the view (the stack view forgets it as an arranged view).
  virtual void willRemoveSubview(const NSView&) {}

 private:
  friend class NSWindow;
  void resizeWithOldSuperviewSize(NSSize oldSize);
  NSRect convertRectToWindow(NSRect rect) const;

  NSRect frame_;
  bool hidden_ = false;
  unsigned autoresizingMask_ = NSViewNotSizable;
  bool autoresizesSubviews_ = true;
  std::vector<std::shared_ptr<NSView>> subviews_;
  std::weak_ptr<NSView> superview_;
  std::weak_ptr<NSWindow> window_;  // the content view's window
};
