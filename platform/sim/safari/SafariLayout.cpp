/*
 * Computes the rectangles of a window's parts from its frame, its full-screen state, its bookmarks
 * and its tabs. Bars are stacked downwards from the top edge by a running distance, which a helper
 * converts into bottom-up screen coordinates, and the content takes what remains. The tab list in
 * the result matches the window's tabs in number and order, which lets callers index the two
 * together.
 */
#include "platform/sim/safari/SafariLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Graphemes.h"
#include "platform/sim/safari/Safari.h"

namespace sim {

namespace {

using M = SafariLayoutMetrics;

constexpr CGFloat kButtonWidth = 28;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kFavoriteHeight = 18;
constexpr CGFloat kFavoriteMaxWidth = 160;
constexpr CGFloat kCharacterWidth = 7;
constexpr CGFloat kTabPadding = 28;

CGRect topStrip(const CGRect& window, CGFloat fromTop, CGFloat height) {
  // For a window whose top edge is at 700, a toolbar 22 down and 30 high gets y 700 - 22 - 30 =
  // 648.
  return CGRectMake(window.origin.x, CGRectGetMaxY(window) - fromTop - height, window.size.width,
                    height);
}

}  // namespace

const std::vector<std::string>& safariToolbarButtonTitles() {
  // The order fixes the positions too: the first three go left, the last three right, and the
  // layout's arithmetic counts on exactly six.
  static const std::vector<std::string> titles{"Back",  "Forward",       "Show Sidebar",
                                               "Share", "Show All Tabs", "New Tab"};
  return titles;
}

std::string prefixOfCharacters(std::string_view text, std::size_t count) {
  GraphemeBoundaries boundaries(text);
  std::size_t end = 0;
  // Moves byte by byte but counts only at boundaries, so a letter with a combining accent is not
  // split; a text with fewer characters comes back whole.
  for (std::size_t taken = 0; taken < count && end < text.size();) {
    ++end;
    if (boundaries.isBoundary(end)) ++taken;
  }
  return std::string(text.substr(0, end));
}

SafariWindowLayout layOutSafariWindow(const SafariWindow& window) {
  SafariWindowLayout layout;
  const CGRect& frame = window.frame;
  layout.window = frame;
  const CGFloat x = frame.origin.x;
  const CGFloat right = CGRectGetMaxX(frame);

  CGFloat top = 0;  // distance from the window's top edge where the toolbar starts
  if (window.fullScreen) {
    layout.barsGroup =
        topStrip(frame, 0, M::toolbarHeight + M::favoritesBarHeight + M::tabBarHeight);
  } else {
    layout.titleBar = topStrip(frame, 0, M::titleBarHeight);
    const CGFloat buttonY = layout.titleBar.origin.y + 5;
    layout.windowButtons = {{CGRectMake(x + 8, buttonY, 12, 12), "close"},
                            {CGRectMake(x + 48, buttonY, 12, 12), "full screen"},
                            {CGRectMake(x + 28, buttonY, 12, 12), "minimize"}};
    top = M::titleBarHeight;
  }

  layout.toolbar = topStrip(frame, top, M::toolbarHeight);
  const auto& titles = safariToolbarButtonTitles();
  const CGFloat buttonY = layout.toolbar.origin.y + (M::toolbarHeight - kButtonHeight) / 2;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // Three on the left, three on the right, the address field between them.
    const CGFloat left = i < 3 ? x + 8 + 32 * static_cast<CGFloat>(i)
                               : right - 8 - kButtonWidth - 32 * static_cast<CGFloat>(5 - i);
    layout.toolbarButtons.push_back(
        {CGRectMake(left, buttonY, kButtonWidth, kButtonHeight), titles[i]});
  }
  top += M::toolbarHeight;

  layout.favoritesBar = topStrip(frame, top, M::favoritesBarHeight);
  CGFloat next = x + 8;
  for (std::size_t i = 0; i < window.favorites.size(); ++i) {
    const auto& bookmark = window.favorites[i];
    // A title of 4 characters gets 16 + 28 = 44 points; from 21 characters on the cap of 160
    // applies.
    const CGFloat width =
        std::min(kFavoriteMaxWidth,
                 16 + kCharacterWidth * static_cast<CGFloat>(::characterCount(bookmark.title)));
    // The rest would go into the bar's overflow menu.
    if (next + width > right - 8) break;
    layout.favoriteButtons.push_back(
        {CGRectMake(next, layout.favoritesBar.origin.y + 2, width, kFavoriteHeight),
         bookmark.title});
    // The loop stops at the first bookmark that does not fit, even if a later one would, so these
    // run 0, 1, 2 without gaps.
    layout.favoriteIndices.push_back(i);
    next += width + 4;
  }
  top += M::favoritesBarHeight;

  layout.tabBar = topStrip(frame, top, M::tabBarHeight);
  top += M::tabBarHeight;

  std::size_t pinned = 0;
  for (const auto& tab : window.tabs) pinned += tab.pinned ? 1 : 0;
  const std::size_t normal = window.tabs.size() - pinned;
  const CGFloat shared =
      std::max<CGFloat>(0, frame.size.width - M::pinnedTabWidth * static_cast<CGFloat>(pinned));
  // A width of 1000 with two pinned tabs and three normal ones leaves 924, so 308 each; the test
  // avoids dividing by zero when no tab is normal.
  const CGFloat normalWidth = normal ? shared / static_cast<CGFloat>(normal) : 0;
  // Edges land on whole points and the tabs tile the bar without gaps.
  CGFloat exact = x;
  for (const auto& tab : window.tabs) {
    // Rounds the running edge, not each width: three normal tabs across 1000 from x 0 get edges 0,
    // 333, 667 and 1000, so widths 333, 334 and 333.
    const CGFloat start = std::round(exact);
    exact += tab.pinned ? M::pinnedTabWidth : normalWidth;
    const CGFloat end = std::round(exact);
    SafariTabLayout tabLayout;
    tabLayout.frame = CGRectMake(start, layout.tabBar.origin.y, end - start, M::tabBarHeight);
    tabLayout.narrow = tab.pinned || tabLayout.frame.size.width < M::narrowTabWidth;
    const std::string& text = tab.label ? *tab.label : tab.title;
    if (tabLayout.narrow) {
      // A tab 100 wide has room for floor(72 / 7) = 10 characters, a pinned one for 1; the lower
      // bound also keeps a negative value out of the unsigned conversion.
      const auto fits = static_cast<std::size_t>(std::max<CGFloat>(
          1, std::floor((tabLayout.frame.size.width - kTabPadding) / kCharacterWidth)));
      tabLayout.description = prefixOfCharacters(text, fits);
    } else {
      tabLayout.description = text;
    }
    layout.tabs.push_back(std::move(tabLayout));
  }

  // By now top is 98, or 76 in full screen; a window shorter than that gets a content height of
  // zero instead of a negative one.
  layout.content = CGRectMake(x, frame.origin.y, frame.size.width,
                              std::max<CGFloat>(0, frame.size.height - top));
  return layout;
}

}  // namespace sim
