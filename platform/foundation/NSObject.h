#pragma once
// The root object: shared ownership, a description, and selector dispatch for the operations a
// class exposes to perform requests, notifications and target-action.

#include <functional>
#include <map>
#include <memory>
#include <string>

class NSObject;
using id = std::shared_ptr<NSObject>;
using SEL = std::string;

class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  virtual ~NSObject() = default;

  virtual std::string description() const;

  bool respondsToSelector(const SEL& selector) const;
  // Runs the exposed operation now; does nothing for a selector the object does not expose.
  void performSelector(const SEL& selector, const id& object = nullptr);
  // `performSelector:withObject:afterDelay:`: the request retains the target until it runs.
  void performSelector(const SEL& selector, const id& object, double delay);
  // `cancelPreviousPerformRequestsWithTarget:selector:object:`.
  static void cancelPreviousPerformRequestsWithTarget(const NSObject& target, const SEL& selector,
                                                      const id& object = nullptr);

 protected:
  // Makes `selector` reachable by name: the object's part of the run time's dispatch table.
  void exposeSelector(const SEL& selector, std::function<void(const id& object)> operation);

 private:
  std::map<SEL, std::function<void(const id&)>> selectors_;
};
