#pragma once
// The directory of an ICO file (a 6-byte header, then 16 bytes per entry), read by us: the pixbuf
// ICO loader rejects entries that hold PNG data and can mix up entries of mixed files, so the
// image layer picks the entry itself and hands only that one on.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace graphics_detail {

struct IcoEntry {
  std::array<std::uint8_t, 16> directoryEntry{};  // as the file has it
  std::span<const std::uint8_t> bytes;            // the entry's image data, inside the file
  bool holdsPNG = false;
};

// True when the bytes begin with an icon file's header (reserved 0, type 1).
bool looksLikeIco(std::span<const std::uint8_t> file);

// The largest entry (by area, then by colour depth, the first of equals) among those whose data
// lies inside the file; nothing when there is none.
std::optional<IcoEntry> largestIcoEntry(std::span<const std::uint8_t> file);

// A one-entry ICO file holding just `entry`, for the pixbuf ICO loader.
std::vector<std::uint8_t> singleEntryIco(const IcoEntry& entry);

}  // namespace graphics_detail
