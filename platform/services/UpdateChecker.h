#pragma once
// The application update checker: one shared updater per run, its delegate, the automatic-check
// setting (kept in the application's user defaults under "UpdateCheckerAutomaticChecks"; absent
// reads as off) and checks for updates. A check asks the delegate for extra parameters of the
// update-feed request; the simulated Mac records each request (sim::UpdateServer). The feed's
// address is the bundle information's "UpdateCheckerFeedURL".

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class UpdateChecker;

// A feed parameter: a dictionary with the entries "key" and "value".
using UpdateFeedParameter = std::map<std::string, std::string>;

class UpdateCheckerDelegate {
 public:
  virtual ~UpdateCheckerDelegate() = default;
  // `feedParametersForUpdater:sendingSystemProfile:`: extra parameters for the feed request.
  virtual std::vector<UpdateFeedParameter> feedParametersForUpdater(const UpdateChecker& updater,
                                                                    bool sendingSystemProfile) {
    (void)updater;
    (void)sendingSystemProfile;
    return {};
  }
};

class UpdateChecker : public NSObject {
 public:
  // The shared updater of this run; null when the update checker is not available.
  static std::shared_ptr<UpdateChecker> sharedUpdater();

  // The delegate is not retained.
  std::shared_ptr<UpdateCheckerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UpdateCheckerDelegate>& delegate) { delegate_ = delegate; }

  // Also reachable by key-value coding as "automaticallyChecksForUpdates".
  bool automaticallyChecksForUpdates() const;
  void setAutomaticallyChecksForUpdates(bool value);

  // `checkForUpdates:`: a check the user asked for (target-action "checkForUpdates:").
  void checkForUpdates(const id& sender);
  // A check of the updater's own schedule; runs only while automatic checks are on.
  void checkForUpdatesInBackground();

  UpdateChecker();

 private:
  void check(bool userInitiated);

  std::weak_ptr<UpdateCheckerDelegate> delegate_;
};
