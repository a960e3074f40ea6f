/*
 * Turns codes back into accessor names by searching two constant tables made from the same lists
 * as the reference accessors.
 */
#include "bridges/ASSFGlue/ASSFReferenceRendererGlue.h"

#include <string_view>

#include "bridges/ASSFGlue/ASSFReferenceGlue.h"

namespace {

struct CodeName {
  FourCharCode code;
  std::string_view name;
};

#define ASSF_CODE_NAME(name, code) {fourCharCode(code), #name},
// "text" is an element accessor of references, but the dictionary names "ctxt" as a property.
constexpr CodeName properties[] = {ASSF_PROPERTIES(ASSF_CODE_NAME){fourCharCode("ctxt"), "text"}};
constexpr CodeName elements[] = {ASSF_ELEMENTS(ASSF_CODE_NAME)};
#undef ASSF_CODE_NAME

template <std::size_t N>
std::optional<std::string> nameOf(const CodeName (&table)[N], FourCharCode code,
                                  FourCharCode except = 0) {
  // With the default of 0, the code 0 finds no name.
  if (code == except) return std::nullopt;
  for (const auto& entry : table)
    if (entry.code == code) return std::string(entry.name);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ASSFReferenceRenderer::propertyByCode(FourCharCode code) const {
  return nameOf(properties, code);
}

std::optional<std::string> ASSFReferenceRenderer::elementByCode(FourCharCode code) const {
  // The element list contains "ctxt" too, so without the exception it would be found as an element
  // as well as a property.
  return nameOf(elements, code, fourCharCode("ctxt"));
}
