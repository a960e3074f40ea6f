#pragma once
// The per-flavour refresh worker: one for Safari and, when its store exists, one for Safari
// Technology Preview. It keeps the favicon stores, Safari's localized bar names and the
// title-to-URL cache that joins the tabs seen through accessibility to the addresses Safari
// reports over Apple events. The cache survives restarts in the user defaults.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridges/ASSFGlue/ASSFApplicationGlue.h"
#include "faviconstores/FaviconCache.h"
#include "overlay/IconDisplayManagerTitleIndex.h"
#include "platform/accessibility/AXUIElement.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/Geometry.h"

class NSRunningApplication;
class NSWindow;
class OverlayViewController;

// One tab as Safari's scripting interface reports it; nothing where the reply was not text.
struct TabTitleAndURL {
  std::optional<std::string> title;
  std::optional<std::string> url;

  friend bool operator==(const TabTitleAndURL&, const TabTitleAndURL&) = default;
};

class IconDisplayManager : public NSObject {
  struct Passkey {};

 public:
  using Ref = std::shared_ptr<IconDisplayManager>;

  // `init(identifier:tabBarStringLocalizations:favoritesBarStringLocalizations:faviconCaches:)`:
  // loads the persisted cache and arms the flush at termination. Never fails.
  static Ref init(std::string identifier, std::set<std::string> tabBarStringLocalizations,
                  std::set<std::string> favoritesBarStringLocalizations,
                  std::vector<std::shared_ptr<FaviconCache>> faviconCaches);

  IconDisplayManager(Passkey, std::string identifier,
                     std::set<std::string> tabBarStringLocalizations,
                     std::set<std::string> favoritesBarStringLocalizations,
                     std::vector<std::shared_ptr<FaviconCache>> faviconCaches);
  // Removes the notification registration and flushes the cache.
  ~IconDisplayManager() override;

  // "IconDisplayManager.cacheDisabled": when true the cache lives in memory only.
  static const std::string& cacheDisabledKey();
  // "IconDisplayManager.cache." + identifier.
  std::string cacheKey() const;

  // Replaces the in-memory cache with the stored dictionary when it has the right form.
  void readCacheFromDisk();
  // Stores the in-memory cache under `cacheKey()`, an empty one included.
  void flushCacheToDisk();

  // One tab refresh for this flavour: locates Safari's window and tab bar, places the overlay,
  // and then matches the tabs and places their icons (`placeTabIcons`).
  void refreshTabFavicons(const std::shared_ptr<OverlayViewController>& overlayViewController,
                          const std::shared_ptr<NSWindow>& window,
                          const std::shared_ptr<NSRunningApplication>& runningSafariApplication,
                          NSInteger logVerbosity, std::vector<std::string>& logMessages);

  // One Favorites-bar refresh, queued on the main queue by the tab refresh.
  void refreshBookmarkFavicons(const std::shared_ptr<OverlayViewController>& overlayViewController,
                               const std::vector<AXUIElementRef>& windowChildren,
                               const ASSFApplication::Ref& applescriptApp);

  // The tabs' titles and URLs over Apple events: two get events when the replies have the
  // expected shape, otherwise the per-window, per-tab road.
  std::vector<TabTitleAndURL> fetchTabTitlesAndURLs(const ASSFApplication::Ref& from,
                                                    bool activeWindowOnly);
  std::vector<TabTitleAndURL> fetchTabTitlesAndURLsFallback(const ASSFApplication::Ref& from,
                                                            bool activeWindowOnly);

  // The second half of a tab refresh, called by it alone: fetch, cache upkeep, matching and
  // icon placement.
  void placeTabIcons(const std::shared_ptr<OverlayViewController>& overlayViewController,
                     const std::shared_ptr<NSWindow>& window,
                     const ASSFApplication::Ref& applescriptApp,
                     const std::vector<AXUIElementRef>& tabs,
                     const std::vector<NSRect>& overlayWindowFrames, NSInteger logVerbosity,
                     std::vector<std::string>& logMessages);

  // Every window is fetched when the last such fetch is at least this old.
  static constexpr double fullSearchInterval = 10.0;
  // The cache may be pruned when the last prune is at least this old.
  static constexpr double cacheCleanInterval = 60.0;

  // Stored fields, in declaration order. The first four never change.
  const std::string identifier;
  const std::vector<std::shared_ptr<FaviconCache>> faviconCaches;
  const std::set<std::string> tabBarStringLocalizations;
  const std::set<std::string> favoritesBarStringLocalizations;
  TabTitleCache tabTitlesToURLs;
  std::optional<NSDate> lastCachePruneDate;
  std::optional<NSDate> lastFullSearchDate;

 private:
  // What the tab matching derives from `tabTitlesToURLs`, brought up to date when it changed.
  TabTitleIndex titleIndex_;
  // The value the last flush stored and the cache's entries version it was made from: a cache
  // that did not change since is stored as that same value again, which the defaults compare
  // at no cost.
  std::optional<PropertyList> flushedCache_;
  std::uint64_t flushedEntriesVersion_ = 0;
  // The last fetch merged into the cache and the cache's entries version after it: the same
  // fetch into the same cache changes nothing.
  std::vector<TabTitleAndURL> lastMerged_;
  std::optional<std::uint64_t> lastMergedEntriesVersion_;
};
