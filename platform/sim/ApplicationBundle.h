#pragma once
// This application's bundle on the simulated Mac: a bundle folder of the host (the build's
// Tablanternworks.app) copied onto the Mac's disk, and the application started from it as the
// platform starts it: a process of its own, then its main function.

#include <filesystem>
#include <string>

namespace sim {

class Mac;

inline constexpr const char* kApplicationBundlePath = "/Applications/Tablanternworks.app";

// Copies the host folder `bundle` to `macPath` on the Mac's disk, replacing what was there;
// false when the folder cannot be copied.
bool installApplicationBundle(Mac& mac, const std::filesystem::path& bundle,
                              const std::string& macPath = kApplicationBundlePath);

// Ends a running instance of this application, starts a process of the bundle at `macPath`
// (named and identified by its Info.plist) and calls `main` in it; returns what `main` returned.
int launchApplicationBundle(Mac& mac, int (*main)(int argc, const char** argv),
                            const std::string& macPath = kApplicationBundlePath);

}  // namespace sim
