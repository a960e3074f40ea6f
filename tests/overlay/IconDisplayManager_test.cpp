// The display manager's own state: its fields as made, and the title-to-URL cache that it keeps
// in the user defaults across launches.

#include "overlay/IconDisplayManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/appkit/NSApplication.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Cache = std::map<std::string, std::string>;

// The key is a fixed prefix followed by the manager's bundle identifier. The Safari key is itself
// the beginning of the Technology Preview key, so the two stay apart by comparing whole keys.
const std::string kSafariKey = "IconDisplayManager.cache.com.apple.Safari";
const std::string kPreviewKey = "IconDisplayManager.cache.com.apple.SafariTechnologyPreview";

// Builds the form in which the cache is stored, a dictionary from title to address text, so a test
// can plant a value before a manager is made. stored() reads the same form back.
PropertyList dictionaryOf(const Cache& entries) {
  PropertyList::Dictionary dictionary;
  for (const auto& [title, url] : entries) dictionary.emplace(title, PropertyList(url));
  return PropertyList(std::move(dictionary));
}

// The using declaration makes quitApplication public because the relaunch test calls it through a
// plain IconDisplayManagerTest&. A TEST_F body is a derived class, and C++ lets it reach protected
// members only through objects of its own type.
class IconDisplayManagerTest : public testing_support::SimulatedMacTest {
 public:
  using SimulatedMacTest::quitApplication;

 protected:
  NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

  static IconDisplayManager::Ref make(const std::string& identifier = "com.apple.Safari") {
    return IconDisplayManager::init(identifier, {"Tab bar"}, {"Favorites bar"}, {});
  }
  // What is stored under `key`: the entries when it is a dictionary of texts.
  std::optional<Cache> stored(const std::string& key) {
    // A missing key, a value that is no dictionary and a dictionary holding a non-text value all
    // give nullopt. An expectation of Cache{} therefore passes for a stored empty dictionary and
    // fails when nothing was written.
    auto value = defaults().objectForKey(key);
    if (!value || !value->dictionary()) return std::nullopt;
    Cache entries;
    for (const auto& [title, url] : *value->dictionary()) {
      if (!url.string()) return std::nullopt;
      entries[title] = *url.string();
    }
    return entries;
  }
  // Posts the notification without ending the process, so a test can look at what was flushed
  // while the manager is still alive.
  void postWillTerminate() {
    NSNotificationCenter::defaultCenter().postNotificationName(NSApplicationWillTerminateNotification,
                                                               nullptr);
  }
};

TEST_F(IconDisplayManagerTest, FirstStartHasAnEmptyCacheAndWritesNothingUntilAsked) {
  auto manager = make();
  EXPECT_EQ(manager->identifier, "com.apple.Safari");
  EXPECT_EQ(manager->tabBarStringLocalizations, (std::set<std::string>{"Tab bar"}));
  EXPECT_EQ(manager->favoritesBarStringLocalizations, (std::set<std::string>{"Favorites bar"}));
  EXPECT_TRUE(manager->tabTitlesToURLs.empty());
  EXPECT_FALSE(manager->lastCachePruneDate);
  EXPECT_FALSE(manager->lastFullSearchDate);
  // Making a manager loads the cache but must not create the key; the first write comes with a
  // flush.
  EXPECT_FALSE(defaults().objectForKey(kSafariKey));
  EXPECT_EQ(IconDisplayManager::cacheDisabledKey(), "IconDisplayManager.cacheDisabled");

  // An empty cache is stored as an empty dictionary, never as a missing key.
  postWillTerminate();
  EXPECT_EQ(stored(kSafariKey), Cache{});
}

TEST_F(IconDisplayManagerTest, TheCacheSurvivesARelaunch) {
  const Cache entries = {{"Example Domain", "https://www.example.com/"}, {"Old site", "http://old.example.org/"}};
  struct Case {
    std::string name;
    std::function<void(IconDisplayManagerTest&)> end;
  };
  const std::vector<Case> cases = {
      // Through the application object: the will-terminate notification flushes.
      {"quit", [](auto&) { NSApplication::sharedApplication()->terminate(nullptr); }},
      // The process just ends: the manager's teardown flushes as the process state goes.
      {"process ends", [](auto& test) { test.quitApplication(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager made at the end of the previous pass flushed again when it was destroyed, so the
    // key still holds the entries. Without this removal the second case could pass on the first
    // one's data.
    defaults().removeObjectForKey(kSafariKey);
    {
      // Held like the controller holds it: for the life of the application's process.
      struct Holder {};
      // The local type Holder serves as the key of the process-wide slot. What the block holds is
      // a reference, so leaving the block does not destroy the manager; the flush has to come from
      // the way the process ends.
      auto& manager = processWide<Holder>([] { return make(); });
      manager->tabTitlesToURLs = entries;
      c.end(*this);
    }
    launchApplication();
    // A second manager, made in the new process, can know the entries only from the user defaults.
    auto manager = make();
    EXPECT_EQ(manager->tabTitlesToURLs, entries);

    // Loaded whole, and written back unchanged when the application ends before any refresh.
    defaults().setObject(PropertyList("overwritten"), kSafariKey);
    // The key now holds a text, for which stored() gives nullopt, so finding the entries again
    // proves that this flush wrote them.
    postWillTerminate();
    EXPECT_EQ(stored(kSafariKey), entries);
  }
}

TEST_F(IconDisplayManagerTest, AStoredValueOfTheWrongFormIsIgnoredWholeAndOverwritten) {
  struct Case {
    std::string name;
    PropertyList value;
  };
  // A valid entry stands beside the number, to show that one bad value rejects the whole
  // dictionary. If "Example" were kept, the flush below would store two entries and not just
  // "Fresh".
  PropertyList::Dictionary oneNumber{{"Example", PropertyList("https://example.com/")}, {"Count", PropertyList(3)}};
  PropertyList::Dictionary nested{{"Example", PropertyList(PropertyList::Dictionary{})}};
  const std::vector<Case> cases = {
      {"one value is a number", PropertyList(oneNumber)},
      {"one value is a dictionary", PropertyList(nested)},
      {"a text", PropertyList("Example")},
      {"a list", PropertyList(PropertyList::Array{PropertyList("Example")})},
      {"a Boolean", PropertyList(true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager of the previous pass was destroyed at the end of the loop body, and its teardown
    // flush came before this write, so it cannot replace the value under test.
    defaults().setObject(c.value, kSafariKey);
    auto manager = make();
    EXPECT_TRUE(manager->tabTitlesToURLs.empty());
    manager->tabTitlesToURLs["Fresh"] = "https://fresh.example/";
    postWillTerminate();
    EXPECT_EQ(stored(kSafariKey), (Cache{{"Fresh", "https://fresh.example/"}}));
  }
}

TEST_F(IconDisplayManagerTest, EachFlavourKeepsItsOwnKey) {
  defaults().setObject(dictionaryOf({{"Safari tab", "https://s.example/"}}), kSafariKey);
  defaults().setObject(dictionaryOf({{"Preview tab", "https://p.example/"}}), kPreviewKey);
  auto safari = make("com.apple.Safari");
  // Both managers are alive at once, so the one notification below reaches both and each has to
  // write under its own key. The change made to the preview cache must not show up under the
  // Safari key.
  auto preview = make("com.apple.SafariTechnologyPreview");
  EXPECT_EQ(safari->tabTitlesToURLs, (Cache{{"Safari tab", "https://s.example/"}}));
  EXPECT_EQ(preview->tabTitlesToURLs, (Cache{{"Preview tab", "https://p.example/"}}));

  preview->tabTitlesToURLs["Another"] = "https://a.example/";
  postWillTerminate();
  EXPECT_EQ(stored(kSafariKey), (Cache{{"Safari tab", "https://s.example/"}}));
  EXPECT_EQ(stored(kPreviewKey), (Cache{{"Another", "https://a.example/"}, {"Preview tab", "https://p.example/"}}));
}

TEST_F(IconDisplayManagerTest, ADisabledCacheIsNeitherReadNorWritten) {
  // The switch is set before the manager is made because the cache would be loaded while it is
  // being made.
  defaults().setBool(true, IconDisplayManager::cacheDisabledKey());
  defaults().setObject(dictionaryOf({{"Earlier", "https://e.example/"}}), kSafariKey);
  const auto readsBefore = defaults().readCount(kSafariKey);
  {
    auto manager = make();
    EXPECT_TRUE(manager->tabTitlesToURLs.empty());
    manager->tabTitlesToURLs["In memory"] = "https://m.example/";
    postWillTerminate();
    // Three ways to flush are tried in this block: the notification, this direct call, and the
    // teardown at the closing brace. "In memory" must reach the defaults by none of them.
    manager->flushCacheToDisk();
  }  // teardown flushes too
  // The count has to be compared before stored() is called, since that helper reads the same key
  // itself.
  EXPECT_EQ(defaults().readCount(kSafariKey), readsBefore);
  EXPECT_EQ(stored(kSafariKey), (Cache{{"Earlier", "https://e.example/"}}));
}

TEST_F(IconDisplayManagerTest, EveryFlushStoresTheCacheAsItIsThen) {
  auto manager = make();
  // A reference into the manager, which the steps below change directly. It dangles once the
  // manager is reset, so no step may run after that.
  auto& cache = manager->tabTitlesToURLs;
  struct Step {
    const char* name;
    std::function<void()> change;
    Cache stored;
  };
  // The steps build on one another and must keep their order. The two "by another" steps leave the
  // cache alone and change the stored value, so a flush that skipped its write because the cache
  // had not changed would fail there. The step that writes through operator[] shows that a change
  // made without set() is stored too.
  const std::vector<Step> steps = {
      {"a title merged", [&] { cache.set("A", "https://1.example/"); }, {{"A", "https://1.example/"}}},
      {"nothing", [] {}, {{"A", "https://1.example/"}}},
      {"an address merged", [&] { cache.set("A", "https://2.example/"); }, {{"A", "https://2.example/"}}},
      {"the same address merged", [&] { cache.set("A", "https://2.example/"); }, {{"A", "https://2.example/"}}},
      {"an address written in place", [&] { cache["A"] = "https://3.example/"; }, {{"A", "https://3.example/"}}},
      {"the stored value removed by another", [&] { defaults().removeObjectForKey(kSafariKey); },
       {{"A", "https://3.example/"}}},
      {"the stored value replaced by another",
       [&] { defaults().setObject(dictionaryOf({{"B", "https://b.example/"}}), kSafariKey); },
       {{"A", "https://3.example/"}}},
      {"every entry erased", [&] { cache.eraseIf([](const auto&) { return true; }); }, {}},
      {"the cache emptied", [&] { cache.clear(); }, {}},
      {"the whole cache replaced", [&] { cache = Cache{{"C", "https://c.example/"}}; }, {{"C", "https://c.example/"}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    manager->flushCacheToDisk();
    EXPECT_EQ(stored(kSafariKey), step.stored);
  }
  // What the last flush stored is what the next launch reads.
  manager.reset();
  // The manager was released while its process was still running, so its teardown flush is
  // finished before the relaunch.
  relaunchApplication();
  EXPECT_EQ(stored(kSafariKey), (Cache{{"C", "https://c.example/"}}));
}

TEST_F(IconDisplayManagerTest, TeardownFlushesAndLeavesTheNotificationCentre) {
  // The test holds the sole reference, so reset() below destroys the manager at once and no
  // notification is needed for the flush.
  auto manager = make();
  manager->tabTitlesToURLs["Last words"] = "https://l.example/";
  manager.reset();
  EXPECT_EQ(stored(kSafariKey), (Cache{{"Last words", "https://l.example/"}}));

  // A termination after the teardown reaches no manager and writes nothing.
  defaults().removeObjectForKey(kSafariKey);
  postWillTerminate();
  EXPECT_FALSE(defaults().objectForKey(kSafariKey));
}

}  // namespace
