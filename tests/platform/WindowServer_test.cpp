/*
 * Checks stacking order and mouse targeting in the simulated window server. The tests add windows
 * through the fixture's helpers, keep the numbers they get back and compare what the server
 * reports against them. The fixture builds on a fresh simulated Mac, so windows of one test don't
 * reach another.
 */
#include "platform/sim/windowserver/WindowServer.h"

#include <gtest/gtest.h>

#include "tests/support/SimulatedMac.h"

namespace {

class WindowServerTest : public testing_support::SimulatedMacTest {
 protected:
  sim::WindowServer& server() { return mac().service<sim::WindowServer>(); }

  int add(CGRect frame, long level = 0, bool ignoresMouse = false, bool visible = true) {
    sim::ServerWindow w;
    w.frame = frame;
    w.level = level;
    w.visible = visible;
    w.ignoresMouseEvents = ignoresMouse;
    return server().addWindow(std::move(w));
  }

  // Reduces the windows to their numbers, front to back, so one expectation can compare a whole
  // stacking. The tests expect invisible windows to be missing from it.
  std::vector<int> order() {
    std::vector<int> numbers;
    for (const auto* w : server().windowsFrontToBack()) numbers.push_back(w->windowNumber);
    return numbers;
  }
};

TEST_F(WindowServerTest, OrdersByLevelThenByLastOrderedFront) {
  int a = add(CGRectMake(0, 0, 100, 100));
  int b = add(CGRectMake(0, 0, 100, 100));
  int floating = add(CGRectMake(0, 0, 100, 100), 3);
  int c = add(CGRectMake(0, 0, 100, 100));
  int hidden = add(CGRectMake(0, 0, 100, 100), 5, false, false);

  EXPECT_EQ(order(), (std::vector<int>{floating, c, b, a}));
  server().orderFront(a);
  EXPECT_EQ(order(), (std::vector<int>{floating, a, c, b}));
  // Ordering front never lifts a window above a higher level.
  server().orderFront(b);
  EXPECT_EQ(order(), (std::vector<int>{floating, b, a, c}));

  // Level 5 beats the floating window's 3, so this window comes first as soon as it is visible,
  // without a call to orderFront.
  server().window(hidden)->visible = true;
  EXPECT_EQ(order().front(), hidden);

  server().removeWindow(b);
  EXPECT_EQ(server().window(b), nullptr);
  EXPECT_EQ(order(), (std::vector<int>{hidden, floating, a, c}));
  server().orderFront(b);  // gone: nothing happens
  EXPECT_EQ(order().size(), 4u);
}

TEST_F(WindowServerTest, NumbersAreNeverReused) {
  int a = add(CGRectMake(0, 0, 10, 10));
  server().removeWindow(a);
  int b = add(CGRectMake(0, 0, 10, 10));
  EXPECT_NE(a, b);
  EXPECT_EQ(server().window(a), nullptr);
}

TEST_F(WindowServerTest, MouseGoesToFrontmostWindowThatTakesClicks) {
  int back = add(CGRectMake(0, 0, 400, 400));
  int front = add(CGRectMake(100, 100, 100, 100));
  // Level 3 puts this above back and front, so a click at (50, 50) reaches back only if the
  // overlay is skipped.
  int overlay = add(CGRectMake(0, 0, 400, 400), 3, /*ignoresMouse=*/true);
  int hidden = add(CGRectMake(0, 0, 400, 400), 4, false, /*visible=*/false);
  (void)overlay;
  (void)hidden;

  struct Case {
    CGPoint point;
    int expected;  // 0: no window
  };
  // back covers x from 0 up to but not including 400, so (400, 10) just misses it on the right and
  // (-1, 10) on the left.
  const Case cases[] = {
      {{150, 150}, front}, {{100, 100}, front},  // minimum edges belong to the window
      {{200, 200}, back},                        // maximum edges do not
      {{50, 50}, back},                          // through the click-through overlay
      {{400, 10}, 0},      {{-1, 10}, 0},
  };
  for (const auto& c : cases) {
    const auto* w = server().windowForMouse(c.point);
    EXPECT_EQ(w ? w->windowNumber : 0, c.expected) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
