/*
 * Answers incoming Apple events from a table that maps an event class and ID to a handler. The
 * factory passed to processWide builds the table and also hooks it to this application's process,
 * so an event sent there is dispatched during the send and its reply goes back in the answer.
 * Registering under a taken key replaces the entry, and dispatch starts a new reply record for
 * every event.
 */
#include "platform/applevents/NSAppleEventManager.h"

#include "platform/foundation/ProcessWide.h"
#include "platform/sim/AppleEventTargets.h"
#include "platform/sim/Mac.h"

namespace {
struct SharedAppleEventManagerTag;
}

NSAppleEventManager& NSAppleEventManager::sharedAppleEventManager() {
  auto& manager = processWide<SharedAppleEventManagerTag>([] {
    auto made = std::make_shared<NSAppleEventManager>();
    // Events sent to this application's process go through the table. The process's entry
    // stays behind when it ends; the weak hold then answers nothing.
    auto& mac = sim::Mac::current();
    std::weak_ptr<NSAppleEventManager> weak = made;
    mac.service<sim::AppleEventTargets>().setHandler(
        mac.processes().thisApplication()->pid, [weak](const NSAppleEventDescriptorRef& event) {
          sim::AppleEventAnswer answer;
          if (auto manager = weak.lock()) {
            answer.reply = manager->dispatchRawAppleEvent(event);
          }
          return answer;
        });
    return made;
  });
  return *manager;
}

void NSAppleEventManager::setEventHandler(const id& handler, const SEL& selector,
                                          AEEventClass eventClass, AEEventID eventID) {
  // The entry stays in the table after the handler object is gone. An event that arrives then
  // still counts as taken and gets an empty reply, not errAEEventNotHandled.
  std::weak_ptr<NSObject> weak = handler;
  handlers_[{eventClass, eventID}] = [weak, selector](const NSAppleEventDescriptorRef& event,
                                                      const NSAppleEventDescriptorRef&) {
    if (auto target = weak.lock()) target->performSelector(selector, event);
  };
}

void NSAppleEventManager::setEventHandler(Handler handler, AEEventClass eventClass,
                                          AEEventID eventID) {
  handlers_[{eventClass, eventID}] = std::move(handler);
}

void NSAppleEventManager::removeEventHandler(AEEventClass eventClass, AEEventID eventID) {
  handlers_.erase({eventClass, eventID});
}

NSAppleEventDescriptorRef NSAppleEventManager::dispatchRawAppleEvent(
    const NSAppleEventDescriptorRef& event) {
  auto reply = NSAppleEventDescriptor::recordDescriptor();
  // A null event takes the path of an event without a handler and gets the same error reply.
  auto it = event ? handlers_.find({event->eventClass(), event->eventID()}) : handlers_.end();
  if (it == handlers_.end()) {
    reply->setParamDescriptor(NSAppleEventDescriptor::descriptorWithInt32(errAEEventNotHandled),
                              keyErrorNumber);
    return reply;
  }
  // A copy: the handler may replace itself.
  auto handler = it->second;
  // The handler fills the reply in place; if it adds nothing, the caller receives an empty record.
  handler(event, reply);
  return reply;
}
