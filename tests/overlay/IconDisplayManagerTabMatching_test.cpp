// The second half of a tab refresh: when every window is fetched, how the title-to-URL cache
// is merged and pruned, how tabs are matched to cached titles, and where their icons go.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridges/AccessibilityHelpers.h"
#include "bridges/UIElementUtilities.h"
#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "faviconstores/Safari11FaviconCache.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/NSImage.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/FaviconStores.h"
#include "tests/support/HandMadeElements.h"
#include "tests/support/IconImages.h"
#include "host/ApplicationMain.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/SystemLog.h"
#include "tests/overlay/BarRefreshTest.h"
#include "tests/support/ApplicationBundle.h"
#include "platform/appkit/NSApplication.h"
#include "platform/foundation/ProcessWide.h"
#include "tests/support/SimulatedMac.h"

// Rectangles print as the log does, so a failing frame comparison reads plainly.
void PrintTo(const CGRect& r, std::ostream* out) {
  *out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

namespace {

using testing_support::makePNG;
using Cache = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

const std::string kSafariKey = "IconDisplayManager.cache.com.apple.Safari";

// Safari's window as the overlay covers it: icon frames are relative to its origin.
const CGRect kWindowFrame = CGRectMake(100, 60, 1200, 800);

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The messages without the media-clock reading at their end.
Texts withoutTimes(const Texts& messages) {
  Texts out;
  for (auto message : messages) {
    for (const char* timed : {" non-nil ", " Accessibility tabs ", " tab icons drawn "}) {
      auto at = message.rfind(timed);
      if (at != std::string::npos) message = message.substr(0, at + std::string(timed).size() - 1);
    }
    out.push_back(message);
  }
  return out;
}

class TabMatchingTest : public testing_support::SimulatedMacTest {
 protected:
  TabMatchingTest() {
    container = std::make_shared<NSView>(CGRectMake(0, 0, kWindowFrame.size.width, kWindowFrame.size.height));
    controller->setTabIconContainer(container);
    window->setFrame(kWindowFrame, false);
  }

  // Icons in the Safari 11 store, each URL with an image of its own pixel width, so a placed
  // view tells which URL it shows.
  void storeIcons(const std::map<std::string, int>& widthByURL) {
    testing_support::Safari11Store store;
    for (const auto& [url, width] : widthByURL) {
      const auto uuid = "uuid-" + std::to_string(width);
      store.addPage(url, uuid);
      store.addIconFile(uuid, makePNG(width, width));
    }
  }
  IconDisplayManager::Ref makeManager() {
    std::vector<std::shared_ptr<FaviconCache>> stores;
    if (auto s11 = safari11FaviconCache()) stores.push_back(s11);
    if (auto s10 = safari10FaviconCache()) stores.push_back(s10);
    return IconDisplayManager::init("com.apple.Safari", {"Tab bar"}, {"Favorites bar"}, stores);
  }

  sim::Safari& launchSafari(std::vector<sim::SafariTabSpec> tabs,
                            std::vector<sim::SafariWindowSpec> backWindows = {}) {
    std::vector<sim::SafariWindowSpec> windows = {{kWindowFrame, false, std::move(tabs)}};
    for (auto& back : backWindows) windows.push_back(std::move(back));
    safari = &mac().service<sim::Browsers>().launch(sim::kSafariBundleIdentifier, windows);
    app = std::make_shared<ASSFApplication>()->initWithPID(safari->pid());
    return *safari;
  }
  // The front window's tabs as accessibility gives them.
  std::vector<AXUIElementRef> safariTabs() {
    auto application = AXUIElementCreateApplication(safari->pid());
    auto focused = toAXUIElement(subscript(application, NSAccessibilityFocusedWindowAttribute));
    return children(firstWith(children(focused), NSAccessibilityRole::tabGroup()));
  }

  // A hand-made tab: its screen frame, its AXValue and its description, for values and widths
  // Safari's layout does not give.
  AXUIElementRef tab(CGRect screenFrame, std::optional<AXAttributeValue> value,
                     std::optional<AXAttributeValue> description) {
    // The accessibility position is the top-left corner, measured down from the screen's top.
    const CGRect ax = UIElementUtilities::flippedScreenBounds(screenFrame);
    auto node = handMade.node(
        mac(), {{"AXPosition", AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &ax.origin))},
                {"AXSize", AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGSizeType, &ax.size))},
                {"AXValue", value},
                {"AXDescription", description}});
    lastTab = node;
    return makeAXUIElement(node);
  }
  AXUIElementRef tab(double x, double width, const std::string& label, bool selected = false) {
    return tab(CGRectMake(x, 762, width, 24), AXAttributeValue::fromBoolean(selected),
               AXAttributeValue::fromText(label));
  }

  void place(const std::vector<AXUIElementRef>& tabs, NSInteger logVerbosity = 0,
             const std::vector<NSRect>& overlayWindowFrames = {}) {
    messages.clear();
    manager->placeTabIcons(controller, window, app, tabs, overlayWindowFrames, logVerbosity, messages);
  }
  std::vector<std::shared_ptr<NSImageView>> icons() const {
    std::vector<std::shared_ptr<NSImageView>> views;
    for (const auto& view : container->subviews())
      if (auto imageView = std::dynamic_pointer_cast<NSImageView>(view)) views.push_back(imageView);
    return views;
  }
  // Empties the container into the pool, as the controller does before each refresh.
  void clearIcons() { controller->removeTabIconViews(); }
  std::vector<CGRect> iconFrames() const {
    std::vector<CGRect> frames;
    for (const auto& view : icons()) frames.push_back(view->frame());
    return frames;
  }
  std::vector<int> iconWidths() const {
    std::vector<int> widths;
    for (const auto& view : icons()) widths.push_back(view->image()->pixelsWide());
    return widths;
  }
  double secondsSince(const std::optional<NSDate>& date) {
    return date ? NSDate::date().timeIntervalSinceDate(*date) : -1;
  }

  std::shared_ptr<OverlayViewController> controller = std::make_shared<OverlayViewController>();
  std::shared_ptr<NSWindow> window =
      NSWindow::windowWithContentRect(CGRectMake(0, 0, 10, 10), NSWindowStyleMaskBorderless);
  std::shared_ptr<NSView> container;
  IconDisplayManager::Ref manager;
  sim::Safari* safari = nullptr;
  ASSFApplication::Ref app;
  Texts messages;
  testing_support::HandMadeElements handMade;
  std::shared_ptr<sim::AXNode> lastTab;  // the tab made last, for changing it afterwards
};

TEST_F(TabMatchingTest, FirstRefreshSearchesEveryWindowAndPlacesIconsAtTheTabsLeftEdges) {
  storeIcons({{"https://www.example.com/", 16}, {"http://old.example.org/", 17}});
  // The Safari 10 store also knows the first page, with another icon: the first store wins. The
  // third page is only there.
  testing_support::Safari10Store old;
  old.addPage("https://www.example.com/", 1);
  old.addIcon(1, testing_support::Blob{makePNG(30, 30)});
  old.addPage("https://only.old.example/", 2);
  old.addIcon(2, testing_support::Blob{makePNG(31, 31)});
  manager = makeManager();
  launchSafari({{"Example Domain", "https://www.example.com/", true},
                {"Old site", "http://old.example.org/"},
                {"Only old", "https://only.old.example/"},
                {"No icon", "https://none.example/"}},
               {{CGRectMake(50, 50, 600, 400), false, {{"Back", "https://back.example/"}}}});

  place(safariTabs());

  // Every window, in two events.
  EXPECT_EQ(safari->appleEventCount, 2u);
  EXPECT_EQ(manager->tabTitlesToURLs,
            (Cache{{"Example Domain", "https://www.example.com/"}, {"Old site", "http://old.example.org/"},
                   {"Only old", "https://only.old.example/"}, {"No icon", "https://none.example/"},
                   {"Back", "https://back.example/"}}));
  EXPECT_EQ(secondsSince(manager->lastFullSearchDate), 0);
  EXPECT_EQ(secondsSince(manager->lastCachePruneDate), 0);
  // Merged entries wait for the next flush.
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey(kSafariKey));

  // Four 300-point tabs from the window's left edge, the tab bar's bottom at y = 762: each icon
  // 4 points in and 3 up, in the overlay window's coordinates.
  EXPECT_EQ(iconFrames(), (std::vector<CGRect>{CGRectMake(4, 705, 16, 16), CGRectMake(304, 705, 16, 16),
                                               CGRectMake(604, 705, 16, 16)}));
  const auto layout = safari->layout(safari->windows()[0].id);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->tabs[1].frame, CGRectMake(400, 762, 300, 24));
  EXPECT_EQ(iconWidths(), (std::vector<int>{16, 17, 31}));

  EXPECT_EQ(withoutTimes(messages), (Texts{"refreshTabFavicons fetched 5 tab titles, 5 non-nil",
                                           "refreshTabFavicons fetched active state for 4 Accessibility tabs",
                                           "refreshTabFavicons end with 3 tab icons drawn"}));
  for (const auto& message : messages) EXPECT_NE(message.back(), ' ') << message;
}

TEST_F(TabMatchingTest, EveryWindowIsFetchedOnlyEveryTenSeconds) {
  manager = makeManager();
  launchSafari({{"a", "https://a.example/", true}, {"b", "https://b.example/"}},
               {{CGRectMake(50, 50, 600, 400), false, {{"c", "https://c.example/"}}}});
  const auto tabs = safariTabs();
  struct Step {
    double after;  // seconds since the previous step
    std::size_t events;
    bool everyWindow;
  };
  // The front window alone takes the slow road (Safari answers it with a flat list): the
  // titles, window 1's tabs, and a name and an address per tab.
  for (const auto& step : {Step{0, 2, true}, Step{5, 1 + 1 + 2 * 2, false}, Step{4.9, 6, false},
                           Step{0.1, 2, true}, Step{9.5, 6, false}}) {
    runLoop().runFor(step.after);
    const auto before = safari->appleEventCount;
    const double searchedAgo = secondsSince(manager->lastFullSearchDate);
    place(tabs);
    EXPECT_EQ(safari->appleEventCount - before, step.events) << "after " << step.after;
    EXPECT_EQ(secondsSince(manager->lastFullSearchDate), step.everyWindow ? 0 : searchedAgo);
  }
}

TEST_F(TabMatchingTest, PruningKeepsWhatMatchesAnOpenTabAndWritesTheCache) {
  struct Case {
    std::string name;
    int staleEntries;  // besides the five below
    bool prunes;
  };
  for (const auto& c : {Case{"fifty entries", 45, false}, Case{"fifty-one entries", 46, true}}) {
    SCOPED_TRACE(c.name);
    manager = makeManager();
    launchSafari({{"Open", "https://open.example/", true}, {"Moved", "https://new.example/"},
                  {"Blank", std::nullopt}});
    const auto tabs = safariTabs();
    place(tabs);  // arms the prune clock
    const auto armed = manager->lastCachePruneDate;

    Cache cache = {{"Open", "https://elsewhere.example/"},  // title open: kept, whatever its URL
                   {"", "https://new.example/"},            // empty title, URL open: kept
                   {"Renamed", "https://open.example/"},    // URL open: kept
                   {"Blank", "https://gone.example/"},      // title open without a URL: kept
                   {"Gone", ""}};                           // nothing open: dropped
    for (int i = 0; i < c.staleEntries; ++i) cache["stale " + std::to_string(i)] = "https://stale.example/" + std::to_string(i);
    manager->tabTitlesToURLs = cache;

    runLoop().runFor(61);
    const auto before = safari->appleEventCount;
    place(tabs);
    // A prune needs every window: two events, while the front window alone costs more.
    EXPECT_EQ(safari->appleEventCount - before, 2u);
    const auto stored = NSUserDefaults::standardUserDefaults().dictionaryForKey(kSafariKey);
    if (c.prunes) {
      EXPECT_EQ(messages.front(), "cleaning the cache");
      // Kept entries, then this call's merge (the tab without an address adds nothing).
      EXPECT_EQ(manager->tabTitlesToURLs,
                (Cache{{"Open", "https://open.example/"}, {"", "https://new.example/"},
                       {"Renamed", "https://open.example/"}, {"Blank", "https://gone.example/"},
                       {"Moved", "https://new.example/"}}));
      // Written right after the prune, before the merge.
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->size(), 4u);
      EXPECT_TRUE(stored->contains("Renamed"));
      EXPECT_FALSE(stored->contains("Moved"));
      EXPECT_EQ(secondsSince(manager->lastCachePruneDate), 0);
    } else {
      EXPECT_FALSE(startsWith(messages.front(), "cleaning"));
      EXPECT_EQ(manager->tabTitlesToURLs.size(), 50u + 1);  // "Moved" merged, nothing dropped
      EXPECT_FALSE(stored);
      EXPECT_EQ(manager->lastCachePruneDate, armed);
    }
    // The next case starts from a fresh Safari, a fresh launch and empty defaults.
    mac().service<sim::Applications>().quit(safari->pid());
    manager.reset();
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kSafariKey);
    relaunchApplication();
  }
}

TEST_F(TabMatchingTest, EmptyTitlesAndURLsProtectNothingFromAPrune) {
  manager = makeManager();
  launchSafari({{"", "https://untitled.example/", true}, {"Blank", ""}});
  const auto tabs = safariTabs();
  place(tabs);
  manager->tabTitlesToURLs = {{"", "https://elsewhere.example/"}, {"Other", ""}};
  for (int i = 0; i < 49; ++i) manager->tabTitlesToURLs["stale " + std::to_string(i)] = "https://s.example/";
  runLoop().runFor(60);
  place(tabs);
  // An open tab keeps no entry by its empty title or its empty address; the merge then adds
  // both tabs anew.
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().dictionaryForKey(kSafariKey), PropertyList::Dictionary{});
  EXPECT_EQ(manager->tabTitlesToURLs, (Cache{{"", "https://untitled.example/"}, {"Blank", ""}}));
}

TEST_F(TabMatchingTest, WithTheCacheDisabledAPruneWorksInMemoryAndWritesNothing) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setBool(true, IconDisplayManager::cacheDisabledKey());
  manager = makeManager();
  launchSafari({{"Open", "https://open.example/", true}});
  const auto tabs = safariTabs();
  place(tabs);
  for (int i = 0; i < 60; ++i) manager->tabTitlesToURLs["stale " + std::to_string(i)] = "https://s.example/";
  runLoop().runFor(60);
  place(tabs);
  EXPECT_EQ(messages.front(), "cleaning the cache");
  EXPECT_EQ(manager->tabTitlesToURLs, (Cache{{"Open", "https://open.example/"}}));
  EXPECT_FALSE(defaults.objectForKey(kSafariKey));
}

TEST_F(TabMatchingTest, APruneThatFetchesNoTitlesStaysDue) {
  manager = makeManager();
  launchSafari({{"Open", "https://open.example/", true}});
  const auto tabs = safariTabs();
  place(tabs);
  for (int i = 0; i < 60; ++i) manager->tabTitlesToURLs["stale " + std::to_string(i)] = "https://s.example/";
  runLoop().runFor(61);
  const auto armed = manager->lastCachePruneDate;

  safari->scripting = sim::SafariScripting::fail;
  place(tabs);
  EXPECT_EQ(manager->tabTitlesToURLs.size(), 61u);
  EXPECT_EQ(manager->lastCachePruneDate, armed);
  // The failed search of every window still counts as one.
  EXPECT_EQ(secondsSince(manager->lastFullSearchDate), 0);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey(kSafariKey));

  // Still due a second later: every window is searched again, and now it prunes.
  safari->scripting = sim::SafariScripting::ok;
  runLoop().runFor(1);
  const auto before = safari->appleEventCount;
  place(tabs);
  EXPECT_EQ(safari->appleEventCount - before, 2u);
  EXPECT_EQ(messages.front(), "cleaning the cache");
  EXPECT_EQ(manager->tabTitlesToURLs, (Cache{{"Open", "https://open.example/"}}));
}

TEST_F(TabMatchingTest, APruneThatKeepsTenThousandEntriesEmptiesTheCache) {
  manager = makeManager();
  launchSafari({{"Open", "https://open.example/", true}});
  const auto tabs = safariTabs();
  place(tabs);
  struct Case {
    int kept;
    bool emptied;
  };
  for (const auto& c : {Case{9999, false}, Case{10000, true}}) {
    SCOPED_TRACE(c.kept);
    // Every entry points at the open page, so the prune keeps them all.
    manager->tabTitlesToURLs.clear();
    for (int i = 0; i < c.kept; ++i) manager->tabTitlesToURLs["title " + std::to_string(i)] = "https://open.example/";
    runLoop().runFor(60);
    place(tabs);
    const auto stored = NSUserDefaults::standardUserDefaults().dictionaryForKey(kSafariKey);
    ASSERT_TRUE(stored);
    if (c.emptied) {
      EXPECT_EQ(manager->tabTitlesToURLs, (Cache{{"Open", "https://open.example/"}}));
      EXPECT_EQ(stored, PropertyList::Dictionary{});
    } else {
      EXPECT_EQ(manager->tabTitlesToURLs.size(), 9999u + 1);  // "Open" merged after the flush
      EXPECT_EQ(stored->size(), 9999u);
    }
  }
}

TEST_F(TabMatchingTest, TheFirstRefreshOnlyArmsThePruneClock) {
  // A cache from an earlier launch, well above the prune threshold, none of it open.
  PropertyList::Dictionary earlier;
  for (int i = 0; i < 60; ++i) earlier.emplace("stale " + std::to_string(i), PropertyList("https://s.example/"));
  NSUserDefaults::standardUserDefaults().setObject(PropertyList(earlier), kSafariKey);
  manager = makeManager();
  launchSafari({{"Open", "https://open.example/", true}});
  const auto tabs = safariTabs();
  struct Step {
    double after;  // seconds since the previous step
    bool prunes;
    double pruneClockAge;  // after the step
  };
  for (const auto& step : {Step{0, false, 0}, Step{59.5, false, 59.5}, Step{0.5, true, 0}}) {
    SCOPED_TRACE(step.after);
    runLoop().runFor(step.after);
    place(tabs);
    EXPECT_EQ(messages.front() == "cleaning the cache", step.prunes);
    EXPECT_EQ(manager->tabTitlesToURLs.size(), step.prunes ? 1u : 61u);
    EXPECT_DOUBLE_EQ(secondsSince(manager->lastCachePruneDate), step.pruneClockAge);
  }
}

TEST_F(TabMatchingTest, MergeSkipsIncompletePairsAndTakesTheLaterOfTwoEqualTitles) {
  manager = makeManager();
  launchSafari({{"Same", "https://first.example/", true}, {"No address", std::nullopt},
                {"Same", "https://second.example/"}});
  place(safariTabs());
  EXPECT_EQ(manager->tabTitlesToURLs, (Cache{{"Same", "https://second.example/"}}));
  EXPECT_EQ(withoutTimes(messages).front(), "refreshTabFavicons fetched 3 tab titles, 1 non-nil");
}

TEST_F(TabMatchingTest, ALabelMatchesTheShortestCachedTitleThatContainsIt) {
  storeIcons({{"https://short/", 16}, {"https://long/", 17}, {"https://cafe/", 18}, {"https://flag/", 19}});
  manager = makeManager();
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;  // nothing fetched: the cache is all there is
  manager->tabTitlesToURLs = {{"News", "https://short/"},
                              {"World News 1", "https://long/"},
                              {"Caf\u00e9 menu", "https://cafe/"},
                              {"Flags \U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", "https://flag/"}};
  struct Case {
    std::string label;
    std::optional<int> icon;  // the pixel width of the matched URL's image
  };
  const std::vector<Case> cases = {
      {"News", 16},                  // in both; the 4-character title wins over the 12-character one
      {"World", 17},
      {"news", std::nullopt},        // letter case counts
      {"World News 1 and more", std::nullopt},  // longer than every title
      {"", std::nullopt},            // the empty label is in no title
      {"Cafe\u0301", 18},            // canonically equivalent to the cached "Café"
      {"Caf", 18},
      {"\U0001F1F7\U0001F1E9", std::nullopt},  // would take half of two flags
      {"Unknown page", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clearIcons();
    place({tab(100, 200, c.label, true)});
    EXPECT_EQ(iconWidths(), c.icon ? std::vector<int>{*c.icon} : std::vector<int>{});
  }
}

TEST_F(TabMatchingTest, TitleLengthsCountUserPerceivedCharacters) {
  storeIcons({{"https://composed/", 16}, {"https://family/", 17}, {"https://plain/", 18}});
  manager = makeManager();
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;
  // "Big Sport" comes first in the dictionary and is the shorter in bytes, code points and
  // UTF-16 units; the family emoji is one character, so the other title is the shorter one.
  manager->tabTitlesToURLs = {{"Caf\u00e9", "https://composed/"},
                              {"\U0001F468\u200D\U0001F469\u200D\U0001F467 Sport", "https://family/"},
                              {"Big Sport", "https://plain/"}};
  struct Case {
    std::string label;
    int icon;
  };
  const std::vector<Case> cases = {
      {"Cafe\u0301", 16},  // as many characters as the composed title, though more bytes
      {"Sport", 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clearIcons();
    place({tab(100, 200, c.label, true)});
    EXPECT_EQ(iconWidths(), std::vector<int>{c.icon});
  }
}

TEST_F(TabMatchingTest, StoresAreAskedInOrderUntilOneHasTheImage) {
  using bar_refresh_test::RecordingStore;
  auto first = std::make_shared<RecordingStore>(), second = std::make_shared<RecordingStore>(),
       third = std::make_shared<RecordingStore>();
  // The address goes to the stores as Safari reported it, to be escaped there.
  const std::string url = "https://a.example/*";
  second->answer(url, bar_refresh_test::squareIcon(20));
  third->answer(url, bar_refresh_test::squareIcon(21));
  manager = IconDisplayManager::init("com.apple.Safari", {"Tab bar"}, {"Favorites bar"}, {first, second, third});
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;
  manager->tabTitlesToURLs = {{"Page", url}};
  place({tab(100, 200, "Page", true)});
  const std::vector<RecordingStore::Question> asked = {{url, false}};
  EXPECT_EQ(first->questions, asked);
  EXPECT_EQ(second->questions, asked);
  EXPECT_TRUE(third->questions.empty());
  EXPECT_EQ(iconWidths(), std::vector<int>{20});
}

TEST_F(TabMatchingTest, TabsWithoutATruthValueOrATextLabelGetNoIcon) {
  storeIcons({{"https://a/", 16}});
  manager = makeManager();
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;
  manager->tabTitlesToURLs = {{"Page", "https://a/"}};
  const auto text = AXAttributeValue::fromText("Page");
  const auto frame = [](double x) { return CGRectMake(x, 762, 200, 24); };
  place({tab(frame(100), std::nullopt, text),                            // no value: no record
         tab(frame(300), AXAttributeValue::fromText("1"), text),          // a text: no record
         tab(frame(500), AXAttributeValue::fromNumber(2), text),          // not 0 or 1: no record
         tab(frame(700), AXAttributeValue::fromNumber(1), text),          // a record, selected
         tab(frame(900), AXAttributeValue::fromBoolean(false), std::nullopt),  // no label
         tab(frame(1100), AXAttributeValue::fromBoolean(false), AXAttributeValue::fromNumber(7))});
  EXPECT_EQ(iconFrames(), (std::vector<CGRect>{CGRectMake(604, 705, 16, 16)}));
  EXPECT_EQ(withoutTimes(messages)[1], "refreshTabFavicons fetched active state for 3 Accessibility tabs");

  // A tab without a size still makes a record; its zero frame is too narrow for an icon.
  clearIcons();
  auto sizeless = tab(frame(100), AXAttributeValue::fromBoolean(true), text);
  lastTab->redefineAttribute("AXSize", [] { return std::optional<AXAttributeValue>(); });
  place({sizeless}, 2);
  EXPECT_TRUE(icons().empty());
  EXPECT_EQ(withoutTimes(messages)[1], "refreshTabFavicons fetched active state for 1 Accessibility tabs");
  EXPECT_EQ(messages[2], "refreshTabFavicons inspecting tab: width = 0.0");
}

TEST_F(TabMatchingTest, InsetsFollowTheSelectedTabsWidthAndTheSetting) {
  storeIcons({{"https://a/", 16}});
  manager = makeManager();
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;
  manager->tabTitlesToURLs = {{"Page", "https://a/"}};
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const std::string key = "dynamicIconXOffsetEnabled";
  struct Case {
    std::string name;
    double selectedWidth;
    std::optional<bool> setting;
    bool settingRead;
    std::vector<double> iconX;  // in the overlay window, for tabs at 200, 400 (selected), 600
  };
  const std::vector<Case> cases = {
      {"narrow selected tab, setting on", 123, true, true, {104, 304, 506}},
      {"narrow selected tab, setting off", 123, false, true, {104, 304, 504}},
      {"narrow selected tab, setting absent", 123, std::nullopt, true, {104, 304, 504}},
      {"wider selected tab, setting on", 124, true, false, {104, 304, 504}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting) defaults.setBool(*c.setting, key); else defaults.removeObjectForKey(key);
    clearIcons();
    const auto reads = defaults.readCount(key);
    place({tab(200, 150, "Page"), tab(400, c.selectedWidth, "Page", true), tab(600, 150, "Page")});
    EXPECT_EQ(defaults.readCount(key) - reads, c.settingRead ? 1u : 0u);
    std::vector<double> xs;
    for (const auto& frame : iconFrames()) xs.push_back(frame.origin.x);
    EXPECT_EQ(xs, c.iconX);
  }

  // Without a selected tab every icon is inset 4.
  defaults.setBool(true, key);
  clearIcons();
  place({tab(200, 100, "Page"), tab(400, 100, "Page")});
  EXPECT_EQ(iconFrames(), (std::vector<CGRect>{CGRectMake(104, 705, 16, 16), CGRectMake(304, 705, 16, 16)}));

  // Of two tabs that say they are selected, the first decides: it is narrow, so the second,
  // wide one right of it is inset 6 like any other.
  clearIcons();
  place({tab(200, 100, "Page", true), tab(400, 150, "Page", true), tab(600, 150, "Page")});
  EXPECT_EQ(iconFrames(), (std::vector<CGRect>{CGRectMake(104, 705, 16, 16), CGRectMake(306, 705, 16, 16),
                                               CGRectMake(506, 705, 16, 16)}));
}

TEST_F(TabMatchingTest, NarrowAndCoveredTabsArePassedOver) {
  storeIcons({{"https://a/", 16}});
  manager = makeManager();
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;
  manager->tabTitlesToURLs = {{"Page", "https://a/"}};

  // Width: 80 points is enough, 79.5 is not; the narrow tab stops right after its width message.
  place({tab(300, 79.5, "Page"), tab(500, 80, "Page")}, 2);
  EXPECT_EQ(iconFrames(), (std::vector<CGRect>{CGRectMake(404, 705, 16, 16)}));
  EXPECT_EQ(withoutTimes(messages),
            (Texts{"refreshTabFavicons fetched 0 tab titles, 1 non-nil",
                   "refreshTabFavicons fetched active state for 2 Accessibility tabs",
                   "refreshTabFavicons inspecting tab: width = 79.5",
                   "refreshTabFavicons inspecting tab: width = 80.0",
                   "refreshTabFavicons inspecting tab: label = 'Page'",
                   "refreshTabFavicons targetRectOnScreen = (504.0, 765.0, 16.0, 16.0)",
                   "refreshTabFavicons inspecting tab: urlString = 'https://a/'",
                   "refreshTabFavicons inspecting tab: image = " + icons()[0]->image()->description(),
                   "refreshTabFavicons end with 1 tab icons drawn"}));
  // The per-tab messages begin at level 2; level 1 only writes the list.
  clearIcons();
  place({tab(300, 79.5, "Page"), tab(500, 80, "Page")}, 1, {CGRectMake(400, 0, 110, 10)});
  EXPECT_EQ(withoutTimes(messages),
            (Texts{"refreshTabFavicons fetched 0 tab titles, 1 non-nil",
                   "refreshTabFavicons fetched active state for 2 Accessibility tabs",
                   "refreshTabFavicons end with 0 tab icons drawn"}));

  // Covering frames against the icon of a tab at x = 500: its edges are 504 and 520. Only the
  // horizontal positions count.
  struct Case {
    std::string name;
    CGRect cover;
    bool covered;
  };
  const std::vector<Case> cases = {
      {"right edge on the icon's right edge", CGRectMake(510, 765, 10, 16), true},
      {"left edge on the icon's right edge", CGRectMake(520, 765, 50, 16), false},
      {"right edge on the icon's left edge", CGRectMake(480, 765, 24, 16), false},
      {"left edge on the icon's left edge", CGRectMake(504, 765, 4, 16), true},
      {"wholly between the icon's edges", CGRectMake(506, 765, 10, 16), false},
      {"far above, holding the left edge", CGRectMake(400, 5000, 110, 5), true},
      {"wholly around the icon", CGRectMake(400, 700, 200, 100), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearIcons();
    place({tab(500, 200, "Page")}, 2, {CGRectMake(0, 0, 10, 10), c.cover});
    EXPECT_EQ(icons().size(), c.covered ? 0u : 1u);
    const bool obscured = std::find(messages.begin(), messages.end(),
                                    "refreshTabFavicons tab obscured by overlay window") != messages.end();
    EXPECT_EQ(obscured, c.covered);
  }
}

TEST_F(TabMatchingTest, IconViewsComeFromThePoolLastFirst) {
  storeIcons({{"https://a/", 16}});
  manager = makeManager();
  launchSafari({{"unused", std::nullopt, true}});
  safari->scripting = sim::SafariScripting::fail;
  manager->tabTitlesToURLs = {{"Page", "https://a/"}};
  const auto threeTabs = std::vector<AXUIElementRef>{tab(100, 200, "Page"), tab(300, 200, "Page"), tab(500, 200, "Page")};

  // An empty pool: new views.
  place(threeTabs);
  const auto made = icons();
  ASSERT_EQ(made.size(), 3u);

  // Two icons from a pool of three take its last two views, the last one first.
  clearIcons();
  ASSERT_EQ(controller->tabImageViewCache, made);
  place({threeTabs[0], threeTabs[1]});
  EXPECT_EQ(icons(), (std::vector<std::shared_ptr<NSImageView>>{made[2], made[1]}));
  EXPECT_EQ(controller->tabImageViewCache, (std::vector<std::shared_ptr<NSImageView>>{made[0]}));

  // Without a container the icons count as drawn, the views are dropped and nothing shows.
  clearIcons();
  controller->setTabIconContainer(nullptr);
  place(threeTabs);
  EXPECT_TRUE(controller->tabImageViewCache.empty());
  EXPECT_TRUE(container->subviews().empty());
  EXPECT_EQ(withoutTimes(messages).back(), "refreshTabFavicons end with 3 tab icons drawn");
}

TEST_F(TabMatchingTest, NoTabsAndNoIconsStillEndWithTheCount) {
  manager = makeManager();
  launchSafari({{"Page", "https://unknown.example/", true}});
  place({}, 2);
  EXPECT_EQ(withoutTimes(messages), (Texts{"refreshTabFavicons fetched 1 tab titles, 1 non-nil",
                                           "refreshTabFavicons fetched active state for 0 Accessibility tabs",
                                           "refreshTabFavicons end with 0 tab icons drawn"}));
  // A matching tab whose URL no store knows: no icon and no message about it.
  place(safariTabs(), 2);
  EXPECT_TRUE(icons().empty());
  EXPECT_EQ(withoutTimes(messages).back(), "refreshTabFavicons end with 0 tab icons drawn");
  EXPECT_TRUE(startsWith(messages[messages.size() - 2], "refreshTabFavicons inspecting tab: urlString = "));
}

// Whole tab refreshes, as the controller runs them every two seconds.
class WholeRefreshTest : public bar_refresh_test::BarRefreshTest {
 protected:
  std::vector<std::shared_ptr<FaviconCache>> stores() {
    std::vector<std::shared_ptr<FaviconCache>> list;
    if (auto s11 = safari11FaviconCache()) list.push_back(s11);
    return list;
  }
  // One refresh as the controller runs it: the tab icons go back to the pool first.
  std::size_t refresh() {
    controller->removeTabIconViews();
    const auto before = safari->appleEventCount;
    std::vector<std::string> messages;
    manager->refreshTabFavicons(controller, overlayWindow, safariApplication, 0, messages);
    return safari->appleEventCount - before;
  }
};

TEST_F(WholeRefreshTest, ARefreshCostsTwoEventsWhenEveryWindowIsDueAndTwoPerTabOtherwise) {
  testing_support::Safari11Store store;
  store.addPage("https://one.example/", "u1");
  store.addIconFile("u1", makePNG(16, 16));
  store.addPage("https://three.example/", "u3");
  store.addIconFile("u3", makePNG(16, 16));
  makeDisplayManager(stores());
  launchSafari({{kWindowFrame, false,
                 {{"One", "https://one.example/", true}, {"Two", "https://two.example/"},
                  {"Three", "https://three.example/"}}},
                {CGRectMake(50, 50, 600, 400), false, {{"Back", "https://back.example/"}}}});

  // Every refresh puts the same icons at the same screen points: 4 points right of each 400-point
  // tab's left edge and 3 above the tab bar's bottom.
  const std::vector<CGRect> expected = {CGRectMake(104, 765, 16, 16), CGRectMake(904, 765, 16, 16)};
  struct Step {
    double at;           // seconds after the first refresh
    std::size_t events;  // every window: 2; the front window alone: 1 + 1 + 2 per tab
  };
  double last = 0;
  for (const auto& step : {Step{0, 2}, Step{2, 8}, Step{4, 8}, Step{8, 8}, Step{10, 2}, Step{12, 8}}) {
    SCOPED_TRACE(step.at);
    runLoop().runFor(step.at - last);
    last = step.at;
    EXPECT_EQ(refresh(), step.events);
    EXPECT_EQ(iconScreenFrames(*tabContainer), expected);
  }
  // The views went round through the pool: no refresh made more than the first.
  EXPECT_TRUE(controller->tabImageViewCache.empty());
}

TEST_F(WholeRefreshTest, TheCacheKeepsIconsAfterARelaunchWhileSafariCannotBeAsked) {
  testing_support::Safari11Store store;
  store.addPage("https://one.example/", "u1");
  store.addIconFile("u1", makePNG(16, 16));
  makeDisplayManager(stores());
  launchSafari({{kWindowFrame, false, {{"One", "https://one.example/", true}, {"Two", "https://two.example/"}}}});
  refresh();
  ASSERT_EQ(tabContainer->subviews().size(), 1u);

  // The application quits as the user quits it; the engine lives until its process ends.
  struct EngineOfTheFirstLaunch {};
  processWide<EngineOfTheFirstLaunch>([&] { return std::make_pair(controller, overlayWindow); });
  controller->regularDisplayManager = manager;
  manager.reset();
  NSApplication::sharedApplication()->terminate(nullptr);
  launchApplication();

  makeOverlay();
  makeDisplayManager(stores());
  EXPECT_EQ(manager->tabTitlesToURLs,
            (Cache{{"One", "https://one.example/"}, {"Two", "https://two.example/"}}));
  safari->scripting = sim::SafariScripting::fail;
  // The titles fail, then the window list: two events, no pairs, and the icon from the cache.
  EXPECT_EQ(refresh(), 2u);
  EXPECT_EQ(iconScreenFrames(*tabContainer), (std::vector<CGRect>{CGRectMake(104, 765, 16, 16)}));
}

// The whole application from its bundle, refreshing on its own every two seconds.
class RunningApplicationTest : public testing_support::SimulatedMacTest {
 protected:
  RunningApplicationTest() {
    EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
    testing_support::Safari11Store store;
    store.addPage("https://one.example/", "u1");
    store.addIconFile("u1", makePNG(16, 16));
    safari = &mac().service<sim::Browsers>().launch(
        sim::kSafariBundleIdentifier,
        {{kWindowFrame, false, {{"One", "https://one.example/", true}, {"Two", "https://two.example/"}}}});
    mac().service<sim::Applications>().activate(safari->pid());
    NSUserDefaults::standardUserDefaults().setInteger(1, "logVerbosity");
  }
  // The "end with" messages logged since `from`.
  std::vector<std::string> iconCounts(std::size_t from) {
    const auto& log = mac().service<sim::SystemLog>().messages();
    std::vector<std::string> counts;
    for (std::size_t i = from; i < log.size(); ++i)
      if (startsWith(log[i], "refreshTabFavicons end with ")) counts.push_back(withoutTimes({log[i]}).front());
    return counts;
  }
  sim::Safari* safari = nullptr;
};

TEST_F(RunningApplicationTest, RefreshesAskEveryWindowEveryTenSecondsAndTheCacheOutlivesAQuit) {
  sim::launchApplicationBundle(mac(), applicationMain);
  // Apple events of each refresh, at 0, 2, ... 12 seconds: every window in two events, the
  // front window alone in 1 + 1 + 2 per tab.
  std::vector<std::size_t> events;
  std::size_t before = 0;
  for (int refresh = 0; refresh < 7; ++refresh) {
    runLoop().runFor(refresh == 0 ? 1 : 2);
    events.push_back(safari->appleEventCount - before);
    before = safari->appleEventCount;
  }
  EXPECT_EQ(events, (std::vector<std::size_t>{2, 6, 6, 6, 6, 2, 6}));
  EXPECT_EQ(iconCounts(0), std::vector<std::string>(7, "refreshTabFavicons end with 1 tab icons drawn"));

  // Quit as the user quits; the next launch finds the icon from the cache alone.
  NSApplication::sharedApplication()->terminate(nullptr);
  safari->scripting = sim::SafariScripting::fail;
  const auto logged = mac().service<sim::SystemLog>().messages().size();
  sim::launchApplicationBundle(mac(), applicationMain);
  runLoop().runFor(1);
  EXPECT_EQ(iconCounts(logged), (std::vector<std::string>{"refreshTabFavicons end with 1 tab icons drawn"}));
}

}  // namespace
