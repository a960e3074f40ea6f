/*
 * Converts property lists to and from the binary "bplist00" format. Reading checks the trailer
 * first, then follows references from the top object through the offset table, parsing an object
 * once and copying it into the containers that refer to it. Writing takes two passes: flattening
 * gives the values their indices, sharing equal texts and scalars, and the layout pass then emits
 * objects, offset table and trailer. The order matters because the reference width depends on the
 * final number of objects and the offset width on where the table starts.
 */
#include "platform/foundation/BinaryPropertyList.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/UTF8Repair.h"
#include "platform/foundation/UnicodeConversion.h"

namespace {

constexpr std::string_view magic = "bplist00";
constexpr std::size_t trailerSize = 32;
// Shared objects are read once, but each reference still copies a text and adds a node for what
// walks the value later; this bounds the tree a small file may unfold into.
constexpr std::uint64_t minimumBudget = std::uint64_t{1} << 24;

// Reads `size` bytes, most significant first, so 01 02 gives 258. The range test compares with the
// bytes left after `at`, because `at + size` could wrap for an offset taken from the file.
std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

class Reader {
 public:
  Reader(std::string_view bytes, std::size_t maximumDepth)
      : bytes_(bytes), maximumDepth_(maximumDepth) {}

  std::optional<PropertyList> read() {
    // The shortest accepted length is 8 + 32 = 40 bytes. From there on the five trailer reads lie
    // within the file, which is why their results are used without a check.
    if (bytes_.size() < magic.size() + trailerSize || !bytes_.starts_with(magic)) return std::nullopt;
    std::size_t trailer = bytes_.size() - trailerSize;
    auto offsetSize = bigEndian(bytes_, trailer + 6, 1);
    auto referenceSize = bigEndian(bytes_, trailer + 7, 1);
    auto count = bigEndian(bytes_, trailer + 8, 8);
    auto top = bigEndian(bytes_, trailer + 16, 8);
    auto tableOffset = bigEndian(bytes_, trailer + 24, 8);
    // A width of 0 would divide by zero in the next test, and `bigEndian` reads at most 8 bytes.
    if (*offsetSize == 0 || *offsetSize > 8 || *referenceSize == 0 || *referenceSize > 8)
      return std::nullopt;
    // Dividing avoids the overflow that count times width could have. With the table at 100, the
    // trailer at 110 and 2-byte offsets there is room for 5 objects, so a count of 6 is refused.
    // This also keeps the tables allocated below in proportion to the file.
    if (*count == 0 || *top >= *count || *tableOffset < magic.size() || *tableOffset > trailer ||
        (trailer - *tableOffset) / *offsetSize < *count) {
      return std::nullopt;
    }
    // Objects lie between the header and the offset table; nothing is read beyond them.
    objects_ = bytes_.substr(0, *tableOffset);
    offsetSize_ = *offsetSize;
    referenceSize_ = *referenceSize;
    tableOffset_ = *tableOffset;
    objectCount_ = *count;
    // The floor of 2^24 applies up to a file size of 1 MiB; beyond that the budget is 16 units for
    // each byte of the file.
    budget_ = std::max<std::uint64_t>(minimumBudget, std::uint64_t{16} * bytes_.size());
    states_.assign(objectCount_, State::unseen);
    values_.resize(objectCount_);
    heights_.assign(objectCount_, 0);
    weights_.assign(objectCount_, 0);
    // Only objects reached from the top one are parsed, so a damaged object that nothing refers to
    // does not fail the read.
    if (!object(*top, 0)) return std::nullopt;
    return values_[*top];
  }

 private:
  // An object is `open` while its children are read, so meeting it again in that state means it
  // contains itself. A failed object also stays open, which does no harm because one failure ends
  // the whole read.
  enum class State : std::uint8_t { unseen, open, done };

  // The product cannot overflow: `index` is below the object count, and that many entries were
  // checked to fit before the trailer.
  std::optional<std::uint64_t> offsetOf(std::uint64_t index) const {
    return bigEndian(bytes_, tableOffset_ + index * offsetSize_, offsetSize_);
  }

  // The count of a container, data or text: in the marker's low half, or in an integer object
  // after it when that half is 0xF. `position` moves past it.
  std::optional<std::uint64_t> length(std::uint8_t marker, std::size_t& position) const {
    // The bytes 5F 10 20 describe a text of 32 bytes: the low half F sends the reader to the
    // integer marker 10, whose one byte is 20 hex, and `position` moves on by 2.
    std::uint64_t count = marker & 0x0F;
    if (count != 0x0F) return count;
    auto sizeMarker = bigEndian(objects_, position, 1);
    if (!sizeMarker || (*sizeMarker >> 4) != 0x1 || (*sizeMarker & 0x0F) > 3) return std::nullopt;
    std::size_t size = std::size_t{1} << (*sizeMarker & 0x0F);
    auto value = bigEndian(objects_, position + 1, size);
    if (!value) return std::nullopt;
    position += 1 + size;
    return *value;
  }

  // Reads object `index` into `values_` with its height and weight; false for a damaged one.
  bool object(std::uint64_t index, std::size_t depth) {
    // A finished object returns before the depth test, even when it is reached again from a deeper
    // place. The height check in its new parent covers that case.
    if (states_[index] == State::done) return true;
    if (states_[index] == State::open || depth >= maximumDepth_) return false;
    states_[index] = State::open;
    auto at = offsetOf(index);
    // An object has to start after the 8-byte header and before the offset table, so its marker
    // byte can be read without a further check.
    if (!at || *at < magic.size() || *at >= objects_.size()) return false;
    std::size_t position = *at;
    auto marker = static_cast<std::uint8_t>(objects_[position++]);
    std::uint8_t low = marker & 0x0F;
    std::uint64_t height = 1;
    std::uint64_t weight = 1;
    std::optional<PropertyList> value;
    // The high half of the marker picks the kind and the low half its size or variant: 09 is true,
    // 23 an 8-byte real. A case that does not accept its input leaves `value` empty, and the test
    // after the switch then fails the object.
    switch (marker >> 4) {
      case 0x0:
        if (low == 0x8 || low == 0x9) value = PropertyList(low == 0x9);
        break;
      case 0x1:
        value = integer(low, position);
        break;
      case 0x2:
        if (low == 2) {
          if (auto bits = bigEndian(objects_, position, 4))
            value = PropertyList(double{std::bit_cast<float>(static_cast<std::uint32_t>(*bits))});
        } else if (low == 3) {
          if (auto bits = bigEndian(objects_, position, 8)) value = PropertyList(std::bit_cast<double>(*bits));
        }
        break;
      case 0x3:
        if (low == 3) {
          if (auto bits = bigEndian(objects_, position, 8))
            value = PropertyList(NSDate::dateWithTimeIntervalSinceReferenceDate(std::bit_cast<double>(*bits)));
        }
        break;
      case 0x4:
      case 0x5:
      case 0x6: {
        auto count = length(marker, position);
        std::uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
        // `position` is moved only past bytes that were read, so the subtraction cannot wrap.
        // UTF-16 texts count units, not bytes: a count of 3 needs 6 bytes.
        if (!count || *count > (objects_.size() - position) / unit) break;
        auto payload = objects_.substr(position, *count * unit);
        weight += payload.size();
        if ((marker >> 4) == 0x4) {
          auto* first = reinterpret_cast<const std::uint8_t*>(payload.data());
          value = PropertyList(NSData(first, first + payload.size()));
        } else if ((marker >> 4) == 0x5) {
          // This marker stands for ASCII, but the file may still hold bytes of 80 hex and above
          // here, hence the repair.
          value = PropertyList(repairedUTF8(payload));
        } else {
          std::u16string text(*count, u'\0');
          for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(payload[2 * i]) << 8 |
                                            static_cast<std::uint8_t>(payload[2 * i + 1]));
          }
          value = PropertyList(unicode_conversion::utf8FromUTF16(text));
        }
        break;
      }
      case 0xA:
      case 0xD: {
        bool dictionary = (marker >> 4) == 0xD;
        auto count = length(marker, position);
        std::uint64_t references = dictionary ? 2 : 1;
        // Room for all the references is checked before the vector is allocated. A dictionary with
        // 2 entries and 1-byte references needs 4 bytes, two for keys and two for values.
        if (!count || *count > (objects_.size() - position) / referenceSize_ / references) break;
        std::vector<std::uint64_t> children(*count * references);
        for (std::size_t i = 0; i < children.size(); ++i) {
          auto child = bigEndian(objects_, position + i * referenceSize_, referenceSize_);
          if (!child || *child >= objectCount_ || !object(*child, depth + 1)) return false;
          children[i] = *child;
          // A scalar has height 1 and an array of scalars height 2, so the top object's height is
          // the depth of the unfolded tree.
          height = std::max(height, heights_[*child] + 1);
          // A shared child adds its full weight for each reference. Arrays that each list the one
          // below twice weigh 3, 7, 15 and so on from a scalar of weight 1; under the minimum
          // budget of 2^24 the 24th such level is refused, though the file holds only 25 objects.
          // Checking after each child also keeps the sum from overflowing.
          weight += weights_[*child];
          if (height > maximumDepth_ || weight > budget_) return false;
        }
        if (dictionary) {
          PropertyList::Dictionary entries;
          for (std::size_t i = 0; i < *count; ++i) {
            // The first half of the references are keys and the second half their values, in
            // matching order. A key that is not a text fails the read, and of two equal keys the
            // later one wins.
            const std::string* key = values_[children[i]]->string();
            if (!key) return false;
            entries.insert_or_assign(*key, *values_[children[*count + i]]);
          }
          value = PropertyList(std::move(entries));
        } else {
          PropertyList::Array items;
          items.reserve(children.size());
          for (auto child : children) items.push_back(*values_[child]);
          value = PropertyList(std::move(items));
        }
        break;
      }
      default:
        // Keyed-archive identifiers, sets and the like are no property-list values of ours.
        break;
    }
    if (!value || weight > budget_) return false;
    values_[index] = std::move(value);
    heights_[index] = height;
    weights_[index] = weight;
    states_[index] = State::done;
    return true;
  }

  // 1, 2 and 4 bytes are unsigned, 8 bytes signed; 16 bytes hold what 64 bits do, unsigned values
  // up to 2^64 - 1 included, which are kept as their 64-bit pattern.
  std::optional<PropertyList> integer(std::uint8_t sizeExponent, std::size_t position) const {
    if (sizeExponent > 4) return std::nullopt;
    if (sizeExponent == 4) {
      auto high = bigEndian(objects_, position, 8);
      auto low = bigEndian(objects_, position + 8, 8);
      if (!high || !low) return std::nullopt;
      // The high half must be zero or the sign extension of a negative low half; other values need
      // more than 64 bits.
      bool fits = *high == 0 || (*high == ~std::uint64_t{0} && (*low >> 63) == 1);
      if (!fits) return std::nullopt;
      return PropertyList(static_cast<long long>(*low));
    }
    auto bits = bigEndian(objects_, position, std::size_t{1} << sizeExponent);
    if (!bits) return std::nullopt;
    // A single byte FF gives 255, while eight bytes FF give -1.
    return PropertyList(static_cast<long long>(*bits));
  }

  std::string_view bytes_;
  // The part of `bytes_` before the offset table. Both are views, so the caller's bytes have to
  // outlive the reader.
  std::string_view objects_;
  std::size_t maximumDepth_;
  std::size_t offsetSize_ = 0;
  std::size_t referenceSize_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t budget_ = 0;
  // This table and the three after it are indexed by object number; the entries in the others
  // count only once the state is `done`.
  std::vector<State> states_;
  std::vector<std::optional<PropertyList>> values_;
  std::vector<std::uint64_t> heights_;
  std::vector<std::uint64_t> weights_;
};

// The smallest width from 1 to 8 bytes that holds the value: 255 takes 1, 256 takes 2. The test
// for 8 comes first because a shift by 64 bits is undefined.
std::size_t byteCount(std::uint64_t value) {
  std::size_t size = 1;
  while (size < 8 && (value >> (8 * size)) != 0) ++size;
  return size;
}

void appendBigEndian(std::string& out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = size; i-- > 0;) out += static_cast<char>(value >> (8 * i));
}

void appendMarker(std::string& out, std::uint8_t type, std::uint64_t count) {
  // A count of 15 cannot stand in the marker, since F there announces a separate integer. For
  // texts, 14 gives 5E and 15 gives 5F 10 0F.
  if (count < 0x0F) {
    out += static_cast<char>(type << 4 | count);
    return;
  }
  out += static_cast<char>(type << 4 | 0x0F);
  std::size_t size = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : count <= 0xFFFFFFFF ? 4 : 8;
  out += static_cast<char>(0x10 | std::countr_zero(size));
  appendBigEndian(out, count, size);
}

class Writer {
 public:
  Writer(std::size_t maximumDepth, std::string* error) : maximumDepth_(maximumDepth), error_(error) {}

  std::optional<std::string> write(const PropertyList& list) {
    // Sized once: growing the table of written values step by step costs more than filling it.
    std::size_t values = count(list, 0);
    objects_.reserve(values);
    texts_.reserve(values);
    if (!flatten(list, 0)) return std::nullopt;
    // Taken only after flattening, when the number of objects is final; 300 objects need 2-byte
    // references.
    std::size_t referenceSize = byteCount(objects_.size());
    std::string out(magic);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const auto& object : objects_) {
      // Objects are laid out in index order, so entry n of the table belongs to object n. The
      // first offset is 8, just after the header.
      offsets.push_back(out.size());
      if (object.text) {
        if (!encodeText(object.encoded, out)) return std::nullopt;
        continue;
      }
      if (!object.container) {
        out += object.encoded;
        continue;
      }
      // The marker of a dictionary counts pairs: 3 entries have 6 children and the marker D3.
      std::uint64_t count = object.children.size() / (object.container == 0xD ? 2 : 1);
      appendMarker(out, object.container, count);
      for (auto child : object.children) appendBigEndian(out, child, referenceSize);
    }
    std::uint64_t tableOffset = out.size();
    // The table starts after every object, so a width that holds its own position holds all the
    // offsets too.
    std::size_t offsetSize = byteCount(tableOffset);
    for (auto offset : offsets) appendBigEndian(out, offset, offsetSize);
    // The trailer is 6 zero bytes, 2 widths and 3 numbers of 8 bytes, together the 32 bytes that
    // the reader takes from the end.
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(referenceSize);
    appendBigEndian(out, objects_.size(), 8);
    // The top object is number 0: a container takes its slot before its children do, and a lone
    // value is the only object.
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
  }

 private:
  // `encoded` owns nothing. It views a key of `unique_` or a text in the caller's list, and both
  // have to stay in place until the layout pass is over.
  struct Object {
    std::uint8_t container = 0;  // 0xA or 0xD; 0 for a value written once, as `encoded`
    std::string_view encoded;    // or the text to encode, when `text`
    std::vector<std::uint64_t> children;
    bool text = false;
  };

  bool fail(std::string reason) {
    if (error_) *error_ = std::move(reason);
    return false;
  }

  // How many objects `list` holds at most, counted as far as it may be written.
  std::size_t count(const PropertyList& list, std::size_t depth) const {
    if (depth >= maximumDepth_) return 0;
    std::size_t total = 1;
    if (auto* array = list.array()) {
      for (const auto& item : *array) total += count(item, depth + 1);
    } else if (auto* dictionary = list.dictionary()) {
      total += dictionary->size();
      for (const auto& [key, value] : *dictionary) total += count(value, depth + 1);
    }
    return total;
  }

  // The index of the object written for `list`, in the platform's order: a container, then its
  // keys, then its values (or items), each depth first.
  std::optional<std::uint64_t> flatten(const PropertyList& list, std::size_t depth) {
    // The outermost value has depth 0, so a limit of 1 allows a scalar or an empty container but
    // nothing inside one.
    if (depth >= maximumDepth_) {
      fail("a value nested more than " + std::to_string(maximumDepth_) + " deep");
      return std::nullopt;
    }
    if (auto* array = list.array()) {
      std::uint64_t index = objects_.size();
      // The slot is taken before the children are flattened, which gives the container the lower
      // number. It is filled later by index, as the recursion appends to the same vector.
      // Containers are not shared: two equal arrays become two objects.
      objects_.push_back(Object{0xA, {}, {}, false});
      std::vector<std::uint64_t> children;
      children.reserve(array->size());
      for (const auto& item : *array) {
        auto child = flatten(item, depth + 1);
        if (!child) return std::nullopt;
        children.push_back(*child);
      }
      objects_[index].children = std::move(children);
      return index;
    }
    if (auto* dictionary = list.dictionary()) {
      std::uint64_t index = objects_.size();
      objects_.push_back(Object{0xD, {}, {}, false});
      std::vector<std::uint64_t> children(dictionary->size() * 2);
      std::size_t i = 0;
      // The counter runs on into the second loop, so two entries give key, key, value, value. Both
      // loops walk the same unchanged dictionary, which keeps key n paired with value n.
      for (const auto& [key, value] : *dictionary) children[i++] = uniqueText(key);
      for (const auto& [key, value] : *dictionary) {
        auto child = flatten(value, depth + 1);
        if (!child) return std::nullopt;
        children[i++] = *child;
      }
      objects_[index].children = std::move(children);
      return index;
    }
    if (auto* text = list.string()) return uniqueText(*text);
    auto encoded = encode(list);
    if (!encoded) return std::nullopt;
    return unique(std::move(*encoded));
  }

  // Texts, the most of a file, are looked up as they stand in the value, which outlives the
  // write, and encoded only as the file is laid out.
  std::uint64_t uniqueText(const std::string& text) {
    // The current size is the number the new object will get; for a text already in the table it
    // is ignored. Keys and string values share this table, so a word used as both is written once.
    auto [it, inserted] = texts_.try_emplace(text, objects_.size());
    if (inserted) objects_.push_back(Object{0, text, {}, true});
    return it->second;
  }

  // Equal values are written once: an encoding names its value, type included.
  std::uint64_t unique(std::string encoded) {
    auto [it, inserted] = unique_.try_emplace(std::move(encoded), objects_.size());
    // The view into the key stays valid as the map grows, because rehashing an unordered_map does
    // not move its elements.
    if (inserted) objects_.push_back(Object{0, it->first, {}, false});
    return it->second;
  }

  std::optional<std::string> encode(const PropertyList& list) {
    std::string out;
    switch (list.type()) {
      case PropertyList::Type::integer: {
        auto value = *list.integer();
        auto bits = static_cast<std::uint64_t>(value);
        // Negative values take 8 bytes because shorter ones are read as unsigned: -1 in one byte
        // would come back as 255. A value of 300 becomes 11 01 2C.
        std::size_t size = value < 0 ? 8 : bits <= 0xFF ? 1 : bits <= 0xFFFF ? 2 : bits <= 0xFFFFFFFF ? 4 : 8;
        out += static_cast<char>(0x10 | std::countr_zero(size));
        appendBigEndian(out, bits, size);
        break;
      }
      case PropertyList::Type::real:
        out += '\x23';
        // The bit pattern is what gets compared for sharing, so 0.0 and -0.0 remain two objects.
        appendBigEndian(out, std::bit_cast<std::uint64_t>(*list.real()), 8);
        break;
      case PropertyList::Type::boolean:
        out += *list.boolean() ? '\x09' : '\x08';
        break;
      case PropertyList::Type::date:
        out += '\x33';
        appendBigEndian(out, std::bit_cast<std::uint64_t>(list.date()->timeIntervalSinceReferenceDate()), 8);
        break;
      case PropertyList::Type::data: {
        const NSData& bytes = *list.data();
        appendMarker(out, 0x4, bytes.size());
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
      }
      case PropertyList::Type::string:  // see `uniqueText`
      case PropertyList::Type::array:
      case PropertyList::Type::dictionary:
        break;
    }
    return out;
  }

  // ASCII texts as bytes, others as UTF-16 (big endian), as the platform writes them.
  bool encodeText(std::string_view text, std::string& out) {
    bool ascii = std::all_of(text.begin(), text.end(),
                             [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
    if (ascii) {
      appendMarker(out, 0x5, text.size());
      out += text;
      return true;
    }
    // ICU takes lengths as 32-bit signed integers, so a longer text could not be passed on whole.
    if (text.size() > INT32_MAX) return fail("a text too long to write");
    // One unit per byte is enough room: UTF-8 sequences of 2 or 3 bytes become one unit, those of
    // 4 bytes two.
    std::u16string units(text.size(), u'\0');
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<std::int32_t>(units.size()),
                  &length, text.data(), static_cast<std::int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return fail("a text that is no valid UTF-8");
    // The count is in units: "é" is two bytes in UTF-8 but is written as 61 00 E9.
    appendMarker(out, 0x6, static_cast<std::uint64_t>(length));
    for (std::int32_t i = 0; i < length; ++i) appendBigEndian(out, units[i], 2);
    return true;
  }

  std::size_t maximumDepth_;
  std::string* error_;
  std::vector<Object> objects_;
  std::unordered_map<std::string, std::uint64_t> unique_;
  // The keys view texts inside the list being written, so the list must not change or go away
  // during the write.
  std::unordered_map<std::string_view, std::uint64_t> texts_;
};

}  // namespace

std::optional<PropertyList> readBinaryPropertyList(std::string_view bytes, std::size_t maximumDepth) {
  return Reader(bytes, maximumDepth).read();
}

std::optional<std::string> writeBinaryPropertyList(const PropertyList& list,
                                                   std::size_t maximumDepth, std::string* error) {
  return Writer(maximumDepth, error).write(list);
}
