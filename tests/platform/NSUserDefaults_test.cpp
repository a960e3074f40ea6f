#include "platform/foundation/NSUserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/foundation/ProcessExit.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/SystemLog.h"
#include "tests/support/PropertyListPrinting.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Dictionary = PropertyList::Dictionary;
using Array = PropertyList::Array;

constexpr const char* preferencesPath =
    "/Users/alex/Library/Preferences/com.tablanternworks.Tablanternworks.plist";

class NSUserDefaultsTest : public testing_support::SimulatedMacTest {
 protected:
  NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

  std::optional<std::string> fileBytes(const std::string& path) {
    auto hostPath = mac().disk().hostPath(path);
    if (!std::filesystem::exists(hostPath)) return std::nullopt;
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::optional<PropertyList> storedDomain() {
    auto bytes = fileBytes(preferencesPath);
    if (!bytes) return std::nullopt;
    return NSPropertyListSerialization::propertyListWithData(*bytes);
  }

  // What a launch finds on disk: written by hand, as a scene or an older run left it.
  void storeFile(std::string_view bytes) {
    ASSERT_TRUE(mac().disk().writeFileAtomically(preferencesPath, bytes));
  }
};

TEST_F(NSUserDefaultsTest, TypedReadsFollowThePlatformRules) {
  constexpr auto largest = std::numeric_limits<NSInteger>::max();
  struct Case {
    const char* name;
    std::optional<PropertyList> stored;
    bool asBool;
    NSInteger asInteger;
    double asDouble;
    std::optional<std::string> asString;
  } cases[] = {
      {"absent", std::nullopt, false, 0, 0.0, std::nullopt},
      {"true", true, true, 1, 1.0, "1"},
      {"false", false, false, 0, 0.0, "0"},
      {"zero", 0, false, 0, 0.0, "0"},
      {"seven", 7, true, 7, 7.0, "7"},
      {"negative", -3, true, -3, -3.0, "-3"},
      {"real zero", 0.0, false, 0, 0.0, "0"},
      {"real", 2.9, true, 2, 2.9, "2.9"},
      {"negative real", -2.9, true, -2, -2.9, "-2.9"},
      {"huge real", 1e30, true, largest, 1e30, "1e+30"},
      {"YES", "YES", true, 0, 0.0, "YES"},
      {"yes", "yes", true, 0, 0.0, "yes"},
      {"TRUE", "TRUE", true, 0, 0.0, "TRUE"},
      {"one", "1", true, 1, 1.0, "1"},
      {"text zero", "0", false, 0, 0.0, "0"},
      {"no", "no", false, 0, 0.0, "no"},
      {"leading number", " 42abc", true, 42, 42.0, " 42abc"},
      {"negative text", "-17", true, -17, -17.0, "-17"},
      {"fraction text", "3.75", true, 3, 3.75, "3.75"},
      {"overflowing text", "99999999999999999999", true, largest, 1e20, "99999999999999999999"},
      {"empty text", "", false, 0, 0.0, ""},
      {"date", NSDate::dateWithTimeIntervalSinceReferenceDate(789296400.5), false, 0, 0.0,
       std::nullopt},
      {"data", NSData{1, 2}, false, 0, 0.0, std::nullopt},
      {"array", Array{1}, false, 0, 0.0, std::nullopt},
      {"dictionary", Dictionary{{"a", 1}}, false, 0, 0.0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      defaults().setObject(*c.stored, "key");
    } else {
      defaults().removeObjectForKey("key");
    }
    EXPECT_EQ(defaults().boolForKey("key"), c.asBool);
    EXPECT_EQ(defaults().integerForKey("key"), c.asInteger);
    EXPECT_EQ(defaults().doubleForKey("key"), c.asDouble);
    EXPECT_EQ(defaults().stringForKey("key"), c.asString);
    EXPECT_EQ(defaults().dictionaryForKey("key").has_value(), c.stored && c.stored->dictionary());
    EXPECT_EQ(defaults().arrayForKey("key").has_value(), c.stored && c.stored->array());
    EXPECT_EQ(defaults().objectForKey("key"), c.stored);
  }
}

TEST_F(NSUserDefaultsTest, ValuesKeepTheirTypesAcrossARelaunch) {
  Dictionary cache{{"Example Domain", "https://www.example.com/"},
                   {"Old site", "http://old.example.org/"}};
  defaults().setObject(cache, "IconDisplayManager.cache.com.apple.Safari");
  defaults().setObject(NSDate::dateWithTimeIntervalSinceReferenceDate(789296400.125),
                       "firstLaunchDate");
  defaults().setInteger(-2, "numberOfLaunches");
  defaults().setDouble(16.0, "width");
  defaults().setBool(true, "NSApplicationCrashOnExceptions");
  defaults().setObject(NSData{0, 255}, "blob");
  defaults().setObject(Array{"a", 1, false}, "list");
  defaults().setObject("gone", "removed");
  defaults().removeObjectForKey("removed");
  EXPECT_TRUE(defaults().synchronize());

  relaunchApplication();
  EXPECT_EQ(defaults().objectForKey("IconDisplayManager.cache.com.apple.Safari"),
            PropertyList(cache));
  EXPECT_EQ(defaults().objectForKey("firstLaunchDate"),
            PropertyList(NSDate::dateWithTimeIntervalSinceReferenceDate(789296400.125)));
  EXPECT_EQ(defaults().objectForKey("numberOfLaunches"), PropertyList(-2));
  EXPECT_EQ(defaults().objectForKey("width"), PropertyList(16.0));
  EXPECT_EQ(defaults().objectForKey("NSApplicationCrashOnExceptions"), PropertyList(true));
  EXPECT_EQ(defaults().objectForKey("blob"), PropertyList(NSData{0, 255}));
  EXPECT_EQ(defaults().objectForKey("list"), PropertyList(Array{"a", 1, false}));
  EXPECT_FALSE(defaults().objectForKey("removed"));

  auto bytes = fileBytes(preferencesPath);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->starts_with("bplist00"));
}

TEST_F(NSUserDefaultsTest, NothingIsWrittenUntilSomethingIsSet) {
  EXPECT_FALSE(defaults().boolForKey("tabFaviconsDisabled"));
  defaults().removeObjectForKey("tabFaviconsDisabled");
  EXPECT_FALSE(fileBytes(preferencesPath));
}

TEST_F(NSUserDefaultsTest, AnApplicationThatEndsAbruptlyLosesNoWrite) {
  defaults().setInteger(1, "numberOfLaunches");
  defaults().setInteger(2, "numberOfLaunches");
  // The process ends right after its last write: no synchronize, no termination notice.
  quitApplication();
  launchApplication();
  EXPECT_EQ(defaults().integerForKey("numberOfLaunches"), 2);
}

TEST_F(NSUserDefaultsTest, ACrashInTheMiddleOfAWriteLeavesTheLastCompleteState) {
  defaults().setObject(Dictionary{{"Tab", "https://a.example/"}}, "cache");
  // The crash: the next write had filled half of its temporary file when the process ended.
  auto complete = NSPropertyListSerialization::dataWithPropertyList(
      Dictionary{{"cache", Dictionary{{"Tab", "https://b.example/"}}}},
      NSPropertyListBinaryFormat_v1_0);
  ASSERT_TRUE(complete);
  auto temporary = mac().disk().hostPath(preferencesPath);
  temporary += ".tmp-write";
  std::ofstream(temporary, std::ios::binary) << complete->substr(0, complete->size() / 2);
  quitApplication();

  launchApplication();
  EXPECT_EQ(defaults().objectForKey("cache"),
            PropertyList(Dictionary{{"Tab", "https://a.example/"}}));
  // The leftover does not get in the way of the next write.
  defaults().setBool(true, "bookmarkFaviconsEnabled");
  relaunchApplication();
  EXPECT_TRUE(defaults().boolForKey("bookmarkFaviconsEnabled"));
  EXPECT_TRUE(defaults().dictionaryForKey("cache"));
}

TEST_F(NSUserDefaultsTest, ADamagedFileReadsAsEmptyAndIsSetAsideBeforeTheFirstWrite) {
  auto binaryDomain = NSPropertyListSerialization::dataWithPropertyList(
      Dictionary{{"logVerbosity", 3}}, NSPropertyListBinaryFormat_v1_0);
  ASSERT_TRUE(binaryDomain);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", std::string("\x00\x01garbage\xFF", 11)},
      {"truncated binary", binaryDomain->substr(0, binaryDomain->size() - 12)},
      {"a list, not a dictionary",
       "<plist version=\"1.0\"><array><integer>3</integer></array></plist>"},
      {"empty file", ""},
      {"binary dictionary with a key that is no text",
       std::string("bplist00\xD1\x01\x02\x10\x01\x10\x02\x08\x0B\x0D", 16) + std::string(6, '\0') +
           "\x01\x01" + std::string(7, '\0') + "\x03" + std::string(15, '\0') + "\x0F"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    quitApplication();
    storeFile(c.bytes);
    auto notesBefore = mac().record().size();
    launchApplication();

    EXPECT_EQ(defaults().integerForKey("logVerbosity"), 0);
    EXPECT_FALSE(defaults().objectForKey("logVerbosity"));
    ASSERT_EQ(mac().record().size(), notesBefore + 1);
    EXPECT_NE(mac().record().back().find(preferencesPath), std::string::npos);
    // Reading alone leaves the file as it was.
    EXPECT_EQ(fileBytes(preferencesPath), c.bytes);

    defaults().setBool(true, "bookmarkFaviconsEnabled");
    std::string aside = std::string(preferencesPath) + ".damaged-" + std::to_string(number);
    EXPECT_EQ(fileBytes(aside), c.bytes);
    EXPECT_EQ(storedDomain(), PropertyList(Dictionary{{"bookmarkFaviconsEnabled", true}}));
    ASSERT_EQ(mac().record().size(), notesBefore + 2);
    EXPECT_NE(mac().record().back().find(aside), std::string::npos);
    // The system log is the application's alone.
    EXPECT_TRUE(mac().service<sim::SystemLog>().messages().empty());

    // Set aside once: later writes just replace the new file.
    defaults().setBool(false, "bookmarkFaviconsEnabled");
    EXPECT_FALSE(
        fileBytes(std::string(preferencesPath) + ".damaged-" + std::to_string(number + 1)));
    EXPECT_EQ(mac().record().size(), notesBefore + 2);
  }
}

TEST_F(NSUserDefaultsTest, TitlesHoldingUPlus0000SurviveARelaunch) {
  using namespace std::string_literals;
  Dictionary cache{{"a\0b"s, "https://b.example/"},
                   {"a\0c"s, "https://c.example/"},
                   {"\0"s, "\0"s},
                   {"Caf\u00e9\0 \U0001F600"s, "https://caf\u00e9.example/\0"s}};
  defaults().setObject(cache, "IconDisplayManager.cache.com.apple.Safari");
  EXPECT_TRUE(defaults().synchronize());
  relaunchApplication();
  EXPECT_EQ(defaults().objectForKey("IconDisplayManager.cache.com.apple.Safari"),
            PropertyList(cache));

  // Another program's file with such a key reads as it is, and is not set aside.
  quitApplication();
  storeFile("bplist00\xD1\x01\x02\x62\x00\xE9\x00\x00\x10\x01\x08\x0B\x10"s +
            std::string(6, '\0') + "\x01\x01"s + std::string(7, '\0') + "\x03"s +
            std::string(15, '\0') + "\x12"s);
  launchApplication();
  EXPECT_EQ(defaults().integerForKey("\u00e9\0"s), 1);
  defaults().setBool(true, "bookmarkFaviconsEnabled");
  EXPECT_FALSE(fileBytes(std::string(preferencesPath) + ".damaged-1"));
  EXPECT_TRUE(mac().record().empty());
}

TEST_F(NSUserDefaultsTest, AWriteThatCannotBeMadeLeavesTheFileAsItWasAndSaysSo) {
  defaults().setInteger(2, "logVerbosity");
  auto before = fileBytes(preferencesPath);
  ASSERT_TRUE(before);

  PropertyList deep = Array{};
  for (int i = 0; i < 1000; ++i) deep = Array{deep};
  defaults().setObject(deep, "deep");
  EXPECT_FALSE(defaults().synchronize());
  EXPECT_EQ(fileBytes(preferencesPath), before);
  ASSERT_EQ(mac().record().size(), 1u);
  EXPECT_NE(mac().record().back().find(preferencesPath), std::string::npos);
  EXPECT_NE(mac().record().back().find("nested"), std::string::npos) << mac().record().back();

  // Once the value is gone, writes succeed again and the file holds what is set.
  defaults().removeObjectForKey("deep");
  EXPECT_TRUE(defaults().synchronize());
  relaunchApplication();
  EXPECT_EQ(defaults().integerForKey("logVerbosity"), 2);
  EXPECT_FALSE(defaults().objectForKey("deep"));
}

TEST_F(NSUserDefaultsTest, OldStyleAndXMLFilesAreReadToo) {
  storeFile("{ logVerbosity = 2; tabFaviconsDisabled = YES; }");
  relaunchApplication();
  EXPECT_EQ(defaults().integerForKey("logVerbosity"), 2);
  EXPECT_TRUE(defaults().boolForKey("tabFaviconsDisabled"));
  EXPECT_TRUE(mac().record().empty());
}

TEST_F(NSUserDefaultsTest, ReadsAreCountedPerKeyAndRun) {
  defaults().setBool(true, "tabFaviconsDisabled");
  defaults().boolForKey("tabFaviconsDisabled");
  defaults().integerForKey("logVerbosity");
  defaults().objectForKey("logVerbosity");
  EXPECT_EQ(defaults().readCount("tabFaviconsDisabled"), 1u);
  EXPECT_EQ(defaults().readCount("logVerbosity"), 2u);
  EXPECT_EQ(defaults().readCount("IconDisplayManager.cache.com.apple.Safari"), 0u);
  relaunchApplication();
  EXPECT_EQ(defaults().readCount("logVerbosity"), 0u);
}

TEST_F(NSUserDefaultsTest, AWriteThatChangesNothingLeavesTheFileAloneButIsHeard) {
  std::vector<std::string> heard;
  int owner = 0;
  defaults().addObserverForKey("cache", &owner, [&](const std::string& key) { heard.push_back(key); });
  defaults().setObject(Dictionary{{"Tab", "https://a.example/"}}, "cache");

  struct Step {
    const char* name;
    PropertyList value;
    bool writes;
  } steps[] = {
      {"an equal value made afresh", Dictionary{{"Tab", "https://a.example/"}}, false},
      {"another address", Dictionary{{"Tab", "https://b.example/"}}, true},
      {"the same again", Dictionary{{"Tab", "https://b.example/"}}, false},
      {"a text instead", "https://b.example/", true},
  };
  std::size_t told = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // A marker in the file shows whether the write went to disk.
    const std::string marker = "left alone";
    storeFile(marker);
    defaults().setObject(step.value, "cache");
    if (step.writes) {
      EXPECT_EQ(storedDomain(), PropertyList(Dictionary{{"cache", step.value}}));
    } else {
      EXPECT_EQ(fileBytes(preferencesPath), marker);
    }
    EXPECT_EQ(heard.size(), ++told);
    EXPECT_EQ(defaults().objectForKey("cache"), step.value);
  }

  // A file this run did not write is written once, even by a write that changes no value: it
  // may be in another format, or hold what the domain never read.
  quitApplication();
  storeFile("{ cache = \"https://b.example/\"; }");
  launchApplication();
  defaults().setObject("https://b.example/", "cache");
  EXPECT_EQ(storedDomain(), PropertyList(Dictionary{{"cache", "https://b.example/"}}));
  EXPECT_TRUE(fileBytes(preferencesPath)->starts_with("bplist00"));
}

TEST_F(NSUserDefaultsTest, ObserversHearTheirKeyAfterTheChange) {
  int owner = 0;
  int other = 0;
  std::vector<std::string> heard;
  defaults().addObserverForKey("bookmarkFaviconsEnabled", &owner, [&](const std::string& key) {
    heard.push_back(key + "=" + (defaults().boolForKey(key) ? "on" : "off"));
  });
  defaults().addObserverForKey("tabFaviconsDisabled", &other, [&](const std::string& key) {
    heard.push_back(key);
    defaults().removeObserver(&other);  // removing itself while being told is safe
  });

  defaults().setBool(true, "bookmarkFaviconsEnabled");
  defaults().setBool(true, "tabFaviconsDisabled");
  defaults().setBool(false, "tabFaviconsDisabled");
  defaults().setInteger(3, "logVerbosity");
  defaults().removeObjectForKey("bookmarkFaviconsEnabled");
  defaults().removeObserver(&owner);
  defaults().setBool(true, "bookmarkFaviconsEnabled");

  EXPECT_EQ(heard, (std::vector<std::string>{"bookmarkFaviconsEnabled=on", "tabFaviconsDisabled",
                                             "bookmarkFaviconsEnabled=off"}));
}

TEST_F(NSUserDefaultsTest, ARelaunchStartsWithoutObservers) {
  int owner = 0;
  int calls = 0;
  defaults().addObserverForKey("logVerbosity", &owner, [&](const std::string&) { ++calls; });
  relaunchApplication();
  defaults().setInteger(1, "logVerbosity");
  EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

// Something of the application that writes a default when it is torn down.
struct WritesWhenReleased {
  ~WritesWhenReleased() { NSUserDefaults::standardUserDefaults().setBool(true, "writtenAtTeardown"); }
};
struct WritesWhenReleasedTag;

class TeardownWritesTest : public testing_support::SimulatedMacTest {};

// On the platform `exit` runs no teardown at all; a process that ends otherwise does.
TEST_F(TeardownWritesTest, TeardownAfterExitWritesNothingButAnOrdinaryEndDoes) {
  for (bool throughExit : {true, false}) {
    SCOPED_TRACE(throughExit ? "exit" : "terminated");
    NSUserDefaults::standardUserDefaults().removeObjectForKey("writtenAtTeardown");
    NSUserDefaults::standardUserDefaults().setBool(true, "writtenBefore");
    processWide<WritesWhenReleasedTag>([] { return std::make_shared<WritesWhenReleased>(); });
    if (throughExit) {
      exitProcess(0);
      launchApplication();
    } else {
      relaunchApplication();
    }
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey("writtenBefore"));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().boolForKey("writtenAtTeardown"), !throughExit);
  }
}

}  // namespace
