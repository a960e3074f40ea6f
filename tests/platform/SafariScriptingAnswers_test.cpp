// The simulated Safari's answers to get events, read from its model as Safari gives them.

#include "platform/sim/safari/SafariScriptingAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/applevents/AEMQuery.h"
#include "platform/applevents/ASAppData.h"
#include "platform/applevents/ASConstant.h"
#include "platform/applevents/ASReference.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Descriptor = NSAppleEventDescriptor;
constexpr FourCharCode cwin = fourCharCode("cwin"), bTab = fourCharCode("bTab"),
                       pnam = fourCharCode("pnam"), pURL = fourCharCode("pURL");

// Plays the scripting client against a simulated Safari. A query is packed into a get event, sent
// to the process, and its reply is unpacked and turned into text, so a test can compare whole
// answers, nested lists and references included, as strings.
class SafariScriptingAnswersTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Safari& launch(std::vector<sim::SafariWindowSpec> windows) {
    return mac().service<sim::Browsers>().launch(sim::kSafariBundleIdentifier, windows);
  }
  // The first window is in front and its first tab is selected. The back window's tab has no URL,
  // which is the source of the "missing value" answers.
  sim::Safari& launchTwoWindows() {
    return launch({{CGRectMake(100, 60, 1200, 800), false,
                    {{"Example Domain", "https://www.example.com/", true}, {"Old site", "http://old.example.org/"}}},
                   {CGRectMake(50, 50, 600, 400), false, {{"Back window", std::nullopt}}}});
  }
  // Addresses Safari by its process id, so each test talks to the instance it launched.
  ASAppDataRef appDataFor(const sim::Safari& safari) {
    return ASAppData::appDataWithApplicationClass(
        &AEMApplication::applicationWithTarget,
        [](FourCharCode code) -> std::shared_ptr<ASConstant> {
          // "msng" is the one constant these tests need to unpack; for every other code the lookup
          // returns null.
          if (code != fourCharCode("msng")) return nullptr;
          return ASConstant::constantWithName<ASConstant>("missing value", typeType, code);
        },
        &ASReference::referenceWithAppData<ASReference>, kASTargetPID, std::int64_t{safari.pid()});
  }
  // Sends a get of `query` and shows the reply: texts as they are, lists in brackets,
  // references as the request text they stand for, constants by name, errors as "error N".
  std::string get(const sim::Safari& safari, const AEMQueryRef& query) {
    auto appData = appDataFor(safari);
    auto event = appData->target()->eventWithEventClass(kAECoreSuite, kAEGetData);
    // The callback packs values embedded in the query, such as an index or an id, with the same
    // app data that later unpacks the reply.
    event->setParamDescriptor(query->pack([&](const ASValue& v) { return appData->pack(v); }), keyDirectObject);
    auto reply = appData->target()->send(event);
    // Returns before the reply is touched, so the descriptor is read only after a send without an
    // error.
    if (reply.error) return "error " + std::to_string(reply.error);
    return show(appData->unpack(reply.reply->paramDescriptorForKeyword(keyDirectObject)), *appData);
  }
  // Calls itself for list items, so nesting survives: two windows with their tab names give "[[a,
  // b], [c]]". A value of a kind not handled here shows as "?", which makes a comparison fail
  // visibly.
  static std::string show(const ASValue& value, ASAppData& appData) {
    if (auto* text = value.text()) return *text;
    if (auto* items = value.list()) {
      std::string out = "[";
      for (std::size_t i = 0; i < items->size(); ++i) out += (i ? ", " : "") + show((*items)[i], appData);
      return out + "]";
    }
    if (auto reference = value.objectAs<ASReference>()) {
      // An unpacked reference has to belong to the app data that unpacked it, or later requests
      // made from it would go through another one.
      EXPECT_EQ(reference->appData().get(), &appData);
      // Packing the reference again lets the simulator's own describer name it, so answers use the
      // same wording as the recorded requests.
      auto packed = reference->aemReference()->pack([&](const ASValue& v) { return appData.pack(v); });
      return sim::SafariScriptingAnswers::describe(*packed);
    }
    if (auto constant = value.objectAs<ASConstant>()) return constant->AS_name();
    return "?";
  }
  static AEMQueryRef windows() { return AEMQuery::app()->elements(cwin); }
};

TEST_F(SafariScriptingAnswersTest, AnswersAsSafariDoes) {
  auto& safari = launchTwoWindows();
  // The ids come from the launched windows, so the expected texts are built at run time.
  const auto front = std::to_string(safari.windows()[0].id), back = std::to_string(safari.windows()[1].id);
  struct Case {
    AEMQueryRef query;
    std::string request;
    std::string answer;
  };
  // Asking every window for every tab gives one inner list per window, and naming a single window
  // gives a flat list. Index -1 counts from the end, so it means the back window. An index out of
  // range, 0 included, gives -1719, while an unknown id gives -1728.
  std::vector<Case> cases = {
      {windows(), "every window", "[window id " + front + ", window id " + back + "]"},
      {windows()->at(1)->elements(bTab), "every tab of window 1",
       "[tab 1 of window id " + front + ", tab 2 of window id " + front + "]"},
      {windows()->elements(bTab)->property(pnam), "name of every tab of every window",
       "[[Example Domain, Old site], [Back window]]"},
      {windows()->elements(bTab)->property(pURL), "URL of every tab of every window",
       "[[https://www.example.com/, http://old.example.org/], [missing value]]"},
      {windows()->at(1)->elements(bTab)->property(pnam), "name of every tab of window 1",
       "[Example Domain, Old site]"},
      {windows()->at(1)->elements(bTab)->at(2)->property(pURL), "URL of tab 2 of window 1",
       "http://old.example.org/"},
      {windows()->at(-1)->elements(bTab)->at(1)->property(pnam), "name of tab 1 of window -1", "Back window"},
      {windows()->byID(safari.windows()[1].id)->elements(bTab), "every tab of window id " + back,
       "[tab 1 of window id " + back + "]"},
      {windows()->at(3), "window 3", "error -1719"},
      {windows()->at(0)->elements(bTab), "every tab of window 0", "error -1719"},
      {windows()->at(2)->elements(bTab)->at(2)->property(pnam), "name of tab 2 of window 2", "error -1719"},
      {windows()->byID(9999), "window id 9999", "error -1728"},
      {windows()->at(1)->property(pnam), "name of window 1", "error -1728"},
      {windows()->first(), "first window", "error -1728"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(get(safari, c.query), c.answer);
    // The request is recorded even when the answer is an error.
    EXPECT_EQ(safari.scriptingAnswers().requests().back(), c.request);
  }
  EXPECT_EQ(safari.appleEventCount, cases.size());
}

TEST_F(SafariScriptingAnswersTest, WindowOneIsTheFocusedWindowAtTheTimeOfTheEvent) {
  auto& safari = launchTwoWindows();
  // Built once and sent twice. The index is resolved when the event arrives, so the same query
  // reaches the other window after the focus changes.
  auto names = windows()->at(1)->elements(bTab)->property(pnam);
  EXPECT_EQ(get(safari, names), "[Example Domain, Old site]");
  safari.focusWindow(safari.windows()[1].id);
  EXPECT_EQ(get(safari, names), "[Back window]");
  safari.openTab(safari.windows()[0].id, {"New", std::nullopt});
  // The former back window is now window 1 and holds two tabs, both without a URL.
  EXPECT_EQ(get(safari, windows()->at(1)->elements(bTab)->property(pURL)), "[missing value, missing value]");
}

TEST_F(SafariScriptingAnswersTest, WithoutWindows) {
  auto& safari = launch({});
  ASSERT_TRUE(safari.windows().empty());
  EXPECT_EQ(get(safari, windows()), "[]");
  // With no windows there are no inner lists either, so the answer is "[]" and not "[[]]". Asking
  // for window 1 by index is an error instead.
  EXPECT_EQ(get(safari, windows()->elements(bTab)->property(pnam)), "[]");
  EXPECT_EQ(get(safari, windows()->at(1)->elements(bTab)->property(pnam)), "error -1719");
}

TEST_F(SafariScriptingAnswersTest, FailsTimesOutAnswersSlowlyOrOtherwiseWhenTold) {
  auto& safari = launchTwoWindows();
  auto names = windows()->elements(bTab)->property(pnam);

  safari.scripting = sim::SafariScripting::fail;
  EXPECT_EQ(get(safari, names), "error " + std::to_string(errAEEventFailed));

  safari.scripting = sim::SafariScripting::timeout;
  double start = now();
  EXPECT_EQ(get(safari, names), "error " + std::to_string(errAETimeout));
  // A timeout uses up the whole default timeout on the simulated clock, while a slow answer below
  // takes just its own delay and still arrives complete.
  EXPECT_DOUBLE_EQ(now() - start, kASDefaultTimeout);

  safari.scripting = sim::SafariScripting::ok;
  safari.scriptingAnswers().answerDelay = 2.5;
  start = now();
  EXPECT_EQ(get(safari, names), "[[Example Domain, Old site], [Back window]]");
  EXPECT_DOUBLE_EQ(now() - start, 2.5);
  // Set back to 0 because the delay stays in force for later events.
  safari.scriptingAnswers().answerDelay = 0;

  auto flat = Descriptor::listDescriptor();
  // Index 0 appends to the list, since Apple event lists count from 1.
  flat->insertDescriptor(Descriptor::descriptorWithString("only"), 0);
  // Prepared answers are looked up by the request's text. The flat list replaces the nested one
  // for this request alone, and the URL request gets its own error.
  safari.scriptingAnswers().setAnswer("name of every tab of every window", flat);
  safari.scriptingAnswers().setError("URL of every tab of every window", errAENoSuchObject);
  EXPECT_EQ(get(safari, names), "[only]");
  EXPECT_EQ(get(safari, windows()->elements(bTab)->property(pURL)), "error -1728");
  safari.scriptingAnswers().clearAnswers();
  EXPECT_EQ(get(safari, names), "[[Example Domain, Old site], [Back window]]");
  // Six gets were sent, and the failed and timed-out ones count as well.
  EXPECT_EQ(safari.appleEventCount, 6u);
}

// A refresh every two seconds sends a few hundred events; the record must not grow with them,
// yet it keeps the latest ones in order and the count keeps them all.
TEST_F(SafariScriptingAnswersTest, RecordKeepsTheLatestRequestsWithinABound) {
  auto& safari = launchTwoWindows();
  constexpr std::size_t kept = sim::SafariScriptingAnswers::keptRequests;
  // Tab 1 and tab 2 alternate, and every third event asks for the windows instead. The texts
  // repeat after six events and neighbours always differ, so a lost or swapped entry shows up.
  auto tab = [](std::size_t i) { return windows()->at(1)->elements(bTab)->at(static_cast<int>(i % 2 + 1)); };
  auto tabText = [](std::size_t i) { return "tab " + std::to_string(i % 2 + 1) + " of window 1"; };
  std::size_t longest = 0;
  // Several times the bound, so the record has to be trimmed more than once along the way.
  const std::size_t sent = 5 * kept + 3;
  for (std::size_t i = 0; i < sent; ++i) {
    get(safari, i % 3 ? tab(i) : windows());
    const auto& requests = safari.scriptingAnswers().requests();
    // Measured after each event, because the record may be short at the end even if it grew too
    // long in between.
    longest = std::max(longest, requests.size());
    ASSERT_EQ(requests.back(), i % 3 ? tabText(i) : "every window") << "after event " << i;
  }
  // The record may exceed `kept` between trims but must stay below twice that number.
  EXPECT_LT(longest, 2 * kept);
  const auto& requests = safari.scriptingAnswers().requests();
  ASSERT_GE(requests.size(), kept);
  // The newest `kept` requests, oldest first, with nothing missing in between.
  for (std::size_t back = 0; back < kept; ++back) {
    // Counts backwards from the newest event: with `back` at 0 this is the last one sent, whose
    // number is sent - 1.
    const std::size_t i = sent - 1 - back;
    EXPECT_EQ(requests[requests.size() - 1 - back], i % 3 ? tabText(i) : "every window") << "event " << i;
  }
  EXPECT_EQ(safari.appleEventCount, sent);
}

TEST_F(SafariScriptingAnswersTest, OnlyGetEventsAreAnsweredAndOnlyWhileSafariRuns) {
  auto& safari = launchTwoWindows();
  auto appData = appDataFor(safari);
  auto close = appData->target()->eventWithEventClass(kAECoreSuite, fourCharCode("clos"));
  EXPECT_EQ(appData->target()->send(close).error, errAEEventNotHandled);
  // An event that is not a get is refused but still recorded, under its raw codes. The literal is
  // split because the "e" of "event" is a hex digit and would otherwise be read as part of \xAB.
  EXPECT_EQ(safari.scriptingAnswers().requests().back(), "\xC2\xAB" "event coreclos\xC2\xBB");

  auto pid = safari.pid();
  mac().service<sim::Applications>().quit(pid);
  auto event = appData->target()->eventWithEventClass(kAECoreSuite, kAEGetData);
  // The event is a get with a direct object, so the error below comes from the process having quit
  // and not from the kind of event.
  event->setParamDescriptor(Descriptor::nullDescriptor(), keyDirectObject);
  EXPECT_EQ(appData->target()->send(event).error, procNotFound);
}

}  // namespace
