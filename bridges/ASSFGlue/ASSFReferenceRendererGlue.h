#pragma once
// Writes references and commands as text with the names of Safari's dictionary and the glue's
// class-name prefix, "ASSF" (the text form is the bridge renderer's).

#include <optional>
#include <string>

#include "platform/applevents/ASReferenceRenderer.h"

class ASSFReferenceRenderer : public ASReferenceRenderer {
 public:
  // The property accessor's name of a code, and "text" for "ctxt".
  std::optional<std::string> propertyByCode(FourCharCode code) const override;
  // The element accessor's name of a code; none for "ctxt".
  std::optional<std::string> elementByCode(FourCharCode code) const override;
  std::string classNamePrefix() const override { return "ASSF"; }
};
