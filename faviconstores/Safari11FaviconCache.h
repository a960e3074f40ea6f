#pragma once
// The favicon store of Safari 11 and later: favicons.db maps page addresses to icon identifiers,
// and each icon is a file of its own in the icon folder, named by the MD5 of its identifier.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "faviconstores/FaviconCache.h"
#include "faviconstores/SQLiteDatabase.h"
#include "platform/foundation/NSCache.h"

class Safari11FaviconCache final : public FaviconCache {
 public:
  std::shared_ptr<NSImage> iconForURL(const std::string& url, bool urlIsAlreadyEscaped) override;
  std::shared_ptr<NSImage> iconForURL(const std::string& url) { return iconForURL(url, false); }
  std::shared_ptr<NSImage> iconForDomain(const std::string& domain) override;

  void traceStatementsForTesting(std::function<void(std::string_view sql)> onStatement) {
    safariDB_->traceStatements(std::move(onStatement));
  }

 private:
  friend std::shared_ptr<Safari11FaviconCache> safari11FaviconCache();
  friend std::shared_ptr<Safari11FaviconCache> safari11TechnologyPreviewFaviconCache();

  // Nothing when "<safariDataPath>/Favicon Cache/favicons.db" cannot be opened read-only or
  // nothing exists at the icon folder "<safariDataPath>/Favicon Cache/favicons/".
  static std::shared_ptr<Safari11FaviconCache> init(const std::string& safariDataPath,
                                                    bool cacheFetchMisses);
  Safari11FaviconCache(std::unique_ptr<SQLiteConnection> safariDB, std::string iconFolderPath,
                       bool cacheFetchMisses);

  std::optional<std::string> fetchImageIDForURL(const std::string& url, bool urlIsAlreadyEscaped);
  std::optional<std::string> fetchImageIDForDomain(const std::string& domain);
  std::shared_ptr<NSImage> fetchImageWithID(const std::string& imageID);
  // The lookup both public operations share: the ID cache, then `fetch` on a miss.
  template <class FetchID>
  std::shared_ptr<NSImage> iconForKey(const std::string& key, FetchID&& fetch);

  NSCache<std::string, std::string> domainAndURLToImageIDCache_;
  NSCache<std::string, std::shared_ptr<NSImage>> imageIDToImageCache_;
  std::unique_ptr<SQLiteConnection> safariDB_;
  std::string safariImageIDByURLQuery_;
  std::string safariImageIDByDomainQuery_;
  std::string iconFolderPath_;
  bool cacheFetchMisses_;
};

// The 16-byte MD5 digest of the text's UTF-8 bytes; nothing when the text is not valid UTF-8 or
// is 2^32 bytes long or longer.
std::optional<std::array<std::uint8_t, 16>> md5(std::string_view text);

// Two lower-case hexadecimal characters per byte, no separator.
std::string hexEncodedString(std::span<const std::uint8_t> bytes);

// The process-wide Safari 11 stores under ~/Library/Safari and ~/Library/SafariTechnologyPreview,
// decided at their first use in each launch; null when the database or icon folder is missing.
std::shared_ptr<Safari11FaviconCache> safari11FaviconCache();
std::shared_ptr<Safari11FaviconCache> safari11TechnologyPreviewFaviconCache();
