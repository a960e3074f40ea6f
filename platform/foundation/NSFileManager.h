#pragma once
// File access on the simulated disk by macOS paths.

#include <optional>
#include <string_view>

#include "platform/foundation/NSData.h"

class NSFileManager {
 public:
  static NSFileManager& defaultManager();

  bool fileExistsAtPath(std::string_view path) const;
  bool fileExistsAtPath(std::string_view path, bool& isDirectory) const;
  // The file's bytes, or nothing when it is missing or no regular file.
  std::optional<NSData> contentsAtPath(std::string_view path) const;
};
