/*
 * Presents the standard user defaults as an object whose undefined keys are read and written by
 * name, with values converted between the key-value and property list forms. A read also starts
 * watching its key, and a change to that default is then announced as a change of the same key on
 * the values object. The controller itself only hands out that object, under "values".
 */
#include "platform/appkit/NSUserDefaultsController.h"

#include <set>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessWide.h"

namespace {

KeyValue keyValueFromPropertyList(const PropertyList& value) {
  if (auto text = value.string()) return KeyValue(*text);
  if (auto flag = value.boolean()) return KeyValue(*flag);
  if (auto number = value.integer()) return KeyValue(static_cast<long long>(*number));
  if (auto number = value.real()) return KeyValue(*number);
  // Dates, data and containers are not shown by any control.
  return {};
}

// Gives nothing both for nil and for an object; the setter below tells the two apart.
std::optional<PropertyList> propertyListFromKeyValue(const KeyValue& value) {
  struct Visitor {
    std::optional<PropertyList> operator()(std::monostate) const { return std::nullopt; }
    std::optional<PropertyList> operator()(bool v) const { return PropertyList(v); }
    std::optional<PropertyList> operator()(std::int64_t v) const { return PropertyList(static_cast<long long>(v)); }
    std::optional<PropertyList> operator()(double v) const { return PropertyList(v); }
    std::optional<PropertyList> operator()(const std::string& v) const { return PropertyList(v); }
    std::optional<PropertyList> operator()(const id&) const { return std::nullopt; }
  };
  return std::visit(Visitor{}, value.storage());
}

// Every key is a default. A key is watched from its first read on, so whoever read it hears its
// later changes.
class DefaultsValues : public NSObject {
 public:
  KeyValue valueForUndefinedKey(const std::string& key) const override {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // The insert succeeds only on a key's first read, so repeated reads don't add further
    // observers.
    if (watched_.insert(key).second) {
      // The callback holds a weak reference, so it doesn't keep this object alive and does nothing
      // once the object is gone.
      std::weak_ptr<NSObject> weakSelf = const_cast<DefaultsValues*>(this)->shared_from_this();
      defaults.addObserverForKey(key, this, [weakSelf](const std::string& changed) {
        if (auto self = weakSelf.lock()) {
          self->willChangeValueForKey(changed);
          self->didChangeValueForKey(changed);
        }
      });
    }
    auto value = defaults.objectForKey(key);
    return value ? keyValueFromPropertyList(*value) : KeyValue();
  }

  void setValueForUndefinedKey(const KeyValue& value, const std::string& key) override {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (auto list = propertyListFromKeyValue(value)) {
      defaults.setObject(*list, key);
    } else if (value.isNil()) {
      // Nil deletes the default. An object that is not nil reaches neither branch and leaves the
      // stored default untouched.
      defaults.removeObjectForKey(key);
    }
  }

 private:
  mutable std::set<std::string> watched_;
};

}  // namespace

NSUserDefaultsController::NSUserDefaultsController() : values_(std::make_shared<DefaultsValues>()) {
  exposeProperty("values", [this] { return KeyValue(values_); });
}

std::shared_ptr<NSUserDefaultsController> NSUserDefaultsController::sharedUserDefaultsController() {
  struct Tag;
  return processWide<Tag>([] { return std::make_shared<NSUserDefaultsController>(); });
}
