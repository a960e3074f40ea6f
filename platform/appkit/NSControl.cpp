/*
 * Sends actions and keeps bound values in step with the objects they come from. `bind` records an
 * entry, observes the key path and refreshes once; later changes call `refreshBinding`, which
 * reads, transforms and hands the value to the virtual `applyBoundValue`. Observed objects are
 * held weakly, so an entry whose object is gone is passed over.
 */
#include "platform/appkit/NSControl.h"

#include "platform/appkit/NSApplication.h"

NSControl::~NSControl() = default;

bool NSControl::sendAction(const SEL& action, const id& target) {
  if (action.empty()) return false;
  // `shared_from_this` requires the control to be owned by a shared pointer. Only a null target
  // uses the application's search; a given target that lacks the action yields false.
  if (!target) return NSApplication::sharedApplication()->sendAction(action, nullptr, shared_from_this());
  if (!target->respondsToSelector(action)) return false;
  target->performSelector(action, shared_from_this());
  return true;
}

bool NSControl::acceptsBinding(const NSBindingName& binding) const { return binding == NSEnabledBinding; }

void NSControl::applyBoundValue(const NSBindingName& binding, const KeyValue& value) {
  if (binding == NSEnabledBinding) setEnabled(value.boolValue());
}

KeyValue NSControl::transform(const KeyValue& value,
                              const std::map<NSBindingOption, std::string>& options) {
  auto it = options.find(NSValueTransformerNameBindingOption);
  // Any other transformer name leaves the value unchanged.
  if (it != options.end() && it->second == NSNegateBooleanTransformerName) return !value.boolValue();
  return value;
}

void NSControl::bind(const NSBindingName& binding, const id& observable, const std::string& keyPath,
                     const std::map<NSBindingOption, std::string>& options) {
  if (!observable || !acceptsBinding(binding)) return;
  // Binding the same name again replaces the old entry, along with its hold on the old
  // observation.
  unbind(binding);
  auto& entry = bindings_[binding];
  entry.observable = observable;
  entry.keyPath = keyPath;
  entry.options = options;
  // The callback looks the entry up by name, so it does nothing once the binding is removed.
  entry.observation = observeKeyPath(observable, keyPath, [this, binding] { refreshBinding(binding); });
  refreshBinding(binding);
}

void NSControl::unbind(const NSBindingName& binding) { bindings_.erase(binding); }

std::optional<NSBindingInfo> NSControl::infoForBinding(const NSBindingName& binding) const {
  auto it = bindings_.find(binding);
  if (it == bindings_.end()) return std::nullopt;
  return NSBindingInfo{it->second.observable.lock(), it->second.keyPath, it->second.options};
}

void NSControl::refreshBinding(const NSBindingName& name) {
  auto it = bindings_.find(name);
  if (it == bindings_.end()) return;
  auto observable = it->second.observable.lock();
  if (!observable) return;
  applyBoundValue(name, transform(observable->valueForKeyPath(it->second.keyPath), it->second.options));
}

void NSControl::writeBoundValue(const KeyValue& value) {
  // Only the value binding is written back. With the negating option a box switched on writes
  // false, and reading false shows it on again.
  auto it = bindings_.find(NSValueBinding);
  if (it == bindings_.end()) return;
  auto observable = it->second.observable.lock();
  if (!observable) return;
  // The negation reads the same both ways.
  observable->setValueForKeyPath(transform(value, it->second.options), it->second.keyPath);
}
