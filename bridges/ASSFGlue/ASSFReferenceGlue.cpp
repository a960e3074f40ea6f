/*
 * Builds object references step by step. An accessor takes the query the receiver holds, asks it
 * for a longer one and gives the result to wrap, which makes a new reference with the receiver's
 * application data. A chain of windows(), at(1) and name() thus makes three references, one for
 * each step. The command builders leave this path: they pass the receiver itself to a new command
 * object.
 */
#include "bridges/ASSFGlue/ASSFReferenceGlue.h"

#include "bridges/ASSFGlue/ASSFReferenceRendererGlue.h"
#include "platform/applevents/ASConstant.h"

using Ref = ASSFReference::Ref;

// A reference that starts at app(), con() or its() has no application data, so the renderer gets a
// null pointer for it.
std::string ASSFReference::description() const {
  return ASSFReferenceRenderer().format(aemReference(), appData().get());
}

// What hangs from an unbound root stays unbound, however long the chain grows.
Ref ASSFReference::wrap(AEMQueryRef query) {
  return referenceWithAppData<ASSFReference>(appData(), std::move(query));
}

// shared_from_this gives the base type, hence the cast. The object must already be held by a
// shared_ptr.
std::shared_ptr<ASSFReference> ASSFReference::self() {
  return std::static_pointer_cast<ASSFReference>(shared_from_this());
}

// One code can serve two kinds of step: documents() asks for the elements "docu", document() for
// the property "docu".
#define ASSF_DEFINE_ELEMENTS(name, code) \
  Ref ASSFReference::name() { return wrap(aemReference()->elements(fourCharCode(code))); }
ASSF_ELEMENTS(ASSF_DEFINE_ELEMENTS)
#undef ASSF_DEFINE_ELEMENTS

#define ASSF_DEFINE_PROPERTY(name, code) \
  Ref ASSFReference::name() { return wrap(aemReference()->property(fourCharCode(code))); }
ASSF_PROPERTIES(ASSF_DEFINE_PROPERTY)
#undef ASSF_DEFINE_PROPERTY

Ref ASSFReference::first() { return wrap(aemReference()->first()); }
Ref ASSFReference::middle() { return wrap(aemReference()->middle()); }
Ref ASSFReference::last() { return wrap(aemReference()->last()); }
Ref ASSFReference::any() { return wrap(aemReference()->any()); }
Ref ASSFReference::at(std::int32_t index) { return wrap(aemReference()->at(index)); }
Ref ASSFReference::byIndex(ASValue index) { return wrap(aemReference()->byIndex(std::move(index))); }
Ref ASSFReference::byName(ASValue name) { return wrap(aemReference()->byName(std::move(name))); }
Ref ASSFReference::byID(ASValue identifier) {
  return wrap(aemReference()->byID(std::move(identifier)));
}

// Without a class, the code passed on is 0.
Ref ASSFReference::previous(const std::shared_ptr<ASConstant>& elementClass) {
  return wrap(aemReference()->previous(elementClass ? elementClass->AS_code() : 0));
}

Ref ASSFReference::next(const std::shared_ptr<ASConstant>& elementClass) {
  return wrap(aemReference()->next(elementClass ? elementClass->AS_code() : 0));
}

Ref ASSFReference::at(std::int32_t start, std::int32_t stop) {
  return wrap(aemReference()->at(start, stop));
}

Ref ASSFReference::byRange(ASValue start, ASValue stop) {
  // The query layer is given queries, not glue references, so a boundary such as
  // con()->tabs()->at(2) is reduced to its specifier. The boundary's application data is left
  // behind; the result has the receiver's.
  auto specifierOf = [](ASValue value) -> ASValue {
    if (auto reference = value.objectAs<ASSFReference>()) return reference->aemReference();
    return value;
  };
  return wrap(aemReference()->byRange(specifierOf(std::move(start)), specifierOf(std::move(stop))));
}

// A null test goes on as a null query and is not dereferenced.
Ref ASSFReference::byTest(const Ref& test) {
  return wrap(aemReference()->byTest(test ? test->aemReference() : nullptr));
}

Ref ASSFReference::beginning() { return wrap(aemReference()->beginning()); }
Ref ASSFReference::end() { return wrap(aemReference()->end()); }
Ref ASSFReference::before() { return wrap(aemReference()->before()); }
Ref ASSFReference::after() { return wrap(aemReference()->after()); }

// Comparisons extend the receiver's query by an operand and give a reference again, so
// its()->name()->equals(x) can go straight to byTest.
Ref ASSFReference::greaterThan(ASValue object) {
  return wrap(aemReference()->greaterThan(std::move(object)));
}
Ref ASSFReference::greaterOrEquals(ASValue object) {
  return wrap(aemReference()->greaterOrEquals(std::move(object)));
}
Ref ASSFReference::equals(ASValue object) { return wrap(aemReference()->equals(std::move(object))); }
Ref ASSFReference::notEquals(ASValue object) {
  return wrap(aemReference()->notEquals(std::move(object)));
}
Ref ASSFReference::lessThan(ASValue object) {
  return wrap(aemReference()->lessThan(std::move(object)));
}
Ref ASSFReference::lessOrEquals(ASValue object) {
  return wrap(aemReference()->lessOrEquals(std::move(object)));
}
Ref ASSFReference::beginsWith(ASValue object) {
  return wrap(aemReference()->beginsWith(std::move(object)));
}
Ref ASSFReference::endsWith(ASValue object) {
  return wrap(aemReference()->endsWith(std::move(object)));
}
Ref ASSFReference::contains(ASValue object) {
  return wrap(aemReference()->contains(std::move(object)));
}
Ref ASSFReference::isIn(ASValue object) { return wrap(aemReference()->isIn(std::move(object))); }
Ref ASSFReference::AND(ASValue object) { return wrap(aemReference()->AND(std::move(object))); }
Ref ASSFReference::OR(ASValue object) { return wrap(aemReference()->OR(std::move(object))); }
Ref ASSFReference::NOT() { return wrap(aemReference()->NOT()); }

// Both overloads hand over self(), so the command gets the reference it was called on, and both
// use the same class and event codes. The marker kASNoDirectParameter keeps a call without an
// argument apart from one given an empty value.
#define ASSF_DEFINE_BUILDERS(builder, Class, eventClass, eventID)                               \
  std::shared_ptr<Class> ASSFReference::builder() {                                            \
    return ASCommand::commandWithAppData<Class>(appData(), fourCharCode(eventClass),            \
                                                fourCharCode(eventID), kASNoDirectParameter,    \
                                                self());                                        \
  }                                                                                             \
  std::shared_ptr<Class> ASSFReference::builder(ASValue directParameter) {                     \
    return ASCommand::commandWithAppData<Class>(appData(), fourCharCode(eventClass),            \
                                                fourCharCode(eventID), std::move(directParameter), \
                                                self());                                        \
  }
ASSF_COMMANDS(ASSF_DEFINE_BUILDERS)
#undef ASSF_DEFINE_BUILDERS
