/*
 * Decides whether a binary property list can be expanded within limits, by reading only its
 * trailer, offset table and container references. The entry point checks the trailer first, since
 * every later read relies on its sizes, then loads the offsets into a Table. A depth-first walk
 * from the top object asks the Table for each object's references and adds up height and expanded
 * size from the leaves upward. Objects the top one does not reach are not examined.
 */
#include "platform/foundation/BinaryPropertyListGuard.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t headerSize = 8;
constexpr std::size_t trailerSize = 32;
// Limit on the expanded tree, 16,777,216 nodes, where a shared object counts once for each
// reference to it.
constexpr std::uint64_t maximumNodes = std::uint64_t{1} << 24;

std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  // `at` is compared with the length before the subtraction, which is unsigned and would otherwise
  // wrap for an offset past the end.
  if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

struct Table {
  std::string_view bytes;
  std::size_t referenceSize = 0;
  std::vector<std::uint64_t> offsets;

  // The objects a container at `index` refers to; nothing for a damaged entry. Other objects
  // have no references.
  std::optional<std::vector<std::uint64_t>> references(std::uint64_t index) const {
    std::uint64_t at = offsets[index];
    // The caller has already required room for header and trailer, so this subtraction cannot
    // wrap.
    if (at < headerSize || at >= bytes.size() - trailerSize) return std::nullopt;
    auto marker = static_cast<std::uint8_t>(bytes[at]);
    std::uint8_t type = marker >> 4;
    // The marker's high four bits give the type: 0xA is an array, 0xC a set and 0xD a dictionary.
    if (type != 0xA && type != 0xC && type != 0xD) return std::vector<std::uint64_t>{};
    std::uint64_t count = marker & 0x0F;
    std::uint64_t position = at + 1;
    // For example, the bytes AF 10 14 mean an array of 20 whose references start three bytes after
    // the marker.
    if (count == 0x0F) {
      // The count follows as an integer object of 1, 2, 4 or 8 bytes.
      auto sizeMarker = bigEndian(bytes, position, 1);
      if (!sizeMarker || (*sizeMarker >> 4) != 0x1 || (*sizeMarker & 0x0F) > 3) return std::nullopt;
      std::size_t size = std::size_t{1} << (*sizeMarker & 0x0F);
      auto value = bigEndian(bytes, position + 1, size);
      if (!value) return std::nullopt;
      count = *value;
      position += 1 + size;
    }
    if (type == 0xD) {
      // Bounding the count before doubling it keeps the product from overflowing; a dictionary
      // stores a key and a value reference for each entry.
      if (count > bytes.size()) return std::nullopt;
      count *= 2;
    }
    // Caps the count by what the file could hold, so a damaged one cannot make reserve() ask for a
    // huge block.
    if (count > bytes.size() / referenceSize) return std::nullopt;
    std::vector<std::uint64_t> result;
    result.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      auto reference = bigEndian(bytes, position + i * referenceSize, referenceSize);
      if (!reference || *reference >= offsets.size()) return std::nullopt;
      result.push_back(*reference);
    }
    return result;
  }
};

}  // namespace

bool isSafeBinaryPropertyList(std::string_view bytes, std::size_t maximumDepth) {
  if (bytes.size() < headerSize + trailerSize) return false;
  std::size_t trailer = bytes.size() - trailerSize;
  auto offsetSize = bigEndian(bytes, trailer + 6, 1);
  auto referenceSize = bigEndian(bytes, trailer + 7, 1);
  auto count = bigEndian(bytes, trailer + 8, 8);
  auto top = bigEndian(bytes, trailer + 16, 8);
  auto tableOffset = bigEndian(bytes, trailer + 24, 8);
  if (!offsetSize || !referenceSize || !count || !top || !tableOffset) return false;
  if (*offsetSize == 0 || *offsetSize > 8 || *referenceSize == 0 || *referenceSize > 8)
    return false;
  // Dividing the space left, rather than multiplying count by entry size, avoids an overflow that
  // would let a huge count pass.
  if (*count == 0 || *top >= *count || *tableOffset > trailer ||
      (trailer - *tableOffset) / *offsetSize < *count) {
    return false;
  }

  Table table{bytes, static_cast<std::size_t>(*referenceSize), {}};
  table.offsets.reserve(*count);
  for (std::uint64_t i = 0; i < *count; ++i) {
    // The optional always holds a value here: the checks above put every entry between the table's
    // start and the trailer.
    table.offsets.push_back(*bigEndian(bytes, *tableOffset + i * *offsetSize, *offsetSize));
  }

  // Depth-first and without recursion. libplist copies an object at every reference to it, so
  // what counts is the tree it would build: its height, and its size (a few shared objects,
  // each referring to the next twice, would otherwise make it build billions of nodes).
  enum class State : std::uint8_t { unseen, open, done };
  std::vector<State> states(*count, State::unseen);
  std::vector<std::uint64_t> heights(*count, 0);
  std::vector<std::uint64_t> sizes(*count, 0);
  struct Frame {
    std::uint64_t index;
    std::vector<std::uint64_t> references;
    std::size_t next = 0;
    std::uint64_t height = 1;
    std::uint64_t size = 1;
  };
  std::vector<Frame> stack;
  auto enter = [&](std::uint64_t index) {
    auto references = table.references(index);
    if (!references) return false;
    states[index] = State::open;
    stack.push_back(Frame{index, std::move(*references)});
    return true;
  };
  if (!enter(*top)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.references.size()) {
      std::uint64_t child = frame.references[frame.next];
      // An open object is still on the stack, so a reference to it closes a cycle.
      if (states[child] == State::open) return false;
      if (states[child] == State::unseen) {
        if (!enter(child)) return false;
        // `next` is not advanced, so this reference is met again once the child is done and its
        // totals are known. Entering may also have reallocated the stack, so `frame` must not be
        // used after it.
        continue;
      }
      ++frame.next;
      frame.height = std::max(frame.height, heights[child] + 1);
      frame.size += sizes[child];
      // Checking after each child keeps finished sizes within the limit, so the sum cannot
      // overflow. An array holding one string twice has height 2 and size 3; an array holding that
      // array twice has height 3 and size 7.
      if (frame.height > maximumDepth || frame.size > maximumNodes) return false;
      continue;
    }
    states[frame.index] = State::done;
    heights[frame.index] = frame.height;
    sizes[frame.index] = frame.size;
    stack.pop_back();
  }
  return true;
}
