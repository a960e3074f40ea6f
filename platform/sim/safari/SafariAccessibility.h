#pragma once
// The simulated Safari's accessibility tree: one element per part of the model, each attribute
// read from the model when asked. Elements keep their identity while their part exists and are
// dropped when it goes.
//
//   application: AXFocusedWindow, AXWindows, AXChildren (windows front to back, then the
//                scroll areas)
//   window:      AXPosition, AXSize, AXFullScreen, AXChildren (buttons, toolbar, Favorites bar,
//                tab bar, content; in full screen only the content), AXChildrenInNavigationOrder
//                (the same; in full screen the group holding the bars, then the content)
//   toolbar:     buttons (AXDescription), each may hold an AXPopover
//   Favorites bar (AXGroup, AXDescription): buttons with AXTitle and AXHelp
//   tab bar (AXTabGroup, AXDescription): tabs (AXRadioButton) with AXValue 1 for the selected
//                one, AXDescription, position and size

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/safari/SafariLayout.h"
#include "platform/sim/safari/SafariNotifications.h"

namespace sim {

class Mac;
class Safari;

class SafariAccessibility {
 public:
  SafariAccessibility(Mac& mac, Safari& safari);
  SafariAccessibility(const SafariAccessibility&) = delete;
  SafariAccessibility& operator=(const SafariAccessibility&) = delete;

  const std::shared_ptr<AXTree>& tree() const { return tree_; }

  std::shared_ptr<AXNode> application() const { return tree_->application(); }
  std::shared_ptr<AXNode> window(int windowID) const;
  std::shared_ptr<AXNode> tabBar(int windowID) const;
  std::shared_ptr<AXNode> tab(int windowID, int tabID) const;
  std::shared_ptr<AXNode> popover(int windowID) const;
  std::shared_ptr<AXNode> scrollArea(int scrollAreaID) const;

  // Makes elements for new parts of the model and drops those of parts that are gone.
  void sync();
  void post(const SafariNotice& notice);

 private:
  struct WindowElements {
    std::shared_ptr<AXNode> window, barsGroup, toolbar, favoritesBar, tabBar, content, popover;
    std::vector<std::shared_ptr<AXNode>> windowButtons, toolbarButtons, favoriteButtons;
    std::map<int, std::shared_ptr<AXNode>> tabs;
  };

  const SafariWindowLayout* layout(int windowID) const;
  CGFloat screenTop() const;
  std::shared_ptr<AXNode> node(const std::shared_ptr<AXNode>& parent);
  void defineFrame(AXNode& node, std::function<std::optional<CGRect>()> frame);
  void makeWindow(int windowID);
  void makeTab(WindowElements& elements, int windowID, int tabID);
  std::shared_ptr<AXNode> makeScrollArea(int scrollAreaID);

  Mac& mac_;
  Safari& safari_;
  std::shared_ptr<AXTree> tree_;
  std::map<int, WindowElements> windows_;
  std::map<int, std::shared_ptr<AXNode>> scrollAreas_;
  mutable std::map<int, SafariWindowLayout> layouts_;
};

}  // namespace sim
