/*
 * Collects keyword parameters for a command, sends it through its application data and renders it
 * as text.
 */
#include "platform/applevents/ASCommand.h"

#include <algorithm>

#include "platform/applevents/ASReferenceRenderer.h"

void ASCommand::setParameter(ASValue value, AEKeyword code) {
  auto it = std::find_if(parameters_.begin(), parameters_.end(),
                         [code](const auto& parameter) { return parameter.first == code; });
  // Replacing in place keeps one entry per code, in the order the codes were first set, which is
  // the order the renderer writes them.
  if (it != parameters_.end()) {
    it->second = std::move(value);
  } else {
    parameters_.emplace_back(code, std::move(value));
  }
}

ASValue ASCommand::send() {
  if (!appData_) return {};
  return appData_->sendEvent(eventClass_, eventID_, directParameter_, parameters_);
}

std::optional<std::string> ASCommand::parameterNameForCode(AEKeyword) const {
  return std::nullopt;
}

std::string ASCommand::formatObject(const ASValue& object, const ASAppData* appData) const {
  return ASReferenceRenderer().format(object, appData);
}

std::string ASCommand::description() const {
  // ASValue holds non-const pointers, so const is cast away; the command must be owned by a
  // shared_ptr.
  return formatObject(std::static_pointer_cast<ASCommand>(
                          std::const_pointer_cast<NSObject>(shared_from_this())),
                      appData_.get());
}
