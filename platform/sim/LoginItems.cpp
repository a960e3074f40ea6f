/*
 * Keeps the ordered list of login items and resolves entries to paths. Ids come from a counter and
 * are not reused, and seed_ moves with each change to the list, so a caller can compare seeds. The
 * calls add and remove work even when changesFail is set; insert and removeEntry obey it and leave
 * a note.
 */
#include "platform/sim/LoginItems.h"

#include <algorithm>

#include "platform/sim/Mac.h"

namespace sim {

std::uint64_t LoginItems::add(std::string path, bool volumeMounted, bool needsUserInteraction) {
  const auto id = nextId_++;
  items_.push_back({id, std::move(path), volumeMounted, needsUserInteraction});
  ++seed_;
  return id;
}

void LoginItems::remove(std::uint64_t id) {
  // An unknown id erases nothing and leaves the seed alone.
  if (std::erase_if(items_, [id](const LoginItem& item) { return item.id == id; })) ++seed_;
}

std::vector<std::string> LoginItems::paths() const {
  std::vector<std::string> result;
  for (const auto& item : items_) result.push_back(item.path);
  return result;
}

const LoginItem* LoginItems::find(std::uint64_t id) const {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const LoginItem& item) { return item.id == id; });
  return it == items_.end() ? nullptr : &*it;
}

std::optional<std::uint64_t> LoginItems::insert(std::size_t index, std::string path) {
  if (changesFail) return std::nullopt;
  const auto id = nextId_++;
  // With two items, index 9 is clamped to 2 and appends.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                LoginItem{id, path});
  ++seed_;
  mac_.note("login item added: " + path);
  return id;
}

bool LoginItems::removeEntry(std::uint64_t id) {
  if (changesFail) return false;
  const auto* item = find(id);
  if (!item) return false;
  // Noted before the removal, because item points into items_.
  mac_.note("login item removed: " + item->path);
  remove(id);
  return true;
}

// Mounting lasts, so a second call does not mount again, while the user is asked on each call that
// allows it. A mount stays even if asking is then not allowed or the path is missing.
std::optional<std::string> LoginItems::resolve(std::uint64_t id, bool allowUserInteraction,
                                               bool allowMounting) {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const LoginItem& item) { return item.id == id; });
  if (it == items_.end()) return std::nullopt;
  if (!it->volumeMounted) {
    if (!allowMounting) return std::nullopt;
    it->volumeMounted = true;
    ++volumesMounted_;
    mac_.note("mounted the volume of login item " + it->path);
  }
  if (it->needsUserInteraction) {
    if (!allowUserInteraction) return std::nullopt;
    ++userPrompts_;
    mac_.note("asked the user to locate login item " + it->path);
  }
  if (!mac_.disk().exists(it->path)) return std::nullopt;
  return it->path;
}

}  // namespace sim
