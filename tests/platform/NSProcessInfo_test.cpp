/*
 * Checks that process and language queries follow the simulated Mac as it changes: tests alter the
 * machine or the application's run and ask again. Where the run changes, one NSProcessInfo
 * reference is kept throughout, so the same object must reflect a relaunch and a quit.
 */
#include "platform/foundation/NSProcessInfo.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSLocale.h"
#include "tests/support/SimulatedMac.h"

namespace {

class NSProcessInfoTest : public testing_support::SimulatedMacTest {};

TEST_F(NSProcessInfoTest, OperatingSystemVersionAndItsText) {
  // A patch number of 0 is left out of the text, so 10.14.0 reads "10.14", while a minor number of
  // 0 stays, as in "11.0".
  struct Case {
    sim::OSVersion version;
    const char* text;
  } cases[] = {
      {{10, 13, 6, "17G65"}, "Version 10.13.6 (Build 17G65)"},
      {{10, 14, 0, "18A391"}, "Version 10.14 (Build 18A391)"},
      {{10, 15, 7, "19H2"}, "Version 10.15.7 (Build 19H2)"},
      {{11, 0, 0, "20A2411"}, "Version 11.0 (Build 20A2411)"},
  };
  for (const auto& c : cases) {
    mac().osVersion = c.version;
    auto& info = NSProcessInfo::processInfo();
    EXPECT_EQ(info.operatingSystemVersionString(), c.text);
    auto version = info.operatingSystemVersion();
    EXPECT_EQ(version.majorVersion, c.version.major) << c.text;
    EXPECT_EQ(version.minorVersion, c.version.minor) << c.text;
    EXPECT_EQ(version.patchVersion, c.version.patch) << c.text;
  }
}

TEST_F(NSProcessInfoTest, ProcessIsThisRunOfTheApplication) {
  auto& info = NSProcessInfo::processInfo();
  EXPECT_EQ(info.processName(), "Tablanternworks");
  const int firstPid = info.processIdentifier();
  EXPECT_EQ(firstPid, mac().processes().thisApplication()->pid);

  relaunchApplication();
  EXPECT_NE(info.processIdentifier(), firstPid);
  EXPECT_EQ(info.processIdentifier(), mac().processes().thisApplication()->pid);

  quitApplication();
  // With no process running, the queries fall back to an empty name and the identifier 0.
  EXPECT_EQ(info.processName(), "");
  EXPECT_EQ(info.processIdentifier(), 0);
}

TEST_F(NSProcessInfoTest, PreferredLanguagesAreTheMacsInItsOrder) {
  EXPECT_EQ(NSLocale::preferredLanguages(), std::vector<std::string>{"en-US"});
  mac().preferredLanguages = {"fr-CA", "en-GB", "zh-Hans-CN"};
  EXPECT_EQ(NSLocale::preferredLanguages(),
            (std::vector<std::string>{"fr-CA", "en-GB", "zh-Hans-CN"}));
  // An empty list is passed on as it is, with no default language put in its place.
  mac().preferredLanguages.clear();
  EXPECT_TRUE(NSLocale::preferredLanguages().empty());
}

}  // namespace
