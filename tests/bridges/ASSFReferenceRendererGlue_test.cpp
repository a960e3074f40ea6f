// The renderer's lookups and the text it writes for references.

#include "bridges/ASSFGlue/ASSFReferenceRendererGlue.h"

#include <gtest/gtest.h>

#include "bridges/ASSFGlue/ASSFApplicationGlue.h"
#include "bridges/ASSFGlue/ASSFConstantGlue.h"
#include "tests/support/SimulatedMac.h"

namespace {

// The renderer looks names up by code and separately for properties and elements, so a code may
// have a name in one table, in both or in neither.
class ASSFReferenceRendererTest : public testing_support::SimulatedMacTest {};

TEST_F(ASSFReferenceRendererTest, LookupsOfSharedCodes) {
  ASSFReferenceRenderer renderer;
  // "ctxt" resolves to a name only as a property, "docu" as both, and "vers" to version_, matching
  // the choice the constants make for the same code.
  EXPECT_EQ(renderer.propertyByCode(fourCharCode("ctxt")), "text");
  EXPECT_EQ(renderer.elementByCode(fourCharCode("ctxt")), std::nullopt);
  EXPECT_EQ(renderer.propertyByCode(fourCharCode("docu")), "document");
  EXPECT_EQ(renderer.elementByCode(fourCharCode("docu")), "documents");
  EXPECT_EQ(renderer.propertyByCode(fourCharCode("vers")), "version_");
  // A code that is known as an element but not as a property, or the other way round, must give no
  // name rather than one from the other table.
  EXPECT_EQ(renderer.propertyByCode(fourCharCode("cwin")), std::nullopt);
  EXPECT_EQ(renderer.elementByCode(fourCharCode("pnam")), std::nullopt);
  EXPECT_EQ(renderer.classNamePrefix(), "ASSF");
}

// The descriptions read like the C++ calls that build the reference, so each text can be compared
// with the expression beside it. The rows where the two differ deserve attention.
TEST_F(ASSFReferenceRendererTest, ReferencesAreWrittenAsTheGlueBuildsThem) {
  auto app = ASSFApplication::applicationWithPID(412);
  auto its = ASSFReference::its();
  struct Case {
    ASSFReference::Ref reference;
    std::string text;
  };
  // Some texts are not what was typed. notEquals(1.5) is stored as equals followed by NOT and is
  // written that way, the line break in "b\n" comes out escaped, and a wrapped number 3 shows as a
  // custom root. References nested in tests, ranges and logical operators are written out from
  // their own root.
  std::vector<Case> cases = {
      {app, "ASSFApplication::applicationWithPID(412)"},
      {app->windows()->at(1)->tabs()->name(), "ASSFApplication::applicationWithPID(412)->windows()->at(1)->tabs()->name()"},
      {ASSFApplication::applicationWithBundleID("com.apple.Safari")->windows()->byID(7)->currentTab()->URL(),
       "ASSFApplication::applicationWithBundleID(\"com.apple.Safari\")->windows()->byID(7)->currentTab()->URL()"},
      // The element lookup has no name for "ctxt", so the text elements are written by code.
      {ASSFApplication::application()->documents()->last()->text(),
       "ASSFApplication::application()->documents()->last()->elements('ctxt')"},
      {app->tabs()->byTest(its->name()->contains("a")->AND(its->index()->lessThan(3))),
       "ASSFApplication::applicationWithPID(412)->tabs()->byTest(ASSFReference::its()->name()->contains(\"a\")->AND("
       "ASSFReference::its()->index()->lessThan(3)))"},
      {app->tabs()->at(2, 4), "ASSFApplication::applicationWithPID(412)->tabs()->at(2, 4)"},
      {app->tabs()->byRange("a", ASSFReference::con()->tabs()->last()),
       "ASSFApplication::applicationWithPID(412)->tabs()->byRange(\"a\", ASSFReference::con()->tabs()->last())"},
      {app->tabs()->at(1)->next(ASSFConstant::tab()),
       "ASSFApplication::applicationWithPID(412)->tabs()->at(1)->next(ASSFConstant::tab())"},
      {app->windows()->at(1)->end(), "ASSFApplication::applicationWithPID(412)->windows()->at(1)->end()"},
      {its->id_()->notEquals(1.5), "ASSFReference::its()->id_()->equals(1.5)->NOT()"},
      {its->name()->isIn(ASList{"a", "b\n"}), "ASSFReference::its()->name()->isIn({\"a\", \"b\\n\"})"},
      {app->referenceWithObject(ASValue(std::int64_t{3})), "ASSFReference::customRoot(3)"},
  };
  // Comparing whole strings also covers quoting, the spacing between arguments and the nesting of
  // parentheses.
  for (const auto& c : cases) EXPECT_EQ(c.reference->description(), c.text);
}

}  // namespace
