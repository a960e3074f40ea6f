/*
 * Keeps the title-to-URL cache between runs: init builds the manager, loads the stored dictionary
 * and only then registers for the termination notice, and both that notice and the destructor
 * write the cache back. Loading and writing share one user-defaults key that carries the
 * identifier, so managers with different identifiers do not overwrite each other. The disabling
 * default is read anew at each load and flush.
 */
#include "overlay/IconDisplayManager.h"

#include <utility>

#include "platform/appkit/NSApplication.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"

namespace {

bool cacheDisabled() {
  return NSUserDefaults::standardUserDefaults().boolForKey(IconDisplayManager::cacheDisabledKey());
}

}  // namespace

const std::string& IconDisplayManager::cacheDisabledKey() {
  static const std::string key = "IconDisplayManager.cacheDisabled";
  return key;
}

IconDisplayManager::Ref IconDisplayManager::init(
    std::string identifier, std::set<std::string> tabBarStringLocalizations,
    std::set<std::string> favoritesBarStringLocalizations,
    std::vector<std::shared_ptr<FaviconCache>> faviconCaches) {
  auto manager = std::make_shared<IconDisplayManager>(
      Passkey{}, std::move(identifier), std::move(tabBarStringLocalizations),
      std::move(favoritesBarStringLocalizations), std::move(faviconCaches));
  manager->readCacheFromDisk();
  // Whatever the cache holds when the application quits is what the next start loads.
  NSNotificationCenter::defaultCenter().addObserver(manager, "flushCacheToDisk",
                                                    NSApplicationWillTerminateNotification, nullptr);
  return manager;
}

IconDisplayManager::IconDisplayManager(Passkey, std::string identifier,
                                       std::set<std::string> tabBarStringLocalizations,
                                       std::set<std::string> favoritesBarStringLocalizations,
                                       std::vector<std::shared_ptr<FaviconCache>> faviconCaches)
    : identifier(std::move(identifier)),
      faviconCaches(std::move(faviconCaches)),
      tabBarStringLocalizations(std::move(tabBarStringLocalizations)),
      favoritesBarStringLocalizations(std::move(favoritesBarStringLocalizations)) {
  // The name must match the one init gives the notification center. The lambda holds a bare this
  // because shared_from_this cannot be used yet in a constructor, which is also why init does the
  // registering.
  exposeSelector("flushCacheToDisk", [this](const id&) { flushCacheToDisk(); });
}

IconDisplayManager::~IconDisplayManager() {
  NSNotificationCenter::defaultCenter().removeObserver(this);
  flushCacheToDisk();
}

std::string IconDisplayManager::cacheKey() const { return "IconDisplayManager.cache." + identifier; }

void IconDisplayManager::readCacheFromDisk() {
  if (cacheDisabled()) return;
  auto stored = NSUserDefaults::standardUserDefaults().objectForKey(cacheKey());
  if (!stored) return;
  const auto* dictionary = stored->dictionary();
  if (!dictionary) return;
  // Filled apart from the live cache, so leaving at a bad entry keeps what was in memory; a full
  // read replaces the cache rather than merging into it.
  std::map<std::string, std::string> loaded;
  for (const auto& [title, url] : *dictionary) {
    // One entry of another kind spoils the whole value.
    const auto* text = url.string();
    if (!text) return;
    loaded.emplace(title, *text);
  }
  tabTitlesToURLs = std::move(loaded);
}

void IconDisplayManager::flushCacheToDisk() {
  if (cacheDisabled()) return;
  // The dictionary is rebuilt only for the first flush or after the entries version moved. Value
  // and version must be set together, or a changed cache would be stored as its old value.
  if (!flushedCache_ || flushedEntriesVersion_ != tabTitlesToURLs.entriesVersion()) {
    PropertyList::Dictionary dictionary;
    // In the cache's order, so each entry goes at the end.
    for (const auto& [title, url] : tabTitlesToURLs)
      dictionary.emplace_hint(dictionary.end(), title, PropertyList(url));
    flushedCache_ = PropertyList(std::move(dictionary));
    flushedEntriesVersion_ = tabTitlesToURLs.entriesVersion();
  }
  NSUserDefaults::standardUserDefaults().setObject(*flushedCache_, cacheKey());
}
