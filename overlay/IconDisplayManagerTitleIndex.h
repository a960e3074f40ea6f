#pragma once
// The title-to-URL cache and the form the tab matching reads it in. A refresh runs every two
// seconds while the cache mostly stays as it was, so what matching needs of each title (its
// canonical form, its length in characters, its place in length order) is worked out when the
// set of titles changes, not on every refresh.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A dictionary from tab title to page URL that knows when its set of titles changed.
class TabTitleCache {
 public:
  using Map = std::map<std::string, std::string>;
  using key_type = Map::key_type;
  using mapped_type = Map::mapped_type;
  using value_type = Map::value_type;
  using size_type = Map::size_type;
  using iterator = Map::const_iterator;
  using const_iterator = Map::const_iterator;

  TabTitleCache() = default;
  TabTitleCache(const TabTitleCache&) = delete;
  TabTitleCache& operator=(const TabTitleCache&) = delete;

  // Replaces every entry.
  TabTitleCache& operator=(Map entries);
  // Adds the title when missing; the URL may be changed through the reference.
  std::string& operator[](const std::string& title);
  // Adds or replaces one entry.
  void set(const std::string& title, const std::string& url);
  template <class Predicate>
  std::size_t eraseIf(Predicate drop) {
    const std::size_t erased = std::erase_if(entries_, drop);
    if (erased) ++titlesVersion_, ++entriesVersion_;
    return erased;
  }
  void clear();

  const Map& entries() const { return entries_; }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Changes whenever a title is added or removed; a changed URL keeps it.
  std::uint64_t titlesVersion() const { return titlesVersion_; }
  // Changes whenever an entry may have changed, URLs included.
  std::uint64_t entriesVersion() const { return entriesVersion_; }

  friend bool operator==(const TabTitleCache& cache, const Map& entries) { return cache.entries_ == entries; }

 private:
  Map entries_;
  std::uint64_t titlesVersion_ = 0;
  std::uint64_t entriesVersion_ = 0;
};

// The cache's titles prepared for matching tab labels: each title's canonical form and length in
// user-perceived characters, in length order, with a look-up by canonical form and an index of
// the canonical forms' three-byte runs, so a label is checked only against the titles that share
// its rarest run. Of every four runs in a row only the one of least hash is indexed: a label of
// that many runs holds such a window, and every title that contains the label picks the same run
// of it, so the index stays small at no loss.
class TabTitleIndex {
 public:
  // Brings the index in line with the cache; nothing to do when its titles did not change.
  void update(const TabTitleCache& cache);

  // The cache entry of the shortest title, in user-perceived characters, that contains the
  // label with canonically equivalent sequences matching and at character boundaries; among
  // titles of equal length the first in the order a sort by length gives the cache's order.
  // Null when no title contains it (the empty label included).
  const TabTitleCache::value_type* shortestTitleContaining(std::string_view label) const;

 private:
  struct Prepared {
    std::string title;
    std::string canonical;  // empty when the title is already canonical
    std::uint32_t length = 0;
    // The answer for a label equal to this title when it is the first entry of the title's
    // canonical form and length: its place in `entries_` plus one; 0 when there is none.
    std::uint32_t exact = 0;
    std::string_view canonicalForm() const { return canonical.empty() ? std::string_view(title) : canonical; }
  };
  struct Entry {
    const TabTitleCache::value_type* entry;
    std::uint32_t prepared;  // its place in `prepared_`
    std::uint32_t length;
  };
  std::string_view canonicalOf(const Entry& entry) const { return prepared_[entry.prepared].canonicalForm(); }
  static constexpr std::size_t kWindow = 4;
  static constexpr std::uint32_t kBucketBits = 13;
  // The bucket of each window's least run, each bucket once in a row.
  static void eachPickedBucket(std::string_view text, const auto& visit);
  // The first entry of at least `length` characters whose canonical form contains `wanted`.
  const TabTitleCache::value_type* firstContaining(std::string_view wanted, std::uint32_t length) const;
  // The first entry of this canonical form when it has this length: its place plus one, else 0.
  std::uint32_t sameFormAndLength(std::string_view canonical, std::uint32_t length) const;
  // The hash of every look-up by text here; it finds a `std::string` key by a view of it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // A title in the look-up by title: its place in `prepared_` plus one (0 when free) and the
  // upper half of its hash, so most other titles are passed over without reading them.
  struct TitleSlot {
    std::uint32_t position = 0;
    std::uint32_t tag = 0;
  };
  static std::uint32_t tagOf(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }
  static bool occupied(std::uint32_t slot) { return slot != 0; }
  static bool occupied(const TitleSlot& slot) { return slot.position != 0; }
  // The slot for a text of hash `hash` in `slots`: the one that `holds` it, or the free one
  // where it would go.
  template <class Slot, class Holds>
  static std::size_t slotOf(const std::vector<Slot>& slots, std::size_t hash, const Holds& holds);
  std::size_t titleSlotOf(std::string_view title, std::size_t hash) const;
  std::size_t canonicalSlotOf(std::string_view canonical) const;
  void indexRuns();

  bool built_ = false;
  std::uint64_t version_ = 0;
  // Per title in the cache's order, kept over updates so only new titles are worked out.
  std::vector<Prepared> prepared_;
  std::vector<Entry> entries_;
  // Open-addressed look-ups, by hash of the text: each title, and the first entry of each
  // canonical form (its position plus one, 0 when free).
  std::vector<TitleSlot> titleSlots_;
  std::vector<std::uint32_t> canonicalSlots_;
  // Entries whose canonical form has a picked run in bucket b: postings_[starts_[b] ..
  // starts_[b + 1]), ascending, so the first that contains a label is the one the length order
  // puts first.
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> postings_;
  // Per entry, a bit for each bucket it picks (bucket mod 64): a title that contains a label
  // picks every bucket the label picks, so one lacking a bit of the label's needs no search.
  std::vector<std::uint64_t> signatures_;
  // Answers for labels that are no cached title, kept while the titles stay: a tab bar that
  // did not change asks the same of every refresh.
  static constexpr std::size_t kKeptAnswers = 1024;
  mutable std::unordered_map<std::string, const TabTitleCache::value_type*, TextHash, std::equal_to<>> answers_;
};
