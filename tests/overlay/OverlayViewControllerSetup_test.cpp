// The load step: Safari's bar names from its localization files, the display managers with
// their stores, and the deferred start of the watcher.

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/PreferencesWindowController.h"
#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "host/ApplicationMain.h"
#include "faviconstores/Safari11FaviconCache.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "overlay/SafariBarNames.h"
#include "platform/appkit/NSApplication.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sim/services/UsageReports.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/FaviconStores.h"

namespace {

using overlay_testing::OverlayTest;
using testing::ElementsAre;
using testing::IsEmpty;

using Names = std::set<std::string>;

// Writes Safari's localization files to the simulated disk, from which the bar names are read.
// Files and favicon stores must be in place before load(), since the load step reads them once and
// the managers keep the result.
class SetUpTest : public OverlayTest {
 protected:
  // file("fr", "Localizable.strings") gives the path that ends in
  // "Resources/fr.lproj/Localizable.strings".
  static std::string file(const std::string& code, const std::string& name) {
    return "/System/Library/PrivateFrameworks/Safari.framework/Versions/A/Resources/" + code + ".lproj/" + name;
  }
  void writeStringsDict(const std::string& code, PropertyList::Dictionary entries) {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(PropertyList(std::move(entries)),
                                                                   NSPropertyListXMLFormat_v1_0);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(mac().disk().writeFileAtomically(file(code, "Localizable.stringsdict"), *bytes));
  }
  // Takes raw text and not a dictionary, so a test can also write comments, stray blanks or
  // content of the wrong form.
  void writeStrings(const std::string& code, const std::string& text) {
    ASSERT_TRUE(mac().disk().writeFileAtomically(file(code, "Localizable.strings"), text));
  }
  // The smallest entry from which a tab bar name can be taken: a dictionary with its format text
  // under this key.
  static PropertyList::Dictionary plural(const std::string& format) {
    return {{"NSStringLocalizedFormatKey", format}};
  }
  // Runs the load step alone. The watcher starts in a later turn of the run loop, so a test that
  // needs it must run a pass afterwards.
  std::shared_ptr<OverlayViewController> load() {
    auto controller = makeController();
    controller->viewDidLoad();
    return controller;
  }
};

TEST_F(SetUpTest, LanguageCodesAreThePartBeforeTheFirstHyphenOrUnderscore) {
  struct Case {
    std::vector<std::string> languages;
    Names codes;
  };
  // "en-GB" and "en-US" fall together into one "en" because the result is a set. "es_419-x" holds
  // both separators and is cut at the earlier one, the underscore, which leaves "es".
  const Case cases[] = {
      {{"en-GB", "en-US", "fr-CA"}, {"en", "fr"}},
      {{"zh-Hans-CN"}, {"zh"}},
      {{"pt_BR", "de"}, {"pt", "de"}},
      {{"es_419-x"}, {"es"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(languageCodes(c.languages), c.codes) << testing::PrintToString(c.languages);
}

TEST_F(SetUpTest, TabBarNamesComeFromFormatsUnderKeysBeginningWithTabBar) {
  // A name is the part of the format before its first comma or colon. "Onglets : %lu" gives
  // "Onglets " with the blank kept, "Liste, des : onglets" gives "Liste", ":%lu" gives an empty
  // name, and a format with neither sign is taken whole.
  writeStringsDict("fr", {
                             {"Tab bar %lu tabs", plural("Tab bar, %lu tabs")},
                             {"Tab bar (French)", plural("Onglets : %lu")},
                             {"Tab bar whole", plural("Barre d’onglets")},
                             {"Tab bar leading", plural(":%lu")},
                             {"Tab bar comma first", plural("Liste, des : onglets")},
                             {"Open Tab bar", plural("Ouvrir")},
                             {"tab bar lower", plural("minuscule")},
                             // The last letter of "Tab bar" carries an accent: another character.
                             {"Tab bar\u0301 accent", plural("Accentu\u00e9")},
                             {"Tab bar not a dictionary", "Texte"},
                             {"Tab bar format not text", PropertyList::Dictionary{{"NSStringLocalizedFormatKey", 3}}},
                             {"Tab bar no format", PropertyList::Dictionary{{"Other", "Autre"}}},
                         });
  // Five names remain from eleven entries. Keys that do not begin with "Tab bar" in exactly this
  // form add nothing, and neither do entries without a format text; such an entry does not spoil
  // the others in the file.
  EXPECT_EQ(tabBarNames({"fr"}), (Names{"Tab bar", "Onglets ", "Barre d’onglets", "", "Liste"}));
}

TEST_F(SetUpTest, FavoritesBarNamesComeFromTheirOwnEntry) {
  // The "Tab bar" entry of this file must not end up among the favorites bar names.
  writeStrings("de", "/* Safari */\n\"Favorites bar\" = \"Favoriten\";\n\"Tab bar\" = \"Tableiste\";\n");
  // The key has a blank at its end and so is a different key. Unlike the tab bar keys, this one
  // has to match whole.
  writeStrings("fr", "\"Favorites bar \" = \"Pas celle-ci\";\n");
  writeStrings("it", "(\"not\", \"a dictionary\")");
  // "fr" lacks the entry, "it" holds a list and "ja" has no file. Each is passed over, and the
  // English name is there without any file providing it.
  EXPECT_EQ(favoritesBarNames({"de", "fr", "it", "ja"}), (Names{"Favoriten", "Favorites bar"}));
}

TEST_F(SetUpTest, WithoutUsableFilesOnlyTheEnglishNamesRemain) {
  // Three ways to find nothing: "en" has a valid file without a fitting key, "ja" has one that
  // does not parse, and "xx" has none.
  writeStringsDict("en", {{"Other", plural("Nothing")}});
  ASSERT_TRUE(mac().disk().writeFileAtomically(file("ja", "Localizable.stringsdict"), "<plist>broken"));
  EXPECT_EQ(tabBarNames({"en", "ja", "xx"}), Names{"Tab bar"});
  EXPECT_EQ(favoritesBarNames({"en", "ja", "xx"}), Names{"Favorites bar"});
  // Even without any language the English name is there, so it is a fixed part of the result and
  // not a fallback for a failed read.
  EXPECT_EQ(tabBarNames({}), Names{"Tab bar"});
  EXPECT_EQ(favoritesBarNames({}), Names{"Favorites bar"});
}

TEST_F(SetUpTest, LoadReadsEachLanguagesFilesOnceAndHandsTheSameNamesToEveryManager) {
  // The Technology Preview manager is made only when its store exists, so the store must be
  // written before the load.
  testing_support::Safari11Store preview("SafariTechnologyPreview");
  mac().preferredLanguages = {"en-GB", "en-US", "fr-CA"};
  writeStringsDict("fr", {{"Tab bar %lu", plural("Onglets : %lu")}});
  writeStrings("fr", "\"Favorites bar\" = \"Barre des favoris\";");
  auto controller = load();
  // Two English variants and two managers share one reading of the files. Reading per language
  // would count 2 for "en", and reading per manager would count 2 for both codes.
  for (const auto& code : {"en", "fr"}) {
    EXPECT_EQ(mac().disk().readCount(file(code, "Localizable.stringsdict")), 1u) << code;
    EXPECT_EQ(mac().disk().readCount(file(code, "Localizable.strings")), 1u) << code;
  }
  // The loop below dereferences both managers, so the test has to stop here if one is missing.
  ASSERT_TRUE(controller->regularDisplayManager);
  ASSERT_TRUE(controller->technologyPreviewDisplayManager);
  for (const auto& manager : {controller->regularDisplayManager, controller->technologyPreviewDisplayManager}) {
    EXPECT_EQ(manager->tabBarStringLocalizations, (Names{"Tab bar", "Onglets "}));
    EXPECT_EQ(manager->favoritesBarStringLocalizations, (Names{"Favorites bar", "Barre des favoris"}));
  }
  EXPECT_EQ(controller->regularDisplayManager->identifier, "com.apple.Safari");
  EXPECT_EQ(controller->technologyPreviewDisplayManager->identifier, "com.apple.SafariTechnologyPreview");
}

TEST_F(SetUpTest, EachFlavourGetsItsOwnStoresNewestFirst) {
  struct Case {
    const char* what;
    bool safari10, safari11, preview;
  };
  // In this order: stores once written stay on the disk.
  const Case cases[] = {
      {"no store", false, false, false},
      {"the Safari 10 store only", true, false, false},
      {"both Safari stores", true, true, false},
      {"with the Technology Preview store", true, true, true},
  };
  // The stores are declared outside the loop to last across its passes; each is made in the first
  // case that asks for it.
  std::optional<testing_support::Safari10Store> safari10;
  std::optional<testing_support::Safari11Store> safari11;
  std::optional<testing_support::Safari11Store> preview;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new process is needed for each case, so that no manager or favicon cache from the previous
    // one is reused.
    relaunchApplication();
    if (c.safari10 && !safari10) safari10.emplace();
    if (c.safari11 && !safari11) safari11.emplace();
    if (c.preview && !preview) preview.emplace("SafariTechnologyPreview");
    auto controller = load();
    // The order matters: the Safari 11 cache comes before the Safari 10 one. The comparison is by
    // pointer, so the manager must hold the same shared cache objects that these functions return.
    std::vector<std::shared_ptr<FaviconCache>> expected;
    if (c.safari11) expected.push_back(safari11FaviconCache());
    if (c.safari10) expected.push_back(safari10FaviconCache());
    ASSERT_TRUE(controller->regularDisplayManager) << "made also without any store";
    EXPECT_EQ(controller->regularDisplayManager->faviconCaches, expected);
    // Here the flavours differ: the regular manager exists even with an empty list of caches,
    // while the Technology Preview one is left out without its store.
    if (c.preview) {
      ASSERT_TRUE(controller->technologyPreviewDisplayManager);
      EXPECT_EQ(controller->technologyPreviewDisplayManager->faviconCaches,
                (std::vector<std::shared_ptr<FaviconCache>>{safari11TechnologyPreviewFaviconCache()}));
    } else {
      EXPECT_FALSE(controller->technologyPreviewDisplayManager);
    }
  }
}

// Adds what showing the preferences window needs: the installed application bundle, the registered
// classes and an application delegate.
class DeferredStartTest : public SetUpTest {
 protected:
  DeferredStartTest() {
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from its function and
    // cannot be used in a constructor.
    EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
    registerApplicationClasses();
    delegate = std::make_shared<AppDelegate>();
    NSApplication::sharedApplication()->setDelegate(delegate);
  }
  // Counts the usage reports sent when the window is shown, so a test need not look for the window
  // itself.
  std::size_t preferencesShown() {
    std::size_t shown = 0;
    for (const auto& event : mac().service<sim::UsageReports>().events()) {
      if (event.name == "AppDelegate.showPreferencesWindow") ++shown;
    }
    return shown;
  }
  // The fixture keeps the delegate alive, since an AppKit application object does not own its
  // delegate.
  std::shared_ptr<AppDelegate> delegate;
};

TEST_F(DeferredStartTest, StartsWatchingOnTheNextTurnAndShowsPreferencesOnlyWithoutPermission) {
  for (bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "with permission" : "without permission");
    // The relaunch brings a new application object, so the delegate has to be made and set again.
    // The permission is set before the load, ahead of the deferred start that depends on it.
    relaunchApplication();
    delegate = std::make_shared<AppDelegate>();
    NSApplication::sharedApplication()->setDelegate(delegate);
    mac().accessibilityTrusted = trusted;
    launchSafari();
    auto controller = load();
    // Launching and loading may already have logged something, so the first refresh is recognized
    // by growth beyond this count.
    const auto logged = logMessages().size();
    EXPECT_THAT(controller->safariAppObservers, IsEmpty()) << "nothing within the load step";
    EXPECT_EQ(logMessages().size(), logged);
    EXPECT_EQ(preferencesShown(), 0u);

    // This pass performs the deferred start. With permission it makes one observer and refreshes;
    // without it the preferences are shown and one further setupSafariAppObservers call stays
    // scheduled, so the start is tried again.
    runLoop().runPass();
    EXPECT_EQ(preferencesShown(), trusted ? 0u : 1u);
    EXPECT_EQ(controller->safariAppObservers.size(), trusted ? 1u : 0u);
    EXPECT_EQ(logMessages().size() > logged, trusted) << "the first refresh";
    EXPECT_EQ(runLoop().pendingPerformTimes(controller.get(), "setupSafariAppObservers").size(), trusted ? 0u : 1u);
  }
}

TEST_F(DeferredStartTest, EveryInteractionWithThePreferencesWindowRenewsTheWatch) {
  auto& safari = launchSafari();
  auto controller = load();
  runLoop().runPass();
  ASSERT_EQ(controller->safariAppObservers.size(), 1u);
  // A weak pointer, so that the test does not itself keep the old observer alive. It also shows
  // the replacement more surely than comparing addresses, which a new object may reuse.
  std::weak_ptr<AXObserver> first = controller->safariAppObservers[0];
  const auto refreshes = refreshTimes().size();
  // Posting calls the observers directly, so the refresh is counted without another pass of the
  // run loop. The sender is a plain object, which means that the notification is accepted whoever
  // posts it.
  NSNotificationCenter::defaultCenter().postNotificationName(PreferencesWindowController::didInteractNotification(),
                                                             std::make_shared<NSObject>());
  EXPECT_EQ(refreshTimes().size(), refreshes + 1);
  EXPECT_TRUE(first.expired()) << "a new observer replaced the old one";
  EXPECT_EQ(controller->safariAppObservers.size(), 1u);
  (void)safari;
}

// Any application, not only Safari, coming or going renews the watch once the start has run.
TEST_F(DeferredStartTest, TheLaunchOrQuitOfAnyApplicationRenewsTheWatch) {
  launchSafari();
  auto controller = load();
  runLoop().runPass();
  ASSERT_EQ(controller->safariAppObservers.size(), 1u);
  std::shared_ptr<sim::Process> textEdit;
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // The second step quits the process that the first one started, so the order is fixed.
  const Step steps[] = {
      {"an application launches", [&] { textEdit = applications().launchProcess("TextEdit", "com.apple.TextEdit"); }},
      {"it quits", [&] { applications().quit(textEdit->pid); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Taken anew in each step, because the step before has replaced the observer.
    std::weak_ptr<AXObserver> before = controller->safariAppObservers[0];
    const auto refreshes = refreshTimes().size();
    step.act();
    runLoop().runPass();
    // Exactly one more refresh per step: a single launch or quit must not renew the watch twice.
    EXPECT_EQ(refreshTimes().size(), refreshes + 1);
    EXPECT_TRUE(before.expired()) << "a new observer replaced the old one";
    // The count stays at one because TextEdit gets no observer of its own. It is an ASSERT because
    // the next step reads element 0.
    ASSERT_EQ(controller->safariAppObservers.size(), 1u);
  }
}

}  // namespace
