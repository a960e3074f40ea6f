#pragma once
// Safari's scripting answers: it evaluates get events ("core"/"getd") on its windows and tabs as
// Safari does. Window 1 is the front (focused) window; windows come back as specifiers by id,
// tabs as specifiers by index within their window by id. A property of a list is the list of
// that property, so every tab's name of every window is a list of lists, and window 1's tabs'
// names a flat list of texts. A tab without an address has the URL missing value ("msng"). A
// window or tab index that does not exist is an error reply.
//
// It records each request as text, and can be told to answer slowly, or to answer a request with
// another result.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/applevents/NSAppleEventDescriptor.h"

namespace sim {

class Mac;
class Safari;

class SafariScriptingAnswers {
 public:
  // Answers the events sent to `safari`'s process, as long as it lives. How it answers (or
  // fails, or never answers) is the model's `scripting`; every event counts in the model's
  // `appleEventCount`.
  SafariScriptingAnswers(Mac& mac, Safari& safari);
  SafariScriptingAnswers(const SafariScriptingAnswers&) = delete;
  SafariScriptingAnswers& operator=(const SafariScriptingAnswers&) = delete;

  double answerDelay = 0;  // seconds every answer takes

  // Another result, or an error, for one request (by its text, as `requests()` records it).
  void setAnswer(const std::string& request, NSAppleEventDescriptorRef result);
  void setError(const std::string& request, int errorNumber);
  void clearAnswers() { answers_.clear(); }

  // The latest events received, oldest first: a get event as the AppleScript text of what it
  // asks for ("name of every tab of every window", "every tab of window id 103"), any other as
  // "«event coreclos»". At least the last `keptRequests` are there and never twice as many, so
  // a long run does not grow; the model's `appleEventCount` counts them all.
  const std::vector<std::string>& requests() const { return requests_; }
  static constexpr std::size_t keptRequests = 1000;

  static std::string describe(const NSAppleEventDescriptor& specifier);

 private:
  struct Answer {
    NSAppleEventDescriptorRef result;
    int error = 0;
  };
  NSAppleEventDescriptorRef reply(const NSAppleEventDescriptorRef& event);
  Answer evaluate(const NSAppleEventDescriptor& specifier) const;

  Safari& safari_;
  // The handler stays registered after this object; it answers nothing once this is gone.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace sim
