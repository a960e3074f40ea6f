/*
 * Looks up icons that Safari 11 keeps as separate files, with a database that maps page addresses
 * to text identifiers. A key is resolved to an identifier through the ID cache or SQL, falling
 * back from an address to its host; the identifier's MD5 digest then gives the name of the image
 * file. Decoded images are cached by identifier. The two functions at the end build stores for
 * Safari and its Technology Preview, which differ in their folder under Library.
 */
#include "faviconstores/Safari11FaviconCache.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/crypto/CommonDigest.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/foundation/UTF8Repair.h"

namespace {

// The empty identifier: looked up, found nothing.
const std::string missMarker;

// Gives a value for every row it is handed, so the first row with text in column 0 ends the
// search.
std::optional<std::string> textOfColumn0(SQLiteStatement& row) { return row.columnText(0); }

}  // namespace

std::shared_ptr<Safari11FaviconCache> Safari11FaviconCache::init(const std::string& safariDataPath,
                                                                 bool cacheFetchMisses) {
  auto safariDB = SQLiteConnection::openReadOnly(safariDataPath + "/Favicon Cache/favicons.db");
  if (!safariDB) return nullptr;
  // The closing slash matters: fetchImageWithID appends the bare file name to this path.
  std::string iconFolderPath = safariDataPath + "/Favicon Cache/favicons/";
  // Without the icon folder no identifier could lead to an image, so no store is made even though
  // the database opened.
  if (!NSFileManager::defaultManager().fileExistsAtPath(iconFolderPath)) return nullptr;
  return std::shared_ptr<Safari11FaviconCache>(
      new Safari11FaviconCache(std::move(safariDB), std::move(iconFolderPath), cacheFetchMisses));
}

Safari11FaviconCache::Safari11FaviconCache(std::unique_ptr<SQLiteConnection> safariDB,
                                           std::string iconFolderPath, bool cacheFetchMisses)
    : safariDB_(std::move(safariDB)),
      safariImageIDByURLQuery_(
          "SELECT uuid FROM page_url WHERE url == ? OR url == ? ORDER BY length(url), url ASC "
          "LIMIT 1"),
      safariImageIDByDomainQuery_(
          "SELECT uuid FROM page_url WHERE url GLOB ? OR url GLOB ? ORDER BY length(url), url ASC "
          "LIMIT 1"),
      iconFolderPath_(std::move(iconFolderPath)),
      cacheFetchMisses_(cacheFetchMisses) {
  // Counted in entries, as each identifier costs 1, while the image limit below counts area: a 64
  // by 64 icon takes 4096 of it.
  domainAndURLToImageIDCache_.setTotalCostLimit(100000);
  imageIDToImageCache_.setTotalCostLimit(10000000);
}

template <class FetchID>
std::shared_ptr<NSImage> Safari11FaviconCache::iconForKey(const std::string& key, FetchID&& fetch) {
  return favicon_lookup::iconThroughIDCache(
      domainAndURLToImageIDCache_, key, missMarker, cacheFetchMisses_, fetch,
      [this](const auto& imageID) { return fetchImageWithID(imageID); });
}

std::shared_ptr<NSImage> Safari11FaviconCache::iconForURL(const std::string& url,
                                                          bool urlIsAlreadyEscaped) {
  return iconForKey(url, [&] { return fetchImageIDForURL(url, urlIsAlreadyEscaped); });
}

std::shared_ptr<NSImage> Safari11FaviconCache::iconForDomain(const std::string& domain) {
  return iconForKey(domain, [&] { return fetchImageIDForDomain(domain); });
}


std::optional<std::string> Safari11FaviconCache::fetchImageIDForURL(const std::string& url,
                                                                    bool urlIsAlreadyEscaped) {
  const std::string bound = favicon_lookup::boundURL(url, urlIsAlreadyEscaped);
  // Safari stores an address with or without its final "/"; both are asked for, the shorter wins.
  std::string_view withoutFinalSlash = bound;
  if (withoutFinalSlash.ends_with('/')) withoutFinalSlash.remove_suffix(1);
  auto imageID = firstColumnValue(*safariDB_, safariImageIDByURLQuery_, {bound, withoutFinalSlash},
                                  SQLITE_TEXT, textOfColumn0);
  if (imageID) return imageID;
  // Reached only when neither form of the address has a row. The identifier found for the host is
  // cached under the full address by iconForKey, not under the host.
  auto host = favicon_lookup::fallbackHost(url);
  if (!host) return std::nullopt;
  return fetchImageIDForDomain(*host);
}

std::optional<std::string> Safari11FaviconCache::fetchImageIDForDomain(const std::string& domain) {
  const auto [httpsPattern, httpPattern] = favicon_lookup::hostPatterns(domain);
  return firstColumnValue(*safariDB_, safariImageIDByDomainQuery_, {httpsPattern, httpPattern},
                          SQLITE_TEXT, textOfColumn0);
}

std::shared_ptr<NSImage> Safari11FaviconCache::fetchImageWithID(const std::string& imageID) {
  // The empty identifier is the miss marker, and an empty text read from the database ends here
  // too, before any digest or file access.
  if (imageID.empty()) return nullptr;
  if (auto cached = imageIDToImageCache_.objectForKey(imageID)) return *cached;
  auto digest = md5(imageID);
  if (!digest) return nullptr;
  // The file name is the digest of the identifier's text as 32 uppercase hex digits, with no
  // extension. hexEncodedString writes lowercase, so a byte 0x0a comes as "0a" and becomes "0A"
  // below.
  std::string fileName = hexEncodedString(*digest);
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : fileName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A missing file or one that is no image is not remembered: the next call tries it again.
  auto image = NSImage::initWithContentsOfFile(iconFolderPath_ + fileName);
  if (!image) return nullptr;
  imageIDToImageCache_.setObject(image, imageID, favicon_lookup::imageCost(*image));
  return image;
}

std::optional<std::array<std::uint8_t, 16>> md5(std::string_view text) {
  // CC_MD5 takes its length as a CC_LONG; a longer text would be cut by the cast below and give
  // the digest of a part. Identifiers from columnText are already repaired, so they pass the UTF-8
  // test.
  if (text.size() > std::numeric_limits<CC_LONG>::max() || !isValidUTF8(text)) return std::nullopt;
  std::array<std::uint8_t, 16> digest{};
  CC_MD5(text.data(), static_cast<CC_LONG>(text.size()), digest.data());
  return digest;
}

std::string hexEncodedString(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // Two hex digits and the terminating null. The format pads to two digits, so 0x05 gives "05"
    // and the text is always twice as long as the input.
    char piece[3];
    std::snprintf(piece, sizeof piece, "%02hhx", byte);
    text += piece;
  }
  return text;
}

namespace {

struct Safari11FaviconCacheTag;
struct Safari11TechnologyPreviewFaviconCacheTag;

std::shared_ptr<Safari11FaviconCache> storeInLibrary(
    const char* browserFolder,
    std::shared_ptr<Safari11FaviconCache> (*make)(const std::string&, bool)) {
  auto libraries = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
  if (libraries.empty()) return nullptr;
  // The `false` means misses are not kept: a key without an icon is queried again on each call, so
  // a row added later can be found.
  return make(stringByAppendingPathComponent(libraries.front(), browserFolder), false);
}

}  // namespace

std::shared_ptr<Safari11FaviconCache> safari11FaviconCache() {
  return processWide<Safari11FaviconCacheTag>(
      [] { return storeInLibrary("Safari", &Safari11FaviconCache::init); });
}

// Shares all lookup code with the store above, but has its own tag type and folder.
std::shared_ptr<Safari11FaviconCache> safari11TechnologyPreviewFaviconCache() {
  return processWide<Safari11TechnologyPreviewFaviconCacheTag>(
      [] { return storeInLibrary("SafariTechnologyPreview", &Safari11FaviconCache::init); });
}
