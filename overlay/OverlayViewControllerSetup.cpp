// The load step: Safari's bar names, the display managers, and the deferred start of the
// watcher.

#include "app/AppDelegate.h"
#include "app/PreferencesWindowController.h"
#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "faviconstores/Safari11FaviconCache.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "overlay/SafariBarNames.h"
#include "platform/accessibility/AXTrust.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSWorkspace.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"

void OverlayViewController::viewDidLoad() {
  NSViewController::viewDidLoad();
  const auto codes = languageCodes(NSLocale::preferredLanguages());
  const auto tabBarStringLocalizations = tabBarNames(codes);
  const auto favoritesBarStringLocalizations = favoritesBarNames(codes);

  // Safari 11 and later keep their icons in the newer store; it is asked first.
  std::vector<std::shared_ptr<FaviconCache>> safariCaches;
  if (auto store = safari11FaviconCache()) safariCaches.push_back(store);
  if (auto store = safari10FaviconCache()) safariCaches.push_back(store);
  regularDisplayManager = IconDisplayManager::init(safariBundleIdentifier, tabBarStringLocalizations,
                                                   favoritesBarStringLocalizations, safariCaches);
  if (auto store = safari11TechnologyPreviewFaviconCache()) {
    technologyPreviewDisplayManager =
        IconDisplayManager::init(safariTechnologyPreviewBundleIdentifier, tabBarStringLocalizations,
                                 favoritesBarStringLocalizations, {store});
  }

  auto self = std::static_pointer_cast<OverlayViewController>(shared_from_this());
  NSNotificationCenter::defaultCenter().addObserver(
      self, "setupSafariAppObservers", PreferencesWindowController::didInteractNotification(), nullptr);

  // Started on a later turn, once the application has finished launching.
  std::weak_ptr<OverlayViewController> weakSelf = self;
  DispatchQueue::main().async([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), false}})) {
      // The preferences window shows the permission's state and the way to grant it.
      if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(NSApplication::sharedApplication()->delegate())) {
        delegate->showPreferencesWindow();
      }
    }
    self->setupSafariAppObservers();
    auto& workspaceCenter = NSWorkspace::sharedWorkspace().notificationCenter();
    workspaceCenter.addObserver(self, "setupSafariAppObservers",
                                NSWorkspaceDidLaunchApplicationNotification, nullptr);
    workspaceCenter.addObserver(self, "setupSafariAppObservers",
                                NSWorkspaceDidTerminateApplicationNotification, nullptr);
  });
}
