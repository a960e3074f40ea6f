/*
 * Holds property list values and routes them between bytes and the format readers and writers.
 * Reading picks one reader from the leading bytes, and writing picks one writer from the format
 * asked for, each with a depth bound. Containers are shared between copies, which shapes both
 * equality and the destructor: a container is emptied only by its last holder.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/OldStylePropertyList.h"
#include "platform/foundation/UnicodeConversion.h"
#include "platform/foundation/XMLPropertyList.h"
#include "platform/sim/Mac.h"

// The scalar accessors do not convert: a value holding the integer 1 gives nothing from real() and
// boolean().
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

// The pointer is borrowed and lasts only while some value shares the array. A moved-from value
// keeps its type but holds no array, so it gives null as well.
const PropertyList::Array* PropertyList::array() const {
  auto* value = std::get_if<std::shared_ptr<Array>>(&value_);
  return value ? value->get() : nullptr;
}

const PropertyList::Dictionary* PropertyList::dictionary() const {
  auto* value = std::get_if<std::shared_ptr<Dictionary>>(&value_);
  return value ? value->get() : nullptr;
}

PropertyList::~PropertyList() {
  // Released one level at a time rather than by recursion, so that a value nested however deeply
  // goes without overflowing the stack. Only containers no one else holds are taken apart.
  auto detach = [](PropertyList& list, std::vector<PropertyList>& pending) {
    if (auto* array = std::get_if<std::shared_ptr<Array>>(&list.value_)) {
      // A count above 1 means another value still shares the array, so its items must stay in
      // place.
      if (!*array || array->use_count() != 1) return false;
      // Moving the items out leaves hollow values behind, so the clear() below destroys nothing
      // nested.
      for (auto& item : **array) pending.push_back(std::move(item));
      (*array)->clear();
      return true;
    }
    if (auto* dictionary = std::get_if<std::shared_ptr<Dictionary>>(&list.value_)) {
      if (!*dictionary || dictionary->use_count() != 1) return false;
      for (auto& entry : **dictionary) pending.push_back(std::move(entry.second));
      (*dictionary)->clear();
      return true;
    }
    return false;
  };
  std::vector<PropertyList> pending;
  if (!detach(*this, pending)) return;
  while (!pending.empty()) {
    // The item's own children move to the list before it is destroyed at the end of the round, so
    // its destructor finds an empty container and goes no deeper. For [[[]]] the list holds one
    // value at a time, whatever the depth.
    PropertyList item = std::move(pending.back());
    pending.pop_back();
    detach(item, pending);
  }
}

const PropertyList* PropertyList::objectForKey(std::string_view key) const {
  auto* entries = dictionary();
  if (!entries) return nullptr;
  auto it = entries->find(key);
  return it == entries->end() ? nullptr : &it->second;
}

// The integer 1 and the real 1.0 differ, since the types are compared first.
bool operator==(const PropertyList& a, const PropertyList& b) {
  if (a.type() != b.type()) return false;
  // Containers never change once made, so one shared container is equal to itself.
  if (auto* array = a.array()) return array == b.array() || *array == *b.array();
  if (auto* dictionary = a.dictionary()) return dictionary == b.dictionary() || *dictionary == *b.dictionary();
  // A real NaN is unequal even to itself, yet a shared container holding one equals itself by the
  // pointer test above.
  return a.value_ == b.value_;
}

namespace {

// Readers and writers recurse over the value; a bound keeps a file made to nest deeply, or a value
// built that way, from overflowing the stack.
constexpr std::size_t maximumDepth = 512;
// libxml2 reads elements nested no deeper than this, so the XML writer writes no deeper either.
constexpr std::size_t maximumXMLDepth = 256;

// A lone "<" is not enough, because old-style data such as <0fbd> begins with it too.
bool startsXML(std::string_view text) {
  auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  return text.starts_with("<?xml") || text.starts_with("<!") || text.starts_with("<plist");
}

}  // namespace

std::optional<PropertyList> NSPropertyListSerialization::propertyListWithData(
    std::string_view bytes, NSPropertyListFormat* format) {
  // Zero bytes are no property list, whereas a text of blanks only goes on to the old-style reader
  // and is an empty dictionary.
  if (bytes.empty()) return std::nullopt;
  std::optional<PropertyList> result;
  NSPropertyListFormat found = NSPropertyListBinaryFormat_v1_0;
  // Tested on the raw bytes, before any text conversion could alter binary content.
  if (bytes.starts_with("bplist")) {
    result = readBinaryPropertyList(bytes, maximumDepth);
  } else {
    std::u16string text = unicode_conversion::utf16FromFileText(bytes);
    std::string utf8 = unicode_conversion::utf8FromUTF16(text);
    // Tested on the converted text, so XML stored as UTF-16 is recognized too.
    if (startsXML(utf8)) {
      found = NSPropertyListXMLFormat_v1_0;
      result = readXMLPropertyList(utf8, maximumXMLDepth);
    } else {
      found = NSPropertyListOpenStepFormat;
      result = propertyListFromOldStyleText(text);
    }
  }
  // On failure the caller's format keeps its earlier value.
  if (result && format) *format = found;
  return result;
}

std::optional<std::string> NSPropertyListSerialization::dataWithPropertyList(
    const PropertyList& list, NSPropertyListFormat format, std::string* error) {
  switch (format) {
    case NSPropertyListXMLFormat_v1_0:
      return writeXMLPropertyList(list, maximumXMLDepth, error);
    case NSPropertyListBinaryFormat_v1_0:
      return writeBinaryPropertyList(list, maximumDepth, error);
    case NSPropertyListOpenStepFormat:
      break;
  }
  // Reached for the old-style format and for a number outside the enumeration.
  if (error) *error = "the old-style format is read only";
  return std::nullopt;
}

std::optional<PropertyList::Dictionary> dictionaryWithContentsOfFile(std::string_view path) {
  auto bytes = sim::Mac::current().disk().readFile(path);
  if (!bytes) return std::nullopt;
  auto list = NSPropertyListSerialization::propertyListWithData(*bytes);
  if (!list || !list->dictionary()) return std::nullopt;
  // Copies the top-level map, while nested containers stay shared with the value read.
  return *list->dictionary();
}
