#pragma once
// Which accessibility notifications a change of the simulated Safari posts, in Safari's order:
// found by comparing what the model showed before the change with what it shows after it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace sim {

class Safari;

struct SafariSnapshot {
  struct Tab {
    int id = 0;
    CGRect frame;  // relative to the window's top-left corner, so moving the window moves none
    bool selected = false;
    std::string description;
  };
  struct Window {
    int id = 0;
    CGRect frame;
    std::string title;
    std::vector<Tab> tabs;
    bool popover = false;
  };
  std::vector<Window> windows;  // front to back
  std::vector<int> scrollAreas;
};

SafariSnapshot takeSafariSnapshot(const Safari& safari);

struct SafariNotice {
  enum class Target { application, window, tab, tabBar, content, popover, scrollArea };
  Target target = Target::application;
  int windowID = 0;
  int elementID = 0;  // the tab's or scroll area's id
  std::string name;
};

// Destruction comes first (the element must still be in the tree when it is posted), then
// creation, window frames, tab frames, the tab bar's layout, selection, titles and focus.
std::vector<SafariNotice> safariChangeNotices(const SafariSnapshot& before,
                                              const SafariSnapshot& after);

}  // namespace sim
