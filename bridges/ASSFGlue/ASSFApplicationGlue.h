#pragma once
// The Safari application object: the root of references, naming the process events go to. Made
// by one of six initialisers (this application, a name, a bundle identifier, a bundle URL, a
// process identifier, an address descriptor) on a freshly allocated object, or by the class
// constructor of the same row.

#include <cstdint>
#include <memory>
#include <string>

#include "bridges/ASSFGlue/ASSFReferenceGlue.h"
#include "platform/applevents/AEMApplication.h"
#include "platform/foundation/NSURL.h"

class ASSFApplication : public ASSFReference {
 public:
  using Ref = std::shared_ptr<ASSFApplication>;

  // The designated initialiser: nothing when the bridge's initialiser gives nothing.
  Ref initWithTargetType(ASTargetType targetType, ASValue targetData);
  Ref init();
  Ref initWithName(std::string name);
  Ref initWithBundleID(std::string bundleIdentifier);
  Ref initWithURL(std::shared_ptr<NSURL> url);
  // The target data holds the identifier widened, sign and all, to 64 bits.
  Ref initWithPID(std::int32_t pid);
  Ref initWithDescriptor(NSAppleEventDescriptorRef descriptor);

  // Class constructors: an application object of the class `Self`.
  template <class Self = ASSFApplication>
  static std::shared_ptr<Self> application() {
    return made<Self>(std::make_shared<Self>()->init());
  }
  template <class Self = ASSFApplication>
  static std::shared_ptr<Self> applicationWithName(std::string name) {
    return made<Self>(std::make_shared<Self>()->initWithName(std::move(name)));
  }
  template <class Self = ASSFApplication>
  static std::shared_ptr<Self> applicationWithBundleID(std::string bundleIdentifier) {
    return made<Self>(std::make_shared<Self>()->initWithBundleID(std::move(bundleIdentifier)));
  }
  template <class Self = ASSFApplication>
  static std::shared_ptr<Self> applicationWithURL(std::shared_ptr<NSURL> url) {
    return made<Self>(std::make_shared<Self>()->initWithURL(std::move(url)));
  }
  template <class Self = ASSFApplication>
  static std::shared_ptr<Self> applicationWithPID(std::int32_t pid) {
    return made<Self>(std::make_shared<Self>()->initWithPID(pid));
  }
  template <class Self = ASSFApplication>
  static std::shared_ptr<Self> applicationWithDescriptor(NSAppleEventDescriptorRef descriptor) {
    return made<Self>(std::make_shared<Self>()->initWithDescriptor(std::move(descriptor)));
  }

  // A reference bound to this application made from any object: a reference of the glue keeps
  // its path, a low-level specifier becomes the path, nothing is the application itself, and
  // anything else becomes a custom root.
  ASSFReference::Ref referenceWithObject(const ASValue& object);

 private:
  template <class Self>
  static std::shared_ptr<Self> made(const Ref& initialised) {
    return std::static_pointer_cast<Self>(initialised);
  }
};
