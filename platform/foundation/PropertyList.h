#pragma once
// Property lists: one value type for what NSDictionary, NSArray, NSString, NSNumber, NSDate and
// NSData hold in a property list, reading of the XML, binary and old-style text formats (UTF-8,
// or UTF-16 with a byte-order mark), and writing of the XML and binary formats.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"

class PropertyList {
 public:
  using Dictionary = std::map<std::string, PropertyList, std::less<>>;
  using Array = std::vector<PropertyList>;
  enum class Type { string, integer, real, boolean, date, data, array, dictionary };

  PropertyList(std::string value) : value_(std::move(value)) {}
  PropertyList(std::string_view value) : value_(std::string(value)) {}
  PropertyList(const char* value) : value_(std::string(value)) {}
  PropertyList(bool value) : value_(value) {}
  PropertyList(int value) : value_(std::int64_t{value}) {}
  PropertyList(long value) : value_(std::int64_t{value}) {}
  PropertyList(long long value) : value_(std::int64_t{value}) {}
  PropertyList(double value) : value_(value) {}
  PropertyList(NSDate value) : value_(value) {}
  PropertyList(NSData value) : value_(std::move(value)) {}
  PropertyList(Array value) : value_(std::make_shared<Array>(std::move(value))) {}
  PropertyList(Dictionary value) : value_(std::make_shared<Dictionary>(std::move(value))) {}
  PropertyList(const PropertyList&) = default;
  PropertyList(PropertyList&&) noexcept = default;
  PropertyList& operator=(const PropertyList&) = default;
  PropertyList& operator=(PropertyList&&) noexcept = default;
  ~PropertyList();

  Type type() const { return static_cast<Type>(value_.index()); }

  // Each accessor gives the value when it is of that type, else null or nothing.
  const std::string* string() const { return std::get_if<std::string>(&value_); }
  std::optional<std::int64_t> integer() const;
  std::optional<double> real() const;
  std::optional<bool> boolean() const;
  std::optional<NSDate> date() const;
  const NSData* data() const { return std::get_if<NSData>(&value_); }
  const Array* array() const;
  const Dictionary* dictionary() const;

  // The entry under `key` of a dictionary; null when absent or when this is no dictionary.
  const PropertyList* objectForKey(std::string_view key) const;

  friend bool operator==(const PropertyList& a, const PropertyList& b);

 private:
  // Containers are shared and never changed once made, so copying a value is cheap. The last
  // owner of one takes it apart when it goes (see the destructor).
  std::variant<std::string, std::int64_t, double, bool, NSDate, NSData, std::shared_ptr<Array>,
               std::shared_ptr<Dictionary>>
      value_;
};

enum NSPropertyListFormat {
  NSPropertyListOpenStepFormat = 1,
  NSPropertyListXMLFormat_v1_0 = 100,
  NSPropertyListBinaryFormat_v1_0 = 200,
};

class NSPropertyListSerialization {
 public:
  // `propertyListWithData:options:format:error:`: the property list in any of the three formats,
  // or nothing for bytes that are none. Texts that are no valid UTF-8 come back with U+FFFD for
  // each invalid sequence. Texts keep every character, U+0000 included; dates and reals keep
  // every value a double holds (XML dates are whole seconds).
  static std::optional<PropertyList> propertyListWithData(std::string_view bytes,
                                                          NSPropertyListFormat* format = nullptr);
  // `dataWithPropertyList:format:options:error:`: XML or binary, which read back as `list`.
  // Nothing, with the reason in `error`, for the old-style format, which the platform does not
  // write, for what XML cannot hold (a text with U+0000 or another control character it
  // forbids), and for a value nested more than 512 deep (256 in XML).
  static std::optional<std::string> dataWithPropertyList(const PropertyList& list,
                                                         NSPropertyListFormat format,
                                                         std::string* error = nullptr);
};

// `NSDictionary(contentsOfFile:)`: the property list stored at the macOS path on the simulated
// disk when it is a dictionary; nothing when the file is missing or holds anything else.
std::optional<PropertyList::Dictionary> dictionaryWithContentsOfFile(std::string_view path);
