/*
 * Checks when the reporting client starts and which usage events it delivers, as seen by a
 * simulated service that records starts and events. The application key comes from the Info.plist
 * on the simulated disk, so writeInfo() has to run before start(). Being started belongs to one
 * run of the application and is gone after a relaunch.
 */
#include "platform/services/ReportingClient.h"

#include <gmock/gmock.h>

#include "platform/foundation/PropertyList.h"
#include "platform/sim/services/UsageReports.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::IsEmpty;

class ReportingClientTest : public testing_support::SimulatedMacTest {
 protected:
  void writeInfo(const PropertyList::Dictionary& info) {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(info, NSPropertyListXMLFormat_v1_0);
    // A failed assertion here ends only this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(mac().disk().writeFileAtomically("/Applications/Tablanternworks.app/Contents/Info.plist", *bytes));
  }
  sim::UsageReports& reports() { return mac().service<sim::UsageReports>(); }
  // Gives one flag per logged event in logging order. Dropped events are recorded too and show up
  // as false.
  std::vector<bool> deliveries() {
    std::vector<bool> result;
    for (const auto& event : reports().events()) result.push_back(event.delivered);
    return result;
  }
};

TEST_F(ReportingClientTest, EventsCountOnlyOnceTheClientIsStartedWithUsageEvents) {
  writeInfo({{"ReportingClientApplicationKey", "key-1"}});
  ReportingClient::logUsageEvent("before");
  ReportingClient::start({.crashReporting = true, .usageEvents = true});
  ReportingClient::logUsageEvent("after", UsageEventAttributes{{"count", std::int64_t{3}}, {"on", "true"}});
  EXPECT_TRUE(ReportingClient::isStarted());
  ASSERT_EQ(reports().starts().size(), 1u);
  EXPECT_EQ(reports().starts()[0].applicationKey, "key-1");
  EXPECT_EQ(deliveries(), (std::vector<bool>{false, true}));
  EXPECT_EQ(reports().events()[1].attributes,
            (UsageEventAttributes{{"count", std::int64_t{3}}, {"on", "true"}}));
  // An event logged without attributes keeps none at all, which differs from an empty set.
  EXPECT_EQ(reports().events()[0].attributes, std::nullopt);
}

TEST_F(ReportingClientTest, CrashReportingAloneDropsUsageEventsAndASecondStartChangesNothing) {
  writeInfo({{"ReportingClientApplicationKey", "key-1"}});
  ReportingClient::start({.crashReporting = true, .usageEvents = false});
  // Asks for usage events, but the options of the first start stay in force, so the event below is
  // still dropped.
  ReportingClient::start({.crashReporting = true, .usageEvents = true});
  ReportingClient::logUsageEvent("dropped");
  EXPECT_EQ(reports().starts().size(), 1u);
  EXPECT_EQ(deliveries(), std::vector<bool>{false});
}

TEST_F(ReportingClientTest, WithoutAnApplicationKeyTheClientStaysOff) {
  writeInfo({{"CFBundleName", "Tablanternworks"}});
  ReportingClient::start({.crashReporting = true, .usageEvents = true});
  EXPECT_FALSE(ReportingClient::isStarted());
  EXPECT_THAT(reports().starts(), IsEmpty());
  EXPECT_EQ(mac().record().back(), "reporting client not started: the bundle information has no application key");
}

TEST_F(ReportingClientTest, EachRunStartsWithTheClientOff) {
  writeInfo({{"ReportingClientApplicationKey", "key-1"}});
  ReportingClient::start({.crashReporting = true, .usageEvents = true});
  relaunchApplication();
  EXPECT_FALSE(ReportingClient::isStarted());
  ReportingClient::logUsageEvent("next run");
  EXPECT_EQ(deliveries(), std::vector<bool>{false});
  // The process identifier is that of the relaunched application, so the event belongs to the new
  // run.
  EXPECT_EQ(reports().events()[0].pid, mac().processes().thisApplication()->pid);
}

}  // namespace
