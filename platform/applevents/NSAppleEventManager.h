#pragma once
// The application's table of handlers for incoming Apple events, one per event class and ID
// ("aevt"/"oapp" at launch, "aevt"/"rapp" when the user opens the application again). Events
// reach it when the application's launch delivers its open event, and when another process (the
// simulated Mac) sends one to this application.

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/foundation/NSObject.h"

class NSAppleEventManager : public std::enable_shared_from_this<NSAppleEventManager> {
 public:
  using Handler = std::function<void(const NSAppleEventDescriptorRef& event,
                                     const NSAppleEventDescriptorRef& replyEvent)>;

  // One per launch of the application.
  static NSAppleEventManager& sharedAppleEventManager();

  // `setEventHandler:andSelector:forEventClass:andEventID:`: the handler is not retained; its
  // exposed selector is performed with the event as the object. Replaces an earlier handler of
  // the same event.
  void setEventHandler(const id& handler, const SEL& selector, AEEventClass eventClass,
                       AEEventID eventID);
  void setEventHandler(Handler handler, AEEventClass eventClass, AEEventID eventID);
  void removeEventHandler(AEEventClass eventClass, AEEventID eventID);

  // Runs the event's handler now and returns the reply, which carries errAEEventNotHandled when
  // no handler takes the event.
  NSAppleEventDescriptorRef dispatchRawAppleEvent(const NSAppleEventDescriptorRef& event);

 private:
  std::map<std::pair<AEEventClass, AEEventID>, Handler> handlers_;
};
