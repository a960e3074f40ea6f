/*
 * Gives one fuzz input its own simulated Mac: a fresh temporary folder becomes the disk, the
 * application is launched on it, and the destructor undoes both in the opposite order.
 */
#include "fuzz/FuzzMac.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

namespace {

std::filesystem::path makeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tlw-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) broken("no temporary folder for the simulated Mac");
  return pattern;
}

}  // namespace

FuzzMac::FuzzMac() : folder_(makeFolder()), mac_(std::make_unique<sim::Mac>(folder_ / "mac")) {
  mac_->processes().launch("Tablanternworks", "com.tablanternworks.Tablanternworks",
                           "/Applications/Tablanternworks.app", true);
}

FuzzMac::~FuzzMac() {
  if (auto application = mac_->processes().thisApplication()) {
    mac_->processes().terminate(application->pid);
  }
  // The Mac must go before its folder, since its disk lies inside; removal errors are dropped
  // because a destructor has no caller to tell.
  mac_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool FuzzMac::write(std::string_view macPath, std::string_view bytes) {
  auto slash = macPath.rfind('/');
  // A file directly under the root, such as "/a", has its slash at 0 and needs no folder made.
  if (slash != std::string_view::npos && slash > 0 &&
      !mac_->disk().createDirectories(macPath.substr(0, slash))) {
    return false;
  }
  return mac_->disk().writeFileAtomically(macPath, bytes);
}

void broken(std::string_view what) {
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz_support
