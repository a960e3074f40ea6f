#include "overlay/IconDisplayManagerTitleIndex.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/CanonicalMatching.h"
#include "platform/foundation/Graphemes.h"

TabTitleCache& TabTitleCache::operator=(Map entries) {
  entries_ = std::move(entries);
  ++titlesVersion_;
  return *this;
}

std::string& TabTitleCache::operator[](const std::string& title) {
  auto [at, added] = entries_.try_emplace(title);
  if (added) ++titlesVersion_;
  return at->second;
}

void TabTitleCache::set(const std::string& title, const std::string& url) { (*this)[title] = url; }

void TabTitleCache::clear() {
  if (entries_.empty()) return;
  entries_.clear();
  ++titlesVersion_;
}

std::uint32_t TabTitleIndex::bucket(const char* run) {
  const std::uint32_t bytes = static_cast<unsigned char>(run[0]) | static_cast<unsigned char>(run[1]) << 8 |
                              static_cast<unsigned char>(run[2]) << 16;
  return (bytes * 2654435761u) >> (32 - kBucketBits);
}

void TabTitleIndex::update(const TabTitleCache& cache) {
  if (built_ && version_ == cache.titlesVersion()) return;
  built_ = true;
  version_ = cache.titlesVersion();

  PreparedTitles prepared;
  prepared.reserve(cache.size());
  for (const auto& [title, url] : cache) {
    if (auto known = prepared_.extract(title)) {
      prepared.insert(std::move(known));
      continue;
    }
    std::string canonical = canonicalForm(title);
    if (canonical == title) canonical.clear();
    prepared.emplace(title, Prepared{std::move(canonical), static_cast<std::uint32_t>(characterCount(title))});
  }
  prepared_ = std::move(prepared);

  entries_.clear();
  entries_.reserve(cache.size());
  for (const auto& entry : cache) {
    const auto& [title, form] = *prepared_.find(entry.first);
    entries_.push_back({&entry, form.canonical.empty() ? std::string_view(title) : form.canonical, form.length});
  }
  // The same sort of the same sequence as ever, so titles of equal length keep their order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.length < b.length; });

  firstByCanonical_.clear();
  firstByCanonical_.reserve(entries_.size());
  for (std::uint32_t i = 0; i < entries_.size(); ++i) firstByCanonical_.emplace(entries_[i].canonical, i);
  indexRuns();
}

void TabTitleIndex::indexRuns() {
  const std::size_t buckets = std::size_t{1} << kBucketBits;
  // Each entry goes into a bucket once however often its runs land there.
  std::vector<std::uint32_t> lastEntry(buckets, UINT32_MAX);
  std::vector<std::uint32_t> counts(buckets + 1, 0);
  auto eachBucket = [&](auto visit) {
    std::fill(lastEntry.begin(), lastEntry.end(), UINT32_MAX);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
      const std::string_view text = entries_[i].canonical;
      for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
        const std::uint32_t b = bucket(text.data() + at);
        if (lastEntry[b] == i) continue;
        lastEntry[b] = i;
        visit(b, i);
      }
    }
  };
  eachBucket([&](std::uint32_t b, std::uint32_t) { ++counts[b + 1]; });
  for (std::size_t b = 0; b < buckets; ++b) counts[b + 1] += counts[b];
  starts_ = counts;
  postings_.assign(starts_.back(), 0);
  eachBucket([&](std::uint32_t b, std::uint32_t i) { postings_[counts[b]++] = i; });
}

const TabTitleCache::value_type* TabTitleIndex::firstContaining(std::size_t from, std::string_view wanted) const {
  if (wanted.size() < 3) {
    for (std::size_t i = from; i < entries_.size(); ++i)
      if (canonicalFormContains(entries_[i].canonical, wanted)) return entries_[i].entry;
    return nullptr;
  }
  // Every title that contains the label holds each of its runs, the rarest one included.
  std::uint32_t rarest = bucket(wanted.data());
  for (std::size_t at = 1; at + 3 <= wanted.size(); ++at) {
    const std::uint32_t b = bucket(wanted.data() + at);
    if (starts_[b + 1] - starts_[b] < starts_[rarest + 1] - starts_[rarest]) rarest = b;
  }
  const auto first = postings_.begin() + starts_[rarest], last = postings_.begin() + starts_[rarest + 1];
  for (auto it = std::lower_bound(first, last, static_cast<std::uint32_t>(from)); it != last; ++it)
    if (canonicalFormContains(entries_[*it].canonical, wanted)) return entries_[*it].entry;
  return nullptr;
}

const TabTitleCache::value_type* TabTitleIndex::shortestTitleContaining(std::string_view label) const {
  if (label.empty() || entries_.empty()) return nullptr;
  // A label that is a cached title, as most are, was worked out with it.
  std::string canonicalLabel;
  std::string_view wanted;
  std::uint32_t length;
  if (auto known = prepared_.find(label); known != prepared_.end()) {
    wanted = known->second.canonical.empty() ? std::string_view(known->first) : known->second.canonical;
    length = known->second.length;
  } else {
    canonicalLabel = canonicalForm(label);
    wanted = canonicalLabel;
    length = static_cast<std::uint32_t>(characterCount(label));
  }
  // A title equal to the label and of its length is a shortest containing title: any other
  // title of that length containing it is equal to it too, and the look-up keeps the first.
  if (auto same = firstByCanonical_.find(wanted);
      same != firstByCanonical_.end() && entries_[same->second].length == length) {
    return entries_[same->second].entry;
  }
  const auto from = std::lower_bound(entries_.begin(), entries_.end(), length,
                                     [](const Entry& e, std::uint32_t n) { return e.length < n; });
  return firstContaining(static_cast<std::size_t>(from - entries_.begin()), wanted);
}
