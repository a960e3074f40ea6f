/*
 * Reads the title and URL of Safari's tabs over Apple events, in window order and then tab order.
 * The fast path asks for all titles, then all URLs, and pairs them by position. When the replies'
 * shapes or counts disagree, it starts over in the fallback, which walks references and asks each
 * tab by itself.
 */
#include <utility>

#include "overlay/IconDisplayManager.h"

namespace {

std::optional<std::string> textOrNothing(const ASValue& item) {
  if (const auto* text = item.text()) return *text;
  return std::nullopt;
}

// Safari answers a property of every tab of every window with one list per window.
const ASList* listOfLists(const ASValue& reply) {
  // A flat list, such as one of plain strings, is refused as a whole; an empty outer list passes
  // and ends in an empty result.
  const auto* outer = reply.list();
  if (!outer) return nullptr;
  for (const auto& item : *outer)
    if (!item.list()) return nullptr;
  return outer;
}

std::optional<std::vector<ASSFReference::Ref>> listOfReferences(const ASValue& reply) {
  const auto* items = reply.list();
  if (!items) return std::nullopt;
  std::vector<ASSFReference::Ref> references;
  references.reserve(items->size());
  for (const auto& item : *items) {
    // One item that is no reference voids the whole list, so callers never get a partial one.
    auto reference = item.objectAs<ASSFReference>();
    if (!reference) return std::nullopt;
    references.push_back(std::move(reference));
  }
  return references;
}

}  // namespace

std::vector<TabTitleAndURL> IconDisplayManager::fetchTabTitlesAndURLs(
    const ASSFApplication::Ref& from, bool activeWindowOnly) {
  auto windows = from->windows();
  if (activeWindowOnly) windows = windows->at(1);
  if (!windows) return fetchTabTitlesAndURLsFallback(from, activeWindowOnly);

  // Two events whatever the number of tabs; any other reply shape takes the slow road.
  const ASValue titlesReply = windows->tabs()->name()->getItem();
  const auto* titles = listOfLists(titlesReply);
  if (!titles) return fetchTabTitlesAndURLsFallback(from, activeWindowOnly);
  const ASValue urlsReply = windows->tabs()->URL()->getItem();
  const auto* urls = listOfLists(urlsReply);
  // The two replies come from separate events, so windows may open or close between them; equal
  // counts also keep the index into `urls` in range.
  if (!urls || urls->size() != titles->size())
    return fetchTabTitlesAndURLsFallback(from, activeWindowOnly);

  std::vector<TabTitleAndURL> pairs;
  for (std::size_t window = 0; window < titles->size(); ++window) {
    // Dereferenced unchecked because `listOfLists` has established that every item is a list.
    const auto& windowTitles = *(*titles)[window].list();
    const auto& windowURLs = *(*urls)[window].list();
    // Titles and addresses that do not line up cannot be paired by position.
    if (windowTitles.size() != windowURLs.size())
      return fetchTabTitlesAndURLsFallback(from, activeWindowOnly);
    // Titles [[A, B], [C]] with URLs [[a, b], [c]] give A-a, B-b, C-c.
    for (std::size_t tab = 0; tab < windowTitles.size(); ++tab)
      pairs.push_back({textOrNothing(windowTitles[tab]), textOrNothing(windowURLs[tab])});
  }
  return pairs;
}

std::vector<TabTitleAndURL> IconDisplayManager::fetchTabTitlesAndURLsFallback(
    const ASSFApplication::Ref& from, bool activeWindowOnly) {
  std::vector<ASSFReference::Ref> windowList;
  if (activeWindowOnly) {
    // Window 1 is taken on trust; its tabs' reply shows whether it exists.
    if (auto front = from->windows()->at(1)) windowList.push_back(std::move(front));
  } else {
    auto windows = listOfReferences(from->windows()->getItem());
    if (!windows) return {};
    windowList = std::move(*windows);
  }

  std::vector<ASSFReference::Ref> tabs;
  for (const auto& window : windowList) {
    // Two windows of three tabs cost 1 + 2 + 12 = 15 events here.
    auto windowTabs = listOfReferences(window->tabs()->getItem());
    // An unusable reply loses only this window's tabs.
    if (!windowTabs) continue;
    tabs.insert(tabs.end(), windowTabs->begin(), windowTabs->end());
  }

  std::vector<TabTitleAndURL> pairs;
  pairs.reserve(tabs.size());
  for (const auto& tab : tabs) {
    // A tab without a readable title or URL still gets its pair, with that half empty.
    auto title = textOrNothing(tab->name()->getItem());
    auto url = textOrNothing(tab->URL()->getItem());
    pairs.push_back({std::move(title), std::move(url)});
  }
  return pairs;
}
