/*
 * Reads decoded objects and strings by key through `find`, so a missing key gives null or nothing.
 */
#include "platform/appkit/NSCoder.h"

id NSCoder::decodeObjectForKey(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : it->second.objectValue();
}

std::optional<std::string> NSCoder::decodeStringForKey(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::nullopt : it->second.stringValue();
}
