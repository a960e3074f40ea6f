/*
 * Compares the host's list of preference keys with the keys a simulated run looks up, and pins the
 * notes given for keys outside that list. The first test needs its steps in order: build the Mac
 * from a parsed scene, install the bundle, launch, play the timeline, and only then ask the
 * defaults which keys were read. The second test needs no simulated Mac, since the notes come from
 * the parsed scene alone.
 */
#include "host/PreferenceKeys.h"

#include <gtest/gtest.h>

#include <set>

#include "host/Timeline.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/sim/ApplicationBundle.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

host::Scene sceneOf(const std::string& text) {
  auto result = host::parseScene(text, "scene.json");
  // EXPECT lets the function go on, as ASSERT cannot stand in one that returns a value; on a scene
  // error the std::get below then throws and ends the test.
  EXPECT_TRUE(std::holds_alternative<host::Scene>(result)) << std::get<host::SceneError>(result).text();
  return std::get<host::Scene>(result);
}

class PreferenceKeysTest : public testing_support::SimulatedMacTest {};

// The host's list is what the application reads: a run over both browsers with their stores, a
// narrow selected tab, and the preferences window reads every listed key and no other.
TEST_F(PreferenceKeysTest, TheListedKeysAreTheOnesTheApplicationReads) {
  host::Scene scene = sceneOf(R"({
    "browsers": [
      {"bundleIdentifier": "com.apple.Safari",
       "stores": {"safari11": [{"url": "https://www.example.com/", "icon": {"color": "#d33"}}]},
       "windows": [{"frame": [100, 60, 800, 600], "favorites": [{"title": "E", "help": "https://www.example.com/"}],
                    "tabs": [{"title": "Example", "url": "https://www.example.com/", "pinned": true, "selected": true},
                             {"title": "Other"}]}]},
      {"bundleIdentifier": "com.apple.SafariTechnologyPreview",
       "stores": {"safari11": [{"url": "https://www.example.com/", "icon": {"color": "#d33"}}]},
       "windows": [{"frame": [200, 60, 800, 600], "tabs": [{"title": "Preview"}]}]}],
    "defaults": {"bookmarkFaviconsEnabled": true, "logVerbosity": 3},
    "timeline": [
      {"at": 1, "do": "activate", "bundleIdentifier": "com.apple.SafariTechnologyPreview"},
      {"at": 2, "do": "activate", "bundleIdentifier": "com.apple.Safari"},
      {"at": 3, "do": "openApplication"}],
    "until": 5})");
  host::SceneWorld world(scene, mac());
  ASSERT_EQ(host::buildMac(world), "");
  ASSERT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
  host::launchApplication(world);
  ASSERT_EQ(host::runTimeline(world, scene.until, "/nonexistent"), "");
  const auto read = NSUserDefaults::standardUserDefaults().keysRead();

  // Sets drop order and repeats, so the comparison fails both for a key read but not listed and
  // for one listed but not read.
  std::set<std::string> listed;
  for (const auto& key : host::applicationPreferenceKeys()) listed.insert(std::string(key.name));
  EXPECT_EQ(std::set<std::string>(read.begin(), read.end()), listed);
}

TEST(PreferenceKeyNotes, AKeyTheApplicationNeverReadsIsNotedWithTheNearestKnownOne) {
  host::Scene scene = sceneOf(R"({
    "defaults": {"bookmarkFaviconsEnabled": true, "bookmarkFaviconEnabled": true, "colour": "red"},
    "timeline": [{"at": 1, "do": "setDefault", "key": "logVerbosity", "value": 2},
                 {"at": 2, "do": "setDefault", "key": "tabFavIconsDisabled", "value": null}]})");
  // Defaults come first, then the timeline, whose index counts from 0 and includes the known
  // logVerbosity at timeline[0]. A missing letter or a different capital is near enough for a
  // suggestion, while colour gets none. A null value, which removes a key, is noted too.
  EXPECT_EQ(host::unreadPreferenceNotes(scene),
            (std::vector<std::string>{
                "scene.json: defaults.bookmarkFaviconEnabled: \"bookmarkFaviconEnabled\" is no key the application "
                "reads (did you mean \"bookmarkFaviconsEnabled\"?); it is written all the same",
                "scene.json: defaults.colour: \"colour\" is no key the application reads; it is written all the same",
                "scene.json: timeline[1].key: \"tabFavIconsDisabled\" is no key the application reads (did you mean "
                "\"tabFaviconsDisabled\"?); it is written all the same"}));
  EXPECT_TRUE(host::unreadPreferenceNotes(sceneOf(R"({"defaults": {"logVerbosity": 1}})")).empty());
}

}  // namespace
