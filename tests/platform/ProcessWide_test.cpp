#include "platform/foundation/ProcessWide.h"

#include <gtest/gtest.h>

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

}  // namespace
