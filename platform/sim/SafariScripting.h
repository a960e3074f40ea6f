#pragma once
// Safari's scripting answers: it evaluates get events ("core"/"getd") on its windows and tabs as
// Safari does. Window 1 is the front (focused) window; windows come back as specifiers by id,
// tabs as specifiers by index within their window by id. A property of a list is the list of
// that property, so every tab's name of every window is a list of lists, and window 1's tabs'
// names a flat list of texts. A tab without an address has the URL missing value ("msng"). A
// window or tab index that does not exist is an error reply.
//
// It counts the events it receives and records each request as text; it can be told to fail,
// to time out (never answer), to answer slowly, or to answer a request with another result.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/sim/Processes.h"

namespace sim {

class Mac;

// What scripting reads of Safari at each event.
struct ScriptingTab {
  std::string title;
  std::optional<std::string> url;
};

struct ScriptingWindow {
  int id = 0;
  std::vector<ScriptingTab> tabs;
};

class SafariScripting {
 public:
  enum class Mode { answer, fail, timeout };

  // Answers the events sent to `pid`; `windows` gives the windows front to back.
  SafariScripting(Mac& mac, pid_t pid, std::function<std::vector<ScriptingWindow>()> windows);
  SafariScripting(const SafariScripting&) = delete;
  SafariScripting& operator=(const SafariScripting&) = delete;
  ~SafariScripting();

  Mode mode = Mode::answer;
  double answerDelay = 0;  // seconds every answer takes

  // Another result, or an error, for one request (by its text, as `requests()` records it).
  void setAnswer(const std::string& request, NSAppleEventDescriptorRef result);
  void setError(const std::string& request, int errorNumber);
  void clearAnswers() { answers_.clear(); }

  int eventCount() const { return static_cast<int>(requests_.size()); }
  // Every event received, in order: a get event as the AppleScript text of what it asks for
  // ("name of every tab of every window", "every tab of window id 3"), any other as
  // "«event coreclos»".
  const std::vector<std::string>& requests() const { return requests_; }

  static std::string describe(const NSAppleEventDescriptor& specifier);

 private:
  struct Answer {
    NSAppleEventDescriptorRef result;
    int error = 0;
  };
  NSAppleEventDescriptorRef reply(const NSAppleEventDescriptorRef& event);
  Answer evaluate(const NSAppleEventDescriptor& specifier) const;

  Mac& mac_;
  pid_t pid_;
  std::function<std::vector<ScriptingWindow>()> windows_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace sim
