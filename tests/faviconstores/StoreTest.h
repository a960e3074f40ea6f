#pragma once
// What the store tests share: a fresh simulated Mac, the statements a store runs (with their
// bound values written in), and a byte-for-byte picture of a folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/FaviconStores.h"
#include "tests/support/SimulatedMac.h"

namespace store_test {

using testing_support::Blob;
using testing_support::Bytes;

inline std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline Bytes cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

class StoreTest : public testing_support::SimulatedMacTest {
 protected:
  template <class Store>
  void trace(Store& store) {
    store.traceStatementsForTesting(
        [this](std::string_view sql) { statements_.emplace_back(sql); });
  }
  // The statements run since the last call.
  std::vector<std::string> ran() { return std::exchange(statements_, {}); }

  // Every file and folder under the macOS folder, with the files' bytes.
  std::map<std::string, std::string> picture(const std::string& macFolder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    const fs::path root = mac().disk().hostPath(macFolder);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = fs::relative(entry.path(), root).string();
      if (entry.is_directory()) {
        entries[name] = "<folder>";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        entries[name] = bytes.str();
      }
    }
    return entries;
  }

  void writeFile(const std::string& macPath, const Bytes& bytes) {
    ASSERT_TRUE(mac().disk().writeFileAtomically(macPath, asText(bytes)));
  }
  void removeFromDisk(const std::string& macPath) {
    std::filesystem::remove_all(mac().disk().hostPath(macPath));
  }

 private:
  std::vector<std::string> statements_;
};

}  // namespace store_test
