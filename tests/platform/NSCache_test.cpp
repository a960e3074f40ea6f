/*
 * Checks a cache that adds up the costs of its entries and, once the total passes the limit, drops
 * the least recently used first. Reading an entry counts as using it, so the order of the checks
 * is part of each test. Caches can be emptied one by one, or all together through their common
 * base.
 */
#include "platform/foundation/NSCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Cache = NSCache<std::string, int>;

// More than a question: the lookup counts as a use and makes the key the most recent one.
bool holds(Cache& cache, const std::string& key) { return cache.objectForKey(key).has_value(); }

TEST(NSCacheTest, KeepsWhatWasSetUntilTheLimitIsPassed) {
  Cache cache;
  EXPECT_EQ(cache.totalCostLimit(), 0u);
  EXPECT_FALSE(cache.objectForKey("a"));
  cache.setObject(1, "a", 1000);
  cache.setObject(2, "b", 1000);
  EXPECT_EQ(cache.objectForKey("a"), 1);  // no limit: nothing goes
  EXPECT_EQ(cache.objectForKey("b"), 2);
  cache.setObject(3, "a", 1000);
  EXPECT_EQ(cache.objectForKey("a"), 3);  // a second set replaces
}

TEST(NSCacheTest, EvictsTheLeastRecentlyUsedWhenTheTotalPassesTheLimit) {
  Cache cache;
  cache.setTotalCostLimit(10);
  cache.setObject(1, "a", 4);
  cache.setObject(2, "b", 4);
  EXPECT_TRUE(holds(cache, "a"));  // a is now more recent than b
  cache.setObject(3, "c", 2);      // exactly at the limit: nothing goes
  // Reading b, a and c in this order leaves b as the oldest again.
  EXPECT_TRUE(holds(cache, "b"));
  EXPECT_TRUE(holds(cache, "a"));
  EXPECT_TRUE(holds(cache, "c"));
  cache.setObject(4, "d", 3);  // 13: the least recently used, b, goes
  // Without b the total falls from 13 to 9, so eviction stops there and the other three stay.
  EXPECT_FALSE(holds(cache, "b"));
  EXPECT_TRUE(holds(cache, "a"));
  EXPECT_TRUE(holds(cache, "c"));
  EXPECT_TRUE(holds(cache, "d"));
}

TEST(NSCacheTest, ReplacingAnEntryCountsOnlyItsNewCost) {
  Cache cache;
  cache.setTotalCostLimit(10);
  cache.setObject(1, "a", 6);
  cache.setObject(2, "a", 6);
  cache.setObject(3, "b", 4);  // 10 when the old cost is no longer counted
  EXPECT_EQ(cache.objectForKey("a"), 2);
  EXPECT_EQ(cache.objectForKey("b"), 3);
}

TEST(NSCacheTest, LoweringTheLimitEvictsOldestFirst) {
  Cache cache;
  cache.setObject(1, "a", 5);
  cache.setObject(2, "b", 5);
  cache.setObject(3, "c", 5);
  // The total is 15, so the new limit acts at once and not at the next set. Dropping a leaves
  // exactly 10, which is allowed.
  cache.setTotalCostLimit(10);
  EXPECT_FALSE(holds(cache, "a"));
  EXPECT_TRUE(holds(cache, "b"));
  EXPECT_TRUE(holds(cache, "c"));
}

TEST(NSCacheTest, EntriesDroppedForTestingNoLongerCount) {
  Cache cache;
  // Shows that emptying one cache leaves others alone, whereas the static call at the end reaches
  // both.
  NSCache<long, std::string> other;
  cache.setTotalCostLimit(10);
  cache.setObject(1, "a", 5);
  cache.setObject(2, "b", 5);
  other.setObject("x", 7, 1);

  cache.evictObjectForTesting("a");
  cache.evictObjectForTesting("missing");
  EXPECT_FALSE(holds(cache, "a"));
  cache.setObject(3, "c", 5);  // a's cost is gone, so b stays
  EXPECT_TRUE(holds(cache, "b"));

  cache.evictAllForTesting();
  EXPECT_FALSE(holds(cache, "b"));
  EXPECT_TRUE(other.objectForKey(7));
  // A cost of 10 fits only if the emptied cache counts from zero again.
  cache.setObject(4, "d", 10);
  EXPECT_TRUE(holds(cache, "d"));

  NSCacheBase::evictAllCachesForTesting();
  EXPECT_FALSE(holds(cache, "d"));
  EXPECT_FALSE(other.objectForKey(7));
}

}  // namespace
