/*
 * Keeps an ordered list of views and gives them frames in a row or a column. Adding, removing and
 * the setters, when they take effect, end in layout(), which walks the list and works out the
 * positions from scratch. Custom gaps are stored by the view's address, so both ways out of the
 * list, removeArrangedSubview and the willRemoveSubview hook, drop the gap together with the view.
 */
#include "platform/appkit/NSStackView.h"

#include <algorithm>

std::shared_ptr<NSStackView> NSStackView::stackViewWithViews(const std::vector<std::shared_ptr<NSView>>& views) {
  auto stack = std::make_shared<NSStackView>();
  for (const auto& view : views) stack->addArrangedSubview(view);
  return stack;
}

void NSStackView::addArrangedSubview(const std::shared_ptr<NSView>& view) {
  if (!view) return;
  addSubview(view);
  arranged_.push_back(view);
  layout();
}

void NSStackView::removeArrangedSubview(const std::shared_ptr<NSView>& view) {
  // The view stays a subview, as on the platform.
  customSpacing_.erase(view.get());
  std::erase(arranged_, view);
  layout();
}

void NSStackView::willRemoveSubview(const NSView& view) {
  customSpacing_.erase(&view);
  std::erase_if(arranged_, [&view](const auto& v) { return v.get() == &view; });
}

void NSStackView::setOrientation(NSUserInterfaceLayoutOrientation orientation) {
  orientation_ = orientation;
  layout();
}

void NSStackView::setSpacing(CGFloat spacing) {
  spacing_ = spacing;
  layout();
}

void NSStackView::setCustomSpacing(CGFloat spacing, const std::shared_ptr<NSView>& afterView) {
  if (!afterView || std::find(arranged_.begin(), arranged_.end(), afterView) == arranged_.end()) return;
  customSpacing_[afterView.get()] = spacing;
  layout();
}

CGFloat NSStackView::customSpacingAfterView(const std::shared_ptr<NSView>& view) const {
  auto it = customSpacing_.find(view.get());
  return it == customSpacing_.end() ? NSStackViewSpacingUseDefault : it->second;
}

void NSStackView::setFrame(NSRect frame) {
  NSView::setFrame(frame);
  layout();
}

// In a column the cursor is taken from the stack's height: with height 100, spacing 8 and two
// views 20 high, the first gets y = 100 - 0 - 20 = 80 and the second y = 100 - 28 - 20 = 52.
void NSStackView::layout() {
  CGFloat cursor = 0;
  for (const auto& view : arranged_) {
    NSSize size = view->frame().size;
    // An unsized view takes its intrinsic size.
    if (size == NSSize{}) size = view->intrinsicContentSize();
    NSRect placed = orientation_ == NSUserInterfaceLayoutOrientationVertical
                        ? CGRectMake(0, frame().size.height - cursor - size.height, size.width, size.height)
                        : CGRectMake(cursor, 0, size.width, size.height);
    if (!(placed == view->frame())) view->setFrame(placed);
    auto custom = customSpacingAfterView(view);
    cursor += (orientation_ == NSUserInterfaceLayoutOrientationVertical ? size.height : size.width) +
              (custom == NSStackViewSpacingUseDefault ? spacing_ : custom);
  }
}
