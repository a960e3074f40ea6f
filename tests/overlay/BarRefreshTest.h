#pragma once
// What the bar-refresh tests share: a simulated Mac with Safari, an overlay controller whose view
// sits in an overlay window with the two icon containers (the controller's own watcher is not
// started, so each test drives the refreshes itself), a display manager, stores that record what
// they were asked, and hand-made accessibility elements for shapes Safari never gives.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridges/AccessibilityHelpers.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "overlay/OverlayWindow.h"
#include "platform/accessibility/AXValue.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/NSImage.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/SystemLog.h"
#include "platform/sim/services/UsageReports.h"
#include "tests/support/IconImages.h"
#include "tests/support/HandMadeElements.h"
#include "tests/support/SimulatedMac.h"

namespace bar_refresh_test {

// A store with a fixed answer per key that writes down every question.
class RecordingStore : public FaviconCache {
 public:
  struct Question {
    std::string url;
    bool urlIsAlreadyEscaped;
    friend bool operator==(const Question&, const Question&) = default;
    friend void PrintTo(const Question& q, std::ostream* os) {
      *os << '"' << q.url << "\" escaped " << q.urlIsAlreadyEscaped;
    }
  };

  void answer(const std::string& url, std::shared_ptr<NSImage> image) { answers_[url] = std::move(image); }
  std::shared_ptr<NSImage> iconForURL(const std::string& url, bool urlIsAlreadyEscaped) override {
    questions.push_back({url, urlIsAlreadyEscaped});
    auto it = answers_.find(url);
    return it == answers_.end() ? nullptr : it->second;
  }
  std::shared_ptr<NSImage> iconForDomain(const std::string&) override { return nullptr; }

  std::vector<Question> questions;

 private:
  std::map<std::string, std::shared_ptr<NSImage>> answers_;
};

inline std::shared_ptr<NSImage> squareIcon(int side = 16) {
  return NSImage::initWithData(testing_support::makePNG(side, side));
}

class BarRefreshTest : public testing_support::SimulatedMacTest {
 protected:
  BarRefreshTest() { makeOverlay(); }

  // The overlay as the interface file makes it: a controller whose window holds its view and
  // the two containers. A view set before anyone asks for it is never "loaded", so the
  // controller's own set-up (and with it the watcher) stays out of these tests.
  void makeOverlay() {
    controller = std::make_shared<OverlayViewController>();
    controller->initWithNibName(std::nullopt, nullptr);
    auto view = std::make_shared<NSView>(CGRectMake(0, 0, 400, 300));
    controller->setView(view);
    tabContainer = container(*view);
    bookmarkContainer = container(*view);
    controller->setTabIconContainer(tabContainer);
    controller->setBookmarkIconContainer(bookmarkContainer);
    overlayWindow = NSWindow::windowWithContentRect<OverlayWindow>(CGRectMake(0, 0, 400, 300),
                                                                  NSWindowStyleMaskBorderless);
    overlayWindow->setContentViewController(controller);
  }

  static std::shared_ptr<NSView> container(NSView& parent) {
    auto view = std::make_shared<NSView>(parent.bounds());
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    parent.addSubview(view);
    return view;
  }

  std::shared_ptr<IconDisplayManager> makeDisplayManager(
      std::vector<std::shared_ptr<FaviconCache>> stores,
      std::set<std::string> tabBarNames = {"Tab bar"},
      std::set<std::string> favoritesBarNames = {"Favorites bar"}) {
    manager = IconDisplayManager::init("com.apple.Safari", std::move(tabBarNames),
                                       std::move(favoritesBarNames), std::move(stores));
    controller->regularDisplayManager = manager;
    return manager;
  }

  sim::Safari& launchSafari(std::vector<sim::SafariWindowSpec> windows) {
    safari = &mac().service<sim::Browsers>().launch(sim::kSafariBundleIdentifier, windows);
    safariApplication = std::make_shared<NSRunningApplication>(
        safari->pid(), "Safari", "com.apple.Safari", "/Applications/Safari.app");
    return *safari;
  }
  int frontID() const { return safari->windows().front().id; }
  sim::SafariWindowLayout frontLayout() const { return *safari->layout(frontID()); }

  // The front window's children as the tab refresh hands them over.
  std::vector<AXUIElementRef> frontWindowChildren() {
    auto application = AXUIElementCreateApplication(safari->pid());
    return children(toAXUIElement(subscript(application, NSAccessibilityFocusedWindowAttribute)));
  }

  void setDefault(const std::string& key, const PropertyList& value) {
    NSUserDefaults::standardUserDefaults().setObject(value, key);
  }

  const std::vector<std::string>& logged() { return mac().service<sim::SystemLog>().messages(); }
  std::size_t usageEvents(const std::string& name) {
    std::size_t count = 0;
    for (const auto& event : mac().service<sim::UsageReports>().events()) count += event.name == name;
    return count;
  }

  // Where the icons of a container lie on screen, in the container's order.
  std::vector<CGRect> iconScreenFrames(const NSView& iconContainer) const {
    std::vector<CGRect> frames;
    for (const auto& view : iconContainer.subviews()) {
      frames.push_back(overlayWindow->convertRectToScreen(view->convertRectToView(view->bounds(), nullptr)));
    }
    return frames;
  }
  static std::vector<std::shared_ptr<NSImage>> iconImages(const NSView& iconContainer) {
    std::vector<std::shared_ptr<NSImage>> images;
    for (const auto& view : iconContainer.subviews()) {
      images.push_back(std::dynamic_pointer_cast<NSImageView>(view)->image());
    }
    return images;
  }

  // Hand-made elements, in a process of their own.
  using Attributes = testing_support::HandMadeElements::Attributes;
  AXUIElementRef element(const Attributes& attributes) {
    return makeAXUIElement(handMade.node(mac(), attributes));
  }
  static AXAttributeValue text(std::string value) { return AXAttributeValue::fromText(std::move(value)); }
  // A screen rectangle as accessibility gives it: top-left corner measured down from the first
  // screen's top edge.
  Attributes frameAttributes(CGRect frame) {
    const CGFloat top = mac().screens.empty() ? 0 : CGRectGetMaxY(mac().screens.front());
    CGPoint position{frame.origin.x, top - CGRectGetMaxY(frame)};
    return {{"AXPosition", AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &position))},
            {"AXSize", AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGSizeType, &frame.size))}};
  }
  static Attributes joined(Attributes a, const Attributes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  std::shared_ptr<OverlayViewController> controller;
  std::shared_ptr<OverlayWindow> overlayWindow;
  std::shared_ptr<NSView> tabContainer, bookmarkContainer;
  std::shared_ptr<IconDisplayManager> manager;
  sim::Safari* safari = nullptr;
  std::shared_ptr<NSRunningApplication> safariApplication;
  testing_support::HandMadeElements handMade;
};

}  // namespace bar_refresh_test
