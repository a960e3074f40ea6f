/*
 * Builds the Safari application object and the references bound to it. The initialisers each pair
 * a target kind with its data and pass both to initWithTargetType, which combines them with the
 * glue's constant and reference makers into app data for the inherited initialiser.
 * referenceWithObject later hands on that same app data, so its references address the same
 * target.
 */
#include "bridges/ASSFGlue/ASSFApplicationGlue.h"

#include "bridges/ASSFGlue/ASSFConstantGlue.h"

using Ref = ASSFApplication::Ref;

Ref ASSFApplication::initWithTargetType(ASTargetType targetType, ASValue targetData) {
  auto appData = ASAppData::appDataWithApplicationClass(
      &AEMApplication::applicationWithTarget, &ASSFConstant::constantWithCode,
      &ASReference::referenceWithAppData<ASSFReference>, targetType, std::move(targetData));
  if (!appData) return nullptr;
  // The cast is unchecked and relies on the inherited initialiser returning an ASSFApplication.
  return std::static_pointer_cast<ASSFApplication>(initWithAppData(appData, AEMQuery::app()));
}

Ref ASSFApplication::init() { return initWithTargetType(kASTargetCurrent, nullptr); }

Ref ASSFApplication::initWithName(std::string name) {
  return initWithTargetType(kASTargetName, std::move(name));
}

Ref ASSFApplication::initWithBundleID(std::string bundleIdentifier) {
  return initWithTargetType(kASTargetBundleID, std::move(bundleIdentifier));
}

Ref ASSFApplication::initWithURL(std::shared_ptr<NSURL> url) {
  return initWithTargetType(kASTargetURL, std::move(url));
}

Ref ASSFApplication::initWithPID(std::int32_t pid) {
  return initWithTargetType(kASTargetPID, std::int64_t{pid});
}

Ref ASSFApplication::initWithDescriptor(NSAppleEventDescriptorRef descriptor) {
  return initWithTargetType(kASTargetDescriptor, std::move(descriptor));
}

ASSFReference::Ref ASSFApplication::referenceWithObject(const ASValue& object) {
  AEMQueryRef specifier;
  if (auto reference = object.objectAs<ASSFReference>()) {
    // Only the path is taken, so a reference made for another application is rebound to this one.
    specifier = reference->aemReference();
  } else if (auto query = object.objectAs<AEMQuery>()) {
    specifier = query;
  } else if (object.isNothing()) {
    specifier = AEMQuery::app();
  } else {
    specifier = AEMQuery::customRoot(object);
  }
  return referenceWithAppData<ASSFReference>(appData(), specifier);
}
