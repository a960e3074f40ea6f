#pragma once
// The simulated Mac's system log: what the application writes with NSLog, and nothing else (the
// stand-in's own notes go to the Mac's record). Tests read the messages; the host turns on
// writing each line to standard error, as the platform does.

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

  const std::vector<std::string>& messages() const { return messages_; }
  // The same entries as full log lines.
  const std::vector<std::string>& lines() const { return lines_; }

  bool writesToStandardError = false;

 private:
  Mac& mac_;
  std::vector<std::string> messages_;
  std::vector<std::string> lines_;
};

}  // namespace sim
