#pragma once
// Attributed text: a UTF-8 text with attributes over ranges. Ranges and lengths count UTF-16
// code units, as the platform's do, so `NSMakeRange(0, text.length())` covers the whole text.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/appkit/NSColor.h"
#include "platform/foundation/NSData.h"

class NSURL;

struct NSRange {
  std::size_t location = 0;
  std::size_t length = 0;
  friend bool operator==(const NSRange&, const NSRange&) = default;
};
inline NSRange NSMakeRange(std::size_t location, std::size_t length) { return {location, length}; }

using NSAttributedStringKey = std::string;
inline const NSAttributedStringKey NSForegroundColorAttributeName = "NSColor";
// A link's value is the absolute URL text.
inline const NSAttributedStringKey NSLinkAttributeName = "NSLink";

using NSAttributeValue = std::variant<NSColor, std::string>;
using NSAttributes = std::map<NSAttributedStringKey, NSAttributeValue>;

class NSAttributedString {
 public:
  NSAttributedString() = default;
  explicit NSAttributedString(std::string text, NSAttributes attributes = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return length_; }

  // The attributes at a UTF-16 index, and the range over which they hold.
  NSAttributes attributesAtIndex(std::size_t index, NSRange* effectiveRange = nullptr) const;

  // Each stretch of equal attributes: its text and its attributes, in order.
  struct Run {
    std::string text;
    NSAttributes attributes;
  };
  std::vector<Run> runs() const;

  friend bool operator==(const NSAttributedString&, const NSAttributedString&) = default;

 protected:
  friend class NSMutableAttributedString;
  struct Span {
    std::size_t end = 0;  // UTF-16 index one past the span
    NSAttributes attributes;
    friend bool operator==(const Span&, const Span&) = default;
  };
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Span> spans_;  // cover [0, length_) in order
};

class NSMutableAttributedString : public NSAttributedString {
 public:
  NSMutableAttributedString() = default;
  explicit NSMutableAttributedString(std::string text, NSAttributes attributes = {})
      : NSAttributedString(std::move(text), std::move(attributes)) {}
  // `mutableCopy`.
  explicit NSMutableAttributedString(const NSAttributedString& other) : NSAttributedString(other) {}

  // `init(html:baseURL:documentAttributes:)`: the text of an HTML document, one line per
  // paragraph, links resolved against `baseURL`; nothing when the data holds no document.
  static std::optional<NSMutableAttributedString> initWithHTML(const NSData& data,
                                                               const std::shared_ptr<NSURL>& baseURL);

  // Sets the attribute over `range` (clipped to the text), keeping the others.
  void addAttribute(const NSAttributedStringKey& name, const NSAttributeValue& value, NSRange range);
  void appendAttributedString(const NSAttributedString& other);

 private:
  void splitAt(std::size_t index);
  void mergeEqualSpans();
};
