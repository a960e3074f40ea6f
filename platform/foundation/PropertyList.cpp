#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/BinaryPropertyListGuard.h"
#include "platform/foundation/OldStylePropertyList.h"
#include "platform/foundation/UTF8Repair.h"
#include "platform/foundation/UnicodeConversion.h"
#include "platform/foundation/XMLPropertyListShape.h"
#include "platform/sim/Mac.h"

std::optional<std::int64_t> PropertyList::integer() const {
  if (auto* value = std::get_if<std::int64_t>(&value_)) return *value;
  return std::nullopt;
}

std::optional<double> PropertyList::real() const {
  if (auto* value = std::get_if<double>(&value_)) return *value;
  return std::nullopt;
}

std::optional<bool> PropertyList::boolean() const {
  if (auto* value = std::get_if<bool>(&value_)) return *value;
  return std::nullopt;
}

std::optional<NSDate> PropertyList::date() const {
  if (auto* value = std::get_if<NSDate>(&value_)) return *value;
  return std::nullopt;
}

const PropertyList::Array* PropertyList::array() const {
  auto* value = std::get_if<std::shared_ptr<const Array>>(&value_);
  return value ? value->get() : nullptr;
}

const PropertyList::Dictionary* PropertyList::dictionary() const {
  auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&value_);
  return value ? value->get() : nullptr;
}

const PropertyList* PropertyList::objectForKey(std::string_view key) const {
  auto* entries = dictionary();
  if (!entries) return nullptr;
  auto it = entries->find(key);
  return it == entries->end() ? nullptr : &it->second;
}

bool operator==(const PropertyList& a, const PropertyList& b) {
  if (a.type() != b.type()) return false;
  if (auto* array = a.array()) return *array == *b.array();
  if (auto* dictionary = a.dictionary()) return *dictionary == *b.dictionary();
  return a.value_ == b.value_;
}

namespace {

using PlistNode = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

PlistNode adopt(plist_t node) { return PlistNode(node, &plist_free); }

// libplist's trees can be as deep as the file makes them; a bound keeps our recursion safe.
constexpr int maximumDepth = 512;

std::string repairedText(const char* text, std::size_t length) {
  return repairedUTF8(std::string_view(text, length));
}

std::optional<PropertyList> fromNode(plist_t node, int depth) {
  if (!node || depth > maximumDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return PropertyList(value != 0);
    }
    case PLIST_UINT: {
      // libplist keeps every integer unsigned: a negative one is its two's complement.
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return PropertyList(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return PropertyList(value);
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return PropertyList(text ? repairedText(text, length) : std::string());
    }
    case PLIST_DATE: {
      // libplist gives whole seconds and microseconds, and drops the sign of the microseconds:
      // it is the sign of the seconds (lost only within the one second before 2001).
      std::int32_t seconds = 0;
      std::int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      double fraction = std::abs(microseconds) / 1e6;
      return PropertyList(NSDate::dateWithTimeIntervalSinceReferenceDate(
          seconds < 0 ? seconds - fraction : seconds + fraction));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      if (!bytes) return PropertyList(NSData{});
      auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
      return PropertyList(NSData(first, first + length));
    }
    case PLIST_ARRAY: {
      PropertyList::Array array;
      plist_array_iter iterator = nullptr;
      plist_array_new_iter(node, &iterator);
      while (true) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator, &item);
        if (!item) break;
        auto value = fromNode(item, depth + 1);
        if (!value) {
          std::free(iterator);
          return std::nullopt;
        }
        array.push_back(std::move(*value));
      }
      std::free(iterator);
      return PropertyList(std::move(array));
    }
    case PLIST_DICT: {
      PropertyList::Dictionary dictionary;
      plist_dict_iter iterator = nullptr;
      plist_dict_new_iter(node, &iterator);
      bool ok = true;
      while (ok) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        auto value = fromNode(item, depth + 1);
        if (value && key) {
          dictionary.insert_or_assign(repairedText(key, std::strlen(key)), std::move(*value));
        } else {
          ok = false;
        }
        std::free(key);
      }
      std::free(iterator);
      if (!ok) return std::nullopt;
      return PropertyList(std::move(dictionary));
    }
    default:
      // Keyed-archive identifiers and the like are no property-list values of ours.
      return std::nullopt;
  }
}

PlistNode toNode(const PropertyList& list) {
  switch (list.type()) {
    case PropertyList::Type::string:
      return adopt(plist_new_string(list.string()->c_str()));
    case PropertyList::Type::integer:
      return adopt(plist_new_uint(static_cast<std::uint64_t>(*list.integer())));
    case PropertyList::Type::real:
      return adopt(plist_new_real(*list.real()));
    case PropertyList::Type::boolean:
      return adopt(plist_new_bool(*list.boolean() ? 1 : 0));
    case PropertyList::Type::date: {
      double time = list.date()->timeIntervalSinceReferenceDate();
      double seconds = std::trunc(time);
      if (!(seconds >= INT32_MIN && seconds <= INT32_MAX)) return adopt(nullptr);
      auto microseconds = static_cast<std::int32_t>(std::lround((time - seconds) * 1e6));
      return adopt(plist_new_date(static_cast<std::int32_t>(seconds), microseconds));
    }
    case PropertyList::Type::data: {
      const NSData& bytes = *list.data();
      return adopt(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case PropertyList::Type::array: {
      auto node = adopt(plist_new_array());
      for (const auto& item : *list.array()) {
        auto child = toNode(item);
        if (!child) return adopt(nullptr);
        plist_array_append_item(node.get(), child.release());
      }
      return node;
    }
    case PropertyList::Type::dictionary: {
      auto node = adopt(plist_new_dict());
      for (const auto& [key, item] : *list.dictionary()) {
        auto child = toNode(item);
        if (!child) return adopt(nullptr);
        plist_dict_set_item(node.get(), key.c_str(), child.release());
      }
      return node;
    }
  }
  return adopt(nullptr);
}

bool startsXML(std::string_view text) {
  auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  return text.starts_with("<?xml") || text.starts_with("<!") || text.starts_with("<plist");
}

std::optional<PropertyList> fromLibplist(std::string_view bytes, bool binary) {
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  // libplist leaves the result untouched on failure, so it must start as null.
  plist_t root = nullptr;
  auto length = static_cast<std::uint32_t>(bytes.size());
  if (binary) {
    plist_from_bin(bytes.data(), length, &root);
  } else {
    plist_from_xml(bytes.data(), length, &root);
  }
  auto node = adopt(root);
  return fromNode(node.get(), 0);
}

}  // namespace

std::optional<PropertyList> NSPropertyListSerialization::propertyListWithData(
    std::string_view bytes, NSPropertyListFormat* format) {
  if (bytes.empty()) return std::nullopt;
  std::optional<PropertyList> result;
  NSPropertyListFormat found = NSPropertyListBinaryFormat_v1_0;
  if (bytes.starts_with("bplist")) {
    if (isSafeBinaryPropertyList(bytes, maximumDepth))
      result = fromLibplist(bytes, /*binary=*/true);
  } else {
    std::u16string text = unicode_conversion::utf16FromFileText(bytes);
    std::string utf8 = unicode_conversion::utf8FromUTF16(text);
    if (startsXML(utf8)) {
      found = NSPropertyListXMLFormat_v1_0;
      if (hasXMLPropertyListShape(utf8)) result = fromLibplist(utf8, /*binary=*/false);
    } else {
      found = NSPropertyListOpenStepFormat;
      result = propertyListFromOldStyleText(text);
    }
  }
  if (result && format) *format = found;
  return result;
}

std::optional<std::string> NSPropertyListSerialization::dataWithPropertyList(
    const PropertyList& list, NSPropertyListFormat format) {
  if (format != NSPropertyListXMLFormat_v1_0 && format != NSPropertyListBinaryFormat_v1_0) {
    return std::nullopt;
  }
  auto node = toNode(list);
  if (!node) return std::nullopt;
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (format == NSPropertyListXMLFormat_v1_0) {
    plist_to_xml(node.get(), &bytes, &length);
  } else {
    plist_to_bin(node.get(), &bytes, &length);
  }
  if (!bytes) return std::nullopt;
  std::string result(bytes, length);
  if (format == NSPropertyListXMLFormat_v1_0) {
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin_free(bytes);
  }
  return result;
}

std::optional<PropertyList::Dictionary> dictionaryWithContentsOfFile(std::string_view path) {
  auto bytes = sim::Mac::current().disk().readFile(path);
  if (!bytes) return std::nullopt;
  auto list = NSPropertyListSerialization::propertyListWithData(*bytes);
  if (!list || !list->dictionary()) return std::nullopt;
  return *list->dictionary();
}
