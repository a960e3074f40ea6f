/*
 * Pins how a JSON scene text becomes a Scene and how a faulty one is refused. Good scenes given as
 * text go through the parsed helper, which turns an error into a test failure, while a scene with
 * an icon file beside it goes through readScene. The table of malformed scenes goes through
 * runHost, so that the exit status, the single line on standard error and the absent output folder
 * are checked as a user would see them. Errors carry the path of the field as written in the
 * scene, such as timeline[0].window. The tests near the end cover the names by which a scene may
 * address interface controls, and the scene text that the host ships.
 */
#include "host/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/Host.h"
#include "tests/support/SimulatedMac.h"

namespace {

using host::ActionKind;
using host::Scene;
using host::SceneError;

// Returns an empty Scene after an error instead of throwing, so the caller's own checks still run
// after the parser's text is reported. ADD_FAILURE is used because the fatal macros return without
// a value and so cannot stand in a function with a result.
Scene parsed(const std::string& text) {
  auto result = host::parseScene(text, "scene.json");
  if (auto* error = std::get_if<SceneError>(&result)) {
    ADD_FAILURE() << error->text();
    return {};
  }
  return std::get<Scene>(result);
}

TEST(SceneReading, AnEmptySceneTakesEveryDefault) {
  Scene scene = parsed("{}");
  EXPECT_EQ(scene.mac.os.major, 10);
  EXPECT_EQ(scene.mac.os.minor, 13);
  EXPECT_EQ(scene.mac.os.patch, 6);
  ASSERT_EQ(scene.mac.screens.size(), 1u);
  EXPECT_EQ(scene.mac.screens[0].size.width, 1440);
  EXPECT_EQ(scene.mac.screens[0].size.height, 900);
  EXPECT_EQ(scene.mac.languages, std::vector<std::string>{"en-US"});
  EXPECT_TRUE(scene.mac.accessibilityTrusted);
  // Safari's English bar names.
  ASSERT_EQ(scene.mac.safariLocalizations.size(), 1u);
  const auto& english = scene.mac.safariLocalizations.at("en");
  EXPECT_EQ(english.tabBar, std::vector<std::string>{"Tab bar, %lu tabs"});
  EXPECT_EQ(english.favoritesBar, "Favorites bar");
  EXPECT_EQ(scene.mac.clock, 1767603600.0);  // 2026-01-05T09:00:00Z
  EXPECT_TRUE(scene.defaults.empty());
  EXPECT_TRUE(scene.browsers.empty());
  // With no browser running, Finder is in front.
  EXPECT_EQ(scene.frontmost, "com.apple.finder");
  EXPECT_TRUE(scene.timeline.empty());
  EXPECT_EQ(scene.until, 10.0);
}

// Three cases: an absent safariLocalizations gives the English default, an empty object gives no
// localization at all, and a given one stands alone. The French entry names only its favorites
// bar, so its tabBar stays empty and is not filled from the English names.
TEST(SceneReading, GivenLocalizationsReplaceTheEnglishOnes) {
  EXPECT_EQ(parsed(R"({"mac": {"os": "10.13.6"}})").mac.safariLocalizations.count("en"), 1u);
  EXPECT_TRUE(parsed(R"({"mac": {"safariLocalizations": {}}})").mac.safariLocalizations.empty());
  const auto french = parsed(R"({"mac": {"safariLocalizations": {"fr": {"favoritesBar": "Barre des favoris"}}}})");
  ASSERT_EQ(french.mac.safariLocalizations.size(), 1u);
  EXPECT_EQ(french.mac.safariLocalizations.at("fr").favoritesBar, "Barre des favoris");
  EXPECT_TRUE(french.mac.safariLocalizations.at("fr").tabBar.empty());
}

TEST(SceneReading, ABrowserTakesItsDefaultsAndIsFrontmostWhenRunning) {
  Scene scene = parsed(R"({
    "mac": {"os": "10.14", "clock": "2026-12-01T10:00:00Z"},
    "browsers": [
      {"bundleIdentifier": "com.apple.SafariTechnologyPreview", "running": false},
      {"bundleIdentifier": "com.apple.Safari",
       "windows": [{"frame": [1, 2, 3, 4], "tabs": [{"title": "A"}, {"title": "B", "pinned": true, "label": "b"}]}]}
    ]})");
  EXPECT_EQ(scene.mac.os.minor, 14);
  // A version of two parts gets patch 0; the 6 of the default 10.13.6 does not carry over.
  EXPECT_EQ(scene.mac.os.patch, 0);
  EXPECT_EQ(scene.mac.clock, 1796119200.0);
  ASSERT_EQ(scene.browsers.size(), 2u);
  const auto& safari = scene.browsers[1];
  EXPECT_EQ(safari.version, "11.1.2");
  EXPECT_TRUE(safari.running);
  EXPECT_FALSE(safari.safari11);
  EXPECT_FALSE(safari.safari10);
  EXPECT_EQ(safari.scripting, sim::SafariScripting::ok);
  EXPECT_TRUE(scene.browsers[0].windows.empty());
  ASSERT_EQ(safari.windows.size(), 1u);
  const auto& window = safari.windows[0];
  EXPECT_EQ(window.frame.origin.x, 1);
  EXPECT_EQ(window.frame.size.height, 4);
  EXPECT_FALSE(window.fullScreen);
  ASSERT_EQ(window.tabs.size(), 2u);
  EXPECT_FALSE(window.tabs[0].url);
  EXPECT_FALSE(window.tabs[0].pinned);
  EXPECT_TRUE(window.tabs[1].pinned);
  EXPECT_EQ(window.tabs[1].label, "b");
  // The first browser that runs is in front, not the first one listed.
  EXPECT_EQ(scene.frontmost, "com.apple.Safari");
}

TEST(SceneReading, DefaultsKeepTheirPropertyListTypes) {
  Scene scene = parsed(R"({"defaults": {
    "count": 3, "ratio": 0.25, "whole": 2.0, "on": true, "name": "Alex",
    "since": {"date": "2026-12-01T10:00:00Z"}, "blob": {"data": "AAEC/w=="},
    "list": [1, "two"], "nested": {"date": 1, "other": 2}}})");
  const auto& d = scene.defaults;
  ASSERT_EQ(d.size(), 9u);
  // Types are checked beside values, because an integer and a real of equal value are different
  // property list entries.
  EXPECT_EQ(d.at("count").type(), PropertyList::Type::integer);
  EXPECT_EQ(d.at("count").integer(), 3);
  EXPECT_EQ(d.at("ratio").real(), 0.25);
  // A number written with a fraction is a real even when the fraction is zero.
  EXPECT_EQ(d.at("whole").type(), PropertyList::Type::real);
  EXPECT_EQ(d.at("on").boolean(), true);
  EXPECT_EQ(*d.at("name").string(), "Alex");
  ASSERT_TRUE(d.at("since").date());
  EXPECT_EQ(d.at("since").date()->timeIntervalSince1970(), 1796119200.0);
  ASSERT_TRUE(d.at("blob").data());
  // AAEC decodes to 00 01 02 and /w== to the single byte ff, the two padding signs standing for
  // the two bytes the last group lacks.
  EXPECT_EQ(*d.at("blob").data(), (NSData{0x00, 0x01, 0x02, 0xff}));
  // Line breaks and blanks inside base64 are skipped, as property list files write it.
  Scene wrapped = parsed(R"({"defaults": {"blob": {"data": "AAEC\n/w==\n"}, "none": {"data": ""}}})");
  // In the raw string \n is JSON's escape, so the parsed text does hold a line break after AAEC
  // and another at the end.
  EXPECT_EQ(*wrapped.defaults.at("blob").data(), (NSData{0x00, 0x01, 0x02, 0xff}));
  EXPECT_EQ(*wrapped.defaults.at("none").data(), NSData{});
  ASSERT_TRUE(d.at("list").array());
  EXPECT_EQ(d.at("list").array()->at(0).type(), PropertyList::Type::integer);
  EXPECT_EQ(d.at("list").array()->at(1).type(), PropertyList::Type::string);
  // Only an object with the one key "date" is a date.
  ASSERT_TRUE(d.at("nested").dictionary());
  EXPECT_EQ(d.at("nested").dictionary()->at("date").integer(), 1);
}

TEST(SceneReading, ADomainWhoseOneKeyIsDateIsNoDate) {
  // The one-key rule for dates applies to values inside defaults, not to the defaults object
  // itself, whose keys are preference names. Here date is a preference with a text value, even
  // though the text would read as a valid time.
  Scene scene = parsed(R"({"defaults": {"date": "2026-12-01T10:00:00Z"}})");
  ASSERT_EQ(scene.defaults.size(), 1u);
  EXPECT_EQ(*scene.defaults.at("date").string(), "2026-12-01T10:00:00Z");
}

TEST(SceneReading, TheTimelineRunsByTimeAndWindowActionsGoToTheFirstBrowser) {
  Scene scene = parsed(R"({
    "browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
    "timeline": [
      {"at": 2, "do": "snapshot", "name": "late"},
      {"at": 1, "do": "selectTab", "window": 0, "tab": 0},
      {"at": 2, "do": "setDefault", "key": "logVerbosity", "value": null},
      {"at": 0, "do": "moveWindow", "window": 0, "to": [5, 6]},
      {"at": 1, "do": "click", "point": [10, 20], "button": "right"}
    ]})");
  ASSERT_EQ(scene.timeline.size(), 5u);
  std::vector<std::string> order;
  for (const auto& a : scene.timeline) order.push_back(a.field);
  // Sorted by time, with ties in the order written: time 0 is entry 3, time 1 entries 1 and 4,
  // time 2 entries 0 and 2. The field keeps the index from the scene text, so a message about a
  // sorted action still points at the right entry.
  EXPECT_EQ(order, (std::vector<std::string>{"timeline[3]", "timeline[1]", "timeline[4]", "timeline[0]",
                                             "timeline[2]"}));
  // The move names no bundle identifier, so it is bound to the first browser of the scene.
  EXPECT_EQ(scene.timeline[0].browser, "com.apple.Safari");
  ASSERT_TRUE(scene.timeline[0].origin);
  EXPECT_EQ(scene.timeline[0].origin->x, 5);
  EXPECT_EQ(scene.timeline[2].mouseButton, sim::MouseButton::right);
  EXPECT_EQ(scene.timeline[4].kind, ActionKind::setDefault);
  EXPECT_FALSE(scene.timeline[4].value);  // null removes the key
}

// A scene the host cannot use ends it with status 2 and one line that names the file and the
// field, before anything is written.
struct Malformed {
  // Shown by PrintTo and, stripped to letters and digits, used as the test's name, so it must stay
  // unique in that form.
  const char* name;
  const char* scene;
  const char* field;    // empty: no field (the text is no JSON)
  const char* message;  // a part of the message
};

// Indexes in field paths count from 0 in the order written, while windows, tabs and running
// browsers are judged by the state at the action's time. In "window closed before" the selectTab
// written first runs at 2, after the close at 1, so timeline[0] is at fault. In "tab closed
// before" closing tab 0 of two leaves one, so tab 1 is gone. A window given without tabs counts as
// having one, hence a new tab goes at 0 to 1. The long run of zeros is one number split over
// adjacent literals.
const Malformed kMalformed[] = {
    {"not JSON", R"({"until": })", "", "not valid JSON"},
    {"not an object", R"([])", "(scene)", "must be an object"},
    {"unknown top-level field", R"({"untill": 3})", "untill", "is not a known field"},
    {"unknown action", R"({"timeline": [{"at": 1, "do": "dance"}]})", "timeline[0].do", "\"dance\" is no timeline action"},
    {"field the action does not take", R"({"timeline": [{"at": 1, "do": "snapshot", "name": "a", "window": 0}]})",
     "timeline[0].window", "is not a known field"},
    {"missing time", R"({"timeline": [{"do": "grantAccessibility"}]})", "timeline[0].at", "is missing"},
    {"negative time", R"({"timeline": [{"at": -1, "do": "grantAccessibility"}]})", "timeline[0].at", "negative"},
    {"unknown scripting answer",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "scripting": "maybe"}]})", "browsers[0].scripting",
     "\"maybe\""},
    {"unknown mouse button",
     R"({"timeline": [{"at": 0, "do": "click", "point": [1, 2], "button": "middle"}]})", "timeline[0].button",
     "\"middle\""},
    {"unknown browser", R"({"browsers": [{"bundleIdentifier": "org.mozilla.firefox"}]})",
     "browsers[0].bundleIdentifier", "\"org.mozilla.firefox\""},
    {"browser given twice",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari"}, {"bundleIdentifier": "com.apple.Safari"}]})",
     "browsers[1].bundleIdentifier", "twice"},
    {"frontmost names nothing", R"({"frontmost": "com.apple.Safari"})", "frontmost", "no browser of the scene"},
    {"rectangle of three numbers",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 10]}]}]})",
     "browsers[0].windows[0].frame", "[x, y, width, height]"},
    {"window index out of range",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
         "timeline": [{"at": 1, "do": "focusWindow", "window": 1}]})",
     "timeline[0].window", "window 1 of \"com.apple.Safari\" does not exist"},
    {"window closed before",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
         "timeline": [{"at": 2, "do": "selectTab", "window": 0, "tab": 0},
                      {"at": 1, "do": "closeWindow", "window": 0}]})",
     "timeline[0].window", "does not exist then"},
    {"tab closed before",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari",
                       "windows": [{"frame": [0, 0, 800, 600], "tabs": [{"title": "a"}, {"title": "b"}]}]}],
         "timeline": [{"at": 1, "do": "closeTab", "window": 0, "tab": 0},
                      {"at": 2, "do": "setTitle", "window": 0, "tab": 1, "title": "c"}]})",
     "timeline[1].tab", "tab 1 does not exist then"},
    {"browser not running",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "running": false, "windows": [{"frame": [0, 0, 8, 6]}]}],
         "timeline": [{"at": 1, "do": "focusWindow", "window": 0}]})",
     "timeline[0].window", "is not running then"},
    {"window action for a browser the scene lacks",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
         "timeline": [{"at": 1, "do": "focusWindow", "window": 0,
                       "bundleIdentifier": "com.apple.SafariTechnologyPreview"}]})",
     "timeline[0].bundleIdentifier", "no browser of the scene"},
    {"window action without any browser", R"({"timeline": [{"at": 1, "do": "closeWindow", "window": 0}]})",
     "timeline[0].do", "the scene has none"},
    {"window opened while its browser is quit",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari"}],
         "timeline": [{"at": 1, "do": "quit", "bundleIdentifier": "com.apple.Safari"},
                      {"at": 2, "do": "openWindow", "frame": [0, 0, 8, 6]}]})",
     "timeline[1].do", "is not running then"},
    {"new tab past the end",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
         "timeline": [{"at": 1, "do": "openTab", "window": 0, "title": "t", "index": 2}]})",
     "timeline[0].index", "a new one goes at 0 to 1"},
    {"window moved both by and to",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
         "timeline": [{"at": 1, "do": "moveWindow", "window": 0, "by": [1, 1], "to": [2, 2]}]})",
     "timeline[0]", "exactly one of"},
    {"unknown field of a tab",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari",
                       "windows": [{"frame": [0, 0, 800, 600], "tabs": [{"title": "a", "titel": "b"}]}]}]})",
     "browsers[0].windows[0].tabs[0].titel", "is not a known field"},
    {"toolbar button out of range",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 800, 600]}]}],
         "timeline": [{"at": 1, "do": "showPopover", "window": 0, "button": 6, "frame": [0, 0, 1, 1]}]})",
     "timeline[0].button", "the toolbar has 6 buttons"},
    {"missing icon file",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari",
                       "stores": {"safari11": [{"url": "https://a/", "icon": {"file": "icons/none.ico"}}]}}]})",
     "browsers[0].stores.safari11[0].icon.file", "icons/none.ico cannot be read (no such file)"},
    {"Safari 10 store for the Technology Preview",
     R"({"browsers": [{"bundleIdentifier": "com.apple.SafariTechnologyPreview", "stores": {"safari10": []}}]})",
     "browsers[0].stores.safari10", "no Safari 10 store"},
    {"page twice in a store",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "stores": {"safari11": [
         {"url": "https://a/", "icon": {"color": "#fff"}}, {"url": "https://a/", "icon": {"color": "#000"}}]}}]})",
     "browsers[0].stores.safari11[1].url", "twice"},
    {"bad colour",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "stores": {"safari11": [
         {"url": "https://a/", "icon": {"color": "red"}}]}}]})",
     "browsers[0].stores.safari11[0].icon.color", "\"red\""},
    {"bad date", R"({"defaults": {"since": {"date": "yesterday"}}})", "defaults.since.date", "ISO 8601"},
    {"date a property list cannot hold", R"({"defaults": {"since": {"date": "2100-01-01T00:00:00Z"}}})",
     "defaults.since.date", "1933 to 2069"},
    {"bad base64", R"({"defaults": {"blob": {"data": "AAE"}}})", "defaults.blob.data", "base64"},
    {"base64 padding inside", R"({"defaults": {"blob": {"data": "AA==AAEC"}}})", "defaults.blob.data", "base64"},
    {"base64 letter outside its alphabet", R"({"defaults": {"blob": {"data": "AA*C"}}})", "defaults.blob.data",
     "base64"},
    {"number beyond a double", R"({"until": 1e400})", "until", "a number a double can hold"},
    {"whole number beyond a double", R"({"defaults": {"list": [1, {"big": 1)" "0000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     R"(}]}})", "defaults.list[1].big", "a number a double can hold"},
    {"end past the longest run", R"({"until": 1e300})", "until", "at most 86400 seconds (one day), not 1e+300"},
    {"action past the longest run", R"({"timeline": [{"at": 86400.5, "do": "grantAccessibility"}]})",
     "timeline[0].at", "at most 86400 seconds"},
    {"misspelt required field",
     R"({"browsers": [{"bundleIdentifier": "com.apple.Safari",
                       "windows": [{"frame": [0, 0, 800, 600], "tabs": [{"tilte": "a", "url": "https://a/"}]}]}]})",
     "browsers[0].windows[0].tabs[0].title", "is missing, and \"tilte\" is not a known field"},
    {"two misspelt fields beside a missing one", R"({"timeline": [{"at": 1, "do": "snapshot", "nmae": "a", "nom": "b"}]})",
     "timeline[0].name", "is missing, and \"nmae\", \"nom\" are not known fields"},
    {"negative index", R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 8, 6]}]}],
         "timeline": [{"at": 1, "do": "focusWindow", "window": -1}]})",
     "timeline[0].window", "must be a whole number of 0 or more, not -1"},
    {"index with a fraction", R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 8, 6]}]}],
         "timeline": [{"at": 1, "do": "selectTab", "window": 0, "tab": 1.5}]})",
     "timeline[0].tab", "must be a whole number of 0 or more, not 1.5"},
    {"index given as text", R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [{"frame": [0, 0, 8, 6]}]}],
         "timeline": [{"at": 1, "do": "focusWindow", "window": "first"}]})",
     "timeline[0].window", "must be a whole number of 0 or more, not \"first\""},
    {"null default", R"({"defaults": {"gone": null}})", "defaults.gone", "cannot be a user default"},
    {"snapshot name twice",
     R"({"timeline": [{"at": 1, "do": "snapshot", "name": "a"}, {"at": 2, "do": "snapshot", "name": "a"}]})",
     "timeline[1].name", "earlier snapshot"},
    {"snapshot name outside the folder", R"({"timeline": [{"at": 1, "do": "snapshot", "name": "../a"}]})",
     "timeline[0].name", "cannot name files"},
    {"alert buttons count from 1", R"({"timeline": [{"at": 1, "do": "answerAlert", "button": 0}]})",
     "timeline[0].button", "counts from 1"},
    {"activating an application the scene lacks",
     R"({"timeline": [{"at": 1, "do": "activate", "bundleIdentifier": "com.apple.mail"}]})",
     "timeline[0].bundleIdentifier", "no application of the scene"},
    {"bad OS version", R"({"mac": {"os": "ten"}})", "mac.os", "\"ten\""},
    {"key that is no key", R"({"timeline": [{"at": 1, "do": "key", "key": "banana"}]})", "timeline[0].key",
     "\"banana\" is no key: give one character"},
    {"key after an unknown modifier", R"({"timeline": [{"at": 1, "do": "key", "key": "hyper+t"}]})",
     "timeline[0].key", "\"hyper+t\" is no key"},
    {"modifier without a key", R"({"timeline": [{"at": 1, "do": "key", "key": "cmd+"}]})", "timeline[0].key",
     "is no key"},
    {"modifier twice", R"({"timeline": [{"at": 1, "do": "key", "key": "cmd+cmd+t"}]})", "timeline[0].key",
     "is no key"},
    {"blank as a key", R"({"timeline": [{"at": 1, "do": "key", "key": " "}]})", "timeline[0].key", "is no key"},
    {"control the application does not have",
     R"({"timeline": [{"at": 1, "do": "clickControl", "control": "showAboutPanel:"},
                      {"at": 2, "do": "clickControl", "control": "bookmarkFaviconEnabled"}]})",
     "timeline[1].control", "\"bookmarkFaviconEnabled\" names no control of this application"},
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures instead of the raw bytes of the struct. It must therefore stay in the same namespace as
// Malformed.
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class MalformedScene : public ::testing::TestWithParam<Malformed> {};

// Runs the whole host on one case, as the command line would. The scene is written to a temporary
// folder beside the name of an output folder that is not created here, so if that folder exists
// afterwards, the host wrote something before it refused the scene.
TEST_P(MalformedScene, EndsWithStatus2AndOneMessageBeforeWritingAnything) {
  const Malformed& c = GetParam();
  testing_support::TemporaryFolder folder;
  const auto scenePath = folder.path() / "scene.json";
  // The unnamed stream ends with this statement, which closes the file and hands over its text
  // before runHost opens it.
  std::ofstream(scenePath) << c.scene;
  const auto out = folder.path() / "out";
  // Named strings, because argv keeps only their character pointers; those of temporaries would be
  // gone before runHost reads them.
  const std::string sceneArg = scenePath.string(), outArg = out.string();
  // Four entries and no closing null pointer, so the count passed to runHost has to match the
  // array.
  const char* argv[] = {"tablanternworks", sceneArg.c_str(), "--out", outArg.c_str()};

  // Both streams are captured just around the call. The capture has to end before the checks, or
  // failure messages of the test itself would land in the captured text.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = host::runHost(4, argv);
  const std::string standardError = testing::internal::GetCapturedStderr();
  const std::string standardOutput = testing::internal::GetCapturedStdout();

  EXPECT_EQ(status, 2);
  // For the field until, the line must begin with the program name, the scene path and "until: ";
  // for text that is no JSON the field part falls away, as there is no field to name.
  const std::string prefix = "tablanternworks: " + sceneArg + ": " +
                             (std::string(c.field).empty() ? "" : std::string(c.field) + ": ");
  EXPECT_TRUE(standardError.starts_with(prefix)) << standardError;
  EXPECT_NE(standardError.find(c.message), std::string::npos) << standardError;
  EXPECT_EQ(std::count(standardError.begin(), standardError.end(), '\n'), 1) << standardError;
  EXPECT_EQ(standardOutput, "");
  EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedScene, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) {
                           std::string name;
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so blanks and punctuation go: "not JSON" becomes notJSON. Two names
                           // that differ only in such characters would clash, and a name without a
                           // letter or digit would come out empty, which is refused too.
                           for (const char* c = info.param.name; *c; ++c) {
                             // isalnum is undefined for negative values other than EOF, which a
                             // plain char may hold, hence the cast.
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(SceneReading, AKeyIsOneCharacterOrANamedKeyAfterItsModifiers) {
  // The plus sign is both the separator and a key: alone it is the key itself, and cmd++ is the
  // cmd modifier followed by the plus key. The table above refuses cmd+ because nothing follows
  // the separator. The scene keeps the text as written, so t and T stay distinct.
  for (const char* key : {"t", "T", "+", "return", "f12", "pageDown", "cmd+t", "shift+cmd+left", "cmd++"}) {
    Scene scene = parsed(std::string(R"({"timeline": [{"at": 1, "do": "key", "key": ")") + key + R"("}]})");
    ASSERT_EQ(scene.timeline.size(), 1u) << key;
    EXPECT_EQ(scene.timeline[0].key, key);
  }
}

TEST(SceneReading, AnIconFileIsFoundBesideTheScene) {
  testing_support::TemporaryFolder folder;
  std::filesystem::create_directories(folder.path() / "icons");
  // The length is given because the first byte is zero, at which a plain C string would end;
  // binary mode keeps the bytes from being changed on the way to the file.
  std::ofstream(folder.path() / "icons" / "old.ico", std::ios::binary) << std::string("\x00\x01\x02", 3);
  const auto scenePath = folder.path() / "scene.json";
  std::ofstream(scenePath) << R"({"browsers": [{"bundleIdentifier": "com.apple.Safari",
      "stores": {"safari10": [{"url": "http://old.example.org/", "icon": {"file": "icons/old.ico"}}]}}]})";
  // readScene is told where the scene file lies, so the relative path icons/old.ico is looked up
  // from that folder and not from the working directory.
  auto result = host::readScene(scenePath);
  ASSERT_TRUE(std::holds_alternative<Scene>(result)) << std::get<SceneError>(result).text();
  const auto& entry = std::get<Scene>(result).browsers[0].safari10->at(0);
  ASSERT_TRUE(entry.icon.bytes);
  EXPECT_EQ(*entry.icon.bytes, (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(SceneReading, ASceneThatCannotBeReadEndsWithStatus2AndSaysWhy) {
  testing_support::TemporaryFolder folder;
  const std::string missing = (folder.path() / "nothere.json").string();
  const std::string aFolder = folder.path().string();
  // std::pair turns both reason literals into const char*; as arrays of different lengths they
  // would give two types, and the braced list needs one.
  for (const auto& [scene, reason] : {std::pair{missing, "no such file"}, std::pair{aFolder, "is a folder"}}) {
    const std::string out = (folder.path() / "out").string();
    const char* argv[] = {"tablanternworks", scene.c_str(), "--out", out.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::runHost(4, argv), 2);
    // Compared in full: the reason stands in brackets and no field is named, since there was no
    // text to parse.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tablanternworks: " + scene + ": cannot be read (" + reason + ")\n");
  }
}

TEST(SceneReading, AMissingFieldNamesOnlyTheFieldsNoObjectHas) {
  // "tab" is a field of other actions: beside a missing "to" it is no misspelling.
  auto result = host::parseScene(R"({"browsers": [{"bundleIdentifier": "com.apple.Safari",
      "windows": [{"frame": [0, 0, 8, 6]}]}], "timeline": [{"at": 1, "do": "moveTab", "window": 0, "tab": 0}]})",
                                 "scene.json");
  ASSERT_TRUE(std::holds_alternative<SceneError>(result));
  // The action lacks "to" and its other fields are all known, so the message ends at "is missing".
  // Comparing the whole text catches a misspelling hint added wrongly, such as the one the table
  // expects for "nmae".
  EXPECT_EQ(std::get<SceneError>(result).text(), "scene.json: timeline[0].to: is missing");
}

// Nesting far beyond any scene's, where a reader recursing over it would overflow its stack.
TEST(SceneReading, DeepNestingIsAnErrorOfItsField) {
  const std::size_t depth = 100000;
  // The brackets balance, so the text is valid JSON and only its depth can be at fault.
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  std::string objects;
  // Opens 100000 objects, each the value of "a" in the one around it; the next line puts the
  // number 1 in the innermost and closes them all.
  for (std::size_t i = 0; i < depth; ++i) objects += R"({"a": )";
  objects += "1" + std::string(depth, '}');
  struct Case {
    std::string scene;
    const char* text;
  };
  // Each expected path stops three steps below the scene (defaults, x, [0]; timeline, [0], value;
  // defaults, x, a), so the message stays short however deep the value goes. The value of a
  // setDefault action is held to the same limit as one in defaults.
  const Case cases[] = {
      {R"({"defaults": {"x": )" + deep + "}}", "scene.json: defaults.x[0]: nests deeper than 100 arrays and objects"},
      {R"({"timeline": [{"at": 1, "do": "setDefault", "key": "k", "value": )" + deep + "}]}",
       "scene.json: timeline[0].value: nests deeper than 100 arrays and objects"},
      {R"({"defaults": {"x": )" + objects + "}}", "scene.json: defaults.x.a: nests deeper than 100 arrays and objects"},
  };
  for (const auto& c : cases) {
    auto result = host::parseScene(c.scene, "scene.json");
    ASSERT_TRUE(std::holds_alternative<SceneError>(result)) << c.text;
    EXPECT_EQ(std::get<SceneError>(result).text(), c.text);
  }
  // Up to the limit a value reads as it is.
  const std::string allowed = std::string(97, '[') + std::string(97, ']');
  // 97 arrays inside the scene object and its defaults object make 99 levels, within the 100 that
  // the message names.
  Scene scene = parsed(R"({"defaults": {"x": )" + allowed + "}}");
  EXPECT_TRUE(scene.defaults.at("x").array());
}

// An action is known with and without its colon, and a key path with and without its "values."
// prefix, so a scene may use the short form. accessibilityAvailable has no such prefix and gives
// one name: 2 + 2 + 1 make the five expected.
TEST(SceneReading, AControlIsNamedByItsActionOrTheKeyPathOfABinding) {
  const auto names = host::interfaceControlNames(R"({"scenes": [{"identifier": "p", "controller": {
      "class": "NSViewController", "view": {"class": "NSView", "subviews": [
        {"class": "NSButton", "target": "c", "action": "showAboutPanel:"},
        {"class": "NSButton", "bindings": {
          "value": {"to": "$sharedUserDefaultsController", "keyPath": "values.bookmarkFaviconsEnabled"},
          "enabled": {"to": "c", "keyPath": "accessibilityAvailable"}}}]}}}]})");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::set<std::string>{"showAboutPanel:", "showAboutPanel", "values.bookmarkFaviconsEnabled",
                                           "bookmarkFaviconsEnabled", "accessibilityAvailable"}));
  // Text that is no interface file gives no set at all, which differs from a set without names.
  EXPECT_FALSE(host::interfaceControlNames("no interface file"));
}

TEST(SceneReading, AnInterfaceFileNestedTooDeepIsNoInterfaceFile) {
  const std::string deep = R"({"scenes": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // The text is balanced here too, so depth alone is the fault. The answer is the same unset
  // result as for text that is no JSON, with no message to say why.
  EXPECT_FALSE(host::interfaceControlNames(deep));
  // 1e400 is well-formed JSON but beyond the largest double, about 1.8e308, and it too gives no
  // result.
  EXPECT_FALSE(host::interfaceControlNames(R"({"scenes": [1e400]})"));
}

TEST(SceneReading, TheShippedDefaultSceneReads) {
  // The shipped text goes through the same parser as the scenes above, so a change to the accepted
  // fields that breaks it shows up here with the parser's message.
  Scene scene = parsed(host::defaultSceneText());
  // Safari with two windows; the Technology Preview only comes and goes.
  ASSERT_EQ(scene.browsers.size(), 2u);
  EXPECT_EQ(scene.browsers[0].windows.size(), 2u);
  EXPECT_TRUE(scene.browsers[1].windows.empty());
  EXPECT_TRUE(scene.browsers[0].safari11);
  EXPECT_FALSE(scene.timeline.empty());
}

}  // namespace
