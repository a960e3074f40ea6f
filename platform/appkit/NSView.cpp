#include "platform/appkit/NSView.h"

#include <algorithm>
#include <iterator>

#include "platform/appkit/NSWindow.h"

namespace {

// One axis of the autoresizing rule: the change of the superview's length is shared among the
// flexible parts (leading margin, length, trailing margin) in proportion to their lengths, or
// evenly when they are all empty.
void resizeAxis(CGFloat& origin, CGFloat& length, CGFloat oldSuperLength, CGFloat newSuperLength,
                bool flexibleLeading, bool flexibleLength, bool flexibleTrailing) {
  CGFloat delta = newSuperLength - oldSuperLength;
  int parts = int(flexibleLeading) + int(flexibleLength) + int(flexibleTrailing);
  if (parts == 0 || delta == 0) return;
  CGFloat leading = origin;
  CGFloat trailing = oldSuperLength - origin - length;
  CGFloat total = (flexibleLeading ? leading : 0) + (flexibleLength ? length : 0) +
                  (flexibleTrailing ? trailing : 0);
  auto share = [&](CGFloat part) { return total > 0 ? delta * part / total : delta / parts; };
  CGFloat leadingChange = flexibleLeading ? share(leading) : 0;
  CGFloat lengthChange = flexibleLength ? share(length) : 0;
  origin += leadingChange;
  length = std::max<CGFloat>(0, length + lengthChange);
}

}  // namespace

void NSView::setFrame(NSRect frame) {
  NSSize oldSize = frame_.size;
  frame_ = frame;
  if (autoresizesSubviews_ && !(oldSize == frame.size)) {
    auto children = subviews_;
    for (const auto& view : children) view->resizeWithOldSuperviewSize(oldSize);
  }
}

void NSView::resizeWithOldSuperviewSize(NSSize oldSize) {
  auto superview = this->superview();
  if (!superview) return;
  NSSize newSize = superview->frame().size;
  NSRect frame = frame_;
  unsigned mask = autoresizingMask_;
  resizeAxis(frame.origin.x, frame.size.width, oldSize.width, newSize.width,
             mask & NSViewMinXMargin, mask & NSViewWidthSizable, mask & NSViewMaxXMargin);
  resizeAxis(frame.origin.y, frame.size.height, oldSize.height, newSize.height,
             mask & NSViewMinYMargin, mask & NSViewHeightSizable, mask & NSViewMaxYMargin);
  if (!(frame == frame_)) setFrame(frame);
}

std::shared_ptr<NSWindow> NSView::window() const {
  if (auto window = window_.lock()) return window;
  if (auto superview = this->superview()) return superview->window();
  return nullptr;
}

void NSView::addSubview(const std::shared_ptr<NSView>& view) {
  if (!view || view.get() == this) return;
  view->removeFromSuperview();
  view->superview_ = std::static_pointer_cast<NSView>(shared_from_this());
  subviews_.push_back(view);
}

void NSView::removeFromSuperview() {
  auto superview = this->superview();
  if (!superview) return;
  // Keeps this view alive while its superview lets go of it.
  auto self = std::static_pointer_cast<NSView>(shared_from_this());
  superview->willRemoveSubview(*this);
  // A view is among its superview's subviews once (adding it again moves it); views mostly
  // leave from the end.
  auto& siblings = superview->subviews_;
  if (auto at = std::find(siblings.rbegin(), siblings.rend(), self); at != siblings.rend())
    siblings.erase(std::next(at).base());
  superview_.reset();
}

NSRect NSView::convertRectToWindow(NSRect rect) const {
  for (const NSView* view = this; view; view = view->superview().get()) {
    NSRect frame = view->frame_;
    if (view->isFlipped()) rect.origin.y = frame.size.height - rect.origin.y - rect.size.height;
    rect.origin.x += frame.origin.x;
    rect.origin.y += frame.origin.y;
  }
  return rect;
}

NSRect NSView::convertRectToView(NSRect rect, const std::shared_ptr<NSView>& view) const {
  NSRect inWindow = convertRectToWindow(rect);
  return view ? view->convertRectFromView(inWindow, nullptr) : inWindow;
}

NSRect NSView::convertRectFromView(NSRect rect, const std::shared_ptr<NSView>& view) const {
  NSRect inWindow = view ? view->convertRectToWindow(rect) : rect;
  // Undo this view's chain from the window down: origins subtracted, flips reapplied.
  std::vector<const NSView*> chain;
  for (const NSView* v = this; v; v = v->superview().get()) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    NSRect frame = (*it)->frame_;
    inWindow.origin.x -= frame.origin.x;
    inWindow.origin.y -= frame.origin.y;
    if ((*it)->isFlipped()) {
      inWindow.origin.y = frame.size.height - inWindow.origin.y - inWindow.size.height;
    }
  }
  return inWindow;
}
