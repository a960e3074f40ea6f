// Addresses from outside (tab addresses, bookmark help texts, database rows) through the URL
// parser and the favicon stores' lookup keys.

#include "faviconstores/FaviconCache.h"
#include "fuzz/FuzzMac.h"
#include "platform/foundation/NSURL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(fuzz_support::asText(data, size));
  if (auto url = NSURL::URLWithString(text)) {
    if (url->absoluteString() != text) fuzz_support::broken("a URL does not keep its text");
    // The results are dropped on purpose: these calls are made only to run the parser's accessors
    // over the input.
    url->scheme();
    url->path();
    url->isFileURL();
  }
  for (bool escaped : {false, true}) favicon_lookup::boundURL(text, escaped);
  if (auto host = favicon_lookup::fallbackHost(text)) favicon_lookup::hostPatterns(*host);

  // Whatever the text held, its encoded form must parse as a URL; empty text is exempt from this
  // check.
  auto encoded = addingPercentEncoding(text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/");
  if (!text.empty() && !NSURL::URLWithString(encoded)) {
    fuzz_support::broken("a percent-encoded text is no URL");
  }
  for (bool isDirectory : {false, true}) {
    auto file = NSURL::fileURLWithPath(text, isDirectory);
    // A path may yield no file URL, which is accepted; one that is produced must survive being
    // parsed again from its own text.
    if (!file) continue;
    if (!NSURL::URLWithString(file->absoluteString())) fuzz_support::broken("a file URL does not parse");
  }
  return 0;
}
