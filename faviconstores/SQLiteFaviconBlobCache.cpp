/*
 * Finds an icon in two stages, from key to image ID and from image ID to a decoded image, each
 * with its own memory cache in front of an SQL query. Page addresses and domains share the ID
 * cache and differ only in the fetch they pass to iconForKey. An address without a match of its
 * own falls back to its host, and the ID found that way is cached under the address. The end of
 * the code sets this up for Safari 10's database.
 */
#include "faviconstores/SQLiteFaviconBlobCache.h"

#include <utility>

#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/ProcessWide.h"

namespace {
// Kept in the ID cache for a key that has no icon; fetchImageWithID turns it into null before any
// cache or SQL lookup.
constexpr std::int64_t missMarker = -1;
}

std::shared_ptr<SQLiteFaviconBlobCache> SQLiteFaviconBlobCache::init(
    const std::string& iconCachePath, std::string imageIDByURLQuery,
    std::string imageIDByDomainQuery, std::string imageByIDQuery, bool cacheFetchMisses) {
  auto connection = SQLiteConnection::openReadOnly(iconCachePath);
  if (!connection) return nullptr;
  return std::shared_ptr<SQLiteFaviconBlobCache>(new SQLiteFaviconBlobCache(
      std::move(connection), std::move(imageIDByURLQuery), std::move(imageIDByDomainQuery),
      std::move(imageByIDQuery), cacheFetchMisses));
}

SQLiteFaviconBlobCache::SQLiteFaviconBlobCache(std::unique_ptr<SQLiteConnection> connection,
                                               std::string imageIDByURLQuery,
                                               std::string imageIDByDomainQuery,
                                               std::string imageByIDQuery, bool cacheFetchMisses)
    : connection_(std::move(connection)),
      imageIDByURLQuery_(std::move(imageIDByURLQuery)),
      imageIDByDomainQuery_(std::move(imageIDByDomainQuery)),
      imageByIDQuery_(std::move(imageByIDQuery)),
      cacheFetchMisses_(cacheFetchMisses) {
  // Each ID entry costs 1, so this allows about 100000 keys. Images cost their area: at 32 by 32,
  // or 1024 each, the limit below holds about 9765 of them.
  domainAndURLToImageIDCache_.setTotalCostLimit(100000);
  imageIDToImageCache_.setTotalCostLimit(10000000);
}

template <class FetchID>
std::shared_ptr<NSImage> SQLiteFaviconBlobCache::iconForKey(const std::string& key, FetchID&& fetch) {
  return favicon_lookup::iconThroughIDCache(
      domainAndURLToImageIDCache_, key, missMarker, cacheFetchMisses_, fetch,
      [this](const auto& imageID) { return fetchImageWithID(imageID); });
}

std::shared_ptr<NSImage> SQLiteFaviconBlobCache::iconForURL(const std::string& url,
                                                            bool urlIsAlreadyEscaped) {
  // The key is the address as passed; escaping happens only inside the fetch, on a cache miss.
  return iconForKey(url, [&] { return fetchImageIDForURL(url, urlIsAlreadyEscaped); });
}

std::shared_ptr<NSImage> SQLiteFaviconBlobCache::iconForDomain(const std::string& domain) {
  return iconForKey(domain, [&] { return fetchImageIDForDomain(domain); });
}


std::optional<std::int64_t> SQLiteFaviconBlobCache::fetchImageIDForURL(const std::string& url,
                                                                       bool urlIsAlreadyEscaped) {
  const std::string bound = favicon_lookup::boundURL(url, urlIsAlreadyEscaped);
  // `bound` is handed over as a view, so it must outlive this call. Rows whose first column is not
  // an integer are skipped.
  auto imageID =
      firstColumnValue(*connection_, imageIDByURLQuery_, {bound}, SQLITE_INTEGER,
                       [](SQLiteStatement& row) { return std::optional(row.columnInt64(0)); });
  if (imageID) return imageID;
  // The host comes from the address as passed, and gets no ID-cache entry of its own.
  auto host = favicon_lookup::fallbackHost(url);
  if (!host) return std::nullopt;
  return fetchImageIDForDomain(*host);
}

std::optional<std::int64_t> SQLiteFaviconBlobCache::fetchImageIDForDomain(
    const std::string& domain) {
  const auto [httpsPattern, httpPattern] = favicon_lookup::hostPatterns(domain);
  return firstColumnValue(*connection_, imageIDByDomainQuery_, {httpsPattern, httpPattern},
                          SQLITE_INTEGER,
                          [](SQLiteStatement& row) { return std::optional(row.columnInt64(0)); });
}

std::shared_ptr<NSImage> SQLiteFaviconBlobCache::fetchImageWithID(std::int64_t imageID) {
  if (imageID == missMarker) return nullptr;
  if (auto cached = imageIDToImageCache_.objectForKey(imageID)) return *cached;
  // A blob that makes no image is passed over like a NULL.
  auto image =
      firstColumnValue(*connection_, imageByIDQuery_, {imageID}, SQLITE_BLOB,
                       [](SQLiteStatement& row) -> std::optional<std::shared_ptr<NSImage>> {
                         auto decoded = NSImage::initWithData(row.columnBlob(0));
                         // An empty optional tells firstColumnValue to go on to the next row. A
                         // null pointer returned as a value would count as found and be
                         // dereferenced for its cost below.
                         if (!decoded) return std::nullopt;
                         return decoded;
                       });
  // A failed load is not remembered: the ID stays cached, but the next call runs the image query
  // again.
  if (!image) return nullptr;
  imageIDToImageCache_.setObject(*image, imageID, favicon_lookup::imageCost(**image));
  return *image;
}

namespace {
struct Safari10FaviconCacheTag;
}

std::shared_ptr<FaviconCache> safari10FaviconCache() {
  return processWide<Safari10FaviconCacheTag>([]() -> std::shared_ptr<FaviconCache> {
    auto libraries =
        NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    if (libraries.empty()) return nullptr;
    // The final `true` keeps misses, so a key without an icon is not queried again while its
    // marker stays cached. Among several addresses matching a host pattern, the shortest wins,
    // then the first in text order.
    return SQLiteFaviconBlobCache::init(
        stringByAppendingPathComponent(libraries.front(), "Safari/WebpageIcons.db"),
        "SELECT iconID FROM PageURL WHERE url == ? ORDER BY length(url), url ASC LIMIT 1",
        "SELECT iconID FROM PageURL WHERE url GLOB ? OR url GLOB ? ORDER BY length(url), url ASC "
        "LIMIT 1",
        "SELECT data FROM IconData WHERE iconID == ? ORDER BY length(data) DESC LIMIT 1", true);
  });
}
