#include "platform/sim/Mac.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/ProcessWide.h"
#include "platform/sim/LatestEntries.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/SqliteVfs.h"

namespace sim {

namespace {
Mac* currentMac = nullptr;
}

Mac::Mac(std::filesystem::path root) : Mac(std::move(root), Options{}) {}

Mac::Mac(std::filesystem::path root, Options options)
    : disk_((std::filesystem::create_directories(root), root)),
      clock_(options.realClock ? std::unique_ptr<Clock>(new RealClock)
                               : std::unique_ptr<Clock>(new ManualClock)),
      runLoop_(std::make_unique<RunLoop>(*clock_)),
      processes_(*this),
      userName_(std::move(options.userName)),
      previous_(currentMac) {
  disk_.createDirectories(homeDirectory() + "/Library/Preferences");
  registerSqliteVfs();
  currentMac = this;
}

Mac::~Mac() {
  // The application ends first, while this Mac is current and whole: its teardown may use the
  // platform, and so the services. Services may hold run-loop sources and processes; they go
  // next, newest first; a service looked up while they go is made afresh and goes too.
  if (auto application = processes_.thisApplication()) processes_.terminate(application->pid);
  services_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
  if (currentMac == this) currentMac = previous_;
}

std::size_t Mac::newServiceSlot() {
  static std::atomic<std::size_t> slots{0};
  return slots++;
}

Mac& Mac::current() {
  if (!currentMac) {
    std::fputs("platform: no simulated Mac is running\n", stderr);
    std::abort();
  }
  return *currentMac;
}

Mac* Mac::currentOrNull() { return currentMac; }

void Mac::note(std::string line) {
  if (onNote) onNote(line);
  appendKeepingLatest(record_, std::move(line), kKeptNotes);
}

}  // namespace sim

namespace platform_detail {

void* processWideValue(std::type_index key, const std::function<std::shared_ptr<void>()>& make) {
  auto application = sim::Mac::current().processes().thisApplication();
  if (!application) {
    std::fputs("platform: process-wide state asked for while the application is not running\n",
               stderr);
    std::abort();
  }
  return application->state.once(key, make);
}

}  // namespace platform_detail
