/*
 * Checks that isValidUTF8() and repairedUTF8() agree: valid text passes through unchanged, and
 * invalid bytes are replaced while the text around them stays.
 */
#include "platform/foundation/UTF8Repair.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The UTF-8 bytes of the replacement character, U+FFFD.
const std::string FFFD = "\xEF\xBF\xBD";

TEST(UTF8RepairTest, ValidTextIsUnchanged) {
  const std::string texts[] = {
      "", "Example Domain", "caf\u00e9", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
      "\xF4\x8F\xBF\xBF",  // U+10FFFF, the last code point
      "nul\0inside"s,
  };
  for (const auto& text : texts) {
    EXPECT_TRUE(isValidUTF8(text)) << text;
    EXPECT_EQ(repairedUTF8(text), text);
  }
}

TEST(UTF8RepairTest, EachInvalidSequenceBecomesReplacementCharacters) {
  // A sequence that is merely cut short gives one replacement, as E2 82 does. In ED A0 80 the
  // second byte is already impossible after ED, so each of the three bytes gets its own. Split
  // literals such as "a\xFF" "b" stop the hex escape from swallowing the next letter.
  struct Case {
    std::string bytes;
    std::string repaired;
    const char* what;
  } cases[] = {
      {"\x80", FFFD, "stray continuation byte"},
      {"a\xFF" "b", "a" + FFFD + "b", "byte that is never UTF-8"},
      {"\xC0\xAF", FFFD + FFFD, "overlong two-byte slash"},
      {"\xE0\x80\xAF", FFFD + FFFD + FFFD, "overlong three-byte slash"},
      {"\xED\xA0\x80", FFFD + FFFD + FFFD, "surrogate"},
      {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD, "above U+10FFFF"},
      {"tab \xE2\x82", "tab " + FFFD, "sequence cut at the end"},
      {"\xF0\x9F\x98" "A", FFFD + "A", "sequence cut before a character"},
      {"\xC3\xA9\xC3", "\u00e9" + FFFD, "valid character, then a cut one"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(isValidUTF8(c.bytes)) << c.what;
    EXPECT_EQ(repairedUTF8(c.bytes), c.repaired) << c.what;
  }
}

}  // namespace
