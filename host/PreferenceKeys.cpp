/*
 * Finds preference keys in a scene that are missing from a fixed table of known keys and words a
 * note for each. `unreadPreferenceNotes` passes the initial defaults and then the timeline's
 * `setDefault` actions to `note`, which looks the key up and, failing that, picks the nearest
 * known key by edit distance. Notes do not stop the scene.
 */
#include "host/PreferenceKeys.h"

#include <algorithm>
#include <numeric>

#include "app/AppDelegate.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"

namespace host {

const std::vector<PreferenceKey>& applicationPreferenceKeys() {
  // The application's own constants where it exposes them; the test of this list checks it
  // against what a run of the application reads.
  static const std::vector<PreferenceKey> keys = {
      {"logVerbosity", "integer"},
      {tabFaviconsDisabledKey, "Boolean"},
      {bookmarkFaviconsEnabledKey, "Boolean"},
      {"dynamicIconXOffsetEnabled", "Boolean"},
      {IconDisplayManager::cacheDisabledKey(), "Boolean"},
      {"IconDisplayManager.cache." + safariBundleIdentifier, "dictionary"},
      {"IconDisplayManager.cache." + safariTechnologyPreviewBundleIdentifier, "dictionary"},
      {AppDelegate::reportingDisabledKey, "Boolean"},
      {AppDelegate::firstLaunchDateKey, "date"},
      {AppDelegate::numberOfLaunchesKey, "integer"},
      {AppDelegate::newsletterDialogDismissedKey, "Boolean"},
      {"UpdateCheckerAutomaticChecks", "Boolean"},
  };
  // Built once, on the first call, so pointers and references into it stay good for later callers.
  return keys;
}

namespace {

// Edits (insert, remove, replace one character) between two keys.
std::size_t distance(std::string_view a, std::string_view b) {
  // One row of the edit-distance table is kept. `row[j]` holds the cost of turning the part of `a`
  // read so far into the first j characters of `b`, so it starts as 0, 1, 2 and so on.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before being overwritten: it is the diagonal neighbour for the next column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> note(const Scene& scene, const std::string& field, const std::string& key) {
  const auto& keys = applicationPreferenceKeys();
  if (std::any_of(keys.begin(), keys.end(), [&](const PreferenceKey& k) { return k.name == key; })) return std::nullopt;
  std::string text = scene.file.string() + ": " + field + ": \"" + key + "\" is no key the application reads";
  const PreferenceKey* nearest = nullptr;
  std::size_t best = 4;  // more edits than this is another word, not a misspelling
  for (const auto& k : keys) {
    // The strict comparison allows up to three edits and keeps the earlier key on a tie.
    // "logVerbosty" is one insertion from "logVerbosity", so that key is suggested.
    if (std::size_t d = distance(key, k.name); d < best) {
      best = d;
      nearest = &k;
    }
  }
  if (nearest) text += " (did you mean \"" + std::string(nearest->name) + "\"?)";
  return text + "; it is written all the same";
}

}  // namespace

std::vector<std::string> unreadPreferenceNotes(const Scene& scene) {
  std::vector<std::string> notes;
  for (const auto& [key, value] : scene.defaults) {
    if (auto text = note(scene, "defaults." + key, key)) notes.push_back(*text);
  }
  for (const auto& action : scene.timeline) {
    if (action.kind != ActionKind::setDefault) continue;
    // Actions are noted one by one, so a key misspelt in two actions gives two notes, each with
    // its own field.
    if (auto text = note(scene, action.field + ".key", action.key)) notes.push_back(*text);
  }
  return notes;
}

}  // namespace host
