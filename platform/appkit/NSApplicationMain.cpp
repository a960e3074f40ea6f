#include "platform/appkit/NSApplicationMain.h"

#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSStoryboard.h"
#include "platform/applevents/NSAppleEventManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/ApplicationRuns.h"
#include "platform/sim/Mac.h"

namespace {

const PropertyList* infoValue(const std::shared_ptr<NSBundle>& bundle, const char* key) {
  return bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
}

}  // namespace

int NSApplicationMain(int, const char**) {
  auto& mac = sim::Mac::current();
  auto process = mac.processes().thisApplication();
  if (!process) return 1;
  const sim::pid_t pid = process->pid;
  auto& runs = mac.service<sim::ApplicationRuns>();
  runs.started(pid);
  // The application's code may end the process at any step: what it ended with is the result.
  auto ended = [&]() -> std::optional<int> {
    if (mac.processes().find(pid)) return std::nullopt;
    for (const auto& run : runs.runs()) {
      if (run.pid == pid) return run.exitStatus.value_or(0);
    }
    return 0;
  };

  // Held here so that an application ending itself mid-launch does not pull the objects whose
  // code is still running from under them.
  auto application = NSApplication::sharedApplication();
  auto bundle = NSBundle::mainBundle();
  const PropertyList* uiElement = infoValue(bundle, "LSUIElement");
  bool accessory = uiElement && (uiElement->boolean().value_or(false) ||
                                 (uiElement->string() && (*uiElement->string() == "1" || *uiElement->string() == "YES")));
  application->setActivationPolicy(accessory ? NSApplicationActivationPolicyAccessory
                                             : NSApplicationActivationPolicyRegular);

  const PropertyList* mainFile = infoValue(bundle, "NSMainStoryboardFile");
  if (mainFile && mainFile->string()) {
    auto storyboard = NSStoryboard::storyboardWithName(*mainFile->string(), bundle);
    auto made = storyboard ? storyboard->instantiateApplicationObjects(application) : std::nullopt;
    if (!made) {
      mac.note("the main interface file \"" + *mainFile->string() + "\" could not be loaded");
      exitProcess(1);
      return 1;
    }
    application->topLevelObjects_ = std::move(*made);
    // The file's objects go with the process-wide state, while the process can still be asked:
    // an application that ends itself mid-launch would otherwise tear them down from here, after
    // its process is gone.
    struct TopLevelObjectsTag;
    processWide<TopLevelObjectsTag>([weak = std::weak_ptr<NSApplication>(application)] {
      return std::shared_ptr<void>(static_cast<void*>(nullptr), [weak](void*) {
        if (auto owner = weak.lock()) std::exchange(owner->topLevelObjects_, {});
      });
    });
  }
  if (auto status = ended()) return *status;

  // The delegate hears the launch notifications first, then the default centre's observers.
  auto delegate = application->delegate();
  auto announce = [&](const NSNotificationName& name, void (NSApplicationDelegate::*hook)(const NSNotification&)) {
    NSNotification notification{name, application, nullptr};
    if (delegate) (delegate.get()->*hook)(notification);
    if (!ended()) NSNotificationCenter::defaultCenter().postNotification(notification);
  };
  announce(NSApplicationWillFinishLaunchingNotification, &NSApplicationDelegate::applicationWillFinishLaunching);
  if (auto status = ended()) return *status;

  NSAppleEventManager::sharedAppleEventManager().dispatchRawAppleEvent(NSAppleEventDescriptor::appleEventWithEventClass(
      fourCharCode("aevt"), fourCharCode("oapp"), NSAppleEventDescriptor::descriptorWithProcessIdentifier(pid)));
  if (auto status = ended()) return *status;

  announce(NSApplicationDidFinishLaunchingNotification, &NSApplicationDelegate::applicationDidFinishLaunching);
  if (auto status = ended()) return *status;
  return 0;
}
