/*
 * Answers accessibility messages for simulated processes and passes their notifications to
 * listeners. A message looks up the process's tree, moves the manual clock by the answer time,
 * runs the caller's answer and then any actions that have come due. Trees are kept by process id,
 * made on first use when no model attached one, and dropped when the process terminates. Postings
 * take a separate path that touches neither the clock nor the read count.
 */
#include "platform/sim/AccessibilityServer.h"

#include <algorithm>
#include <atomic>

#include "platform/sim/Mac.h"

namespace sim {

namespace {
// The result is the value after the addition, so the first identity is 0x6000a040 and the next
// 0x6000a080. The atomic counter keeps identities distinct across threads.
std::uint64_t nextIdentity() {
  static std::atomic<std::uint64_t> identity{0x6000a000};
  return identity += 0x40;
}

// What any running application shows without a model of its own.
std::shared_ptr<AXTree> plainTree(const Process& process) {
  auto application = std::make_shared<AXNode>(process.pid);
  // Copied because the getter below outlives this call and must not refer back to the process.
  const std::string name = process.name;
  application->defineAttribute(std::string(NSAccessibilityRoleAttribute), [] {
    return AXAttributeValue::fromText(std::string(NSAccessibilityApplicationRole));
  });
  application->defineAttribute(std::string(NSAccessibilityRoleDescriptionAttribute),
                               [] { return AXAttributeValue::fromText("application"); });
  application->defineAttribute(std::string(NSAccessibilityTitleAttribute),
                               [name] { return AXAttributeValue::fromText(name); });
  application->defineAttribute(std::string(NSAccessibilityChildrenAttribute),
                               [] { return AXAttributeValue::fromList({}); });
  application->defineAttribute(std::string(NSAccessibilityWindowsAttribute),
                               [] { return AXAttributeValue::fromList({}); });
  // The attribute is listed but has no value, which differs from an attribute that is not defined.
  application->defineAttribute(std::string(NSAccessibilityFocusedWindowAttribute),
                               []() -> std::optional<AXAttributeValue> { return std::nullopt; });
  return std::make_shared<AXTree>(application);
}
}  // namespace

AXNode::AXNode(pid_t pid) : pid_(pid), identity_(nextIdentity()) {}

// Walks the parent links upwards and stops at an ancestor that has already expired or at an
// identity already collected. With element A, parent B and B's parent set to A, the result is A,
// B.
std::vector<std::uint64_t> AXNode::lineage() const {
  std::vector<std::uint64_t> result{identity_};
  for (auto node = parent(); node; node = node->parent()) {
    // A tree is never circular, but a bad parent link must not hang a post.
    if (std::find(result.begin(), result.end(), node->identity()) != result.end()) break;
    result.push_back(node->identity());
  }
  return result;
}

void AXNode::defineAttribute(std::string name, Getter get, Setter set) {
  attributes_.push_back({std::move(name), std::move(get), std::move(set)});
}

// An existing attribute keeps its place in the list and its setter; only the getter changes. A
// missing one is appended without a setter.
void AXNode::redefineAttribute(std::string_view name, Getter get) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [name](const Attribute& a) { return a.name == name; });
  if (it == attributes_.end()) {
    defineAttribute(std::string(name), std::move(get));
  } else {
    it->get = std::move(get);
  }
}

void AXNode::defineAction(std::string name, std::string description,
                          std::function<void()> perform) {
  actions_.push_back({std::move(name), std::move(description), std::move(perform)});
}

// The pointer leads into the vector, so defining another attribute may invalidate it.
const AXNode::Attribute* AXNode::attribute(std::string_view name) const {
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [name](const Attribute& a) { return a.name == name; });
  return it == attributes_.end() ? nullptr : &*it;
}

const AXNode::Action* AXNode::action(std::string_view name) const {
  auto it = std::find_if(actions_.begin(), actions_.end(),
                         [name](const Action& a) { return a.name == name; });
  return it == actions_.end() ? nullptr : &*it;
}

// The key is an absolute read count: after 5 reads, a call with 2 stores 7, and the action runs
// once the seventh read is done. With 0 it runs at the end of the next delivery to the tree, even
// a write.
void AXTree::afterReads(std::size_t reads, std::function<void()> action) {
  afterReads_.emplace(readCount_ + reads, std::move(action));
}

AccessibilityServer::AccessibilityServer(Mac& mac) : mac_(mac) {
  processToken_ = mac.processes().listen([this](ProcessChange change, const auto& process) {
    if (change == ProcessChange::terminated) trees_.erase(process->pid);
  });
}

void AccessibilityServer::attach(pid_t pid, std::shared_ptr<AXTree> tree) {
  trees_[pid] = std::move(tree);
}

void AccessibilityServer::detach(pid_t pid) { trees_.erase(pid); }

// A plain tree is stored once made, so later calls return the same elements and the read count
// carries on. After a detach, the next call for a running process makes a fresh one.
std::shared_ptr<AXTree> AccessibilityServer::tree(pid_t pid) {
  auto process = mac_.processes().find(pid);
  if (!process) return nullptr;
  auto it = trees_.find(pid);
  if (it == trees_.end()) it = trees_.emplace(pid, plainTree(*process)).first;
  return it->second;
}

AXError AccessibilityServer::deliver(pid_t pid, Message kind,
                                     const std::function<AXError()>& answer) {
  // The destructor does the adding, so each way out is counted, including the early return for a
  // missing process. The total also covers the due actions run below.
  struct Tally {
    std::chrono::nanoseconds& total;
    std::size_t& count;
    std::chrono::steady_clock::time_point started;
    ~Tally() {
      total += std::chrono::steady_clock::now() - started;
      ++count;
    }
  } tally{answering, answered, std::chrono::steady_clock::now()};
  // This shared pointer keeps the tree alive when the answer or a due action detaches it or ends
  // the process.
  auto tree = this->tree(pid);
  if (!tree) return kAXErrorInvalidUIElement;
  // Counted before the outcome is known, so a read that times out still counts towards due
  // actions.
  if (kind == Message::read) ++tree->readCount_;
  AXError result;
  // A delay exactly equal to the time-out is still answered. In the time-out case the answer is
  // never called, and the clock moves by the time-out, not by the longer delay.
  if (tree->hangs || tree->answerDelay > kAXMessagingTimeout) {
    mac_.clock().advanceBy(kAXMessagingTimeout);
    result = kAXErrorCannotComplete;
  } else {
    if (tree->answerDelay > 0) mac_.clock().advanceBy(tree->answerDelay);
    result = answer();
  }
  // With actions stored under 3 and 5 and the count at 3, only the first runs. Each is taken out
  // of the map before it is called, because it may schedule another action or deliver a message
  // itself, and would otherwise be found again.
  while (!tree->afterReads_.empty() && tree->afterReads_.begin()->first <= tree->readCount_) {
    auto action = std::move(tree->afterReads_.begin()->second);
    tree->afterReads_.erase(tree->afterReads_.begin());
    action();
  }
  return result;
}

void AccessibilityServer::post(const std::shared_ptr<AXNode>& element, std::string_view name) {
  if (!element) return;
  // The lineage is taken now, so listeners that keep the posting are unaffected by later changes
  // to the tree.
  AXPosting posting{element, std::string(name), element->lineage()};
  // Live listeners are gathered first, with strong pointers, and called afterwards. A listener may
  // then add registrations or drop its own token without disturbing the walk through the map.
  // Expired entries are erased on the way.
  std::vector<std::shared_ptr<Listener>> listeners;
  auto [first, last] = listeners_.equal_range(element->pid());
  for (auto it = first; it != last;) {
    if (auto listener = it->second.lock()) {
      listeners.push_back(std::move(listener));
      ++it;
    } else {
      it = listeners_.erase(it);
    }
  }
  for (const auto& listener : listeners) (*listener)(posting);
}

// The map holds only a weak pointer, so the returned token is the sole owner: dropping it ends the
// listening, and dropping it at once means nothing is heard.
std::shared_ptr<void> AccessibilityServer::listen(pid_t pid, Listener listener) {
  auto token = std::make_shared<Listener>(std::move(listener));
  listeners_.emplace(pid, token);
  return token;
}

}  // namespace sim
