/*
 * Writes files to the simulated disk and checks what bundles make of them: identifiers,
 * information values, resource locations and localized strings. There is one bundle per folder,
 * and it keeps its information dictionary for the length of a run, so tests that change an
 * Info.plist relaunch the application before they expect the new values. Resource and string
 * lookups go through the main bundle, whose folder is that of the running application.
 */
#include "platform/foundation/NSBundle.h"

#include <gtest/gtest.h>

#include "tests/support/SimulatedMac.h"

namespace {

using Dictionary = PropertyList::Dictionary;

class NSBundleTest : public testing_support::SimulatedMacTest {
 protected:
  // A failed ASSERT_TRUE returns only from this helper. The failure is recorded, but the calling
  // test goes on.
  void write(const std::string& path, std::string_view bytes) {
    ASSERT_TRUE(mac().disk().writeFileAtomically(path, bytes));
  }
  void writePlist(const std::string& path, const Dictionary& dictionary,
                  NSPropertyListFormat format) {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(dictionary, format);
    ASSERT_TRUE(bytes);
    write(path, *bytes);
  }
  // Gives the bytes of a UTF-16 file: the byte order mark FF FE, then each unit with its low byte
  // first. The character 你, U+4F60, becomes 60 4F.
  static std::string utf16LittleEndian(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  }
};

TEST_F(NSBundleTest, InstalledApplicationBundlesByPathAndURL) {
  // One Info.plist is written as binary and the other as XML, so that both formats are read back.
  writePlist("/Applications/Safari.app/Contents/Info.plist",
             {{"CFBundleIdentifier", "com.apple.Safari"}, {"CFBundleShortVersionString", "11.1.2"}},
             NSPropertyListBinaryFormat_v1_0);
  writePlist("/Applications/Safari Technology Preview.app/Contents/Info.plist",
             {{"CFBundleIdentifier", "com.apple.SafariTechnologyPreview"}},
             NSPropertyListXMLFormat_v1_0);

  auto safari = NSBundle::bundleWithPath("/Applications/Safari.app");
  ASSERT_TRUE(safari);
  EXPECT_EQ(safari->bundlePath(), "/Applications/Safari.app");
  // The URL of a folder ends in a slash, while the path above has none.
  EXPECT_EQ(safari->bundleURL()->absoluteString(), "file:///Applications/Safari.app/");
  EXPECT_EQ(safari->bundleIdentifier(), "com.apple.Safari");
  ASSERT_TRUE(safari->infoDictionary());
  EXPECT_EQ(*safari->objectForInfoDictionaryKey("CFBundleShortVersionString")->string(), "11.1.2");
  EXPECT_FALSE(safari->objectForInfoDictionaryKey("CFBundleVersion"));

  // The platform keeps one bundle per folder, however it was asked for.
  EXPECT_EQ(NSBundle::bundleWithURL(*safari->bundleURL()), safari);
  // A trailing slash makes no difference to which folder is meant, so the same object comes back
  // and not merely an equal one.
  EXPECT_EQ(NSBundle::bundleWithPath("/Applications/Safari.app/"), safari);

  // The %20 has to be decoded to find the folder on disk, and encoded again when the bundle gives
  // its URL.
  auto preview = NSBundle::bundleWithURL(
      *NSURL::URLWithString("file:///Applications/Safari%20Technology%20Preview.app/"));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->bundleIdentifier(), "com.apple.SafariTechnologyPreview");
  EXPECT_EQ(preview->bundleURL()->absoluteString(),
            "file:///Applications/Safari%20Technology%20Preview.app/");
}

TEST_F(NSBundleTest, WhatIsNoBundleGivesNothing) {
  // The text breaks off inside the dictionary, so it cannot be parsed as a property list.
  write("/Applications/Damaged.app/Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict>");
  mac().disk().createDirectories("/Applications/Empty.app");
  write("/Applications/file.txt", "x");

  EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/Missing.app"));
  EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/file.txt"));
  // A web address names no folder on this disk, even with a path that looks like a bundle's.
  EXPECT_FALSE(
      NSBundle::bundleWithURL(*NSURL::URLWithString("https://www.example.com/Safari.app/")));

  // An existing folder is enough to get a bundle. Without a readable Info.plist it is still a
  // valid object that just has no values, so a caller must check the values separately from the
  // bundle.
  for (const char* path : {"/Applications/Damaged.app", "/Applications/Empty.app"}) {
    SCOPED_TRACE(path);
    auto bundle = NSBundle::bundleWithPath(path);
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->infoDictionary());
    EXPECT_FALSE(bundle->bundleIdentifier());
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey("CFBundleShortVersionString"));
  }
}

TEST_F(NSBundleTest, TheInformationDictionaryIsReadOncePerRun) {
  const std::string info = "/Applications/Safari.app/Contents/Info.plist";
  writePlist(info, {{"CFBundleShortVersionString", "11.1.2"}}, NSPropertyListXMLFormat_v1_0);
  auto bundle = NSBundle::bundleWithPath("/Applications/Safari.app");
  // This first read fixes the dictionary for the rest of the run, so it has to happen before the
  // file is rewritten.
  ASSERT_TRUE(bundle->infoDictionary());
  // An update while the application runs is seen at its next launch.
  writePlist(info, {{"CFBundleShortVersionString", "12.0"}}, NSPropertyListXMLFormat_v1_0);
  EXPECT_EQ(*NSBundle::bundleWithPath("/Applications/Safari.app")
                 ->objectForInfoDictionaryKey("CFBundleShortVersionString")
                 ->string(),
            "11.1.2");
  // One read in all, although the bundle was asked for twice. Counted before the relaunch, after
  // which the file is read again.
  EXPECT_EQ(mac().disk().readCount(info), 1u);

  relaunchApplication();
  EXPECT_EQ(*NSBundle::bundleWithPath("/Applications/Safari.app")
                 ->objectForInfoDictionaryKey("CFBundleShortVersionString")
                 ->string(),
            "12.0");
}

TEST_F(NSBundleTest, MainBundleIsTheRunningApplicationsFolder) {
  auto main = NSBundle::mainBundle();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->bundlePath(), "/Applications/Tablanternworks.app");
  EXPECT_EQ(main->bundleURL()->absoluteString(), "file:///Applications/Tablanternworks.app/");
  // No Info.plist installed: the identifier the application was launched under.
  EXPECT_EQ(main->bundleIdentifier(), "com.tablanternworks.Tablanternworks");
  EXPECT_EQ(NSBundle::mainBundle(), main);

  writePlist("/Applications/Tablanternworks.app/Contents/Info.plist",
             {{"CFBundleIdentifier", "com.example.Renamed"}, {"CFBundleName", "Tablanternworks"}},
             NSPropertyListBinaryFormat_v1_0);
  // After the relaunch the identifier in Info.plist takes precedence over the one the application
  // was launched under.
  relaunchApplication();
  EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "com.example.Renamed");
  EXPECT_EQ(*NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleName")->string(),
            "Tablanternworks");
}

TEST_F(NSBundleTest, ResourcesAreFoundInTheResourcesFolder) {
  const std::string resources = "/Applications/Tablanternworks.app/Contents/Resources/";
  write(resources + "Credits.html", "<p>Thanks</p>");
  write(resources + "My Notes", "x");
  // A folder and not a file, which is why its URL in the table below ends in a slash.
  mac().disk().createDirectories(resources + "Main.storyboardc");
  auto main = NSBundle::mainBundle();

  struct Case {
    const char* name;
    const char* extension;
    // Null where neither a URL nor a path may be found.
    const char* url;
  } cases[] = {
      {"Credits", "html",
       "file:///Applications/Tablanternworks.app/Contents/Resources/Credits.html"},
      {"My Notes", "", "file:///Applications/Tablanternworks.app/Contents/Resources/My%20Notes"},
      {"Main", "storyboardc",
       "file:///Applications/Tablanternworks.app/Contents/Resources/Main.storyboardc/"},
      {"Credits", "rtf", nullptr},
      {"Missing", "html", nullptr},
      {"", "html", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.extension);
    auto url = main->URLForResource(c.name, c.extension);
    auto path = main->pathForResource(c.name, c.extension);
    // URL and path must agree on whether the resource exists. Both are asserted before either is
    // used, and cases that expect nothing end right after.
    ASSERT_EQ(url != nullptr, c.url != nullptr);
    ASSERT_EQ(path.has_value(), c.url != nullptr);
    if (!url) continue;
    EXPECT_EQ(url->absoluteString(), c.url);
    // Only the URL is percent-encoded: "My%20Notes" there is "My Notes" in the path, and decoding
    // the one must give the other.
    EXPECT_EQ(url->path(), path);
  }
}

TEST_F(NSBundleTest, LocalizedStringsFollowThePreferredLanguages) {
  const std::string resources = "/Applications/Tablanternworks.app/Contents/Resources/";
  write(resources + "en.lproj/Localizable.strings", "\"greeting\" = \"Hello\";");
  write(resources + "fr.lproj/Localizable.strings", "/* French */ \"greeting\" = \"Bonjour\";");
  write(resources + "pt-BR.lproj/Localizable.strings", "\"greeting\" = \"Olá\";");
  write(resources + "zh-Hans.lproj/Localizable.strings",
        utf16LittleEndian(u"\"greeting\" = \"你好\";"));
  mac().disk().createDirectories(resources + "de.lproj");  // localized, but not this table
  write(resources + "Base.lproj/Localizable.strings", "\"greeting\" = \"Base hello\";");
  write(resources + "fr.lproj/InfoPlist.strings", "CFBundleName = \"Lanternes\";");

  // Languages are tried in order, each with its more general forms before the next: fr-CA finds fr
  // before en-US is looked at, and zh-Hans-CN finds zh-Hans. An underscore counts as a hyphen, so
  // pt_BR finds pt-BR, but pt-PT is not given the Brazilian text. For de-DE the German folder is
  // chosen because it exists; the table it lacks then comes from Base and not from the French one
  // that is next in the list.
  struct Case {
    std::vector<std::string> languages;
    const char* greeting;
  } cases[] = {
      {{"fr-CA", "en-US"}, "Bonjour"},
      {{"en-US"}, "Hello"},
      {{"ja", "fr"}, "Bonjour"},
      {{"pt_BR"}, "Olá"},
      {{"pt-PT"}, "Hello"},  // no Portuguese of Portugal: the development region
      {{"zh-Hans-CN"}, "你好"},
      {{"de-DE", "fr"}, "Base hello"},
      {{}, "Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.languages.empty() ? "no languages" : c.languages.front());
    // Changed without a relaunch, so the lookup must not settle on a language once per run.
    mac().preferredLanguages = c.languages;
    EXPECT_EQ(NSBundle::mainBundle()->localizedStringForKey("greeting"), c.greeting);
  }

  mac().preferredLanguages = {"fr"};
  auto main = NSBundle::mainBundle();
  EXPECT_EQ(main->localizedStringForKey("CFBundleName", "", "InfoPlist"), "Lanternes");
  // The second argument is the text to give back when the key has no translation; the third, used
  // above, names a table other than the default one.
  EXPECT_EQ(main->localizedStringForKey("missing", "Fallback"), "Fallback");
  EXPECT_EQ(main->localizedStringForKey("%@ %@/%@ (macOS %@) message", ""),
            "%@ %@/%@ (macOS %@) message");
  // A table that does not exist acts like a missing key: the key itself comes back, although the
  // default table has a translation for it.
  EXPECT_EQ(main->localizedStringForKey("greeting", "", "NoSuchTable"), "greeting");
}

}  // namespace
