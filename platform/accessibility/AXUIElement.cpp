/*
 * Turns calls on an element handle into work on the live node behind it. Reads and writes go
 * through `message`, which checks the handle and the permission, hands a callback to the
 * accessibility server and returns the resulting error code. The callback looks up the attribute
 * or action by name and fills the caller's output only when it succeeds; a null output pointer
 * still gets the error code. Handles hold their node weakly, so an element can vanish between two
 * calls.
 */
#include "platform/accessibility/AXUIElement.h"

#include <cstdio>

#include "platform/foundation/UTF8Repair.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Mac.h"

namespace {

using Message = sim::AccessibilityServer::Message;

// Texts come from another process: they reach this one as valid UTF-8, as the platform's string
// conversion makes them.
AXAttributeValue repaired(const AXAttributeValue& value) {
  // Lists are repaired entry by entry, nested ones included, keeping order and length; a value
  // that is neither text nor list comes back unchanged.
  if (const auto* text = value.asText()) return AXAttributeValue::fromText(repairedUTF8(*text));
  if (const auto* list = value.asList()) {
    AXAttributeValue::List entries;
    entries.reserve(list->size());
    for (const auto& entry : *list) entries.push_back(repaired(entry));
    return AXAttributeValue::fromList(std::move(entries));
  }
  return value;
}

// One message to the element's process. Without the trust flag nothing is sent.
template <class Answer>
AXError message(const AXUIElementRef& element, Message kind, Answer answer) {
  // The null check comes before the permission check, so a null handle reports an illegal argument
  // even when permission is missing.
  if (!element) return kAXErrorIllegalArgument;
  auto& mac = sim::Mac::current();
  if (!mac.accessibilityTrusted) return kAXErrorAPIDisabled;
  return mac.service<sim::AccessibilityServer>().deliver(element->pid(), kind, [&]() -> AXError {
    // The node is looked up inside the callback, not before delivery, so an element that has gone
    // by then is reported as invalid. The shared pointer keeps the node alive while `answer` uses
    // it.
    auto node = element->node();
    if (!node) return kAXErrorInvalidUIElement;
    return answer(*node);
  });
}

}  // namespace

// The longest text is 50 characters (16 hex digits and an 11-character pid), so it fits the
// 64-byte buffer.
std::string AXUIElement::description() const {
  char text[64];
  std::snprintf(text, sizeof text, "<AXUIElement 0x%llx> {pid=%d}",
                static_cast<unsigned long long>(identity_), static_cast<int>(pid_));
  return text;
}

// The handle copies pid and identity but does not own the node: it can still be compared and
// described after the element is gone.
AXUIElementRef makeAXUIElement(const std::shared_ptr<sim::AXNode>& node) {
  if (!node) return nullptr;
  return std::make_shared<AXUIElement>(node->pid(), node, node->identity());
}

// Two null handles are equal and a null one differs from any real one; only then is it sound to
// dereference both and compare identities.
bool CFEqual(const AXUIElementRef& a, const AXUIElementRef& b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

// The fallback handle has an empty node pointer and an identity built from the pid: pid 5 gives
// 0xdead00000005. Two such handles for the same pid are therefore equal. The unsigned cast keeps a
// negative pid within the low 32 bits.
AXUIElementRef AXUIElementCreateApplication(pid_t pid) {
  if (auto tree = sim::Mac::current().service<sim::AccessibilityServer>().tree(pid))
    return makeAXUIElement(tree->application());
  // No such process: a handle that every message finds gone.
  return std::make_shared<AXUIElement>(pid, std::weak_ptr<sim::AXNode>(),
                                       0xdead00000000ull + static_cast<unsigned>(pid));
}

AXError AXUIElementCopyAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                      std::optional<AXAttributeValue>* value) {
  return message(element, Message::read, [&](sim::AXNode& node) {
    const auto* a = node.attribute(attribute);
    if (!a) return kAXErrorAttributeUnsupported;
    auto v = a->get();
    // A known attribute with nothing to return is told apart from an unknown one, which was
    // rejected above.
    if (!v) return kAXErrorNoValue;
    if (value) *value = repaired(*v);
    return kAXErrorSuccess;
  });
}

AXError AXUIElementCopyAttributeNames(const AXUIElementRef& element,
                                      std::vector<std::string>* names) {
  return message(element, Message::read, [&](sim::AXNode& node) {
    if (names) {
      names->clear();
      for (const auto& a : node.attributes()) names->push_back(a.name);
    }
    return kAXErrorSuccess;
  });
}

// Reads the whole value to count it. An empty list succeeds with 0, while a value that is not a
// list is an illegal argument.
AXError AXUIElementGetAttributeValueCount(const AXUIElementRef& element, std::string_view attribute,
                                          CFIndex* count) {
  return message(element, Message::read, [&](sim::AXNode& node) {
    const auto* a = node.attribute(attribute);
    if (!a) return kAXErrorAttributeUnsupported;
    auto v = a->get();
    if (!v) return kAXErrorNoValue;
    const auto* list = v->asList();
    if (!list) return kAXErrorIllegalArgument;
    if (count) *count = static_cast<CFIndex>(list->size());
    return kAXErrorSuccess;
  });
}

AXError AXUIElementIsAttributeSettable(const AXUIElementRef& element, std::string_view attribute,
                                       bool* settable) {
  return message(element, Message::read, [&](sim::AXNode& node) {
    const auto* a = node.attribute(attribute);
    if (!a) return kAXErrorAttributeUnsupported;
    // Settable means that the attribute has a setter; the setter is not called.
    if (settable) *settable = static_cast<bool>(a->set);
    return kAXErrorSuccess;
  });
}

AXError AXUIElementSetAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                     const AXAttributeValue& value) {
  return message(element, Message::write, [&](sim::AXNode& node) {
    const auto* a = node.attribute(attribute);
    // An unknown attribute and a read-only one give the same error. Otherwise the setter's own
    // result is passed back to the caller.
    if (!a || !a->set) return kAXErrorAttributeUnsupported;
    auto set = a->set;  // the change may redefine the element's parts
    return set(value);
  });
}

AXError AXUIElementCopyActionNames(const AXUIElementRef& element, std::vector<std::string>* names) {
  return message(element, Message::read, [&](sim::AXNode& node) {
    if (names) {
      names->clear();
      for (const auto& a : node.actions()) names->push_back(a.name);
    }
    return kAXErrorSuccess;
  });
}

AXError AXUIElementCopyActionDescription(const AXUIElementRef& element, std::string_view action,
                                         std::string* description) {
  return message(element, Message::read, [&](sim::AXNode& node) {
    const auto* a = node.action(action);
    if (!a) return kAXErrorActionUnsupported;
    if (description) *description = repairedUTF8(a->description);
    return kAXErrorSuccess;
  });
}

// Success means that the action was found and run; the action itself reports no result.
AXError AXUIElementPerformAction(const AXUIElementRef& element, std::string_view action) {
  return message(element, Message::write, [&](sim::AXNode& node) {
    const auto* a = node.action(action);
    if (!a) return kAXErrorActionUnsupported;
    auto perform = a->perform;
    perform();
    return kAXErrorSuccess;
  });
}

// Sends no message: the pid comes from the handle, so this works without permission and after the
// element is gone.
AXError AXUIElementGetPid(const AXUIElementRef& element, pid_t* pid) {
  if (!element) return kAXErrorIllegalArgument;
  if (pid) *pid = element->pid();
  return kAXErrorSuccess;
}
