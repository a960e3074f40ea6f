/*
 * Normalises both texts to NFC, searches them byte by byte, and accepts a hit only where its ends
 * fall on grapheme boundaries of the searched text.
 */
#include "platform/foundation/CanonicalMatching.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Graphemes.h"

std::string canonicalForm(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  icu::StringPiece piece(text.data(), static_cast<std::int32_t>(text.size()));
  // Text already in NFC is returned unchanged, as is any text when the normalizer cannot be had.
  if (U_FAILURE(status) || (normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status))) {
    return std::string(text);
  }
  std::string normalized;
  icu::StringByteSink<std::string> sink(&normalized);
  status = U_ZERO_ERROR;
  normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
  return U_SUCCESS(status) ? normalized : std::string(text);
}

bool canonicallyContains(std::string_view text, std::string_view part) {
  if (part.empty() || text.empty()) return false;
  return canonicalFormContains(canonicalForm(text), canonicalForm(part));
}

bool canonicalFormContains(std::string_view searched, std::string_view wanted) {
  if (wanted.empty() || searched.empty()) return false;
  std::optional<GraphemeBoundaries> boundaries;
  // Resuming one byte further on, not after the hit, also finds overlapping matches when an
  // earlier one cuts a character.
  for (auto at = searched.find(wanted); at != std::string::npos; at = searched.find(wanted, at + 1)) {
    // Built at the first byte match, so a search without one never pays for segmentation.
    if (!boundaries) boundaries.emplace(searched);
    if (boundaries->isBoundary(at) && boundaries->isBoundary(at + wanted.size())) return true;
  }
  return false;
}

bool canonicallyHasPrefix(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return true;
  const std::string searched = canonicalForm(text);
  const std::string wanted = canonicalForm(prefix);
  // "g" followed by U+0308 has no composed form, so it starts with the bytes of "g", yet offset 1
  // is no boundary and the prefix is refused.
  return searched.starts_with(wanted) && GraphemeBoundaries(searched).isBoundary(wanted.size());
}
