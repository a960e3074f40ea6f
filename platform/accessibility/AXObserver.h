#pragma once
// Accessibility observers: notifications of one application, registered per element and name,
// delivered through the observer's run-loop source. A registration on an element also hears
// the element's descendants. Once the last reference to an observer is dropped it delivers
// nothing more.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/AXUIElement.h"

class RunLoopSource;
class AXObserver;
namespace sim {
struct AXPosting;
}

using AXObserverRef = std::shared_ptr<AXObserver>;
using AXObserverCallback = void (*)(const AXObserverRef& observer, const AXUIElementRef& element,
                                    const std::string& notification, void* refcon);

class AXObserver {
 public:
  AXObserver(pid_t pid, AXObserverCallback callback);
  AXObserver(const AXObserver&) = delete;
  AXObserver& operator=(const AXObserver&) = delete;
  ~AXObserver();

  pid_t pid() const { return pid_; }

 private:
  friend AXError AXObserverCreate(pid_t, AXObserverCallback, AXObserverRef*);
  friend AXError AXObserverAddNotification(const AXObserverRef&, const AXUIElementRef&,
                                           std::string_view, void*);
  friend AXError AXObserverRemoveNotification(const AXObserverRef&, const AXUIElementRef&,
                                              std::string_view);
  friend std::shared_ptr<RunLoopSource> AXObserverGetRunLoopSource(const AXObserverRef&);

  struct Registration {
    std::uint64_t id;
    AXUIElementRef element;
    std::string name;
    void* refcon;
  };
  void heard(const sim::AXPosting& posting);
  bool isRegistered(std::uint64_t registration) const;

  pid_t pid_;
  AXObserverCallback callback_;
  std::weak_ptr<AXObserver> self_;
  std::shared_ptr<RunLoopSource> source_;
  std::vector<Registration> registrations_;
  std::uint64_t nextRegistration_ = 1;
  std::shared_ptr<void> listening_;
};

AXError AXObserverCreate(pid_t application, AXObserverCallback callback, AXObserverRef* observer);
// `refcon` is handed to the callback as it is, not retained.
AXError AXObserverAddNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                  std::string_view notification, void* refcon);
AXError AXObserverRemoveNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                     std::string_view notification);
// The same source every time; add it to the main run loop (common modes) to get callbacks.
std::shared_ptr<RunLoopSource> AXObserverGetRunLoopSource(const AXObserverRef& observer);
