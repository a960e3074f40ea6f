#pragma once
// References into Safari's object model (windows, tabs, their properties): every accessor makes a
// new reference of this class bound to the receiver's application data and sends nothing; the
// bridge's get operation (`getItem()`) evaluates one. Each command has two builders: without an
// argument (no direct parameter) and with one (handed on as it is, nothing included).

#include <cstdint>
#include <memory>

#include "bridges/ASSFGlue/ASSFCommandGlue.h"
#include "platform/applevents/ASReference.h"

class ASConstant;

// Element accessors: accessor name, class code.
#define ASSF_ELEMENTS(X)                                                        \
  X(applications, "capp") X(contentsProviders, "txtP")                          \
  X(documentOrListOfDocument, "cct0") X(documentOrTab, "cct4")                  \
  X(documents, "docu") X(fileOrListOfFile, "cct1") X(items, "cobj")             \
  X(windows, "cwin") X(listOfFileOrSpecifier, "cct2") X(printSettings, "pset")  \
  X(sourceProviders, "srcP") X(tabOrDocument, "cct5") X(tabs, "bTab")           \
  X(text, "ctxt") X(textOrNumberOrBooleanOrRecord, "cct3")

// Property accessors: accessor name, property code.
#define ASSF_PROPERTIES(X)                                                      \
  X(URL, "pURL") X(bounds, "pbnd") X(class_, "pcls") X(closeable, "hclb")       \
  X(collating, "lwcl") X(copies, "lwcp") X(currentTab, "cTab")                  \
  X(document, "docu") X(endingPage, "lwlp") X(errorHandling, "lweh")           \
  X(faxNumber, "faxn") X(file, "file") X(frontmost, "pisf") X(id_, "ID  ")      \
  X(index, "pidx") X(miniaturizable, "ismn") X(miniaturized, "pmnd")           \
  X(modified, "imod") X(name, "pnam") X(pagesAcross, "lwla")                   \
  X(pagesDown, "lwld") X(properties, "pALL") X(requestedPrintTime, "lwqt")     \
  X(resizable, "prsz") X(source, "conT") X(startingPage, "lwfp")              \
  X(targetPrinter, "trpr") X(version_, "vers") X(visible, "pvis")             \
  X(zoomable, "iszm") X(zoomed, "pzum")

class ASSFReference : public ASReference {
 public:
  using Ref = std::shared_ptr<ASSFReference>;

  // Roots, bound to no application: arguments of other accessors (a test's `its`, a range's
  // boundaries). A reference of the class `Self`.
  template <class Self = ASSFReference>
  static std::shared_ptr<Self> app() {
    return referenceWithAppData<Self>(nullptr, AEMQuery::app());
  }
  template <class Self = ASSFReference>
  static std::shared_ptr<Self> con() {
    return referenceWithAppData<Self>(nullptr, AEMQuery::con());
  }
  template <class Self = ASSFReference>
  static std::shared_ptr<Self> its() {
    return referenceWithAppData<Self>(nullptr, AEMQuery::its());
  }

  std::string description() const override;

#define ASSF_DECLARE_ACCESSOR(name, code) Ref name();
  ASSF_ELEMENTS(ASSF_DECLARE_ACCESSOR)
  ASSF_PROPERTIES(ASSF_DECLARE_ACCESSOR)
#undef ASSF_DECLARE_ACCESSOR

  Ref first();
  Ref middle();
  Ref last();
  Ref any();
  Ref at(std::int32_t index);
  Ref byIndex(ASValue index);
  Ref byName(ASValue name);
  Ref byID(ASValue identifier);
  // The element of the constant's class before or after this one.
  Ref previous(const std::shared_ptr<ASConstant>& elementClass);
  Ref next(const std::shared_ptr<ASConstant>& elementClass);
  Ref at(std::int32_t start, std::int32_t stop);
  // References stand for their specifiers; other values are handed on as they are.
  Ref byRange(ASValue start, ASValue stop);
  // `test` is a reference of the glue whose specifier is a test.
  Ref byTest(const Ref& test);
  Ref beginning();
  Ref end();
  Ref before();
  Ref after();
  Ref greaterThan(ASValue object);
  Ref greaterOrEquals(ASValue object);
  Ref equals(ASValue object);
  Ref notEquals(ASValue object);
  Ref lessThan(ASValue object);
  Ref lessOrEquals(ASValue object);
  Ref beginsWith(ASValue object);
  Ref endsWith(ASValue object);
  Ref contains(ASValue object);
  Ref isIn(ASValue object);
  Ref AND(ASValue object);
  Ref OR(ASValue object);
  Ref NOT();

#define ASSF_DECLARE_BUILDERS(builder, Class, eventClass, eventID) \
  std::shared_ptr<Class> builder();                               \
  std::shared_ptr<Class> builder(ASValue directParameter);
  ASSF_COMMANDS(ASSF_DECLARE_BUILDERS)
#undef ASSF_DECLARE_BUILDERS

 private:
  Ref wrap(AEMQueryRef query);
  std::shared_ptr<ASSFReference> self();
};
