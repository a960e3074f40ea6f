#pragma once
// The accessibility side of the simulated Mac: each process's element tree, how the process
// answers messages (counted, slowed down, never), and the notifications it posts. The platform's
// accessibility calls and observers sit on top of this.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/AXUIElement.h"
#include "platform/sim/Processes.h"

namespace sim {

class Mac;

// One element of a process's tree. Attribute values are computed when read, so they always
// tell the model's current state; the element itself stays the same object while it lives.
class AXNode {
 public:
  using Getter = std::function<std::optional<AXAttributeValue>()>;
  using Setter = std::function<AXError(const AXAttributeValue&)>;
  struct Attribute {
    std::string name;
    Getter get;  // nothing: the attribute has no value right now
    Setter set;  // null: not settable
  };
  struct Action {
    std::string name;
    std::string description;
    std::function<void()> perform;
  };

  explicit AXNode(pid_t pid);
  AXNode(const AXNode&) = delete;
  AXNode& operator=(const AXNode&) = delete;

  pid_t pid() const { return pid_; }
  std::uint64_t identity() const { return identity_; }
  std::shared_ptr<AXNode> parent() const { return parent_.lock(); }
  void setParent(const std::shared_ptr<AXNode>& parent) { parent_ = parent; }
  // This element's identity and those of its ancestors, the element first.
  std::vector<std::uint64_t> lineage() const;

  // Attributes and actions are listed in the order they are defined.
  void defineAttribute(std::string name, Getter get, Setter set = nullptr);
  // Gives an attribute another getter (defines it when missing), for trees that answer
  // differently than the model would.
  void redefineAttribute(std::string_view name, Getter get);
  void defineAction(std::string name, std::string description, std::function<void()> perform);
  const Attribute* attribute(std::string_view name) const;
  const std::vector<Attribute>& attributes() const { return attributes_; }
  const Action* action(std::string_view name) const;
  const std::vector<Action>& actions() const { return actions_; }

 private:
  pid_t pid_;
  std::uint64_t identity_;
  std::weak_ptr<AXNode> parent_;
  std::vector<Attribute> attributes_;
  std::vector<Action> actions_;
};

// A process's tree and how it answers.
class AXTree {
 public:
  explicit AXTree(std::shared_ptr<AXNode> application) : application_(std::move(application)) {}

  const std::shared_ptr<AXNode>& application() const { return application_; }

  std::size_t readCount() const { return readCount_; }
  double answerDelay = 0;  // seconds each message takes
  bool hangs = false;      // no message is ever answered
  // Runs `action` right after the `reads`-th read from now has been answered.
  void afterReads(std::size_t reads, std::function<void()> action);

 private:
  friend class AccessibilityServer;
  std::shared_ptr<AXNode> application_;
  std::size_t readCount_ = 0;
  std::multimap<std::size_t, std::function<void()>> afterReads_;
};

// A notification as posted: the element, its name, and the lineage at the time of posting (an
// element already removed from the tree keeps the ancestors it had).
struct AXPosting {
  std::shared_ptr<AXNode> element;
  std::string name;
  std::vector<std::uint64_t> lineage;
};

class AccessibilityServer {
 public:
  explicit AccessibilityServer(Mac& mac);

  // A model's tree for its process; replaces the plain one every process has.
  void attach(pid_t pid, std::shared_ptr<AXTree> tree);
  void detach(pid_t pid);
  // The tree of a running process (a plain application element for processes without a
  // model); null when no such process runs.
  std::shared_ptr<AXTree> tree(pid_t pid);

  enum class Message { read, write };
  // Delivers one message to the process: it takes the answer time (the manual clock moves by
  // it, the run loop does not run), counts reads and runs what was due after them. A process
  // that hangs or answers slower than the messaging time-out gives kAXErrorCannotComplete after
  // the time-out; a process that is gone gives kAXErrorInvalidUIElement.
  AXError deliver(pid_t pid, Message kind, const std::function<AXError()>& answer);
  // Time spent in `deliver`, so a benchmark can tell the answering apart from its caller, and
  // the number of deliveries it covers (each reads the clock twice).
  std::chrono::nanoseconds answering{0};
  std::size_t answered = 0;

  // Posts a notification on an element; listeners of its process hear it at once (observers
  // then deliver it through their run-loop sources).
  void post(const std::shared_ptr<AXNode>& element, std::string_view name);
  using Listener = std::function<void(const AXPosting&)>;
  std::shared_ptr<void> listen(pid_t pid, Listener listener);

 private:
  Mac& mac_;
  std::map<pid_t, std::shared_ptr<AXTree>> trees_;
  std::multimap<pid_t, std::weak_ptr<Listener>> listeners_;
  std::shared_ptr<void> processToken_;
};

}  // namespace sim
