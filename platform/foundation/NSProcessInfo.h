#pragma once
// Process information: the running system's version and this application's process.

#include <string>

struct NSOperatingSystemVersion {
  long majorVersion = 0;
  long minorVersion = 0;
  long patchVersion = 0;
};

class NSProcessInfo {
 public:
  static NSProcessInfo& processInfo();

  NSOperatingSystemVersion operatingSystemVersion() const;
  // As the platform writes it: "Version 10.13.6 (Build 17G65)"; a patch of 0 is left out
  // ("Version 10.14 (Build 18A391)").
  std::string operatingSystemVersionString() const;

  // This application's process; empty and 0 when it is not running.
  std::string processName() const;
  int processIdentifier() const;
};
