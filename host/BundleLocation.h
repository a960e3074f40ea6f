#pragma once
// Where the host finds the application bundle it installs into every Mac: beside itself when it
// was installed (`<prefix>/bin/tablanternworks` and `<prefix>/share/tablanternworks/...`), or
// in the build folder it was built in.

#include <filesystem>

namespace host {

// The bundle for a host whose executable is `executable`: the installed bundle relative to it
// when that folder exists, otherwise the bundle of the build folder.
std::filesystem::path applicationBundleFor(const std::filesystem::path& executable);

// The bundle for this running program.
std::filesystem::path applicationBundle();

}  // namespace host
