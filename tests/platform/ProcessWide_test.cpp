#include "platform/foundation/ProcessWide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SimulatedMac.h"

namespace {

struct CounterTag;
int madeCount = 0;

int& counter() {
  return processWide<CounterTag>([] { return ++madeCount; });
}

class ProcessWideTest : public testing_support::SimulatedMacTest {};

TEST_F(ProcessWideTest, MadeOncePerLaunchAndAfreshAfterARelaunch) {
  madeCount = 0;
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(&counter(), &counter());
  relaunchApplication();
  EXPECT_EQ(counter(), 2);
  EXPECT_EQ(madeCount, 2);
}

// Values whose teardown reaches other process-wide values, as an object that removes itself from
// the default notification centre does when the process ends.
std::vector<std::string> teardown;
struct EarlierTag;
struct LaterTag;
struct NewestTag;
struct Earlier {
  int value = 7;
};
// Values are moved into the holder; only the one held logs its release.
struct Newest {
  Newest() = default;
  Newest(Newest&& other) noexcept { other.armed = false; }
  ~Newest() {
    if (armed) teardown.push_back("newest released");
  }
  bool armed = true;
};
Newest& newest() { return processWide<NewestTag>([] { return Newest(); }); }
struct Later {
  Later() = default;
  Later(Later&& other) noexcept { other.armed = false; }
  ~Later() {
    if (!armed) return;
    auto& earlier = processWide<EarlierTag>([] { return Earlier(); });
    teardown.push_back("later sees " + std::to_string(earlier.value));
    newest();  // released before this one: made anew, and released in turn
  }
  bool armed = true;
};

void makeValuesThatReachEachOtherWhenReleased() {
  processWide<EarlierTag>([] { return Earlier(); });
  processWide<LaterTag>([] { return Later(); });
  newest();
}

TEST_F(ProcessWideTest, TeardownOfOneValueMayUseTheOthersWhenTheProcessEnds) {
  makeValuesThatReachEachOtherWhenReleased();
  teardown.clear();
  relaunchApplication();
  EXPECT_EQ(teardown, (std::vector<std::string>{"newest released", "later sees 7", "newest released"}));
}

TEST(ProcessWideTeardownTest, TheApplicationEndsBeforeItsMacGoes) {
  testing_support::TemporaryFolder folder;
  {
    sim::Mac mac(folder.path() / "mac");
    mac.processes().launch("Tablanternworks", "com.tablanternworks.Tablanternworks",
                           "/Applications/Tablanternworks.app", true);
    makeValuesThatReachEachOtherWhenReleased();
    teardown.clear();
  }
  EXPECT_EQ(teardown, (std::vector<std::string>{"newest released", "later sees 7", "newest released"}));
}

}  // namespace
