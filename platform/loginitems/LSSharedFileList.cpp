/*
 * Offers the current simulated Mac's login items through shared-file-list handles. A list handle
 * holds just its type and an item handle just an entry id, so each operation goes back to the
 * login items service for the present state. An item can therefore outlive its entry, and removal
 * or insertion has to cope with an id that is no longer found.
 */
#include "platform/loginitems/LSSharedFileList.h"

#include <algorithm>
#include <string_view>

#include "platform/foundation/NSURL.h"
#include "platform/sim/LoginItems.h"
#include "platform/sim/Mac.h"

namespace {

// Positions are items of their own that no entry has.
constexpr std::uint64_t kBeforeFirstEntry = ~std::uint64_t{0};
// The two highest 64-bit values serve as position markers, which insertion tests before it
// searches for an id.
constexpr std::uint64_t kLastEntry = ~std::uint64_t{0} - 1;

sim::LoginItems& loginItems() { return sim::Mac::current().service<sim::LoginItems>(); }

bool isLoginItemsList(const LSSharedFileListRef& list) {
  return list && list->type() == kLSSharedFileListSessionLoginItems;
}

}  // namespace

// These handles are built during dynamic initialization, so initializers in other source files
// cannot count on them being set.
const LSSharedFileListItemRef kLSSharedFileListItemBeforeFirst =
    std::make_shared<LSSharedFileListItem>(kBeforeFirstEntry);
const LSSharedFileListItemRef kLSSharedFileListItemLast = std::make_shared<LSSharedFileListItem>(kLastEntry);

LSSharedFileListRef LSSharedFileListCreate(CFAllocatorRef, CFStringRef listType, const void*) {
  // The null test must come first, as a string_view cannot be built from a null pointer; the
  // comparison is then by characters, not by address.
  if (!listType || std::string_view(listType) != kLSSharedFileListSessionLoginItems) return nullptr;
  if (loginItems().listUnavailable) return nullptr;
  return std::make_shared<LSSharedFileList>(listType);
}

std::optional<std::vector<LSSharedFileListItemRef>> LSSharedFileListCopySnapshot(
    const LSSharedFileListRef& list, UInt32* seed) {
  auto& items = loginItems();
  if (!isLoginItemsList(list) || items.snapshotFails) return std::nullopt;
  // Written only on success; after a failure the caller's variable keeps its old value.
  if (seed) *seed = items.seed();
  std::vector<LSSharedFileListItemRef> snapshot;
  for (const auto& item : items.items()) snapshot.push_back(std::make_shared<LSSharedFileListItem>(item.id));
  return snapshot;
}

std::shared_ptr<NSURL> LSSharedFileListItemCopyResolvedURL(const LSSharedFileListItemRef& item,
                                                           LSSharedFileListResolutionFlags flags, void*) {
  if (!item) return nullptr;
  auto& mac = sim::Mac::current();
  // The flags forbid while the arguments permit, hence the inversion: flags of 0 pass true and
  // true, and kLSSharedFileListNoUserInteraction alone passes false and true.
  auto path = mac.service<sim::LoginItems>().resolve(
      item->entry(), (flags & kLSSharedFileListNoUserInteraction) == 0,
      (flags & kLSSharedFileListDoNotMountVolumes) == 0);
  if (!path) return nullptr;
  return NSURL::fileURLWithPath(*path, mac.disk().isDirectory(*path));
}

OSStatus LSSharedFileListItemRemove(const LSSharedFileListRef& list, const LSSharedFileListItemRef& item) {
  if (!isLoginItemsList(list) || !item) return fnfErr;
  auto& items = loginItems();
  // Tested after the handles, so a null item gives fnfErr even while changes are set to fail.
  if (items.changesFail) return ioErr;
  return items.removeEntry(item->entry()) ? noErr : fnfErr;
}

LSSharedFileListItemRef LSSharedFileListInsertItemURL(const LSSharedFileListRef& list,
                                                      const LSSharedFileListItemRef& insertAfterThisItem,
                                                      CFStringRef, const void*, const NSURL& inURL,
                                                      const void*, const void*) {
  if (!isLoginItemsList(list) || !insertAfterThisItem || !inURL.path()) return nullptr;
  auto& items = loginItems();
  // Starts at the end, which is already right for kLastEntry.
  std::size_t index = items.items().size();
  if (insertAfterThisItem->entry() == kBeforeFirstEntry) {
    index = 0;
  } else if (insertAfterThisItem->entry() != kLastEntry) {
    const auto& all = items.items();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const sim::LoginItem& entry) { return entry.id == insertAfterThisItem->entry(); });
    if (it == all.end()) return nullptr;
    // One past the match: inserting after the second of three items gives index 2. An id that is
    // gone inserts nothing.
    index = static_cast<std::size_t>(it - all.begin()) + 1;
  }
  auto id = items.insert(index, *inURL.path());
  return id ? std::make_shared<LSSharedFileListItem>(*id) : nullptr;
}
