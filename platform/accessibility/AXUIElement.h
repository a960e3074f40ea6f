#pragma once
// Accessibility elements: handles to an element of another application's interface, bound to
// that application's process. Every call is a message to that process; it can fail with the
// platform's error codes.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/AXAttributeValue.h"
#include "platform/accessibility/AXConstants.h"

namespace sim {
class AXNode;
}

enum AXError : int {
  kAXErrorSuccess = 0,
  kAXErrorFailure = -25200,
  kAXErrorIllegalArgument = -25201,
  kAXErrorInvalidUIElement = -25202,
  kAXErrorInvalidUIElementObserver = -25203,
  kAXErrorCannotComplete = -25204,
  kAXErrorAttributeUnsupported = -25205,
  kAXErrorActionUnsupported = -25206,
  kAXErrorNotificationUnsupported = -25207,
  kAXErrorNotImplemented = -25208,
  kAXErrorNotificationAlreadyRegistered = -25209,
  kAXErrorNotificationNotRegistered = -25210,
  kAXErrorAPIDisabled = -25211,
  kAXErrorNoValue = -25212,
};

// How long a message waits for the other application before it gives up with
// kAXErrorCannotComplete.
inline constexpr double kAXMessagingTimeout = 6.0;

class AXUIElement {
 public:
  AXUIElement(pid_t pid, std::weak_ptr<sim::AXNode> node, std::uint64_t identity)
      : pid_(pid), node_(std::move(node)), identity_(identity) {}

  pid_t pid() const { return pid_; }
  std::uint64_t identity() const { return identity_; }
  // The element in its application's tree; null once it is gone.
  std::shared_ptr<sim::AXNode> node() const { return node_.lock(); }
  // The platform's description: "<AXUIElement 0x…> {pid=…}".
  std::string description() const;

  // Two handles are equal when they name the same element (`CFEqual`).
  friend bool operator==(const AXUIElement& a, const AXUIElement& b) {
    return a.identity_ == b.identity_;
  }

 private:
  pid_t pid_;
  std::weak_ptr<sim::AXNode> node_;
  std::uint64_t identity_;
};

// A handle for an element of a simulated application's tree.
AXUIElementRef makeAXUIElement(const std::shared_ptr<sim::AXNode>& node);

bool CFEqual(const AXUIElementRef& a, const AXUIElementRef& b);

AXUIElementRef AXUIElementCreateApplication(pid_t pid);

// `value` is set on success only.
AXError AXUIElementCopyAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                      std::optional<AXAttributeValue>* value);
AXError AXUIElementCopyAttributeNames(const AXUIElementRef& element,
                                      std::vector<std::string>* names);
AXError AXUIElementGetAttributeValueCount(const AXUIElementRef& element, std::string_view attribute,
                                          CFIndex* count);
AXError AXUIElementIsAttributeSettable(const AXUIElementRef& element, std::string_view attribute,
                                       bool* settable);
AXError AXUIElementSetAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                     const AXAttributeValue& value);
AXError AXUIElementCopyActionNames(const AXUIElementRef& element, std::vector<std::string>* names);
AXError AXUIElementCopyActionDescription(const AXUIElementRef& element, std::string_view action,
                                         std::string* description);
AXError AXUIElementPerformAction(const AXUIElementRef& element, std::string_view action);
AXError AXUIElementGetPid(const AXUIElementRef& element, pid_t* pid);
