/*
 * Turns a value into the text of the C++ expression that builds it. format picks a branch by the
 * kind of value and calls itself for list items, record values and arguments. Specifiers go to
 * formatQuery, which recurses from the last step back to the root and so writes the root first.
 * Names and the class prefix come from virtual methods, and a property or element code without a
 * name is written as its four characters. No state is kept between calls.
 */
#include "platform/applevents/ASReferenceRenderer.h"

#include <limits>

#include <fmt/format.h>

#include "platform/applevents/AEMQuery.h"
#include "platform/applevents/ASCommand.h"
#include "platform/applevents/ASConstant.h"
#include "platform/applevents/ASReference.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned bytes keep values from 0x80 up out of the control test, so UTF-8 text passes through
  // unchanged, while byte 0x01 becomes \x01.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\x{:02x}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string codeText(FourCharCode code) {
  std::string out = "'";
  for (char c : stringFromFourCharCode(code)) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string realText(double value) {
  std::string text = fmt::format("{}", value);
  // A whole number can print as bare digits, so 2 becomes 2.0 and still reads as a real. Text with
  // an exponent, inf and nan contain one of the searched letters and stay as they are.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

const char* comparisonName(FourCharCode op) {
  switch (op) {
    case kAEGreaterThan: return "greaterThan";
    case kAEGreaterThanEquals: return "greaterOrEquals";
    case kAEEquals: return "equals";
    case kAELessThan: return "lessThan";
    case kAELessThanEquals: return "lessOrEquals";
    case kAEBeginsWith: return "beginsWith";
    case kAEEndsWith: return "endsWith";
    case kAEContains: return "contains";
    case kAEMIsIn: return "isIn";
    default: return "compare";
  }
}

// Serves ordinal, relative, insertion and logical steps alike, since each keeps its selector in
// the query's code.
const char* positionName(FourCharCode code) {
  switch (code) {
    case kAEFirst: return "first";
    case kAEMiddle: return "middle";
    case kAELast: return "last";
    case kAEAny: return "any";
    case kAEPrevious: return "previous";
    case kAENext: return "next";
    case kAEBeginning: return "beginning";
    case kAEEnd: return "end";
    case kAEBefore: return "before";
    case kAEAfter: return "after";
    case kAEAND: return "AND";
    case kAEOR: return "OR";
    case kAENOT: return "NOT";
    default: return "position";
  }
}

bool fitsInt32(const ASValue& value) {
  // ASValue widens 32-bit integers to 64 bits, so the range is tested and not the original width:
  // 2147483647 fits, 2147483648 does not. A value that is no integer gives false.
  return value.integer() && *value.integer() >= std::numeric_limits<std::int32_t>::min() &&
         *value.integer() <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::optional<std::string> ASReferenceRenderer::propertyByCode(FourCharCode) const {
  return std::nullopt;
}

std::optional<std::string> ASReferenceRenderer::elementByCode(FourCharCode) const {
  return std::nullopt;
}

std::string ASReferenceRenderer::format(const ASValue& object, const ASAppData* appData) const {
  if (object.isNothing()) return "nullptr";
  if (object.isNoDirectParameter()) return "kASNoDirectParameter";
  if (auto* b = object.boolean()) return *b ? "true" : "false";
  if (auto* i = object.integer()) return std::to_string(*i);
  if (auto* d = object.real()) return realText(*d);
  if (auto* s = object.text()) return quoted(*s);
  if (auto* items = object.list()) {
    std::string out = "{";
    for (std::size_t i = 0; i < items->size(); ++i)
      out += (i ? ", " : "") + format((*items)[i], appData);
    return out + "}";
  }
  if (auto* items = object.record()) {
    std::string out = "{";
    for (std::size_t i = 0; i < items->size(); ++i) {
      out += (i ? ", {" : "{") + codeText((*items)[i].first) + ", " +
             format((*items)[i].second, appData) + "}";
    }
    return out + "}";
  }
  if (auto url = object.url()) return "NSURL::URLWithString(" + quoted(url->absoluteString()) + ")";
  // The reference's own application data is used, not the caller's, so a reference inside another
  // application's command keeps its own root. One that was never initialised has no specifier to
  // follow.
  if (auto reference = object.objectAs<ASReference>()) {
    if (!reference->aemReference()) return "nullptr";
    return formatQuery(*reference->aemReference(), reference->appData().get());
  }
  if (auto query = object.objectAs<AEMQuery>()) return formatQuery(*query, appData);
  if (auto constant = object.objectAs<ASConstant>())
    return classNamePrefix() + "Constant::" + constant->AS_name() + "()";
  if (auto command = object.objectAs<ASCommand>()) {
    std::string out = command->parentReference() ? format(command->parentReference(), appData)
                                                 : classNamePrefix() + "Reference::app()";
    out += "->" + command->commandName() + "(";
    // The marker alone leaves the parentheses empty; a direct parameter of nothing is written as
    // nullptr.
    if (!command->directParameter().isNoDirectParameter())
      out += command->formatObject(command->directParameter(), appData);
    out += ")";
    for (const auto& [code, value] : command->parameters()) {
      auto name = command->parameterNameForCode(code);
      // Both openings leave one parenthesis for the next line to close. Values go through the
      // command's virtual formatObject, so a subclass can write them with its own names.
      out += name ? "->" + *name + "(" : "->parameter(" + codeText(code) + ", ";
      out += command->formatObject(value, appData) + ")";
    }
    return out;
  }
  if (auto descriptor = object.objectAs<NSAppleEventDescriptor>()) return descriptor->description();
  // The tests above cover every other kind, and the ASValue constructors store no null object, so
  // there is an object to describe here.
  return object.object()->description();
}

std::string ASReferenceRenderer::formatApplication(const ASAppData& appData) const {
  std::string out = classNamePrefix() + "Application::";
  switch (appData.targetType()) {
    // The current application needs no target data and returns at once; the other cases leave a
    // parenthesis open for the shared return to fill and close.
    case kASTargetCurrent: return out + "application()";
    case kASTargetName: out += "applicationWithName("; break;
    case kASTargetBundleID: out += "applicationWithBundleID("; break;
    case kASTargetURL: out += "applicationWithURL("; break;
    case kASTargetPID: out += "applicationWithPID("; break;
    case kASTargetDescriptor: out += "applicationWithDescriptor("; break;
    default: out += "applicationWithTargetType(" + std::to_string(appData.targetType()) + ", ";
  }
  return out + format(appData.targetData(), &appData) + ")";
}

std::string ASReferenceRenderer::formatClass(FourCharCode code, const ASAppData* appData) const {
  // Without application data, without a constant class, or with a code that class does not know,
  // the quoted code is written instead.
  auto constant = appData && appData->constantClass() ? appData->constantClass()(code) : nullptr;
  return constant ? format(constant, appData) : codeText(code);
}

std::string ASReferenceRenderer::formatQuery(AEMQuery& query, const ASAppData* appData) const {
  using Form = AEMQuery::Form;
  const std::string reference = classNamePrefix() + "Reference::";
  switch (query.form()) {
    case Form::applicationRoot: return appData ? formatApplication(*appData) : reference + "app()";
    case Form::currentContainerRoot: return reference + "con()";
    case Form::objectBeingExaminedRoot: return reference + "its()";
    case Form::customRoot: return reference + "customRoot(" + format(query.data(), appData) + ")";
    default: break;
  }
  // Every form that is not a root needs a container, which is dereferenced unchecked. For an index
  // query with data 1 on the application root, this gives the root's text, and the switch below
  // adds both the element accessor and ->at(1).
  std::string out = formatQuery(*query.container(), appData);
  // A lambda, so that the name lookup runs just for the forms that select elements.
  auto elements = [&] {
    auto name = elementByCode(query.want());
    return name ? "->" + *name + "()" : "->elements(" + codeText(query.want()) + ")";
  };
  switch (query.form()) {
    case Form::property: {
      auto name = propertyByCode(query.code());
      return out + (name ? "->" + *name + "()" : "->property(" + codeText(query.code()) + ")");
    }
    case Form::elements: return out + elements();
    case Form::index:
      // Data 3 gives ->at(3); a text or an integer beyond 32 bits goes to ->byIndex.
      if (fitsInt32(query.data())) return out + elements() + "->at(" + format(query.data(), appData) + ")";
      return out + elements() + "->byIndex(" + format(query.data(), appData) + ")";
    case Form::name: return out + elements() + "->byName(" + format(query.data(), appData) + ")";
    case Form::uniqueID: return out + elements() + "->byID(" + format(query.data(), appData) + ")";
    case Form::ordinal: return out + elements() + "->" + positionName(query.code()) + "()";
    case Form::relative:
      return out + "->" + positionName(query.code()) + "(" + formatClass(query.want(), appData) + ")";
    case Form::range: {
      // Both ends must fit for the short form: 2 and 4 give ->at(2, 4), while 2 and "d" give
      // ->byRange(2, "d").
      bool positions = fitsInt32(query.data()) && fitsInt32(query.data2());
      return out + elements() + (positions ? "->at(" : "->byRange(") +
             format(query.data(), appData) + ", " + format(query.data2(), appData) + ")";
    }
    case Form::test: return out + elements() + "->byTest(" + format(query.data(), appData) + ")";
    case Form::insertion: return out + "->" + positionName(query.code()) + "()";
    case Form::comparison:
      return out + "->" + comparisonName(query.code()) + "(" + format(query.data(), appData) + ")";
    case Form::logical:
      if (query.code() == kAENOT) return out + "->NOT()";
      return out + "->" + positionName(query.code()) + "(" + format(query.data(), appData) + ")";
    default: return out;
  }
}
