// Property lists from outside bytes in every format the platform reads (XML, binary, old-style
// text and .strings, UTF-8 or UTF-16 with a byte-order mark). What reads must write in XML and in
// binary, or fail to write, and what is written must read back as the same value in its format.

#include <cmath>
#include <string>

#include "fuzz/FuzzMac.h"
#include "platform/foundation/PropertyList.h"

namespace {

// Equality as a reader of the file sees it: a real or date that is NaN is NaN after the trip, and
// XML holds dates in whole seconds, the earlier one for a date with a fraction.
bool sameValue(const PropertyList& a, const PropertyList& b, bool wholeSecondDates) {
  if (a.type() != b.type()) return false;
  if (auto x = a.real(); x && std::isnan(*x)) return std::isnan(*b.real());
  if (auto date = a.date()) {
    const double since = date->timeIntervalSinceReferenceDate();
    const double other = b.date()->timeIntervalSinceReferenceDate();
    if (std::isnan(since)) return std::isnan(other);
    return (wholeSecondDates ? std::floor(since) : since) == other;
  }
  if (const auto* array = a.array()) {
    const auto* other = b.array();
    if (array->size() != other->size()) return false;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!sameValue((*array)[i], (*other)[i], wholeSecondDates)) return false;
    }
    return true;
  }
  if (const auto* dictionary = a.dictionary()) {
    const auto* other = b.dictionary();
    if (dictionary->size() != other->size()) return false;
    for (auto i = dictionary->begin(), j = other->begin(); i != dictionary->end(); ++i, ++j) {
      if (i->first != j->first || !sameValue(i->second, j->second, wholeSecondDates)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto list = NSPropertyListSerialization::propertyListWithData(fuzz_support::asText(data, size));
  if (!list) return 0;
  for (auto format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
    auto written = NSPropertyListSerialization::dataWithPropertyList(*list, format);
    if (!written) continue;  // a value this format cannot hold: the write says so
    const std::string in = format == NSPropertyListXMLFormat_v1_0 ? " (XML)" : " (binary)";
    NSPropertyListFormat readFormat{};
    auto back = NSPropertyListSerialization::propertyListWithData(*written, &readFormat);
    if (!back) fuzz_support::broken("a written property list does not read back" + in);
    if (readFormat != format) fuzz_support::broken("a written property list reads in another format" + in);
    if (!sameValue(*list, *back, format == NSPropertyListXMLFormat_v1_0)) fuzz_support::broken("a written property list reads back changed" + in);
  }
  return 0;
}
