/*
 * Finds this application in the session's login items and adds or removes its entry there. Reading
 * and writing both go through findApplicationEntry, which opens the list anew each time, so a
 * change made elsewhere is seen on the next call. An unusable list is not reported: it reads as
 * off and ignores writes.
 */
#include "app/AutostartHelper.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/loginitems/LSSharedFileList.h"

namespace {

// Left without a definition; it serves only as the type that keys the process-wide instance.
struct SharedAutostartHelperTag;

constexpr const char* kShouldLaunchAtLoginKey = "shouldLaunchAtLogin";

struct EntrySearch {
  LSSharedFileListRef list;        // null: the list could not be used
  LSSharedFileListItemRef entry;   // the application's first entry, or null
};

// Opens the login items afresh and finds the first entry that resolves to this bundle, without
// mounting volumes or asking the user.
EntrySearch findApplicationEntry() {
  EntrySearch search;
  auto list = LSSharedFileListCreate(kCFAllocatorDefault, kLSSharedFileListSessionLoginItems, nullptr);
  if (!list) return search;
  UInt32 seed = 0;
  auto snapshot = LSSharedFileListCopySnapshot(list, &seed);
  if (!snapshot) return search;
  // Set only once the snapshot is there, so writeLaunchAtLogin does not insert an entry it could
  // not look for first.
  search.list = list;
  auto applicationURL = NSBundle::mainBundle()->bundleURL();
  if (!applicationURL) return search;
  for (const auto& item : *snapshot) {
    auto url = LSSharedFileListItemCopyResolvedURL(
        item, kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes, nullptr);
    // Items that do not resolve are passed over. The whole address must match, so a copy of the
    // application in another folder does not count.
    if (url && url->absoluteString() == applicationURL->absoluteString()) {
      search.entry = item;
      break;
    }
  }
  return search;
}

// Acts only when the list differs from the wish: asking for on with an entry present adds no
// second one.
void writeLaunchAtLogin(bool value) {
  auto search = findApplicationEntry();
  if (!search.list) return;
  if (!value && search.entry) {
    LSSharedFileListItemRemove(search.list, search.entry);
  } else if (value && !search.entry) {
    if (auto applicationURL = NSBundle::mainBundle()->bundleURL()) {
      LSSharedFileListInsertItemURL(search.list, kLSSharedFileListItemBeforeFirst, nullptr, nullptr,
                                    *applicationURL, nullptr, nullptr);
    }
  }
}

}  // namespace

const std::shared_ptr<AutostartHelper>& AutostartHelper::sharedInstance() {
  return processWide<SharedAutostartHelperTag>([] { return std::make_shared<AutostartHelper>(Key{}); });
}

AutostartHelper::AutostartHelper(Key) {
  // The setter handed over here does not announce the change itself; setShouldLaunchAtLogin does.
  exposeProperty(
      kShouldLaunchAtLoginKey, [this] { return KeyValue(shouldLaunchAtLogin()); },
      [](const KeyValue& value) { writeLaunchAtLogin(value.boolValue()); });
}

bool AutostartHelper::shouldLaunchAtLogin() const { return findApplicationEntry().entry != nullptr; }

void AutostartHelper::setShouldLaunchAtLogin(bool value) {
  // The two announcements enclose the write, so observers that read the key after the second get
  // the new state.
  willChangeValueForKey(kShouldLaunchAtLoginKey);
  writeLaunchAtLogin(value);
  didChangeValueForKey(kShouldLaunchAtLoginKey);
}
