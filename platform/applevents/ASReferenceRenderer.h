#pragma once
// The renderer base: writes references and commands as text, in the form of the C++ expression
// that builds them with a glue, with the glue's names and class-name prefix. With the prefix
// "ASSF":
//
//   ASSFApplication::applicationWithPID(412)->windows()->at(1)->tabs()->name()
//   ASSFReference::its()->name()->beginsWith("Apple")->AND(ASSFReference::its()->index()->lessThan(3))
//   ASSFApplication::applicationWithBundleID("com.apple.Safari")->documents()->close()->saving(ASSFConstant::no())
//
// - Roots: an application root bound to data is the application's class constructor for its
//   target type (`application()`, `applicationWithName(...)`, `...WithBundleID`, `...WithURL`,
//   `...WithPID`, `...WithDescriptor`); unbound roots are `app()`, `con()`, `its()` of the
//   reference class; a custom root is `customRoot(value)` of the reference class.
// - Steps: the glue's accessor names (`->windows()`, `->name()`); codes it has no name for are
//   `->elements('code')` and `->property('code')`. Selectors: `->at(1)`, `->byName("a")`,
//   `->byID(7)`, `->first()`, `->at(2, 4)`, `->byRange(a, b)`, `->byTest(test)`,
//   `->previous(class)`, `->beginning()`, comparisons (`->equals(v)`), `->AND(v)`, `->NOT()`.
//   A class argument is the constant's accessor when the constant class knows the code.
// - Commands: the parent reference, then `->name(direct parameter)` (`->name()` without one),
//   then one `->parameterName(value)` per keyword parameter (`->parameter('code', value)` for a
//   code the command has no name for).
// - Values: `nullptr`, `true`/`false`, numbers (`2`, `0.5`), texts as C++ string literals, lists
//   and records in braces (`{1, 2}`, `{{'pnam', "a"}}`), constants as `ASSFConstant::name()`,
//   URLs as `NSURL::URLWithString("...")`, descriptors in their own description, the marker as
//   `kASNoDirectParameter`.

#include <optional>
#include <string>

#include "platform/applevents/ASAppData.h"
#include "platform/applevents/ASValue.h"

class AEMQuery;

class ASReferenceRenderer {
 public:
  virtual ~ASReferenceRenderer() = default;

  // The glue's names; the base knows none and writes codes.
  virtual std::optional<std::string> propertyByCode(FourCharCode code) const;
  virtual std::optional<std::string> elementByCode(FourCharCode code) const;
  virtual std::string classNamePrefix() const { return "AS"; }

  // The format operation: an object (reference, specifier, command, constant or any value) in
  // the context of application data (or none).
  std::string format(const ASValue& object, const ASAppData* appData) const;

 private:
  std::string formatQuery(AEMQuery& query, const ASAppData* appData) const;
  std::string formatApplication(const ASAppData& appData) const;
  std::string formatClass(FourCharCode code, const ASAppData* appData) const;
};
