/*
 * Moves a bundle folder between two simulated paths on the host's disk and logs each move that
 * succeeds.
 */
#include "platform/sim/services/ApplicationMoves.h"

#include <filesystem>
#include <system_error>

#include "platform/sim/Mac.h"

namespace sim {

bool ApplicationMoves::move(const std::string& from, const std::string& to) {
  auto source = mac_.disk().hostPath(from);
  auto target = mac_.disk().hostPath(to);
  std::error_code error;
  // Checked before anything is removed, so a missing source leaves the target untouched.
  if (!std::filesystem::is_directory(source, error)) return false;
  std::filesystem::remove_all(target, error);
  // The rename needs the target's parent folder to exist.
  std::filesystem::create_directories(target.parent_path(), error);
  std::filesystem::rename(source, target, error);
  if (error) return false;
  moves_.push_back({from, to});
  mac_.note("moved " + from + " to " + to);
  return true;
}

}  // namespace sim
