#include "platform/foundation/NSCache.h"

#include <unordered_set>
#include <vector>

namespace {
std::unordered_set<NSCacheBase*>& liveCaches() {
  // Never destroyed: a cache held by a static object may outlive any function-local static.
  static auto* caches = new std::unordered_set<NSCacheBase*>;
  return *caches;
}
}  // namespace

NSCacheBase::NSCacheBase() { liveCaches().insert(this); }

NSCacheBase::~NSCacheBase() { liveCaches().erase(this); }

void NSCacheBase::evictAllCachesForTesting() {
  for (NSCacheBase* cache : std::vector<NSCacheBase*>(liveCaches().begin(), liveCaches().end())) {
    cache->evictAllForTesting();
  }
}
