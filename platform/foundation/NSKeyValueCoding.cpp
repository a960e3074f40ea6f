/*
 * Stores each object's named properties and observers in a side state, and reads, writes and
 * watches them by key or dotted path. An observation is a tree of nodes: each node registers for
 * one key on one object, owns a node for each key that one depends on, and owns a child for the
 * rest of the path on the object currently found under the key. An announcement runs the matching
 * registrations; a node then rebuilds its child before it passes the news on, so the tree follows
 * objects as they are replaced.
 */
#include "platform/foundation/NSKeyValueCoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "platform/foundation/NSObject.h"

namespace platform_detail {

// Shared by the observed object's list and the observation node. A delivery under way may hold it
// too, which is why ending is marked by a flag as well as by removal from the list.
struct KeyValueRegistration {
  std::string key;
  std::function<void()> callback;
  bool active = true;
};

struct KeyValueState {
  struct Property {
    std::function<KeyValue()> getter;
    std::function<void(const KeyValue&)> setter;
  };
  std::map<std::string, Property> properties;
  std::vector<std::shared_ptr<KeyValueRegistration>> registrations;
};

}  // namespace platform_detail

namespace {

// Dependencies may point back at each other; past this depth a key path is not followed.
constexpr int kMaximumObservationDepth = 16;

// Splits at the first dot only: "a.b.c" gives "a" and "b.c", and the remainder is split again by
// the next object. A key without a dot, or with nothing after it, leaves the rest empty and so
// counts as the last one.
std::pair<std::string, std::string> splitKeyPath(const std::string& keyPath) {
  auto dot = keyPath.find('.');
  if (dot == std::string::npos) return {keyPath, {}};
  return {keyPath.substr(0, dot), keyPath.substr(dot + 1)};
}

}  // namespace

KeyValue::KeyValue(id value) {
  // A null object is stored as nothing, so isNil holds for it and it equals a default KeyValue.
  if (value) storage_ = std::move(value);
}

bool KeyValue::boolValue() const {
  struct Visitor {
    bool operator()(std::monostate) const { return false; }
    bool operator()(bool value) const { return value; }
    bool operator()(std::int64_t value) const { return value != 0; }
    bool operator()(double value) const { return value != 0; }
    bool operator()(const id& value) const { return value != nullptr; }
    bool operator()(const std::string& text) const {
      std::size_t i = 0;
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
      while (i < text.size() && text[i] == '0') ++i;
      // Only blanks, a sign and zeros: "-000" is false. Otherwise the first character left
      // decides, so " +07" is true by its 7, while "0.5" stops at the point and is false.
      if (i == text.size()) return false;
      char c = text[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
  };
  return std::visit(Visitor{}, storage_);
}

std::int64_t KeyValue::integerValue() const {
  struct Visitor {
    std::int64_t operator()(std::monostate) const { return 0; }
    std::int64_t operator()(bool value) const { return value ? 1 : 0; }
    std::int64_t operator()(std::int64_t value) const { return value; }
    std::int64_t operator()(double value) const { return static_cast<std::int64_t>(value); }
    std::int64_t operator()(const id&) const { return 0; }
    std::int64_t operator()(const std::string& text) const {
      std::size_t i = 0;
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      // from_chars accepts a minus but no plus or leading blanks, so those are stepped over first.
      // It stops at the first character that does not fit: "+42 km" gives 42, and a text without a
      // number leaves the 0.
      if (i < text.size() && text[i] == '+') ++i;
      std::int64_t value = 0;
      std::from_chars(text.data() + i, text.data() + text.size(), value);
      return value;
    }
  };
  return std::visit(Visitor{}, storage_);
}

std::optional<std::string> KeyValue::stringValue() const {
  if (auto text = std::get_if<std::string>(&storage_)) return *text;
  return std::nullopt;
}

id KeyValue::objectValue() const {
  if (auto object = std::get_if<id>(&storage_)) return *object;
  return nullptr;
}

platform_detail::KeyValueState& NSObject::keyValueState() const {
  // Made on first use, even by a read through a const object, hence the mutable field.
  if (!keyValueState_) keyValueState_ = std::make_shared<platform_detail::KeyValueState>();
  return *keyValueState_;
}

void NSObject::exposeProperty(const std::string& key, std::function<KeyValue()> getter,
                              std::function<void(const KeyValue&)> setter) {
  keyValueState().properties[key] = {std::move(getter), std::move(setter)};
}

KeyValue NSObject::valueForKey(const std::string& key) const {
  auto& properties = keyValueState().properties;
  auto it = properties.find(key);
  if (it == properties.end()) return valueForUndefinedKey(key);
  return it->second.getter();
}

void NSObject::setValueForKey(const KeyValue& value, const std::string& key) {
  auto& properties = keyValueState().properties;
  auto it = properties.find(key);
  if (it == properties.end()) {
    setValueForUndefinedKey(value, key);
    return;
  }
  // A write to a read-only property is dropped without an announcement, and does not reach the
  // undefined-key hook.
  if (!it->second.setter) return;
  // The setter runs from a copy because it may expose the same key again, which would replace the
  // stored function while it runs.
  auto setter = it->second.setter;
  willChangeValueForKey(key);
  setter(value);
  didChangeValueForKey(key);
}

KeyValue NSObject::valueForKeyPath(const std::string& keyPath) const {
  auto [key, rest] = splitKeyPath(keyPath);
  KeyValue value = valueForKey(key);
  if (rest.empty()) return value;
  // A path that meets nothing, or a value that is no object, before its last key reads as nothing.
  auto next = value.objectValue();
  return next ? next->valueForKeyPath(rest) : KeyValue();
}

void NSObject::setValueForKeyPath(const KeyValue& value, const std::string& keyPath) {
  auto [key, rest] = splitKeyPath(keyPath);
  if (rest.empty()) {
    setValueForKey(value, key);
    return;
  }
  // The write is announced by the object that owns the last key, not by those along the way. If
  // the path breaks off earlier, the write is dropped.
  if (auto next = valueForKey(key).objectValue()) next->setValueForKeyPath(value, rest);
}

KeyValue NSObject::valueForUndefinedKey(const std::string&) const { return {}; }

void NSObject::setValueForUndefinedKey(const KeyValue&, const std::string&) {}

void NSObject::willChangeValueForKey(const std::string&) {}

void NSObject::didChangeValueForKey(const std::string& key) {
  // Callbacks add and remove registrations, at the least when nodes rebuild their children, so the
  // round is collected first. The shared pointers keep removed entries alive until it ends, and
  // entries added meanwhile wait for the next announcement.
  std::vector<std::shared_ptr<platform_detail::KeyValueRegistration>> round;
  for (const auto& registration : keyValueState().registrations) {
    if (registration->key == key) round.push_back(registration);
  }
  for (const auto& registration : round) {
    // An observer removed earlier in this round hears nothing more; the callback runs from a
    // copy, so an observer may end its own observation.
    if (!registration->active) continue;
    auto callback = registration->callback;
    callback();
  }
}

std::set<std::string> NSObject::keyPathsForValuesAffectingValueForKey(const std::string&) const {
  return {};
}

NSKeyValueObservation::NSKeyValueObservation(const id& object, const std::string& keyPath,
                                             std::function<void()> notify, int depth)
    : object_(object), notify_(std::move(notify)), depth_(depth) {
  std::tie(key_, rest_) = splitKeyPath(keyPath);
  registration_ = std::make_shared<platform_detail::KeyValueRegistration>();
  registration_->key = key_;
  // Capturing this is sound because a node is never copied or moved, and its destructor
  // deactivates the registration.
  registration_->callback = [this] { changed(); };
  object->keyValueState().registrations.push_back(registration_);
  // Two keys that name each other would otherwise create nodes without end. The root has depth 0,
  // and nodes at depth 16 get neither dependencies nor a child.
  if (depth_ < kMaximumObservationDepth) {
    for (const auto& dependency : object->keyPathsForValuesAffectingValueForKey(key_)) {
      dependencies_.push_back(std::unique_ptr<NSKeyValueObservation>(
          new NSKeyValueObservation(object, dependency, [this] { changed(); }, depth_ + 1)));
    }
  }
  rebuildChild();
}

void NSKeyValueObservation::changed() {
  // The value under this key changed: what the rest of the path hangs on may be another object.
  rebuildChild();
  // The handler may drop the last reference to this observation. It runs from a local copy, and no
  // member is touched after it.
  auto notify = notify_;
  notify();
}

void NSKeyValueObservation::rebuildChild() {
  // Dropped before the lookup, so the former object is no longer watched even when the key now
  // holds nothing.
  child_.reset();
  auto object = object_.lock();
  if (!object || rest_.empty() || depth_ >= kMaximumObservationDepth) return;
  if (auto next = object->valueForKey(key_).objectValue()) {
    // The child gets notify_ and not this node's changed(): a change further down leaves the
    // object under this key in place, so nothing here needs rebuilding. For "helper.enabled", this
    // node watches "helper" and the child watches "enabled" on the helper.
    child_.reset(new NSKeyValueObservation(next, rest_, notify_, depth_ + 1));
  }
}

void NSKeyValueObservation::invalidate() {
  child_.reset();
  dependencies_.clear();
  // A second call ends here, as when the destructor follows an explicit invalidate.
  if (!registration_) return;
  // Removal from the list cannot stop a round already collected; the flag does.
  registration_->active = false;
  if (auto object = object_.lock()) {
    std::erase(object->keyValueState().registrations, registration_);
  }
  registration_.reset();
  object_.reset();
}

NSKeyValueObservation::~NSKeyValueObservation() { invalidate(); }

std::shared_ptr<NSKeyValueObservation> observeKeyPath(const id& object, const std::string& keyPath,
                                                      std::function<void()> handler) {
  if (!object) return nullptr;
  return std::shared_ptr<NSKeyValueObservation>(
      new NSKeyValueObservation(object, keyPath, std::move(handler), 0));
}
