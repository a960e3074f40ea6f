// Tab titles and URLs over Apple events, against the simulated Safari: what each road returns
// and how many events it costs.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "overlay/IconDisplayManager.h"
#include "platform/applevents/AEDataModel.h"
#include "platform/applevents/AEMApplication.h"
#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariScriptingAnswers.h"
#include "tests/support/SimulatedMac.h"
#include "tests/support/TwoWindowSafari.h"

namespace {

using Descriptor = NSAppleEventDescriptor;
using Pairs = std::vector<TabTitleAndURL>;
using Texts = std::vector<std::string>;

NSAppleEventDescriptorRef text(const std::string& value) {
  return Descriptor::descriptorWithString(value);
}
NSAppleEventDescriptorRef list(const std::vector<NSAppleEventDescriptorRef>& items) {
  auto result = Descriptor::listDescriptor();
  for (const auto& item : items) result->insertDescriptor(item, 0);
  return result;
}
NSAppleEventDescriptorRef texts(const Texts& values) {
  std::vector<NSAppleEventDescriptorRef> items;
  for (const auto& value : values) items.push_back(text(value));
  return list(items);
}

TabTitleAndURL pair(std::optional<std::string> title, std::optional<std::string> url) {
  return {std::move(title), std::move(url)};
}

const char* const kAllTitles = "name of every tab of every window";
const char* const kAllURLs = "URL of every tab of every window";

class TabTitlesTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Safari& launchSafari() { return testing_support::launchTwoWindowSafari(mac()); }
  IconDisplayManager::Ref manager() {
    return IconDisplayManager::init("com.apple.Safari", {"Tab bar"}, {"Favorites bar"}, {});
  }
  ASSFApplication::Ref application(const sim::Safari& safari) {
    return std::make_shared<ASSFApplication>()->initWithPID(safari.pid());
  }
  static std::string front(const sim::Safari& safari) {
    return "window id " + std::to_string(safari.windows()[0].id);
  }
  static std::string back(const sim::Safari& safari) {
    return "window id " + std::to_string(safari.windows()[1].id);
  }
  // The slow road's requests after its window list: every window's tab list, then name and URL
  // per tab.
  static Texts slowRequests(const std::vector<std::pair<std::string, int>>& windows) {
    Texts requests;
    for (const auto& [window, tabCount] : windows) requests.push_back("every tab of " + window);
    for (const auto& [window, tabCount] : windows)
      for (int tab = 1; tab <= tabCount; ++tab) {
        const auto reference = "tab " + std::to_string(tab) + " of " + window;
        requests.push_back("name of " + reference);
        requests.push_back("URL of " + reference);
      }
    return requests;
  }
  // The slow road's result for the two-window Safari above.
  static Pairs everyTab() {
    return {pair("a", "https://a.example/"), pair("b", "https://b.example/"),
            pair("c", "https://c.example/"), pair("d", "https://d.example/"),
            pair("e", std::nullopt)};
  }
};

TEST_F(TabTitlesTest, BulkRoadPairsEveryWindowsTabsWithTwoEvents) {
  auto& safari = launchSafari();
  const auto pairs = manager()->fetchTabTitlesAndURLs(application(safari), false);
  // The missing address comes back as the missing-value constant, which is not text.
  EXPECT_EQ(pairs, everyTab());
  EXPECT_EQ(safari.appleEventCount, 2u);
  EXPECT_EQ(safari.scriptingAnswers().requests(), (Texts{kAllTitles, kAllURLs}));
}

TEST_F(TabTitlesTest, FrontWindowOnlyTakesTheSlowRoadBecauseSafariAnswersAFlatList) {
  auto& safari = launchSafari();
  const auto pairs = manager()->fetchTabTitlesAndURLs(application(safari), true);
  EXPECT_EQ(pairs, (Pairs{pair("a", "https://a.example/"), pair("b", "https://b.example/"),
                          pair("c", "https://c.example/")}));
  // The titles reply is a flat list: hand-over after one event, no addresses asked in bulk;
  // window 1 is taken without asking for the window list: 1 + 1 + 2 per tab.
  // Safari names the tabs it returns by their window's id.
  Texts expected = {"name of every tab of window 1", "every tab of window 1"};
  for (const auto& request : slowRequests({{front(safari), 3}}))
    if (request.rfind("every tab", 0) != 0) expected.push_back(request);
  EXPECT_EQ(safari.scriptingAnswers().requests(), expected);
  EXPECT_EQ(safari.appleEventCount, 8u);
}

// A Safari that nests window 1's replies too is answered in bulk; both events ask of window 1.
TEST_F(TabTitlesTest, FrontWindowOnlyRepliesAsListsOfListsStayOnTheBulkRoad) {
  auto& safari = launchSafari();
  safari.scriptingAnswers().setAnswer("name of every tab of window 1", list({texts({"a", "b"})}));
  safari.scriptingAnswers().setAnswer("URL of every tab of window 1", list({texts({"u1", "u2"})}));
  EXPECT_EQ(manager()->fetchTabTitlesAndURLs(application(safari), true), (Pairs{pair("a", "u1"), pair("b", "u2")}));
  EXPECT_EQ(safari.scriptingAnswers().requests(),
            (Texts{"name of every tab of window 1", "URL of every tab of window 1"}));
}

TEST_F(TabTitlesTest, BulkRepliesOfAnotherShapeHandTheRequestToTheSlowRoad) {
  struct Case {
    std::string name;
    std::function<void(sim::SafariScriptingAnswers&)> answer;
    Pairs pairs;
    std::size_t bulkEvents;  // events before the slow road's, or all of them when it is not taken
    bool slowRoad;
  };
  const auto number = Descriptor::descriptorWithInt32(7);
  const std::vector<Case> cases = {
      {"two empty outer lists",
       [](auto& a) {
         a.setAnswer(kAllTitles, list({}));
         a.setAnswer(kAllURLs, list({}));
       },
       {}, 2, false},
      {"a title that is no text keeps its address",
       [&](auto& a) {
         a.setAnswer(kAllTitles, list({list({text("a"), number}), list({Descriptor::descriptorWithTypeCode(fourCharCode("msng"))})}));
         a.setAnswer(kAllURLs, list({texts({"u1", "u2"}), texts({"u3"})}));
       },
       {pair("a", "u1"), pair(std::nullopt, "u2"), pair(std::nullopt, "u3")}, 2, false},
      {"the second window has one title more than addresses",
       [](auto& a) {
         a.setAnswer(kAllTitles, list({texts({"a", "b", "c"}), texts({"d", "e", "f"})}));
         a.setAnswer(kAllURLs, list({texts({"u1", "u2", "u3"}), texts({"u4", "u5"})}));
       },
       everyTab(), 2, true},
      {"outer lists of different lengths",
       [](auto& a) {
         a.setAnswer(kAllTitles, list({texts({"a"}), texts({"d"})}));
         a.setAnswer(kAllURLs, list({texts({"u1"})}));
       },
       everyTab(), 2, true},
      {"more address lists than title lists",
       [](auto& a) {
         a.setAnswer(kAllTitles, list({texts({"a"})}));
         a.setAnswer(kAllURLs, list({texts({"u1"}), texts({"u2"})}));
       },
       everyTab(), 2, true},
      {"titles as a flat list of texts",
       [](auto& a) { a.setAnswer(kAllTitles, texts({"a", "b"})); }, everyTab(), 1, true},
      {"titles as a list holding one text among lists",
       [](auto& a) { a.setAnswer(kAllTitles, list({texts({"a"}), text("b")})); }, everyTab(), 1, true},
      {"titles event fails", [](auto& a) { a.setError(kAllTitles, errAEEventFailed); }, everyTab(), 1, true},
      {"titles reply is a number", [&](auto& a) { a.setAnswer(kAllTitles, number); }, everyTab(), 1, true},
      {"addresses event fails", [](auto& a) { a.setError(kAllURLs, errAENoSuchObject); }, everyTab(), 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& safari = launchSafari();
    c.answer(safari.scriptingAnswers());
    const auto pairs = manager()->fetchTabTitlesAndURLs(application(safari), false);
    EXPECT_EQ(pairs, c.pairs);
    const auto& requests = safari.scriptingAnswers().requests();
    Texts expected = {kAllTitles, kAllURLs};
    expected.resize(c.bulkEvents);
    if (c.slowRoad) {
      expected.push_back("every window");
      for (const auto& r : slowRequests({{front(safari), 3}, {back(safari), 2}})) expected.push_back(r);
    }
    EXPECT_EQ(requests, expected);
    EXPECT_EQ(safari.appleEventCount, expected.size());
    mac().service<sim::Applications>().quit(safari.pid());
  }
}

TEST_F(TabTitlesTest, SlowRoadLeavesOutWhatItCannotRead) {
  auto& safari = launchSafari();
  auto app = application(safari);
  auto& answers = safari.scriptingAnswers();

  // The window list cannot be read: nothing, after one event.
  answers.setError("every window", errAEEventFailed);
  EXPECT_EQ(manager()->fetchTabTitlesAndURLsFallback(app, false), Pairs{});
  EXPECT_EQ(safari.appleEventCount, 1u);

  // The window list is no list of references: nothing either.
  answers.clearAnswers();
  answers.setAnswer("every window", texts({"window"}));
  EXPECT_EQ(manager()->fetchTabTitlesAndURLsFallback(app, false), Pairs{});
  EXPECT_EQ(safari.appleEventCount, 2u);

  // One window's tabs cannot be read: the other window's tabs still come back.
  answers.clearAnswers();
  answers.setError("every tab of " + front(safari), errAEEventFailed);
  EXPECT_EQ(manager()->fetchTabTitlesAndURLsFallback(app, false),
            (Pairs{pair("d", "https://d.example/"), pair("e", std::nullopt)}));
  EXPECT_EQ(safari.appleEventCount, 2u + 1 + 2 + 2 * 2);

  // A title that cannot be read leaves the title nothing and keeps the address.
  answers.clearAnswers();
  answers.setError("name of tab 2 of " + back(safari), errAEEventFailed);
  const auto pairs = manager()->fetchTabTitlesAndURLsFallback(app, false);
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs[3], pair("d", "https://d.example/"));
  EXPECT_EQ(pairs[4], pair(std::nullopt, std::nullopt));
}

TEST_F(TabTitlesTest, FrontWindowOnlyWithoutAWindowSendsOneEventForItsTabs) {
  auto& safari = mac().service<sim::Browsers>().launch(sim::kSafariBundleIdentifier);
  ASSERT_TRUE(safari.windows().empty());
  EXPECT_EQ(manager()->fetchTabTitlesAndURLs(application(safari), true), Pairs{});
  EXPECT_EQ(safari.scriptingAnswers().requests(),
            (Texts{"name of every tab of window 1", "every tab of window 1"}));
}

TEST_F(TabTitlesTest, SafariThatFailsOrNeverAnswersGivesNoPairs) {
  struct Case {
    sim::SafariScripting scripting;
    double seconds;  // the clock's advance: each unanswered event waits for the bridge's time-out
  };
  for (const auto& c : {Case{sim::SafariScripting::fail, 0.0},
                        Case{sim::SafariScripting::timeout, 2 * kASDefaultTimeout}}) {
    auto& safari = launchSafari();
    safari.scripting = c.scripting;
    const double start = now();
    // The titles fail, so the slow road asks for the window list, which fails too.
    EXPECT_EQ(manager()->fetchTabTitlesAndURLs(application(safari), false), Pairs{});
    EXPECT_EQ(safari.appleEventCount, 2u);
    EXPECT_DOUBLE_EQ(now() - start, c.seconds);
    mac().service<sim::Applications>().quit(safari.pid());
  }
}

}  // namespace
