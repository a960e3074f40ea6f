#pragma once
// The user's login-items list on the simulated Mac (what System Preferences shows under Login
// Items). Tests and the host read and change it directly; the shared-file-list calls go through
// it too. Each entry refers to a macOS path and resolves while something is there; an entry on
// a volume that is not mounted, or one that needs the user to answer, resolves only when the
// caller allows mounting or asking (and the Mac notes that it did).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Mac;

struct LoginItem {
  std::uint64_t id = 0;
  std::string path;
  bool volumeMounted = true;
  bool needsUserInteraction = false;
};

class LoginItems {
 public:
  explicit LoginItems(Mac& mac) : mac_(mac) {}

  // What the user does in System Preferences: adds at the end, removes.
  std::uint64_t add(std::string path, bool volumeMounted = true, bool needsUserInteraction = false);
  void remove(std::uint64_t id);
  const std::vector<LoginItem>& items() const { return items_; }
  std::vector<std::string> paths() const;
  const LoginItem* find(std::uint64_t id) const;

  // Failures to script: the list cannot be opened, no snapshot can be taken, changes fail.
  bool listUnavailable = false;
  bool snapshotFails = false;
  bool changesFail = false;

  // For the shared-file-list calls. Insertion at `index` (clamped to the end); nothing when
  // changes fail.
  std::optional<std::uint64_t> insert(std::size_t index, std::string path);
  bool removeEntry(std::uint64_t id);
  // 1 + the number of changes so far.
  std::uint32_t seed() const { return seed_; }
  // The entry's path when it resolves within what the caller allows; nothing otherwise.
  std::optional<std::string> resolve(std::uint64_t id, bool allowUserInteraction, bool allowMounting);

  int volumesMounted() const { return volumesMounted_; }
  int userPrompts() const { return userPrompts_; }

 private:
  Mac& mac_;
  std::vector<LoginItem> items_;
  std::uint64_t nextId_ = 1;
  std::uint32_t seed_ = 1;
  int volumesMounted_ = 0;
  int userPrompts_ = 0;
};

}  // namespace sim
