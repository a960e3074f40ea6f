#pragma once
// The overlay engine's hub: the content controller of the overlay window. It watches every
// running, served Safari (accessibility observers, listen-only event taps, application launch
// and quit), turns what it hears into debounced refresh requests, and holds the state the display
// managers share with it: the bars' screen frames, the two icon containers and their pools of
// reusable image views.

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/accessibility/AXObserver.h"
#include "platform/accessibility/AXUIElement.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSRunningApplication.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSViewController.h"
#include "platform/events/CGEvent.h"
#include "platform/graphics/Geometry.h"

class IconDisplayManager;
class NSBundle;
class NSCoder;

// User-defaults keys of the two icon settings.
inline const std::string tabFaviconsDisabledKey = "tabFaviconsDisabled";
inline const std::string bookmarkFaviconsEnabledKey = "bookmarkFaviconsEnabled";

// The two flavours the engine can serve.
inline const std::string safariBundleIdentifier = "com.apple.Safari";
inline const std::string safariTechnologyPreviewBundleIdentifier = "com.apple.SafariTechnologyPreview";

// How a notification turns into a refresh request.
inline const std::set<std::string> significantChangeNotifications{
    "AXApplicationActivated", "AXApplicationDeactivated", "AXFocusedWindowChanged",
    "AXWindowResized", "AXWindowMoved"};
inline const std::map<std::string, double> delayedChangeNotifications{
    {"AXWindowMoved", 0.3}, {"AXFocusedUIElementChanged", 0.05}};
inline const std::set<std::string> bulkElementChangeNotifications{"AXMoved", "AXResized",
                                                                  "AXUIElementDestroyed"};

// The callback of every accessibility observer the engine makes; `context` is the controller,
// not retained.
void accessibilityObserverTriggered(const AXObserverRef& observer, const AXUIElementRef& element,
                                    const std::string& notification, void* context);
// The callback of every event tap the engine makes; returns the event unchanged.
CGEventRef tabBarManipulationEventTapCallback(CGEventTapProxy proxy, CGEventType type,
                                              const CGEventRef& event, void* context);

class OverlayViewController : public NSViewController {
 public:
  // Left mouse down, left mouse up and scroll wheel, in this order.
  static inline const std::vector<CGEventType> tabBarManipulationEventTypes{
      kCGEventLeftMouseDown, kCGEventLeftMouseUp, kCGEventScrollWheel};
  // The installed flavours that are served, settled at first use for the life of the process.
  static const std::set<std::string>& safariAppBundleIdentifiers();

  OverlayViewController();
  ~OverlayViewController() override;

  // `init(nibName:bundle:)`.
  void initWithNibName(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) override;
  // `init(coder:)`: the initialiser the interface file uses; false when the base one fails.
  bool initWithCoder(NSCoder& coder) override;

  // Watching and scheduling.
  void setupSafariAppObservers();
  // `register(_:with:on:)`.
  void register_(const std::vector<std::string>& notifications, const AXObserverRef& observer,
                 const AXUIElementRef& element);
  void observerTriggered(bool changeIsSignificant, double delay);
  CFMachPortRef createEventTapForSafariPID(pid_t pid);
  void fireFaviconUpdateRipple();
  void fireFaviconUpdate();
  void prepareSafariWindowObservers(const std::shared_ptr<NSRunningApplication>& runningSafariApplication,
                                    const AXUIElementRef& frontAXWindow, const AXUIElementRef& tabBar,
                                    const std::vector<AXUIElementRef>& tabs,
                                    const std::vector<AXUIElementRef>& extraElements);
  void refreshTabFavicons();

  // Served flavours.
  std::vector<std::shared_ptr<NSRunningApplication>> safariApps() const;
  // `displayManager(for:)`: exact identifiers only.
  std::shared_ptr<IconDisplayManager> displayManagerFor(const std::string& bundleIdentifier) const;

  // Empty a container into its pool: image views are kept, anything else is dropped.
  void removeTabIconViews();
  void removeBookmarkIconViews();
  // Hides the overlay and stops the taps until the next refresh places it again.
  void disable();

  void viewDidLoad() override;
  void viewDidAppear() override;

  // Outlets, connected by the interface file.
  std::shared_ptr<NSView> tabIconContainer() const { return tabIconContainer_; }
  void setTabIconContainer(std::shared_ptr<NSView> view) { tabIconContainer_ = std::move(view); }
  std::shared_ptr<NSView> bookmarkIconContainer() const { return bookmarkIconContainer_; }
  void setBookmarkIconContainer(std::shared_ptr<NSView> view) { bookmarkIconContainer_ = std::move(view); }

  // State shared with the display managers.
  std::vector<AXObserverRef> safariAppObservers;
  AXObserverRef safariTemporaryObserver;
  std::vector<CFMachPortRef> eventTaps;
  std::optional<CGRect> tabBarFrame;
  std::optional<CGRect> favoritesBarFrame;
  std::vector<std::shared_ptr<NSImageView>> tabImageViewCache;
  std::vector<std::shared_ptr<NSImageView>> bookmarkImageViewCache;
  std::shared_ptr<IconDisplayManager> regularDisplayManager;
  std::shared_ptr<IconDisplayManager> technologyPreviewDisplayManager;

 private:
  void setInitialValues();
  // Hands one refresh to the flavour's display manager.
  void refreshWith(IconDisplayManager& displayManager,
                   const std::shared_ptr<NSRunningApplication>& frontmostApplication,
                   long logVerbosity, std::vector<std::string>& logMessages);

  std::shared_ptr<NSView> tabIconContainer_;
  std::shared_ptr<NSView> bookmarkIconContainer_;
};
