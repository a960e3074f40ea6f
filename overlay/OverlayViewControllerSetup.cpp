// The load step: Safari's bar names, the display managers, and the deferred start of the
// watcher.

#include "overlay/OverlayViewController.h"
#include "overlay/SafariBarNames.h"
#include "platform/accessibility/AXTrust.h"
#include "platform/appkit/NSWorkspace.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"

void OverlayViewController::viewDidLoad() {
  NSViewController::viewDidLoad();
  const auto codes = languageCodes(NSLocale::preferredLanguages());
  const auto tabBarStringLocalizations = tabBarNames(codes);
  const auto favoritesBarStringLocalizations = favoritesBarNames(codes);
  (void)tabBarStringLocalizations;
  (void)favoritesBarStringLocalizations;

  // Started on a later turn, once the application has finished launching.
  std::weak_ptr<OverlayViewController> weakSelf =
      std::static_pointer_cast<OverlayViewController>(shared_from_this());
  DispatchQueue::main().async([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), false}});
    self->setupSafariAppObservers();
    auto& workspaceCenter = NSWorkspace::sharedWorkspace().notificationCenter();
    workspaceCenter.addObserver(self, "setupSafariAppObservers",
                                NSWorkspaceDidLaunchApplicationNotification, nullptr);
    workspaceCenter.addObserver(self, "setupSafariAppObservers",
                                NSWorkspaceDidTerminateApplicationNotification, nullptr);
  });
}
