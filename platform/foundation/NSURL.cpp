#include "platform/foundation/NSURL.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/UTF8Repair.h"

namespace {

// uriparser's result, freed however the parse ends.
struct ParsedText {
  UriUriA uri{};
  bool ok = false;
  explicit ParsedText(std::string_view text) {
    const char* errorPosition = nullptr;
    ok = uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPosition) ==
         URI_SUCCESS;
  }
  ~ParsedText() { uriFreeUriMembersA(&uri); }
  ParsedText(const ParsedText&) = delete;
  ParsedText& operator=(const ParsedText&) = delete;
};

std::string_view textOf(const UriTextRangeA& range) {
  if (!range.first || !range.afterLast) return {};
  return {range.first, static_cast<std::size_t>(range.afterLast - range.first)};
}

// The parser has already checked every "%" for its two hexadecimal digits. Decoded bytes that are
// no UTF-8 give nothing, as the platform's decoding does.
std::optional<std::string> percentDecoded(std::string_view text) {
  // Parsed text holds no NUL, so the terminator std::string keeps ends uriparser's scan; a "%00"
  // it decodes stays inside the returned length.
  std::string result(text);
  const char* end = uriUnescapeInPlaceExA(result.data(), URI_FALSE, URI_BR_DONT_TOUCH);
  result.resize(static_cast<std::size_t>(end - result.data()));
  if (!isValidUTF8(result)) return std::nullopt;
  return result;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Characters a file URL's path keeps as they are: the unreserved ones, the sub-delimiters, ":",
// "@" and the separator.
constexpr std::string_view pathAllowedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/";

}  // namespace

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
  // uriparser takes the empty text as a relative reference; the platform gives no URL for it.
  if (text.empty()) return nullptr;
  ParsedText parsed(text);
  if (!parsed.ok) return nullptr;
  const UriUriA& uri = parsed.uri;

  std::shared_ptr<NSURL> url(new NSURL);
  url->text_ = std::string(text);
  if (uri.scheme.first) url->scheme_ = std::string(textOf(uri.scheme));
  if (uri.hostText.first) {
    auto host = textOf(uri.hostText);
    // An empty host ("file:///...") is no host: a lookup by it would match every address.
    if (!host.empty()) url->host_ = percentDecoded(host);
  }
  if (url->isFileURL()) {
    std::string path;
    // An authority with nothing after it ("file://localhost") has the empty path.
    if (uri.absolutePath || (uri.hostText.first && uri.pathHead)) path = "/";
    bool first = true;
    for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next) {
      if (!first) path += '/';
      path += textOf(segment->text);
      first = false;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    url->path_ = percentDecoded(path);
  }
  return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path, bool isDirectory) {
  std::string absolute = path.starts_with('/') ? std::string(path) : "/" + std::string(path);
  if (isDirectory && !absolute.ends_with('/')) absolute += '/';
  // Made as no folder, the path loses its final "/" (the root stays what it is).
  if (!isDirectory && absolute.size() > 1 && absolute.ends_with('/')) absolute.pop_back();
  return URLWithString("file://" + addingPercentEncoding(absolute, pathAllowedCharacters));
}

bool NSURL::isFileURL() const { return scheme_ && equalsIgnoringASCIICase(*scheme_, "file"); }

std::string addingPercentEncoding(std::string_view text, std::string_view allowed) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && allowed.find(c) != std::string_view::npos) {
      result += c;
    } else {
      result += '%';
      result += digits[byte >> 4];
      result += digits[byte & 0x0F];
    }
  }
  return result;
}
