/*
 * Answers file questions by passing each one to the disk of the current simulated Mac, looked up
 * afresh on every call.
 */
#include "platform/foundation/NSFileManager.h"

#include "platform/sim/Mac.h"

NSFileManager& NSFileManager::defaultManager() {
  static NSFileManager manager;
  return manager;
}

bool NSFileManager::fileExistsAtPath(std::string_view path) const {
  return sim::Mac::current().disk().exists(path);
}

bool NSFileManager::fileExistsAtPath(std::string_view path, bool& isDirectory) const {
  auto& disk = sim::Mac::current().disk();
  isDirectory = disk.isDirectory(path);
  return disk.exists(path);
}

std::optional<NSData> NSFileManager::contentsAtPath(std::string_view path) const {
  auto bytes = sim::Mac::current().disk().readFile(path);
  // Only a failed read gives nothing; a file of zero bytes gives empty data.
  if (!bytes) return std::nullopt;
  return NSData(bytes->begin(), bytes->end());
}
