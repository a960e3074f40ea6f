/*
 * Converts between ASValues and Apple event descriptors, and sends events to one target
 * application. Packing picks a descriptor by the kind of value and recurses into lists and
 * records; queries and references are left to the descriptor their query keeps. Unpacking switches
 * on the descriptor type and uses the two supplied class functions to make constants and
 * references, falling back to the raw descriptor. Sending joins the two: the arguments are packed,
 * the event goes to the target, and the direct object of the reply is unpacked.
 */
#include "platform/applevents/ASAppData.h"

#include <limits>

#include "platform/applevents/ASConstant.h"
#include "platform/applevents/ASReference.h"

ASAppDataRef ASAppData::appDataWithApplicationClass(AEMApplicationClass applicationClass,
                                                    ASConstantClass constantClass,
                                                    ASReferenceClass referenceClass,
                                                    ASTargetType targetType, ASValue targetData) {
  // The constructor is private, so std::make_shared cannot reach it. Shared ownership is required,
  // because unpacking calls shared_from_this to bind references to this data.
  ASAppDataRef appData(new ASAppData);
  appData->target_ = applicationClass
                         ? applicationClass(targetType, targetData)
                         : AEMApplication::applicationWithTarget(targetType, targetData);
  // The accessors and sendEvent use target_ without a check, so no object is handed out without
  // one.
  if (!appData->target_) return nullptr;
  appData->constantClass_ = std::move(constantClass);
  appData->referenceClass_ = std::move(referenceClass);
  return appData;
}

NSAppleEventDescriptorRef ASAppData::pack(const ASValue& value) const {
  using Descriptor = NSAppleEventDescriptor;
  if (value.isNothing()) return Descriptor::nullDescriptor();
  if (auto* b = value.boolean()) return Descriptor::descriptorWithBoolean(*b);
  if (auto* i = value.integer()) {
    // Uses the narrower type when the number fits: 2147483647 packs as 32 bits, 2147483648 as 64.
    if (*i >= std::numeric_limits<std::int32_t>::min() &&
        *i <= std::numeric_limits<std::int32_t>::max())
      return Descriptor::descriptorWithInt32(static_cast<std::int32_t>(*i));
    return Descriptor::descriptorWithInt64(*i);
  }
  if (auto* d = value.real()) return Descriptor::descriptorWithDouble(*d);
  if (auto* s = value.text()) return Descriptor::descriptorWithString(*s);
  if (auto* items = value.list()) {
    auto list = Descriptor::listDescriptor();
    for (const auto& item : *items) {
      auto packed = pack(item);
      // One item without a descriptor form fails the whole list, so positions never shift
      // silently.
      if (!packed) return nullptr;
      list->insertDescriptor(std::move(packed), 0);
    }
    return list;
  }
  if (auto* items = value.record()) {
    auto record = Descriptor::recordDescriptor();
    for (const auto& [keyword, item] : *items) {
      auto packed = pack(item);
      if (!packed) return nullptr;
      record->setDescriptor(std::move(packed), keyword);
    }
    return record;
  }
  // Scripting dictionaries take URLs as text.
  if (auto url = value.url()) return Descriptor::descriptorWithString(url->absoluteString());
  // pack reads no field of this object, so the result depends on the value alone, as packShared
  // requires. A descriptor kept by a query therefore also serves other application data.
  auto packValue = [this](const ASValue& item) { return pack(item); };
  if (auto* reference = value.objectPointerAs<ASReference>()) {
    return reference->aemReference() ? reference->aemReference()->packShared(packValue) : nullptr;
  }
  if (auto* query = value.objectPointerAs<AEMQuery>()) return query->packShared(packValue);
  if (auto* constant = value.objectPointerAs<ASConstant>()) return constant->descriptor();
  if (auto descriptor = value.objectAs<NSAppleEventDescriptor>()) return descriptor;
  return nullptr;
}

ASValue ASAppData::unpack(const NSAppleEventDescriptorRef& descriptor) {
  return unpackWith(descriptor, nullptr);
}

ASValue ASAppData::unpackWith(const NSAppleEventDescriptorRef& descriptor,
                              AEMQuery::SharedContainer* lastContainer) {
  // Lets sendEvent pass on a reply that has no direct object; it comes out as nothing.
  if (!descriptor) return {};
  switch (descriptor->descriptorType()) {
    case typeNull: return {};
    case typeBoolean:
    case typeTrue:
    case typeFalse: return descriptor->booleanValue();
    // Both widths widen to 64 bits, so the size chosen in packing does not show in the value.
    case typeSInt32:
    case typeSInt64: return descriptor->int64Value();
    case typeIEEE64BitFloatingPoint: return descriptor->doubleValue();
    case typeUTF8Text: return descriptor->stringValue().value_or("");
    case typeAEList: {
      ASList items;
      items.reserve(static_cast<std::size_t>(descriptor->numberOfItems()));
      // The items of a list are mostly elements of one container.
      AEMQuery::SharedContainer siblings;
      // Descriptor items count from 1. Each list has its own siblings, so nested lists do not
      // disturb the container remembered for the outer one.
      for (long i = 1; i <= descriptor->numberOfItems(); ++i)
        items.push_back(unpackWith(descriptor->descriptorAtIndex(i), &siblings));
      return items;
    }
    case typeAERecord: {
      ASRecord items;
      items.reserve(static_cast<std::size_t>(descriptor->numberOfItems()));
      for (long i = 1; i <= descriptor->numberOfItems(); ++i)
        items.emplace_back(descriptor->keywordForDescriptorAtIndex(i),
                           unpack(descriptor->descriptorAtIndex(i)));
      return items;
    }
    case typeType:
    case typeEnumerated: {
      auto constant = constantClass_ ? constantClass_(descriptor->typeCodeValue()) : nullptr;
      if (constant) return constant;
      return descriptor;
    }
    case typeObjectSpecifier:
    case typeInsertionLoc:
    case typeCompDescriptor:
    case typeLogicalDescriptor: {
      // Values inside the specifier go through the public unpack, so a specifier nested as a value
      // can itself become a reference.
      auto query = AEMQuery::unpack(
          *descriptor, [this](const NSAppleEventDescriptorRef& item) { return unpack(item); },
          lastContainer);
      auto reference = query && referenceClass_ ? referenceClass_(shared_from_this(), query)
                                                : nullptr;
      if (reference) return reference;
      return descriptor;
    }
    default: return descriptor;
  }
}

ASValue ASAppData::sendEvent(AEEventClass eventClass, AEEventID eventID,
                             const ASValue& directParameter, const ASRecord& parameters,
                             double timeout) {
  auto event = target_->eventWithEventClass(eventClass, eventID);
  // The marker means the event has no direct parameter at all. A nothing value differs: it is
  // packed as a null descriptor and sent.
  if (!directParameter.isNoDirectParameter()) {
    auto packed = pack(directParameter);
    if (!packed) return {};
    event->setParamDescriptor(std::move(packed), keyDirectObject);
  }
  for (const auto& [keyword, value] : parameters) {
    auto packed = pack(value);
    // Parameters are packed before anything is sent, so one that cannot be packed means the target
    // receives no event.
    if (!packed) return {};
    event->setParamDescriptor(std::move(packed), keyword);
  }
  auto reply = target_->send(event, timeout);
  // An error and a reply without a result both give nothing, so the caller cannot tell them apart
  // from the return value.
  if (reply.error != 0 || !reply.reply) return {};
  return unpack(reply.reply->paramDescriptorForKeyword(keyDirectObject));
}
