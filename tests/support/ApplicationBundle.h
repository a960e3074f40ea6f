#pragma once
// The application bundle in a simulated Mac: the one the build assembled (Tablanternworks.app in
// the build folder), copied to /Applications/Tablanternworks.app on the Mac's disk, and the
// application started from it as the platform starts it: a process of its own, then its main
// function.

#include <filesystem>
#include <string>

#include "platform/sim/Mac.h"

namespace testing_support {

inline constexpr const char* kInstalledBundlePath = "/Applications/Tablanternworks.app";

std::filesystem::path builtApplicationBundle();

// Copies `bundle` into the Mac (replacing what was there).
void installApplicationBundle(sim::Mac& mac, const std::filesystem::path& bundle = builtApplicationBundle());

// Ends a running instance of this application, starts a new process of the installed bundle
// and calls `main` in it; returns what `main` returned.
int launchInstalledApplication(sim::Mac& mac, int (*main)(int argc, const char** argv));

}  // namespace testing_support
