#pragma once
// A favicon store over one SQLite database that holds the icons as blobs (Safari 10's
// WebpageIcons.db), driven by three statements given at construction, with an ID cache and an
// image cache in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "faviconstores/FaviconCache.h"
#include "faviconstores/SQLiteDatabase.h"
#include "platform/foundation/NSCache.h"

class SQLiteFaviconBlobCache final : public FaviconCache {
 public:
  // `imageIDByURLQuery` binds one text, the page address; `imageIDByDomainQuery` two texts, the
  // host patterns; `imageByIDQuery` one integer, the image ID. Nothing when the database cannot
  // be opened read-only.
  static std::shared_ptr<SQLiteFaviconBlobCache> init(const std::string& iconCachePath,
                                                      std::string imageIDByURLQuery,
                                                      std::string imageIDByDomainQuery,
                                                      std::string imageByIDQuery,
                                                      bool cacheFetchMisses);

  std::shared_ptr<NSImage> iconForURL(const std::string& url, bool urlIsAlreadyEscaped) override;
  std::shared_ptr<NSImage> iconForDomain(const std::string& domain) override;

  void traceStatementsForTesting(std::function<void(std::string_view sql)> onStatement) {
    connection_->traceStatements(std::move(onStatement));
  }

 private:
  SQLiteFaviconBlobCache(std::unique_ptr<SQLiteConnection> connection,
                         std::string imageIDByURLQuery, std::string imageIDByDomainQuery,
                         std::string imageByIDQuery, bool cacheFetchMisses);

  std::optional<std::int64_t> fetchImageIDForURL(const std::string& url, bool urlIsAlreadyEscaped);
  std::optional<std::int64_t> fetchImageIDForDomain(const std::string& domain);
  std::shared_ptr<NSImage> fetchImageWithID(std::int64_t imageID);
  // The lookup both public operations share: the ID cache, then `fetch` on a miss.
  template <class FetchID>
  std::shared_ptr<NSImage> iconForKey(const std::string& key, FetchID&& fetch);

  NSCache<std::string, std::int64_t> domainAndURLToImageIDCache_;
  NSCache<std::int64_t, std::shared_ptr<NSImage>> imageIDToImageCache_;
  std::unique_ptr<SQLiteConnection> connection_;
  std::string imageIDByURLQuery_;
  std::string imageIDByDomainQuery_;
  std::string imageByIDQuery_;
  bool cacheFetchMisses_;
};

// The process-wide Safari 10 store over ~/Library/Safari/WebpageIcons.db, decided at its first
// use in each launch; null when the database is missing.
std::shared_ptr<FaviconCache> safari10FaviconCache();
