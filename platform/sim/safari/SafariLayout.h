#pragma once
// Where the parts of a simulated Safari window lie, in screen points (origin bottom left of the
// first screen), laid out like Safari: title bar and toolbar at the top, the Favorites bar under
// them, then the tab bar whose tabs share its width; in full screen the bars form one group at
// the top of the screen and there is no title bar.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace sim {

struct SafariWindow;

struct SafariLayoutMetrics {
  static constexpr CGFloat titleBarHeight = 22;
  static constexpr CGFloat toolbarHeight = 30;
  static constexpr CGFloat favoritesBarHeight = 22;  // at most 30, as the system expects
  static constexpr CGFloat tabBarHeight = 24;
  static constexpr CGFloat pinnedTabWidth = 38;
  // Below this width a tab shows only the start of its title, and says only that much.
  static constexpr CGFloat narrowTabWidth = 120;
};

// The toolbar's buttons, in order; a popover hangs from one of them.
const std::vector<std::string>& safariToolbarButtonTitles();

struct SafariTabLayout {
  CGRect frame;
  bool narrow = false;
  std::string description;  // the title (or label), shortened to a prefix when narrow
};

struct SafariButtonLayout {
  CGRect frame;
  std::string title;
};

struct SafariWindowLayout {
  CGRect window;
  CGRect titleBar;  // zero in full screen
  std::vector<SafariButtonLayout>
      windowButtons;  // close, full screen, minimize; none in full screen
  CGRect barsGroup;   // the full-screen group; zero otherwise
  CGRect toolbar;
  std::vector<SafariButtonLayout> toolbarButtons;
  CGRect favoritesBar;
  // The bookmarks that fit into the bar, from the left; `favoriteIndices` maps them back.
  std::vector<SafariButtonLayout> favoriteButtons;
  std::vector<std::size_t> favoriteIndices;
  CGRect tabBar;
  std::vector<SafariTabLayout> tabs;
  CGRect content;
};

SafariWindowLayout layOutSafariWindow(const SafariWindow& window);

// The first `count` user-perceived characters of `text`.
std::string prefixOfCharacters(std::string_view text, std::size_t count);

}  // namespace sim
