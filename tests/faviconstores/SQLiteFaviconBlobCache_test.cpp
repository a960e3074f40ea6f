/*
 * Checks icon lookups in a Safari 10 favicon database, both by what they return and by the SQL
 * they run. A test fills the fixture database with page and icon rows, asks the store for an icon,
 * then compares the result and the statements from ran(), which also empties the list for the next
 * step. Icons, IDs and misses stay in memory between lookups, so the expected statements depend on
 * earlier ones. Evicting the caches forgets those entries, while a relaunch also replaces the
 * store.
 */
#include "faviconstores/SQLiteFaviconBlobCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>

#include "tests/faviconstores/StoreTest.h"

namespace {

using namespace store_test;
using testing_support::makeNoise;
using testing_support::makePNG;
using testing_support::Safari10Store;

// The expected trace of an exact address lookup, with the bound value written in. Tests compare
// the whole text, so a change to the store's SQL has to be repeated here.
std::string urlStatement(const std::string& url) {
  return "SELECT iconID FROM PageURL WHERE url == '" + url +
         "' ORDER BY length(url), url ASC LIMIT 1";
}
// One pattern per scheme, each the host followed by a star. Of the matches the shortest address
// wins, and equal lengths are settled by text order.
std::string domainStatement(const std::string& host) {
  return "SELECT iconID FROM PageURL WHERE url GLOB 'https://" + host + "*' OR url GLOB 'http://" +
         host + "*' ORDER BY length(url), url ASC LIMIT 1";
}
std::string imageStatement(std::int64_t id) {
  return "SELECT data FROM IconData WHERE iconID == " + std::to_string(id) +
         " ORDER BY length(data) DESC LIMIT 1";
}
using Statements = std::vector<std::string>;

class Safari10StoreTest : public StoreTest {
 protected:
  // The process-wide store, traced; made at the first call of each launch.
  SQLiteFaviconBlobCache& store() {
    auto instance = std::dynamic_pointer_cast<SQLiteFaviconBlobCache>(safari10FaviconCache());
    if (!instance) throw std::runtime_error("no Safari 10 store");
    // A relaunch brings a new instance, which has to be traced again; the pointer is kept for this
    // comparison only.
    if (instance.get() != traced_) {
      trace(*instance);
      traced_ = instance.get();
    }
    return *instance;
  }

  Safari10Store db;

 private:
  SQLiteFaviconBlobCache* traced_ = nullptr;
};

TEST_F(Safari10StoreTest, AFoundIconIsAnsweredFromMemoryAfterwards) {
  db.addPage("https://www.example.com/", 7);
  db.addIcon(7, Blob{makePNG(16, 16)});
  db.addIcon(7, Blob{makeNoise("png", 32, 32)});  // the longest blob of an ID wins

  auto icon = store().iconForURL("https://www.example.com/", false);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), (NSSize{32, 32}));
  EXPECT_EQ(ran(), (Statements{urlStatement("https://www.example.com/"), imageStatement(7)}));

  // Compares pointers, so the very same image object has to come back, not an equal one decoded
  // again.
  EXPECT_EQ(store().iconForURL("https://www.example.com/", false), icon);
  // A host lookup of the same text shares the entry.
  EXPECT_EQ(store().iconForDomain("https://www.example.com/"), icon);
  EXPECT_EQ(ran(), Statements{});
}

TEST_F(Safari10StoreTest, AMissIsRememberedUntilTheCacheDropsIt) {
  EXPECT_FALSE(store().iconForURL("https://late.example/", false));
  EXPECT_EQ(ran(),
            (Statements{urlStatement("https://late.example/"), domainStatement("late.example")}));

  // The rows arrive after the miss was stored, so the next lookup can only fail because of what is
  // in memory.
  db.addPage("https://late.example/", 3);
  db.addIcon(3, Blob{makePNG(16, 16)});
  EXPECT_FALSE(store().iconForURL("https://late.example/", false));
  EXPECT_EQ(ran(), Statements{});  // the miss marker spares the database

  // The host has an entry of its own, made by its own lookup.
  EXPECT_TRUE(store().iconForDomain("late.example"));
  EXPECT_EQ(ran(), (Statements{domainStatement("late.example"), imageStatement(3)}));

  NSCacheBase::evictAllCachesForTesting();
  EXPECT_TRUE(store().iconForURL("https://late.example/", false));
  EXPECT_EQ(ran(), (Statements{urlStatement("https://late.example/"), imageStatement(3)}));
}

// The ID of an address and the image of an ID are cached apart. The first lookup runs both
// statements; the second knows the ID and repeats only the data statement, since there was no
// image to keep.
TEST_F(Safari10StoreTest, AnIDWhoseDataMakesNoImageStaysCachedAndOnlyItsDataIsAskedAgain) {
  const struct {
    const char* name;
    testing_support::SQLValue data;
  } cases[] = {
      {"a truncated png", Blob{cut(makePNG(16, 16), 40)}},
      {"an empty blob", Blob{}},
      {"random bytes", Blob{Bytes(300, 0x5a)}},
      {"a png as text", asText(makePNG(16, 16))},
      {"null", nullptr},
      {"a number", 12},
  };
  std::int64_t id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = "https://bad-" + std::to_string(id) + ".example/";
    db.addPage(url, id);
    db.addIcon(id, c.data);
    EXPECT_FALSE(store().iconForURL(url, false));
    EXPECT_EQ(ran(), (Statements{urlStatement(url), imageStatement(id)}));
    EXPECT_FALSE(store().iconForURL(url, false));
    EXPECT_EQ(ran(), Statements{imageStatement(id)});
    ++id;
  }
}

// Length decides: the address of ID 2 has 20 characters, that of ID 1 has 28, and that of ID 3,
// which the host pattern matches as well, has 30.
TEST_F(Safari10StoreTest, AnUnknownAddressFallsBackToTheShortestAddressOfItsHost) {
  db.addPage("https://example.com/b/longer", 1);
  db.addPage("http://example.com/a", 2);
  db.addPage("https://example.com.evil.test/", 3);
  db.addPage("https://other.test/", 4);
  // Each icon is eight times its ID wide, so the size names the row that won: 16 means ID 2.
  for (std::int64_t id : {1, 2, 3, 4}) db.addIcon(id, Blob{makePNG(int(id) * 8, int(id) * 8)});

  auto icon = store().iconForURL("https://example.com/unknown", false);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), (NSSize{16, 16}));
  EXPECT_EQ(ran(), (Statements{urlStatement("https://example.com/unknown"),
                               domainStatement("example.com"), imageStatement(2)}));

  // The host got no entry of its own: its lookup asks again, then remembers.
  EXPECT_EQ(store().iconForDomain("example.com"), icon);
  // The image of ID 2 is still in memory from the fallback, so no data statement follows.
  EXPECT_EQ(ran(), Statements{domainStatement("example.com")});
  EXPECT_EQ(store().iconForDomain("example.com"), icon);
  EXPECT_EQ(ran(), Statements{});

  // The patterns put nothing after the host, so a longer host that begins with it matches.
  auto prefixed = store().iconForDomain("other");
  ASSERT_TRUE(prefixed);
  EXPECT_EQ(prefixed->size(), (NSSize{32, 32}));
}

// In a GLOB pattern [*] stands for a literal star. The address is escaped before it is bound even
// though its own statement compares with ==, so a starred address is looked up in its bracketed
// form. With the flag set the text is bound as it came.
TEST_F(Safari10StoreTest, StarsAreBoundAsBracketedStarsUnlessTheCallerDidThat) {
  const struct {
    std::string url;
    bool alreadyEscaped;
    std::string bound;
  } cases[] = {
      {"http://a.test/*x", false, "http://a.test/[*]x"},
      {"http://b.test/**", false, "http://b.test/[*][*]"},
      {"http://c.test/[*]x", true, "http://c.test/[*]x"},
      {"http://d.test/*x", true, "http://d.test/*x"},
      {"http://e.test/[x]", false, "http://e.test/[x]"},
  };
  for (const auto& c : cases) {
    store().iconForURL(c.url, c.alreadyEscaped);
    EXPECT_EQ(ran().front(), urlStatement(c.bound)) << c.url;
  }
}

// With false the bound text ends in [*], equals the row of ID 1 and gives 16. With true the plain
// star equals no row, and the host fallback takes the shorter address of ID 2, giving 32. The
// entry is kept under the text the caller passed, so the opposite flag later gets the same icon.
TEST_F(Safari10StoreTest, BothEscapingsOfAnAddressShareOneEntryAndTheFirstDecides) {
  db.addPage("http://a.test/[*]", 1);  // what the address with "*" finds when the store escapes
  db.addPage("http://a.test/", 2);     // what the host fallback finds
  db.addIcon(1, Blob{makePNG(16, 16)});
  db.addIcon(2, Blob{makePNG(32, 32)});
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

TEST_F(Safari10StoreTest, AnAddressWithoutAHostIsLookedUpByAddressAlone) {
  // Some of these lack a scheme, the mail address has no host part, and the lone percent sign
  // makes the last one malformed. No host is found, so the domain statement must not run.
  for (const char* url : {"not a url", "www.example.com/page", "", "mailto:someone@example.com",
                          "http://example.com/100%"}) {
    EXPECT_FALSE(store().iconForURL(url, false)) << url;
    EXPECT_EQ(ran(), Statements{urlStatement(url)}) << url;
  }
}

// An ID has to be stored as an integer. The text 7 is not converted, or the first lookup, which
// expects nothing, would find the icon of ID 7.
TEST_F(Safari10StoreTest, AnIDOfAnotherStorageClassIsPassedOver) {
  const struct {
    const char* name;
    testing_support::SQLValue id;
  } cases[] = {{"null", nullptr}, {"text", std::string("7")}, {"blob", Blob{Bytes{7}}}};
  db.addIcon(7, Blob{makePNG(16, 16)});
  db.addIcon(8, Blob{makePNG(24, 24)});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = "typed-" + std::to_string(n++) + ".example";
    db.addPage("https://" + host + "/page", c.id);
    // The address row is unusable and the host fallback meets the same row, so this is a miss, and
    // it is remembered.
    EXPECT_FALSE(store().iconForURL("https://" + host + "/page", false));
    db.addPage("https://" + host + "/", 8);  // shorter: the host lookup finds it first
    EXPECT_TRUE(store().iconForDomain(host));
    // The first address would now repeat its remembered miss, so a second one with the same kind
    // of ID shows the fallback reaching ID 8.
    db.addPage("https://" + host + "/other", c.id);
    auto icon = store().iconForURL("https://" + host + "/other", false);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, 24);
  }
}

TEST_F(Safari10StoreTest, StatementsThatFailFallBackOrMissAsTheyWould) {
  db.addPage("https://host.example/", 5);
  db.addIcon(5, Blob{makePNG(16, 16)});
  const std::string path = Safari10Store::defaultPath();
  const std::string url = "SELECT iconID FROM PageURL WHERE url == ? LIMIT 1";
  const std::string domain = "SELECT iconID FROM PageURL WHERE url GLOB ? OR url GLOB ? LIMIT 1";
  const std::string image = "SELECT data FROM IconData WHERE iconID == ? LIMIT 1";
  const std::string broken = "SELECT nothing FROM nowhere WHERE ?";

  // The address statement cannot be prepared: the host fallback still finds the icon.
  auto store = SQLiteFaviconBlobCache::init(path, broken, domain, image, true);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->iconForURL("https://host.example/page", false));

  // The host statement cannot be prepared: a miss, remembered under the address.
  store = SQLiteFaviconBlobCache::init(path, url, broken, image, true);
  trace(*store);
  EXPECT_FALSE(store->iconForURL("https://host.example/page", false));
  EXPECT_EQ(ran().size(), 1u);  // the one that could be prepared
  EXPECT_FALSE(store->iconForURL("https://host.example/page", false));
  EXPECT_EQ(ran(), Statements{});

  // Without miss caching every lookup asks again.
  store = SQLiteFaviconBlobCache::init(path, url, domain, image, false);
  trace(*store);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(store->iconForURL("https://elsewhere.example/", false));
    // The address statement and the host statement run in both rounds, as no miss marker stops the
    // second.
    EXPECT_EQ(ran().size(), 2u);
  }

  EXPECT_FALSE(SQLiteFaviconBlobCache::init("/Users/alex/Library/Safari/missing.db", url, domain,
                                            image, true));
}

TEST_F(Safari10StoreTest, ALockedDatabaseGivesAMissThatIsRemembered) {
  db.addPage("https://locked.example/", 1);
  db.addIcon(1, Blob{makePNG(16, 16)});
  // Makes the store before the lock is taken, so that the lookup is what meets it and not the
  // opening.
  store();
  db.execute("BEGIN EXCLUSIVE");
  EXPECT_FALSE(store().iconForURL("https://locked.example/", false));
  db.execute("COMMIT");
  // The failure was stored like an ordinary miss, so releasing the lock changes nothing until the
  // caches are evicted.
  EXPECT_FALSE(store().iconForURL("https://locked.example/", false));
  NSCacheBase::evictAllCachesForTesting();
  EXPECT_TRUE(store().iconForURL("https://locked.example/", false));
}

class Safari10InstanceTest : public StoreTest {};

// The absence found at the first call is kept too: a database added afterwards is not noticed
// until the relaunch.
TEST_F(Safari10InstanceTest, DecidedAtItsFirstUseInEachLaunch) {
  EXPECT_FALSE(safari10FaviconCache());
  Safari10Store db;
  db.addPage("https://example.com/", 1);
  db.addIcon(1, Blob{makePNG(16, 16)});
  EXPECT_FALSE(safari10FaviconCache());
  relaunchApplication();
  auto store = safari10FaviconCache();
  ASSERT_TRUE(store);
  EXPECT_EQ(safari10FaviconCache(), store);
  EXPECT_TRUE(store->iconForURL("https://example.com/", false));
}

TEST_F(Safari10InstanceTest, ADatabaseThatIsNoneGivesNothingWithoutACrash) {
  const std::string path = Safari10Store::defaultPath();
  std::mt19937 random(3);
  Bytes noise(8192);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"random bytes", [&] { writeFile(path, noise); }},
      {"zero bytes", [&] { writeFile(path, {}); }},
      {"a folder", [&] { mac().disk().createDirectories(path); }},
      {"other tables",
       [&] { testing_support::FixtureDatabase other(path, {"CREATE TABLE PageURLs (url, id)"}); }},
      {"a truncated database",
       [&] {
         {
           Safari10Store full(path);
           for (int i = 0; i < 200; ++i)
             full.addPage("https://p" + std::to_string(i) + ".example/", i);
         }
         auto bytes = mac().disk().readFile(path);
         // 4196 bytes is no multiple of 512, the smallest SQLite page size, so the file ends
         // inside a page.
         writeFile(path, cut(Bytes(bytes->begin(), bytes->end()), 4096 + 100));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The decision about the store lasts for a launch, so without this the first case would settle
    // all the others.
    relaunchApplication();
    removeFromDisk("/Users/alex/Library/Safari");
    mac().disk().createDirectories("/Users/alex/Library/Safari");
    c.make();
    // Having no store and having one that finds nothing are both accepted.
    if (auto store = safari10FaviconCache()) {
      EXPECT_FALSE(store->iconForURL("https://p1.example/", false));
      EXPECT_FALSE(store->iconForDomain("p1.example"));
    }
  }
}

TEST_F(Safari10StoreTest, LookupsLeaveTheStoreByteForByteAsItWas) {
  db.addPage("https://found.example/", 1);
  db.addPage("https://bad.example/", 2);
  db.addPage("http://host.example/x", 3);
  db.addIcon(1, Blob{makePNG(16, 16)});
  db.addIcon(2, Blob{cut(makePNG(16, 16), 30)});
  db.addIcon(3, Blob{makePNG(32, 32)});
  const auto before = picture("/Users/alex/Library/Safari");
  // Two empty pictures would be equal and prove nothing.
  ASSERT_FALSE(before.empty());

  for (const char* url :
       {"https://found.example/", "https://bad.example/", "https://host.example/y",
        "https://missing.example/", "http://a/*", "garbage text"}) {
    store().iconForURL(url, false);
    store().iconForURL(url, true);
    store().iconForDomain(url);
  }
  // Makes the last lookup read the database again instead of memory.
  NSCacheBase::evictAllCachesForTesting();
  store().iconForURL("https://found.example/", false);
  EXPECT_EQ(picture("/Users/alex/Library/Safari"), before);
}

}  // namespace
