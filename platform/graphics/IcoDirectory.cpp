/*
 * Picks one image out of an ICO file and can wrap it as an ICO file of its own. The header check
 * guards the directory walk, which keeps the best entry whose data range fits the file. The result
 * copies the 16 directory bytes but only borrows the image data, so the caller's buffer must
 * outlive it; rebuilding a single-entry file makes an owned copy.
 */
#include "platform/graphics/IcoDirectory.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace graphics_detail {

namespace {

constexpr std::size_t headerSize = 6;
constexpr std::size_t entrySize = 16;
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t little16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t little32(const std::uint8_t* p) {
  // The top byte is widened first because shifting an int of 128 or more by 24 would reach the
  // sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// A width or height byte of 0 stands for 256.
std::uint32_t dimension(std::uint8_t byte) { return byte == 0 ? 256 : byte; }

}  // namespace

bool looksLikeIco(std::span<const std::uint8_t> file) {
  return file.size() >= headerSize && little16(file.data()) == 0 && little16(file.data() + 2) == 1;
}

std::optional<IcoEntry> largestIcoEntry(std::span<const std::uint8_t> file) {
  if (!looksLikeIco(file)) return std::nullopt;
  const std::size_t count = little16(file.data() + 4);
  // Two entries give 6 + 2 * 16 = 38, the first offset where image data may start.
  const std::size_t directoryEnd = headerSize + count * entrySize;
  if (file.size() < directoryEnd) return std::nullopt;

  std::optional<IcoEntry> best;
  std::uint64_t bestArea = 0;
  std::uint32_t bestDepth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = file.data() + headerSize + i * entrySize;
    const std::uint64_t size = little32(entry + 8);
    const std::uint64_t offset = little32(entry + 12);
    // Both values are 64-bit, so the sum of two 32-bit fields cannot wrap and slip past the size
    // check.
    if (size == 0 || offset < directoryEnd || offset + size > file.size()) continue;
    const std::uint64_t area = std::uint64_t{dimension(entry[0])} * dimension(entry[1]);
    const std::uint32_t depth = little16(entry + 6);
    // At equal area a 32-bit entry replaces an earlier 8-bit one, while an equal depth leaves the
    // earlier entry in place.
    if (best && (area < bestArea || (area == bestArea && depth <= bestDepth))) continue;
    IcoEntry candidate;
    std::copy_n(entry, entrySize, candidate.directoryEntry.begin());
    candidate.bytes = file.subspan(offset, size);
    candidate.holdsPNG =
        size >= sizeof pngSignature &&
        std::memcmp(candidate.bytes.data(), pngSignature, sizeof pngSignature) == 0;
    best = candidate;
    bestArea = area;
    bestDepth = depth;
  }
  return best;
}

std::vector<std::uint8_t> singleEntryIco(const IcoEntry& entry) {
  constexpr std::uint8_t header[headerSize] = {0, 0, 1, 0, 1, 0};
  constexpr std::uint32_t offset = headerSize + entrySize;
  std::vector<std::uint8_t> file(offset + entry.bytes.size());
  std::copy(std::begin(header), std::end(header), file.begin());
  std::copy(entry.directoryEntry.begin(), entry.directoryEntry.end(), file.begin() + headerSize);
  // The copied entry still has its old offset; bytes 18 to 21 become 22, 0, 0, 0, since the data
  // now follows one entry.
  for (int i = 0; i < 4; ++i) file[headerSize + 12 + i] = (offset >> (8 * i)) & 0xff;
  std::copy(entry.bytes.begin(), entry.bytes.end(), file.begin() + offset);
  return file;
}

}  // namespace graphics_detail
