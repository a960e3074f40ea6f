#pragma once
// The preferences window's content: the settings and states its controls bind to by name
// ("accessibilityAvailable", "openAccessibilityPreferencesButtonTitle", "autostartHelper",
// "updater"; all read-only and computed on every read), the `stackView` outlet, and the actions
// its buttons send ("openAccessibilityPreferences:", "showAboutPanel:", "checkForUpdates:",
// "showContactForm:"). Nothing of its own is stored besides the outlet.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/appkit/NSStackView.h"
#include "platform/appkit/NSViewController.h"

class AutostartHelper;
class NSBundle;
class NSCoder;
class UpdateChecker;

class PreferencesViewController : public NSViewController {
 public:
  PreferencesViewController();

  // Both initialisers leave the outlet empty before the platform's own handling.
  bool initWithCoder(NSCoder& coder) override;
  void initWithNibName(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) override;

  std::shared_ptr<NSStackView> stackView() const { return stackView_.lock(); }
  void setStackView(const std::shared_ptr<NSStackView>& stackView) { stackView_ = stackView; }

  // Never brings up the system's permission prompt.
  bool accessibilityAvailable() const;
  std::string openAccessibilityPreferencesButtonTitle() const;
  std::shared_ptr<AutostartHelper> autostartHelper() const;
  // Null when the update checker is not available.
  std::shared_ptr<UpdateChecker> updater() const;

  // {"accessibilityAvailable"}: the button title follows the permission.
  static const std::set<std::string>& keyPathsForValuesAffectingOpenAccessibilityPreferencesButtonTitle();
  std::set<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

  void openAccessibilityPreferences(const id& sender);
  // Listens for the preferences window's interactions and gives the stack's buttons their look.
  void awakeFromNib() override;
  // Re-announces the bound states, so bound controls read them again.
  void updateProperties();
  // The standard about panel with the bundle's "Credits.html" as credits.
  void showAboutPanel(const id& sender);
  void checkForUpdates(const id& sender);
  // A new e-mail to the support address whose subject names the application, its version and
  // build, and the system version.
  void showContactForm(const id& sender);

  // The address the contact message goes to.
  static std::string supportEmailAddress();

 private:
  std::weak_ptr<NSStackView> stackView_;
};
