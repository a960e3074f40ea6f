/*
 * Answers from the current simulated Mac, which each call looks up afresh, so the shared object
 * has no state of its own. The version comes from the Mac's settings, the name and identifier from
 * its process list.
 */
#include "platform/foundation/NSProcessInfo.h"

#include "platform/sim/Mac.h"

NSProcessInfo& NSProcessInfo::processInfo() {
  // Built on first use and kept until the host program ends; having no fields, it can outlast a
  // run of the application.
  static NSProcessInfo info;
  return info;
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
  const auto& version = sim::Mac::current().osVersion;
  return {version.major, version.minor, version.patch};
}

std::string NSProcessInfo::operatingSystemVersionString() const {
  const auto& version = sim::Mac::current().osVersion;
  std::string text = "Version " + std::to_string(version.major) + "." + std::to_string(version.minor);
  if (version.patch != 0) text += "." + std::to_string(version.patch);
  return text + " (Build " + version.build + ")";
}

std::string NSProcessInfo::processName() const {
  auto application = sim::Mac::current().processes().thisApplication();
  return application ? application->name : std::string();
}

int NSProcessInfo::processIdentifier() const {
  auto application = sim::Mac::current().processes().thisApplication();
  return application ? application->pid : 0;
}
