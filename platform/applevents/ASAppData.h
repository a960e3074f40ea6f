#pragma once
// Application data: which application events go to (the target type and its data, held by a
// low-level application), and the classes the bridge makes results with: constants for type and
// enumerator codes, references for object specifiers. It packs values into descriptors and
// unpacks replies.

#include <functional>
#include <memory>

#include "platform/applevents/AEMApplication.h"
#include "platform/applevents/AEMQuery.h"
#include "platform/applevents/ASValue.h"

class ASConstant;
class ASReference;
class ASAppData;
using ASAppDataRef = std::shared_ptr<ASAppData>;

// The classes application data is made from, as the platform passes `[X class]`: the low-level
// application class's factory, the constant class's code-to-constant lookup, and the reference
// class's reference factory.
using AEMApplicationClass =
    std::function<std::shared_ptr<AEMApplication>(ASTargetType, const ASValue&)>;
using ASConstantClass = std::function<std::shared_ptr<ASConstant>(FourCharCode code)>;
using ASReferenceClass =
    std::function<std::shared_ptr<ASReference>(const ASAppDataRef&, const AEMQueryRef&)>;

class ASAppData : public std::enable_shared_from_this<ASAppData> {
 public:
  static ASAppDataRef appDataWithApplicationClass(AEMApplicationClass applicationClass,
                                                  ASConstantClass constantClass,
                                                  ASReferenceClass referenceClass,
                                                  ASTargetType targetType, ASValue targetData);

  ASTargetType targetType() const { return target_->targetType(); }
  const ASValue& targetData() const { return target_->targetData(); }
  const std::shared_ptr<AEMApplication>& target() const { return target_; }
  const ASConstantClass& constantClass() const { return constantClass_; }
  const ASReferenceClass& referenceClass() const { return referenceClass_; }

  // Null for a value that has no descriptor form (the marker, an object of another kind). A
  // reference or query packs to the descriptor its query keeps (AEMQuery::packShared).
  NSAppleEventDescriptorRef pack(const ASValue& value) const;
  // Texts, numbers, Booleans, lists and records as such; type and enumerator codes as constants
  // of the constant class (the descriptor itself when it knows none); object specifiers,
  // insertion locations and tests as references of the reference class bound to this data; a
  // null descriptor as nothing; anything else as the descriptor itself.
  ASValue unpack(const NSAppleEventDescriptorRef& descriptor);

  // Sends an event with this direct parameter (none for the marker) and keyword parameters, and
  // returns the reply's unpacked result: nothing when the event fails, times out, a parameter
  // cannot be packed, or the reply carries no result.
  ASValue sendEvent(AEEventClass eventClass, AEEventID eventID, const ASValue& directParameter,
                    const ASRecord& parameters, double timeout = kASDefaultTimeout);

 private:
  ASAppData() = default;
  ASValue unpackWith(const NSAppleEventDescriptorRef& descriptor,
                     AEMQuery::SharedContainer* lastContainer);

  std::shared_ptr<AEMApplication> target_;
  ASConstantClass constantClass_;
  ASReferenceClass referenceClass_;
};
