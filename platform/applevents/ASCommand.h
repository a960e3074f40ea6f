#pragma once
// The command base: an event under construction (class, ID, direct parameter or the
// no-direct-parameter marker, keyword parameters), made on a parent reference, sent on request.
// Setting a parameter changes only this command; the parent reference stays as it was.

#include <memory>
#include <optional>
#include <string>

#include "platform/applevents/ASAppData.h"
#include "platform/applevents/ASReference.h"
#include "platform/applevents/ASValue.h"
#include "platform/foundation/NSObject.h"

class ASCommand : public NSObject {
 public:
  ASCommand() = default;

  // The command factory: a new command of the class `T`.
  template <class T>
  static std::shared_ptr<T> commandWithAppData(ASAppDataRef appData, AEEventClass eventClass,
                                               AEEventID eventID, ASValue directParameter,
                                               std::shared_ptr<ASReference> parentReference) {
    auto command = std::make_shared<T>();
    command->appData_ = std::move(appData);
    command->eventClass_ = eventClass;
    command->eventID_ = eventID;
    command->directParameter_ = std::move(directParameter);
    command->parentReference_ = std::move(parentReference);
    return command;
  }

  const ASAppDataRef& appData() const { return appData_; }
  AEEventClass eventClass() const { return eventClass_; }
  AEEventID eventID() const { return eventID_; }
  // The marker when the command has no direct parameter.
  const ASValue& directParameter() const { return directParameter_; }
  const std::shared_ptr<ASReference>& parentReference() const { return parentReference_; }
  const ASRecord& parameters() const { return parameters_; }

  // Sets (or replaces) the keyword parameter `code`.
  void setParameter(ASValue value, AEKeyword code);

  // Sends the event and returns the reply's unpacked result; nothing when it fails, times out,
  // has no result, or the command is bound to no application.
  ASValue send();

  // The dictionary's name of the command; the base has none.
  virtual std::string commandName() const { return {}; }
  // The name of a keyword parameter; the base knows none.
  virtual std::optional<std::string> parameterNameForCode(AEKeyword code) const;
  // Writes an object as text in this command's context (the base renderer's names).
  virtual std::string formatObject(const ASValue& object, const ASAppData* appData) const;

  std::string description() const override;

 private:
  ASAppDataRef appData_;
  AEEventClass eventClass_ = 0;
  AEEventID eventID_ = 0;
  ASValue directParameter_;
  std::shared_ptr<ASReference> parentReference_;
  ASRecord parameters_;
};
