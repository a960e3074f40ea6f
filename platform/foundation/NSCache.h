#pragma once
// An evicting in-memory cache, as NSCache: entries carry a cost, and when the summed cost passes
// the total cost limit the least recently used entries go. The platform may drop entries at any
// other moment too; the testing hooks let tests do that whenever they like.

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

class NSCacheBase {
 public:
  NSCacheBase(const NSCacheBase&) = delete;
  NSCacheBase& operator=(const NSCacheBase&) = delete;

  // Empties every cache alive in the process, as the platform may under memory pressure.
  static void evictAllCachesForTesting();
  virtual void evictAllForTesting() = 0;

 protected:
  NSCacheBase();
  virtual ~NSCacheBase();
};

template <class Key, class Value, class Hash = std::hash<Key>>
class NSCache final : public NSCacheBase {
 public:
  NSCache() = default;

  // Counts as a use: the entry becomes the most recently used.
  std::optional<Value> objectForKey(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->value;
  }

  void setObject(Value value, const Key& key, std::size_t cost) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      totalCost_ -= it->second->cost;
      it->second->value = std::move(value);
      it->second->cost = cost;
      entries_.splice(entries_.begin(), entries_, it->second);
    } else {
      entries_.push_front(Entry{key, std::move(value), cost});
      index_.emplace(key, entries_.begin());
    }
    totalCost_ += cost;
    evictToLimit();
  }

  // 0 means no limit.
  std::size_t totalCostLimit() const { return totalCostLimit_; }
  void setTotalCostLimit(std::size_t limit) {
    totalCostLimit_ = limit;
    evictToLimit();
  }

  void evictObjectForTesting(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    erase(it->second);
  }
  void evictAllForTesting() override {
    index_.clear();
    entries_.clear();
    totalCost_ = 0;
  }

 private:
  struct Entry {
    Key key;
    Value value;
    std::size_t cost;
  };
  using Iterator = typename std::list<Entry>::iterator;

  void evictToLimit() {
    while (totalCostLimit_ != 0 && totalCost_ > totalCostLimit_ && !entries_.empty()) {
      erase(std::prev(entries_.end()));
    }
  }
  void erase(Iterator entry) {
    totalCost_ -= entry->cost;
    index_.erase(entry->key);
    entries_.erase(entry);
  }

  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<Key, Iterator, Hash> index_;
  std::size_t totalCost_ = 0;
  std::size_t totalCostLimit_ = 0;
};
