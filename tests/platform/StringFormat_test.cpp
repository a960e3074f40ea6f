/*
 * Checks that stringWithFormat() fills %@ and numbered %n$@ specifiers from a list of strings and
 * copies other specifiers through unchanged.
 */
#include "platform/foundation/StringFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(StringFormatTest, ObjectSpecifiersTakeTheirArguments) {
  struct Case {
    const char* format;
    std::vector<std::string> arguments;
    const char* expected;
  };
  // Numbers start at 1, so %0$@ stays as text, while %9$@ with one argument gives "(null)".
  const Case cases[] = {
      {"%@ %@/%@ (macOS %@) message", {"A", "1.0", "7", "V"}, "A 1.0/7 (macOS V) message"},
      {"%3$@, %1$@ and %2$@", {"a", "b", "c"}, "c, a and b"},
      {"%1$@ again %1$@", {"x"}, "x again x"},
      {"100%% %@", {"sure"}, "100% sure"},
      {"%@ and %@", {"one"}, "one and (null)"},
      {"%0$@ %9$@", {"a"}, "%0$@ (null)"},
      {"%d %s %1$d %", {"a"}, "%d %s %1$d %"},
      {"%@", {"%@ stays"}, "%@ stays"},
      {"", {"unused"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stringWithFormat(c.format, c.arguments), c.expected) << c.format;
  }
}

}  // namespace
