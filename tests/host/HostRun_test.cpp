/*
 * Runs the host in-process through host::runHost, as a command line would, and checks its exit
 * status, its two output streams and the files it leaves. The scene tests write a JSON scene to a
 * temporary folder, run it with an output folder beside it, then read back the snapshots, the
 * pictures and the simulated Mac's disk. That folder is shared by all runs within one test, so a
 * second run meets what the first one left. The command line tests check the opposite: a mistake
 * or a version request must leave no output folder behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "host/Host.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/SimulatedMac.h"

namespace {

using json = nlohmann::json;

struct HostOutput {
  // Starts at -1 so that a result which was never filled in cannot pass for a status the tests
  // expect.
  int status = -1;
  std::string standardOutput;
  std::string standardError;
};

class HostRunTest : public ::testing::Test {
 protected:
  // Writes the scene, runs the host on it and collects what it printed. The extra arguments come
  // after the scene and --out. A second call in the same test replaces scene.json and runs into
  // the same output folder.
  HostOutput run(const std::string& scene, std::vector<std::string> extra = {}) {
    const auto scenePath = folder_.path() / "scene.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // host opens it.
    std::ofstream(scenePath) << scene;
    std::vector<std::string> args{"tablanternworks", scenePath.string(), "--out", out().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers lead into the strings of args, so args must be complete before the loop and
    // stay unchanged until runHost returns.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    HostOutput result;
    // GoogleTest allows one capture of each stream at a time. Both must be fetched again after the
    // run, or the next run could not start its own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.status = host::runHost(static_cast<int>(argv.size()), argv.data());
    result.standardError = testing::internal::GetCapturedStderr();
    result.standardOutput = testing::internal::GetCapturedStdout();
    return result;
  }
  std::filesystem::path out() const { return folder_.path() / "out"; }
  // A missing or broken file makes parse throw, which fails the test.
  json snapshot(const std::string& name) const {
    std::ifstream in(out() / (name + ".json"));
    return json::parse(in);
  }

 private:
  testing_support::TemporaryFolder folder_;
};

// One line break at the end is dropped first, since otherwise the text after the last break would
// be empty: "a\nb\n" gives "b". Text without a break comes back whole.
std::string lastLine(const std::string& text) {
  std::string trimmed = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
  auto newline = trimmed.rfind('\n');
  return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

// Width and height from a PNG's header; nothing when the bytes are no PNG.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 8 signature bytes are followed by the first chunk's 4-byte length and 4-byte type, so the
  // width starts at byte 16 and the height at byte 20; 24 bytes are the least that hold both.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  auto number = [&](std::size_t at) {
    int value = 0;
    // PNG numbers have their highest byte first: 0, 0, 5, 0 gives 5 * 256 = 1280. The cast keeps
    // bytes from 128 up from counting as negative where char is signed.
    for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[i]);
    return value;
  };
  return std::pair{number(16), number(20)};
}

// The snapshots lie on either side of the changes. The window starts at (100, 60) and moves by
// (40, -20) at 1.5 seconds, so "before" shows the old place and "after" the new one at (140, 40).
// A null value takes the default "ratio" away again, and the click names a control that is not on
// screen, to draw a note from the Mac.
const char* kScene = R"({
  "mac": {"screens": [[0, 0, 1280, 800]], "clock": "2026-03-01T12:00:00Z"},
  "defaults": {"logVerbosity": 1, "ratio": 0.5},
  "browsers": [{
    "bundleIdentifier": "com.apple.Safari",
    "stores": {"safari11": [{"url": "https://www.example.com/", "icon": {"color": "#d33", "letter": "E"}}]},
    "windows": [{
      "frame": [100, 60, 800, 600],
      "favorites": [{"title": "Example", "help": " https://www.example.com/"}],
      "tabs": [{"title": "Example Domain", "url": "https://www.example.com/", "selected": true},
               {"title": "Other", "url": "https://other.example.com/", "label": "Oth"}]
    }]
  }],
  "timeline": [
    {"at": 1, "do": "snapshot", "name": "before"},
    {"at": 1.5, "do": "moveWindow", "window": 0, "by": [40, -20]},
    {"at": 1.5, "do": "selectTab", "window": 0, "tab": 1},
    {"at": 2, "do": "setDefault", "key": "ratio", "value": null},
    {"at": 2, "do": "setDefault", "key": "since", "value": {"date": "2026-12-01T10:00:00Z"}},
    {"at": 2, "do": "clickControl", "control": "showAboutPanel:"},
    {"at": 3, "do": "snapshot", "name": "after"}
  ],
  "until": 4
})";

TEST_F(HostRunTest, ASceneRunsToItsEndAndLeavesItsSnapshotsAndDisk) {
  HostOutput result = run(kScene);
  EXPECT_EQ(result.status, 0) << result.standardError;

  // The icon and event counts may be any number here; only the single launch and the application
  // still running at the end are fixed.
  EXPECT_TRUE(std::regex_match(lastLine(result.standardOutput),
                               std::regex(R"(summary: tabIcons=\d+ favoriteIcons=\d+ axReads=\d+ appleEvents=\d+ )"
                                          R"(launches=1 exit=running)")))
      << result.standardOutput;
  // The application's system log, dated by the scene's clock.
  EXPECT_TRUE(std::regex_search(result.standardError,
                                std::regex(R"((^|\n)2026-03-01 12:00:0\d\.\d{3} Tablanternworks\[\d+:\d+\] )")))
      << result.standardError;
  // The Mac's own notes come with their prefix; the application quits at the end as a user quits it.
  EXPECT_NE(result.standardError.find("mac: no control \"showAboutPanel:\" is shown to click\n"), std::string::npos)
      << result.standardError;
  EXPECT_TRUE(std::regex_search(result.standardError, std::regex(R"(mac: Tablanternworks \[\d+\] exited with status 0\n$)")))
      << result.standardError;

  for (const char* name : {"before", "after"}) {
    // Each picture is as large as the scene's one screen, with one pixel to a point.
    EXPECT_EQ(pngSize(out() / (std::string(name) + ".png")), (std::pair{1280, 800})) << name;
  }
  EXPECT_EQ(snapshot("before")["safari"][0]["frame"], json::parse("[100.0, 60.0, 800.0, 600.0]"));

  json after = snapshot("after");
  EXPECT_EQ(after["time"], 3.0);
  EXPECT_EQ(after["screens"], json::parse("[[0.0, 0.0, 1280.0, 800.0]]"));
  json safariWindows = json::array();
  // The list may hold windows of other owners too, so Safari's are picked out before the
  // comparison.
  for (const auto& w : after["windows"]) {
    if (w["owner"] == "com.apple.Safari") safariWindows.push_back(w);
  }
  EXPECT_EQ(safariWindows, json::parse(R"([{"owner": "com.apple.Safari", "frame": [140.0, 40.0, 800.0, 600.0],
                                           "level": 0, "visible": true}])"));
  ASSERT_EQ(after["safari"].size(), 1u);
  // The expected frames follow from the moved window, whose top is at 40 + 600 = 640. The
  // favorites bar spans 566 to 588 and the tab bar lies right under it, from 542 to 566. Two tabs
  // share the width of 800, so each is 400 wide and they start at 140 and 540. The first tab has
  // no label in the scene and shows its title instead; the second is selected because the timeline
  // chose tab 1.
  EXPECT_EQ(after["safari"][0], json::parse(R"({
    "bundleIdentifier": "com.apple.Safari",
    "frame": [140.0, 40.0, 800.0, 600.0], "focused": true, "fullScreen": false,
    "tabBar": {"frame": [140.0, 542.0, 800.0, 24.0], "tabs": [
      {"title": "Example Domain", "label": "Example Domain", "selected": false, "frame": [140.0, 542.0, 400.0, 24.0]},
      {"title": "Other", "label": "Oth", "selected": true, "frame": [540.0, 542.0, 400.0, 24.0]}]},
    "favoritesBar": {"frame": [140.0, 566.0, 800.0, 22.0], "buttons": [
      {"title": "Example", "help": " https://www.example.com/", "frame": [148.0, 568.0, 65.0, 18.0]}]}
  })"));
  // Counts the icons by container. A container without icons reads as 0 below, because operator[]
  // adds the missing entry.
  std::map<std::string, int> shown;
  for (const auto& icon : after["icons"]) {
    EXPECT_TRUE(icon["container"] == "tab" || icon["container"] == "bookmark") << icon;
    EXPECT_EQ(icon["frame"].size(), 4u) << icon;
    ++shown[icon["container"].get<std::string>()];
  }
  // Nothing changes after the last snapshot: the summary counts the icons it shows.
  EXPECT_GT(shown["tab"], 0);
  // The space after the last number matters: without it an expected count of 1 would also match
  // 12.
  EXPECT_TRUE(lastLine(result.standardOutput)
                  .starts_with("summary: tabIcons=" + std::to_string(shown["tab"]) +
                               " favoriteIcons=" + std::to_string(shown["bookmark"]) + " "))
      << result.standardOutput;

  // The defaults as the run left them, with their types.
  std::ifstream in(out() / "disk/Users/alex/Library/Preferences/com.tablanternworks.Tablanternworks.plist",
                   std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto defaults = NSPropertyListSerialization::propertyListWithData(bytes);
  ASSERT_TRUE(defaults && defaults->dictionary());
  EXPECT_EQ(defaults->objectForKey("logVerbosity")->integer(), 1);
  // The scene started with ratio at 0.5, so its absence shows that the null in the timeline
  // removed the key.
  EXPECT_EQ(defaults->objectForKey("ratio"), nullptr);
  ASSERT_TRUE(defaults->objectForKey("since") && defaults->objectForKey("since")->date());
  // 2026-12-01T10:00:00Z in seconds since 1970, so the scene's date was stored as a true date and
  // not as text.
  EXPECT_EQ(defaults->objectForKey("since")->date()->timeIntervalSince1970(), 1796119200.0);
  // The store files stay on the disk for inspection.
  EXPECT_TRUE(std::filesystem::exists(out() / "disk/Users/alex/Library/Safari/Favicon Cache/favicons.db"));
}

TEST_F(HostRunTest, TheOutputFolderShowsOnlyTheLastRun) {
  // The second name has a dot of its own, which must not be taken for an extension: its files are
  // b.c.json and b.c.png.
  const char* first = R"({"until": 2, "timeline": [{"at": 1, "do": "snapshot", "name": "a"},
                                                   {"at": 1, "do": "snapshot", "name": "b.c"}]})";
  ASSERT_EQ(run(first).status, 0);
  ASSERT_TRUE(std::filesystem::exists(out() / "b.c.json"));
  // The user's own files, some named as snapshots are; one left on the Mac's disk.
  for (const char* name : {"notes.txt", "mine.png", "mine.json"}) std::ofstream(out() / name) << "mine";
  std::ofstream(out() / "disk" / "left.txt") << "left";
  // A listed name outside the folder or not a snapshot's is never followed.
  std::ofstream(out() / ".tablanternworks-files", std::ios::app) << "notes.txt\n../outside.png\n";
  std::ofstream(out().parent_path() / "outside.png") << "outside";

  HostOutput second = run(R"({"until": 2, "timeline": [{"at": 1, "do": "snapshot", "name": "z"}]})");
  ASSERT_EQ(second.status, 0) << second.standardError;
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out())) left.insert(entry.path().filename().string());
  // The whole set is compared, so the first run's a and b.c files must be gone. mine.png and
  // mine.json stay because no run listed them, and notes.txt stays although it is listed.
  EXPECT_EQ(left, (std::set<std::string>{".tablanternworks-files", "disk", "mine.json", "mine.png", "notes.txt",
                                         "z.json", "z.png"}));
  // The Mac's disk is not kept from run to run, so even a file the host did not write disappears
  // from it.
  EXPECT_FALSE(std::filesystem::exists(out() / "disk" / "left.txt"));
  EXPECT_TRUE(std::filesystem::exists(out().parent_path() / "outside.png"));

  // A scene that cannot be read leaves the folder as it was.
  EXPECT_EQ(run(R"({"untill": 2})").status, 2);
  EXPECT_TRUE(std::filesystem::exists(out() / "z.png"));
}

TEST_F(HostRunTest, ASnapshotSaysWhichApplicationIsInFront) {
  HostOutput result = run(R"({
    "browsers": [{"bundleIdentifier": "com.apple.Safari",
      "stores": {"safari11": [{"url": "https://www.example.com/", "icon": {"color": "#d33"}}]},
      "windows": [{"frame": [100, 60, 800, 600], "tabs": [{"title": "Example", "url": "https://www.example.com/"}]}]}],
    "timeline": [{"at": 1, "do": "snapshot", "name": "safari"},
                 {"at": 2, "do": "activate", "bundleIdentifier": "com.apple.finder"},
                 {"at": 3, "do": "snapshot", "name": "finder"}],
    "until": 4})");
  ASSERT_EQ(result.status, 0) << result.standardError;
  json safari = snapshot("safari");
  EXPECT_EQ(safari["frontmost"], json::parse(R"({"bundleIdentifier": "com.apple.Safari", "active": true})"));
  // Asserted and not only expected, because [0] on an empty JSON array would add a null element
  // and the next checks would look at that.
  ASSERT_FALSE(safari["icons"].empty());
  EXPECT_EQ(safari["icons"][0]["window"], 0);
  EXPECT_EQ(safari["icons"][0]["tab"], 0);
  // With Finder in front the icons are gone, and the snapshot says why.
  json finder = snapshot("finder");
  EXPECT_EQ(finder["frontmost"], json::parse(R"({"bundleIdentifier": "com.apple.finder", "active": true})"));
  EXPECT_TRUE(finder["icons"].empty());
}

TEST_F(HostRunTest, AKeyTheApplicationNeverReadsIsWrittenAndNoted) {
  HostOutput result = run(R"({"timeline": [{"at": 1, "do": "setDefault", "key": "bookmarkFaviconEnabled", "value": true}],
                              "until": 2})");
  EXPECT_EQ(result.status, 0) << result.standardError;
  // starts_with demands that the note come before anything else on standard error. It gives the
  // scene file, the place within it and the nearest known key.
  EXPECT_TRUE(result.standardError.starts_with(
      "tablanternworks: note: " + (out().parent_path() / "scene.json").string() +
      ": timeline[0].key: \"bookmarkFaviconEnabled\" is no key the application reads (did you mean "
      "\"bookmarkFaviconsEnabled\"?); it is written all the same\n"))
      << result.standardError;
  std::ifstream in(out() / "disk/Users/alex/Library/Preferences/com.tablanternworks.Tablanternworks.plist",
                   std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto defaults = NSPropertyListSerialization::propertyListWithData(bytes);
  ASSERT_TRUE(defaults && defaults->objectForKey("bookmarkFaviconEnabled"));
  // The unknown key reaches the preferences file with its type kept, as a boolean.
  EXPECT_EQ(defaults->objectForKey("bookmarkFaviconEnabled")->boolean(), true);
}

TEST_F(HostRunTest, TheCommandLineSetsHowMuchTheApplicationLogs) {
  const std::regex logLine(R"((^|\n)2026-03-01 [0-9:.]+ Tablanternworks\[)");
  // The scene itself sets logVerbosity to 1, so a run without log lines shows that the option wins
  // over the scene.
  HostOutput quiet = run(kScene, {"--log-verbosity", "0"});
  EXPECT_EQ(quiet.status, 0) << quiet.standardError;
  EXPECT_FALSE(std::regex_search(quiet.standardError, logLine)) << quiet.standardError;
  // The scene's own level otherwise.
  HostOutput own = run(kScene);
  EXPECT_TRUE(std::regex_search(own.standardError, logLine)) << own.standardError;
}

TEST_F(HostRunTest, EveryLineOfTheMacsNotesBeginsWithItsPrefix) {
  // Without the permission the preferences window is shown; its About button opens the panel,
  // whose note holds the credits' line break.
  HostOutput result = run(R"({"mac": {"accessibilityTrusted": false},
    "timeline": [{"at": 1, "do": "clickControl", "control": "showAboutPanel:"}], "until": 2})");
  EXPECT_EQ(result.status, 0) << result.standardError;
  const std::string& text = result.standardError;
  const auto note = text.find("mac: about panel \"Tablanternworks\"");
  ASSERT_NE(note, std::string::npos) << text;
  // The credits end with a line break: what follows it is the note's last line, the closing quote.
  const auto next = text.find('\n', note) + 1;
  EXPECT_EQ(text.substr(next, text.find('\n', next) - next), "mac: \"") << text;
}

struct Ending {
  const char* name;
  // Timeline steps in JSON without the surrounding brackets. There must be at least one, since the
  // test puts a comma and the late snapshot after them.
  const char* timeline;
  std::vector<std::string> arguments;
  // The leading space makes the match begin at a whole word of the summary line.
  const char* summaryEnd;
  bool lateSnapshot;  // whether the snapshot at 5 seconds was taken
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// in place of the struct's raw bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// HostRunTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HostEndingTest : public HostRunTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(HostEndingTest, TheSummaryTellsHowTheApplicationEnded) {
  const Ending& e = GetParam();
  const std::string scene = std::string(R"({"until": 6, "timeline": [)") + e.timeline +
                            R"(, {"at": 5, "do": "snapshot", "name": "late"}]})";
  HostOutput result = run(scene, e.arguments);
  // The host's own status is 0 in each case, even after the application has quit; how the
  // application ended is told by the summary alone.
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(lastLine(result.standardOutput).ends_with(e.summaryEnd)) << result.standardOutput;
  EXPECT_EQ(std::filesystem::exists(out() / "late.json"), e.lateSnapshot);
}

// A quit application does not stop the scene, so its late snapshot at 5 seconds is still taken.
// Opening an application that is already running adds no launch, while quitting and launching
// makes two. With --until 4 the command line overrules the scene's 6, and the run ends before that
// snapshot is due.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostEndingTest,
    ::testing::Values(
        Ending{"RunningAtTheEnd", R"({"at": 1, "do": "grantAccessibility"})", {}, " launches=1 exit=running", true},
        Ending{"QuitByTheTimeline", R"({"at": 1, "do": "quitApplication"})", {}, " launches=1 exit=0", true},
        Ending{"QuitAndLaunchedAgain",
               R"({"at": 1, "do": "quitApplication"}, {"at": 2, "do": "launchApplication"})", {},
               " launches=2 exit=running", true},
        Ending{"OpenedAgainWhileRunning", R"({"at": 1, "do": "openApplication"})", {}, " launches=1 exit=running",
               true},
        Ending{"StoppedEarlierByTheCommandLine", R"({"at": 1, "do": "grantAccessibility"})", {"--until", "4"},
               " launches=1 exit=running", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostRunTest, TheDefaultSceneShowsSafariOnTheScreen) {
  // No scene file is named, which makes the host run its own default scene. The empty slot is
  // filled below, once the string it points to exists; outArg must live until runHost returns.
  const char* argv[] = {"tablanternworks", "--out", nullptr};
  const std::string outArg = out().string();
  argv[2] = outArg.c_str();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = host::runHost(3, argv);
  const std::string standardError = testing::internal::GetCapturedStderr();
  const std::string standardOutput = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << standardError;
  EXPECT_TRUE(lastLine(standardOutput).starts_with("summary: ")) << standardOutput;
  // Counted because the loop would pass without checking anything if the run had left no pictures.
  std::size_t snapshots = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out())) {
    if (entry.path().extension() != ".png") continue;
    ++snapshots;
    EXPECT_EQ(pngSize(entry.path()), (std::pair{1440, 900})) << entry.path();
  }
  EXPECT_GT(snapshots, 0u);
}

}  // namespace

namespace {

struct CommandLine {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;  // a part of the one line on standard error
};

void PrintTo(const CommandLine& c, std::ostream* os) { *os << c.name; }

// Needs no scene or shared folder, so it stands apart from HostRunTest and each case makes its own
// folder.
class HostCommandLineTest : public ::testing::TestWithParam<CommandLine> {};

// The command line's own mistakes read like the program's other messages, and nothing is written.
TEST_P(HostCommandLineTest, AMistakeEndsWithStatus2AndOnePrefixedLine) {
  const CommandLine& c = GetParam();
  testing_support::TemporaryFolder folder;
  const std::string out = (folder.path() / "out").string();
  std::vector<std::string> args{"tablanternworks", "--out", out};
  // The mistake follows a correct --out, so the host has a folder it could write to and must still
  // leave it unmade.
  args.insert(args.end(), c.arguments.begin(), c.arguments.end());
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = host::runHost(static_cast<int>(argv.size()), argv.data());
  const std::string standardError = testing::internal::GetCapturedStderr();
  const std::string standardOutput = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(standardError.starts_with("tablanternworks: ")) << standardError;
  EXPECT_NE(standardError.find(c.message), std::string::npos) << standardError;
  // Exactly one line break, so the message is a single line with no usage text after it.
  EXPECT_EQ(std::count(standardError.begin(), standardError.end(), '\n'), 1) << standardError;
  EXPECT_EQ(standardOutput, "");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// inf and nan can be read as numbers, so it is the range from 0 to 86400 that must turn them away.
// nan needs care: it compares false with everything, so a test for "below 0 or above 86400" would
// let it through. The value 1e300 also fixes how the message writes the number back, as 1e+300.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostCommandLineTest,
    ::testing::Values(CommandLine{"UnknownOption", {"--bogus"}, "--bogus"},
                      CommandLine{"TwoScenes", {"a.json", "b.json"}, "b.json"},
                      CommandLine{"UntilNotANumber", {"--until", "soon"}, "--until"},
                      CommandLine{"UntilInfinite", {"--until", "inf"}, "--until: must be a number of seconds from 0 to 86400"},
                      CommandLine{"UntilNotANumberAtAll", {"--until", "nan"}, "--until: must be"},
                      CommandLine{"UntilPastTheLongestRun", {"--until", "1e300"}, "not 1e+300"},
                      CommandLine{"UntilNegative", {"--until", "-1"}, "--until"},
                      CommandLine{"VerbosityNotAWholeNumber", {"--log-verbosity", "loud"}, "--log-verbosity"}),
    [](const auto& info) { return std::string(info.param.name); });

// --out is given as well, to show that --version wins and that the folder is not even created.
TEST(HostVersion, PrintsTheVersionAndRunsNothing) {
  testing_support::TemporaryFolder folder;
  const std::string out = (folder.path() / "out").string();
  const char* argv[] = {"tablanternworks", "--version", "--out", out.c_str()};
  testing::internal::CaptureStdout();
  EXPECT_EQ(host::runHost(4, argv), 0);
  // regex_match covers the whole output, so nothing but one line of three numbers joined by dots
  // may be printed.
  EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStdout(), std::regex(R"(\d+\.\d+\.\d+\n)")));
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
