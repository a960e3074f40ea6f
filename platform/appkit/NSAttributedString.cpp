/*
 * Keeps a UTF-8 text and its attribute spans in step while callers count in UTF-16 units. A span
 * stores only its end and begins where the one before it ends, so the walks below carry a running
 * `begin`. Adding an attribute splits spans at the range's edges, changes those inside, then
 * merges equal neighbours, which leaves the spans ordered and covering the whole text.
 */
#include "platform/appkit/NSAttributedString.h"

#include <unicode/utf8.h>

#include <algorithm>

namespace {

// U8_NEXT moves `i` past one character and yields a negative value for malformed bytes, which then
// count as one unit. A one-byte, a two-byte and a four-byte character make 7 bytes but 1 + 1 + 2 =
// 4 units.
std::size_t utf16Length(const std::string& text) {
  std::size_t units = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    units += (c >= 0x10000) ? 2 : 1;
  }
  return units;
}

// The byte offset where the UTF-16 index `index` begins (the text's size past its end).
std::size_t byteOffset(const std::string& text, std::size_t index) {
  std::size_t units = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  // An index inside a surrogate pair lands after the whole character: for a text of one four-byte
  // character, index 1 gives byte 4.
  while (i < length && units < index) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    units += (c >= 0x10000) ? 2 : 1;
  }
  return static_cast<std::size_t>(i);
}

}  // namespace

NSAttributedString::NSAttributedString(std::string text, NSAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  // An empty text gets no span, so its attributes are dropped and no zero-length span ever arises
  // here.
  if (length_ > 0) spans_.push_back({length_, std::move(attributes)});
}

NSAttributes NSAttributedString::attributesAtIndex(std::size_t index, NSRange* effectiveRange) const {
  std::size_t begin = 0;
  for (const auto& span : spans_) {
    if (index < span.end) {
      if (effectiveRange) *effectiveRange = {begin, span.end - begin};
      return span.attributes;
    }
    begin = span.end;
  }
  if (effectiveRange) *effectiveRange = {index, 0};
  return {};
}

std::vector<NSAttributedString::Run> NSAttributedString::runs() const {
  std::vector<Run> result;
  std::size_t begin = 0;
  for (const auto& span : spans_) {
    auto from = byteOffset(text_, begin);
    auto to = byteOffset(text_, span.end);
    result.push_back({text_.substr(from, to - from), span.attributes});
    begin = span.end;
  }
  return result;
}

void NSMutableAttributedString::splitAt(std::size_t index) {
  std::size_t begin = 0;
  for (auto it = spans_.begin(); it != spans_.end(); ++it) {
    if (index > begin && index < it->end) {
      // The new front part takes the old attributes and the existing span keeps its end. Splitting
      // a span 0 to 10 at 4 gives ends 4 and 10. The insertion invalidates `it`, so the loop must
      // stop here.
      Span front{index, it->attributes};
      spans_.insert(it, front);
      return;
    }
    begin = it->end;
  }
}

void NSMutableAttributedString::mergeEqualSpans() {
  std::vector<Span> merged;
  for (auto& span : spans_) {
    if (!merged.empty() && merged.back().attributes == span.attributes) {
      merged.back().end = span.end;
    } else {
      merged.push_back(std::move(span));
    }
  }
  spans_ = std::move(merged);
}

void NSMutableAttributedString::addAttribute(const NSAttributedStringKey& name,
                                             const NSAttributeValue& value, NSRange range) {
  auto from = std::min(range.location, length_);
  auto to = std::min(from + range.length, length_);
  if (from == to) return;
  splitAt(from);
  splitAt(to);
  std::size_t begin = 0;
  for (auto& span : spans_) {
    // After both splits no span straddles an edge of the range, so testing for whole spans is
    // enough.
    if (begin >= from && span.end <= to) span.attributes.insert_or_assign(name, value);
    begin = span.end;
  }
  mergeEqualSpans();
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& other) {
  auto shifted = other.spans_;
  // The shift needs the length from before the append: with 5 units here, an appended span ending
  // at 3 ends at 8.
  for (auto& span : shifted) span.end += length_;
  text_ += other.string();
  length_ += other.length();
  spans_.insert(spans_.end(), shifted.begin(), shifted.end());
  mergeEqualSpans();
}
