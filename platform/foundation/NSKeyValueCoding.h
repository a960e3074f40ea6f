#pragma once
// Key-value coding and observing. An object exposes properties by name (NSObject's
// `exposeProperty`); they are read and written by key or by key path ("autostartHelper.
// shouldLaunchAtLogin"). Observers of a key path hear every announced change of any key along
// it and of the keys it depends on (`keyPathsForValuesAffectingValueForKey`), after the change.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class NSObject;
using id = std::shared_ptr<NSObject>;

namespace platform_detail {
struct KeyValueRegistration;
}

// A value passed by key: nothing, a Boolean, an integer, a real, a text or an object (what the
// platform boxes as nil, NSNumber, NSString or any other object).
class KeyValue {
 public:
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, id>;

  KeyValue() = default;
  KeyValue(bool value) : storage_(value) {}
  KeyValue(int value) : storage_(std::int64_t{value}) {}
  KeyValue(long value) : storage_(std::int64_t{value}) {}
  KeyValue(long long value) : storage_(static_cast<std::int64_t>(value)) {}
  KeyValue(double value) : storage_(value) {}
  KeyValue(std::string value) : storage_(std::move(value)) {}
  KeyValue(const char* value) : storage_(std::string(value)) {}
  KeyValue(id value);
  template <class T>
  KeyValue(std::shared_ptr<T> value) : KeyValue(id(std::move(value))) {}

  bool isNil() const { return std::holds_alternative<std::monostate>(storage_); }
  const Storage& storage() const { return storage_; }

  // As NSNumber and NSString read themselves: numbers are true when not zero; a text is true
  // when, after blanks, a sign and zeros, it begins with "Y", "y", "T", "t" or a digit 1 to 9;
  // nothing is false, an object true.
  bool boolValue() const;
  std::int64_t integerValue() const;
  // The text, or nothing when the value is no text.
  std::optional<std::string> stringValue() const;
  id objectValue() const;

  friend bool operator==(const KeyValue& a, const KeyValue& b) { return a.storage_ == b.storage_; }

 private:
  Storage storage_;
};

// A running observation (`NSKeyValueObservation`); dropping the last reference ends it.
class NSKeyValueObservation {
 public:
  NSKeyValueObservation(const NSKeyValueObservation&) = delete;
  NSKeyValueObservation& operator=(const NSKeyValueObservation&) = delete;
  ~NSKeyValueObservation();

  void invalidate();

 private:
  friend std::shared_ptr<NSKeyValueObservation> observeKeyPath(const id&, const std::string&,
                                                               std::function<void()>);
  NSKeyValueObservation(const id& object, const std::string& keyPath,
                        std::function<void()> notify, int depth);
  void changed();
  void rebuildChild();

  std::weak_ptr<NSObject> object_;
  std::string key_;
  std::string rest_;
  std::function<void()> notify_;
  int depth_;
  std::shared_ptr<platform_detail::KeyValueRegistration> registration_;
  std::unique_ptr<NSKeyValueObservation> child_;
  std::vector<std::unique_ptr<NSKeyValueObservation>> dependencies_;
};

// `observe(_:changeHandler:)`: `handler` runs after each announced change of `keyPath` on
// `object`, once per announcement.
std::shared_ptr<NSKeyValueObservation> observeKeyPath(const id& object, const std::string& keyPath,
                                                      std::function<void()> handler);
