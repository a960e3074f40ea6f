#pragma once
// What the bridge takes and gives where the platform passes any object (`id`): nothing, the
// no-direct-parameter marker, a Boolean, an integer, a real, text, a list, a record, a URL, or an
// object (a reference, a constant, a low-level specifier, a command, a descriptor). Replies are
// unpacked into it; arguments of references and commands are packed from it.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/applevents/FourCharCode.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"

// The marker a command without a direct parameter carries: distinct from every object and from
// nothing.
struct ASNoDirectParameterMarker {
  friend bool operator==(ASNoDirectParameterMarker, ASNoDirectParameterMarker) { return true; }
};
inline constexpr ASNoDirectParameterMarker kASNoDirectParameter{};

class ASValue;
using ASList = std::vector<ASValue>;
using ASRecord = std::vector<std::pair<AEKeyword, ASValue>>;

class ASValue {
 public:
  ASValue() = default;
  ASValue(std::nullptr_t) {}
  ASValue(ASNoDirectParameterMarker marker) : value_(marker) {}
  ASValue(bool value) : value_(value) {}
  ASValue(std::int32_t value) : value_(std::int64_t{value}) {}
  ASValue(std::int64_t value) : value_(value) {}
  ASValue(double value) : value_(value) {}
  ASValue(std::string text) : value_(std::move(text)) {}
  ASValue(const char* text) : value_(std::string(text)) {}
  ASValue(ASList list) : value_(std::move(list)) {}
  ASValue(ASRecord record) : value_(std::move(record)) {}
  ASValue(std::shared_ptr<NSURL> url);
  // A null object is nothing.
  template <std::derived_from<NSObject> T>
  ASValue(std::shared_ptr<T> object) {
    if (object) value_ = id(std::move(object));
  }

  bool isNothing() const { return std::holds_alternative<std::monostate>(value_); }
  bool isNoDirectParameter() const {
    return std::holds_alternative<ASNoDirectParameterMarker>(value_);
  }
  // Each gives the value when it is of that kind, null otherwise.
  const bool* boolean() const { return std::get_if<bool>(&value_); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
  const double* real() const { return std::get_if<double>(&value_); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const ASList* list() const { return std::get_if<ASList>(&value_); }
  const ASRecord* record() const { return std::get_if<ASRecord>(&value_); }
  std::shared_ptr<NSURL> url() const;
  id object() const;
  // The object when it is a `T` (a reference, a constant, ...), null otherwise.
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(object());
  }
  // The same without taking a share: for a look at the object while the value holds it.
  template <class T>
  T* objectPointerAs() const {
    auto* object = std::get_if<id>(&value_);
    return object ? dynamic_cast<T*>(object->get()) : nullptr;
  }

 private:
  std::variant<std::monostate, ASNoDirectParameterMarker, bool, std::int64_t, double, std::string,
               ASList, ASRecord, std::shared_ptr<NSURL>, id>
      value_;
};
