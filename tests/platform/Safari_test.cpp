/*
 * Drives the simulated Safari through its window and tab calls and checks the result on three
 * sides: the model itself, the windows it keeps on the window server, and the rectangles that
 * layOutSafariWindow() computes. The model tests start from the same two-window launch and then
 * address windows by id, because focusing and closing change their positions in windows(). The
 * layout tests need no running Safari and pass a hand-built SafariWindow. Frames have their origin
 * at the bottom left, so a window's top edge is its y plus its height.
 */
#include "platform/sim/safari/Safari.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/SafariLayout.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/SimulatedMac.h"

namespace {

using sim::SafariTabSpec;
using sim::SafariWindowSpec;

class SafariModelTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Browsers& browsers() { return mac().service<sim::Browsers>(); }

  // The first spec becomes the front window. It has a selected tab, an unselected one and a
  // favorite, while the back window has a single tab without a URL, so the tests can check that a
  // missing URL stays std::nullopt.
  sim::Safari& launchTwoWindows() {
    return browsers().launch(
        sim::kSafariBundleIdentifier,
        {SafariWindowSpec{CGRectMake(100, 60, 1200, 800),
                          false,
                          {{"Example Domain", "https://www.example.com/", true},
                           {"Old site", "http://old.example.org/"}},
                          {{"Example", "https://www.example.com/"}}},
         SafariWindowSpec{
             CGRectMake(50, 50, 600, 400), false, {{"Back window", std::nullopt}}, {}}});
  }

  // Marks a selected tab with a star after its title, so one vector comparison checks order,
  // titles and selection together. A second selected tab, or none, would show up as a wrong number
  // of stars.
  static std::vector<std::string> titles(const sim::SafariWindow& w) {
    std::vector<std::string> result;
    for (const auto& t : w.tabs) result.push_back(t.title + (t.selected ? "*" : ""));
    return result;
  }
};

TEST_F(SafariModelTest, LaunchOpensWindowsWithTheFirstInFront) {
  auto& safari = launchTwoWindows();
  ASSERT_EQ(safari.windows().size(), 2u);
  // Refers to the element inside windows(), so the pointer comparisons below prove that
  // focusedWindow() and window() return that same object and not a copy.
  const auto& front = safari.windows()[0];
  EXPECT_EQ(safari.focusedWindow(), &front);
  EXPECT_EQ(front.frame, CGRectMake(100, 60, 1200, 800));
  EXPECT_EQ(titles(front), (std::vector<std::string>{"Example Domain*", "Old site"}));
  EXPECT_EQ(front.tabs[0].url, "https://www.example.com/");
  EXPECT_EQ(safari.windows()[1].tabs[0].url, std::nullopt);
  EXPECT_NE(front.id, safari.windows()[1].id);
  EXPECT_EQ(safari.window(front.id), &front);
  EXPECT_EQ(safari.window(-1), nullptr);

  // A running process with the installed bundle behind it.
  auto process = mac().processes().find(safari.pid());
  ASSERT_TRUE(process);
  EXPECT_EQ(process->bundleIdentifier, "com.apple.Safari");
  EXPECT_EQ(process->bundlePath, "/Applications/Safari.app");
  auto info = dictionaryWithContentsOfFile("/Applications/Safari.app/Contents/Info.plist");
  ASSERT_TRUE(info);
  EXPECT_EQ(*info->at("CFBundleShortVersionString").string(), "11.1.2");
  EXPECT_EQ(*info->at("CFBundleIdentifier").string(), "com.apple.Safari");
  EXPECT_EQ(browsers().safari(safari.pid()), &safari);
  // A second launch, even without window specs, returns the running instance. The address
  // comparison and the count after it show that no second one was made.
  EXPECT_EQ(&browsers().launch(sim::kSafariBundleIdentifier), &safari) << "never twice";
  EXPECT_EQ(browsers().all().size(), 1u);
  EXPECT_EQ(browsers().running(sim::kSafariTechnologyPreviewBundleIdentifier), nullptr);
}

TEST_F(SafariModelTest, TabChangesKeepExactlyOneSelected) {
  auto& safari = launchTwoWindows();
  const int id = safari.windows()[0].id;
  // Without an index the tab goes to the end, and being opened as selected it takes the selection
  // from "Example Domain".
  safari.openTab(id, {"C", "https://c.example/", true});
  // Index 0 puts the tab in front of the others. It isn't opened as selected, so "C" keeps the
  // selection although its own index moves from 2 to 3.
  safari.openTab(id, {"Z", std::nullopt}, 0);
  EXPECT_EQ(titles(*safari.window(id)),
            (std::vector<std::string>{"Z", "Example Domain", "Old site", "C*"}));

  // Closing the selected tab selects the one that takes its place, or the new last one.
  safari.selectTab(id, 1);
  safari.closeTab(id, 1);
  EXPECT_EQ(titles(*safari.window(id)), (std::vector<std::string>{"Z", "Old site*", "C"}));
  // "C" is last at index 2, so no tab can take its place and the selection falls back to index 1.
  safari.selectTab(id, 2);
  safari.closeTab(id, 2);
  EXPECT_EQ(titles(*safari.window(id)), (std::vector<std::string>{"Z", "Old site*"}));

  // The target 5 lies past the end of two tabs and is treated as the last position. The selection
  // stays with "Old site", not with the index it had.
  safari.moveTab(id, 0, 5);
  EXPECT_EQ(titles(*safari.window(id)), (std::vector<std::string>{"Old site*", "Z"}));
  // Title and label are stored separately: titles() shows "Zeta" further down, while the label
  // keeps its own text.
  safari.setTabTitle(id, 1, "Zeta", "Zeta label");
  EXPECT_EQ(safari.window(id)->tabs[1].label, "Zeta label");

  // Out-of-range indices change nothing.
  safari.selectTab(id, 9);
  safari.closeTab(id, 9);
  EXPECT_EQ(titles(*safari.window(id)), (std::vector<std::string>{"Old site*", "Zeta"}));

  // The last tab takes its window along; the other window comes to the front.
  safari.closeTab(id, 0);
  safari.closeTab(id, 0);
  EXPECT_EQ(safari.window(id), nullptr);
  ASSERT_EQ(safari.windows().size(), 1u);
  EXPECT_EQ(safari.focusedWindow()->tabs[0].title, "Back window");
}

TEST_F(SafariModelTest, WindowsMoveResizeFocusAndFillTheirScreenInFullScreen) {
  // The second screen starts where the first ends, at x 1440, so a window's origin tells which of
  // the two it is on.
  mac().screens = {CGRectMake(0, 0, 1440, 900), CGRectMake(1440, 0, 1920, 1080)};
  auto& safari = launchTwoWindows();
  const int front = safari.windows()[0].id;
  const int back = safari.windows()[1].id;

  safari.focusWindow(back);
  EXPECT_EQ(safari.focusedWindow()->id, back);

  // The top edge is at 60 + 800 = 860. Keeping it there with a height of 700 puts the origin at y
  // = 160.
  safari.resizeWindow(front, CGSize{1000, 700});
  EXPECT_EQ(safari.window(front)->frame, CGRectMake(100, 160, 1000, 700)) << "top edge stays";
  // x 1600 is on the second screen, so full screen must take that screen's frame and not the first
  // one's.
  safari.moveWindow(front, CGPoint{1600, 100});
  safari.setFullScreen(front, true);
  EXPECT_EQ(safari.window(front)->frame, CGRectMake(1440, 0, 1920, 1080));
  EXPECT_TRUE(safari.window(front)->fullScreen);
  safari.moveWindow(front, CGPoint{0, 0});  // a full-screen window stays put
  EXPECT_EQ(safari.window(front)->frame.origin.x, 1440);
  // Leaving full screen brings back the frame from before it. The move to (0, 0) made in between
  // is dropped, not saved for later.
  safari.setFullScreen(front, false);
  EXPECT_EQ(safari.window(front)->frame, CGRectMake(1600, 100, 1000, 700));
}

TEST_F(SafariModelTest, WindowsAreOnTheWindowServerInSafarisOrder) {
  auto& safari = launchTwoWindows();
  auto& server = mac().service<sim::WindowServer>();
  auto order = server.windowsFrontToBack();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->frame, safari.windows()[0].frame);
  EXPECT_EQ(order[0]->owner, safari.pid());
  // The server's title for the window matches its selected tab.
  EXPECT_EQ(order[0]->title, "Example Domain");

  // Focusing reorders windows() as well as the server's list, so windows()[0] in the move below is
  // the 600 by 400 window that was just brought forward.
  safari.focusWindow(safari.windows()[1].id);
  EXPECT_EQ(server.windowsFrontToBack()[0]->frame, CGRectMake(50, 50, 600, 400));
  safari.moveWindow(safari.windows()[0].id, CGPoint{70, 80});
  EXPECT_EQ(server.windowsFrontToBack()[0]->frame.origin, (CGPoint{70, 80}));

  // Quitting by process id removes both windows from the server and the instance from Browsers, so
  // `safari` must not be used after this call.
  mac().service<sim::Applications>().quit(safari.pid());
  EXPECT_TRUE(server.windowsFrontToBack().empty());
  EXPECT_TRUE(browsers().all().empty());
}

TEST_F(SafariModelTest, DrawingMarksTheSelectedTab) {
  auto& safari = launchTwoWindows();
  const auto* window = mac().service<sim::WindowServer>().windowsFrontToBack()[0];
  ASSERT_TRUE(window->draw);
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1440, 900);
  auto* cr = cairo_create(surface);
  window->draw(cr);
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(surface);
  // The grey of a pixel in a tab's lower part, below its title; the context's y runs down
  // from the screen's top edge.
  auto grey = [&](const CGRect& tab) {
    // Samples 10 points in from the right edge and 3 points above the lower edge. Subtracting from
    // the surface height of 900 turns the upward y of the layout into a row counted from the top.
    const int x = static_cast<int>(tab.origin.x + tab.size.width - 10);
    const int y = static_cast<int>(900 - tab.origin.y - 3);
    const auto* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // RGB24 takes four bytes a pixel. One colour byte is enough to compare brightness, as the tabs
    // are grey.
    return row[x * 4];
  };
  const auto layout = *safari.layout(safari.windows()[0].id);
  // Tab 0 is the selected one and has to be drawn lighter than its neighbour.
  EXPECT_GT(grey(layout.tabs[0].frame), grey(layout.tabs[1].frame));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(SafariLayoutTest, BarsStackUnderTheToolbarAndTabsShareTheBar) {
  sim::SafariWindow w;
  w.frame = CGRectMake(100, 60, 1000, 800);
  for (int i = 0; i < 3; ++i) w.tabs.push_back({i + 1, "Tab " + std::to_string(i)});
  w.tabs[0].selected = true;
  w.favorites = {{"A", "a"}, {"Bookmark B", "b"}};
  const auto l = sim::layOutSafariWindow(w);

  // The window's top edge, 60 + 800. From here down each bar must begin exactly where the one
  // above it ends, which the max-y and min-y pairs below check.
  const CGFloat top = 860;
  EXPECT_EQ(l.titleBar, CGRectMake(100, top - 22, 1000, 22));
  EXPECT_EQ(CGRectGetMaxY(l.toolbar), CGRectGetMinY(l.titleBar));
  EXPECT_EQ(CGRectGetMaxY(l.favoritesBar), CGRectGetMinY(l.toolbar));
  EXPECT_LE(l.favoritesBar.size.height, 30);
  EXPECT_EQ(CGRectGetMaxY(l.tabBar), CGRectGetMinY(l.favoritesBar));
  EXPECT_EQ(CGRectGetMaxY(l.content), CGRectGetMinY(l.tabBar));
  // The group around the bars exists only in full screen; otherwise its rectangle is zero.
  EXPECT_EQ(l.barsGroup, CGRectZero);

  // Tabs tile the bar on whole points: 1000 / 3.
  ASSERT_EQ(l.tabs.size(), 3u);
  // A third of 1000 is cut to 333, so the second tab starts at 100 + 333 = 433. The last tab must
  // end at the bar's right edge, which makes it take up the leftover point.
  EXPECT_EQ(l.tabs[0].frame, CGRectMake(100, l.tabBar.origin.y, 333, 24));
  EXPECT_EQ(l.tabs[1].frame.origin.x, 433);
  EXPECT_EQ(CGRectGetMaxX(l.tabs[2].frame), CGRectGetMaxX(l.tabBar));
  EXPECT_FALSE(l.tabs[1].narrow);
  EXPECT_EQ(l.tabs[1].description, "Tab 1");

  ASSERT_EQ(l.favoriteButtons.size(), 2u);
  EXPECT_LT(CGRectGetMaxX(l.favoriteButtons[0].frame), l.favoriteButtons[1].frame.origin.x);
  EXPECT_TRUE(CGRectContainsPoint(l.favoritesBar, l.favoriteButtons[1].frame.origin));

  // Full screen drops the title bar and the window buttons, so the toolbar moves up to the
  // window's top edge. The group then reaches from there down to the bottom of the tab bar.
  w.fullScreen = true;
  const auto f = sim::layOutSafariWindow(w);
  EXPECT_EQ(f.titleBar, CGRectZero);
  EXPECT_TRUE(f.windowButtons.empty());
  EXPECT_EQ(CGRectGetMaxY(f.barsGroup), top);
  EXPECT_EQ(CGRectGetMaxY(f.toolbar), top);
  EXPECT_EQ(CGRectGetMinY(f.tabBar), CGRectGetMinY(f.barsGroup));
}

TEST(SafariLayoutTest, NarrowTabsSayOnlyAPrefixOfTheirTitle) {
  sim::SafariWindow w;
  w.frame = CGRectMake(0, 0, 340, 600);
  // "e" + combining acute: one character that must not be cut in half.
  const std::string title = "Cafe\xCC\x81 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD long page title";
  w.tabs = {{1, title, std::nullopt, true, /*pinned=*/true},
            {2, title, std::nullopt, false, false, "A label of its own for this tab"},
            {3, title},
            {4, title}};
  const auto l = sim::layOutSafariWindow(w);
  EXPECT_EQ(l.tabs[0].frame.size.width, sim::SafariLayoutMetrics::pinnedTabWidth);
  for (const auto& tab : l.tabs) {
    EXPECT_TRUE(tab.narrow) << tab.frame.size.width;
    EXPECT_EQ(tab.description.find("\xE2\x80\xA6"), std::string::npos) << "no added ellipsis";
  }
  // A pinned tab has room for the first character only.
  EXPECT_EQ(l.tabs[0].description, "C");
  // A tab with its own label is described by that label instead of its title. rfind() with
  // position 0 tests for a prefix.
  EXPECT_EQ(l.tabs[1].description.rfind("A label", 0), 0u);
  EXPECT_EQ(title.rfind(l.tabs[2].description, 0), 0u);
  EXPECT_LT(l.tabs[2].description.size(), title.size());

  // Four characters, but five code points and six bytes: the accent counts with its "e". The space
  // is the fifth character and the emoji with its modifier the sixth.
  EXPECT_EQ(sim::prefixOfCharacters(title, 4), "Cafe\xCC\x81");
  EXPECT_EQ(sim::prefixOfCharacters(title, 6), "Cafe\xCC\x81 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
  EXPECT_EQ(sim::prefixOfCharacters("", 3), "");
}

}  // namespace
