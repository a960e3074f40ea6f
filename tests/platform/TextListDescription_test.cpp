/*
 * Checks how collections of texts print: in brackets, each text in double quotes, with special
 * characters escaped.
 */
#include "platform/foundation/TextListDescription.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(TextListDescriptionTest, ListsPrintTheirTextsQuotedAndEscaped) {
  struct Case {
    std::vector<std::string> texts;
    std::string printed;
  } cases[] = {
      {{}, "[]"},
      {{""}, R"([""])"},
      {{"Tab bar", "Onglets "}, R"(["Tab bar", "Onglets "])"},
      {{"say \"hi\"", "C:\\Tabs"}, R"(["say \"hi\"", "C:\\Tabs"])"},
      {{"Barre d'onglets"}, R"(["Barre d\'onglets"])"},
      {{"two\nlines\tand\r", "nul\0byte"s}, R"(["two\nlines\tand\r", "nul\0byte"])"},
      {{"\x1b[0m", "\x7f", "\x01"}, R"(["\u{1B}[0m", "\u{7F}", "\u{01}"])"},
      // Characters beyond ASCII print as they are, typographic apostrophes included.
      {{"Favoriten", "Barre d\u2019onglets", "\u00e9\U0001F44D"},
       "[\"Favoriten\", \"Barre d\u2019onglets\", \"\u00e9\U0001F44D\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(textListDescription(c.texts), c.printed) << c.printed;
}

TEST(TextListDescriptionTest, SetsPrintInTheirOwnOrder) {
  // The set sorts its names, so "Favorites bar" prints first although it is given second.
  std::set<std::string> names{"Tab bar", "Favorites bar"};
  EXPECT_EQ(textListDescription(names), R"(["Favorites bar", "Tab bar"])");
  EXPECT_EQ(textDebugDescription("a\"b"), R"("a\"b")");
}

}  // namespace
