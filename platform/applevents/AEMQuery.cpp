/*
 * Builds chains of query nodes, packs them into Apple event descriptors, and reads such
 * descriptors back into chains. A builder call makes a new node that points at its receiver, or at
 * the receiver's own container when it narrows an elements step, so a chain runs from the last
 * step back to its root. Packing walks that chain recursively towards the root, and a null from a
 * value or a container makes the whole result null. It can make fresh descriptors each time, or
 * keep one per node and share the small code descriptors. Reading goes the other way: containers
 * are read first and the steps are rebuilt on them, while a caller-supplied function turns
 * embedded values into ASValues.
 */
#include "platform/applevents/AEMQuery.h"

#include <cstdint>
#include <span>
#include <unordered_map>

AEMQueryRef AEMQuery::make(Form form, AEMQueryRef container, FourCharCode want,
                           FourCharCode code, ASValue data, ASValue data2) {
  auto query = std::make_shared<AEMQuery>();
  query->form_ = form;
  query->container_ = std::move(container);
  query->want_ = want;
  query->code_ = code;
  query->data_ = std::move(data);
  query->data2_ = std::move(data2);
  return query;
}

// Works only on a query already owned by a shared_ptr, as those from make are; shared_from_this
// throws std::bad_weak_ptr otherwise. The cast brings the pointer back to this class.
AEMQueryRef AEMQuery::self() { return std::static_pointer_cast<AEMQuery>(shared_from_this()); }

AEMQueryRef AEMQuery::app() { return make(Form::applicationRoot, nullptr, 0, 0); }
AEMQueryRef AEMQuery::con() { return make(Form::currentContainerRoot, nullptr, 0, 0); }
AEMQueryRef AEMQuery::its() { return make(Form::objectBeingExaminedRoot, nullptr, 0, 0); }
// The root value is kept unpacked. Packing hands it to packValue, and the descriptor that comes
// back stands where another root would have its marker descriptor.
AEMQueryRef AEMQuery::customRoot(ASValue object) {
  return make(Form::customRoot, nullptr, 0, 0, std::move(object));
}

AEMQueryRef AEMQuery::property(FourCharCode code) {
  return make(Form::property, self(), cProperty, code);
}

AEMQueryRef AEMQuery::elements(FourCharCode classCode) {
  return make(Form::elements, self(), classCode, kAEAll);
}

// Collapses an elements step into the selector that follows it. With app()->elements(c)->at(3) the
// receiver is the elements step, so the index node gets want c and the application as container,
// and the elements node drops out of the chain. With app()->at(3) the receiver is a root, so the
// node gets cObject and the application itself.
std::pair<FourCharCode, AEMQueryRef> AEMQuery::selection() {
  if (form_ == Form::elements) return {want_, container_};
  return {cObject, self()};
}

AEMQueryRef AEMQuery::select(Form form, FourCharCode code, ASValue data, ASValue data2) {
  auto [want, container] = selection();
  return make(form, std::move(container), want, code, std::move(data), std::move(data2));
}

// The number goes in as given, with no shift between counting from zero and from one. The code is
// 0 because an index carries its choice in the data.
AEMQueryRef AEMQuery::at(std::int32_t index) { return select(Form::index, 0, index); }
AEMQueryRef AEMQuery::byIndex(ASValue index) { return select(Form::index, 0, std::move(index)); }
AEMQueryRef AEMQuery::byName(ASValue name) { return select(Form::name, 0, std::move(name)); }
AEMQueryRef AEMQuery::byID(ASValue identifier) {
  return select(Form::uniqueID, 0, std::move(identifier));
}
AEMQueryRef AEMQuery::first() { return select(Form::ordinal, kAEFirst); }
AEMQueryRef AEMQuery::middle() { return select(Form::ordinal, kAEMiddle); }
AEMQueryRef AEMQuery::last() { return select(Form::ordinal, kAELast); }
AEMQueryRef AEMQuery::any() { return select(Form::ordinal, kAEAny); }

// Uses make rather than select: the position is relative to the receiver itself, so an elements
// step is kept as the container and not collapsed. The class comes from the argument and may
// differ from the receiver's.
AEMQueryRef AEMQuery::previous(FourCharCode classCode) {
  return make(Form::relative, self(), classCode, kAEPrevious);
}

AEMQueryRef AEMQuery::next(FourCharCode classCode) {
  return make(Form::relative, self(), classCode, kAENext);
}

AEMQueryRef AEMQuery::at(std::int32_t start, std::int32_t stop) {
  return select(Form::range, 0, start, stop);
}

AEMQueryRef AEMQuery::byRange(ASValue start, ASValue stop) {
  return select(Form::range, 0, std::move(start), std::move(stop));
}

// The test is stored as an object value and packed later through packValue, so the packer must
// accept AEMQuery objects, as ASAppData::pack does.
AEMQueryRef AEMQuery::byTest(AEMQueryRef test) { return select(Form::test, 0, test); }

AEMQueryRef AEMQuery::beginning() { return make(Form::insertion, self(), 0, kAEBeginning); }
AEMQueryRef AEMQuery::end() { return make(Form::insertion, self(), 0, kAEEnd); }
AEMQueryRef AEMQuery::before() { return make(Form::insertion, self(), 0, kAEBefore); }
AEMQueryRef AEMQuery::after() { return make(Form::insertion, self(), 0, kAEAfter); }

AEMQueryRef AEMQuery::compare(FourCharCode op, ASValue object) {
  return make(Form::comparison, self(), 0, op, std::move(object));
}

AEMQueryRef AEMQuery::greaterThan(ASValue object) { return compare(kAEGreaterThan, std::move(object)); }
AEMQueryRef AEMQuery::greaterOrEquals(ASValue object) {
  return compare(kAEGreaterThanEquals, std::move(object));
}
AEMQueryRef AEMQuery::equals(ASValue object) { return compare(kAEEquals, std::move(object)); }
// Makes two nodes, a comparison and a NOT around it. It therefore packs as a logical descriptor
// with one term, and reading it back gives a logical query, not a comparison.
AEMQueryRef AEMQuery::notEquals(ASValue object) { return equals(std::move(object))->NOT(); }
AEMQueryRef AEMQuery::lessThan(ASValue object) { return compare(kAELessThan, std::move(object)); }
AEMQueryRef AEMQuery::lessOrEquals(ASValue object) {
  return compare(kAELessThanEquals, std::move(object));
}
AEMQueryRef AEMQuery::beginsWith(ASValue object) { return compare(kAEBeginsWith, std::move(object)); }
AEMQueryRef AEMQuery::endsWith(ASValue object) { return compare(kAEEndsWith, std::move(object)); }
AEMQueryRef AEMQuery::contains(ASValue object) { return compare(kAEContains, std::move(object)); }
// kAEMIsIn is an internal marker kept in code_. packWith replaces it with kAEContains and
// exchanges the operands, so the marker does not reach the event.
AEMQueryRef AEMQuery::isIn(ASValue object) { return compare(kAEMIsIn, std::move(object)); }

// The operand may be one test or a list of tests. packWith adds each list item as a term of its
// own, so a->AND([b, c]) packs as one logical descriptor with the three terms a, b, c.
AEMQueryRef AEMQuery::AND(ASValue object) {
  return make(Form::logical, self(), 0, kAEAND, std::move(object));
}
AEMQueryRef AEMQuery::OR(ASValue object) {
  return make(Form::logical, self(), 0, kAEOR, std::move(object));
}
AEMQueryRef AEMQuery::NOT() { return make(Form::logical, self(), 0, kAENOT); }

namespace {

using Descriptor = NSAppleEventDescriptor;

// The common exit for specifiers. A null container or null key data means that something deeper
// could not be packed, and returning null here passes that up through each enclosing step. The
// class and form need no such test because callers make them from plain codes.
NSAppleEventDescriptorRef objectSpecifier(NSAppleEventDescriptorRef want,
                                          NSAppleEventDescriptorRef from,
                                          NSAppleEventDescriptorRef form,
                                          NSAppleEventDescriptorRef seld) {
  if (!from || !seld) return nullptr;
  auto specifier = Descriptor::recordDescriptor(typeObjectSpecifier);
  specifier->setDescriptor(std::move(want), keyAEDesiredClass);
  specifier->setDescriptor(std::move(from), keyAEContainer);
  specifier->setDescriptor(std::move(form), keyAEKeyForm);
  specifier->setDescriptor(std::move(seld), keyAEKeyData);
  return specifier;
}

// The class, form, ordinal and operator codes of specifiers recur in nearly every event; shared
// packing makes each once (they are only ever read). Codes read from replies may be any, so the
// table stops growing at a size no scripting dictionary reaches.
NSAppleEventDescriptorRef sharedCode(DescType type, FourCharCode code) {
  static std::unordered_map<std::uint64_t, NSAppleEventDescriptorRef> made;
  constexpr std::size_t kMostCodes = 1024;
  // The type fills the upper 32 bits and the code the lower 32, so type 1 with code 2 gives
  // 0x100000002. The same code under typeType and under typeEnumerated thus has two entries, as it
  // must, since the descriptors differ.
  const std::uint64_t key = (std::uint64_t{type} << 32) | code;
  if (auto it = made.find(key); it != made.end()) return it->second;
  auto descriptor = Descriptor::descriptorWithCode(type, code);
  // Once 1024 entries are held, known codes are still found, while a new one gets a fresh
  // descriptor on each call. The result is the same, just not shared.
  if (made.size() < kMostCodes) made.emplace(key, descriptor);
  return descriptor;
}

// Called for the index, name and uniqueID forms; the default branch is what serves index.
DescType keyFormOf(AEMQuery::Form form) {
  switch (form) {
    case AEMQuery::Form::name: return formName;
    case AEMQuery::Form::uniqueID: return formUniqueID;
    default: return formAbsolutePosition;
  }
}

}  // namespace

// Keeps nothing and reads nothing kept, here or in the containers, so packValue may give different
// descriptors from one call to the next.
NSAppleEventDescriptorRef AEMQuery::pack(const ValuePacker& packValue) {
  return packWith(packValue, false);
}

// Once a descriptor is kept, packValue is no longer called, so the first packer to succeed decides
// the result for the life of the query. A failure leaves packed_ null and the next call tries
// again. The returned reference is to the member, so it is valid no longer than the query.
const NSAppleEventDescriptorRef& AEMQuery::packShared(const ValuePacker& packValue) {
  if (!packed_) packed_ = packWith(packValue, true);
  return packed_;
}

NSAppleEventDescriptorRef AEMQuery::packWith(const ValuePacker& packValue, bool shared) {
  // Passes the same mode down the chain. In shared mode the container keeps its own descriptor
  // too, so two queries built on one container pack it once. The root forms return without calling
  // this, as their container_ is null.
  auto packContainer = [&]() -> NSAppleEventDescriptorRef {
    return shared ? container_->packShared(packValue) : container_->pack(packValue);
  };
  auto code = [shared](DescType type, FourCharCode value) {
    return shared ? sharedCode(type, value) : Descriptor::descriptorWithCode(type, value);
  };
  auto typeCode = [&](FourCharCode value) { return code(typeType, value); };
  auto enumCode = [&](FourCharCode value) { return code(typeEnumerated, value); };
  switch (form_) {
    case Form::applicationRoot: return Descriptor::nullDescriptor();
    case Form::currentContainerRoot: return Descriptor::descriptorWithDescriptorType(typeCurrentContainer);
    case Form::objectBeingExaminedRoot:
      return Descriptor::descriptorWithDescriptorType(typeObjectBeingExamined);
    // There is no container to wrap, so the packed value is itself the result. If it is null, the
    // steps built on this root fail as well.
    case Form::customRoot: return packValue(data_);
    case Form::property:
      return objectSpecifier(typeCode(cProperty), packContainer(), enumCode(formPropertyID),
                             typeCode(code_));
    case Form::elements:
      return objectSpecifier(typeCode(want_), packContainer(), enumCode(formAbsolutePosition),
                             code(typeAbsoluteOrdinal, kAEAll));
    case Form::index:
    case Form::name:
    case Form::uniqueID:
      return objectSpecifier(typeCode(want_), packContainer(), enumCode(keyFormOf(form_)),
                             packValue(data_));
    case Form::ordinal:
      return objectSpecifier(typeCode(want_), packContainer(), enumCode(formAbsolutePosition),
                             code(typeAbsoluteOrdinal, code_));
    // The direction is packed as an enumerator, unlike the ordinal form above, whose code has the
    // type typeAbsoluteOrdinal.
    case Form::relative:
      return objectSpecifier(typeCode(want_), packContainer(), enumCode(formRelativePosition),
                             enumCode(code_));
    case Form::range: {
      // Plain numbers and texts are positions and names among the same class of elements.
      auto boundary = [&](const ASValue& value) -> NSAppleEventDescriptorRef {
        // For a range from 2 to 5 of class c, the start becomes element 2 of class c in the
        // current container, and the stop element 5. The accessors give pointers, so an index of 0
        // still counts as a number. The specifier is temporary and would lose a kept descriptor at
        // once, hence pack and not packShared. Other values, such as queries, go straight to
        // packValue.
        if (value.integer() || value.text()) {
          auto elements = con()->elements(want_);
          auto specifier = value.integer() ? elements->byIndex(value) : elements->byName(value);
          return specifier->pack(packValue);
        }
        return packValue(value);
      };
      auto start = boundary(data_);
      auto stop = boundary(data2_);
      if (!start || !stop) return nullptr;
      auto range = Descriptor::recordDescriptor(typeRangeDescriptor);
      range->setDescriptor(std::move(start), keyAERangeStart);
      range->setDescriptor(std::move(stop), keyAERangeStop);
      return objectSpecifier(typeCode(want_), packContainer(), enumCode(formRange),
                             std::move(range));
    }
    case Form::test:
      return objectSpecifier(typeCode(want_), packContainer(), enumCode(formTest),
                             packValue(data_));
    // An insertion location has no class or form, so it does not pass through objectSpecifier and
    // must test for a failed container itself.
    case Form::insertion: {
      auto object = packContainer();
      if (!object) return nullptr;
      auto location = Descriptor::recordDescriptor(typeInsertionLoc);
      location->setDescriptor(std::move(object), keyAEObject);
      location->setDescriptor(enumCode(code_), keyAEPosition);
      return location;
    }
    case Form::comparison: {
      auto self = packContainer();
      auto other = packValue(data_);
      if (!self || !other) return nullptr;
      auto test = Descriptor::recordDescriptor(typeCompDescriptor);
      // For x->isIn(y) the descriptor says "y contains x": object1 is the packed y and object2 the
      // packed x. Both conditionals test the same flag, so each operand is moved exactly once and
      // neither is read after its move.
      bool swapped = code_ == kAEMIsIn;
      test->setDescriptor(enumCode(swapped ? kAEContains : code_), keyAECompOperator);
      test->setDescriptor(std::move(swapped ? other : self), keyAEObject1);
      test->setDescriptor(std::move(swapped ? self : other), keyAEObject2);
      return test;
    }
    case Form::logical: {
      auto terms = Descriptor::listDescriptor();
      auto self = packContainer();
      if (!self) return nullptr;
      // Index 0 appends. The receiver goes in first because unpack takes item 1 as the receiver
      // and the rest as operands.
      terms->insertDescriptor(std::move(self), 0);
      // NOT has no second operand. Without this test its unused data_ would be packed as an extra
      // term, and unpack accepts NOT with exactly one.
      if (code_ != kAENOT) {
        // Views a list's items, or data_ itself as a run of one, so the loop handles both cases
        // without copying. An operand that cannot be packed fails the whole test instead of being
        // left out, which would change its meaning.
        auto others = data_.list() ? std::span<const ASValue>(*data_.list())
                                   : std::span<const ASValue>(&data_, 1);
        for (const auto& term : others) {
          auto packed = packValue(term);
          if (!packed) return nullptr;
          terms->insertDescriptor(std::move(packed), 0);
        }
      }
      auto test = Descriptor::recordDescriptor(typeLogicalDescriptor);
      test->setDescriptor(enumCode(code_), keyAELogicalOperator);
      test->setDescriptor(std::move(terms), keyAELogicalTerms);
      return test;
    }
  }
  return nullptr;
}

namespace {

// Tells descriptors that unpack can read as roots, specifiers or locations from plain values.
// Comparison and logical descriptors are left out, so as a container or comparison operand they
// count as values.
bool isQueryType(DescType type) {
  return type == typeNull || type == typeCurrentContainer || type == typeObjectBeingExamined ||
         type == typeObjectSpecifier || type == typeInsertionLoc;
}

}  // namespace

// Recursive, and strict about shape: a missing part or an unknown code gives null, not a partial
// query. Nested calls do not pass lastContainer on, so sharing applies to the outermost
// specifier's container alone.
AEMQueryRef AEMQuery::unpack(const NSAppleEventDescriptor& descriptor,
                             const ValueUnpacker& unpackValue, SharedContainer* lastContainer) {
  switch (descriptor.descriptorType()) {
    case typeNull: return app();
    case typeCurrentContainer: return con();
    case typeObjectBeingExamined: return its();
    case typeObjectSpecifier: {
      const auto& wantDescriptor = descriptor.descriptorForKeyword(keyAEDesiredClass);
      const auto& from = descriptor.descriptorForKeyword(keyAEContainer);
      const auto& formDescriptor = descriptor.descriptorForKeyword(keyAEKeyForm);
      const auto& seld = descriptor.descriptorForKeyword(keyAEKeyData);
      if (!wantDescriptor || !from || !formDescriptor || !seld) return nullptr;
      AEMQueryRef container;
      // Compares by content, since equal containers may arrive as separate descriptors. A mismatch
      // replaces the saved pair, so only neighbours gain: for containers A, A, B, A the second is
      // shared, while the fourth is read again.
      if (lastContainer && lastContainer->from && lastContainer->from->isEqual(*from)) {
        container = lastContainer->query;
      } else {
        // A container that is no query descriptor becomes a custom root around its unpacked value,
        // the reverse of how packWith writes one.
        container = isQueryType(from->descriptorType()) ? unpack(*from, unpackValue)
                                                        : customRoot(unpackValue(from));
        if (!container) return nullptr;
        if (lastContainer) *lastContainer = {from, container};
      }
      FourCharCode want = wantDescriptor->typeCodeValue();
      // Selections among the elements: what `container->elements(want)->...` makes, without
      // the elements step it would make and drop.
      auto among = [&](Form form, FourCharCode code, ASValue data = {}, ASValue data2 = {}) {
        return make(form, std::move(container), want, code, std::move(data), std::move(data2));
      };
      switch (formDescriptor->enumCodeValue()) {
        case formPropertyID: return container->property(seld->typeCodeValue());
        case formAbsolutePosition:
          // Two kinds of selection share this form, and the key data's type tells them apart. The
          // ordinal kAELast gives an ordinal query, while the plain integer 3 gives an index query
          // with data 3.
          if (seld->descriptorType() == typeAbsoluteOrdinal) {
            switch (FourCharCode ordinal = seld->typeCodeValue()) {
              case kAEAll: return container->elements(want);
              case kAEFirst:
              case kAEMiddle:
              case kAELast:
              case kAEAny: return among(Form::ordinal, ordinal);
              default: return nullptr;
            }
          }
          return among(Form::index, 0, unpackValue(seld));
        case formName: return among(Form::name, 0, unpackValue(seld));
        case formUniqueID: return among(Form::uniqueID, 0, unpackValue(seld));
        case formRelativePosition:
          if (seld->enumCodeValue() == kAEPrevious) return container->previous(want);
          if (seld->enumCodeValue() == kAENext) return container->next(want);
          return nullptr;
        case formRange: {
          const auto& start = seld->descriptorForKeyword(keyAERangeStart);
          const auto& stop = seld->descriptorForKeyword(keyAERangeStop);
          if (!start || !stop) return nullptr;
          // packWith turned plain numbers and texts into specifiers, so a boundary first given as
          // 2 arrives here as a specifier, and unpackValue decides what it becomes.
          return among(Form::range, 0, unpackValue(start), unpackValue(stop));
        }
        case formTest: {
          // Read with unpack and not unpackValue, because an AEMQuery is needed here to check that
          // it really is a test.
          auto test = unpack(*seld, unpackValue);
          if (!test || !test->isTest()) return nullptr;
          return among(Form::test, 0, std::move(test));
        }
        default: return nullptr;
      }
    }
    case typeInsertionLoc: {
      const auto& object = descriptor.descriptorForKeyword(keyAEObject);
      const auto& position = descriptor.descriptorForKeyword(keyAEPosition);
      if (!object || !position) return nullptr;
      auto target = unpack(*object, unpackValue);
      if (!target) return nullptr;
      switch (position->enumCodeValue()) {
        case kAEBeginning: return target->beginning();
        case kAEEnd: return target->end();
        case kAEBefore: return target->before();
        case kAEAfter: return target->after();
        default: return nullptr;
      }
    }
    case typeCompDescriptor: {
      const auto& op = descriptor.descriptorForKeyword(keyAECompOperator);
      const auto& object1 = descriptor.descriptorForKeyword(keyAEObject1);
      const auto& object2 = descriptor.descriptorForKeyword(keyAEObject2);
      if (!op || !object1 || !object2) return nullptr;
      // Undoes the operand swap of isIn when a plain value "contains" a query, since the receiver
      // must be a query. If both operands are queries, the reading stays contains with object1 as
      // receiver, which packs to the same descriptor as the isIn would.
      if (op->enumCodeValue() == kAEContains && !isQueryType(object1->descriptorType()) &&
          isQueryType(object2->descriptorType())) {
        auto self = unpack(*object2, unpackValue);
        return self ? self->isIn(unpackValue(object1)) : nullptr;
      }
      auto self = unpack(*object1, unpackValue);
      if (!self) return nullptr;
      // compare takes any code, so the operators are checked here.
      switch (op->enumCodeValue()) {
        case kAEGreaterThan:
        case kAEGreaterThanEquals:
        case kAEEquals:
        case kAELessThan:
        case kAELessThanEquals:
        case kAEBeginsWith:
        case kAEEndsWith:
        case kAEContains: return self->compare(op->enumCodeValue(), unpackValue(object2));
        default: return nullptr;
      }
    }
    case typeLogicalDescriptor: {
      const auto& op = descriptor.descriptorForKeyword(keyAELogicalOperator);
      const auto& terms = descriptor.descriptorForKeyword(keyAELogicalTerms);
      // Item numbers start at 1, so the count is checked before the first term is dereferenced.
      if (!op || !terms || terms->descriptorType() != typeAEList || terms->numberOfItems() < 1)
        return nullptr;
      auto self = unpack(*terms->descriptorAtIndex(1), unpackValue);
      if (!self || !self->isTest()) return nullptr;
      FourCharCode code = op->enumCodeValue();
      if (code == kAENOT) return terms->numberOfItems() == 1 ? self->NOT() : nullptr;
      if ((code != kAEAND && code != kAEOR) || terms->numberOfItems() < 2) return nullptr;
      ASValue other;
      // Mirrors what AND and OR accept. Two terms a, b give a->AND(b) with a bare operand; three
      // terms a, b, c give a->AND([b, c]), which packs to the same three terms again.
      if (terms->numberOfItems() == 2) {
        other = unpackValue(terms->descriptorAtIndex(2));
      } else {
        ASList rest;
        rest.reserve(static_cast<std::size_t>(terms->numberOfItems() - 1));
        for (long i = 2; i <= terms->numberOfItems(); ++i)
          rest.push_back(unpackValue(terms->descriptorAtIndex(i)));
        other = std::move(rest);
      }
      return code == kAEAND ? self->AND(std::move(other)) : self->OR(std::move(other));
    }
    default: return nullptr;
  }
}
