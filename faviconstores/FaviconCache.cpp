/*
 * Pure helpers that turn page addresses and hosts into the text the stores bind to their SQL, and
 * weigh images for their memory caches.
 */
#include "faviconstores/FaviconCache.h"

#include <cmath>
#include <limits>

#include "platform/foundation/NSURL.h"

namespace favicon_lookup {

std::string boundURL(const std::string& url, bool urlIsAlreadyEscaped) {
  if (urlIsAlreadyEscaped) return url;
  std::string bound;
  bound.reserve(url.size());
  for (char c : url) {
    if (c == '*') {
      bound += "[*]";
    } else {
      bound += c;
    }
  }
  return bound;
}

std::optional<std::string> fallbackHost(const std::string& url) {
  auto parsed = NSURL::URLWithString(url);
  if (!parsed) return std::nullopt;
  return parsed->host();
}

std::pair<std::string, std::string> hostPatterns(const std::string& host) {
  return {"https://" + host + "*", "http://" + host + "*"};
}

// A 16 by 16 image costs 256; one of 0.5 by 0.5 truncates to 0 and costs 1.
std::size_t imageCost(const NSImage& image) {
  const double area = std::trunc(image.size().width * image.size().height);
  if (!(area >= 1)) return 1;  // NaN included
  // Half the range, so the clamped double still converts back within std::size_t.
  constexpr double largest = static_cast<double>(std::numeric_limits<std::size_t>::max() / 2);
  return area >= largest ? static_cast<std::size_t>(largest) : static_cast<std::size_t>(area);
}

}  // namespace favicon_lookup
