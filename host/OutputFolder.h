#pragma once
// The output folder shows one run. The host lists every file it writes there in a small manifest
// (".tablanternworks-files", one name a line); the next run into the folder removes those files
// and the simulated Mac's disk, and nothing else, so a file of the user's own stays.

#include <filesystem>
#include <string>

namespace host {

inline constexpr const char* kManifestName = ".tablanternworks-files";

// Removes what an earlier run wrote into `folder` (the files its manifest lists, and disk/), and
// starts an empty manifest. A description of what failed, or an empty text.
std::string clearEarlierRun(const std::filesystem::path& folder);

// Adds `name`, a file the host is about to write into `folder`, to its manifest.
std::string recordWritten(const std::filesystem::path& folder, const std::string& name);

}  // namespace host
