#pragma once
// The constant base: a symbolic constant of a scripting dictionary, with its name, its type code
// ("enum" for an enumerator, "type" for a type, class or property name) and its code.

#include <memory>
#include <string>

#include "platform/applevents/AEDataModel.h"
#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/foundation/NSObject.h"

class ASConstant : public NSObject {
 public:
  ASConstant() = default;

  // The constant factory: a new constant of the class `T`.
  template <class T>
  static std::shared_ptr<T> constantWithName(std::string name, DescType type, FourCharCode code) {
    auto constant = std::make_shared<T>();
    constant->name_ = std::move(name);
    constant->type_ = type;
    constant->code_ = code;
    return constant;
  }

  // The base's code-to-constant lookup: the bridge knows no dictionary of its own, so it finds
  // none (replies keep such codes as descriptors).
  static std::shared_ptr<ASConstant> constantWithCode(FourCharCode code);

  // Prefixed, so that no term of a glue's dictionary (`name` is one) hides them.
  const std::string& AS_name() const { return name_; }
  DescType AS_type() const { return type_; }
  FourCharCode AS_code() const { return code_; }
  // A type or enumerator descriptor of the code.
  NSAppleEventDescriptorRef descriptor() const;

  std::string description() const override { return name_; }

 private:
  std::string name_;
  DescType type_ = typeType;
  FourCharCode code_ = 0;
};
