/*
 * Reads an XML property list into a PropertyList and writes one back. Reading parses the bytes
 * into a libxml2 tree, then value() descends from the root, gathers text or child elements and
 * hands the text to the parser for that element name; one value that cannot be read makes the
 * whole result empty. Writing goes through Writer, whose node() recurses over the list and appends
 * to one string, with false passed up to stop. Both directions count depth from 0 at the top
 * value, and the two calendar functions they use for dates are inverses.
 */
#include "platform/foundation/XMLPropertyList.h"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nettle/base64.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/foundation/UTF8Repair.h"

namespace {

// Seconds from 1970-01-01 to the reference date.
constexpr std::int64_t referenceSince1970 = 978307200;

std::string_view nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// True for an empty text as well, so a boolean element without content passes like one that holds
// a line break.
bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The text of an element that may hold text only; false when it holds an element.
bool textOnly(const xmlNode* element, std::string& text) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    switch (child->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        // Pieces are joined, so digits 1 and 2 parted by a comment read as 12, and CDATA counts as
        // plain text.
        if (child->content) text += reinterpret_cast<const char*>(child->content);
        break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        break;
      default:
        // An entity reference left in the tree ends here as an element does. The text gathered so
        // far stays in `text`, so a caller has to drop it on false.
        return false;
    }
  }
  return true;
}

// The element children of a container; false when text other than blanks stands between them.
bool elementChildren(const xmlNode* element, std::vector<const xmlNode*>& children) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    switch (child->type) {
      case XML_ELEMENT_NODE:
        // Document order is kept, since a dictionary reads these as key, value, key, value.
        children.push_back(child);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (child->content && !isBlank(reinterpret_cast<const char*>(child->content))) return false;
        break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        break;
      default:
        return false;
    }
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The result still has to be compared with the base in use, as 'a' gives 10 for a decimal number
// too; -1 means no digit at all.
int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal or hexadecimal with an optional sign, as the platform reads it: negative values down to
// -2^63 and positive ones up to 2^64 - 1 (kept as their 64-bit pattern); beyond, nothing.
std::optional<PropertyList> integerValue(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    int digit = digitValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    // Tested before multiplying, since the product would wrap unnoticed. In base 10, after
    // 1844674407370955161 a digit 5 just fits and gives 2^64 - 1, while a 6 lowers the bound to
    // 1844674407370955160 and is refused.
    if (magnitude > (UINT64_MAX - static_cast<unsigned>(digit)) / base) return std::nullopt;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
  }
  if (negative && magnitude > std::uint64_t{1} << 63) return std::nullopt;
  // Two's complement by hand, so that a magnitude of 2^63 needs no signed negation, which would
  // overflow: its bits are already those of -2^63.
  std::uint64_t bits = negative ? ~magnitude + 1 : magnitude;
  return PropertyList(static_cast<long long>(bits));
}

std::optional<PropertyList> realValue(std::string_view text) {
  // strtod needs a closing zero, which a trimmed view does not have, hence the copy.
  std::string number(trimmed(text));
  if (number.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(number.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.5x" leaves a rest and is refused. It
  // does take "nan" and "+infinity", the forms realText() writes.
  if (end != number.c_str() + number.size()) return std::nullopt;
  return PropertyList(value);
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  year -= month <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: -1 becomes
  // -400 / 400 = -1, not 0.
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // (153 * m + 2) / 5 is the number of days before the m-th month after March: 0, 31, 61, 92 and
  // so on.
  unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 2001-01-01 the era is 5 and the day of the era 306, so 730485 + 306 - 719468 = 11323, which
  // times 86400 is referenceSince1970.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Undoes daysFromCivil step by step: 11323 gives era 5, day 306 of the era, month 10 after March
// and day 1, thus 2001-01-01.
Civil civilFromDays(std::int64_t days) {
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // The corrections take out the leap days, so the last day of a leap year stays in it: day 1460
  // gives 1459 / 365 = 3, where 1460 / 365 would already be 4.
  unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  unsigned shifted = (5 * dayOfYear + 2) / 153;
  unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

// Dates are written up to 2^61 seconds (some 73 billion years) either side of the reference
// date, so years have at most eleven digits, and any date read fits 64-bit seconds.
constexpr double writtenSecondsLimit = 2305843009213693952.0;
// Eleven nines as a year come to about 3.2e18 seconds, within the 9.2e18 that a signed 64-bit
// number holds.
constexpr std::size_t maximumYearDigits = 11;

// 2026-01-05T09:00:00Z, as the platform writes dates; a year of more than four digits or with a
// "-" before it for dates far away. Days, hours, minutes and seconds beyond their range carry
// over, as the platform's calendar arithmetic does.
std::optional<PropertyList> dateValue(std::string_view text) {
  text = trimmed(text);
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::size_t yearDigits = 0;
  while (yearDigits < text.size() && isDigit(text[yearDigits])) ++yearDigits;
  // Years below 1000 need leading zeros, as in 0044.
  if (yearDigits < 4 || yearDigits > maximumYearDigits) return std::nullopt;
  std::int64_t year = 0;
  for (std::size_t i = 0; i < yearDigits; ++i) year = year * 10 + (text[i] - '0');
  text.remove_prefix(yearDigits);
  constexpr std::string_view shape = "-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return std::nullopt;
  unsigned fields[5] = {};
  std::size_t field = 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] != 'd') {
      if (text[i] != shape[i]) return std::nullopt;
      continue;
    }
    if (!isDigit(text[i])) return std::nullopt;
    // `field` counts digits, not fields: digits 0 and 1 make the month, 2 and 3 the day, up to 8
    // and 9 for the seconds.
    fields[field / 2] = fields[field / 2] * 10 + static_cast<unsigned>(text[i] - '0');
    ++field;
  }
  auto [month, day, hour, minute, second] = fields;
  if (month < 1 || month > 12) return std::nullopt;
  if (negative) year = -year;
  // The calendar function gets the first of the month and the day is added outside in signed 64
  // bits. So 2026-02-30 becomes 2 March, and day 00 the last day of the month before instead of an
  // unsigned wrap.
  std::int64_t seconds = (daysFromCivil(year, month, 1) + day - 1) * 86400 + hour * 3600 +
                         minute * 60 + second - referenceSince1970;
  return PropertyList(
      NSDate::dateWithTimeIntervalSinceReferenceDate(static_cast<double>(seconds)));
}

bool isBase64(std::string_view text) {
  for (char c : text) {
    bool allowed = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
                   c == '/' || c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!allowed) return false;
  }
  return true;
}

// Blanks and padding are skipped, and bits left over at the end dropped, as the platform does.
std::optional<PropertyList> dataValue(std::string_view text) {
  if (!isBase64(text)) return std::nullopt;
  std::string digits;
  digits.reserve(text.size());
  for (char c : text) {
    // Padding has to go as well, since nettle refuses digits that follow it. "TWE=" is decoded as
    // "TWE": 18 bits, of which two bytes are kept and two bits dropped.
    if (c != '=' && !isBlank(std::string_view(&c, 1))) digits += c;
  }
  // The macro gives an upper bound for the decoded size; the buffer is cut to the real length
  // after decoding.
  NSData bytes(BASE64_DECODE_LENGTH(digits.size()));
  base64_decode_ctx context;
  base64_decode_init(&context);
  std::size_t length = bytes.size();
  if (!base64_decode_update(&context, &length, bytes.data(), digits.size(), digits.data()))
    return std::nullopt;
  bytes.resize(length);
  return PropertyList(std::move(bytes));
}

std::optional<PropertyList> value(const xmlNode* element, std::size_t depth,
                                  std::size_t maximumDepth) {
  // The top value has depth 0, so a maximum of 1 admits a lone value or an empty container, and 0
  // admits nothing. The check comes before descending, which also bounds the recursion.
  if (depth >= maximumDepth) return std::nullopt;
  std::string_view name = nameOf(element);
  if (name == "dict" || name == "array") {
    std::vector<const xmlNode*> children;
    if (!elementChildren(element, children)) return std::nullopt;
    if (name == "array") {
      PropertyList::Array items;
      items.reserve(children.size());
      for (const auto* child : children) {
        auto item = value(child, depth + 1, maximumDepth);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
      }
      return PropertyList(std::move(items));
    }
    if (children.size() % 2 != 0) return std::nullopt;
    PropertyList::Dictionary entries;
    for (std::size_t i = 0; i < children.size(); i += 2) {
      std::string key;
      if (nameOf(children[i]) != "key" || !textOnly(children[i], key)) return std::nullopt;
      auto item = value(children[i + 1], depth + 1, maximumDepth);
      if (!item) return std::nullopt;
      // When a key occurs twice, the later value replaces the earlier one.
      entries.insert_or_assign(std::move(key), std::move(*item));
    }
    return PropertyList(std::move(entries));
  }
  std::string text;
  if (!textOnly(element, text)) return std::nullopt;
  // A string keeps its blanks and line breaks, while numbers and dates are trimmed by their
  // parsers.
  if (name == "string") return PropertyList(std::move(text));
  if (name == "integer") return integerValue(text);
  if (name == "real") return realValue(text);
  if ((name == "true" || name == "false") && isBlank(text)) return PropertyList(name == "true");
  if (name == "date") return dateValue(text);
  if (name == "data") return dataValue(text);
  return std::nullopt;
}

class Writer {
 public:
  Writer(std::size_t maximumDepth, std::string* error) : maximumDepth_(maximumDepth), error_(error) {}

  std::optional<std::string> write(const PropertyList& list) {
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // On failure the part already written stays in out_ and is not handed out; the next write()
    // starts out_ afresh.
    if (!node(list, 0)) return std::nullopt;
    out_ += "</plist>\n";
    return std::move(out_);
  }

 private:
  bool fail(std::string reason) {
    if (error_) *error_ = std::move(reason);
    return false;
  }

  void indent(std::size_t depth) { out_.append(depth, '\t'); }

  // The content goes in unescaped, so it must hold no markup characters; numbers and dates meet
  // that, other texts go through text().
  bool element(std::string_view name, std::string_view content, std::size_t depth) {
    indent(depth);
    out_ += fmt::format("<{}>{}</{}>\n", name, content, name);
    return true;
  }

  // A text as character data. A carriage return is written as a reference, since XML readers
  // turn a written one into a line feed.
  bool text(std::string_view name, const std::string& value, std::size_t depth) {
    // Repair leaves valid text unchanged, so a difference means invalid bytes. A text beyond 2^31
    // - 1 bytes is cut by the repair and refused here too.
    if (repairedUTF8(value) != value) return fail("a text that is no valid UTF-8");
    indent(depth);
    out_ += '<';
    out_ += name;
    out_ += '>';
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto c = static_cast<unsigned char>(value[i]);
      switch (c) {
        case '&': out_ += "&amp;"; continue;
        case '<': out_ += "&lt;"; continue;
        case '>': out_ += "&gt;"; continue;
        case '\r': out_ += "&#13;"; continue;
        case '\t':
        case '\n': out_ += static_cast<char>(c); continue;
        default: break;
      }
      // Tab, line feed and carriage return were dealt with above, so what is left below 0x20 has
      // no form in XML 1.0, not even as a reference.
      if (c < 0x20) return fail(fmt::format("a text holding U+{:04X}, which XML cannot hold", c));
      // U+FFFE and U+FFFF are no XML characters either.
      if (c == 0xEF && value.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < value.size() &&
          (value[i + 2] == '\xBE' || value[i + 2] == '\xBF')) {
        // In UTF-8 U+FFFE is EF BF BE and U+FFFF is EF BF BF, so the third byte tells which one it
        // was.
        return fail(fmt::format("a text holding U+FFF{}, which XML cannot hold",
                                value[i + 2] == '\xBE' ? 'E' : 'F'));
      }
      // Bytes of a longer sequence pass through one by one and come out whole, as the text was
      // checked to be valid first.
      out_ += static_cast<char>(c);
    }
    out_ += "</";
    out_ += name;
    out_ += ">\n";
    return true;
  }

  static std::string realText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
    if (value == 0) return "0.0";
    // 17 significant digits bring back the same double when read: 0.1 is written as
    // 0.10000000000000001. A whole number such as 2 has no decimal point; the element name still
    // marks it as real.
    return fmt::format("{:.17g}", value);
  }

  bool dateText(NSDate value, std::string& text) {
    // Whole seconds, the earlier one for a date with a fraction, before 2001 too.
    double seconds = std::floor(value.timeIntervalSinceReferenceDate());
    // Written as a negation so that NaN, for which comparisons are false, is refused as well. It
    // must come before the cast, which is undefined for values outside 64 bits.
    if (!(std::abs(seconds) <= writtenSecondsLimit)) {
      return fail("a date too far from the present to write in XML");
    }
    std::int64_t since1970 = static_cast<std::int64_t>(seconds) + referenceSince1970;
    std::int64_t days = since1970 / 86400;
    std::int64_t rest = since1970 % 86400;
    // The remainder of a negative number is negative, so a day is borrowed: -1 second gives day -1
    // and 86399, that is 1969-12-31T23:59:59Z.
    if (rest < 0) {
      rest += 86400;
      --days;
    }
    Civil civil = civilFromDays(days);
    // The sign stands apart because a width of four would count it: -44 has to become -0044, with
    // the four digits that dateValue() asks for.
    text = fmt::format("{}{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", civil.year < 0 ? "-" : "",
                       civil.year < 0 ? -civil.year : civil.year, civil.month, civil.day,
                       rest / 3600, rest / 60 % 60, rest % 60);
    return true;
  }

  // Base64 lines get shorter with depth, down to twelve digits from eight tabs on.
  void dataText(const NSData& bytes, std::size_t depth) {
    indent(depth);
    out_ += "<data>\n";
    std::size_t lineDepth = std::min<std::size_t>(depth, 8);
    // Tabs count as eight columns of 76. Depth 0 gives 57 bytes or 76 digits a line, depth 8 gives
    // 9 bytes or 12 digits; without the cap at 8 the unsigned subtraction would wrap. Being a
    // multiple of 3, it leaves padding to the last line.
    std::size_t perLine = ((76 - lineDepth * 8) >> 2) * 3;
    for (std::size_t at = 0; at < bytes.size(); at += perLine) {
      std::size_t count = std::min(perLine, bytes.size() - at);
      indent(lineDepth);
      std::size_t start = out_.size();
      // Room is made first and the address taken afterwards, as growing the string may move it.
      out_.resize(start + BASE64_ENCODE_RAW_LENGTH(count));
      base64_encode_raw(out_.data() + start, count, bytes.data() + at);
      out_ += '\n';
    }
    indent(depth);
    out_ += "</data>\n";
  }

  bool node(const PropertyList& list, std::size_t depth) {
    // The same limit as in value(), tested before anything of this value is written.
    if (depth >= maximumDepth_) {
      return fail("a value nested more than " + std::to_string(maximumDepth_) + " deep");
    }
    switch (list.type()) {
      case PropertyList::Type::string:
        return text("string", *list.string(), depth);
      case PropertyList::Type::integer:
        return element("integer", std::to_string(*list.integer()), depth);
      case PropertyList::Type::real:
        return element("real", realText(*list.real()), depth);
      case PropertyList::Type::boolean:
        indent(depth);
        out_ += *list.boolean() ? "<true/>\n" : "<false/>\n";
        return true;
      case PropertyList::Type::date: {
        std::string when;
        // The date is formatted before its element is begun, so a refused date adds nothing to the
        // output.
        return dateText(*list.date(), when) && element("date", when, depth);
      }
      case PropertyList::Type::data:
        dataText(*list.data(), depth);
        return true;
      case PropertyList::Type::array: {
        const auto& items = *list.array();
        indent(depth);
        if (items.empty()) {
          out_ += "<array/>\n";
          return true;
        }
        out_ += "<array>\n";
        for (const auto& item : items) {
          if (!node(item, depth + 1)) return false;
        }
        indent(depth);
        out_ += "</array>\n";
        return true;
      }
      case PropertyList::Type::dictionary: {
        const auto& entries = *list.dictionary();
        indent(depth);
        if (entries.empty()) {
          out_ += "<dict/>\n";
          return true;
        }
        out_ += "<dict>\n";
        for (const auto& [key, item] : entries) {
          // The key is checked like any other text, so one that XML cannot hold fails the whole
          // document.
          if (!text("key", key, depth + 1) || !node(item, depth + 1)) return false;
        }
        indent(depth);
        out_ += "</dict>\n";
        return true;
      }
    }
    return false;
  }

  std::size_t maximumDepth_;
  // Borrowed from the caller and may be null, in which case the reason is dropped.
  std::string* error_;
  std::string out_;
};

}  // namespace

std::optional<PropertyList> readXMLPropertyList(std::string_view utf8, std::size_t maximumDepth) {
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // The tree owns the names and texts that the helpers look at, so it has to live until value()
  // returns; the result holds copies. NONET keeps the parser from fetching the document type over
  // the network.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!document) return std::nullopt;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (!root) return std::nullopt;
  // A file may also have the value itself as its root, without the plist element around it.
  if (nameOf(root) != "plist") return value(root, 0, maximumDepth);
  std::vector<const xmlNode*> children;
  if (!elementChildren(root, children) || children.size() != 1) return std::nullopt;
  return value(children.front(), 0, maximumDepth);
}

std::optional<std::string> writeXMLPropertyList(const PropertyList& list, std::size_t maximumDepth,
                                                std::string* error) {
  return Writer(maximumDepth, error).write(list);
}
