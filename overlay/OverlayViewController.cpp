// The controller's state: initial values, outlets, the icon-view pools, disabling and teardown.

#include "overlay/OverlayViewController.h"

#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {

// One routine for both containers: image views go back to the pool for the next refresh,
// anything else the container held is dropped.
void emptyContainer(const std::shared_ptr<NSView>& container,
                    std::vector<std::shared_ptr<NSImageView>>& pool) {
  if (!container) return;
  const auto snapshot = container->subviews();
  // The last first, so each leaves without moving the others.
  for (auto view = snapshot.rbegin(); view != snapshot.rend(); ++view) (*view)->removeFromSuperview();
  for (const auto& view : snapshot)
    if (auto imageView = std::dynamic_pointer_cast<NSImageView>(view)) pool.push_back(imageView);
}

std::shared_ptr<NSView> viewFrom(const KeyValue& value) {
  return std::dynamic_pointer_cast<NSView>(value.objectValue());
}

}  // namespace

OverlayViewController::OverlayViewController() {
  // Perform requests, their cancellation and notification subscriptions name these.
  exposeSelector("setupSafariAppObservers", [this](const id&) { setupSafariAppObservers(); });
  exposeSelector("refreshTabFavicons", [this](const id&) { refreshTabFavicons(); });
  exposeSelector("fireFaviconUpdate", [this](const id&) { fireFaviconUpdate(); });
  // The interface file connects the outlets by key.
  exposeProperty(
      "tabIconContainer", [this] { return KeyValue(tabIconContainer_); },
      [this](const KeyValue& value) { setTabIconContainer(viewFrom(value)); });
  exposeProperty(
      "bookmarkIconContainer", [this] { return KeyValue(bookmarkIconContainer_); },
      [this](const KeyValue& value) { setBookmarkIconContainer(viewFrom(value)); });
}

OverlayViewController::~OverlayViewController() {
  workspaceNotificationCenter().removeObserver(this);
}

void OverlayViewController::setInitialValues() {
  safariAppObservers.clear();
  safariTemporaryObserver = nullptr;
  eventTaps.clear();
  tabBarFrame.reset();
  favoritesBarFrame.reset();
  tabIconContainer_ = nullptr;
  bookmarkIconContainer_ = nullptr;
  tabImageViewCache.clear();
  bookmarkImageViewCache.clear();
  regularDisplayManager = nullptr;
  technologyPreviewDisplayManager = nullptr;
}

void OverlayViewController::initWithNibName(std::optional<std::string> nibName,
                                            std::shared_ptr<NSBundle> bundle) {
  setInitialValues();
  NSViewController::initWithNibName(std::move(nibName), std::move(bundle));
}

bool OverlayViewController::initWithCoder(NSCoder& coder) {
  setInitialValues();
  return NSViewController::initWithCoder(coder);
}

void OverlayViewController::removeTabIconViews() {
  emptyContainer(tabIconContainer_, tabImageViewCache);
}

void OverlayViewController::removeBookmarkIconViews() {
  emptyContainer(bookmarkIconContainer_, bookmarkImageViewCache);
}

void OverlayViewController::disable() {
  // Cleared first, so the taps ignore every click and scroll from here on.
  tabBarFrame.reset();
  favoritesBarFrame.reset();
  if (isViewLoaded()) {
    if (auto window = view()->window()) window->orderOut(nullptr);
  }
  for (const auto& tap : eventTaps) CGEventTapEnable(tap, false);
}

void OverlayViewController::viewDidAppear() { NSViewController::viewDidAppear(); }
