#pragma once
// What the interface-file loader hands to `init(coder:)`: the object's decoded values by key.

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

class NSCoder {
 public:
  bool containsValueForKey(const std::string& key) const { return values_.count(key) != 0; }
  // The object under `key`, or nothing.
  id decodeObjectForKey(const std::string& key) const;
  std::optional<std::string> decodeStringForKey(const std::string& key) const;

  void encodeObject(const id& object, const std::string& key) { values_[key] = KeyValue(object); }
  void encodeString(std::string text, const std::string& key) { values_[key] = KeyValue(std::move(text)); }

 private:
  std::map<std::string, KeyValue> values_;
};
