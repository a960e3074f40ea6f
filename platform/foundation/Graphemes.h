#pragma once
// User-perceived characters (extended grapheme clusters) of UTF-8 text, through ICU's break
// iterator: "e\u0301", a flag and an emoji joined with ZWJ are one character each.

#include <cstddef>
#include <memory>
#include <string_view>

std::size_t characterCount(std::string_view text);

// Whether byte offsets of `text` lie between two characters. `text` must outlive it.
class GraphemeBoundaries {
 public:
  explicit GraphemeBoundaries(std::string_view text);
  GraphemeBoundaries(const GraphemeBoundaries&) = delete;
  GraphemeBoundaries& operator=(const GraphemeBoundaries&) = delete;
  ~GraphemeBoundaries();

  // The start and the end of the text are boundaries.
  bool isBoundary(std::size_t byteOffset);
  std::size_t count();

 private:
  struct Iterator;
  std::unique_ptr<Iterator> iterator_;
  std::size_t length_;
};
