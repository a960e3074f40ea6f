#pragma once
// The root object: shared ownership, a description, and selector dispatch for the operations a
// class exposes to perform requests, notifications and target-action.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/foundation/NSKeyValueCoding.h"

using SEL = std::string;

namespace platform_detail {
struct KeyValueState;
}

class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  virtual ~NSObject() = default;

  virtual std::string description() const;

  // Sent once to every object an interface file made, after all of its outlets are connected.
  virtual void awakeFromNib() {}

  bool respondsToSelector(const SEL& selector) const;
  // Runs the exposed operation now; does nothing for a selector the object does not expose.
  void performSelector(const SEL& selector, const id& object = nullptr);
  // `performSelector:withObject:afterDelay:`: the request retains the target until it runs.
  void performSelector(const SEL& selector, const id& object, double delay);
  // `cancelPreviousPerformRequestsWithTarget:selector:object:`.
  static void cancelPreviousPerformRequestsWithTarget(const NSObject& target, const SEL& selector,
                                                      const id& object = nullptr);

  // Key-value coding (NSKeyValueCoding.h). A key the object does not expose goes to the
  // undefined-key hooks, which read nothing and ignore the write.
  KeyValue valueForKey(const std::string& key) const;
  void setValueForKey(const KeyValue& value, const std::string& key);
  KeyValue valueForKeyPath(const std::string& keyPath) const;
  void setValueForKeyPath(const KeyValue& value, const std::string& keyPath);
  virtual KeyValue valueForUndefinedKey(const std::string& key) const;
  virtual void setValueForUndefinedKey(const KeyValue& value, const std::string& key);

  // Key-value observing: observers hear a change at `didChangeValueForKey`; a write through
  // `setValueForKey` to an exposed property announces itself.
  void willChangeValueForKey(const std::string& key);
  void didChangeValueForKey(const std::string& key);
  // The key paths whose changes count as changes of `key` (`keyPathsForValuesAffecting<Key>`).
  virtual std::set<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const;

 protected:
  // Makes `selector` reachable by name: the object's part of the run time's dispatch table.
  void exposeSelector(const SEL& selector, std::function<void(const id& object)> operation);
  // Makes a property reachable by key; a property without setter is read-only.
  void exposeProperty(const std::string& key, std::function<KeyValue()> getter,
                      std::function<void(const KeyValue&)> setter = nullptr);

 private:
  friend class NSKeyValueObservation;
  platform_detail::KeyValueState& keyValueState() const;

  std::map<SEL, std::function<void(const id&)>> selectors_;
  mutable std::shared_ptr<platform_detail::KeyValueState> keyValueState_;
};
