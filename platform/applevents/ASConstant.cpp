/*
 * Packs a constant's code as an enumerator descriptor for typeEnumerated and as a type descriptor
 * for every other type.
 */
#include "platform/applevents/ASConstant.h"

std::shared_ptr<ASConstant> ASConstant::constantWithCode(FourCharCode) { return nullptr; }

NSAppleEventDescriptorRef ASConstant::descriptor() const {
  return type_ == typeEnumerated ? NSAppleEventDescriptor::descriptorWithEnumCode(code_)
                                 : NSAppleEventDescriptor::descriptorWithTypeCode(code_);
}
