#pragma once
// The lookups a refresh makes of a favicon store, for the store targets: the seed stores'
// addresses and hosts, an address the store does not hold, a bookmark-style text with "[*]",
// an address holding "*", and each again (answered from the ID and image caches).

#include <string>

#include "faviconstores/FaviconCache.h"

namespace fuzz_support {

inline void askAsARefreshDoes(FaviconCache& store) {
  const std::string addresses[] = {
      "https://www.example.com/", "https://docs.example.org/guide/", "http://old.example.org/",
      "https://weather.example.com/", "https://unknown.example.com/page", "/", "",
      "https://news.example.net/a*b/", "not a url"};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& address : addresses) {
      store.iconForURL(address, false);
      store.iconForURL(address, true);
    }
    store.iconForURL("https://mail.example.com/[*]", true);
    store.iconForDomain("maps.example.com");
    store.iconForDomain("weather.example.com");
    store.iconForDomain("");
  }
}

}  // namespace fuzz_support
