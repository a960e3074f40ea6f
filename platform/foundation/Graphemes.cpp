#include "platform/foundation/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdint>
#include <memory>

namespace {

// Making a break iterator loads ICU's rules: one per thread is made once, and cloned for use.
const icu::BreakIterator* characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return breaks.get();
}

// A clone costs more than walking a title, so a finished one is kept for the next use; only
// boundaries alive at the same time clone again.
std::unique_ptr<icu::BreakIterator>& spareBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> spare;
  return spare;
}

std::unique_ptr<icu::BreakIterator> borrowBreaks() {
  if (auto& spare = spareBreaks()) return std::move(spare);
  const auto* prototype = characterBreaks();
  return std::unique_ptr<icu::BreakIterator>(prototype ? prototype->clone() : nullptr);
}

}  // namespace

struct GraphemeBoundaries::Iterator {
  std::unique_ptr<icu::BreakIterator> breaks;
  UText text = UTEXT_INITIALIZER;
  ~Iterator() {
    utext_close(&text);
    if (breaks && !spareBreaks()) spareBreaks() = std::move(breaks);
  }
};

GraphemeBoundaries::GraphemeBoundaries(std::string_view text)
    : iterator_(std::make_unique<Iterator>()), length_(text.size()) {
  UErrorCode status = U_ZERO_ERROR;
  utext_openUTF8(&iterator_->text, text.data(), static_cast<std::int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  iterator_->breaks = borrowBreaks();
  if (!iterator_->breaks) return;
  iterator_->breaks->setText(&iterator_->text, status);
  if (U_FAILURE(status)) iterator_->breaks.reset();
}

GraphemeBoundaries::~GraphemeBoundaries() = default;

bool GraphemeBoundaries::isBoundary(std::size_t byteOffset) {
  if (byteOffset == 0 || byteOffset == length_) return true;
  if (byteOffset > length_ || !iterator_->breaks) return false;
  return iterator_->breaks->isBoundary(static_cast<std::int32_t>(byteOffset));
}

std::size_t GraphemeBoundaries::count() {
  if (!iterator_->breaks) return 0;
  std::size_t characters = 0;
  iterator_->breaks->first();
  while (iterator_->breaks->next() != icu::BreakIterator::DONE) ++characters;
  return characters;
}

std::size_t characterCount(std::string_view text) { return GraphemeBoundaries(text).count(); }
