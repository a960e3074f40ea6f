/*
 * Checks when blocks queued on the main queue run: a run loop pass takes those already waiting,
 * and a block queued by one of them waits for the pass after.
 */
#include "platform/foundation/DispatchQueue.h"

#include <gmock/gmock.h>

#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class DispatchQueueTest : public testing_support::SimulatedMacTest {};

TEST_F(DispatchQueueTest, BlocksRunInOrderOnALaterPassNeverInsideTheCallThatQueuedThem) {
  std::vector<std::string> ran;
  DispatchQueue::main().async([&] {
    ran.push_back("first");
    DispatchQueue::main().async([&] { ran.push_back("queued by first"); });
  });
  DispatchQueue::main().async([&] { ran.push_back("second"); });
  EXPECT_THAT(ran, IsEmpty());
  runLoop().runPass();
  EXPECT_THAT(ran, ElementsAre("first", "second"));
  runLoop().runPass();
  EXPECT_THAT(ran, ElementsAre("first", "second", "queued by first"));
}

TEST_F(DispatchQueueTest, BlocksOfAnEndedRunAreDropped) {
  std::vector<std::string> ran;
  DispatchQueue::main().async([&] { ran.push_back("previous run"); });
  // The first block is still waiting when its run ends. The vector it captured is alive, so a
  // block that survived would show up in it.
  relaunchApplication();
  DispatchQueue::main().async([&] { ran.push_back("this run"); });
  runLoop().runReady();
  EXPECT_THAT(ran, ElementsAre("this run"));
}

}  // namespace
