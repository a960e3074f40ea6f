#include "host/OutputFolder.h"

#include <fstream>

namespace host {

namespace {

// Only names a run can have written: a snapshot's PNG or JSON file directly in the folder. A
// manifest edited by hand can never reach beyond it.
bool isSnapshotFileName(const std::string& name) {
  const std::filesystem::path path(name);
  if (name.empty() || name.starts_with('.') || path.has_parent_path() || name.find('\\') != std::string::npos) {
    return false;
  }
  return path.extension() == ".png" || path.extension() == ".json";
}

}  // namespace

std::string clearEarlierRun(const std::filesystem::path& folder) {
  std::error_code error;
  const auto manifest = folder / kManifestName;
  if (std::ifstream in(manifest); in) {
    for (std::string name; std::getline(in, name);) {
      if (!isSnapshotFileName(name)) continue;
      const auto file = folder / name;
      if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
        std::filesystem::remove(file, error);
      }
    }
  }
  // The disk of an earlier run in the same folder would leak its state into this one.
  std::filesystem::remove_all(folder / "disk", error);
  std::filesystem::create_directories(folder / "disk", error);
  if (error) return (folder / "disk").string() + ": cannot be made (" + error.message() + ")";
  std::ofstream out(manifest, std::ios::binary | std::ios::trunc);
  if (!out) return manifest.string() + ": cannot be written";
  return {};
}

std::string recordWritten(const std::filesystem::path& folder, const std::string& name) {
  // Recorded before the file exists, so a run that stops halfway leaves nothing unlisted.
  const auto manifest = folder / kManifestName;
  std::ofstream out(manifest, std::ios::binary | std::ios::app);
  out << name << "\n";
  out.close();
  if (!out) return manifest.string() + ": cannot be written";
  return {};
}

}  // namespace host
