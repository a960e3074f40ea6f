#pragma once
// Stack views: arranged views laid out in a row or a column, with a spacing between neighbours
// that can be set per view.

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "platform/appkit/NSView.h"

enum NSUserInterfaceLayoutOrientation {
  NSUserInterfaceLayoutOrientationHorizontal = 0,
  NSUserInterfaceLayoutOrientationVertical = 1,
};

// Asks for the stack's own spacing after a view.
inline constexpr CGFloat NSStackViewSpacingUseDefault = std::numeric_limits<float>::max();

class NSStackView : public NSView {
 public:
  using NSView::NSView;

  static std::shared_ptr<NSStackView> stackViewWithViews(const std::vector<std::shared_ptr<NSView>>& views);

  const std::vector<std::shared_ptr<NSView>>& arrangedSubviews() const { return arranged_; }
  void addArrangedSubview(const std::shared_ptr<NSView>& view);
  void removeArrangedSubview(const std::shared_ptr<NSView>& view);

  NSUserInterfaceLayoutOrientation orientation() const { return orientation_; }
  void setOrientation(NSUserInterfaceLayoutOrientation orientation);
  CGFloat spacing() const { return spacing_; }
  void setSpacing(CGFloat spacing);
  void setCustomSpacing(CGFloat spacing, const std::shared_ptr<NSView>& afterView);
  CGFloat customSpacingAfterView(const std::shared_ptr<NSView>& view) const;

  void setFrame(NSRect frame) override;

 protected:
  void willRemoveSubview(const NSView& view) override;

 private:
  // Places the arranged views from the top (a column) or from the left (a row).
  void layout();

  std::vector<std::shared_ptr<NSView>> arranged_;
  std::map<const NSView*, CGFloat> customSpacing_;
  NSUserInterfaceLayoutOrientation orientation_ = NSUserInterfaceLayoutOrientationHorizontal;
  CGFloat spacing_ = 8;
};
