/*
 * Checks lookups in a Safari 11 favicon store, which keeps addresses and identifiers in a database
 * and each icon in a file of its own. A lookup goes from the address to an identifier, from there
 * to a file name made with MD5, and then to the image. Tests watch this through the SQL drained by
 * ran() and through read counts of the icon files. Identifiers and images are remembered but
 * unknown addresses are not, so those run their statements again. The last tests check the MD5 and
 * hex helpers on their own.
 */
#include "faviconstores/Safari11FaviconCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>

#include "tests/faviconstores/StoreTest.h"

namespace {

using namespace store_test;
using testing_support::makePNG;
using testing_support::Safari11Store;

// The statement takes two texts, the address and its form without a final slash, and prefers the
// shorter row.
std::string urlStatement(const std::string& u, const std::string& v) {
  return "SELECT uuid FROM page_url WHERE url == '" + u + "' OR url == '" + v +
         "' ORDER BY length(url), url ASC LIMIT 1";
}
std::string urlStatement(const std::string& u) { return urlStatement(u, u); }
std::string domainStatement(const std::string& host) {
  return "SELECT uuid FROM page_url WHERE url GLOB 'https://" + host + "*' OR url GLOB 'http://" +
         host + "*' ORDER BY length(url), url ASC LIMIT 1";
}
using Statements = std::vector<std::string>;

class Safari11StoreTest : public StoreTest {
 protected:
  // Traces an instance once, when it is first seen, and does so again after a relaunch has
  // replaced it. An absent store throws, so no test goes on with a null reference.
  Safari11FaviconCache& store() {
    auto instance = safari11FaviconCache();
    if (!instance) throw std::runtime_error("no Safari 11 store");
    if (instance.get() != traced_) {
      trace(*instance);
      traced_ = instance.get();
    }
    return *instance;
  }
  std::string iconPath(const std::string& uuid) {
    return db.iconFolder() + Safari11Store::iconFileName(uuid);
  }
  // Counts attempts to read, also of a path where no file exists, which lets tests see a lookup
  // that failed at the file.
  std::size_t reads(const std::string& macPath) { return mac().disk().readCount(macPath); }

  Safari11Store db;

 private:
  Safari11FaviconCache* traced_ = nullptr;
};

TEST_F(Safari11StoreTest, AFoundIconIsAnsweredFromMemoryAfterwards) {
  db.addPage("https://www.example.com/", "6F1D2B3C-0000-4000-8000-000000000001");
  // 32 pixels at 144 dpi make 16 points, the size expected below.
  db.addIconFile("6F1D2B3C-0000-4000-8000-000000000001", makePNG(32, 32, {}, 144));
  const std::string file = iconPath("6F1D2B3C-0000-4000-8000-000000000001");

  auto icon = store().iconForURL("https://www.example.com/", false);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), (NSSize{16, 16}));
  EXPECT_EQ(icon->sourcePath(), file);
  EXPECT_EQ(ran(), Statements{urlStatement("https://www.example.com/", "https://www.example.com")});
  EXPECT_EQ(reads(file), 1u);

  EXPECT_EQ(store().iconForURL("https://www.example.com/", false), icon);
  EXPECT_EQ(store().iconForURL("https://www.example.com/"), icon);
  EXPECT_EQ(store().iconForDomain("https://www.example.com/"), icon);
  EXPECT_EQ(ran(), Statements{});
  // Four lookups by now and still one read, so the image itself is kept and not just the
  // identifier.
  EXPECT_EQ(reads(file), 1u);
}

TEST_F(Safari11StoreTest, IconFilesAreNamedByTheUpperCaseMD5OfTheIdentifier) {
  db.addPage("https://abc.example/", "abc");
  db.addPage("https://upper.example/", "ABC");
  // The digest is spelled out rather than taken from iconFileName(), so the naming rule is checked
  // against a known value.
  writeFile(db.iconFolder() + "900150983CD24FB0D6963F7D28E17F72", makePNG(16, 16));
  EXPECT_TRUE(store().iconForURL("https://abc.example/", false));
  // Another letter case is another identifier, so another file, which is missing.
  EXPECT_FALSE(store().iconForURL("https://upper.example/", false));
  EXPECT_EQ(reads(db.iconFolder() + "902FBDD2B1DF0C4F70B4A5D23525E932"), 1u);
}

// Only one slash is removed, so a double one keeps its first, and a lone slash leaves an empty
// text.
TEST_F(Safari11StoreTest, BindsTheAddressThenItsFormWithoutAFinalSlash) {
  const struct {
    std::string url;
    bool alreadyEscaped;
    std::string u, v;
  } cases[] = {
      {"http://a.test/", false, "http://a.test/", "http://a.test"},
      {"http://b.test/page", false, "http://b.test/page", "http://b.test/page"},
      {"/", false, "/", ""},
      {"http://c.test/*/", false, "http://c.test/[*]/", "http://c.test/[*]"},
      {"http://d.test/[*]/", true, "http://d.test/[*]/", "http://d.test/[*]"},
      {"http://e.test/*", true, "http://e.test/*", "http://e.test/*"},
      {"http://f.test//", false, "http://f.test//", "http://f.test/"},
  };
  for (const auto& c : cases) {
    store().iconForURL(c.url, c.alreadyEscaped);
    EXPECT_EQ(ran().front(), urlStatement(c.u, c.v)) << c.url;
  }
  store().iconForURL("http://g.test/*");  // left out, the flag is false
  EXPECT_EQ(ran().front(), urlStatement("http://g.test/[*]"));
}

// Asked with the slash, both rows match and the one of 13 characters beats the one of 14. Asked
// without it, the same text is bound twice and only the shorter row matches.
TEST_F(Safari11StoreTest, TheFormWithoutTheFinalSlashWins) {
  db.addPage("http://a.test/", "with");
  db.addPage("http://a.test", "without");
  db.addIconFile("with", makePNG(32, 32));
  db.addIconFile("without", makePNG(16, 16));
  for (const char* url : {"http://a.test/", "http://a.test"}) {
    auto icon = store().iconForURL(url, false);
    ASSERT_TRUE(icon) << url;
    EXPECT_EQ(icon->size().width, 16) << url;
  }
}

// The address keeps its identifier although no image came of it. Later lookups therefore skip the
// database and go straight to the file, until one written afterwards is found.
TEST_F(Safari11StoreTest, AMissingIconFileIsTriedAgainWithoutSQL) {
  db.addPage("https://late.example/", "late");
  EXPECT_FALSE(store().iconForURL("https://late.example/", false));
  EXPECT_EQ(ran().size(), 1u);
  EXPECT_FALSE(store().iconForURL("https://late.example/", false));
  EXPECT_EQ(ran(), Statements{});
  EXPECT_EQ(reads(iconPath("late")), 2u);

  db.addIconFile("late", makePNG(16, 16));
  EXPECT_TRUE(store().iconForURL("https://late.example/", false));
  EXPECT_EQ(ran(), Statements{});
}

TEST_F(Safari11StoreTest, AnEmptyIdentifierIsCachedAndNeverReachesTheIconFolder) {
  db.addPage("https://empty.example/", "");
  writeFile(iconPath(""), makePNG(16, 16));  // would be found if the empty text were looked up
  EXPECT_FALSE(store().iconForURL("https://empty.example/", false));
  EXPECT_EQ(ran().size(), 1u);  // found a row, so no host fallback
  EXPECT_FALSE(store().iconForURL("https://empty.example/", false));
  EXPECT_EQ(ran(), Statements{});
  EXPECT_EQ(reads(iconPath("")), 0u);
}

// Only a text value counts as an identifier. The null, the integer and the blob are treated as not
// found, so the host statement runs and the shorter row gives the 24 point icon.
TEST_F(Safari11StoreTest, AnIdentifierOfAnotherStorageClassIsPassedOver) {
  const struct {
    const char* name;
    testing_support::SQLValue uuid;
  } cases[] = {{"null", nullptr}, {"integer", 42}, {"blob", Blob{Bytes{'g', 'o', 'o', 'd'}}}};
  db.addIconFile("good", makePNG(24, 24));
  // Would be found, with width 16, if the integer 42 were read as text.
  db.addIconFile("42", makePNG(16, 16));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = "typed-" + std::to_string(n++) + ".example";
    db.addPage("https://" + host + "/page", c.uuid);
    db.addPage("https://" + host + "/", "good");  // shorter: the host lookup finds it first
    auto icon = store().iconForURL("https://" + host + "/page", false);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, 24);
    // The blob spells good, so the icon would have the right size even if the blob were accepted.
    // The host statement in this list tells the difference.
    EXPECT_EQ(ran(),
              (Statements{urlStatement("https://" + host + "/page"), domainStatement(host)}));
  }
}

TEST_F(Safari11StoreTest, AnIconFileThatIsNoImageGivesNothingAndTheIdentifierStays) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"zero bytes", [&](const std::string& path) { writeFile(path, {}); }},
      {"a truncated png",
       [&](const std::string& path) { writeFile(path, cut(makePNG(16, 16), 45)); }},
      {"text",
       [&](const std::string& path) {
         writeFile(path, {'h', 'i'});
       }},
      {"a folder", [&](const std::string& path) { mac().disk().createDirectories(path); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uuid = "broken-" + std::to_string(n++);
    const std::string url = "https://" + uuid + ".example/";
    db.addPage(url, uuid);
    c.make(iconPath(uuid));
    EXPECT_FALSE(store().iconForURL(url, false));
    EXPECT_FALSE(store().iconForURL(url, false));
    // One statement for both lookups: the second starts from the remembered identifier although
    // the file gave no image.
    EXPECT_EQ(ran().size(), 1u);
  }
}

// The identifier only goes into the hash, so slashes and dots in it never become part of a path.
// Each lookup tries the hashed name once, and the two pictures written here stay unread.
TEST_F(Safari11StoreTest, AnIdentifierNeverNamesAPathOutsideTheIconFolder) {
  writeFile("/Users/alex/Pictures/icon.png", makePNG(16, 16));
  writeFile("/etc/icon.png", makePNG(16, 16));
  int n = 0;
  for (const char* uuid : {"../../../../Pictures/icon.png", "/etc/icon.png", "../favicons.db"}) {
    const std::string url = "https://escape-" + std::to_string(n++) + ".example/";
    db.addPage(url, uuid);
    EXPECT_FALSE(store().iconForURL(url, false));
    EXPECT_EQ(reads(iconPath(uuid)), 1u) << uuid;
  }
  EXPECT_EQ(reads("/Users/alex/Pictures/icon.png"), 0u);
  EXPECT_EQ(reads("/etc/icon.png"), 0u);
}

TEST_F(Safari11StoreTest, AnIdentifierThatIsNoValidUTF8IsRepairedBeforeItIsNamed) {
  // The literal is split because b is a hex digit and would otherwise be taken into the escape
  // before it.
  db.addPage("https://repair.example/", std::string("a\xff"
                                                    "b"));
  db.addIconFile(
      "a\xEF\xBF\xBD"
      "b",
      makePNG(16, 16));  // U+FFFD in place of the bad byte
  // md5() gives nothing for invalid UTF-8, as its own test shows, so the text has to be repaired
  // before hashing.
  EXPECT_TRUE(store().iconForURL("https://repair.example/", false));
}

// The http address has 20 characters and the https one 31, so the host fallback takes the 16 pixel
// icon.
TEST_F(Safari11StoreTest, AnUnknownAddressFallsBackToItsHostAndMissesAreAskedAgain) {
  db.addPage("http://example.com/a", "short");
  db.addPage("https://example.com/much/longer", "long");
  db.addIconFile("short", makePNG(16, 16));
  db.addIconFile("long", makePNG(32, 32));

  auto icon = store().iconForURL("https://example.com/unknown", false);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size().width, 16);
  EXPECT_EQ(ran(), (Statements{urlStatement("https://example.com/unknown"),
                               domainStatement("example.com")}));
  EXPECT_EQ(store().iconForDomain("example.com"), icon);
  EXPECT_EQ(ran(), Statements{domainStatement("example.com")});  // the host had no entry

  // Values are bound, never spliced into the statement.
  EXPECT_FALSE(store().iconForURL("x' OR url GLOB '*", false));
  EXPECT_FALSE(store().iconForDomain("' OR 1 OR '"));
  ran();

  // The second round expects the same statements as the first, since this store keeps no miss
  // marker.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(store().iconForURL("https://nowhere.example/", false));
    EXPECT_EQ(ran(),
              (Statements{urlStatement("https://nowhere.example/", "https://nowhere.example"),
                          domainStatement("nowhere.example")}));
    EXPECT_FALSE(store().iconForURL("no host at all", false));
    EXPECT_EQ(ran(), Statements{urlStatement("no host at all")});
  }
}

// Escaped, the address equals the longer row and gives 16. Left alone, it equals no row, and the
// host fallback picks the shorter one, giving 32. The entry is keyed by the caller's text without
// the flag, so the first lookup settles the answer for both.
TEST_F(Safari11StoreTest, BothEscapingsOfAnAddressShareOneEntryAndTheFirstDecides) {
  db.addPage("http://a.test/[*]", "escaped");
  db.addPage("http://a.test/", "host");
  db.addIconFile("escaped", makePNG(16, 16));
  db.addIconFile("host", makePNG(32, 32));
  const struct {
    bool first;
    double size;
  } cases[] = {{false, 16}, {true, 32}};
  for (const auto& c : cases) {
    relaunchApplication();
    auto icon = store().iconForURL("http://a.test/*", c.first);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, c.size);
    ran();
    EXPECT_EQ(store().iconForURL("http://a.test/*", !c.first), icon);
    EXPECT_EQ(ran(), Statements{});
  }
}

// A failed statement leaves no entry behind, so the lookup right after the commit succeeds without
// any eviction.
TEST_F(Safari11StoreTest, ALockedDatabaseGivesNothingAndTheNextLookupTriesAgain) {
  db.addPage("https://locked.example/", "locked");
  db.addIconFile("locked", makePNG(16, 16));
  // Opens the store before the lock, so only the lookup runs into it.
  store();
  db.execute("BEGIN EXCLUSIVE");
  EXPECT_FALSE(store().iconForURL("https://locked.example/", false));
  db.execute("COMMIT");
  EXPECT_TRUE(store().iconForURL("https://locked.example/", false));
}

TEST_F(Safari11StoreTest, LookupsLeaveTheStoreByteForByteAsItWas) {
  db.addPage("https://found.example/", "found");
  db.addPage("https://missing-file.example/", "missing");
  db.addPage("https://bad-file.example/", "bad");
  db.addPage("https://empty.example/", "");
  db.addPage("http://host.example/x", "found");
  db.addIconFile("found", makePNG(16, 16));
  db.addIconFile("bad", cut(makePNG(16, 16), 30));
  const auto before = picture("/Users/alex/Library/Safari");
  ASSERT_EQ(before.size(), 5u);  // the folders, the database and two icon files

  for (const char* url :
       {"https://found.example/", "https://missing-file.example/", "https://bad-file.example/",
        "https://empty.example/", "https://host.example/y", "https://nowhere.example/",
        "http://a/*", "garbage text"}) {
    store().iconForURL(url, false);
    store().iconForURL(url, true);
    store().iconForDomain(url);
  }
  // Forces a last pass through database and file instead of an answer from memory.
  NSCacheBase::evictAllCachesForTesting();
  store().iconForURL("https://found.example/", false);
  EXPECT_EQ(picture("/Users/alex/Library/Safari"), before);
}

class Safari11InstanceTest : public StoreTest {};

TEST_F(Safari11InstanceTest, EachBrowserHasItsOwnStoreDecidedOncePerLaunch) {
  {
    Safari11Store preview("SafariTechnologyPreview");
    preview.addPage("https://preview.example/", "p");
    preview.addIconFile("p", makePNG(16, 16));
  }
  // Asked before the Safari store exists, and the empty answer stays until the relaunch.
  EXPECT_FALSE(safari11FaviconCache());
  auto preview = safari11TechnologyPreviewFaviconCache();
  ASSERT_TRUE(preview);
  EXPECT_EQ(safari11TechnologyPreviewFaviconCache(), preview);
  EXPECT_TRUE(preview->iconForURL("https://preview.example/", false));

  Safari11Store safari("Safari");
  safari.addPage("https://safari.example/", "s");
  safari.addIconFile("s", makePNG(16, 16));
  EXPECT_FALSE(safari11FaviconCache());  // decided at its first use
  relaunchApplication();
  ASSERT_TRUE(safari11FaviconCache());
  EXPECT_TRUE(safari11FaviconCache()->iconForURL("https://safari.example/", false));
  EXPECT_FALSE(safari11FaviconCache()->iconForURL("https://preview.example/", false));
}

// The database and the icon folder both have to be there at the first use. Each half is tried
// alone, and for a different browser, so that the first decision does not affect the second.
TEST_F(Safari11InstanceTest, ADatabaseWithoutItsIconFolderOrAFolderWithoutItsDatabaseIsNoStore) {
  { Safari11Store withoutFolder("Safari", false); }
  EXPECT_FALSE(safari11FaviconCache());

  mac().disk().createDirectories(Safari11Store::dataFolder("SafariTechnologyPreview") +
                                 "/Favicon Cache/favicons");
  EXPECT_FALSE(safari11TechnologyPreviewFaviconCache());
  EXPECT_FALSE(
      mac().disk().exists(Safari11Store::dataFolder("SafariTechnologyPreview") +
                          "/Favicon Cache/favicons.db"));  // read-only opens create nothing
}

// A store is made in each of these cases, because the database file and the icon folder exist; the
// bad content shows only as lookups that find nothing.
TEST_F(Safari11InstanceTest, ADatabaseThatIsNoneGivesNothingWithoutACrash) {
  const std::string folder = Safari11Store::dataFolder("Safari") + "/Favicon Cache";
  std::mt19937 random(5);
  Bytes noise(8192);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"random bytes", [&] { writeFile(folder + "/favicons.db", noise); }},
      {"zero bytes", [&] { writeFile(folder + "/favicons.db", {}); }},
      {"other tables",
       [&] {
         testing_support::FixtureDatabase other(folder + "/favicons.db",
                                                {"CREATE TABLE icons (x)"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relaunchApplication();
    removeFromDisk(folder);
    // Without the icon folder there would be no store and the assertion below would fail.
    mac().disk().createDirectories(folder + "/favicons");
    c.make();
    auto store = safari11FaviconCache();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->iconForURL("https://example.com/", false));
    EXPECT_FALSE(store->iconForDomain("example.com"));
  }
}

// Empty text has a digest too. The rejected inputs are a byte that UTF-8 never uses, a sequence
// cut short, an encoded surrogate and an overlong form.
TEST(MD5Test, DigestsTheUTF8BytesOfValidTextOnly) {
  const auto abc = md5("abc");
  ASSERT_TRUE(abc);
  EXPECT_EQ(hexEncodedString(*abc), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hexEncodedString(*md5("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hexEncodedString(*md5("\xC3\xA9")), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
  for (const char* invalid : {"\xff", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
    EXPECT_FALSE(md5(invalid)) << invalid;
  }
}

// Small values keep their leading zero, so 0x0f becomes 0f and the text has twice as many
// characters as the input has bytes.
TEST(HexEncodedStringTest, WritesTwoLowerCaseDigitsPerByte) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {{{}, ""}, {{0x00}, "00"}, {{0x0f, 0xa0, 0xff}, "0fa0ff"}};
  for (const auto& c : cases) EXPECT_EQ(hexEncodedString(c.bytes), c.text);
}

}  // namespace
