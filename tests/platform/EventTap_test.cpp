// Listen-only taps and the input service: what a tap sees, when, and where events go.

#include <gtest/gtest.h>

#include "platform/events/CGEvent.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Input.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariLayout.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/SimulatedMac.h"

namespace {

// What one callback saw. The title is copied inside the callback, since reading it after the run
// loop has run would give the state the click led to.
struct Seen {
  CGEventType type;
  CGPoint unflipped;
  CGPoint flipped;
  std::string selectedTitle;  // Safari's selected tab when the tap saw the event
};

// Handed to the tap as its userInfo, a bare pointer, so it has to outlive the tap. With safari
// left null the titles stay empty, which is enough for a log of keys.
struct TapLog {
  std::vector<Seen> seen;
  sim::Safari* safari = nullptr;
};

// The callback of the taps in these tests. It reads both locations from the same event, so they
// can be compared with each other, and returns the event unchanged.
CGEventRef remember(CGEventTapProxy, CGEventType type, const CGEventRef& event, void* userInfo) {
  auto* log = static_cast<TapLog*>(userInfo);
  log->seen.push_back({type, CGEventGetUnflippedLocation(event), CGEventGetLocation(event),
                       log->safari ? log->safari->windows()[0].selectedTab().title : ""});
  return event;
}

// One bit for each event type: left down is 1, left up is 2 and the scroll wheel is 22, which
// gives 0x2 + 0x4 + 0x400000 = 0x400006. Right clicks and keys stay outside it.
constexpr CGEventMask kBarMask = CGEventMaskBit(kCGEventLeftMouseDown) |
                                 CGEventMaskBit(kCGEventLeftMouseUp) |
                                 CGEventMaskBit(kCGEventScrollWheel);

class EventTapTest : public testing_support::SimulatedMacTest {
 protected:
  // Starts Safari with one window of two tabs, the first one selected, and taps its process.
  // Creating the tap isn't enough: its callbacks come through the run loop, so its source has to
  // be added there too.
  EventTapTest() {
    safari = &mac().service<sim::Browsers>().launch(
        sim::kSafariBundleIdentifier, {{CGRectMake(100, 60, 1200, 800),
                                        false,
                                        {{"One", std::nullopt, true}, {"Two", std::nullopt}},
                                        {}}});
    log.safari = safari;
    tap = CGEventTapCreateForPid(safari->pid(), kCGTailAppendEventTap, kCGEventTapOptionListenOnly,
                                 kBarMask, remember, &log);
    runLoop().addSource(CFMachPortCreateRunLoopSource(tap), kCFRunLoopCommonModes);
  }

  sim::Input& input() { return mac().service<sim::Input>(); }
  // A point just inside the tab's frame, in unflipped screen coordinates. The layout is asked for
  // on each call, so the point fits the window as it is at that moment.
  CGPoint inTab(std::size_t index) {
    auto f = safari->layout(safari->windows()[0].id)->tabs[index].frame;
    return {f.origin.x + 10, f.origin.y + 5};
  }
  std::vector<CGEventType> types() {
    std::vector<CGEventType> result;
    for (const auto& s : log.seen) result.push_back(s.type);
    return result;
  }

  sim::Safari* safari = nullptr;
  TapLog log;
  // Declared after log, so it is destroyed first and the pointer it holds never outlasts the log.
  CFMachPortRef tap;
};

TEST_F(EventTapTest, TapSeesTheClickBeforeSafariSelectsTheTab) {
  ASSERT_TRUE(tap);
  EXPECT_EQ(mac().screens[0], CGRectMake(0, 0, 1440, 900));
  const CGPoint point = inTab(1);
  input().click(point);
  EXPECT_TRUE(log.seen.empty()) << "callbacks come through the run loop";
  EXPECT_EQ(safari->windows()[0].selectedTab().title, "One");
  // Only now do the tap and Safari get the click, in that order: the log still has the first tab
  // selected while the window already shows the second.
  runLoop().runReady();
  ASSERT_EQ(types(), (std::vector<CGEventType>{kCGEventLeftMouseDown, kCGEventLeftMouseUp}));
  EXPECT_EQ(log.seen[0].selectedTitle, "One");
  EXPECT_EQ(safari->windows()[0].selectedTab().title, "Two");
  // Unflipped is the screen point itself; flipped uses the first screen's top edge, no -1.
  EXPECT_EQ(log.seen[0].unflipped, point);
  // The first screen is 900 high, so a point 850 up from the bottom lies 50 down from the top.
  EXPECT_EQ(log.seen[0].flipped, (CGPoint{point.x, 900 - point.y}));
  // The click also brought Safari forward.
  EXPECT_TRUE(mac().service<sim::Applications>().isActive(safari->pid()));
}

TEST_F(EventTapTest, MaskEnableAndLifetimeDecideWhatArrives) {
  input().click(inTab(0), sim::MouseButton::right);
  input().key("a");
  input().scroll(inTab(0));
  runLoop().runReady();
  // The right click and the key are missing because their bits aren't in the mask.
  EXPECT_EQ(types(), (std::vector<CGEventType>{kCGEventScrollWheel}));

  log.seen.clear();
  CGEventTapEnable(tap, false);
  EXPECT_FALSE(CGEventTapIsEnabled(tap));
  input().click(inTab(0));
  runLoop().runReady();
  EXPECT_TRUE(log.seen.empty());
  CGEventTapEnable(tap, true);
  EXPECT_TRUE(CGEventTapIsEnabled(tap));

  // The notice that the system turned a tap off arrives whatever the mask.
  mac().service<sim::Input>().disableTaps(safari->pid(), kCGEventTapDisabledByTimeout);
  // The notice also leaves the tap off, so it has to be enabled again before the next part.
  runLoop().runReady();
  EXPECT_EQ(types(), (std::vector<CGEventType>{kCGEventTapDisabledByTimeout}));
  EXPECT_FALSE(CGEventTapIsEnabled(tap));

  log.seen.clear();
  CGEventTapEnable(tap, true);
  input().click(inTab(0));
  // Dropped between the click and the pass that would have delivered it, so this covers events
  // already on their way as well as later ones.
  tap.reset();
  runLoop().runReady();
  EXPECT_TRUE(log.seen.empty()) << "a dropped tap delivers nothing more";
}

TEST_F(EventTapTest, KeysGoToTheFrontmostApplicationsTaps) {
  TapLog keys;
  auto keyTap =
      CGEventTapCreateForPid(safari->pid(), kCGTailAppendEventTap, kCGEventTapOptionListenOnly,
                             CGEventMaskBit(kCGEventKeyDown), remember, &keys);
  runLoop().addSource(CFMachPortCreateRunLoopSource(keyTap), kCFRunLoopCommonModes);
  input().key("t");  // nothing is frontmost yet
  mac().service<sim::Applications>().setFrontmost(safari->pid());
  input().key("t");
  runLoop().runReady();
  // Two presses were made, but the first went to no application, and becoming frontmost afterwards
  // doesn't bring it back.
  ASSERT_EQ(keys.seen.size(), 1u);
  EXPECT_EQ(keys.seen[0].type, kCGEventKeyDown);
}

TEST_F(EventTapTest, TapsNeedPermissionAListenOnlyOptionAndARunningProcess) {
  EXPECT_FALSE(CGEventTapCreateForPid(safari->pid(), kCGTailAppendEventTap,
                                      kCGEventTapOptionDefault, kBarMask, remember, &log));
  EXPECT_FALSE(CGEventTapCreateForPid(99999, kCGTailAppendEventTap, kCGEventTapOptionListenOnly,
                                      kBarMask, remember, &log));
  // Permission goes last, since without it the calls above would fail for this reason and no
  // longer show their own.
  mac().accessibilityTrusted = false;
  EXPECT_FALSE(CGEventTapCreateForPid(safari->pid(), kCGTailAppendEventTap,
                                      kCGEventTapOptionListenOnly, kBarMask, remember, &log));
  // Bit 64 lies beyond a 64-bit mask, and the answer is an empty mask.
  EXPECT_EQ(CGEventMaskBit(64), 0u);
  EXPECT_EQ(kBarMask, 0x400006u);
}

TEST_F(EventTapTest, EventsGoWhereTheWindowServerSendsThem) {
  auto& server = mac().service<sim::WindowServer>();
  std::vector<std::pair<char, sim::MouseEventKind>> got;
  // Adds a window of this application that notes its one-letter name and the kind of each mouse
  // event it is given. The name is copied into the handler, while got is shared by all the
  // windows.
  auto window = [&](char name, CGRect frame, long level, bool clickThrough) {
    sim::ServerWindow w;
    w.owner = mac().processes().thisApplication()->pid;
    w.frame = frame;
    w.level = level;
    w.visible = true;
    w.ignoresMouseEvents = clickThrough;
    w.handleMouse = [&got, name](const sim::MouseEvent& e) { got.emplace_back(name, e.kind); };
    return server.addWindow(std::move(w));
  };
  // An overlay over Safari's tab bar that lets clicks through, and a panel beside it.
  window('o', CGRectMake(100, 60, 1200, 800), 3, true);
  // Covers x from 1300 to 1400 and y from 60 to 160, right where Safari's window ends, so (1350,
  // 100) is over this panel and not over Safari.
  window('p', CGRectMake(1300, 60, 100, 100), 0, false);

  const CGPoint tab = inTab(1);
  input().mouseDown(tab);
  input().mouseUp(CGPoint{1350, 100});  // released over the panel: still Safari's
  input().scroll(CGPoint{1350, 100});
  input().click(CGPoint{1430, 890});  // nothing there
  runLoop().runReady();
  // The release belongs to Safari because the press did. The scroll has no press to follow and
  // goes to the panel under the pointer, so Safari's tap sees no scroll at all.
  EXPECT_EQ(types(), (std::vector<CGEventType>{kCGEventLeftMouseDown, kCGEventLeftMouseUp}));
  EXPECT_EQ(
      got, (std::vector<std::pair<char, sim::MouseEventKind>>{{'p', sim::MouseEventKind::scroll}}));
  EXPECT_EQ(safari->windows()[0].selectedTab().title, "Two");

  // A panel of another application over Safari's window: a click on Safari's visible part
  // brings that window in front of it.
  window('q', CGRectMake(600, 300, 300, 300), 0, false);
  got.clear();
  // The first click lands on 'q', the second on a part of Safari that 'q' leaves free, and the
  // third on the first point again, where Safari is now in front. So 'q' gets a single press and
  // release. The overlay lies above all of these points but lets them through.
  for (CGPoint p : {CGPoint{650, 320}, CGPoint{200, 100}, CGPoint{650, 320}}) {
    input().click(p);
    runLoop().runReady();
  }
  EXPECT_EQ(got, (std::vector<std::pair<char, sim::MouseEventKind>>{{'q', sim::MouseEventKind::leftDown},
                                                                    {'q', sim::MouseEventKind::leftUp}}));
}

}  // namespace
