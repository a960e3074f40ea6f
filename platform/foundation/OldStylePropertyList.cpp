#include "platform/foundation/OldStylePropertyList.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/foundation/UnicodeConversion.h"

namespace {

// Deeper nesting than any real file has is taken as damage, and keeps the recursion bounded.
constexpr int maximumDepth = 512;

// Octal escapes name a byte of the NeXTSTEP encoding, whose lower half is ASCII. ICU has no
// converter for it, so its upper half (0x80 to 0xFF) is here. 0xFE and 0xFF are unassigned: the
// platform's conversion of them fails, and the escape then stands for U+0000.
constexpr char16_t nextStepUpperHalf[128] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7,  // 0x80
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // 0x88
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9,  // 0x90
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7,  // 0x98
    0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7,  // 0xA0
    0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xA8
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022,  // 0xB0
    0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF,  // 0xB8
    0x00B9, 0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9,  // 0xC0
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7,  // 0xC8
    0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2,  // 0xD0
    0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,  // 0xD8
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1,  // 0xE0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5,  // 0xE8
    0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD,  // 0xF0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, 0x0000, 0x0000,  // 0xF8
};

char16_t fromNextStep(std::uint8_t byte) {
  return byte < 0x80 ? char16_t{byte} : nextStepUpperHalf[byte - 0x80];
}

class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  std::optional<PropertyList> readTopLevel() {
    skipBlanks();
    if (atEnd()) return PropertyList(PropertyList::Dictionary{});
    auto value = readValue(0);
    if (!value) return std::nullopt;
    skipBlanks();
    if (atEnd()) return value;
    // A string followed by "=" or ";" begins the pairs of a .strings file.
    if (value->string() && (peek() == u'=' || peek() == u';')) {
      position_ = 0;
      return readPairs(0, /*braced=*/false);
    }
    return std::nullopt;
  }

 private:
  bool atEnd() const { return position_ >= text_.size(); }
  char16_t peek() const { return text_[position_]; }

  static bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
           c == u'\u2028' || c == u'\u2029';
  }
  static bool isLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
  }
  static bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }
  static bool isUnquotedCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$' || c == u'/' || c == u':' || c == u'.' || c == u'-';
  }
  // The characters of \a \b \f \n \r \t \v.
  static std::optional<char16_t> controlCharacter(char16_t letter) {
    constexpr std::pair<char16_t, char16_t> escapes[] = {
        {u'a', u'\a'}, {u'b', u'\b'}, {u'f', u'\f'}, {u'n', u'\n'},
        {u'r', u'\r'}, {u't', u'\t'}, {u'v', u'\v'}};
    for (auto [escape, character] : escapes) {
      if (escape == letter) return character;
    }
    return std::nullopt;
  }
  static int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  // Skips blanks and comments. A comment that is never closed runs to the end of the text, as the
  // platform reads it: what comes before it stands or falls on its own.
  void skipBlanks() {
    while (!atEnd()) {
      char16_t c = peek();
      if (isBlank(c)) {
        ++position_;
      } else if (c == u'/' && position_ + 1 < text_.size() && text_[position_ + 1] == u'/') {
        while (!atEnd() && !isLineEnd(peek())) ++position_;
      } else if (c == u'/' && position_ + 1 < text_.size() && text_[position_ + 1] == u'*') {
        auto close = text_.find(u"*/", position_ + 2);
        position_ = close == std::u16string_view::npos ? text_.size() : close + 2;
      } else {
        break;
      }
    }
  }

  std::optional<PropertyList> readValue(int depth) {
    if (depth > maximumDepth) return std::nullopt;
    skipBlanks();
    if (atEnd()) return std::nullopt;
    char16_t c = peek();
    if (c == u'{') {
      ++position_;
      return readPairs(depth + 1, /*braced=*/true);
    }
    if (c == u'(') {
      ++position_;
      return readArray(depth + 1);
    }
    if (c == u'<') {
      ++position_;
      return readData();
    }
    auto text = readString();
    if (!text) return std::nullopt;
    return PropertyList(unicode_conversion::utf8FromUTF16(*text));
  }

  std::optional<std::u16string> readString() {
    if (atEnd()) return std::nullopt;
    char16_t c = peek();
    if (isQuote(c)) {
      ++position_;
      return readQuoted(c);
    }
    std::size_t start = position_;
    while (!atEnd() && isUnquotedCharacter(peek())) ++position_;
    if (position_ == start) return std::nullopt;
    return std::u16string(text_.substr(start, position_ - start));
  }

  std::optional<std::u16string> readQuoted(char16_t quote) {
    std::u16string result;
    while (!atEnd()) {
      char16_t c = text_[position_++];
      if (c == quote) return result;
      if (c != u'\\') {
        result += c;
        continue;
      }
      if (atEnd()) return std::nullopt;
      char16_t escaped = text_[position_++];
      if (auto control = controlCharacter(escaped)) {
        result += *control;
        continue;
      }
      if (escaped == u'U') {
        int digits = 0;
        char16_t unit = 0;
        while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
          unit = static_cast<char16_t>(unit * 16 + hexValue(text_[position_++]));
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        // Characters beyond the first plane come as two escapes, one per surrogate.
        result += unit;
      } else if (escaped >= u'0' && escaped <= u'7') {
        // Up to three octal digits make one byte (the platform keeps the low eight bits of
        // \400 to \777), read in the NeXTSTEP encoding.
        int value = escaped - u'0';
        for (int digits = 1; digits < 3 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++digits) {
          value = value * 8 + (text_[position_++] - u'0');
        }
        result += fromNextStep(static_cast<std::uint8_t>(value));
      } else {
        // \" \' \\ and any other character stand for themselves.
        result += escaped;
      }
    }
    return std::nullopt;
  }

  std::optional<PropertyList> readPairs(int depth, bool braced) {
    PropertyList::Dictionary dictionary;
    while (true) {
      skipBlanks();
      if (braced) {
        if (atEnd()) return std::nullopt;
        if (peek() == u'}') {
          ++position_;
          break;
        }
      } else if (atEnd() || !(isQuote(peek()) || isUnquotedCharacter(peek()))) {
        // After a pair of a .strings file the platform keeps what it has read whenever no key
        // follows: a stray NUL, ";;", a "}" and the like end the file, and so does the end itself.
        break;
      }
      auto key = readString();
      if (!key) {
        // So does a quoted key that is never closed (the first key has been read once already).
        if (!braced) break;
        return std::nullopt;
      }
      skipBlanks();
      if (atEnd()) return std::nullopt;
      std::string keyText = unicode_conversion::utf8FromUTF16(*key);
      if (peek() == u';') {
        ++position_;
        dictionary.insert_or_assign(keyText, PropertyList(keyText));
        continue;
      }
      if (peek() != u'=') return std::nullopt;
      ++position_;
      auto value = readValue(depth);
      if (!value) return std::nullopt;
      skipBlanks();
      if (atEnd() || peek() != u';') return std::nullopt;
      ++position_;
      dictionary.insert_or_assign(std::move(keyText), std::move(*value));
    }
    return PropertyList(std::move(dictionary));
  }

  std::optional<PropertyList> readArray(int depth) {
    PropertyList::Array array;
    skipBlanks();
    if (atEnd()) return std::nullopt;
    if (peek() == u')') {
      ++position_;
      return PropertyList(std::move(array));
    }
    while (true) {
      auto value = readValue(depth);
      if (!value) return std::nullopt;
      skipBlanks();
      if (atEnd()) return std::nullopt;
      array.push_back(std::move(*value));
      if (peek() == u')') {
        ++position_;
        break;
      }
      if (peek() != u',') return std::nullopt;
      ++position_;
      skipBlanks();
      if (atEnd()) return std::nullopt;
      if (peek() == u')') {
        ++position_;
        break;
      }
    }
    return PropertyList(std::move(array));
  }

  std::optional<PropertyList> readData() {
    NSData bytes;
    int high = -1;
    while (!atEnd()) {
      char16_t c = text_[position_++];
      if (c == u'>') {
        if (high >= 0) return std::nullopt;
        return PropertyList(std::move(bytes));
      }
      if (isBlank(c)) continue;
      int value = hexValue(c);
      if (value < 0) return std::nullopt;
      if (high < 0) {
        high = value;
      } else {
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
        high = -1;
      }
    }
    return std::nullopt;
  }

  std::u16string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<PropertyList> propertyListFromOldStyleText(std::u16string_view text) {
  return Reader(text).readTopLevel();
}
