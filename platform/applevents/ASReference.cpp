/*
 * Binds a specifier to application data, gets its value by event and renders it as text.
 */
#include "platform/applevents/ASReference.h"

#include "platform/applevents/ASReferenceRenderer.h"

std::shared_ptr<ASReference> ASReference::initWithAppData(ASAppDataRef appData,
                                                          AEMQueryRef aemReference) {
  // A null specifier leaves both fields untouched, and referenceWithAppData passes the failure on
  // as a null reference.
  if (!aemReference) return nullptr;
  appData_ = std::move(appData);
  aemReference_ = std::move(aemReference);
  return std::static_pointer_cast<ASReference>(shared_from_this());
}

ASValue ASReference::getItem() {
  if (!appData_) return {};
  return appData_->sendEvent(kAECoreSuite, kAEGetData, ASValue(shared_from_this()), {});
}

std::string ASReference::description() const {
  return ASReferenceRenderer().format(aemReference_, appData_.get());
}
