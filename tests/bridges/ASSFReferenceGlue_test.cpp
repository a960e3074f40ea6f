// References: accessors hand codes and arguments to the bridge's steps and make new references
// of the glue's class bound to the receiver's data.

#include "bridges/ASSFGlue/ASSFReferenceGlue.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "bridges/ASSFGlue/ASSFApplicationGlue.h"
#include "bridges/ASSFGlue/ASSFConstantGlue.h"
#include "bridges/ASSFGlue/ASSFReferenceRendererGlue.h"
#include "tests/support/DynamicType.h"
#include "tests/support/SimulatedMac.h"

namespace {

// Only specifiers are built and inspected here, never sent, so process 412 does not have to exist.
class ASSFReferenceTest : public testing_support::SimulatedMacTest {
 protected:
  ASSFApplication::Ref app = ASSFApplication::applicationWithPID(412);
};

// Every accessor's code names it back through the renderer, so the two tables agree.
TEST_F(ASSFReferenceTest, AccessorsApplyTheirStepAndAgreeWithTheRenderer) {
  ASSFReferenceRenderer renderer;
  auto window = app->windows()->at(1);
  // Checks one accessor in both directions: the step it added to window, and the name the renderer
  // finds for that step's code. An ASSERT that fails inside the lambda leaves only the lambda, so
  // the remaining accessors are still checked.
  auto check = [&](const ASSFReference::Ref& made, const char* name, AEMQuery::Form form,
                   const std::optional<std::string>& rendered) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(made);
    EXPECT_EQ(testing_support::dynamicType(made), typeid(ASSFReference));
    EXPECT_EQ(made->appData(), app->appData());
    EXPECT_EQ(made->aemReference()->form(), form);
    // The new step points to the window's own query as its container, so chains share their
    // beginnings instead of copying them.
    EXPECT_EQ(made->aemReference()->container(), window->aemReference());
    // Element steps keep their four-character code in want, property steps keep it in code.
    // Reading the wrong one would look up an unrelated value.
    FourCharCode code = form == AEMQuery::Form::elements ? made->aemReference()->want() : made->aemReference()->code();
    auto lookup = form == AEMQuery::Form::elements ? renderer.elementByCode(code) : renderer.propertyByCode(code);
    EXPECT_EQ(lookup, rendered);
  };
// The text elements are the exception: their code "ctxt" is also that of a property, and the
// renderer gives no element name for it, so the expected lookup is empty.
#define CHECK_ELEMENTS(accessor, code)                                                 \
  check(window->accessor(), #accessor, AEMQuery::Form::elements,                       \
        fourCharCode(code) == fourCharCode("ctxt") ? std::nullopt : std::optional<std::string>(#accessor));
  ASSF_ELEMENTS(CHECK_ELEMENTS)
#undef CHECK_ELEMENTS
#define CHECK_PROPERTY(accessor, code) \
  check(window->accessor(), #accessor, AEMQuery::Form::property, std::optional<std::string>(#accessor));
  ASSF_PROPERTIES(CHECK_PROPERTY)
#undef CHECK_PROPERTY

  EXPECT_EQ(window->text()->aemReference()->want(), fourCharCode("ctxt"));
  // The singular is a property and the plural an element step, and both use "docu". The form, not
  // the code, tells them apart.
  EXPECT_EQ(window->document()->aemReference()->code(), fourCharCode("docu"));
  EXPECT_EQ(window->documents()->aemReference()->want(), fourCharCode("docu"));
  EXPECT_EQ(window->version_()->aemReference()->code(), fourCharCode("vers"));
  EXPECT_EQ(window->id_()->aemReference()->code(), fourCharCode("ID  "));
  // The receiver is left as it was.
  EXPECT_EQ(window->description(), "ASSFApplication::applicationWithPID(412)->windows()->at(1)");
}

TEST_F(ASSFReferenceTest, SelectorsHandTheirArgumentsOn) {
  auto tabs = app->windows()->at(1)->tabs();
  // Zero and negative positions are passed through as they are. The glue neither checks the range
  // nor converts between counting from 0 and from 1.
  for (std::int32_t index : {0, -3, 1}) {
    auto made = tabs->at(index);
    EXPECT_EQ(made->aemReference()->form(), AEMQuery::Form::index);
    EXPECT_EQ(*made->aemReference()->data().integer(), index);
    EXPECT_EQ(made->aemReference()->want(), fourCharCode("bTab"));
  }

  auto texts = tabs->byRange("a", "z");
  EXPECT_EQ(*texts->aemReference()->data().text(), "a");
  EXPECT_EQ(*texts->aemReference()->data2().text(), "z");
  // A reference given as a bound is unwrapped to its query before it is stored, while plain texts
  // and numbers are stored unchanged. The two bounds are treated separately, as the mixed case
  // shows.
  auto start = ASSFReference::con()->tabs()->at(2);
  auto references = tabs->byRange(start, ASSFReference::con()->tabs()->last());
  EXPECT_EQ(references->aemReference()->data().objectAs<AEMQuery>(), start->aemReference());
  EXPECT_EQ(references->aemReference()->data2().objectAs<AEMQuery>()->form(), AEMQuery::Form::ordinal);
  auto mixed = tabs->byRange(start, 5);
  EXPECT_EQ(mixed->aemReference()->data().objectAs<AEMQuery>(), start->aemReference());
  EXPECT_EQ(*mixed->aemReference()->data2().integer(), 5);

  // The class looked for comes from the constant that is passed, here "bTab", and lands in want.
  // The direction is kept in code.
  for (const auto& relative : {tabs->at(1)->previous(ASSFConstant::tab()), tabs->at(1)->next(ASSFConstant::tab())}) {
    EXPECT_EQ(relative->aemReference()->form(), AEMQuery::Form::relative);
    EXPECT_EQ(relative->aemReference()->want(), fourCharCode("bTab"));
  }
  EXPECT_EQ(tabs->at(1)->previous(ASSFConstant::tab())->aemReference()->code(), kAEPrevious);

  // The test is unwrapped in the same way as a range bound: the filter step holds the query built
  // from its(), not the reference around it.
  auto test = ASSFReference::its()->name()->beginsWith("A");
  auto filtered = tabs->byTest(test);
  EXPECT_EQ(filtered->aemReference()->form(), AEMQuery::Form::test);
  EXPECT_EQ(filtered->aemReference()->data().objectAs<AEMQuery>(), test->aemReference());
}

// The three roots belong to no application. References and commands built on them inherit that,
// and asking such a reference for its value gives nothing instead of failing.
TEST_F(ASSFReferenceTest, RootsAndTheirBuildersCarryNoApplicationData) {
  for (const auto& root : {ASSFReference::app(), ASSFReference::con(), ASSFReference::its()}) {
    EXPECT_FALSE(root->appData());
    EXPECT_EQ(testing_support::dynamicType(root), typeid(ASSFReference));
    EXPECT_FALSE(root->name()->appData());
    EXPECT_FALSE(root->close()->appData());
    EXPECT_FALSE(root->get(nullptr)->appData());
    EXPECT_TRUE(root->getItem().isNothing());
  }
  EXPECT_EQ(ASSFReference::app()->aemReference()->form(), AEMQuery::Form::applicationRoot);
  EXPECT_EQ(ASSFReference::con()->aemReference()->form(), AEMQuery::Form::currentContainerRoot);
  EXPECT_EQ(ASSFReference::its()->aemReference()->form(), AEMQuery::Form::objectBeingExaminedRoot);
}

}  // namespace
