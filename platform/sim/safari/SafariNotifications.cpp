/*
 * Turns changes in the simulated browser into accessibility notices by comparing two snapshots,
 * one from before a change and one from after. A snapshot reduces the model to window, tab and
 * scroll area ids plus the geometry, texts and flags that notices depend on. Parts are matched by
 * id, and the notices come out in a fixed order: parts gone, parts new, frames, tab bar layout,
 * selection, window titles and finally focus. Nothing is sent from here; the list goes back to the
 * caller.
 */
#include "platform/sim/safari/SafariNotifications.h"

#include <algorithm>

#include "platform/accessibility/AXConstants.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariLayout.h"

namespace sim {

namespace {

using Target = SafariNotice::Target;

// The pointer leads into the snapshot's own list, so it holds only while that list stays
// unchanged; null means no window has this id.
const SafariSnapshot::Window* findWindow(const SafariSnapshot& s, int id) {
  auto it =
      std::find_if(s.windows.begin(), s.windows.end(), [id](const auto& w) { return w.id == id; });
  return it == s.windows.end() ? nullptr : &*it;
}

const SafariSnapshot::Tab* findTab(const SafariSnapshot::Window& w, int id) {
  auto it = std::find_if(w.tabs.begin(), w.tabs.end(), [id](const auto& t) { return t.id == id; });
  return it == w.tabs.end() ? nullptr : &*it;
}

const SafariSnapshot::Tab* selectedTab(const SafariSnapshot::Window& w) {
  auto it = std::find_if(w.tabs.begin(), w.tabs.end(), [](const auto& t) { return t.selected; });
  return it == w.tabs.end() ? nullptr : &*it;
}

bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

SafariSnapshot takeSafariSnapshot(const Safari& safari) {
  SafariSnapshot snapshot;
  for (const auto& window : safari.windows()) {
    SafariSnapshot::Window w{
        window.id, window.frame, window.selectedTab().title, {}, window.popover.has_value()};
    const auto layout = layOutSafariWindow(window);
    const CGFloat top = CGRectGetMaxY(window.frame);
    for (std::size_t i = 0; i < window.tabs.size(); ++i) {
      const CGRect& f = layout.tabs[i].frame;
      // Stored relative to the window's top left with y growing downwards, so moving a window does
      // not make its tabs count as moved. In a window with its top at 700 the tab bar's upper edge
      // is at 626, which gives 74 wherever the window stands.
      w.tabs.push_back({window.tabs[i].id,
                        CGRectMake(f.origin.x - window.frame.origin.x, top - CGRectGetMaxY(f),
                                   f.size.width, f.size.height),
                        window.tabs[i].selected, layout.tabs[i].description});
    }
    snapshot.windows.push_back(std::move(w));
  }
  for (const auto& area : safari.scrollAreas()) snapshot.scrollAreas.push_back(area.id);
  return snapshot;
}

std::vector<SafariNotice> safariChangeNotices(const SafariSnapshot& before,
                                              const SafariSnapshot& after) {
  std::vector<SafariNotice> notices;
  auto add = [&notices](Target target, int windowID, int elementID, std::string_view name) {
    notices.push_back({target, windowID, elementID, std::string(name)});
  };

  // What `from` holds and `to` does not: windows told with `windowNotice`, their tabs and
  // popovers and the scroll areas with `elementNotice`.
  auto onlyIn = [&add](const SafariSnapshot& from, const SafariSnapshot& to,
                       std::string_view windowNotice, std::string_view elementNotice) {
    for (const auto& window : from.windows) {
      const auto* other = findWindow(to, window.id);
      if (!other) {
        // One notice stands for the whole window; its tabs and popover get none of their own.
        add(Target::window, window.id, 0, windowNotice);
        continue;
      }
      for (const auto& tab : window.tabs) {
        // Only the same window is searched, so a tab that went to another surviving window with
        // its id is reported destroyed in the old one and created in the new.
        if (!findTab(*other, tab.id)) add(Target::tab, window.id, tab.id, elementNotice);
      }
      if (window.popover && !other->popover) add(Target::popover, window.id, 0, elementNotice);
    }
    for (int area : from.scrollAreas) {
      if (!contains(to.scrollAreas, area)) add(Target::scrollArea, 0, area, elementNotice);
    }
  };
  onlyIn(before, after, NSAccessibilityUIElementDestroyedNotification,
         NSAccessibilityUIElementDestroyedNotification);  // gone
  // Swapping the snapshots makes the same comparison find additions instead of losses.
  onlyIn(after, before, NSAccessibilityWindowCreatedNotification,
         NSAccessibilityCreatedNotification);  // new

  // Windows that stayed: frames, tabs, selection, titles
  for (const auto& now : after.windows) {
    const auto* old = findWindow(before, now.id);
    if (!old) continue;
    if (now.frame.origin != old->frame.origin)
      add(Target::window, now.id, 0, NSAccessibilityWindowMovedNotification);
    if (now.frame.size != old->frame.size)
      add(Target::window, now.id, 0, NSAccessibilityWindowResizedNotification);
  }
  // Separate passes group the notices by kind: when two windows are resized, both window notices
  // come before the first tab notice.
  for (const auto& now : after.windows) {
    const auto* old = findWindow(before, now.id);
    if (!old) continue;
    for (const auto& tab : now.tabs) {
      const auto* was = findTab(*old, tab.id);
      if (!was) continue;
      if (tab.frame.origin != was->frame.origin)
        add(Target::tab, now.id, tab.id, NSAccessibilityMovedNotification);
      if (tab.frame.size != was->frame.size)
        add(Target::tab, now.id, tab.id, NSAccessibilityResizedNotification);
    }
  }
  for (const auto& now : after.windows) {
    const auto* old = findWindow(before, now.id);
    if (!old) continue;
    // Comparing the counts first keeps the index below valid in both lists. A new tab width alone
    // does not count as a new layout, but one that changes how much of the title a narrow tab says
    // does.
    bool relaidOut = now.tabs.size() != old->tabs.size();
    for (std::size_t i = 0; !relaidOut && i < now.tabs.size(); ++i) {
      relaidOut =
          now.tabs[i].id != old->tabs[i].id || now.tabs[i].description != old->tabs[i].description;
    }
    if (relaidOut) add(Target::tabBar, now.id, 0, NSAccessibilityLayoutChangedNotification);
  }
  for (const auto& now : after.windows) {
    const auto* old = findWindow(before, now.id);
    if (!old) continue;
    const auto* wasSelected = selectedTab(*old);
    const auto* isSelected = selectedTab(now);
    if (wasSelected && isSelected && wasSelected->id == isSelected->id) continue;
    // The old tab gets a notice only if it still exists: going from tab 7 to 8 tells both, while
    // closing the selected 7 so that 8 takes over tells 8 alone.
    if (wasSelected && findTab(now, wasSelected->id))
      add(Target::tab, now.id, wasSelected->id, NSAccessibilityValueChangedNotification);
    if (isSelected)
      add(Target::tab, now.id, isSelected->id, NSAccessibilityValueChangedNotification);
  }
  for (const auto& now : after.windows) {
    const auto* old = findWindow(before, now.id);
    // The window's title is that of its selected tab, so switching between tabs with different
    // titles leads here too.
    if (old && old->title != now.title)
      add(Target::window, now.id, 0, NSAccessibilityTitleChangedNotification);
  }

  // Focus
  const int frontBefore = before.windows.empty() ? 0 : before.windows.front().id;
  // The first window in the list counts as the front one, and 0 stands for no window, which relies
  // on real ids being nonzero.
  const int frontAfter = after.windows.empty() ? 0 : after.windows.front().id;
  if (frontBefore != frontAfter) {
    if (frontAfter)
      add(Target::window, frontAfter, 0, NSAccessibilityFocusedWindowChangedNotification);
    else
      add(Target::application, 0, 0, NSAccessibilityFocusedWindowChangedNotification);
  }
  auto selectedID = [](const SafariSnapshot& s) {
    if (s.windows.empty()) return 0;
    const auto* tab = selectedTab(s.windows.front());
    return tab ? tab->id : 0;
  };
  // Focus is placed in the front window's content, so selecting another tab there is reported even
  // when the window stays in front, while a new selection in a window behind it is not.
  if (frontBefore != frontAfter || selectedID(before) != selectedID(after)) {
    if (frontAfter)
      add(Target::content, frontAfter, 0, NSAccessibilityFocusedUIElementChangedNotification);
    else
      add(Target::application, 0, 0, NSAccessibilityFocusedUIElementChangedNotification);
  }
  return notices;
}

}  // namespace sim
