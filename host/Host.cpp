/*
 * Turns a command line into one run of the application on a simulated Mac and an exit status.
 * runHost parses the options, loads the scene and checks it against the controls in the
 * application's interface file; runScene then clears the output folder, builds the Mac, installs
 * and launches the application, plays the timeline and prints one summary line. The scene's own
 * mistakes are reported before runScene touches the output folder, so a rejected scene leaves an
 * earlier run's files in place. Errors go to standard error through complain, and the summary to
 * standard output.
 */
#include "host/Host.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/BundleLocation.h"
#include "host/MacBuilding.h"
#include "host/OutputFolder.h"
#include "host/PreferenceKeys.h"
#include "host/Scene.h"
#include "host/Snapshot.h"
#include "host/Timeline.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/ApplicationRuns.h"
#include "platform/sim/Mac.h"
#include "platform/sim/SystemLog.h"

namespace host {

namespace {

void complain(const std::string& message) {
  // Standard output is buffered apart from standard error, so it is flushed first to keep the two
  // in order when they share a terminal or file.
  std::fflush(stdout);
  std::fprintf(stderr, "tablanternworks: %s\n", message.c_str());
}

std::string summary(const SceneWorld& world) {
  std::size_t tabIcons = 0, favoriteIcons = 0;
  // An icon whose container is anything other than "tab" counts as a favorite.
  for (const auto& icon : overlayIcons(world)) (icon.container == "tab" ? tabIcons : favoriteIcons)++;
  const auto& runs = world.mac.service<sim::ApplicationRuns>().runs();
  std::string exit = "running";
  // Reports the last run's status once the application has ended, with 0 standing in when none was
  // recorded. A world with no runs at all still says "running".
  if (!applicationRunning(world) && !runs.empty()) exit = std::to_string(runs.back().exitStatus.value_or(0));
  return "summary: tabIcons=" + std::to_string(tabIcons) + " favoriteIcons=" + std::to_string(favoriteIcons) +
         " axReads=" + std::to_string(world.accessibilityReads()) +
         " appleEvents=" + std::to_string(world.appleEvents()) + " launches=" + std::to_string(runs.size()) +
         " exit=" + exit;
}

int runScene(const Scene& scene, double until, const std::filesystem::path& out) {
  const auto disk = out / "disk";
  // This has to come before the Mac is made, because the Mac's disk lies inside the folder being
  // cleared.
  if (auto failure = clearEarlierRun(out); !failure.empty()) {
    complain(failure);
    return kExitHostFailed;
  }

  sim::Mac mac(disk);
  mac.service<sim::SystemLog>().writesToStandardError = true;
  mac.onNote = [](const std::string& note) {
    std::fflush(stdout);
    // Every line of a note carries the prefix, so a reader never takes one for the application's.
    std::string lines;
    // A note "a\nb" becomes "mac: a\nmac: b\n". On the last piece end is npos, and substr cuts the
    // oversized length at the end of the note; an empty note still gives one prefixed line.
    for (std::size_t start = 0;;) {
      const std::size_t end = note.find('\n', start);
      lines += "mac: " + note.substr(start, end - start) + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::fputs(lines.c_str(), stderr);
  };
  SceneWorld world(scene, mac);
  if (auto failure = buildMac(world); !failure.empty()) {
    complain(failure);
    return kExitHostFailed;
  }
  if (const auto bundle = applicationBundle(); !sim::installApplicationBundle(mac, bundle)) {
    complain("the application bundle " + bundle.string() + " cannot be installed");
    return kExitHostFailed;
  }

  launchApplication(world);
  if (auto failure = runTimeline(world, until, out); !failure.empty()) {
    complain(failure);
    return kExitHostFailed;
  }
  // Taken before the application is quit, so that one still alive at the end of the timeline is
  // reported as "exit=running" and not by the status that quitting gives it.
  const std::string line = summary(world);
  quitApplication(world);
  std::fflush(stderr);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return kExitSceneRan;
}

}  // namespace

int runHost(int argc, const char* const* argv) {
  CLI::App app{"Runs Tablanternworks inside a simulated Mac built from a scene.", "tablanternworks"};
  std::string scenePath;
  std::string out = "out";
  std::optional<double> until;
  std::optional<long long> logVerbosity;
  app.add_option("scene", scenePath, "The scene (JSON); the shipped default scene when omitted");
  app.add_option("--out", out, "The output folder: the Mac's disk and the snapshots")->capture_default_str();
  app.add_option("--until", until, "Seconds on the simulated clock to run, instead of the scene's own");
  app.add_option("--log-verbosity", logVerbosity,
                 "The application's logVerbosity user default at the start, instead of the scene's "
                 "(0 nothing, 1 a line per refresh step, 2 and 3 also each tab and bookmark)");
  app.set_version_flag("--version", TLW_VERSION);
  try {
    // The help and version requests arrive as exceptions derived from ParseError, so their
    // handlers must stand before the general one; otherwise asking for help would be reported as a
    // bad command line.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    complain(std::string(e.what()) + " (see --help)");
    return kExitBadScene;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused along with
  // negative and overlong values.
  if (until && !(*until >= 0 && *until <= kLongestRun)) {
    complain("--until: must be a number of seconds from 0 to " + std::to_string(static_cast<long>(kLongestRun)) +
             " (one day), not " + fmt::format("{}", *until));
    return kExitBadScene;
  }

  SceneResult result = scenePath.empty() ? parseScene(defaultSceneText(), "default scene")
                                         : readScene(scenePath);
  if (auto* failure = std::get_if<SceneError>(&result)) {
    complain(failure->text());
    return kExitBadScene;
  }
  Scene& scene = std::get<Scene>(result);
  // Replaces a value the scene already gives, so the command line wins; without the option the
  // scene's defaults stay as they are.
  if (logVerbosity) scene.defaults.insert_or_assign("logVerbosity", PropertyList(*logVerbosity));
  // A control the application does not have is a mistake in the scene, like a window that is not there.
  const auto interfaceFile = applicationBundle() / "Contents/Resources/Main.storyboard";
  std::ifstream interfaceIn(interfaceFile, std::ios::binary);
  std::ostringstream interfaceText;
  interfaceText << interfaceIn.rdbuf();
  const auto controls = interfaceControlNames(interfaceText.str());
  if (!controls) {
    complain(interfaceFile.string() + ": cannot be read");
    return kExitHostFailed;
  }
  if (auto failure = checkControlNames(scene, *controls)) {
    complain(failure->text());
    return kExitBadScene;
  }
  // The domain may hold anything; a key the application never reads is most often misspelt.
  for (const auto& note : unreadPreferenceNotes(scene)) complain("note: " + note);
  // An --until on the command line wins even when it is 0, since the optional records whether it
  // was given and not whether it is nonzero.
  return runScene(scene, until.value_or(scene.until), out);
}

}  // namespace host
