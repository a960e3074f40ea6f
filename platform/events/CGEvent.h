#pragma once
// Events and listen-only event taps for one process. A tap is a port: its run-loop source
// delivers the callback, one call per event, for the types of its mask while it is enabled.
// The notices that a tap was disabled reach the callback whatever the mask.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class RunLoopSource;

using CGEventMask = std::uint64_t;

enum CGEventType : std::uint32_t {
  kCGEventNull = 0,
  kCGEventLeftMouseDown = 1,
  kCGEventLeftMouseUp = 2,
  kCGEventRightMouseDown = 3,
  kCGEventRightMouseUp = 4,
  kCGEventMouseMoved = 5,
  kCGEventKeyDown = 10,
  kCGEventKeyUp = 11,
  kCGEventScrollWheel = 22,
  kCGEventTapDisabledByTimeout = 0xFFFFFFFE,
  kCGEventTapDisabledByUserInput = 0xFFFFFFFF,
};

// Types of 64 and above have no bit.
inline constexpr CGEventMask CGEventMaskBit(std::uint32_t type) {
  return type < 64 ? CGEventMask{1} << type : 0;
}

enum CGEventTapPlacement { kCGHeadInsertEventTap = 0, kCGTailAppendEventTap = 1 };
enum CGEventTapOptions { kCGEventTapOptionDefault = 0, kCGEventTapOptionListenOnly = 1 };

class CGEvent {
 public:
  CGEvent(CGEventType type, CGPoint location) : type_(type), location_(location) {}
  CGEventType type() const { return type_; }
  // Screen coordinates, origin bottom left of the first screen.
  CGPoint unflippedLocation() const { return location_; }

 private:
  CGEventType type_;
  CGPoint location_;
};

using CGEventRef = std::shared_ptr<CGEvent>;
using CGEventTapProxy = void*;
// A listen-only tap's answer is ignored.
using CGEventTapCallBack = CGEventRef (*)(CGEventTapProxy proxy, CGEventType type,
                                          const CGEventRef& event, void* userInfo);

class CFMachPort;
using CFMachPortRef = std::shared_ptr<CFMachPort>;

// A tap on the events the window server routes to `pid`; starts enabled. Null without the
// accessibility permission or for a tap that is not listen-only (the only kind there is here).
CFMachPortRef CGEventTapCreateForPid(pid_t pid, CGEventTapPlacement place,
                                     CGEventTapOptions options, CGEventMask eventsOfInterest,
                                     CGEventTapCallBack callback, void* userInfo);
void CGEventTapEnable(const CFMachPortRef& tap, bool enable);
bool CGEventTapIsEnabled(const CFMachPortRef& tap);
// The tap's source; the same every time. Dropping the port's last reference stops it.
std::shared_ptr<RunLoopSource> CFMachPortCreateRunLoopSource(const CFMachPortRef& port);

CGEventType CGEventGetType(const CGEventRef& event);
// Origin top left of the first screen, y down: flipped by that screen's top edge as
// accessibility frames are.
CGPoint CGEventGetLocation(const CGEventRef& event);
// Origin bottom left of the first screen, y up.
CGPoint CGEventGetUnflippedLocation(const CGEventRef& event);
