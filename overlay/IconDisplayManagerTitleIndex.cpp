#include "overlay/IconDisplayManagerTitleIndex.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/foundation/CanonicalMatching.h"
#include "platform/foundation/Graphemes.h"

TabTitleCache& TabTitleCache::operator=(Map entries) {
  entries_ = std::move(entries);
  ++titlesVersion_;
  ++entriesVersion_;
  return *this;
}

std::string& TabTitleCache::operator[](const std::string& title) {
  auto [at, added] = entries_.try_emplace(title);
  if (added) ++titlesVersion_;
  // The caller may change the URL through the reference.
  ++entriesVersion_;
  return at->second;
}

void TabTitleCache::set(const std::string& title, const std::string& url) {
  auto [at, added] = entries_.try_emplace(title, url);
  if (added) {
    ++titlesVersion_;
  } else if (at->second != url) {
    at->second = url;
  } else {
    return;
  }
  ++entriesVersion_;
}

void TabTitleCache::clear() {
  if (entries_.empty()) return;
  entries_.clear();
  ++titlesVersion_;
  ++entriesVersion_;
}

namespace {

std::uint64_t signatureBit(std::uint32_t bucket) { return std::uint64_t{1} << (bucket & 63); }

std::uint32_t runHash(const char* run) {
  const std::uint32_t bytes = static_cast<unsigned char>(run[0]) | static_cast<unsigned char>(run[1]) << 8 |
                              static_cast<unsigned char>(run[2]) << 16;
  return bytes * 2654435761u;
}

}  // namespace

void TabTitleIndex::eachPickedBucket(std::string_view text, const auto& visit) {
  if (text.size() < kWindow + 2) return;
  const std::size_t runs = text.size() - 2;
  std::uint32_t last = UINT32_MAX;
  for (std::size_t window = 0; window + kWindow <= runs; ++window) {
    std::uint32_t least = runHash(text.data() + window);
    for (std::size_t at = window + 1; at < window + kWindow; ++at) least = std::min(least, runHash(text.data() + at));
    const std::uint32_t bucket = least >> (32 - kBucketBits);
    if (bucket == last) continue;
    last = bucket;
    visit(bucket);
  }
}

void TabTitleIndex::update(const TabTitleCache& cache) {
  if (built_ && version_ == cache.titlesVersion()) return;
  built_ = true;
  version_ = cache.titlesVersion();
  answers_.clear();

  // Both in title order: one walk keeps what is known and works out the new titles.
  std::vector<Prepared> prepared;
  prepared.reserve(cache.size());
  auto known = prepared_.begin();
  for (const auto& [title, url] : cache) {
    while (known != prepared_.end() && known->title < title) ++known;
    if (known != prepared_.end() && known->title == title) {
      prepared.push_back(std::move(*known++));
      continue;
    }
    std::string canonical = canonicalForm(title);
    if (canonical == title) canonical.clear();
    prepared.push_back({title, std::move(canonical), static_cast<std::uint32_t>(characterCount(title))});
  }
  prepared_ = std::move(prepared);

  entries_.clear();
  entries_.reserve(cache.size());
  std::uint32_t position = 0;
  for (const auto& entry : cache) {
    entries_.push_back({&entry, position, prepared_[position].length});
    ++position;
  }
  // The same sort of the same sequence as ever, so titles of equal length keep their order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.length < b.length; });

  // At most two thirds full, so a look-up probes a slot or two.
  std::size_t slots = 4;
  while (slots < entries_.size() + entries_.size() / 2) slots *= 2;
  canonicalSlots_.assign(slots, 0);
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    auto& slot = canonicalSlots_[canonicalSlotOf(canonicalOf(entries_[i]))];
    if (!slot) slot = i + 1;
  }
  titleSlots_.assign(slots, TitleSlot{});
  for (std::uint32_t i = 0; i < prepared_.size(); ++i) {
    Prepared& title = prepared_[i];
    title.exact = sameFormAndLength(title.canonicalForm(), title.length);
    const std::size_t hash = TextHash{}(title.title);
    titleSlots_[titleSlotOf(title.title, hash)] = {i + 1, tagOf(hash)};
  }
  indexRuns();
}

std::uint32_t TabTitleIndex::sameFormAndLength(std::string_view canonical, std::uint32_t length) const {
  // A title equal to the label and of its length is a shortest containing title: any other
  // title of that length containing it is equal to it too, and the look-up keeps the first.
  const std::uint32_t same = canonicalSlots_[canonicalSlotOf(canonical)];
  return same && entries_[same - 1].length == length ? same : 0;
}

template <class Slot, class Holds>
std::size_t TabTitleIndex::slotOf(const std::vector<Slot>& slots, std::size_t hash, const Holds& holds) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (!occupied(slots[slot]) || holds(slots[slot])) return slot;
  }
}

std::size_t TabTitleIndex::titleSlotOf(std::string_view title, std::size_t hash) const {
  return slotOf(titleSlots_, hash, [&](const TitleSlot& slot) {
    return slot.tag == tagOf(hash) && prepared_[slot.position - 1].title == title;
  });
}

std::size_t TabTitleIndex::canonicalSlotOf(std::string_view canonical) const {
  return slotOf(canonicalSlots_, TextHash{}(canonical),
                [&](std::uint32_t slot) { return canonicalOf(entries_[slot - 1]) == canonical; });
}

void TabTitleIndex::indexRuns() {
  const std::size_t buckets = std::size_t{1} << kBucketBits;
  // Each entry goes into a bucket once however often it picks it.
  std::vector<std::uint32_t> lastEntry(buckets, UINT32_MAX);
  starts_.assign(buckets + 1, 0);
  signatures_.assign(entries_.size(), 0);
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    eachPickedBucket(canonicalOf(entries_[i]), [&](std::uint32_t b) {
      signatures_[i] |= signatureBit(b);
      if (lastEntry[b] == i) return;
      lastEntry[b] = i;
      ++starts_[b + 1];
    });
  }
  for (std::size_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
  postings_.assign(starts_.back(), 0);
  postings_.shrink_to_fit();
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  std::fill(lastEntry.begin(), lastEntry.end(), UINT32_MAX);
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    eachPickedBucket(canonicalOf(entries_[i]), [&](std::uint32_t b) {
      if (lastEntry[b] == i) return;
      lastEntry[b] = i;
      postings_[next[b]++] = i;
    });
  }
}

const TabTitleCache::value_type* TabTitleIndex::firstContaining(std::string_view wanted, std::uint32_t length) const {
  const auto from = static_cast<std::size_t>(
      std::lower_bound(entries_.begin(), entries_.end(), length, [](const Entry& e, std::uint32_t n) { return e.length < n; }) -
      entries_.begin());
  // Every title that contains the label picks each of the label's picked runs, the rarest one
  // included; a label too short for a window is looked for in every title long enough.
  std::uint32_t rarest = UINT32_MAX;
  std::uint64_t signature = 0;
  eachPickedBucket(wanted, [&](std::uint32_t b) {
    signature |= signatureBit(b);
    if (rarest == UINT32_MAX || starts_[b + 1] - starts_[b] < starts_[rarest + 1] - starts_[rarest]) rarest = b;
  });
  if (rarest == UINT32_MAX) {
    for (std::size_t i = from; i < entries_.size(); ++i)
      if (canonicalFormContains(canonicalOf(entries_[i]), wanted)) return entries_[i].entry;
    return nullptr;
  }
  const auto first = postings_.begin() + starts_[rarest], last = postings_.begin() + starts_[rarest + 1];
  for (auto it = std::lower_bound(first, last, static_cast<std::uint32_t>(from)); it != last; ++it)
    if ((signatures_[*it] & signature) == signature && canonicalFormContains(canonicalOf(entries_[*it]), wanted))
      return entries_[*it].entry;
  return nullptr;
}

const TabTitleCache::value_type* TabTitleIndex::shortestTitleContaining(std::string_view label) const {
  if (label.empty() || entries_.empty()) return nullptr;
  // A label that is a cached title, as most are, was worked out with it.
  if (const TitleSlot& known = titleSlots_[titleSlotOf(label, TextHash{}(label))]; occupied(known)) {
    const Prepared& title = prepared_[known.position - 1];
    if (title.exact) return entries_[title.exact - 1].entry;
    return firstContaining(title.canonicalForm(), title.length);
  }
  // Any other label is worked out once while the titles stay.
  if (auto answered = answers_.find(label); answered != answers_.end()) return answered->second;
  const std::string wanted = canonicalForm(label);
  const auto length = static_cast<std::uint32_t>(characterCount(label));
  const std::uint32_t same = sameFormAndLength(wanted, length);
  const auto* answer = same ? entries_[same - 1].entry : firstContaining(wanted, length);
  if (answers_.size() >= kKeptAnswers) answers_.clear();
  answers_.emplace(label, answer);
  return answer;
}
