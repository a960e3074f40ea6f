/*
 * Checks substring and prefix matching in which the composed and decomposed spellings of a
 * character are equal and a match has to begin and end between user-perceived characters, together
 * with the count of such characters. Tables of texts go through canonicallyContains,
 * canonicallyHasPrefix and characterCount, and a last test feeds in bytes that are not valid
 * UTF-8. The two matchers part ways on an empty part: it is contained in no text here, yet it is a
 * prefix of both texts it is tried on.
 */
#include "platform/foundation/CanonicalMatching.h"

#include <gtest/gtest.h>

#include "platform/foundation/Graphemes.h"

namespace {

// Spelled out, since the composed and decomposed forms look alike.
const char* const composedE = "\u00e9";
// Three people held together by two zero-width joiners: five code points that have to count as one
// character.
const char* const family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
const char* const woman = "\U0001F469";
// Four regional indicators that pair up from the left into two flags. The second and third would
// also form a pair, which is the match the straddling case must refuse.
const char* const flagsUSFR = "\U0001F1FA\U0001F1F8\U0001F1EB\U0001F1F7";

// One row for either matcher, where part is the piece to find or the prefix. A failure prints
// what, because the two spellings of an accented letter look the same in a log.
struct Case {
  std::string text;
  std::string part;
  bool matches;
  const char* what;
};

TEST(CanonicalMatchingTest, Contains) {
  const Case cases[] = {
      {"Example Domain", "Example", true, "plain"},
      {"Example Domain", "example", false, "letter case counts"},
      {"Caf\u00e9 du monde", "Cafe\u0301", true, "decomposed part, composed text"},
      {"Cafe\u0301 du monde", std::string("Caf") + composedE, true, "composed part, decomposed text"},
      {std::string("Caf") + composedE, "Cafe", false, "half of a composed character"},
      {"Cafe\u0301", "Cafe", false, "half of a decomposed character"},
      {"x\u0301y", "x", false, "a mark that composes with nothing still binds"},
      {"x\u0301 x", "x", true, "a later occurrence on whole characters"},
      {std::string(family) + " at home", woman, false, "one person of a joined family"},
      {std::string(family) + " at home", family, true, "the whole family"},
      {flagsUSFR, "\U0001F1F8\U0001F1EB", false, "straddling two flags"},
      {flagsUSFR, "\U0001F1EB\U0001F1F7", true, "the second flag"},
      {"Tabs\r\n", "\r", false, "half of CR LF"},
      {"abc", "", false, "the empty part"},
      {"", "", false, "the empty part in the empty text"},
      {"", "a", false, "the empty text"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicallyContains(c.text, c.part), c.matches) << c.what;
}

TEST(CanonicalMatchingTest, HasPrefix) {
  const Case cases[] = {
      {"Favorites bar", "Favorites", true, "plain"},
      {"Favoriten", "Favorites bar", false, "longer than the text"},
      {"e\u0301tat", composedE, true, "composed prefix, decomposed text"},
      {std::string(composedE) + "tat", "e\u0301", true, "decomposed prefix, composed text"},
      {std::string(composedE) + "tat", "e", false, "half of a composed character"},
      {"x\u0301", "x", false, "half of a decomposed character"},
      {flagsUSFR, "\U0001F1FA\U0001F1F8", true, "the first flag"},
      {flagsUSFR, "\U0001F1FA", false, "half of the first flag"},
      {"anything", "", true, "the empty prefix"},
      {"", "", true, "the empty prefix of the empty text"},
      {"", "a", false, "the empty text"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicallyHasPrefix(c.text, c.part), c.matches) << c.what;
}

// Counts neither bytes nor code points: the four indicators of the two flags give 2, and the three
// jamo of the syllable give 1.
TEST(CanonicalMatchingTest, CharacterCountIsUserPerceivedCharacters) {
  struct Count {
    std::string text;
    std::size_t characters;
  } cases[] = {
      {"", 0},
      {"Example", 7},
      {"e\u0301", 1},
      {composedE, 1},
      {family, 1},
      {flagsUSFR, 2},
      {"\r\n", 1},
      {"\u1100\u1161\u11A8", 1},  // Hangul jamo making one syllable
      {"\xFF\xFE", 2},            // each invalid byte reads as one character
  };
  for (const auto& c : cases) EXPECT_EQ(characterCount(c.text), c.characters) << c.text;
}

// Texts are repaired at the boundary; should an invalid byte slip through, it reads as a character
// of its own, without harm.
TEST(CanonicalMatchingTest, InvalidBytesAreCharactersOfTheirOwn) {
  // Neither byte is valid here, so each stands alone and the second can be found without the
  // first.
  EXPECT_TRUE(canonicallyContains("\xC0\xAF", "\xAF"));
  // The literal is split because a hex escape takes in every hex digit that follows, and a, b and
  // c are hex digits.
  EXPECT_TRUE(canonicallyHasPrefix("\xFF" "abc", "\xFF"));
  EXPECT_FALSE(canonicallyContains("abc", "\xED\xA0\x80"));
}

}  // namespace
