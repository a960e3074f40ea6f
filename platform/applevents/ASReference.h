#pragma once
// The reference base: an object specifier (a low-level query) bound to application data, or to
// none for references made from a root alone. A reference never changes.

#include <memory>

#include "platform/applevents/ASAppData.h"
#include "platform/applevents/AEMQuery.h"
#include "platform/foundation/NSObject.h"

class ASReference : public NSObject {
 public:
  // Allocation; `initWithAppData` makes it a reference.
  ASReference() = default;

  // Nothing without a specifier.
  std::shared_ptr<ASReference> initWithAppData(ASAppDataRef appData, AEMQueryRef aemReference);

  // The reference factory: a new reference of the class `T`.
  template <class T>
  static std::shared_ptr<T> referenceWithAppData(ASAppDataRef appData, AEMQueryRef aemReference) {
    auto reference = std::make_shared<T>();
    if (!reference->initWithAppData(std::move(appData), std::move(aemReference))) return nullptr;
    return reference;
  }

  const AEMQueryRef& aemReference() const { return aemReference_; }
  const ASAppDataRef& appData() const { return appData_; }

  // The get operation: sends "core"/"getd" with this reference as the direct parameter and
  // returns the reply's unpacked result; nothing when the event fails, times out or the reply
  // has no value, and for a reference bound to no application.
  ASValue getItem();

  std::string description() const override;

 private:
  ASAppDataRef appData_;
  AEMQueryRef aemReference_;
};
