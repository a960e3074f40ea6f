#pragma once
// A fresh simulated Mac in a temporary folder for each test, with this application running as one
// of its processes (so process-wide state exists), removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/sim/Mac.h"

namespace testing_support {

// A temporary folder that removes itself.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class SimulatedMacTest : public ::testing::Test {
 protected:
  SimulatedMacTest();
  ~SimulatedMacTest() override;

  sim::Mac& mac() { return *mac_; }
  RunLoop& runLoop() { return mac_->mainRunLoop(); }
  double now() { return runLoop().now(); }

  // Ends this application's process and starts it again: process-wide state starts clean.
  void relaunchApplication();
  void launchApplication();
  void quitApplication();

 private:
  TemporaryFolder folder_;
  std::unique_ptr<sim::Mac> mac_;
};

}  // namespace testing_support
