#include "platform/foundation/CharacterSetTrimming.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterSetTrimming, WhiteSpaceAndNewlinesGoFromBothEndsOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\ra\r\n", "a"},
      {"\u0085\u00a0\u2028\u2029\u3000\u2009a\u202f", "a"},  // NEL, Zs, Zl, Zp
      {"\u200ba\u200b", "\u200ba\u200b"},                     // a zero-width space is Cf, not Zs
      {" \n ", ""},
      {"", ""},
      {" \xff a \xfe ", "\xff a \xfe"},  // broken bytes are never part of the set
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringByTrimmingCharacters(c.text, isWhitespaceOrNewlineCharacter), c.trimmed)
        << c.text;
  }
}

TEST(CharacterSetTrimming, AnyPredicateMakesTheSet) {
  auto marks = [](char32_t c) { return c == U'\u200E' || isWhitespaceOrNewlineCharacter(c); };
  EXPECT_EQ(stringByTrimmingCharacters(" \u200E\u200Fx\u200E\n", marks), "\u200Fx");
}

}  // namespace
