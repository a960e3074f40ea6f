#pragma once
// The simulated Mac's system log: what the application writes with NSLog, and nothing else (the
// stand-in's own notes go to the Mac's record). Tests read the messages; the host turns on
// writing each line to standard error, as the platform does.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Mac;
struct Process;

class SystemLog {
 public:
  explicit SystemLog(Mac& mac) : mac_(mac) {}

  // Writes `message` whole, line breaks included, as one line of the platform's shape:
  // "2026-01-05 09:00:00.123 Tablanternworks[312:4711] message" (the Mac's wall clock, UTC).
  // `process` may be null (name empty, pid 0).
  void write(const Process* process, std::string_view message);

  // The latest messages written (at least kKeptMessages of them), oldest first.
  const std::vector<std::string>& messages() const { return messages_; }
  // The same entries as full log lines.
  const std::vector<std::string>& lines() const { return lines_; }

  bool writesToStandardError = false;

  // A day's run logs some hundred thousand lines; what is written to standard error is whole,
  // what is kept for reading back is the latest.
  static constexpr std::size_t kKeptMessages = 10000;

 private:
  Mac& mac_;
  std::vector<std::string> messages_;
  std::vector<std::string> lines_;
};

}  // namespace sim
