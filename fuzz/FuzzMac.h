#pragma once
// What the fuzz targets share: a fresh simulated Mac for each input (its disk a temporary folder,
// this application running in it), so no input sees what an earlier one left behind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/sim/Mac.h"

namespace fuzz_support {

class FuzzMac {
 public:
  FuzzMac();
  FuzzMac(const FuzzMac&) = delete;
  FuzzMac& operator=(const FuzzMac&) = delete;
  // Ends the application's process (its process-wide state goes), then removes the disk.
  ~FuzzMac();

  sim::Mac& mac() { return *mac_; }
  // Writes the file at the macOS path, making its folders; false when the disk refuses.
  bool write(std::string_view macPath, std::string_view bytes);

 private:
  std::filesystem::path folder_;
  std::unique_ptr<sim::Mac> mac_;
};

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the run with a message when an invariant of the code under test does not hold; libFuzzer
// keeps the input that did it.
[[noreturn]] void broken(std::string_view what);

}  // namespace fuzz_support
