#pragma once
// Low-level object specifiers and tests: a root (the application, the current container, the
// object being examined, or a custom root made from any value) followed by steps. Every step
// makes a new query and leaves its receiver as it was.
//
// Element selectors (`at`, `byName`, `first`, `byRange`, `byTest`, ...) select among the
// elements of an `elements(code)` step; sent to any other query they select among its items
// ("cobj"). Tests are comparisons of a query with a value, and their logical combinations.

#include <functional>
#include <memory>

#include "platform/applevents/AEDataModel.h"
#include "platform/applevents/ASValue.h"
#include "platform/applevents/NSAppleEventDescriptor.h"

class AEMQuery;
using AEMQueryRef = std::shared_ptr<AEMQuery>;

class AEMQuery : public NSObject {
 public:
  enum class Form {
    applicationRoot,
    currentContainerRoot,
    objectBeingExaminedRoot,
    customRoot,
    property,     // code: the property
    elements,     // want: the class; every element
    index,        // want; data: the index
    name,         // want; data: the name
    uniqueID,     // want; data: the identifier
    ordinal,      // want; code: kAEFirst, kAEMiddle, kAELast, kAEAny
    relative,     // want; code: kAEPrevious, kAENext; container: the receiver
    range,        // want; data, data2: the boundaries
    test,         // want; data: the test
    insertion,    // code: kAEBeginning, kAEEnd, kAEBefore, kAEAfter
    comparison,   // code: the operator (or kAEMIsIn); data: the other operand
    logical,      // code: kAEAND, kAEOR, kAENOT; data: the other operand (none for NOT)
  };

  static AEMQueryRef app();
  static AEMQueryRef con();
  static AEMQueryRef its();
  static AEMQueryRef customRoot(ASValue object);

  AEMQueryRef property(FourCharCode code);
  AEMQueryRef elements(FourCharCode classCode);
  AEMQueryRef at(std::int32_t index);
  AEMQueryRef byIndex(ASValue index);
  AEMQueryRef byName(ASValue name);
  AEMQueryRef byID(ASValue identifier);
  AEMQueryRef first();
  AEMQueryRef middle();
  AEMQueryRef last();
  AEMQueryRef any();
  AEMQueryRef previous(FourCharCode classCode);
  AEMQueryRef next(FourCharCode classCode);
  AEMQueryRef at(std::int32_t start, std::int32_t stop);
  AEMQueryRef byRange(ASValue start, ASValue stop);
  AEMQueryRef byTest(AEMQueryRef test);
  AEMQueryRef beginning();
  AEMQueryRef end();
  AEMQueryRef before();
  AEMQueryRef after();
  AEMQueryRef greaterThan(ASValue object);
  AEMQueryRef greaterOrEquals(ASValue object);
  AEMQueryRef equals(ASValue object);
  AEMQueryRef notEquals(ASValue object);  // the negation of `equals`, as the platform sends it
  AEMQueryRef lessThan(ASValue object);
  AEMQueryRef lessOrEquals(ASValue object);
  AEMQueryRef beginsWith(ASValue object);
  AEMQueryRef endsWith(ASValue object);
  AEMQueryRef contains(ASValue object);
  AEMQueryRef isIn(ASValue object);
  AEMQueryRef AND(ASValue object);
  AEMQueryRef OR(ASValue object);
  AEMQueryRef NOT();

  Form form() const { return form_; }
  FourCharCode want() const { return want_; }
  FourCharCode code() const { return code_; }
  // The query the step applies to (for selectors: the elements' container); null for roots.
  const AEMQueryRef& container() const { return container_; }
  const ASValue& data() const { return data_; }
  const ASValue& data2() const { return data2_; }
  bool isRoot() const { return !container_; }
  bool isTest() const { return form_ == Form::comparison || form_ == Form::logical; }

  // Packs the query; `packValue` packs the values it holds (it fails with null, and so then
  // does the whole query).
  using ValuePacker = std::function<NSAppleEventDescriptorRef(const ASValue&)>;
  NSAppleEventDescriptorRef pack(const ValuePacker& packValue);
  // The same for a packer whose descriptor of a value depends on the value alone (the bridge's
  // own). The query never changes, so the descriptor made the first time is kept and handed out
  // again, to this query's later events and inside those of the queries built on it; the class,
  // form and operator codes inside are shared by all queries. All of it is only ever read.
  const NSAppleEventDescriptorRef& packShared(const ValuePacker& packValue);
  // The container a specifier was last read with. Specifiers read with the same one share the
  // container's query when theirs is equal: the tabs of one window in a reply are one query of
  // that window, packed once.
  struct SharedContainer {
    NSAppleEventDescriptorRef from;
    AEMQueryRef query;
  };
  // Reads a packed specifier, insertion location or test back; `unpackValue` unpacks the values
  // inside it. Null for a descriptor of another shape. With `lastContainer`, a specifier's
  // container is shared with the one read before it when equal.
  using ValueUnpacker = std::function<ASValue(const NSAppleEventDescriptorRef&)>;
  static AEMQueryRef unpack(const NSAppleEventDescriptor& descriptor,
                            const ValueUnpacker& unpackValue,
                            SharedContainer* lastContainer = nullptr);

 private:
  static AEMQueryRef make(Form form, AEMQueryRef container, FourCharCode want, FourCharCode code,
                          ASValue data = {}, ASValue data2 = {});
  AEMQueryRef self();
  // The class and container a selector chooses from: those of an `elements` step, or "cobj" of
  // this query.
  std::pair<FourCharCode, AEMQueryRef> selection();
  AEMQueryRef select(Form form, FourCharCode code, ASValue data = {}, ASValue data2 = {});
  AEMQueryRef compare(FourCharCode op, ASValue object);
  NSAppleEventDescriptorRef packWith(const ValuePacker& packValue, bool shared);

  Form form_ = Form::applicationRoot;
  AEMQueryRef container_;
  FourCharCode want_ = 0;
  FourCharCode code_ = 0;
  ASValue data_;
  ASValue data2_;
  NSAppleEventDescriptorRef packed_;  // kept by packShared
};

// "is in": sent as "contains" with the operands swapped.
inline constexpr DescType kAEMIsIn = fourCharCode("isin");
