/*
 * Builds, reads, compares and prints Apple event data as a tree of typed descriptors. Each factory
 * goes through make, which pairs a type code with a scalar. The value readers go by the kind of
 * scalar held, and booleanValue alone among them also looks at the type code. Lists, records and
 * events share one vector of keyword and descriptor pairs, with keyword 0 for items added by
 * position. Indexes start at 1, and a missing item comes back as a null descriptor.
 */
#include "platform/applevents/NSAppleEventDescriptor.h"

#include <algorithm>

#include <fmt/format.h>

namespace {

// The accessors return by reference, so an absent item needs a null pointer that outlives the
// call.
const NSAppleEventDescriptorRef kNoDescriptor;

// The number of items a record of this type is built with, where the object model fixes it.
std::size_t itemsOfShape(DescType type) {
  // The count is just a reserve size: a record may still hold more or fewer items.
  switch (type) {
    case typeObjectSpecifier: return 4;  // want, from, form, seld
    case typeCompDescriptor: return 3;   // relo, obj1, obj2
    case typeInsertionLoc:
    case typeLogicalDescriptor:
    case typeRangeDescriptor: return 2;
    default: return 0;
  }
}

}  // namespace

NSAppleEventDescriptorRef NSAppleEventDescriptor::make(DescType type, Scalar scalar) {
  return std::make_shared<NSAppleEventDescriptor>(MakeKey{}, type, std::move(scalar));
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::nullDescriptor() { return make(typeNull, {}); }

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithBoolean(bool value) {
  return make(typeBoolean, value);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithInt32(std::int32_t value) {
  return make(typeSInt32, value);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithInt64(std::int64_t value) {
  return make(typeSInt64, value);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithDouble(double value) {
  return make(typeIEEE64BitFloatingPoint, value);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithString(std::string text) {
  return make(typeUTF8Text, std::move(text));
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithTypeCode(FourCharCode code) {
  return make(typeType, code);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithEnumCode(FourCharCode code) {
  return make(typeEnumerated, code);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithCode(DescType type,
                                                                     FourCharCode code) {
  return make(type, code);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithDescriptorType(DescType type) {
  return make(type, {});
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithProcessIdentifier(
    std::int32_t pid) {
  return make(typeKernelProcessID, pid);
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithBundleIdentifier(
    std::string bundleIdentifier) {
  return make(typeApplicationBundleID, std::move(bundleIdentifier));
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::descriptorWithApplicationURL(
    std::string urlText) {
  return make(typeApplicationURL, std::move(urlText));
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::listDescriptor() { return make(typeAEList, {}); }

NSAppleEventDescriptorRef NSAppleEventDescriptor::recordDescriptor(DescType type) {
  auto record = make(type, {});
  record->items_.reserve(itemsOfShape(type));
  return record;
}

NSAppleEventDescriptorRef NSAppleEventDescriptor::appleEventWithEventClass(
    AEEventClass eventClass, AEEventID eventID, NSAppleEventDescriptorRef target) {
  auto event = make(typeAppleEvent, {});
  event->eventClass_ = eventClass;
  event->eventID_ = eventID;
  event->target_ = std::move(target);
  return event;
}

bool NSAppleEventDescriptor::booleanValue() const {
  if (auto* b = std::get_if<bool>(&scalar_)) return *b;
  // A typeTrue descriptor can exist without a scalar, so its type alone decides. Others count as
  // true when int64Value is not 0, which makes text and codes false.
  if (type_ == typeTrue) return true;
  return int64Value() != 0;
}

std::int32_t NSAppleEventDescriptor::int32Value() const {
  // Keeps the low 32 bits of a wider value: 4294967297 reads as 1.
  return static_cast<std::int32_t>(int64Value());
}

std::int64_t NSAppleEventDescriptor::int64Value() const {
  if (auto* i = std::get_if<std::int32_t>(&scalar_)) return *i;
  if (auto* i = std::get_if<std::int64_t>(&scalar_)) return *i;
  // The fraction is dropped towards zero, so -2.7 reads as -2. Text, codes and an empty scalar
  // fall through to 0.
  if (auto* d = std::get_if<double>(&scalar_)) return static_cast<std::int64_t>(*d);
  if (auto* b = std::get_if<bool>(&scalar_)) return *b ? 1 : 0;
  return 0;
}

double NSAppleEventDescriptor::doubleValue() const {
  // A real is returned before the integer route, which would drop its fraction.
  if (auto* d = std::get_if<double>(&scalar_)) return *d;
  return static_cast<double>(int64Value());
}

std::optional<std::string> NSAppleEventDescriptor::stringValue() const {
  // No conversion takes place: the integer 5 gives nothing, not "5". Bundle identifiers and
  // application URLs are held as text and do come back.
  if (auto* s = std::get_if<std::string>(&scalar_)) return *s;
  return std::nullopt;
}

FourCharCode NSAppleEventDescriptor::typeCodeValue() const {
  if (auto* c = std::get_if<FourCharCode>(&scalar_)) return *c;
  return 0;
}

const NSAppleEventDescriptorRef& NSAppleEventDescriptor::descriptorAtIndex(long index) const {
  // With three items, index 3 reads items_[2], while 0 and 4 give the null descriptor. The
  // returned reference points into the vector, so do not keep it while items are being added.
  if (index < 1 || index > numberOfItems()) return kNoDescriptor;
  return items_[static_cast<std::size_t>(index - 1)].second;
}

AEKeyword NSAppleEventDescriptor::keywordForDescriptorAtIndex(long index) const {
  // 0 is also the keyword of items added by position, so it does not prove that the index is out
  // of range.
  if (index < 1 || index > numberOfItems()) return 0;
  return items_[static_cast<std::size_t>(index - 1)].first;
}

void NSAppleEventDescriptor::insertDescriptor(NSAppleEventDescriptorRef descriptor, long index) {
  // This check and the one in setDescriptor keep null pointers out of the items, which isEqual and
  // description dereference unchecked.
  if (!descriptor) return;
  // An index of 0 or past the end appends, so a list can be built without tracking its length.
  if (index < 1 || index > numberOfItems()) {
    items_.emplace_back(0, std::move(descriptor));
  } else {
    items_.emplace(items_.begin() + (index - 1), 0, std::move(descriptor));
  }
}

const NSAppleEventDescriptorRef& NSAppleEventDescriptor::descriptorForKeyword(
    AEKeyword keyword) const {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [keyword](const auto& item) { return item.first == keyword; });
  return it == items_.end() ? kNoDescriptor : it->second;
}

void NSAppleEventDescriptor::setDescriptor(NSAppleEventDescriptorRef descriptor,
                                           AEKeyword keyword) {
  if (!descriptor) return;
  auto it = std::find_if(items_.begin(), items_.end(),
                         [keyword](const auto& item) { return item.first == keyword; });
  // Replacing in place keeps the item's position, which matters because isEqual compares items in
  // order.
  if (it != items_.end()) {
    it->second = std::move(descriptor);
  } else {
    items_.emplace_back(keyword, std::move(descriptor));
  }
}

bool NSAppleEventDescriptor::isEqual(const NSAppleEventDescriptor& other) const {
  // Type counts as well as value: a 32-bit 5 and a 64-bit 5 are unequal.
  if (type_ != other.type_ || scalar_ != other.scalar_ || eventClass_ != other.eventClass_ ||
      eventID_ != other.eventID_ || items_.size() != other.items_.size())
    return false;
  // Both targets must be present or both absent before they are compared, so neither dereference
  // meets a null.
  if (bool(target_) != bool(other.target_) || (target_ && !target_->isEqual(*other.target_)))
    return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].first != other.items_[i].first ||
        !items_[i].second->isEqual(*other.items_[i].second))
      return false;
  }
  return true;
}

std::string NSAppleEventDescriptor::description() const {
  std::string text = "'" + stringFromFourCharCode(type_) + "'";
  if (type_ == typeAppleEvent) {
    text += "(" + stringFromFourCharCode(eventClass_) + "/" + stringFromFourCharCode(eventID_) + ")";
  }
  std::visit(
      [&text](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // FourCharCode is unsigned and so distinct from int32, which lets a code print as
        // characters and not as a number; an empty scalar matches no branch and adds nothing.
        if constexpr (std::is_same_v<T, bool>) {
          text += value ? "(true)" : "(false)";
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
          text += fmt::format("({})", value);
        } else if constexpr (std::is_same_v<T, double>) {
          text += fmt::format("({})", value);
        } else if constexpr (std::is_same_v<T, std::string>) {
          text += "(\"" + value + "\")";
        } else if constexpr (std::is_same_v<T, FourCharCode>) {
          text += "(" + stringFromFourCharCode(value) + ")";
        }
      },
      scalar_);
  // A list shows its brackets even when empty and leaves out keywords; other types show braces
  // just when they have items.
  if (type_ == typeAEList) {
    text += "[";
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i) text += ", ";
      text += items_[i].second->description();
    }
    text += "]";
  } else if (!items_.empty()) {
    text += "{";
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i) text += ", ";
      text += "'" + stringFromFourCharCode(items_[i].first) + "':" + items_[i].second->description();
    }
    text += "}";
  }
  return text;
}
