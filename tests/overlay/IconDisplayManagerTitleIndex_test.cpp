// The title-to-URL cache as the tab matching prepares it: its answers against the matching rule
// itself over a generated table of titles and labels, and its following of every change of the
// cache.

#include "overlay/IconDisplayManagerTitleIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/CanonicalMatching.h"
#include "platform/foundation/Graphemes.h"

namespace {

using Map = TabTitleCache::Map;

// Pieces of text that make matching hard: composed and decomposed accents, marks that reorder
// under normalisation, a lone combining mark, flags and a lone regional indicator, emoji with
// joiners and modifiers, CJK, Hangul in both forms, a singleton decomposition, white space.
const std::vector<std::string> kPieces = {
    "a", "b", "e", "n", " ", "-",
    "\u00e9", "e\u0301", "\u0301",                                  // é composed, decomposed, a lone mark
    "\u00f6\u0301", "o\u0308\u0301",                                // ö with a second mark
    "q\u0307\u0323", "q\u0323\u0307",                               // marks in either order
    "\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA", "\U0001F1EB",   // two flags, a lone indicator
    "\U0001F600", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F44D\U0001F3FD",
    "\u6771", "\u4eac", "\ud55c", "\u1112\u1161\u11ab",             // CJK; 한 composed and as jamo
    "\u03a9", "\u2126",                                             // Omega and the Ohm sign
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t below) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % below;
  }
  // A text of `count` pieces; each piece's index is kept so labels can be cut at piece edges.
  std::vector<std::size_t> pieces(std::size_t count) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < count; ++i) chosen.push_back(next(static_cast<std::uint32_t>(kPieces.size())));
    return chosen;
  }

 private:
  std::uint32_t state_;
};

std::string join(const std::vector<std::size_t>& pieces, std::size_t from = 0,
                 std::size_t to = std::numeric_limits<std::size_t>::max()) {
  std::string text;
  for (std::size_t i = from; i < pieces.size() && i < to; ++i) text += kPieces[pieces[i]];
  return text;
}

// The same text with each composed piece swapped for its decomposed twin and back, so the label
// differs in bytes but not canonically.
std::string otherForm(const std::vector<std::size_t>& pieces) {
  const std::map<std::string, std::string> twins = {
      {"\u00e9", "e\u0301"}, {"e\u0301", "\u00e9"}, {"\u00f6\u0301", "o\u0308\u0301"},
      {"o\u0308\u0301", "\u00f6\u0301"}, {"q\u0307\u0323", "q\u0323\u0307"}, {"q\u0323\u0307", "q\u0307\u0323"},
      {"\ud55c", "\u1112\u1161\u11ab"}, {"\u1112\u1161\u11ab", "\ud55c"}, {"\u03a9", "\u2126"}, {"\u2126", "\u03a9"}};
  std::string text;
  for (auto piece : pieces) {
    auto twin = twins.find(kPieces[piece]);
    text += twin == twins.end() ? kPieces[piece] : twin->second;
  }
  return text;
}

// The rule: every cached title at least as long as the label, in user-perceived characters,
// that contains it; the shortest win, all of them when several are as short.
std::set<std::string> shortestContaining(const std::map<std::string, std::size_t>& lengths, const std::string& label) {
  const std::size_t labelLength = characterCount(label);
  std::set<std::string> shortest;
  std::size_t best = std::numeric_limits<std::size_t>::max();
  for (const auto& [title, length] : lengths) {
    if (length < labelLength || length > best || !canonicallyContains(title, label)) continue;
    if (length < best) shortest.clear();
    best = length;
    shortest.insert(title);
  }
  return shortest;
}

TEST(TabTitleIndexTest, AnswersAsTheRuleDoesOverGeneratedTitlesAndLabels) {
  Generator generate(20260105);
  std::vector<std::vector<std::size_t>> titlePieces;
  for (int i = 0; i < 140; ++i) titlePieces.push_back(generate.pieces(1 + generate.next(8)));
  // Equal lengths, a title one character longer than another, both forms of one title, and
  // titles that share their start.
  titlePieces.push_back({0, 1, 2});
  titlePieces.push_back({1, 0, 2});
  titlePieces.push_back({0, 1, 2, 3});
  titlePieces.push_back({6, 3, 0});
  titlePieces.push_back({7, 3, 0});
  titlePieces.push_back({13, 14, 4, 0});
  titlePieces.push_back({13, 14, 4, 1});
  titlePieces.push_back({13, 14, 4, 0, 1});

  TabTitleCache cache;
  Map entries;
  for (std::size_t i = 0; i < titlePieces.size(); ++i) entries.emplace(join(titlePieces[i]), "u" + std::to_string(i));
  entries.emplace(otherForm(titlePieces.back()), "other form");
  cache = entries;
  std::map<std::string, std::size_t> lengths;
  for (const auto& [title, url] : entries) lengths.emplace(title, characterCount(title));

  // Whole titles, their other form, every cut at piece edges, and texts made up of pieces.
  std::vector<std::string> labels = {"", join({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0})};
  for (const auto& pieces : titlePieces) {
    labels.push_back(otherForm(pieces));
    for (std::size_t from = 0; from < pieces.size(); ++from)
      for (std::size_t to = from + 1; to <= pieces.size(); ++to) labels.push_back(join(pieces, from, to));
  }
  for (int i = 0; i < 300; ++i) labels.push_back(join(generate.pieces(1 + generate.next(3))));

  TabTitleIndex index;
  index.update(cache);
  std::size_t answered = 0;
  for (const auto& label : labels) {
    const auto expected = shortestContaining(lengths, label);
    const auto* found = index.shortestTitleContaining(label);
    if (expected.empty()) {
      EXPECT_EQ(found, nullptr) << "label '" << label << "' matched '" << found->first << "'";
      continue;
    }
    ASSERT_NE(found, nullptr) << "label '" << label << "' matched nothing, expected '" << *expected.begin() << "'";
    EXPECT_TRUE(expected.contains(found->first))
        << "label '" << label << "' matched '" << found->first << "', expected '" << *expected.begin() << "'";
    EXPECT_EQ(found->second, entries.at(found->first));
    ++answered;
  }
  // The table is only worth its cases if most labels have an answer.
  EXPECT_GT(answered, labels.size() / 2);
}

// The URL the index finds for the label once brought in line with the cache.
std::optional<std::string> urlMatching(TabTitleIndex& index, const TabTitleCache& cache, const std::string& label) {
  index.update(cache);
  const auto* found = index.shortestTitleContaining(label);
  return found ? std::optional(found->second) : std::nullopt;
}

TEST(TabTitleIndexTest, FollowsEveryChangeOfTheCache) {
  TabTitleCache cache;
  TabTitleIndex index;
  auto match = [&](const std::string& label) { return urlMatching(index, cache, label); };
  EXPECT_EQ(match("News"), std::nullopt);

  cache = Map{{"World News today", "https://long/"}};
  EXPECT_EQ(match("News"), "https://long/");
  cache.set("News", "https://short/");  // a shorter title arrives with a merge
  EXPECT_EQ(match("News"), "https://short/");
  cache.set("News", "https://moved/");  // the same title at another address
  EXPECT_EQ(match("News"), "https://moved/");
  cache["Ne"] = "https://tiny/";  // too short to contain the label
  cache["Newsy"] = "https://newsy/";
  EXPECT_EQ(match("News"), "https://moved/");
  EXPECT_EQ(match("Ne"), "https://tiny/");

  EXPECT_EQ(cache.eraseIf([](const auto& entry) { return entry.first == "News"; }), 1u);
  EXPECT_EQ(match("News"), "https://newsy/");
  EXPECT_EQ(cache.eraseIf([](const auto&) { return false; }), 0u);
  EXPECT_EQ(match("News"), "https://newsy/");

  cache = Map{{"Caf\u00e9 News", "https://cafe/"}};
  EXPECT_EQ(match("News"), "https://cafe/");
  EXPECT_EQ(match("Newsy"), std::nullopt);
  EXPECT_EQ(match("Cafe\u0301"), "https://cafe/");
  cache.clear();
  EXPECT_EQ(match("News"), std::nullopt);
  EXPECT_TRUE(cache == Map{});
}

// Labels that are no cached title, as Safari's shortened ones, are answered once and then kept:
// the kept answer must follow every change of the cache as a fresh one would.
TEST(TabTitleIndexTest, AKeptAnswerFollowsTheCache) {
  TabTitleCache cache;
  TabTitleIndex index;
  auto match = [&](const std::string& label) { return urlMatching(index, cache, label); };
  const std::string label = "Weather fo";
  cache = Map{{"Weather forecast for Z\u00fcrich", "https://long/"}};
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<std::string> answer;
  };
  const std::vector<Step> steps = {
      {"asked first", [] {}, "https://long/"},
      {"asked again", [] {}, "https://long/"},
      {"its title moved", [&] { cache.set("Weather forecast for Z\u00fcrich", "https://moved/"); }, "https://moved/"},
      {"a shorter title arrives", [&] { cache.set("Weather forum", "https://short/"); }, "https://short/"},
      {"that title goes", [&] { cache.eraseIf([](const auto& e) { return e.first == "Weather forum"; }); },
       "https://moved/"},
      {"many other labels asked meanwhile",
       [&] {
         for (int i = 0; i < 3000; ++i) match("Weather f" + std::to_string(i));
       },
       "https://moved/"},
      {"no title holds it any more", [&] { cache = Map{{"Sunny", "https://sun/"}}; }, std::nullopt},
      {"a title holds it again", [&] { cache["Weather for all"] = "https://all/"; }, "https://all/"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(match(label), step.answer);
  }
}

// Only a new or a dropped title is a change the index must follow; merging what the cache
// already holds, as every steady refresh does, is none.
TEST(TabTitleIndexTest, TitlesVersionMovesOnlyWhenTheTitlesChange) {
  TabTitleCache cache;
  struct Step {
    const char* name;
    void (*change)(TabTitleCache&);
    bool moves;
  };
  const std::vector<Step> steps = {
      {"assignment", [](TabTitleCache& c) { c = Map{{"A", "1"}, {"B", "2"}}; }, true},
      {"merging an equal entry", [](TabTitleCache& c) { c.set("A", "1"); }, false},
      {"merging another address", [](TabTitleCache& c) { c.set("A", "9"); }, false},
      {"merging a new title", [](TabTitleCache& c) { c.set("C", "3"); }, true},
      {"subscript of a known title", [](TabTitleCache& c) { c["B"] = "8"; }, false},
      {"subscript of a new title", [](TabTitleCache& c) { c["D"]; }, true},
      {"erasing nothing", [](TabTitleCache& c) { c.eraseIf([](const auto&) { return false; }); }, false},
      {"erasing one", [](TabTitleCache& c) { c.eraseIf([](const auto& e) { return e.first == "D"; }); }, true},
      {"clearing", [](TabTitleCache& c) { c.clear(); }, true},
      {"clearing an empty cache", [](TabTitleCache& c) { c.clear(); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto before = cache.titlesVersion();
    step.change(cache);
    EXPECT_EQ(cache.titlesVersion() != before, step.moves);
  }
}

}  // namespace
