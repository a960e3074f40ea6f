#pragma once
// The simulated Mac behind the stand-in platform: its disk, clock, run loop, facts (OS version,
// screens, languages, accessibility trust), processes and the record of what the stand-in itself
// did (alerts answered, URLs opened, damaged files set aside). The stand-in's calls read the
// current Mac; only platform code, the host and tests that build a Mac include this header.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Processes.h"

class RunLoop;

namespace sim {

struct OSVersion {
  long major = 10;
  long minor = 13;
  long patch = 6;
  std::string build = "17G65";
};

class Mac {
 public:
  struct Options {
    std::string userName = "alex";
    bool realClock = false;
  };

  // Makes the Mac on the folder `root` (created when missing) and makes it the current one.
  explicit Mac(std::filesystem::path root);
  Mac(std::filesystem::path root, Options options);
  Mac(const Mac&) = delete;
  Mac& operator=(const Mac&) = delete;
  ~Mac();

  // The Mac the stand-in's calls read. Aborts when there is none: platform calls need a Mac.
  static Mac& current();
  static Mac* currentOrNull();

  Disk& disk() { return disk_; }
  Clock& clock() { return *clock_; }
  RunLoop& mainRunLoop() { return *runLoop_; }
  Processes& processes() { return processes_; }

  const std::string& userName() const { return userName_; }
  std::string homeDirectory() const { return "/Users/" + userName_; }

  // Facts of the machine; tests and scenes set them directly.
  OSVersion osVersion;
  std::vector<std::string> preferredLanguages{"en-US"};
  std::vector<CGRect> screens{CGRectMake(0, 0, 1440, 900)};
  bool accessibilityTrusted = true;
  double wallClockStart = 1767603600.0;  // 2026-01-05T09:00:00Z, seconds since 1970

  // The record: the stand-in's own notes, never the application's system log. Notes reach
  // `onNote` whole; the record keeps the latest kKeptNotes of them.
  void note(std::string line);
  static constexpr std::size_t kKeptNotes = 10000;
  const std::vector<std::string>& record() const { return record_; }
  std::function<void(const std::string&)> onNote;

  // Parts of the simulated Mac that live beside the core (Safari, the window server, ...): one
  // instance per Mac, made on first use with the Mac, released before the core in reverse order.
  template <class T>
  T& service() {
    // The platform's calls look services up many times a refresh: a slot per type, not a hash.
    static const std::size_t slot = newServiceSlot();
    if (slot >= services_.size()) services_.resize(slot + 1);
    if (!services_[slot]) {
      auto value = std::make_shared<T>(*this);
      services_[slot] = value.get();
      serviceOrder_.push_back(std::move(value));
    }
    return *static_cast<T*>(services_[slot]);
  }

 private:
  Disk disk_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<RunLoop> runLoop_;
  Processes processes_;
  std::string userName_;
  std::vector<std::string> record_;
  static std::size_t newServiceSlot();

  std::vector<void*> services_;  // by slot; `serviceOrder_` owns them
  std::vector<std::shared_ptr<void>> serviceOrder_;
  Mac* previous_ = nullptr;
};

}  // namespace sim
