#pragma once
// The low-level application: which process events go to, and sending them. Targets are
// processes of the Mac: this application (type 1), by name (2), by bundle identifier (3), by the
// file URL of the bundle (4), by process identifier (5), or by an address descriptor (6: a
// process identifier, bundle identifier or application URL descriptor).
//
// Sending blocks until the target answers or the time-out passes. A slow answer lets the time it
// takes pass on the clock without running the run loop.

#include <cstdint>
#include <memory>

#include "platform/applevents/ASValue.h"
#include "platform/applevents/NSAppleEventDescriptor.h"

using ASTargetType = std::int32_t;
inline constexpr ASTargetType kASTargetCurrent = 1;
inline constexpr ASTargetType kASTargetName = 2;
inline constexpr ASTargetType kASTargetBundleID = 3;
inline constexpr ASTargetType kASTargetURL = 4;
inline constexpr ASTargetType kASTargetPID = 5;
inline constexpr ASTargetType kASTargetDescriptor = 6;

// How long an event waits for its reply unless told otherwise: the platform's default of two
// minutes.
inline constexpr double kASDefaultTimeout = 120.0;

// What came back: the reply event, or the error number of a failed event (also when the reply
// itself carries one).
struct AEMReply {
  NSAppleEventDescriptorRef reply;
  int error = 0;
};

class AEMApplication {
 public:
  AEMApplication(ASTargetType targetType, ASValue targetData);
  // The factory application data is made with.
  static std::shared_ptr<AEMApplication> applicationWithTarget(ASTargetType targetType,
                                                               const ASValue& targetData);

  ASTargetType targetType() const { return targetType_; }
  const ASValue& targetData() const { return targetData_; }

  // A new event addressed to the target.
  NSAppleEventDescriptorRef eventWithEventClass(AEEventClass eventClass, AEEventID eventID) const;
  AEMReply send(const NSAppleEventDescriptorRef& event, double timeout = kASDefaultTimeout) const;

 private:
  NSAppleEventDescriptorRef addressDescriptor() const;

  ASTargetType targetType_;
  ASValue targetData_;
  // The address of a target fixed by its data (process identifier, bundle identifier, URL),
  // made once for all its events; the others are looked up for every event.
  NSAppleEventDescriptorRef fixedAddress_;
};
