// Commands: two builders per command, chaining setters, and the dictionary's parameter names.

#include "bridges/ASSFGlue/ASSFCommandGlue.h"

#include <gtest/gtest.h>

#include "bridges/ASSFGlue/ASSFApplicationGlue.h"
#include "bridges/ASSFGlue/ASSFConstantGlue.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariScriptingAnswers.h"
#include "tests/support/SimulatedMac.h"

namespace {

// Most tests here build commands and look at them without sending, so the application needs no
// running process. The last test launches Safari and makes its own application object.
class ASSFCommandTest : public testing_support::SimulatedMacTest {
 protected:
  ASSFApplication::Ref app = ASSFApplication::applicationWithPID(412);
};

// Calling a builder without an argument and calling it with nullptr are different requests: the
// first has no direct parameter, the second has one whose value is nothing. Code that merges the
// two changes what is described and sent.
TEST_F(ASSFCommandTest, TheTwoBuildersDifferInTheirDirectParameter) {
  auto window = app->windows()->at(1);
  auto withoutArgument = window->get();
  EXPECT_TRUE(withoutArgument->directParameter().isNoDirectParameter());
  auto withNothing = window->get(nullptr);
  EXPECT_TRUE(withNothing->directParameter().isNothing());
  auto withText = window->get("x");
  EXPECT_EQ(*withText->directParameter().text(), "x");
  // The difference in the direct parameter must not affect the event codes, the parent reference
  // or the application data.
  for (const auto& command : {withoutArgument, withNothing}) {
    EXPECT_EQ(command->eventClass(), fourCharCode("core"));
    EXPECT_EQ(command->eventID(), fourCharCode("getd"));
    // The command holds the very reference it was built on; appData is reached from there and is
    // the application's own.
    EXPECT_EQ(command->parentReference(), window);
    EXPECT_EQ(command->appData(), app->appData());
  }
  auto openLocation = app->openLocation("https://example.com/");
  EXPECT_EQ(openLocation->eventClass(), fourCharCode("GURL"));
  EXPECT_EQ(openLocation->eventID(), fourCharCode("GURL"));
}

// Each builder makes the command class of its own name.
TEST_F(ASSFCommandTest, BuildersMakeTheirCommandClass) {
// Runs once for each entry of ASSF_COMMANDS. Names that would clash in C++ carry a trailing
// underscore in the builder, so it is cut off before comparing with commandName. Assigning to
// shared_ptr<Class> makes a builder with an unrelated return type fail to compile, and builder(1)
// covers the overload with an argument.
#define CHECK_BUILDER(builder, Class, classCode, idCode)               \
  {                                                                      \
    std::string name = #builder;                                         \
    if (name.back() == '_') name.pop_back();                             \
    std::shared_ptr<Class> made = app->builder();                        \
    EXPECT_EQ(made->commandName(), name);                                \
    EXPECT_EQ(made->eventClass(), fourCharCode(classCode)) << name;      \
    EXPECT_EQ(made->eventID(), fourCharCode(idCode)) << name;            \
    EXPECT_EQ(app->builder(1)->commandName(), name);                     \
  }
  // A command added to the table is checked here without further work, provided its row gives the
  // builder, class and both codes.
  ASSF_COMMANDS(CHECK_BUILDER)
#undef CHECK_BUILDER
  EXPECT_EQ(app->delete_()->commandName(), "delete");
}

// A setter changes the command and returns that same command, so a chain fills one event and the
// intermediate results need not be kept.
TEST_F(ASSFCommandTest, SettersChainIntoOneEventAndLeaveOthersAlone) {
  auto documents = app->documents();
  auto command = documents->close();
  auto chained = command->saving(ASSFConstant::no())->savingIn("/tmp/x");
  EXPECT_EQ(chained, command);
  ASSERT_EQ(command->parameters().size(), 2u);
  // Parameters stay in the order in which the setters were called: saving first, savingIn second.
  EXPECT_EQ(command->parameters()[0].first, fourCharCode("savo"));
  EXPECT_EQ(command->parameters()[0].second.objectAs<ASConstant>(), ASSFConstant::no());
  EXPECT_EQ(command->parameters()[1].first, fourCharCode("kfil"));
  // A second command on the same reference starts empty.
  EXPECT_TRUE(documents->close()->parameters().empty());
  // Making commands and setting their parameters must leave the reference they came from
  // unchanged.
  EXPECT_EQ(documents->description(), "ASSFApplication::applicationWithPID(412)->documents()");

  // An insertion location, the end of the documents, is accepted as a parameter value just like a
  // constant or a record, and each setter adds one entry.
  auto make = app->make()->new_(ASSFConstant::document())->at(app->documents()->end())->withProperties(ASRecord{});
  ASSERT_EQ(make->parameters().size(), 3u);
  EXPECT_EQ(make->parameters()[0].first, fourCharCode("kocl"));
  EXPECT_EQ(make->parameters()[1].first, fourCharCode("insh"));
}

// The same code has different names in different commands: "data" is "to" for set but "withData"
// for make, and "kfil" is "in" for save but "savingIn" for close. A lookup shared by all classes
// would therefore give wrong texts.
TEST_F(ASSFCommandTest, ParameterNamesAreThoseOfEachClass) {
  struct Case {
    std::shared_ptr<ASSFCommand> command;
    const char* code;
    std::optional<std::string> name;
  };
  // Supplies the expected names for codes that a class does not know, so the test does not fix
  // what the base answers.
  ASCommand base;
  std::vector<Case> cases = {
      {app->emailContents(), "dcnm", "of"},
      {app->doJavaScript(), "dcnm", "in"},
      {app->searchTheWeb(), "dcnm", "in"},
      {app->searchTheWeb(), "qury", "for_"},
      {app->make(), "kocl", "new_"},
      {app->make(), "insh", "at"},
      {app->duplicate(), "insh", "to"},
      {app->set(), "data", "to"},
      {app->make(), "data", "withData"},
      {app->save(), "kfil", "in"},
      {app->close(), "kfil", "savingIn"},
      {app->addReadingListItem(), "rlip", "andPreviewText"},
      {app->openLocation(), "WIND", "window"},
      {app->print(), "pdlg", "printDialog"},
      {app->save(), "fltp", "as"},
      // Codes a class does not know go to the base.
      {app->quit(), "rlip", base.parameterNameForCode(fourCharCode("rlip"))},
      {app->activate(), "savo", base.parameterNameForCode(fourCharCode("savo"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command->commandName() + " " + c.code);
    // The code is packed by hand from run-time characters, first character in the highest byte:
    // "dcnm" becomes 0x64636E6D. Each text in the table must have four ASCII characters.
    auto code = (FourCharCode(c.code[0]) << 24) | (FourCharCode(c.code[1]) << 16) | (FourCharCode(c.code[2]) << 8) |
                FourCharCode(c.code[3]);
    EXPECT_EQ(c.command->parameterNameForCode(code), c.name);
  }
}

TEST_F(ASSFCommandTest, ACommandDescribesItselfWithTheDictionarysNames) {
  auto close = app->windows()->at(1)->close()->saving(ASSFConstant::no());
  EXPECT_EQ(close->description(), "ASSFApplication::applicationWithPID(412)->windows()->at(1)->close()->saving(ASSFConstant::no())");
  // A reference used as a parameter is written out in full, with its own application, inside the
  // parentheses of its setter.
  auto search = app->searchTheWeb()->for_("cats")->in(app->tabs()->at(1));
  EXPECT_EQ(search->description(),
            "ASSFApplication::applicationWithPID(412)->searchTheWeb()->for_(\"cats\")->in(ASSFApplication::applicationWithPID(412)->tabs()->at(1))");
  // The explicit nothing is visible in the text as get(nullptr), which keeps it apart from get().
  auto get = app->windows()->get(nullptr);
  EXPECT_EQ(get->description(), "ASSFApplication::applicationWithPID(412)->windows()->get(nullptr)");
}

// Commands are sent through the bridge; Safari answers only get events.
TEST_F(ASSFCommandTest, SendingReachesSafari) {
  auto& safari = mac().service<sim::Browsers>().launch(
      sim::kSafariBundleIdentifier, {{CGRectMake(100, 60, 1200, 800), false, {{"a", "https://a.example/", true}}}});
  auto safariApp = ASSFApplication::applicationWithPID(safari.pid());
  // Here the reference travels as the direct parameter of a command on the application, not as the
  // command's parent. The request text that Safari records is the same plain specifier either way.
  auto names = safariApp->get(safariApp->windows()->at(1)->tabs()->name())->send();
  ASSERT_TRUE(names.list());
  EXPECT_EQ(*names.list()->at(0).text(), "a");
  // The close event gets no answer and so gives nothing. That it arrived can be seen only from the
  // recorded requests below.
  EXPECT_TRUE(safariApp->windows()->at(1)->close()->saving(ASSFConstant::no())->send().isNothing());
  // An event that is no get is recorded by its class and id between guillemets, written here as
  // UTF-8 bytes. The literal is split after \xAB because the "e" of "event" is a hexadecimal digit
  // and would otherwise be read as part of the escape.
  EXPECT_EQ(safari.scriptingAnswers().requests(),
            (std::vector<std::string>{"name of every tab of window 1", "\xC2\xAB" "event coreclos\xC2\xBB"}));
}

}  // namespace
