// The host takes the bundle installed beside it, and the build folder's when it has none.

#include "host/BundleLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

namespace fs = std::filesystem;

// What stands where the installed bundle is looked for.
enum class AtBundlePlace { nothing, folder, file };

TEST(BundleLocationTest, InstalledBundleBesideTheExecutableElseTheBuildFolders) {
  const struct {
    const char* name;
    AtBundlePlace place;
    bool installed;
  } cases[] = {
      {"installed prefix", AtBundlePlace::folder, true},
      {"build folder, nothing installed", AtBundlePlace::nothing, false},
      {"a file where the bundle belongs", AtBundlePlace::file, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TemporaryFolder prefix;
    // The lookup starts from the executable's path: for prefix/bin/tablanternworks the bundle
    // belongs at prefix/share/tablanternworks/Tablanternworks.app.
    const auto executable = prefix.path() / "bin" / "tablanternworks";
    fs::create_directories(executable.parent_path());
    std::ofstream(executable) << "";
    const auto bundle = prefix.path() / "share" / "tablanternworks" / "Tablanternworks.app";
    // The parent folder is made in every case, so the cases differ only in what stands at the
    // bundle's own path.
    fs::create_directories(bundle.parent_path());
    if (c.place == AtBundlePlace::folder) fs::create_directories(bundle / "Contents");
    if (c.place == AtBundlePlace::file) std::ofstream(bundle) << "";

    const auto found = host::applicationBundleFor(executable);
    // Only a folder counts as installed. A plain file of the right name must lead to the built
    // bundle, just as an empty place does.
    EXPECT_EQ(found, c.installed ? bundle : testing_support::builtApplicationBundle());
  }
}

TEST(BundleLocationTest, TheTestProgramItselfUsesTheBuiltBundle) {
  // Nothing is installed beside a program in the build folder.
  EXPECT_EQ(host::applicationBundle(), testing_support::builtApplicationBundle());
  // Equal paths alone could both point at nothing, so this checks that a real bundle is there.
  EXPECT_TRUE(fs::is_regular_file(host::applicationBundle() / "Contents" / "Info.plist"));
}

}  // namespace
