/*
 * Maps Mac paths onto a host folder and does the file work there. File operations resolve their
 * path through hostPath, and filesystem errors in them come back as false or nothing. Read counts
 * are kept apart from the files, keyed by the path text as passed, so "/a/b" and "/a//b" count
 * separately.
 */
#include "platform/sim/Disk.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace sim {

namespace fs = std::filesystem;

Disk::Disk(fs::path root) : root_(fs::weakly_canonical(std::move(root))) {}

fs::path Disk::hostPath(std::string_view macPath) const {
  // Normalise lexically on the Mac's side first, so "/a/../../etc" stays inside the root.
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      // With nothing left to pop, ".." is dropped: for "/a/../../etc" the parts go from a, to
      // empty, to empty, to etc, which ends up directly under the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : macPath) {
    if (c == '/') {
      flush();
    } else {
      part += c;
    }
  }
  // The last component has no slash after it to flush it.
  flush();
  fs::path result = root_;
  for (const auto& p : parts) result /= p;
  return result;
}

bool Disk::exists(std::string_view macPath) const {
  std::error_code ec;
  return fs::exists(hostPath(macPath), ec);
}

bool Disk::isDirectory(std::string_view macPath) const {
  std::error_code ec;
  return fs::is_directory(hostPath(macPath), ec);
}

std::optional<std::string> Disk::readFile(std::string_view macPath) {
  // Counted before the checks, so an attempt on a missing file counts too.
  countRead(macPath);
  auto path = hostPath(macPath);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Disk::writeFileAtomically(std::string_view macPath, std::string_view bytes) {
  auto path = hostPath(macPath);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  auto temporary = path;
  // Beside the target, so the rename stays within one folder.
  temporary += ".tmp-write";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out buffered write errors before the rename replaces the target.
    if (!out.flush()) return false;
  }
  fs::rename(temporary, path, ec);
  return !ec;
}

bool Disk::createDirectories(std::string_view macPath) {
  std::error_code ec;
  fs::create_directories(hostPath(macPath), ec);
  return !ec;
}

std::size_t Disk::readCount(std::string_view macPath) const {
  auto it = reads_.find(macPath);
  return it == reads_.end() ? 0 : it->second;
}

void Disk::countRead(std::string_view macPath) {
  auto it = reads_.find(macPath);
  if (it == reads_.end()) {
    reads_.emplace(std::string(macPath), 1);
  } else {
    ++it->second;
  }
}

}  // namespace sim
