/*
 * Presents the Safari model as a tree of accessibility elements whose attributes are mostly
 * getters that look the model up at the moment they are read. Elements are kept by window, tab and
 * scroll area id, so one stays the same object while its window or tab changes place. After an
 * edit `sync` adds and drops elements to match the model and clears the cached layouts, which the
 * frame getters then fill again on demand. Setters and actions go the other way, calling the
 * Safari methods that edit the model, and `post` turns a notice's ids into the element it is
 * posted on.
 */
#include "platform/sim/safari/SafariAccessibility.h"

#include <algorithm>

#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"

namespace sim {

namespace {

using Value = std::optional<AXAttributeValue>;

AXAttributeValue text(std::string_view s) { return AXAttributeValue::fromText(std::string(s)); }

// For attributes that stay the same for the element's whole life; the value is copied into the
// getter.
AXNode::Getter constant(AXAttributeValue value) {
  return [value]() -> Value { return value; };
}

AXAttributeValue elements(const std::vector<std::shared_ptr<AXNode>>& nodes) {
  std::vector<AXUIElementRef> list;
  for (const auto& node : nodes) list.push_back(makeAXUIElement(node));
  return AXAttributeValue::fromElements(list);
}

// The node owns this getter, so capturing it strongly would form a cycle and keep it alive for
// good. The parent is looked up on each read, which lets `sync` move the bars to another parent
// without defining the attribute again.
void defineParent(const std::shared_ptr<AXNode>& node) {
  node->defineAttribute(std::string(NSAccessibilityParentAttribute),
                        [weak = std::weak_ptr<AXNode>(node)]() -> Value {
                          auto self = weak.lock();
                          auto parent = self ? self->parent() : nullptr;
                          if (!parent) return std::nullopt;
                          return AXAttributeValue::fromElement(makeAXUIElement(parent));
                        });
}

// Turns a tab's lasting id into its present index. Getters and actions do this on each call,
// because moving or closing tabs changes the indices.
std::optional<std::size_t> tabIndex(const SafariWindow& window, int tabID) {
  for (std::size_t i = 0; i < window.tabs.size(); ++i) {
    if (window.tabs[i].id == tabID) return i;
  }
  return std::nullopt;
}

}  // namespace

// Builds just the application element, the root of the tree; everything below it comes from
// `sync`. The getters capture this object, so the tree must not be read once it has been
// destroyed.
SafariAccessibility::SafariAccessibility(Mac& mac, Safari& safari) : mac_(mac), safari_(safari) {
  auto app = std::make_shared<AXNode>(safari.pid());
  tree_ = std::make_shared<AXTree>(app);
  app->defineAttribute(std::string(NSAccessibilityRoleAttribute),
                       constant(text(NSAccessibilityApplicationRole)));
  app->defineAttribute(std::string(NSAccessibilityRoleDescriptionAttribute),
                       constant(text("application")));
  app->defineAttribute(std::string(NSAccessibilityTitleAttribute),
                       [this]() -> Value { return text(safari_.name()); });
  // Windows come front to back, then the scroll areas as direct children of the application.
  app->defineAttribute(std::string(NSAccessibilityChildrenAttribute), [this]() -> Value {
    std::vector<std::shared_ptr<AXNode>> children;
    for (const auto& w : safari_.windows()) children.push_back(window(w.id));
    for (const auto& area : safari_.scrollAreas()) children.push_back(scrollArea(area.id));
    return elements(children);
  });
  app->defineAttribute(std::string(NSAccessibilityWindowsAttribute), [this]() -> Value {
    std::vector<std::shared_ptr<AXNode>> windows;
    for (const auto& w : safari_.windows()) windows.push_back(window(w.id));
    return elements(windows);
  });
  // Focused and main window are one and the same in this model, and neither has a value while no
  // window is open.
  auto front = [this]() -> Value {
    const auto* focused = safari_.focusedWindow();
    if (!focused) return std::nullopt;
    return AXAttributeValue::fromElement(makeAXUIElement(window(focused->id)));
  };
  app->defineAttribute(std::string(NSAccessibilityFocusedWindowAttribute), front);
  app->defineAttribute(std::string(NSAccessibilityMainWindowAttribute), front);
  app->defineAttribute(std::string(NSAccessibilityFrontmostAttribute), [this]() -> Value {
    return AXAttributeValue::fromBoolean(mac_.service<Applications>().frontmost() == safari_.pid());
  });
}

// Null for a window without elements, which includes a newly opened one until `sync` has run.
std::shared_ptr<AXNode> SafariAccessibility::window(int windowID) const {
  auto it = windows_.find(windowID);
  return it == windows_.end() ? nullptr : it->second.window;
}

std::shared_ptr<AXNode> SafariAccessibility::tabBar(int windowID) const {
  auto it = windows_.find(windowID);
  return it == windows_.end() ? nullptr : it->second.tabBar;
}

std::shared_ptr<AXNode> SafariAccessibility::popover(int windowID) const {
  auto it = windows_.find(windowID);
  return it == windows_.end() ? nullptr : it->second.popover;
}

std::shared_ptr<AXNode> SafariAccessibility::tab(int windowID, int tabID) const {
  auto it = windows_.find(windowID);
  if (it == windows_.end()) return nullptr;
  auto t = it->second.tabs.find(tabID);
  return t == it->second.tabs.end() ? nullptr : t->second;
}

std::shared_ptr<AXNode> SafariAccessibility::scrollArea(int scrollAreaID) const {
  auto it = scrollAreas_.find(scrollAreaID);
  return it == scrollAreas_.end() ? nullptr : it->second;
}

// Computed on the first read and kept until `sync` clears the cache, so a walk that asks for
// position and size of ten tabs lays the window out once and not twenty times. An unknown window
// is not cached. Don't hold the pointer across a `sync`.
const SafariWindowLayout* SafariAccessibility::layout(int windowID) const {
  auto it = layouts_.find(windowID);
  if (it == layouts_.end()) {
    auto computed = safari_.layout(windowID);
    if (!computed) return nullptr;
    it = layouts_.emplace(windowID, std::move(*computed)).first;
  }
  return &it->second;
}

// Both directions of the coordinate conversion use this height, so a position that is read and
// then set again leaves the window where it was. Without a screen it is 0.
CGFloat SafariAccessibility::screenTop() const {
  return mac_.screens.empty() ? 0 : CGRectGetMaxY(mac_.screens.front());
}

// Sets only the upward link. For the element to be found from above, its parent's children getter
// must list it as well.
std::shared_ptr<AXNode> SafariAccessibility::node(const std::shared_ptr<AXNode>& parent) {
  auto n = std::make_shared<AXNode>(safari_.pid());
  n->setParent(parent);
  return n;
}

// Defines position and size as read-only attributes. When `frame` gives nothing, for an element
// whose window has closed for instance, both have no value.
void SafariAccessibility::defineFrame(AXNode& node, std::function<std::optional<CGRect>()> frame) {
  // Accessibility gives the top-left corner, measured down from the first screen's top edge.
  node.defineAttribute(std::string(NSAccessibilityPositionAttribute), [this, frame]() -> Value {
    auto f = frame();
    if (!f) return std::nullopt;
    // With the first screen's top at 900, a frame at y 100 and 600 high has its upper edge at 700
    // and is reported at y 200.
    CGPoint p{f->origin.x, screenTop() - CGRectGetMaxY(*f)};
    return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &p));
  });
  node.defineAttribute(std::string(NSAccessibilitySizeAttribute), [frame]() -> Value {
    auto f = frame();
    if (!f) return std::nullopt;
    return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGSizeType, &f->size));
  });
}

// Makes the elements of one window and then those of its tabs. The window must already be in the
// model, since its tabs are read from there at the end. Closures capture the window's id and look
// it up again, because a pointer into Safari's list would not survive reordering.
void SafariAccessibility::makeWindow(int windowID) {
  WindowElements e;
  const int id = windowID;
  // Makes a frame getter for one rectangle of the layout, chosen by pointer to member, so the
  // window, its bars and the content share one lookup and one check.
  auto part = [this, id](CGRect SafariWindowLayout::*member) {
    return [this, id, member]() -> std::optional<CGRect> {
      const auto* l = layout(id);
      if (!l) return std::nullopt;
      return l->*member;
    };
  };
  auto role = [](AXNode& n, std::string_view r) {
    n.defineAttribute(std::string(NSAccessibilityRoleAttribute), constant(text(r)));
  };

  e.window = node(application());
  auto& w = *e.window;
  role(w, NSAccessibilityWindowRole);
  w.defineAttribute(std::string(NSAccessibilitySubroleAttribute),
                    constant(text(NSAccessibilityStandardWindowSubrole)));
  w.defineAttribute(std::string(NSAccessibilityRoleDescriptionAttribute),
                    constant(text("standard window")));
  w.defineAttribute(std::string(NSAccessibilityTitleAttribute), [this, id]() -> Value {
    const auto* m = safari_.window(id);
    if (!m) return std::nullopt;
    return text(m->selectedTab().title);
  });
  defineParent(e.window);
  // Position and size can be set, as with any movable window.
  const auto frame = part(&SafariWindowLayout::window);
  // Written out rather than left to `defineFrame`, which gives no setters. The reading side has to
  // use the same formula as there.
  w.defineAttribute(
      std::string(NSAccessibilityPositionAttribute),
      [this, frame]() -> Value {
        auto f = frame();
        if (!f) return std::nullopt;
        CGPoint p{f->origin.x, screenTop() - CGRectGetMaxY(*f)};
        return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &p));
      },
      [this, id](const AXAttributeValue& value) {
        CGPoint p;
        const auto* m = safari_.window(id);
        // `AXValueGetValue` fails when the value is of another type, and `p` is filled only on
        // success, so it must be checked before use.
        if (!m || !AXValueGetValue(value.asAXValue(), kAXValueCGPointType, &p))
          return kAXErrorIllegalArgument;
        // The reverse of the getter: with the top at 900, a requested y of 200 and a height of 600
        // give an origin y of 900 - 200 - 600 = 100. The height comes from the model because the
        // request carries only a point.
        safari_.moveWindow(id, CGPoint{p.x, screenTop() - p.y - m->frame.size.height});
        return kAXErrorSuccess;
      });
  w.defineAttribute(
      std::string(NSAccessibilitySizeAttribute),
      [frame]() -> Value {
        auto f = frame();
        if (!f) return std::nullopt;
        return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGSizeType, &f->size));
      },
      [this, id](const AXAttributeValue& value) {
        CGSize s;
        if (!AXValueGetValue(value.asAXValue(), kAXValueCGSizeType, &s))
          return kAXErrorIllegalArgument;
        // The top edge stays put in a resize, so the position reported to accessibility does not
        // change with the size.
        safari_.resizeWindow(id, s);
        return kAXErrorSuccess;
      });
  w.defineAttribute(
      "AXFullScreen",
      [this, id]() -> Value {
        const auto* m = safari_.window(id);
        if (!m) return std::nullopt;
        return AXAttributeValue::fromBoolean(m->fullScreen);
      },
      [this, id](const AXAttributeValue& value) {
        auto on = value.asBoolean();
        if (!on) return kAXErrorIllegalArgument;
        safari_.setFullScreen(id, *on);
        return kAXErrorSuccess;
      });
  // Answers false, and not a missing value, when no window is open or another one is in front.
  auto isFront = [this, id]() -> Value {
    const auto* f = safari_.focusedWindow();
    return AXAttributeValue::fromBoolean(f && f->id == id);
  };
  w.defineAttribute(std::string(NSAccessibilityMainAttribute), isFront);
  w.defineAttribute(std::string(NSAccessibilityFocusedAttribute), isFront);
  w.defineAttribute(std::string(NSAccessibilityChildrenAttribute), [this, id]() -> Value {
    const auto* m = safari_.window(id);
    auto it = windows_.find(id);
    if (!m || it == windows_.end()) return std::nullopt;
    const auto& x = it->second;
    // In full screen the ordinary children are the content alone. The bars are then reached
    // through the navigation-order attribute below, so a reader that walks only the children does
    // not meet the tab bar.
    if (m->fullScreen) return elements({x.content});
    // A copy, so that appending the bars does not grow the stored list of buttons with every read.
    auto children = x.windowButtons;
    for (const auto& n : {x.toolbar, x.favoritesBar, x.tabBar, x.content}) children.push_back(n);
    return elements(children);
  });
  w.defineAttribute("AXChildrenInNavigationOrder", [this, id]() -> Value {
    const auto* m = safari_.window(id);
    auto it = windows_.find(id);
    if (!m || it == windows_.end()) return std::nullopt;
    const auto& x = it->second;
    // The bars sit one level deeper here, inside their group, which matches the parent `sync`
    // gives them in full screen.
    if (m->fullScreen) return elements({x.barsGroup, x.content});
    auto children = x.windowButtons;
    for (const auto& n : {x.toolbar, x.favoritesBar, x.tabBar, x.content}) children.push_back(n);
    return elements(children);
  });
  // Raising reorders Safari's own windows but does not activate the application, which a mouse
  // click does.
  w.defineAction(std::string(NSAccessibilityRaiseAction), "raise",
                 [this, id] { safari_.focusWindow(id); });

  // The order matters: the index also picks the button's frame in the layout and decides its
  // action, 0 closing the window and 1 toggling full screen. The third button gets no press
  // action.
  static const std::string_view subroles[] = {NSAccessibilityCloseButtonSubrole,
                                              NSAccessibilityFullScreenButtonSubrole,
                                              NSAccessibilityMinimizeButtonSubrole};
  for (std::size_t i = 0; i < 3; ++i) {
    auto b = node(e.window);
    role(*b, NSAccessibilityButtonRole);
    b->defineAttribute(std::string(NSAccessibilitySubroleAttribute), constant(text(subroles[i])));
    defineParent(b);
    defineFrame(*b, [this, id, i]() -> std::optional<CGRect> {
      const auto* l = layout(id);
      // Gives no frame when the layout lists fewer buttons than are made here.
      if (!l || l->windowButtons.size() <= i) return std::nullopt;
      return l->windowButtons[i].frame;
    });
    if (i == 0)
      b->defineAction(std::string(NSAccessibilityPressAction), "press",
                      [this, id] { safari_.closeWindow(id); });
    if (i == 1)
      b->defineAction(std::string(NSAccessibilityPressAction), "press", [this, id] {
        // The state is read at the moment of the press, so one button both enters and leaves full
        // screen.
        if (const auto* m = safari_.window(id)) safari_.setFullScreen(id, !m->fullScreen);
      });
    e.windowButtons.push_back(b);
  }

  // Made for every window, in full screen or not, and it lists the same three bar elements that
  // are otherwise direct children of the window.
  e.barsGroup = node(e.window);
  role(*e.barsGroup, NSAccessibilityGroupRole);
  defineParent(e.barsGroup);
  defineFrame(*e.barsGroup, part(&SafariWindowLayout::barsGroup));
  e.barsGroup->defineAttribute(
      std::string(NSAccessibilityChildrenAttribute), [this, id]() -> Value {
        auto it = windows_.find(id);
        if (it == windows_.end()) return std::nullopt;
        return elements({it->second.toolbar, it->second.favoritesBar, it->second.tabBar});
      });

  e.toolbar = node(e.window);
  role(*e.toolbar, NSAccessibilityToolbarRole);
  defineParent(e.toolbar);
  defineFrame(*e.toolbar, part(&SafariWindowLayout::toolbar));
  e.toolbar->defineAttribute(std::string(NSAccessibilityChildrenAttribute), [this, id]() -> Value {
    auto it = windows_.find(id);
    if (it == windows_.end()) return std::nullopt;
    return elements(it->second.toolbarButtons);
  });
  // The title's index is also the index of the button's frame in the layout and the number a
  // popover names as its button, so all three must keep the same order and length.
  for (std::size_t i = 0; i < safariToolbarButtonTitles().size(); ++i) {
    auto b = node(e.toolbar);
    role(*b, NSAccessibilityButtonRole);
    b->defineAttribute(std::string(NSAccessibilityDescriptionAttribute),
                       constant(text(safariToolbarButtonTitles()[i])));
    defineParent(b);
    defineFrame(*b, [this, id, i]() -> std::optional<CGRect> {
      const auto* l = layout(id);
      if (!l) return std::nullopt;
      return l->toolbarButtons[i].frame;
    });
    b->defineAttribute(std::string(NSAccessibilityChildrenAttribute), [this, id, i]() -> Value {
      const auto* m = safari_.window(id);
      auto it = windows_.find(id);
      if (!m || it == windows_.end()) return std::nullopt;
      // The popover appears under its own button only, and needs both the model's entry and the
      // element that `sync` makes from it. Other buttons answer with an empty list, not with a
      // missing value.
      if (m->popover && m->popover->button == i && it->second.popover)
        return elements({it->second.popover});
      return elements({});
    });
    e.toolbarButtons.push_back(b);
  }

  e.favoritesBar = node(e.window);
  role(*e.favoritesBar, NSAccessibilityGroupRole);
  e.favoritesBar->defineAttribute(
      std::string(NSAccessibilityDescriptionAttribute),
      [this]() -> Value { return text(safari_.favoritesBarDescription); });
  defineParent(e.favoritesBar);
  defineFrame(*e.favoritesBar, part(&SafariWindowLayout::favoritesBar));
  e.favoritesBar->defineAttribute(std::string(NSAccessibilityChildrenAttribute),
                                  [this, id]() -> Value {
                                    const auto* l = layout(id);
                                    auto it = windows_.find(id);
                                    if (!l || it == windows_.end()) return std::nullopt;
                                    std::vector<std::shared_ptr<AXNode>> shown;
                                    // The layout says which favorites are shown; buttons exist for
                                    // all of them. If it lists indices 0 and 1 of three favorites,
                                    // the third button is left out here and has no frame.
                                    for (std::size_t index : l->favoriteIndices)
                                      shown.push_back(it->second.favoriteButtons[index]);
                                    return elements(shown);
                                  });
  const auto* model = safari_.window(id);
  // Favorites are fixed when the window opens, so their buttons are made once here and `sync` does
  // not revisit them.
  for (std::size_t i = 0; model && i < model->favorites.size(); ++i) {
    auto b = node(e.favoritesBar);
    role(*b, NSAccessibilityButtonRole);
    b->defineAttribute(std::string(NSAccessibilityTitleAttribute), [this, id, i]() -> Value {
      const auto* m = safari_.window(id);
      if (!m || m->favorites.size() <= i) return std::nullopt;
      return text(m->favorites[i].title);
    });
    b->defineAttribute(std::string(NSAccessibilityHelpAttribute), [this, id, i]() -> Value {
      const auto* m = safari_.window(id);
      if (!m || m->favorites.size() <= i) return std::nullopt;
      return text(m->favorites[i].help);
    });
    defineParent(b);
    defineFrame(*b, [this, id, i]() -> std::optional<CGRect> {
      const auto* l = layout(id);
      if (!l) return std::nullopt;
      // `favoriteButtons` in the layout runs parallel to `favoriteIndices` and not to the model's
      // list, so the favorite's index is first turned into its place k among those shown.
      for (std::size_t k = 0; k < l->favoriteIndices.size(); ++k) {
        if (l->favoriteIndices[k] == i) return l->favoriteButtons[k].frame;
      }
      return std::nullopt;
    });
    e.favoriteButtons.push_back(b);
  }

  e.tabBar = node(e.window);
  role(*e.tabBar, NSAccessibilityTabGroupRole);
  e.tabBar->defineAttribute(std::string(NSAccessibilityDescriptionAttribute),
                            [this]() -> Value { return text(safari_.tabBarDescription); });
  defineParent(e.tabBar);
  defineFrame(*e.tabBar, part(&SafariWindowLayout::tabBar));
  auto tabs = [this, id]() -> Value {
    const auto* m = safari_.window(id);
    auto it = windows_.find(id);
    if (!m || it == windows_.end()) return std::nullopt;
    std::vector<std::shared_ptr<AXNode>> list;
    // Follows the model's order, so a moved tab shows up in its new place although the stored
    // elements have not been touched.
    for (const auto& t : m->tabs) {
      auto n = it->second.tabs.find(t.id);
      if (n != it->second.tabs.end()) list.push_back(n->second);
    }
    return elements(list);
  };
  e.tabBar->defineAttribute(std::string(NSAccessibilityChildrenAttribute), tabs);
  e.tabBar->defineAttribute(std::string(NSAccessibilityTabsAttribute), tabs);

  e.content = node(e.window);
  role(*e.content, NSAccessibilitySplitGroupRole);
  defineParent(e.content);
  defineFrame(*e.content, part(&SafariWindowLayout::content));

  // Stored before the tabs are made, because `makeTab` adds them to the stored entry; `e` has been
  // moved from and must not be used below.
  auto& stored = windows_[windowID] = std::move(e);
  for (const auto& t : model->tabs) makeTab(stored, windowID, t.id);
}

// Makes the element for one tab, bound to its id and not its index, so it keeps describing the
// same tab after others are moved or closed. Once the tab is gone its value, description and frame
// are missing and a press does nothing.
void SafariAccessibility::makeTab(WindowElements& elements, int windowID, int tabID) {
  auto t = node(elements.tabBar);
  const int id = windowID;
  t->defineAttribute(std::string(NSAccessibilityRoleAttribute),
                     constant(text(NSAccessibilityRadioButtonRole)));
  t->defineAttribute(std::string(NSAccessibilitySubroleAttribute),
                     constant(text(NSAccessibilityTabButtonSubrole)));
  t->defineAttribute(std::string(NSAccessibilityRoleDescriptionAttribute), constant(text("tab")));
  // Like any radio button, the selected tab's value is the number 1.
  t->defineAttribute(std::string(NSAccessibilityValueAttribute), [this, id, tabID]() -> Value {
    const auto* m = safari_.window(id);
    auto index = m ? tabIndex(*m, tabID) : std::nullopt;
    if (!index) return std::nullopt;
    return AXAttributeValue::fromNumber(m->tabs[*index].selected ? 1 : 0);
  });
  t->defineAttribute(std::string(NSAccessibilityDescriptionAttribute),
                     [this, id, tabID]() -> Value {
                       const auto* m = safari_.window(id);
                       auto index = m ? tabIndex(*m, tabID) : std::nullopt;
                       const auto* l = layout(id);
                       if (!index || !l) return std::nullopt;
                       // The text comes from the layout, whose tabs are in the same order as the
                       // model's, so one index serves both.
                       return text(l->tabs[*index].description);
                     });
  defineParent(t);
  defineFrame(*t, [this, id, tabID]() -> std::optional<CGRect> {
    const auto* m = safari_.window(id);
    auto index = m ? tabIndex(*m, tabID) : std::nullopt;
    const auto* l = layout(id);
    if (!index || !l) return std::nullopt;
    return l->tabs[*index].frame;
  });
  t->defineAction(std::string(NSAccessibilityPressAction), "press", [this, id, tabID] {
    const auto* m = safari_.window(id);
    if (auto index = m ? tabIndex(*m, tabID) : std::nullopt) safari_.selectTab(id, *index);
  });
  elements.tabs[tabID] = t;
}

// A scroll area belongs to the application, not to a window. It has an empty list of children, and
// its frame is missing once the area has been removed.
std::shared_ptr<AXNode> SafariAccessibility::makeScrollArea(int scrollAreaID) {
  auto area = node(application());
  area->defineAttribute(std::string(NSAccessibilityRoleAttribute),
                        constant(text(NSAccessibilityScrollAreaRole)));
  defineParent(area);
  defineFrame(*area, [this, scrollAreaID]() -> std::optional<CGRect> {
    for (const auto& a : safari_.scrollAreas()) {
      if (a.id == scrollAreaID) return a.frame;
    }
    return std::nullopt;
  });
  area->defineAttribute(std::string(NSAccessibilityChildrenAttribute),
                        constant(AXAttributeValue::fromList({})));
  return area;
}

// Brings the elements in line with the model after an edit. Existing ones are kept and only the
// difference is made or dropped, so a repeated call without an edit creates nothing new and
// references held by observers still mean the same window or tab.
void SafariAccessibility::sync() {
  // Comes first, so that any frame read from now on is computed from the edited model.
  layouts_.clear();
  std::erase_if(windows_, [this](const auto& entry) { return !safari_.window(entry.first); });
  for (const auto& w : safari_.windows()) {
    auto it = windows_.find(w.id);
    if (it == windows_.end()) {
      // This makes the new window's tabs too, so the tab loops below find nothing to add or drop
      // for it.
      makeWindow(w.id);
      it = windows_.find(w.id);
    }
    auto& e = it->second;
    // Goes by tab id: a tab that was only moved or renamed keeps its element.
    std::erase_if(e.tabs, [&w](const auto& entry) {
      return std::none_of(w.tabs.begin(), w.tabs.end(),
                          [&entry](const SafariTab& t) { return t.id == entry.first; });
    });
    for (const auto& t : w.tabs) {
      if (!e.tabs.count(t.id)) makeTab(e, w.id, t.id);
    }
    // In full screen the bars live in their group.
    const auto& barsParent = w.fullScreen ? e.barsGroup : e.window;
    // Set on every pass, which covers entering and leaving full screen alike. Only the upward link
    // changes here; the children getters choose by the model's full-screen flag.
    for (const auto& bar : {e.toolbar, e.favoritesBar, e.tabBar}) bar->setParent(barsParent);

    if (!w.popover) {
      e.popover.reset();
    } else if (!e.popover) {
      // The parent is chosen once, when the popover appears, and an existing element is not moved
      // to another button. The index is limited to the last button, so a larger number still finds
      // a parent.
      e.popover = node(e.toolbarButtons[std::min(w.popover->button, e.toolbarButtons.size() - 1)]);
      e.popover->defineAttribute(std::string(NSAccessibilityRoleAttribute),
                                 constant(text(NSAccessibilityPopoverRole)));
      defineParent(e.popover);
      const int id = w.id;
      // The frame comes straight from the model, as popovers are placed in screen coordinates and
      // are not part of the cached layout lookup.
      defineFrame(*e.popover, [this, id]() -> std::optional<CGRect> {
        const auto* m = safari_.window(id);
        if (!m || !m->popover) return std::nullopt;
        return m->popover->frame;
      });
      e.popover->defineAttribute(std::string(NSAccessibilityChildrenAttribute),
                                 constant(AXAttributeValue::fromList({})));
    }
  }
  // Scroll areas follow the same rule as tabs: those gone from the model are dropped, new ones are
  // made, and the rest keep their element.
  std::erase_if(scrollAreas_, [this](const auto& entry) {
    const auto& areas = safari_.scrollAreas();
    return std::none_of(areas.begin(), areas.end(),
                        [&entry](const SafariScrollArea& a) { return a.id == entry.first; });
  });
  for (const auto& area : safari_.scrollAreas()) {
    if (!scrollAreas_.count(area.id)) scrollAreas_[area.id] = makeScrollArea(area.id);
  }
}

// Looks up the element among those that exist now, so a notice about something destroyed has to be
// posted before `sync` and one about something new after it. `elementID` is a tab id or a scroll
// area id, depending on the target; the other targets need at most the window id.
void SafariAccessibility::post(const SafariNotice& notice) {
  using Target = SafariNotice::Target;
  std::shared_ptr<AXNode> element;
  auto it = windows_.find(notice.windowID);
  switch (notice.target) {
    case Target::application:
      element = application();
      break;
    case Target::window:
      element = window(notice.windowID);
      break;
    case Target::tab:
      element = tab(notice.windowID, notice.elementID);
      break;
    case Target::tabBar:
      element = tabBar(notice.windowID);
      break;
    case Target::content:
      element = it == windows_.end() ? nullptr : it->second.content;
      break;
    case Target::popover:
      element = popover(notice.windowID);
      break;
    case Target::scrollArea:
      element = scrollArea(notice.elementID);
      break;
  }
  mac_.service<AccessibilityServer>().post(element, notice.name);
}

}  // namespace sim
