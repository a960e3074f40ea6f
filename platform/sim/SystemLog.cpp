#include "platform/sim/SystemLog.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/sim/LatestEntries.h"
#include "platform/sim/Mac.h"

namespace sim {

namespace {

// "2026-01-05 09:00:00.123". Rounded to microseconds first, so that 0.123 s after a whole second
// never prints as .122 through the binary fraction.
std::string logTimestamp(double secondsSince1970) {
  using namespace std::chrono;
  sys_time<microseconds> time{microseconds{std::llround(secondsSince1970 * 1e6)}};
  auto day = floor<days>(time);
  year_month_day ymd{day};
  hh_mm_ss clock{floor<milliseconds>(time - day)};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                     clock.subseconds().count());
}

// Thread numbers are system-wide and far above the process identifiers; the main thread's is
// derived from the pid, so each launch shows its own.
long mainThreadNumber(pid_t pid) { return 4096L + pid * 8L; }

}  // namespace

void SystemLog::write(const Process* process, std::string_view message) {
  std::string name = process ? process->name : std::string();
  pid_t pid = process ? process->pid : 0;
  std::string line = fmt::format("{} {}[{}:{}] {}", logTimestamp(mac_.wallClockStart + mac_.clock().now()),
                                 name, pid, mainThreadNumber(pid), message);
  if (writesToStandardError) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  appendKeepingLatest(messages_, std::string(message), kKeptMessages);
  appendKeepingLatest(lines_, std::move(line), kKeptMessages);
}

}  // namespace sim
