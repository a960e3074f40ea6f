// The application object and the members the engine uses, round-tripped against the simulated
// Safari.

#include "bridges/ASSFGlue/ASSFApplicationGlue.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "bridges/ASSFGlue/ASSFConstantGlue.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariScriptingAnswers.h"
#include "tests/support/DynamicType.h"
#include "tests/support/SimulatedMac.h"
#include "tests/support/TwoWindowSafari.h"

namespace {

// Fixture for tests that need a running target. Creating it launches nothing: a test that wants
// Safari calls launchSafari itself, and the tests that use made-up process identifiers do without
// one.
class ASSFApplicationTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Safari& launchSafari() { return testing_support::launchTwoWindowSafari(mac()); }
  // Goes through the instance initializer, make_shared and then initWithPID, and keeps what the
  // initializer returns. The later tests use the class constructors instead, so both ways of
  // making an application are covered.
  ASSFApplication::Ref safariApplication(const sim::Safari& safari) {
    return std::make_shared<ASSFApplication>()->initWithPID(safari.pid());
  }
};

// What the engine reads: each item as text, or "~" for anything else.
std::vector<std::string> texts(const ASValue& value) {
  std::vector<std::string> out;
  // A value that is no list becomes a marker text, so a wrong kind of reply shows as a readable
  // mismatch instead of a null dereference.
  if (!value.list()) return {"not a list"};
  for (const auto& item : *value.list()) out.push_back(item.text() ? *item.text() : "~");
  return out;
}

// Applies texts to each item of the outer list. A flat list of two texts would therefore give
// {{"not a list"}, {"not a list"}}, which tells it apart from a real list of lists.
std::vector<std::vector<std::string>> listsOfTexts(const ASValue& value) {
  std::vector<std::vector<std::string>> out;
  if (!value.list()) return {{"not a list"}};
  for (const auto& item : *value.list()) out.push_back(texts(item));
  return out;
}

TEST_F(ASSFApplicationTest, TheEnginesMembersRoundTripThroughSafari) {
  auto& safari = launchSafari();
  auto app = safariApplication(safari);
  ASSERT_TRUE(app);

  // Bulk: one event each, lists of lists in Safari's order.
  using Lists = std::vector<std::vector<std::string>>;
  // Building the chain only describes the object; getItem is what sends the event. The count
  // checked below depends on that.
  EXPECT_EQ(listsOfTexts(app->windows()->tabs()->name()->getItem()), (Lists{{"a", "b", "c"}, {"d", "e"}}));
  auto urls = app->windows()->tabs()->URL()->getItem();
  EXPECT_EQ(listsOfTexts(urls),
            (Lists{{"https://a.example/", "https://b.example/", "https://c.example/"}, {"https://d.example/", "~"}}));
  // The missing address is the glue's own missing-value constant.
  EXPECT_EQ(urls.list()->at(1).list()->at(1).objectAs<ASConstant>(), ASSFConstant::missingValue());
  // Window 1 alone: a flat list of texts.
  EXPECT_EQ(texts(app->windows()->at(1)->tabs()->name()->getItem()), (std::vector<std::string>{"a", "b", "c"}));
  // Three getItem calls so far: all names, all URLs, and the names of window 1.
  EXPECT_EQ(safari.appleEventCount, 3u);

  // The slow road: windows, each window's tabs, each tab's name and URL, references all bound to
  // the application's data and of the glue's reference class.
  auto windows = app->windows()->getItem();
  ASSERT_TRUE(windows.list());
  ASSERT_EQ(windows.list()->size(), 2u);
  std::vector<std::string> pairs;
  for (const auto& windowItem : *windows.list()) {
    auto window = windowItem.objectAs<ASSFReference>();
    ASSERT_TRUE(window);
    // objectAs may also accept a derived class, so the exact dynamic type is checked as well.
    EXPECT_EQ(testing_support::dynamicType(window), typeid(ASSFReference));
    EXPECT_EQ(window->appData(), app->appData());
    auto tabs = window->tabs()->getItem();
    ASSERT_TRUE(tabs.list());
    for (const auto& tabItem : *tabs.list()) {
      auto tab = tabItem.objectAs<ASSFReference>();
      ASSERT_TRUE(tab);
      EXPECT_EQ(tab->appData(), app->appData());
      auto name = tab->name()->getItem();
      auto url = tab->URL()->getItem();
      // The tab without an address must still yield a pair, here "e ~", so that names and URLs
      // stay aligned.
      pairs.push_back((name.text() ? *name.text() : "~") + " " + (url.text() ? *url.text() : "~"));
    }
  }
  EXPECT_EQ(pairs, (std::vector<std::string>{"a https://a.example/", "b https://b.example/", "c https://c.example/",
                                             "d https://d.example/", "e ~"}));
  // One event for the windows, one per window for its tabs, and two for each of the five tabs: 3 +
  // 1 + 2 + 10 = 16. The bulk road got the same names and URLs with two.
  EXPECT_EQ(safari.appleEventCount, 3u + 1 + 2 + 2 * 5);
  // Requests are counted from 0, so entry 3 is the first one after the three bulk requests.
  EXPECT_EQ(safari.scriptingAnswers().requests()[3], "every window");
  // The window reference that came back names its window by id, not by position, so the follow-up
  // request asks for "window id" although nothing here called byID.
  EXPECT_EQ(safari.scriptingAnswers().requests()[4], "every tab of window id " + std::to_string(safari.windows()[0].id));
}

// Failed, slow and odd-shaped replies end in nothing or in a value of another kind, never in a
// hang past the time-out.
TEST_F(ASSFApplicationTest, FailuresOfEveryKindGiveNothing) {
  auto& safari = launchSafari();
  auto app = safariApplication(safari);
  // Builds the reference anew and sends one event per call, so each check below meets the mode
  // that Safari is in at that moment.
  auto names = [&] { return app->windows()->tabs()->name()->getItem(); };

  // There are two windows, and window 1 has three tabs, so both positions lie past the end. A bad
  // index inside the chain and one at its end must both give nothing.
  EXPECT_TRUE(app->windows()->at(3)->tabs()->name()->getItem().isNothing());
  EXPECT_TRUE(app->windows()->at(1)->tabs()->at(9)->getItem().isNothing());

  safari.scripting = sim::SafariScripting::fail;
  EXPECT_TRUE(names().isNothing());
  safari.scripting = sim::SafariScripting::timeout;
  double start = now();
  EXPECT_TRUE(names().isNothing());
  // Exact equality, not a lower bound: the request must give up at the default time-out, neither
  // sooner nor later.
  EXPECT_DOUBLE_EQ(now() - start, kASDefaultTimeout);
  // Back to normal before the next case, so that the delay alone decides its outcome.
  safari.scripting = sim::SafariScripting::ok;

  // The answer would come half a second after the time-out. The wait must still end at the
  // time-out, and the late answer must not be returned.
  safari.scriptingAnswers().answerDelay = kASDefaultTimeout + 0.5;
  start = now();
  EXPECT_TRUE(names().isNothing());
  EXPECT_DOUBLE_EQ(now() - start, kASDefaultTimeout);
  safari.scriptingAnswers().answerDelay = 0;

  // The canned answer is chosen by the text of the request, so this string has to match exactly
  // what names() asks for.
  safari.scriptingAnswers().setAnswer("name of every tab of every window", NSAppleEventDescriptor::descriptorWithInt32(7));
  auto odd = names();
  // The integer 7 must arrive as a value, but as none of the kinds the engine reads. A caller that
  // tests only isNothing would take it for a usable reply.
  EXPECT_FALSE(odd.isNothing() || odd.text() || odd.list() || odd.objectAs<ASSFReference>());
  safari.scriptingAnswers().clearAnswers();

  // The process identifier is read before quitting and safari is not touched afterwards. This case
  // comes last because nothing launches Safari again.
  auto pid = safari.pid();
  mac().service<sim::Applications>().quit(pid);
  EXPECT_TRUE(names().isNothing());
  EXPECT_TRUE(app->windows()->getItem().isNothing());
}

TEST_F(ASSFApplicationTest, ClassConstructorsMakeTheReceivingClassWithTheirTargets) {
  // Adds no members; it exists to have a type of its own, which shows that the class constructor
  // makes the class it is asked for and not a plain ASSFApplication.
  struct SpecialSafari : ASSFApplication {};
  auto special = ASSFApplication::applicationWithPID<SpecialSafari>(412);
  ASSERT_TRUE(special);
  EXPECT_EQ(testing_support::dynamicType(special), typeid(SpecialSafari));
  auto windows = special->windows();
  // The derived class does not spread to references: they are ASSFReference, and share the
  // application's data by pointing to the same appData.
  EXPECT_EQ(testing_support::dynamicType(windows), typeid(ASSFReference));
  EXPECT_EQ(windows->appData(), special->appData());

  auto descriptor = NSAppleEventDescriptor::descriptorWithBundleIdentifier("com.apple.Safari");
  // One row for each class constructor, with the target type it must record. Nothing is sent to
  // these targets, so they need not exist: a null URL and process identifier -1 will do.
  struct Case {
    const char* label;
    ASSFApplication::Ref app;
    ASTargetType type;
  };
  std::vector<Case> cases = {
      {"application", ASSFApplication::application(), 1},
      {"name", ASSFApplication::applicationWithName("Safari"), 2},
      {"bundle identifier", ASSFApplication::applicationWithBundleID("com.apple.Safari"), 3},
      {"URL", ASSFApplication::applicationWithURL(nullptr), 4},
      {"process identifier", ASSFApplication::applicationWithPID(-1), 5},
      {"descriptor", ASSFApplication::applicationWithDescriptor(descriptor), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(c.app);
    EXPECT_EQ(c.app->appData()->targetType(), c.type);
    // Whatever the target, the application object itself is the root of its references.
    EXPECT_EQ(c.app->aemReference()->form(), AEMQuery::Form::applicationRoot);
  }
  // The rows are addressed by position from here on, so adding or moving a row means adjusting
  // these indexes.
  EXPECT_TRUE(cases[0].app->appData()->targetData().isNothing());
  EXPECT_EQ(*cases[1].app->appData()->targetData().text(), "Safari");
  EXPECT_EQ(*cases[2].app->appData()->targetData().text(), "com.apple.Safari");
  // The process identifier is widened with its sign.
  ASSERT_TRUE(cases[4].app->appData()->targetData().integer());
  EXPECT_EQ(*cases[4].app->appData()->targetData().integer(), std::int64_t{-1});
  EXPECT_EQ(cases[5].app->appData()->targetData().objectAs<NSAppleEventDescriptor>(), descriptor);

  // Reaching Safari by name and by bundle identifier works as by process identifier.
  auto& safari = launchSafari();
  // Unlike the rows above, these two send an event, so Safari has to be running by now.
  EXPECT_EQ(texts(ASSFApplication::applicationWithName(safari.name())->windows()->at(1)->tabs()->name()->getItem()),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(texts(ASSFApplication::applicationWithBundleID("com.apple.Safari")->windows()->at(1)->tabs()->name()->getItem()),
            (std::vector<std::string>{"a", "b", "c"}));
}

// Wrapping keeps or builds a specifier from the object given and pairs it with the receiver's
// application data. The form column tells how each kind of object was taken.
TEST_F(ASSFApplicationTest, WrappingBindsAnyObjectToThisApplication) {
  auto app = ASSFApplication::applicationWithPID(412);
  auto other = ASSFApplication::applicationWithPID(500);
  struct Case {
    const char* label;
    ASValue object;
    AEMQuery::Form form;
  };
  // Nothing stands for the application itself, and an object that is no specifier becomes a custom
  // root. The other three keep the form of their own last step.
  std::vector<Case> cases = {
      {"nothing", nullptr, AEMQuery::Form::applicationRoot},
      {"a reference of another application", other->windows()->at(2), AEMQuery::Form::index},
      {"a reference from its", ASSFReference::its()->name(), AEMQuery::Form::property},
      {"a low-level specifier", AEMQuery::con()->elements(fourCharCode("bTab")), AEMQuery::Form::elements},
      {"any other object", "some text", AEMQuery::Form::customRoot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto wrapped = app->referenceWithObject(c.object);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(testing_support::dynamicType(wrapped), typeid(ASSFReference));
    EXPECT_EQ(wrapped->appData(), app->appData());
    EXPECT_EQ(wrapped->aemReference()->form(), c.form);
  }
  // The steps are kept but the application is exchanged: a reference made for process 500 now
  // reads, and would be sent, as one for 412.
  EXPECT_EQ(app->referenceWithObject(other->windows()->at(2))->description(),
            "ASSFApplication::applicationWithPID(412)->windows()->at(2)");
  // The text follows the root of the specifier. This one still starts at its(), so no application
  // is written although the wrapped reference is bound to one.
  EXPECT_EQ(app->referenceWithObject(ASSFReference::its()->name())->description(),
            "ASSFReference::its()->name()");
  EXPECT_EQ(app->referenceWithObject("some text")->description(), "ASSFReference::customRoot(\"some text\")");
}

}  // namespace
