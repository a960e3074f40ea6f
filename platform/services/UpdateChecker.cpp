/*
 * Carries out update checks that end as recorded requests on the simulated update server. A check
 * starts from the exposed "checkForUpdates:" selector or a direct call, or from the callback
 * registered with the server, and both ways meet in one private method. The automatic setting is
 * never cached here: each read and write goes to the user defaults, so the property, the accessors
 * and the scheduled check agree.
 */
#include "platform/services/UpdateChecker.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/Mac.h"
#include "platform/sim/services/UpdateServer.h"

namespace {

struct SharedUpdaterTag;

constexpr const char* kAutomaticChecksKey = "UpdateCheckerAutomaticChecks";
constexpr const char* kAutomaticChecksProperty = "automaticallyChecksForUpdates";

}  // namespace

std::shared_ptr<UpdateChecker> UpdateChecker::sharedUpdater() {
  return processWide<SharedUpdaterTag>([] {
    auto& mac = sim::Mac::current();
    auto& server = mac.service<sim::UpdateServer>();
    if (!server.available) return std::shared_ptr<UpdateChecker>();
    auto updater = std::make_shared<UpdateChecker>();
    // The callback holds only a weak pointer, so its registration does not keep the updater alive;
    // once the updater is gone, a scheduled check does nothing.
    std::weak_ptr<UpdateChecker> weak = updater;
    server.setScheduledCheck(mac.processes().thisApplication()->pid, [weak] {
      if (auto live = weak.lock()) live->checkForUpdatesInBackground();
    });
    return updater;
  });
}

UpdateChecker::UpdateChecker() {
  exposeProperty(
      kAutomaticChecksProperty, [this] { return KeyValue(automaticallyChecksForUpdates()); },
      [](const KeyValue& value) {
        NSUserDefaults::standardUserDefaults().setBool(value.boolValue(), kAutomaticChecksKey);
      });
  exposeSelector("checkForUpdates:", [this](const id& sender) { checkForUpdates(sender); });
}

bool UpdateChecker::automaticallyChecksForUpdates() const {
  return NSUserDefaults::standardUserDefaults().boolForKey(kAutomaticChecksKey);
}

void UpdateChecker::setAutomaticallyChecksForUpdates(bool value) {
  // The write has to stay between the two calls, because key-value observing takes the old value
  // at the first and the new one at the second.
  willChangeValueForKey(kAutomaticChecksProperty);
  NSUserDefaults::standardUserDefaults().setBool(value, kAutomaticChecksKey);
  didChangeValueForKey(kAutomaticChecksProperty);
}

void UpdateChecker::checkForUpdates(const id&) { check(true); }

void UpdateChecker::checkForUpdatesInBackground() {
  // The setting is read when the schedule fires, so switching it takes effect at the next firing
  // without registering again.
  if (automaticallyChecksForUpdates()) check(false);
}

void UpdateChecker::check(bool userInitiated) {
  sim::UpdateFeedRequest request;
  auto& mac = sim::Mac::current();
  if (auto application = mac.processes().thisApplication()) request.pid = application->pid;
  const PropertyList* feed = NSBundle::mainBundle()->objectForInfoDictionaryKey("UpdateCheckerFeedURL");
  if (feed && feed->string()) request.feedURL = *feed->string();
  request.userInitiated = userInitiated;
  // No system profile is ever sent.
  if (auto delegate = delegate_.lock()) request.parameters = delegate->feedParametersForUpdater(*this, false);
  // The note is written before the request is moved away, since it still reads the feed address.
  // Without an address it ends after the first phrase.
  mac.note(std::string(userInitiated ? "update check asked for by the user" : "scheduled update check") +
           (request.feedURL.empty() ? "" : ", feed " + request.feedURL));
  mac.service<sim::UpdateServer>().recordRequest(std::move(request));
}
