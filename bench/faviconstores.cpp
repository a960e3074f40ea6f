// Lookups in Safari's favicon stores, each store holding 100,000 page addresses: 20,000 sites of
// five pages, one icon per site. The stores use Safari's own declared column types and unique
// address index, so the address and host statements can use the index as they do in Safari's
// files. "statements" counts the SQL statements one lookup ran.

#include "tests/support/FaviconStores.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>

#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "faviconstores/Safari11FaviconCache.h"
#include "platform/foundation/NSCache.h"
#include "platform/sim/Mac.h"
#include "tests/support/IconImages.h"
#include "tests/support/SimulatedMac.h"

namespace {

constexpr int sites = 20000;
constexpr int pagesPerSite = 5;

// The padding to five digits makes site 7 into site00007, so every host has the same length and
// none is the start of another.
std::string page(int site, int n) {
  return fmt::format("https://site{:05}.example/page{}", site, n);
}
// World inserts only page0 to page4 for a site, so this address is on a known host but has no row
// of its own.
std::string unknownPage(int site) { return fmt::format("https://site{:05}.example/unknown", site); }
// Site 255 gives 00FF in the second group and 0000000000FF in the last. The last group keeps the
// values distinct; the remainder only holds the second group to four digits.
std::string uuid(int site) {
  return fmt::format("6F1D2B3C-{:04X}-4000-8000-{:012X}", site % 65536, site);
}

// Members are destroyed in reverse order, so the stores go first, then the Mac, then the folder
// its disk lies in. The tracing callbacks hold this object's address, so it must stay where it was
// built.
struct World {
  testing_support::TemporaryFolder folder;
  std::unique_ptr<sim::Mac> mac;
  std::shared_ptr<Safari11FaviconCache> safari11;
  std::shared_ptr<SQLiteFaviconBlobCache> safari10;
  std::shared_ptr<SQLiteFaviconBlobCache> safari10WithoutMissCaching;
  // A running total for all three stores that is never reset; each benchmark reports the
  // difference from its own starting value.
  long statements = 0;

  World() : mac(std::make_unique<sim::Mac>(folder.path() / "mac")) {
    mac->processes().launch("Tablanternworks", "com.tablanternworks.Tablanternworks",
                            "/Applications/Tablanternworks.app", true);
    const auto icon = testing_support::makePNG(16, 16);
    const std::string library = mac->homeDirectory() + "/Library";
    {
      // The block ends the fixture's life before the stores below are made.
      testing_support::FixtureDatabase db(
          library + "/Safari/Favicon Cache/favicons.db",
          {"CREATE TABLE page_url (url TEXT NOT NULL UNIQUE, uuid TEXT)"});
      const std::string iconFolder = library + "/Safari/Favicon Cache/favicons/";
      mac->disk().createDirectories(iconFolder);
      // One transaction holds all 100,000 inserts. Without it SQLite would commit every insert
      // separately, which is far slower.
      db.execute("BEGIN");
      for (int site = 0; site < sites; ++site) {
        for (int n = 0; n < pagesPerSite; ++n) db.insert("page_url", {page(site, n), uuid(site)});
        // One file serves a whole site, because its five rows carry the same uuid.
        mac->disk().writeFileAtomically(
            iconFolder + testing_support::Safari11Store::iconFileName(uuid(site)),
            std::string(icon.begin(), icon.end()));
      }
      db.execute("COMMIT");
    }
    {
      testing_support::FixtureDatabase db(
          library + "/Safari/WebpageIcons.db",
          {"CREATE TABLE PageURL (url TEXT NOT NULL UNIQUE, iconID INTEGER NOT NULL)",
           "CREATE TABLE IconData (iconID INTEGER NOT NULL UNIQUE, data BLOB)"});
      db.execute("BEGIN");
      for (int site = 0; site < sites; ++site) {
        // The site number is the icon's key, starting at 0, so five address rows lead to one
        // IconData row.
        for (int n = 0; n < pagesPerSite; ++n)
          db.insert("PageURL", {page(site, n), std::int64_t{site}});
        db.insert("IconData", {std::int64_t{site}, testing_support::Blob{icon}});
      }
      db.execute("COMMIT");
    }
    safari11 = safari11FaviconCache();
    // The tracing hook is called on the concrete class. A store of another type would give null
    // here and end the run at the check below.
    safari10 = std::dynamic_pointer_cast<SQLiteFaviconBlobCache>(safari10FaviconCache());
    // This store reads the same database file, with miss caching turned off by the last argument.
    // The ordering makes the host statement's choice repeatable: shortest address first, then
    // alphabetical, so among the equally long page0 to page4 of a site, page0 wins.
    safari10WithoutMissCaching = SQLiteFaviconBlobCache::init(
        library + "/Safari/WebpageIcons.db",
        "SELECT iconID FROM PageURL WHERE url == ? ORDER BY length(url), url ASC LIMIT 1",
        "SELECT iconID FROM PageURL WHERE url GLOB ? OR url GLOB ? ORDER BY length(url), url ASC "
        "LIMIT 1",
        "SELECT data FROM IconData WHERE iconID == ? ORDER BY length(data) DESC LIMIT 1", false);
    // storeNamed dereferences these pointers without a check, so a missing store has to stop the
    // program here.
    if (!safari11 || !safari10 || !safari10WithoutMissCaching) std::abort();
    auto count = [this](std::string_view) { ++statements; };
    safari11->traceStatementsForTesting(count);
    safari10->traceStatementsForTesting(count);
    safari10WithoutMissCaching->traceStatementsForTesting(count);
  }
};

// Built on the first call and kept until exit. Every benchmark reaches it through storeNamed
// before its timed loop, so filling the databases is never timed.
World& world() {
  static World instance;
  return instance;
}

FaviconCache& storeNamed(int which) {
  switch (which) {
    case 0:
      return *world().safari11;
    case 1:
      return *world().safari10;
    default:
      return *world().safari10WithoutMissCaching;
  }
}
// The numbers must match those in storeNamed, or results appear under the wrong store.
const char* storeLabel(int which) {
  switch (which) {
    case 0:
      return "safari11";
    case 1:
      return "safari10";
    default:
      return "safari10, no miss caching";
  }
}

// The counter is divided by the iterations: 3,000 statements over 1,000 iterations are reported as
// 3.
void reportStatements(benchmark::State& state, long before) {
  state.counters["statements"] = benchmark::Counter(
      static_cast<double>(world().statements - before), benchmark::Counter::kAvgIterations);
}

// Each iteration asks for a site not asked for since the caches were last emptied.
template <class Lookup>
void firstLookups(benchmark::State& state, Lookup lookup) {
  // Earlier benchmarks, and earlier runs of the same one while the library settles its iteration
  // count, may have left entries behind.
  NSCacheBase::evictAllCachesForTesting();
  const long before = world().statements;
  int site = 0;
  for (auto _ : state) {
    // The 20,001st lookup starts again at site 0. Without emptying the caches first, that second
    // pass could be answered from memory; the pause keeps the emptying out of the measured time.
    if (site == sites) {
      state.PauseTiming();
      NSCacheBase::evictAllCachesForTesting();
      site = 0;
      state.ResumeTiming();
    }
    auto icon = lookup(site++);
    if (!icon) state.SkipWithError("no icon");
    benchmark::DoNotOptimize(icon);
  }
  reportStatements(state, before);
}

void BM_CachedLookup(benchmark::State& state) {
  auto& store = storeNamed(static_cast<int>(state.range(0)));
  state.SetLabel(storeLabel(static_cast<int>(state.range(0))));
  const std::string url = page(1234, 2);
  // This call fills the cache before the timed loop, and the statement count is read after it, so
  // its cost appears in neither figure.
  if (!store.iconForURL(url, false)) state.SkipWithError("no icon");
  const long before = world().statements;
  for (auto _ : state) benchmark::DoNotOptimize(store.iconForURL(url, false));
  reportStatements(state, before);
}
BENCHMARK(BM_CachedLookup)->Arg(0)->Arg(1);

void BM_FirstLookupByAddress(benchmark::State& state) {
  auto& store = storeNamed(static_cast<int>(state.range(0)));
  state.SetLabel(storeLabel(static_cast<int>(state.range(0))));
  firstLookups(state, [&](int site) { return store.iconForURL(page(site, 3), false); });
}
BENCHMARK(BM_FirstLookupByAddress)->Arg(0)->Arg(1);

void BM_FirstLookupByHostFallback(benchmark::State& state) {
  auto& store = storeNamed(static_cast<int>(state.range(0)));
  state.SetLabel(storeLabel(static_cast<int>(state.range(0))));
  // Any icon found here must come through the host, as the address itself has no row.
  firstLookups(state, [&](int site) { return store.iconForURL(unknownPage(site), false); });
}
BENCHMARK(BM_FirstLookupByHostFallback)->Arg(0)->Arg(1);

// The same address without an icon, again and again.
void BM_RepeatedMiss(benchmark::State& state) {
  auto& store = storeNamed(static_cast<int>(state.range(0)));
  state.SetLabel(storeLabel(static_cast<int>(state.range(0))));
  const std::string url = "https://nowhere.example/page";
  const long before = world().statements;
  // No icon is expected, so the result isn't checked. A store that remembers misses runs
  // statements in the first iteration at most: two over 1,000 iterations would show as 0.002.
  for (auto _ : state) benchmark::DoNotOptimize(store.iconForURL(url, false));
  reportStatements(state, before);
}
BENCHMARK(BM_RepeatedMiss)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
