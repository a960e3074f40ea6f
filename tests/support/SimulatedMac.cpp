#include "tests/support/SimulatedMac.h"

#include <cstdlib>
#include <string>

namespace testing_support {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tlw-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

SimulatedMacTest::SimulatedMacTest()
    : mac_(std::make_unique<sim::Mac>(folder_.path() / "mac")) {
  launchApplication();
}

SimulatedMacTest::~SimulatedMacTest() { mac_.reset(); }

void SimulatedMacTest::launchApplication() {
  mac_->processes().launch("Tablanternworks", "com.tablanternworks.Tablanternworks",
                           "/Applications/Tablanternworks.app", true);
}

void SimulatedMacTest::quitApplication() {
  if (auto app = mac_->processes().thisApplication()) mac_->processes().terminate(app->pid);
}

void SimulatedMacTest::relaunchApplication() {
  quitApplication();
  launchApplication();
}

}  // namespace testing_support

// Fontconfig, which cairo uses for the screen picture's text, keeps its font cache for the whole
// program; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
