/*
 * Feeds the preferences controls with states that live elsewhere: the system's accessibility
 * permission, the login items and the update checker. Controls bind to the names registered in the
 * constructor. Those states can change outside the application, so the window controller's
 * interaction notification drives updateProperties, which makes bound controls read again. That
 * link is made in awakeFromNib, so the refresh works only after it has run. Actions that lack
 * their URL, resource or updater end without a message.
 */
#include "app/PreferencesViewController.h"

#include <map>
#include <vector>

#include "app/AutostartHelper.h"
#include "app/PreferencesWindowController.h"
#include "platform/accessibility/AXTrust.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSAttributedString.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSWorkspace.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSProcessInfo.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/UpdateChecker.h"

namespace {

// Each name serves both for exposing a property and for announcing or relating its changes, so
// both uses must keep the same text.
constexpr const char* kAccessibilityAvailableKey = "accessibilityAvailable";
constexpr const char* kButtonTitleKey = "openAccessibilityPreferencesButtonTitle";
constexpr const char* kAutostartHelperKey = "autostartHelper";

// Leads to the Accessibility list in the Privacy section of System Preferences.
constexpr const char* kAccessibilityPrivacySettings =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Assistive";

// The four places are filled in order with name, short version, build and system version; version
// 1.2 with build 34 comes out as "1.2/34".
constexpr const char* kSubjectTemplateKey = "%@ %@/%@ (macOS %@) message";
// Everything else in the subject, blanks and letters included, is percent-encoded.
constexpr const char* kSubjectAllowedCharacters = "!*'();:@&=+$,/?%#[]_";

// Positions in the stack after which a wider gap separates groups of controls.
constexpr std::size_t kGroupEnds[] = {1, 4, 5};
constexpr CGFloat kGroupSpacing = 40.0;

// A missing dictionary, a missing key and a value that is not text all give "(nil)", so the
// subject still gets a value for each place.
std::string infoText(const PropertyList::Dictionary* info, const char* key) {
  if (info) {
    if (auto entry = info->find(key); entry != info->end()) {
      if (const std::string* text = entry->second.string()) return *text;
    }
  }
  return "(nil)";
}

}  // namespace

PreferencesViewController::PreferencesViewController() {
  // An object that is not a stack view casts to null and empties the outlet. The outlet is weak,
  // so something else has to keep the view alive, and stackView() gives null once it is gone.
  exposeProperty(
      "stackView", [this] { return KeyValue(stackView()); },
      [this](const KeyValue& value) { setStackView(std::dynamic_pointer_cast<NSStackView>(value.objectValue())); });
  exposeProperty(kAccessibilityAvailableKey, [this] { return KeyValue(accessibilityAvailable()); });
  exposeProperty(kButtonTitleKey, [this] { return KeyValue(openAccessibilityPreferencesButtonTitle()); });
  exposeProperty(kAutostartHelperKey, [this] { return KeyValue(autostartHelper()); });
  exposeProperty("updater", [this] { return KeyValue(updater()); });

  exposeSelector("openAccessibilityPreferences:", [this](const id& sender) { openAccessibilityPreferences(sender); });
  exposeSelector("updateProperties", [this](const id&) { updateProperties(); });
  exposeSelector("showAboutPanel:", [this](const id& sender) { showAboutPanel(sender); });
  exposeSelector("checkForUpdates:", [this](const id& sender) { checkForUpdates(sender); });
  exposeSelector("showContactForm:", [this](const id& sender) { showContactForm(sender); });
}

bool PreferencesViewController::initWithCoder(NSCoder& coder) {
  stackView_.reset();
  return NSViewController::initWithCoder(coder);
}

void PreferencesViewController::initWithNibName(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) {
  stackView_.reset();
  NSViewController::initWithNibName(std::move(nibName), std::move(bundle));
}

// Asks the system anew on every call and keeps no result, so the button title and the bound state
// follow the permission as it is when they are read.
bool PreferencesViewController::accessibilityAvailable() const {
  return AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), false}});
}

std::string PreferencesViewController::openAccessibilityPreferencesButtonTitle() const {
  return accessibilityAvailable() ? "Accessibility has been enabled" : "Open Accessibility Preferences";
}

std::shared_ptr<AutostartHelper> PreferencesViewController::autostartHelper() const {
  return AutostartHelper::sharedInstance();
}

std::shared_ptr<UpdateChecker> PreferencesViewController::updater() const { return UpdateChecker::sharedUpdater(); }

const std::set<std::string>& PreferencesViewController::keyPathsForValuesAffectingOpenAccessibilityPreferencesButtonTitle() {
  static const std::set<std::string> keyPaths{kAccessibilityAvailableKey};
  return keyPaths;
}

// Ties the title to the permission: announcing "accessibilityAvailable" also makes observers of
// the title read again, which is why updateProperties does not name the title. Other keys go to
// the base class, so dependencies declared there are not lost.
std::set<std::string> PreferencesViewController::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
  if (key == kButtonTitleKey) return keyPathsForValuesAffectingOpenAccessibilityPreferencesButtonTitle();
  return NSViewController::keyPathsForValuesAffectingValueForKey(key);
}

void PreferencesViewController::openAccessibilityPreferences(const id&) {
  if (auto url = NSURL::URLWithString(kAccessibilityPrivacySettings)) NSWorkspace::sharedWorkspace().openURL(*url);
}

void PreferencesViewController::awakeFromNib() {
  NSViewController::awakeFromNib();
  // The null object accepts the notification from any sender. When the user grants the permission
  // in System Preferences and clicks back into this window, it becomes key, the notification is
  // posted and updateProperties runs.
  NSNotificationCenter::defaultCenter().addObserver(shared_from_this(), "updateProperties",
                                                    PreferencesWindowController::didInteractNotification(), nullptr);
  auto stack = stackView();
  // The observer is registered before this test, so the states still refresh without a stack view.
  if (!stack) return;
  // Titles in the label colour read well on the window's white background.
  for (const auto& view : stack->arrangedSubviews()) {
    auto button = std::dynamic_pointer_cast<NSButton>(view);
    if (!button) continue;
    // Works on a copy of the title and adds only the colour over its full length, so the title's
    // other attributes, such as its font, stay as they were.
    NSMutableAttributedString title(button->attributedTitle());
    title.addAttribute(NSForegroundColorAttributeName, NSColor::labelColor(), NSMakeRange(0, title.length()));
    button->setAttributedTitle(title);
  }
  const auto& arranged = stack->arrangedSubviews();
  // Positions count from 0, so the gaps follow the second, fifth and sixth views. A stack of five
  // views gets the first two gaps; position 5 is then out of range and skipped.
  for (std::size_t position : kGroupEnds) {
    if (position < arranged.size()) stack->setCustomSpacing(kGroupSpacing, arranged[position]);
  }
}

void PreferencesViewController::updateProperties() {
  // Announcing "autostartHelper" makes bindings through it read the login items again.
  willChangeValueForKey(kAccessibilityAvailableKey);
  // Nothing changes between the two calls. The value is computed on reading and may already have
  // changed elsewhere, so the pair serves only as a signal.
  didChangeValueForKey(kAccessibilityAvailableKey);
  willChangeValueForKey(kAutostartHelperKey);
  didChangeValueForKey(kAutostartHelperKey);
}

void PreferencesViewController::showAboutPanel(const id&) {
  auto url = NSBundle::mainBundle()->URLForResource("Credits", "html");
  // The document is read through its path, so a URL without one ends here as well.
  if (!url || !url->path()) return;
  // Read anew on every click, so an edited document shows at once.
  auto data = NSFileManager::defaultManager().contentsAtPath(*url->path());
  if (!data) return;
  // The document's own URL as base: relative links resolve beside it.
  auto credits = NSMutableAttributedString::initWithHTML(*data, url);
  if (!credits) return;
  NSApplication::sharedApplication()->orderFrontStandardAboutPanelWithOptions({{NSAboutPanelOptionCredits, *credits}});
}

void PreferencesViewController::checkForUpdates(const id& sender) {
  // The updater is asked for again on each click, and without one the click has no effect.
  if (auto updater = this->updater()) updater->checkForUpdates(sender);
}

void PreferencesViewController::showContactForm(const id&) {
  auto bundle = NSBundle::mainBundle();
  const PropertyList::Dictionary* info = bundle->infoDictionary();
  // The order must match the places in the template, which are filled by position.
  std::vector<std::string> values{infoText(info, "CFBundleName"), infoText(info, "CFBundleShortVersionString"),
                                  infoText(info, "CFBundleVersion"),
                                  NSProcessInfo::processInfo().operatingSystemVersionString()};
  // Subject template for emails; without a translation the key itself is the template.
  std::string subjectTemplate = bundle->localizedStringForKey(kSubjectTemplateKey, "", "Localizable");
  // Filled in before the encoding below, so that characters brought in by the values are encoded
  // too; a blank becomes "%20". The fixed parts of the link are joined on unencoded, as they are
  // its syntax.
  std::string subject = stringWithFormat(subjectTemplate, values);
  std::string link = "mailto:" + supportEmailAddress() + "?subject=" +
                     addingPercentEncoding(subject, kSubjectAllowedCharacters);
  if (auto url = NSURL::URLWithString(link)) NSWorkspace::sharedWorkspace().openURL(*url);
}

std::string PreferencesViewController::supportEmailAddress() { return "support@tablanternworks.com"; }
