#pragma once
// LaunchServices shared file lists: the current user's login items (the applications the system
// opens at login). Lists, snapshots and items are reference-counted handles; absence is null.
// Each item refers to a file; resolving it may need a volume mounted or the user asked, which
// the resolution flags can forbid. In the simulated Mac the list is sim::LoginItems.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSURL;
class LSSharedFileList;
class LSSharedFileListItem;

using LSSharedFileListRef = std::shared_ptr<LSSharedFileList>;
using LSSharedFileListItemRef = std::shared_ptr<LSSharedFileListItem>;
using OSStatus = std::int32_t;
using UInt32 = std::uint32_t;
using LSSharedFileListResolutionFlags = UInt32;
using CFAllocatorRef = const void*;
using CFStringRef = const char*;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFStringRef kLSSharedFileListSessionLoginItems =
    "com.apple.LSSharedFileList.SessionLoginItems";

enum : LSSharedFileListResolutionFlags {
  kLSSharedFileListNoUserInteraction = 1u << 0,
  kLSSharedFileListDoNotMountVolumes = 1u << 1,
};

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus fnfErr = -43;
inline constexpr OSStatus ioErr = -36;

class LSSharedFileListItem {
 public:
  // The entry of the list this item stands for.
  explicit LSSharedFileListItem(std::uint64_t entry) : entry_(entry) {}
  std::uint64_t entry() const { return entry_; }

 private:
  std::uint64_t entry_;
};

class LSSharedFileList {
 public:
  explicit LSSharedFileList(std::string type) : type_(std::move(type)) {}
  const std::string& type() const { return type_; }

 private:
  std::string type_;
};

// Insertion positions.
extern const LSSharedFileListItemRef kLSSharedFileListItemBeforeFirst;
extern const LSSharedFileListItemRef kLSSharedFileListItemLast;

// The list of that type (login items only), or null when it cannot be opened.
LSSharedFileListRef LSSharedFileListCreate(CFAllocatorRef allocator, CFStringRef listType,
                                           const void* options);
// The list's items in order, or nothing; `seed` (when given) gets the list's change count.
std::optional<std::vector<LSSharedFileListItemRef>> LSSharedFileListCopySnapshot(
    const LSSharedFileListRef& list, UInt32* seed);
// The file URL the item refers to now, or null when it does not resolve (within the flags).
std::shared_ptr<NSURL> LSSharedFileListItemCopyResolvedURL(const LSSharedFileListItemRef& item,
                                                           LSSharedFileListResolutionFlags flags,
                                                           void* error);
OSStatus LSSharedFileListItemRemove(const LSSharedFileListRef& list,
                                    const LSSharedFileListItemRef& item);
// Inserts a file URL after `insertAfterThisItem` (or at one of the two positions); the new item,
// or null when it could not be inserted. Display name, icon and properties are not kept.
LSSharedFileListItemRef LSSharedFileListInsertItemURL(const LSSharedFileListRef& list,
                                                      const LSSharedFileListItemRef& insertAfterThisItem,
                                                      CFStringRef inDisplayName, const void* inIconRef,
                                                      const NSURL& inURL, const void* inPropertiesToSet,
                                                      const void* inPropertiesToClear);
