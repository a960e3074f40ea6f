#include "platform/foundation/OldStylePropertyList.h"

#include <string>
#include <utility>

#include "platform/foundation/UnicodeConversion.h"

namespace {

// Deeper nesting than any real file has is taken as damage, and keeps the recursion bounded.
constexpr int maximumDepth = 512;

class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  std::optional<PropertyList> readTopLevel() {
    if (!skipBlanks()) return std::nullopt;
    if (atEnd()) return PropertyList(PropertyList::Dictionary{});
    auto value = readValue(0);
    if (!value || !skipBlanks()) return std::nullopt;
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

  // Skips blanks and comments; false for a comment that is never closed.
  bool skipBlanks() {
    while (!atEnd()) {
      char16_t c = peek();
      if (isBlank(c)) {
        ++position_;
      } else if (c == u'/' && position_ + 1 < text_.size() && text_[position_ + 1] == u'/') {
        while (!atEnd() && !isLineEnd(peek())) ++position_;
      } else if (c == u'/' && position_ + 1 < text_.size() && text_[position_ + 1] == u'*') {
        auto close = text_.find(u"*/", position_ + 2);
        if (close == std::u16string_view::npos) return false;
        position_ = close + 2;
      } else {
        break;
      }
    }
    return true;
  }

  std::optional<PropertyList> readValue(int depth) {
    if (depth > maximumDepth || !skipBlanks() || atEnd()) return std::nullopt;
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
    if (c == u'"' || c == u'\'') {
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
        // Up to three octal digits; values beyond ASCII are taken as Latin-1.
        int value = escaped - u'0';
        for (int digits = 1; digits < 3 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++digits) {
          value = value * 8 + (text_[position_++] - u'0');
        }
        result += static_cast<char16_t>(value);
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
      if (!skipBlanks()) return std::nullopt;
      if (atEnd()) {
        if (braced) return std::nullopt;
        break;
      }
      if (braced && peek() == u'}') {
        ++position_;
        break;
      }
      auto key = readString();
      if (!key || !skipBlanks() || atEnd()) return std::nullopt;
      std::string keyText = unicode_conversion::utf8FromUTF16(*key);
      if (peek() == u';') {
        ++position_;
        dictionary.insert_or_assign(keyText, PropertyList(keyText));
        continue;
      }
      if (peek() != u'=') return std::nullopt;
      ++position_;
      auto value = readValue(depth);
      if (!value || !skipBlanks() || atEnd() || peek() != u';') return std::nullopt;
      ++position_;
      dictionary.insert_or_assign(std::move(keyText), std::move(*value));
    }
    return PropertyList(std::move(dictionary));
  }

  std::optional<PropertyList> readArray(int depth) {
    PropertyList::Array array;
    if (!skipBlanks() || atEnd()) return std::nullopt;
    if (peek() == u')') {
      ++position_;
      return PropertyList(std::move(array));
    }
    while (true) {
      auto value = readValue(depth);
      if (!value || !skipBlanks() || atEnd()) return std::nullopt;
      array.push_back(std::move(*value));
      if (peek() == u')') {
        ++position_;
        break;
      }
      if (peek() != u',') return std::nullopt;
      ++position_;
      if (!skipBlanks() || atEnd()) return std::nullopt;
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
