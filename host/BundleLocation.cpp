#include "host/BundleLocation.h"

#include <system_error>

namespace host {

std::filesystem::path applicationBundleFor(const std::filesystem::path& executable) {
  std::error_code error;
  auto installed = (executable.parent_path() / TLW_INSTALLED_BUNDLE).lexically_normal();
  if (std::filesystem::is_directory(installed, error)) return installed;
  return TLW_APPLICATION_BUNDLE;
}

std::filesystem::path applicationBundle() {
  std::error_code error;
  // The link names the program file itself, wherever it was started from and under any name.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return TLW_APPLICATION_BUNDLE;
  return applicationBundleFor(executable);
}

}  // namespace host
