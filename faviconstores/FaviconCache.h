#pragma once
// A favicon store: Safari's own icons for a page address or a host, read-only. The display
// managers ask their stores in order; the first image wins.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/NSCache.h"
#include "platform/graphics/NSImage.h"

class FaviconCache {
 public:
  FaviconCache() = default;
  FaviconCache(const FaviconCache&) = delete;
  FaviconCache& operator=(const FaviconCache&) = delete;
  virtual ~FaviconCache() = default;

  // `urlIsAlreadyEscaped`: the caller has written every "*" of `url` as "[*]" already.
  virtual std::shared_ptr<NSImage> iconForURL(const std::string& url, bool urlIsAlreadyEscaped) = 0;
  virtual std::shared_ptr<NSImage> iconForDomain(const std::string& domain) = 0;
};

// The lookup-key rules every store keeps.
namespace favicon_lookup {

// The page address as it is bound: every "*" written "[*]" unless the caller did that already.
std::string boundURL(const std::string& url, bool urlIsAlreadyEscaped);

// The host for the fallback lookup, parsed from the address exactly as the caller passed it;
// nothing when it does not parse or has no host.
std::optional<std::string> fallbackHost(const std::string& url);

// The GLOB patterns for a host, in binding order: "https://" + host + "*", "http://" + host + "*".
std::pair<std::string, std::string> hostPatterns(const std::string& host);

// An image-cache entry's cost: its area in points, truncated, at least 1.
std::size_t imageCost(const NSImage& image);


// The ID-cache step every store takes before its image lookup: a cached identifier (or the miss
// marker) answers without SQL; a fetched identifier stays cached whether or not its image loads;
// a miss is kept, as the marker, only by a store that caches misses.
template <class ImageID, class FetchID, class FetchImage>
std::shared_ptr<NSImage> iconThroughIDCache(NSCache<std::string, ImageID>& idCache,
                                            const std::string& key, const ImageID& missMarker,
                                            bool cacheFetchMisses, FetchID&& fetchID,
                                            FetchImage&& fetchImageWithID) {
  if (auto cached = idCache.objectForKey(key)) return fetchImageWithID(*cached);
  std::optional<ImageID> imageID = fetchID();
  if (!imageID) {
    if (cacheFetchMisses) idCache.setObject(missMarker, key, 1);
    return nullptr;
  }
  idCache.setObject(*imageID, key, 1);
  return fetchImageWithID(*imageID);
}

}  // namespace favicon_lookup
