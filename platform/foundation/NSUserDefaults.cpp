/*
 * Keeps one preference domain in memory and mirrors it to a property-list file. The constructor
 * loads the file once; typed reads then go through lookUp, which counts them, and convert what
 * they find. A write changes the map first, then persist encodes and replaces the whole file, and
 * last the observers of the key are told. Three flags carry state between writes: whether a
 * damaged file must first be moved, whether the last write succeeded, and whether the file matches
 * the map. Observers run synchronously inside the writer's call.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/Mac.h"

namespace {

struct StandardUserDefaultsTag;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmedFront(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The number a text begins with, as the platform's text-to-integer reading takes it: leading
// blanks, a sign, digits; saturated at the ends of the range; 0 when there is none.
NSInteger leadingInteger(std::string_view text) {
  text = trimmedFront(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Negative numbers are built downwards from 0, because the minimum has no positive counterpart:
  // " -42abc" goes 0, -4, -42 and stops at the "a".
  NSInteger result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    int digit = c - '0';
    if (negative) {
      // Tested before multiplying, since signed overflow is undefined. With -922337203685477580
      // read so far, a next digit 8 gives exactly the minimum, while 9 moves the bound to
      // -922337203685477579 and saturates.
      if (result < (std::numeric_limits<NSInteger>::min() + digit) / 10) {
        return std::numeric_limits<NSInteger>::min();
      }
      result = result * 10 - digit;
    } else {
      if (result > (std::numeric_limits<NSInteger>::max() - digit) / 10) {
        return std::numeric_limits<NSInteger>::max();
      }
      result = result * 10 + digit;
    }
  }
  return result;
}

double leadingDouble(std::string_view text) {
  text = trimmedFront(text);
  // std::from_chars skips no blanks and takes no "+", so both are removed first; it does read a
  // "-" itself. Text after the number is ignored, and any error reads as 0.
  if (text.starts_with('+')) text.remove_prefix(1);
  double result = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  return error == std::errc() ? result : 0.0;
}

// Turns a real into an integer without an out-of-range cast, which would be undefined: NaN gives
// 0, the ends saturate, and -2.7 becomes -2.
NSInteger truncatedInteger(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; anything at or beyond it saturates.
  constexpr double limit = 9223372036854775808.0;
  if (value >= limit) return std::numeric_limits<NSInteger>::max();
  if (value <= -limit) return std::numeric_limits<NSInteger>::min();
  return static_cast<NSInteger>(value);
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  // Equal lengths are what let the loop index both texts with one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Without a precision, std::to_chars writes the fewest digits that read back as the same double,
// so 0.1 gives "0.1" and 2.0 gives "2". The buffer is ample for that form.
std::string shortestText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string standardDomainPath() {
  auto bundle = NSBundle::mainBundle();
  // An application without a bundle identifier uses its process name. The argument of value_or is
  // evaluated even when there is an identifier, so this must run while the application has a
  // process.
  std::string domain =
      bundle->bundleIdentifier().value_or(sim::Mac::current().processes().thisApplication()->name);
  return NSHomeDirectory() + "/Library/Preferences/" + domain + ".plist";
}

}  // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  auto& defaults = processWide<StandardUserDefaultsTag>(
      [] { return std::make_unique<NSUserDefaults>(standardDomainPath()); });
  return *defaults;
}

NSUserDefaults::NSUserDefaults(std::string path) : path_(std::move(path)) {
  auto& mac = sim::Mac::current();
  auto bytes = mac.disk().readFile(path_);
  // An unreadable or absent file simply means an empty domain, with nothing to set aside. After a
  // good load fileHoldsValues_ also stays false, so the first write of this object goes to disk
  // even if it changes no value.
  if (!bytes) return;
  auto stored = NSPropertyListSerialization::propertyListWithData(*bytes);
  if (stored && stored->dictionary()) {
    values_ = *stored->dictionary();
    return;
  }
  // Only noted here: the file is left alone until the first write needs its place, so a run that
  // merely reads does not move it.
  setAsidePending_ = true;
  mac.note("user defaults: " + path_ +
           " is no property-list dictionary; the domain reads as empty");
}

// Shared by all typed reads. A key counts as read even when it is absent. The pointer leads into
// values_ and is good only until that entry is erased, so the callers copy out of it before
// returning.
const PropertyList* NSUserDefaults::lookUp(std::string_view key) {
  auto count = reads_.find(key);
  if (count == reads_.end()) {
    reads_.emplace(std::string(key), 1);
  } else {
    ++count->second;
  }
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<PropertyList> NSUserDefaults::objectForKey(std::string_view key) {
  auto* value = lookUp(key);
  if (!value) return std::nullopt;
  return *value;
}

bool NSUserDefaults::boolForKey(std::string_view key) {
  auto* value = lookUp(key);
  if (!value) return false;
  if (auto boolean = value->boolean()) return *boolean;
  if (auto integer = value->integer()) return *integer != 0;
  if (auto real = value->real()) return *real != 0.0;
  if (auto* text = value->string()) {
    // Only the integer at the front of a text counts: "12abc" is true, but "0.5" is false because
    // reading stops at the point. Dates, data and containers fall through to false.
    return equalsIgnoringASCIICase(*text, "YES") || equalsIgnoringASCIICase(*text, "true") ||
           leadingInteger(*text) != 0;
  }
  return false;
}

NSInteger NSUserDefaults::integerForKey(std::string_view key) {
  auto* value = lookUp(key);
  if (!value) return 0;
  if (auto integer = value->integer()) return *integer;
  // A stored 3.9 gives 3, and so does the text "3.9", whose digits end at the point.
  if (auto real = value->real()) return truncatedInteger(*real);
  if (auto boolean = value->boolean()) return *boolean ? 1 : 0;
  if (auto* text = value->string()) return leadingInteger(*text);
  return 0;
}

double NSUserDefaults::doubleForKey(std::string_view key) {
  auto* value = lookUp(key);
  if (!value) return 0.0;
  if (auto real = value->real()) return *real;
  if (auto integer = value->integer()) return static_cast<double>(*integer);
  if (auto boolean = value->boolean()) return *boolean ? 1.0 : 0.0;
  if (auto* text = value->string()) return leadingDouble(*text);
  return 0.0;
}

std::optional<std::string> NSUserDefaults::stringForKey(std::string_view key) {
  auto* value = lookUp(key);
  if (!value) return std::nullopt;
  if (auto* text = value->string()) return *text;
  if (auto integer = value->integer()) return std::to_string(*integer);
  // Booleans become "1" or "0", not words, which boolForKey would read back with the same meaning.
  if (auto boolean = value->boolean()) return *boolean ? "1" : "0";
  if (auto real = value->real()) return shortestText(*real);
  return std::nullopt;
}

std::optional<PropertyList::Dictionary> NSUserDefaults::dictionaryForKey(std::string_view key) {
  auto* value = lookUp(key);
  // Containers are not converted from other kinds; a mismatch reads like an absent key, though the
  // read is still counted.
  if (!value || !value->dictionary()) return std::nullopt;
  return *value->dictionary();
}

std::optional<PropertyList::Array> NSUserDefaults::arrayForKey(std::string_view key) {
  auto* value = lookUp(key);
  if (!value || !value->array()) return std::nullopt;
  return *value->array();
}

void NSUserDefaults::setObject(const PropertyList& value, std::string_view key) {
  auto held = values_.find(key);
  // Must be decided before the assignment below, after which the two would compare equal anyway.
  const bool unchanged = held != values_.end() && held->second == value;
  if (held != values_.end()) {
    // Kept even when equal, so caller and domain share one container.
    held->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  // Equality alone is not enough to skip the disk: after a failed write the flag is false, so
  // setting the same value again tries once more.
  if (unchanged && fileHoldsValues_) {
    // The file holds this very domain already; only the observers hear of the write.
    tellObservers(std::string(key));
    return;
  }
  changed(std::string(key));
}

// The typed setters only wrap their value, so they share setObject's rules for writing and
// telling.
void NSUserDefaults::setBool(bool value, std::string_view key) { setObject(value, key); }

void NSUserDefaults::setInteger(NSInteger value, std::string_view key) { setObject(value, key); }

void NSUserDefaults::setDouble(double value, std::string_view key) { setObject(value, key); }

void NSUserDefaults::removeObjectForKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;  // nothing changes, so nothing is written or told
  values_.erase(it);
  changed(std::string(key));
}

// Writes nothing itself. Before any write it returns true, the flag's initial value.
bool NSUserDefaults::synchronize() { return lastWriteSucceeded_; }

void NSUserDefaults::changed(const std::string& key) {
  // The disk comes first, so a callback that calls synchronize gets the outcome of this write.
  // Observers are told even when it failed, because the value in memory has changed.
  persist();
  tellObservers(key);
}

void NSUserDefaults::tellObservers(const std::string& key) {
  // A snapshot, so observers may add or remove observations while they are told.
  auto observations = observations_;
  for (const auto& observation : observations) {
    if (observation->key != key) continue;
    // An earlier callback in this round may have removed this observation, and its owner may be
    // gone. The snapshot's shared pointers keep the callback object itself alive while it runs,
    // even if it removes itself. Observations added meanwhile wait for the next write. Since equal
    // writes are told too, a callback that always writes its own key would recurse without end.
    bool stillObserving =
        std::find(observations_.begin(), observations_.end(), observation) != observations_.end();
    if (stillObserving) observation->callback(key);
  }
}

void NSUserDefaults::persist() {
  // Cleared up front so that every early return below leaves the next write obliged to try the
  // disk again.
  fileHoldsValues_ = false;
  auto& mac = sim::Mac::current();
  // After `exit` nothing of the application runs on the platform; the simulated process only
  // releases its objects, and their writes are not the application's.
  if (auto application = mac.processes().thisApplication(); application && application->exiting) return;
  auto& disk = mac.disk();
  if (setAsidePending_) {
    // The damaged file keeps its bytes beside the new one, under the first free name.
    if (disk.exists(path_)) {
      std::string aside;
      for (int number = 1;; ++number) {
        // If ".damaged-1" is taken, ".damaged-2" is tried, and so on, so earlier set-aside files
        // are not overwritten.
        aside = path_ + ".damaged-" + std::to_string(number);
        if (!disk.exists(aside)) break;
      }
      std::error_code error;
      // std::filesystem works on the host's files, hence the translated paths. On failure the
      // pending flag stays set and nothing is written, so the damaged bytes are not replaced and
      // the next write retries the move.
      std::filesystem::rename(disk.hostPath(path_), disk.hostPath(aside), error);
      if (error) {
        lastWriteSucceeded_ = false;
        return;
      }
      mac.note("user defaults: set " + path_ + " aside as " + aside);
    }
    setAsidePending_ = false;
  }
  std::string error;
  auto bytes = NSPropertyListSerialization::dataWithPropertyList(
      values_, NSPropertyListBinaryFormat_v1_0, &error);
  if (!bytes) {
    // The file keeps its last complete state; `synchronize` tells the caller.
    lastWriteSucceeded_ = false;
    mac.note("user defaults: cannot write " + path_ + " (" + error + "); it keeps what it held");
    return;
  }
  lastWriteSucceeded_ = disk.writeFileAtomically(path_, *bytes);
  fileHoldsValues_ = lastWriteSucceeded_;
}

void NSUserDefaults::addObserverForKey(std::string key, const void* owner,
                                       std::function<void(const std::string& key)> callback) {
  // Duplicates are kept: an owner that registers twice for a key is called twice, in order of
  // registration. The owner pointer is only compared, never followed, so an owner whose callback
  // refers to it must call removeObserver before it dies.
  observations_.push_back(
      std::make_shared<Observation>(Observation{std::move(key), owner, std::move(callback)}));
}

void NSUserDefaults::removeObserver(const void* owner) {
  std::erase_if(observations_,
                [owner](const auto& observation) { return observation->owner == owner; });
}

std::size_t NSUserDefaults::readCount(std::string_view key) const {
  // Uses find rather than indexing, so asking about a key does not add it to the keys read.
  auto it = reads_.find(key);
  return it == reads_.end() ? 0 : it->second;
}

std::vector<std::string> NSUserDefaults::keysRead() const {
  std::vector<std::string> keys;
  for (const auto& [key, count] : reads_) {
    if (count > 0) keys.push_back(key);
  }
  return keys;
}
