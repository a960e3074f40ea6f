#pragma once
// Accessibility elements made by hand, in a process of their own, for values Safari never gives.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/accessibility/AXAttributeValue.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"

namespace testing_support {

class HandMadeElements {
 public:
  using Attributes = std::vector<std::pair<std::string, std::optional<AXAttributeValue>>>;

  // An element answering each of `attributes` with its value; it lives as long as this object.
  std::shared_ptr<sim::AXNode> node(sim::Mac& mac, const Attributes& attributes) {
    if (!tree_) {
      auto process = mac.service<sim::Applications>().launchProcess("Fixture");
      tree_ = std::make_shared<sim::AXTree>(std::make_shared<sim::AXNode>(process->pid));
      mac.service<sim::AccessibilityServer>().attach(process->pid, tree_);
    }
    auto node = std::make_shared<sim::AXNode>(tree_->application()->pid());
    for (const auto& [name, value] : attributes) node->defineAttribute(name, [value = value] { return value; });
    nodes_.push_back(node);
    return node;
  }

  // The application element of their process; null before the first element.
  std::shared_ptr<sim::AXNode> application() const { return tree_ ? tree_->application() : nullptr; }

 private:
  std::shared_ptr<sim::AXTree> tree_;
  std::vector<std::shared_ptr<sim::AXNode>> nodes_;
};

}  // namespace testing_support
