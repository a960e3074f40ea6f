// Constants: made once per process, found again by their codes.

#include "bridges/ASSFGlue/ASSFConstantGlue.h"

#include <gtest/gtest.h>

#include "tests/support/SimulatedMac.h"

namespace {

// Needs the simulated process because the constants live in per-process slots, which the last test
// empties by relaunching.
class ASSFConstantTest : public testing_support::SimulatedMacTest {};

// Every accessor's constant carries its own name and is what its code looks up (but for
// `version`, whose code answers with `version_`).
TEST_F(ASSFConstantTest, EveryConstantIsFoundByItsCode) {
// Calling the accessor twice must give the same object, and so must the lookup by code. Callers
// can then compare constants by pointer.
#define CHECK_CONSTANT(accessor, typeCode, codeText)                                       \
  {                                                                                \
    SCOPED_TRACE(#accessor);                                                       \
    auto constant = ASSFConstant::accessor();                                      \
    ASSERT_TRUE(constant);                                                         \
    EXPECT_EQ(constant->AS_name(), #accessor);                                        \
    EXPECT_EQ(constant->AS_type(), typeCode);                                         \
    EXPECT_EQ(constant->AS_code(), fourCharCode(codeText));                               \
    EXPECT_EQ(ASSFConstant::accessor(), constant);                                 \
    if (std::string_view(#accessor) != "version") {                                \
      EXPECT_EQ(ASSFConstant::constantWithCode(fourCharCode(codeText)), constant);     \
    }                                                                              \
  }
  ASSF_CONSTANTS(CHECK_CONSTANT)
#undef CHECK_CONSTANT
}

TEST_F(ASSFConstantTest, SharedAndAmbiguousCodes) {
  // Two accessors share the code "vers". They are distinct objects, and the lookup has to settle
  // on one of them; a constant for `version` therefore does not survive a round trip through its
  // code.
  auto vers = ASSFConstant::constantWithCode(fourCharCode("vers"));
  EXPECT_EQ(vers, ASSFConstant::version_());
  EXPECT_EQ(vers->AS_name(), "version_");
  EXPECT_NE(ASSFConstant::version(), ASSFConstant::version_());
  EXPECT_EQ(ASSFConstant::version()->AS_code(), fourCharCode("vers"));

  EXPECT_EQ(ASSFConstant::constantWithCode(fourCharCode("enum")), ASSFConstant::enumerator());
  EXPECT_EQ(ASSFConstant::constantWithCode(fourCharCode("type")), ASSFConstant::typeClass());
  // Besides its code, a constant carries a descriptor type: class names use typeType, while
  // choices such as ask use typeEnumerated.
  EXPECT_EQ(ASSFConstant::enumerator()->AS_type(), typeType);
  EXPECT_EQ(ASSFConstant::ask()->AS_type(), typeEnumerated);
}

// Padding belongs to the code: the same letters padded otherwise are no code of the glue.
TEST_F(ASSFConstantTest, OtherCodesGoToTheBase) {
  // "ask " and "ID  " are padded with trailing spaces. Leading spaces, zero bytes or a tab in
  // their place give another 32-bit number, and the glue must hand it to the base unchanged.
  for (FourCharCode code : {fourCharCode(" ask"), fourCharCode("ID\0\0"), fourCharCode("  no"), fourCharCode("yes\t"),
                            fourCharCode("zzzz")}) {
    EXPECT_EQ(ASSFConstant::constantWithCode(code), ASConstant::constantWithCode(code)) << stringFromFourCharCode(code);
  }
  EXPECT_EQ(ASSFConstant::constantWithCode(fourCharCode("ask "))->AS_name(), "ask");
  EXPECT_EQ(ASSFConstant::constantWithCode(fourCharCode("ID  "))->AS_name(), "id_");
}

TEST_F(ASSFConstantTest, SlotsLastAsLongAsTheProcess) {
  // Held weakly on purpose: a shared pointer here would keep the constant alive and expired()
  // could never become true.
  std::weak_ptr<ASSFConstant> first = ASSFConstant::tab();
  EXPECT_EQ(ASSFConstant::tab(), first.lock());
  // Relaunching drops the slots and with them the last owner of the constant. The next call to the
  // accessor makes a new one with the same code.
  relaunchApplication();
  EXPECT_TRUE(first.expired());
  auto again = ASSFConstant::tab();
  EXPECT_EQ(again->AS_code(), fourCharCode("bTab"));
}

}  // namespace
