// The first half of a tab refresh: the icon settings, the two-second follow-up, Safari's front
// window and tab bar through accessibility, the overlay placed over that window, the elements
// that can cover tabs, and the per-window observers. It ends by handing over to the tab matching.

#include <string>
#include <string_view>
#include <vector>

#include "bridges/AccessibilityHelpers.h"
#include "bridges/UIElementUtilities.h"
#include "overlay/BarElements.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "platform/appkit/NSRunningApplication.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DoubleDescription.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/TextListDescription.h"
#include "platform/graphics/RectDescription.h"
#include "platform/services/ReportingClient.h"

namespace {

// While icons are on, the overlay follows Safari even when nothing tells us it changed.
constexpr double nextRefreshDelay = 2.0;

// The tab-group role wins wherever it stands; the localized names are only the second way.
AXUIElementRef findTabBar(const std::vector<AXUIElementRef>& windowChildren,
                          const std::set<std::string>& names) {
  if (auto tabBar = firstWith(windowChildren, NSAccessibilityRole::tabGroup())) return tabBar;
  return firstWithDescriptionPrefix(windowChildren, names);
}

// Scroll areas of the application, then at most one popover hanging from a toolbar button.
std::vector<AXUIElementRef> elementsThatCanCoverTabs(const AXUIElementRef& application,
                                                     const std::vector<AXUIElementRef>& windowChildren) {
  std::vector<AXUIElementRef> extraElements;
  for (const auto& child : children(application)) {
    if (textAttribute(NSAccessibilityRoleAttribute, child) == NSAccessibilityScrollAreaRole) {
      extraElements.push_back(child);
    }
  }
  if (auto toolbar = firstWith(windowChildren, NSAccessibilityToolbarRole)) {
    std::vector<AXUIElementRef> buttons;
    for (const auto& child : children(toolbar)) {
      if (textAttribute(NSAccessibilityRoleAttribute, child) == NSAccessibilityButtonRole) {
        buttons.push_back(child);
      }
    }
    if (auto popover = firstWith(children(buttons), NSAccessibilityPopoverRole)) {
      extraElements.push_back(popover);
    }
  }
  return extraElements;
}

std::string rectListDescription(const std::vector<NSRect>& rects) {
  std::string result = "[";
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (i > 0) result += ", ";
    result += rectDescription(rects[i]);
  }
  return result + "]";
}

// The overlay has nothing to sit on.
void hideOverlay(OverlayViewController& controller) {
  controller.tabBarFrame.reset();
  controller.favoritesBarFrame.reset();
  if (!controller.isViewLoaded()) return;
  if (auto window = controller.view()->window()) window->orderOut(nullptr);
}

}  // namespace

void IconDisplayManager::refreshTabFavicons(
    const std::shared_ptr<OverlayViewController>& overlayViewController,
    const std::shared_ptr<NSWindow>& window,
    const std::shared_ptr<NSRunningApplication>& runningSafariApplication, NSInteger logVerbosity,
    std::vector<std::string>& logMessages) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const bool tabFaviconsDisabled = defaults.boolForKey(tabFaviconsDisabledKey);
  const bool bookmarkFaviconsEnabled = defaults.boolForKey(bookmarkFaviconsEnabledKey);
  if (!bookmarkFaviconsEnabled && tabFaviconsDisabled) {
    if (logVerbosity >= 3) logMessages.push_back("no icon drawing enabled");
    overlayViewController->disable();
    return;
  }

  // Made before any check below, so the chain goes on while Safari cannot be read.
  overlayViewController->performSelector("refreshTabFavicons", nullptr, nextRefreshDelay);

  const pid_t pid = runningSafariApplication->processIdentifier();
  const AXUIElementRef application = AXUIElementCreateApplication(pid);
  const auto focused = subscript(application, NSAccessibilityFocusedWindowAttribute);
  if (!focused || !focused->isElement()) {
    logMessages.push_back("Safari window Accessibility object not available");
    hideOverlay(*overlayViewController);
    return;
  }
  const AXUIElementRef focusedWindow = toAXUIElement(focused);

  const auto applescriptApp = std::make_shared<ASSFApplication>()->initWithPID(pid);
  if (!applescriptApp) {
    logMessages.push_back("Safari AppleScript app object not available");
    hideOverlay(*overlayViewController);
    return;
  }

  // In full screen the bars live in a group of their own.
  AXUIElementRef windowElement = focusedWindow;
  if (isFullscreen(focusedWindow)) {
    if (auto group = firstWith(childrenInNavigationOrder(focusedWindow), NSAccessibilityGroupRole)) {
      windowElement = group;
    }
  }
  const std::vector<AXUIElementRef> windowChildren = children(windowElement);

  // Before the tab bar is looked for, so the Favorites bar is served without one.
  if (bookmarkFaviconsEnabled) {
    auto self = std::static_pointer_cast<IconDisplayManager>(shared_from_this());
    DispatchQueue::main().async([self, overlayViewController, windowChildren, applescriptApp] {
      self->refreshBookmarkFavicons(overlayViewController, windowChildren, applescriptApp);
    });
  } else {
    overlayViewController->removeBookmarkIconViews();
  }

  const AXUIElementRef tabBar = findTabBar(windowChildren, tabBarStringLocalizations);
  if (!tabBar) {
    ReportingClient::logUsageEvent("IconDisplayManager.tabBarNotFound");
    logMessages.push_back(
        "Safari tab bar Accessibility object not available, tabBarStringLocalizations = " +
        textListDescription(tabBarStringLocalizations));
    return;
  }

  window->setFrame(UIElementUtilities::frameOfUIElement(windowElement), true);
  overlayViewController->tabBarFrame = UIElementUtilities::frameOfUIElement(tabBar);
  window->orderFront(nullptr);

  if (tabFaviconsDisabled) {
    logMessages.push_back("refreshTabFavicons tabFaviconsEnabled is false");
    return;
  }

  const std::vector<AXUIElementRef> tabs = children(tabBar);
  logMessages.push_back("refreshTabFavicons fetched " + std::to_string(tabs.size()) +
                        " Accessibility tab objects " + doubleDescription(CACurrentMediaTime()));

  const std::vector<AXUIElementRef> extraElements =
      elementsThatCanCoverTabs(application, windowChildren);
  std::vector<NSRect> overlayWindowFrames;
  for (const auto& element : extraElements) {
    overlayWindowFrames.push_back(UIElementUtilities::frameOfUIElement(element));
  }
  if (!overlayWindowFrames.empty()) {
    logMessages.push_back("refreshTabFavicons overlayWindowFrames = " +
                          rectListDescription(overlayWindowFrames));
  }

  // The observers go on the window itself, also in full screen.
  overlayViewController->prepareSafariWindowObservers(runningSafariApplication, focusedWindow,
                                                      tabBar, tabs, extraElements);

  placeTabIcons(overlayViewController, window, applescriptApp, tabs, overlayWindowFrames,
                logVerbosity, logMessages);
}
