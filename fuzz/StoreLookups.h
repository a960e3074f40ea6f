#pragma once
// The lookups a refresh makes of a favicon store, for the store targets: the seed stores'
// addresses, one it does not hold (with "*"), texts without a host, a bookmark-style text with
// "[*]", a host, and each again (answered from the ID and image caches where they can be).

#include <string>

#include "faviconstores/FaviconCache.h"

namespace fuzz_support {

inline void askAsARefreshDoes(FaviconCache& store) {
  const std::string addresses[] = {"https://www.example.com/", "http://old.example.org/",
                                   "https://unknown.example.com/a*b/", "/", "not a url"};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& address : addresses) store.iconForURL(address, false);
    store.iconForURL("https://mail.example.com/[*]", true);
    store.iconForDomain("weather.example.com");
  }
}

}  // namespace fuzz_support
