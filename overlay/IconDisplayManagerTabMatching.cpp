/*
 * Turns a fetch of Safari's tab titles and addresses into icons on the overlay. placeTabIcons
 * chooses between the active window and every window, prunes the title-to-URL cache when due,
 * merges the fetch into it, and then matches each accessibility tab's label against the cached
 * titles to get an address for the favicon stores. Because labels are matched against the cache
 * and not the fetch, a tab whose title came in an earlier refresh can still get its icon. The
 * cache, its dates and the last merge live in the manager between calls.
 */
#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "bridges/UIElementUtilities.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/DoubleDescription.h"
#include "platform/foundation/MediaTime.h"
#include "platform/graphics/NSImage.h"
#include "platform/graphics/RectDescription.h"

namespace {

// Above this many entries the cache may be pruned; a pruned cache this large is given up.
constexpr std::size_t kPruneThreshold = 50;
constexpr std::size_t kCacheCap = 10000;
constexpr double kNarrowSelectedTabWidth = 123.0;
// Narrower tabs get no icon; a width of exactly 80 still does.
constexpr double kMinimumTabWidth = 80.0;
constexpr double kIconInset = 4.0;
constexpr double kDynamicIconInset = 6.0;
constexpr double kIconLift = 3.0;
constexpr double kIconSize = 16.0;

const char* const kDynamicIconXOffsetEnabledKey = "dynamicIconXOffsetEnabled";

struct TabRecord {
  AXUIElementRef axElement;
  NSRect frame;
  bool active;
};

std::string mediaTime() { return doubleDescription(CACurrentMediaTime()); }

// A Boolean, or a number that is 0 or 1, as accessibility hands out truth values.
std::optional<bool> truthValue(const std::optional<AXAttributeValue>& value) {
  if (!value) return std::nullopt;
  if (auto boolean = value->asBoolean()) return boolean;
  // A number such as 2 gives nothing rather than false, so the caller leaves the element out
  // instead of taking it for an inactive tab.
  if (auto number = value->asNumber()) {
    if (*number == 0) return false;
    if (*number == 1) return true;
  }
  return std::nullopt;
}

// Whether an element over the tab bar holds either horizontal edge of the icon.
bool isCovered(const NSRect& icon, const std::vector<NSRect>& overlayWindowFrames) {
  // Only horizontal spans are compared, and touching is not covering. For an icon from 204 to 220,
  // a frame from 210 to 400 holds the right edge and covers it, while one that starts at 220 or
  // ends at 204 does not.
  const double left = CGRectGetMinX(icon), right = CGRectGetMaxX(icon);
  return std::any_of(overlayWindowFrames.begin(), overlayWindowFrames.end(), [&](const NSRect& f) {
    const bool holdsRight = CGRectGetMinX(f) < right && CGRectGetMaxX(f) >= right;
    const bool holdsLeft = CGRectGetMinX(f) <= left && CGRectGetMaxX(f) > left;
    return holdsRight || holdsLeft;
  });
}

}  // namespace

void IconDisplayManager::placeTabIcons(
    const std::shared_ptr<OverlayViewController>& overlayViewController,
    const std::shared_ptr<NSWindow>& window, const ASSFApplication::Ref& applescriptApp,
    const std::vector<AXUIElementRef>& tabs, const std::vector<NSRect>& overlayWindowFrames,
    NSInteger logVerbosity, std::vector<std::string>& logMessages) {
  // Fetch: every window only now and then, since the slow road costs two events per tab.
  const NSDate now = NSDate::date();
  // Not due on the first refresh, when no date is set yet; that refresh only starts the clock
  // further down. Exactly 50 entries are still left alone.
  const bool pruneDue = lastCachePruneDate &&
                        now.timeIntervalSinceDate(*lastCachePruneDate) >= cacheCleanInterval &&
                        tabTitlesToURLs.size() > kPruneThreshold;
  // A due prune forces the full fetch even if the last one was a moment ago.
  const bool fullSearchDue = pruneDue || !lastFullSearchDate ||
                             now.timeIntervalSinceDate(*lastFullSearchDate) >= fullSearchInterval;
  const auto fetched = fetchTabTitlesAndURLs(applescriptApp, !fullSearchDue);
  if (fullSearchDue) lastFullSearchDate = now;

  // Cache upkeep. A prune needs the titles of every window, or it would drop live entries. The
  // few open titles are looked up in the cache, so its many titles need not be hashed.
  bool fetchedAnyTitle = false;
  // Holds addresses of entries inside the cache, so the cache must not change between this lookup
  // and the erase. The URL views likewise point into `fetched`, which outlives them.
  std::unordered_set<const TabTitleCache::value_type*> titleOpen;
  std::unordered_set<std::string_view> fetchedURLs;
  if (pruneDue) {
    for (const auto& pair : fetched) {
      if (pair.title) fetchedAnyTitle = true;
      if (pair.title && !pair.title->empty())
        if (auto at = tabTitlesToURLs.entries().find(*pair.title); at != tabTitlesToURLs.end())
          titleOpen.insert(&*at);
      if (pair.url) fetchedURLs.insert(*pair.url);
    }
  }
  if (pruneDue && fetchedAnyTitle) {
    logMessages.push_back("cleaning the cache");
    // An entry stays if either its title or its URL is open. With A→u1, B→u2 and C→u3 cached, and
    // a fetch of title A without a URL plus title D at u2, A stays by title, B stays by URL and C
    // goes.
    tabTitlesToURLs.eraseIf([&](const auto& entry) {
      const bool urlOpen = !entry.second.empty() && fetchedURLs.contains(entry.second);
      return !titleOpen.contains(&entry) && !urlOpen;
    });
    if (tabTitlesToURLs.size() >= kCacheCap) tabTitlesToURLs.clear();
    flushCacheToDisk();
    // Moved only after a real prune. If the fetch brought no title at all, the old date stands and
    // the next refresh tries again.
    lastCachePruneDate = now;
  } else if (!lastCachePruneDate) {
    lastCachePruneDate = now;
  }
  // Both tests are needed: an unchanged fetch must still be merged again if the cache was altered
  // since, for instance by the prune above.
  if (fetched != lastMerged_ || lastMergedEntriesVersion_ != tabTitlesToURLs.entriesVersion()) {
    for (const auto& pair : fetched)
      if (pair.title && pair.url) tabTitlesToURLs.set(*pair.title, *pair.url);
    lastMerged_ = fetched;
    // Taken after the merge, since the merge itself can move the version; an earlier value would
    // make the next refresh merge the same fetch again.
    lastMergedEntriesVersion_ = tabTitlesToURLs.entriesVersion();
  }
  logMessages.push_back("refreshTabFavicons fetched " + std::to_string(fetched.size()) +
                        " tab titles, " + std::to_string(tabTitlesToURLs.size()) + " non-nil " +
                        mediaTime());

  // Tab states.
  std::vector<TabRecord> records;
  for (const auto& tab : tabs) {
    auto active = truthValue(UIElementUtilities::valueOfAttribute("AXValue", tab));
    if (!active) continue;
    records.push_back({tab, UIElementUtilities::frameOfUIElement(tab), *active});
  }
  logMessages.push_back("refreshTabFavicons fetched active state for " +
                        std::to_string(records.size()) + " Accessibility tabs " + mediaTime());

  double selectedEdge = std::numeric_limits<double>::max();
  bool dynamicInset = false;
  auto selected = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.active; });
  if (selected != records.end()) {
    // The first active record counts as the selected tab. The narrow-width test looks at this tab
    // alone, not at the tabs that get the wider inset.
    selectedEdge = CGRectGetMinX(selected->frame);
    dynamicInset = CGRectGetWidth(selected->frame) <= kNarrowSelectedTabWidth &&
                   NSUserDefaults::standardUserDefaults().boolForKey(kDynamicIconXOffsetEnabledKey);
  }

  const bool verbose = logVerbosity >= 2;
  std::size_t drawn = 0;
  for (const auto& record : records) {
    const double width = CGRectGetWidth(record.frame);
    if (verbose) logMessages.push_back("refreshTabFavicons inspecting tab: width = " + doubleDescription(width));
    if (width < kMinimumTabWidth) continue;

    auto description = UIElementUtilities::valueOfAttribute(NSAccessibilityDescriptionAttribute,
                                                            record.axElement);
    if (!description || !description->asText()) continue;
    const std::string& label = *description->asText();
    if (verbose) logMessages.push_back("refreshTabFavicons inspecting tab: label = '" + label + "'");

    const double left = CGRectGetMinX(record.frame);
    // The comparison is strict, so the selected tab keeps the normal inset. With the setting on
    // and a selected tab at 200 that is 120 wide, a tab at 320 gets its icon at 326, the selected
    // one at 204 and a tab at 80 at 84.
    const double inset = dynamicInset && left > selectedEdge ? kDynamicIconInset : kIconInset;
    const NSRect target = CGRectMake(left + inset, CGRectGetMinY(record.frame) + kIconLift,
                                     kIconSize, kIconSize);
    if (verbose) logMessages.push_back("refreshTabFavicons targetRectOnScreen = " + rectDescription(target));

    if (isCovered(target, overlayWindowFrames)) {
      if (verbose) logMessages.push_back("refreshTabFavicons tab obscured by overlay window");
      continue;
    }

    // The shortest cached title that contains the label wins.
    titleIndex_.update(tabTitlesToURLs);
    // The loop leaves the cache alone, so one update serves all its rounds; doing it here spares
    // the work when no tab gets this far.
    const auto* match = titleIndex_.shortestTitleContaining(label);
    if (!match) continue;
    const std::string& url = match->second;
    if (verbose) logMessages.push_back("refreshTabFavicons inspecting tab: urlString = '" + url + "'");

    std::shared_ptr<NSImage> image;
    // Stores are asked in their given order and the first icon wins. The false marks the address
    // as not yet escaped, unlike the key the Favorites refresh builds.
    for (const auto& store : faviconCaches)
      if ((image = store->iconForURL(url, false))) break;
    if (!image) continue;
    if (verbose) logMessages.push_back("refreshTabFavicons inspecting tab: image = " + image->description());

    ++drawn;
    auto& pool = overlayViewController->tabImageViewCache;
    std::shared_ptr<NSImageView> imageView;
    if (pool.empty()) {
      imageView = std::make_shared<NSImageView>();
    } else {
      imageView = std::move(pool.back());
      pool.pop_back();
    }
    // The target is in screen coordinates, so the overlay window must already have its new frame,
    // which refreshTabFavicons sets before calling here. Frame and image are both set each time
    // because a pooled view may still carry those of another tab.
    imageView->setFrame(window->convertRectFromScreen(target));
    imageView->setImage(std::move(image));
    // Without a container the view is dropped; the icon still counts as drawn.
    if (auto container = overlayViewController->tabIconContainer()) container->addSubview(imageView);
  }

  logMessages.push_back("refreshTabFavicons end with " + std::to_string(drawn) +
                        " tab icons drawn " + mediaTime());
}
