#pragma once
// User defaults: the application's standard domain, named by the main bundle's identifier and
// kept as a binary property list at ~/Library/Preferences/<identifier>.plist on the simulated
// disk. Nothing is registered, so an absent key reads as false, 0 or nothing. Every write goes
// to disk at once and atomically, so an application that ends at any moment loses nothing; a
// write of the value a key already holds finds the file holding it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.h"

using NSInteger = long;

class NSUserDefaults {
 public:
  // One per run of the application, read from disk when first asked for.
  static NSUserDefaults& standardUserDefaults();

  std::optional<PropertyList> objectForKey(std::string_view key);
  // Booleans; numbers are true when not zero; texts when they are "YES" or "true" in any letter
  // case, or begin with a number other than zero ("1").
  bool boolForKey(std::string_view key);
  // Integers; reals truncated towards zero; Booleans as 1 or 0; texts by their leading number.
  NSInteger integerForKey(std::string_view key);
  double doubleForKey(std::string_view key);
  // Texts; numbers as their decimal text.
  std::optional<std::string> stringForKey(std::string_view key);
  std::optional<PropertyList::Dictionary> dictionaryForKey(std::string_view key);
  std::optional<PropertyList::Array> arrayForKey(std::string_view key);

  void setObject(const PropertyList& value, std::string_view key);
  void setBool(bool value, std::string_view key);
  void setInteger(NSInteger value, std::string_view key);
  void setDouble(double value, std::string_view key);
  void removeObjectForKey(std::string_view key);
  // Writes have reached the disk already; true when the last one succeeded. A domain that cannot
  // be written (a value nested too deeply) leaves the file as it was, with a note in the record.
  bool synchronize();

  // Observation by key, for bindings: `callback` runs synchronously after every write of `key`
  // (a removal of an absent key is none).
  void addObserverForKey(std::string key, const void* owner,
                         std::function<void(const std::string& key)> callback);
  // Removes all of the owner's observations.
  void removeObserver(const void* owner);

  // For tests: how often `key` was read by any of the reads above in this run.
  std::size_t readCount(std::string_view key) const;
  // For tests: every key read in this run, in order of the keys.
  std::vector<std::string> keysRead() const;

  // The macOS path of the standard domain's file.
  const std::string& persistentDomainPath() const { return path_; }

  // A domain kept in the file at the macOS path `path`; the application uses the standard one.
  explicit NSUserDefaults(std::string path);

 private:
  const PropertyList* lookUp(std::string_view key);
  void changed(const std::string& key);
  void tellObservers(const std::string& key);
  void persist();

  struct Observation {
    std::string key;
    const void* owner;
    std::function<void(const std::string&)> callback;
  };

  std::string path_;
  PropertyList::Dictionary values_;
  bool setAsidePending_ = false;
  bool lastWriteSucceeded_ = true;
  // Whether the file holds `values_` as this run last wrote them, so a write that changes no
  // value has nothing to put on disk.
  bool fileHoldsValues_ = false;
  std::map<std::string, std::size_t, std::less<>> reads_;
  std::vector<std::shared_ptr<Observation>> observations_;
};
