#pragma once
// The simulated Mac's disk: a folder on the host. Every macOS path the system uses is resolved
// inside it, and reads are counted per path so tests can state that something was not read.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Disk {
 public:
  explicit Disk(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // "/Users/alex/Library" -> <root>/Users/alex/Library. ".." never climbs out of the root.
  std::filesystem::path hostPath(std::string_view macPath) const;

  bool exists(std::string_view macPath) const;
  bool isDirectory(std::string_view macPath) const;

  // The whole file, or nothing when it is missing or not a regular file. Counted.
  std::optional<std::string> readFile(std::string_view macPath);

  // Writes through a temporary file and a rename, so a reader never sees half a file.
  bool writeFileAtomically(std::string_view macPath, std::string_view bytes);
  bool createDirectories(std::string_view macPath);

  std::size_t readCount(std::string_view macPath) const;
  void countRead(std::string_view macPath);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::size_t, std::less<>> reads_;
};

}  // namespace sim
