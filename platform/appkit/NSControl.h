#pragma once
// Controls: enabled state, target and action, and bindings of their values to key paths of
// other objects ("values.<key>" of the shared user defaults controller, or an object's
// properties). A bound control shows the bound value and follows its changes; a value binding
// also writes the user's changes back.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSView.h"
#include "platform/foundation/NSKeyValueCoding.h"

using NSBindingName = std::string;
inline const NSBindingName NSValueBinding = "value";
inline const NSBindingName NSTitleBinding = "title";
inline const NSBindingName NSEnabledBinding = "enabled";

using NSBindingOption = std::string;
inline const NSBindingOption NSValueTransformerNameBindingOption = "NSValueTransformerName";
inline const std::string NSNegateBooleanTransformerName = "NSNegateBoolean";

struct NSBindingInfo {
  id observedObject;
  std::string observedKeyPath;
  std::map<NSBindingOption, std::string> options;
};

class NSControl : public NSView {
 public:
  using NSView::NSView;
  ~NSControl() override;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  id target() const { return target_.lock(); }
  void setTarget(const id& target) { target_ = target; }
  const SEL& action() const { return action_; }
  void setAction(SEL action) { action_ = std::move(action); }
  // Performs `action` on `target` with this control as the sender, or along the application's
  // responder chain when `target` is null; false when nothing answers it.
  bool sendAction(const SEL& action, const id& target);

  // `bind:toObject:withKeyPath:options:`. Bindings this control does not have are ignored.
  void bind(const NSBindingName& binding, const id& observable, const std::string& keyPath,
            const std::map<NSBindingOption, std::string>& options = {});
  void unbind(const NSBindingName& binding);
  std::optional<NSBindingInfo> infoForBinding(const NSBindingName& binding) const;

 protected:
  virtual bool acceptsBinding(const NSBindingName& binding) const;
  // Shows a bound value (already transformed).
  virtual void applyBoundValue(const NSBindingName& binding, const KeyValue& value);
  // Writes the control's value to what its value binding names.
  void writeBoundValue(const KeyValue& value);

 private:
  struct Binding {
    std::weak_ptr<NSObject> observable;
    std::string keyPath;
    std::map<NSBindingOption, std::string> options;
    std::shared_ptr<NSKeyValueObservation> observation;
  };
  void refreshBinding(const NSBindingName& name);
  static KeyValue transform(const KeyValue& value, const std::map<NSBindingOption, std::string>& options);

  bool enabled_ = true;
  std::weak_ptr<NSObject> target_;
  SEL action_;
  std::map<NSBindingName, Binding> bindings_;
};
