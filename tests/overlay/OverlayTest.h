/*
 * Gives overlay tests a controller in a known view, a running Safari with three tabs, and the
 * means to act on both. launchSafari comes first, because the helpers that take a Safari work on
 * its first or focused window. renewWindowObservers then reads that window's accessibility
 * elements and hands them to the controller, after which the notice helpers can imitate changes to
 * a tab or the window. The two container fields are shared state: makeController replaces them,
 * and tests look there for the icons.
 */
#pragma once
// A simulated Mac with Safari installed, and an overlay controller made as the interface file
// makes it (two containers inside its view) but without its load step, so each test starts the
// parts it needs itself. Refreshes are seen through the system log ("logVerbosity" 1).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridges/AccessibilityHelpers.h"
#include "bridges/UIElementUtilities.h"
#include "overlay/OverlayViewController.h"
#include "overlay/OverlayWindow.h"
#include "platform/accessibility/AXUIElement.h"
#include "platform/appkit/NSImageView.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Input.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariNotifications.h"
#include "platform/sim/SystemLog.h"
#include "tests/support/SimulatedMac.h"

namespace overlay_testing {

// The window spans x from 100 to 1300 and y from 60 to 860. Its origin is not zero, so mixing up
// window and screen coordinates shows in a test.
inline constexpr CGRect kSafariFrame{{100, 60}, {1200, 800}};

// The elements that a refresh passes on to the window observers, as they were at the moment of
// reading. They are not updated when Safari's tabs change.
struct SafariElements {
  AXUIElementRef window;
  AXUIElementRef tabBar;
  std::vector<AXUIElementRef> tabs;
};

class OverlayTest : public testing_support::SimulatedMacTest {
 protected:
  // refreshTimes depends on this verbosity. The setting lives in the user defaults, so it also
  // holds after a relaunch within a test.
  OverlayTest() { NSUserDefaults::standardUserDefaults().setInteger(1, "logVerbosity"); }

  sim::Browsers& browsers() { return mac().service<sim::Browsers>(); }
  sim::Applications& applications() { return mac().service<sim::Applications>(); }
  sim::Input& input() { return mac().service<sim::Input>(); }
  const std::vector<std::string>& logMessages() { return mac().service<sim::SystemLog>().messages(); }

  // When each refresh began, from its first log line.
  std::vector<double> refreshTimes() {
    // The prefix ends with a blank, so the rest of the message starts with the number:
    // "refreshTabFavicons start 12.5" gives 12.5. std::stod throws if no number follows.
    static const std::string start = "refreshTabFavicons start ";
    std::vector<double> times;
    for (const auto& message : logMessages()) {
      if (message.starts_with(start)) times.push_back(std::stod(message.substr(start.size())));
    }
    return times;
  }

  // Both containers fill the 800 by 60 view, and the tab container is added last, so it lies above
  // the bookmark container. viewDidLoad is left to the caller.
  std::shared_ptr<OverlayViewController> makeController() {
    auto controller = std::make_shared<OverlayViewController>();
    controller->initWithNibName(std::nullopt, nullptr);
    auto view = std::make_shared<NSView>(CGRectMake(0, 0, 800, 60));
    bookmarkContainer = std::make_shared<NSView>(view->bounds());
    tabContainer = std::make_shared<NSView>(view->bounds());
    view->addSubview(bookmarkContainer);
    view->addSubview(tabContainer);
    controller->setView(view);
    controller->setTabIconContainer(tabContainer);
    controller->setBookmarkIconContainer(bookmarkContainer);
    return controller;
  }

  // The window has the size of the controller's view and is ordered front at once. A test that
  // later finds it invisible therefore knows that it was hidden in between.
  std::shared_ptr<OverlayWindow> placeInWindow(const std::shared_ptr<OverlayViewController>& controller) {
    auto window = NSWindow::windowWithContentRect<OverlayWindow>(CGRectMake(0, 0, 800, 60),
                                                                 NSWindowStyleMaskBorderless);
    window->setContentViewController(controller);
    window->orderFront(nullptr);
    return window;
  }

  // Launches the given flavour and brings it to the front, since the overlay behaves differently
  // depending on which application is active. The returned object belongs to the simulated
  // browsers.
  sim::Safari& launchSafari(std::string_view identifier = sim::kSafariBundleIdentifier) {
    auto& safari = browsers().launch(
        identifier, {{kSafariFrame, false, {{"One", "https://one.example/", true}, {"Two", "https://two.example/"},
                                            {"Three", "https://three.example/"}}, {}}});
    applications().activate(safari.pid());
    return safari;
  }

  SafariElements elementsOf(const sim::Safari& safari) {
    SafariElements elements;
    // Goes from the application to its focused window, from there to the first child that is a tab
    // group, and takes that group's children as the tabs. The window must be focused and show a
    // tab bar.
    auto application = AXUIElementCreateApplication(safari.pid());
    elements.window = toAXUIElement(subscript(application, "AXFocusedWindow"));
    elements.tabBar = firstWith(children(elements.window), "AXTabGroup");
    elements.tabs = children(elements.tabBar);
    return elements;
  }

  // What a refresh that found the tab bar does with the watcher.
  void renewWindowObservers(OverlayViewController& controller, const sim::Safari& safari,
                            const std::vector<AXUIElementRef>& extraElements = {}) {
    auto elements = elementsOf(safari);
    // Takes the first running instance of the flavour, so run just one of each in a test. at(0)
    // throws when none is running.
    auto running = NSRunningApplication::runningApplicationsWithBundleIdentifier(safari.bundleIdentifier());
    controller.prepareSafariWindowObservers(running.at(0), elements.window, elements.tabBar,
                                            elements.tabs, extraElements);
  }

  // The index counts the tabs of the first window from 0 and is not checked; after launchSafari it
  // may be 0 to 2.
  void postOnTab(sim::Safari& safari, std::size_t index, const std::string& name) {
    const auto& window = safari.windows()[0];
    safari.postAccessibilityNotice(
        {sim::SafariNotice::Target::tab, window.id, window.tabs[index].id, name});
  }
  void postOnWindow(sim::Safari& safari, const std::string& name) {
    safari.postAccessibilityNotice({sim::SafariNotice::Target::window, safari.windows()[0].id, 0, name});
  }

  // The layout is dereferenced unchecked, so the first window must still exist.
  CGRect tabBarFrame(const sim::Safari& safari) { return safari.layout(safari.windows()[0].id)->tabBar; }
  CGRect favoritesBarFrame(const sim::Safari& safari) {
    return safari.layout(safari.windows()[0].id)->favoritesBar;
  }
  // For kSafariFrame this gives {100 + 600, 60 + 400}, the point {700, 460}.
  static CGPoint middle(CGRect r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

  // Fills a container as a refresh leaves it: image views, and perhaps a view of another kind.
  static std::vector<std::shared_ptr<NSView>> fill(NSView& container, int imageViews, bool otherView = false) {
    std::vector<std::shared_ptr<NSView>> views;
    for (int i = 0; i < imageViews; ++i) views.push_back(std::make_shared<NSImageView>(CGRectMake(16.0 * i, 0, 16, 16)));
    // The other view goes in second place, between image views, so code that handles just the
    // beginning or the end of the list is caught. With three image views the order is image,
    // other, image, image; with none, the other view stands alone.
    if (otherView) views.insert(views.begin() + (views.empty() ? 0 : 1), std::make_shared<NSView>());
    for (const auto& view : views) container.addSubview(view);
    return views;
  }


 public:
  // The containers of the controller made last.
  std::shared_ptr<NSView> tabContainer;
  std::shared_ptr<NSView> bookmarkContainer;
};

}  // namespace overlay_testing
