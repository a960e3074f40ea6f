/*
 * Checks how Mac paths are joined, looked up and mapped to the host folder that holds the
 * simulated disk. Code under test uses paths from the simulated root, while disk().root() names
 * the matching place on the host.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "tests/support/SimulatedMac.h"

namespace {

class PathsTest : public testing_support::SimulatedMacTest {};

TEST_F(PathsTest, UserLibraryFolderIsInsideTheSimulatedHome) {
  auto folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], "/Users/alex/Library");
  EXPECT_TRUE(NSFileManager::defaultManager().fileExistsAtPath(folders[0]));
  EXPECT_TRUE(std::filesystem::is_directory(mac().disk().root() / "Users/alex/Library"));
}

TEST_F(PathsTest, AppendingPathComponents) {
  // One slash joins the parts whatever slashes they bring, and a trailing one is dropped. An empty
  // part on either side adds no slash.
  struct Case {
    const char* path;
    const char* component;
    const char* joined;
  } cases[] = {
      {"/Users/alex/Library", "Safari/WebpageIcons.db", "/Users/alex/Library/Safari/WebpageIcons.db"},
      {"/Users/alex/Library/", "/Safari/", "/Users/alex/Library/Safari"},
      {"/", "Applications", "/Applications"},
      {"", "Safari", "Safari"},
      {"/Library", "", "/Library"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringByAppendingPathComponent(c.path, c.component), c.joined) << c.path;
  }
}

TEST_F(PathsTest, PathsNeverLeaveTheSimulatedDisk) {
  // The first ".." cancels Users and the other two stay at the root, which leaves etc/passwd
  // inside the simulated disk.
  auto escaped = mac().disk().hostPath("/Users/../../../etc/passwd");
  EXPECT_EQ(escaped, mac().disk().root() / "etc/passwd");
}

TEST_F(PathsTest, ReadsAreCountedPerPath) {
  ASSERT_TRUE(mac().disk().writeFileAtomically("/tmp/a.txt", "hello"));
  auto bytes = NSFileManager::defaultManager().contentsAtPath("/tmp/a.txt");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
  // A folder has no contents to read, so the result is empty.
  EXPECT_FALSE(NSFileManager::defaultManager().contentsAtPath("/tmp"));
  // Writing the file did not count as a read.
  EXPECT_EQ(mac().disk().readCount("/tmp/a.txt"), 1u);
  EXPECT_EQ(mac().disk().readCount("/tmp/b.txt"), 0u);
}

}  // namespace
