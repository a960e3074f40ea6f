#pragma once
// Apple-event descriptors: a type code with its data. Scalars (nothing, Booleans, integers,
// reals, text, type and enumerator codes, target addresses), lists of descriptors, records of
// descriptors under keywords (also when the record is typed as an object specifier, insertion
// location, test or range), and Apple events (class, ID, target address and parameters).
// Built once and then only read: a descriptor handed to an event is not changed afterwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/applevents/AEDataModel.h"
#include "platform/foundation/NSObject.h"

class NSAppleEventDescriptor;
using NSAppleEventDescriptorRef = std::shared_ptr<NSAppleEventDescriptor>;

class NSAppleEventDescriptor : public NSObject {
 public:
  static NSAppleEventDescriptorRef nullDescriptor();
  static NSAppleEventDescriptorRef descriptorWithBoolean(bool value);
  static NSAppleEventDescriptorRef descriptorWithInt32(std::int32_t value);
  static NSAppleEventDescriptorRef descriptorWithInt64(std::int64_t value);
  static NSAppleEventDescriptorRef descriptorWithDouble(double value);
  static NSAppleEventDescriptorRef descriptorWithString(std::string text);
  static NSAppleEventDescriptorRef descriptorWithTypeCode(FourCharCode code);
  static NSAppleEventDescriptorRef descriptorWithEnumCode(FourCharCode code);
  // A code under another descriptor type (an absolute ordinal is "abso" holding "all ").
  static NSAppleEventDescriptorRef descriptorWithCode(DescType type, FourCharCode code);
  // A descriptor of `type` without data ("ccnt", "exmn").
  static NSAppleEventDescriptorRef descriptorWithDescriptorType(DescType type);
  // Target addresses.
  static NSAppleEventDescriptorRef descriptorWithProcessIdentifier(std::int32_t pid);
  static NSAppleEventDescriptorRef descriptorWithBundleIdentifier(std::string bundleIdentifier);
  static NSAppleEventDescriptorRef descriptorWithApplicationURL(std::string urlText);
  static NSAppleEventDescriptorRef listDescriptor();
  // A record; `type` other than "reco" gives a typed record ("obj ", "insl", "cmpd", ...).
  static NSAppleEventDescriptorRef recordDescriptor(DescType type = typeAERecord);
  static NSAppleEventDescriptorRef appleEventWithEventClass(AEEventClass eventClass,
                                                            AEEventID eventID,
                                                            NSAppleEventDescriptorRef target);

  DescType descriptorType() const { return type_; }

  // Scalar values, converted where the platform converts them; 0, false or nothing otherwise.
  bool booleanValue() const;
  std::int32_t int32Value() const;
  std::int64_t int64Value() const;
  double doubleValue() const;
  std::optional<std::string> stringValue() const;
  // The code of a type, enumerator, ordinal or other code descriptor; 0 otherwise.
  FourCharCode typeCodeValue() const;
  FourCharCode enumCodeValue() const { return typeCodeValue(); }

  // Lists and records: items are numbered from 1. The lookups hand out the item itself (null when
  // there is none): reading a reply takes no share of each item it reads.
  long numberOfItems() const { return static_cast<long>(items_.size()); }
  const NSAppleEventDescriptorRef& descriptorAtIndex(long index) const;
  AEKeyword keywordForDescriptorAtIndex(long index) const;
  // Index 0 appends.
  void insertDescriptor(NSAppleEventDescriptorRef descriptor, long index);
  const NSAppleEventDescriptorRef& descriptorForKeyword(AEKeyword keyword) const;
  // Replaces the item under `keyword`, or adds it.
  void setDescriptor(NSAppleEventDescriptorRef descriptor, AEKeyword keyword);

  // Apple events.
  AEEventClass eventClass() const { return eventClass_; }
  AEEventID eventID() const { return eventID_; }
  const NSAppleEventDescriptorRef& targetDescriptor() const { return target_; }
  const NSAppleEventDescriptorRef& paramDescriptorForKeyword(AEKeyword keyword) const {
    return descriptorForKeyword(keyword);
  }
  void setParamDescriptor(NSAppleEventDescriptorRef descriptor, AEKeyword keyword) {
    setDescriptor(std::move(descriptor), keyword);
  }

  // Same type, same data, same items in the same order (deep).
  bool isEqual(const NSAppleEventDescriptor& other) const;
  friend bool operator==(const NSAppleEventDescriptor& a, const NSAppleEventDescriptor& b) {
    return a.isEqual(b);
  }

  // A compact form for logs and test messages: 'long'(3), 'utf8'("a"), 'list'[...],
  // 'obj '{'want':'type'(cwin), ...}.
  std::string description() const override;

 private:
  using Scalar = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double,
                              std::string, FourCharCode>;
  // Only the factories make descriptors; the key lets them do it in one allocation.
  class MakeKey {
    friend class NSAppleEventDescriptor;
    MakeKey() = default;
  };

 public:
  NSAppleEventDescriptor(MakeKey, DescType type, Scalar scalar)
      : type_(type), scalar_(std::move(scalar)) {}

 private:
  static NSAppleEventDescriptorRef make(DescType type, Scalar scalar);

  DescType type_;
  Scalar scalar_;
  std::vector<std::pair<AEKeyword, NSAppleEventDescriptorRef>> items_;  // keyword 0 in lists
  AEEventClass eventClass_ = 0;
  AEEventID eventID_ = 0;
  NSAppleEventDescriptorRef target_;
};
