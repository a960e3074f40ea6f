// A steady refresh of the running application: one Safari window, the title-to-URL cache at a
// given size, a Safari 11 store of 100,000 addresses in Safari's own schema, and nothing changing
// between refreshes. One benchmark iteration is two seconds of the simulated clock, so one tab
// refresh with the Favorites-bar refresh it queues.
//
// Labels are whole titles (tabs 160 points wide) or only their start (100 points, so Safari
// shortens the description). "app_us" is the application's own CPU per refresh: the time of the
// refresh less what the simulated Mac spent answering its accessibility messages and Apple
// events ("answering_us", which holds "tally_us", the clock readings that measure it). `BM_DirectRule` matches the same labels against the same cache by the rule
// itself, every cached title for every tab, as the baseline the engine is measured against.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/MacBuilding.h"
#include "host/Scene.h"
#include "host/Snapshot.h"
#include "host/Timeline.h"
#include "platform/foundation/CanonicalMatching.h"
#include "platform/foundation/Graphemes.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/AppleEventTargets.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariLayout.h"
#include "tests/support/IconImages.h"
#include "tests/support/SimulatedMac.h"

namespace {

constexpr int kStoreAddresses = 100000;
constexpr int kStoreIcons = 100;
constexpr int kFavorites = 12;
constexpr double kRefreshInterval = 2.0;
// The largest cache: the minute's prune empties a cache that keeps 10,000 titles, so one less
// keeps its size for the whole run.
constexpr long kLargestCache = 9999;

std::string address(int n) { return fmt::format("https://site{:05}.example/page{}", n / 5, n % 5); }

// Words of every kind a title holds: plain, accented (composed and decomposed), CJK, emoji and
// a flag, so normalising and counting characters have real work.
const std::vector<std::string>& words() {
  static const std::vector<std::string> all = {
      "news",    "weather", "Caf\u00e9",         "Cafe\u0301", "M\u00fcnchen", "Mu\u0308nchen",
      "report",  "market",  "\u6771\u4eac",      "\u5929\u6c17", "\U0001F600",   "\U0001F1EF\U0001F1F5",
      "review",  "guide",   "forum",             "recipes",    "travel",       "scores",
      "docs",    "blog",    "se\u0301ance",      "Z\u00fcrich", "release",      "notes"};
  return all;
}

// A title of 20 to 80 characters; the number at its end keeps titles apart.
std::string title(int n) {
  std::uint32_t state = static_cast<std::uint32_t>(n) * 2654435761u + 12345u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const std::string suffix = fmt::format(" #{}", n);
  const std::size_t target = 20 + next() % 61;
  std::string text;
  std::size_t characters = suffix.size();
  while (characters < target) {
    const std::string& word = words()[next() % words().size()];
    if (!text.empty()) text += ' ', ++characters;
    text += word;
    characters += characterCount(word);
  }
  return text + suffix;
}

struct Sizes {
  int tabs;
  int titles;
  bool prefixLabels;
};

Sizes sizesOf(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0};
}

// Tab i shows title(i); every cached title points at an open tab's address, so the minute's
// prune keeps the cache at its size.
struct World {
  explicit World(Sizes sizes) : sizes(sizes), mac(folder.path() / "mac") {
    scene.frontmost = std::string(sim::kSafariBundleIdentifier);
    scene.until = 1e9;
    PropertyList::Dictionary cache;
    for (int i = 0; i < sizes.titles; ++i) cache.emplace(title(i), PropertyList(tabAddress(i % sizes.tabs)));
    scene.defaults = {{"logVerbosity", PropertyList(1)},
                      {"bookmarkFaviconsEnabled", PropertyList(true)},
                      {"IconDisplayManager.cache.com.apple.Safari", PropertyList(std::move(cache))}};

    host::SceneBrowser safari;
    safari.bundleIdentifier = std::string(sim::kSafariBundleIdentifier);
    std::vector<std::vector<std::uint8_t>> icons;
    for (int i = 0; i < kStoreIcons; ++i) icons.push_back(testing_support::makePNG(16 + i % 8, 16 + i % 8));
    safari.safari11.emplace();
    safari.safari11->reserve(kStoreAddresses);
    for (int n = 0; n < kStoreAddresses; ++n) {
      host::SceneIcon icon;
      icon.bytes = icons[static_cast<std::size_t>(n) % icons.size()];
      safari.safari11->push_back({address(n), std::move(icon)});
    }
    const double tabWidth = sizes.prefixLabels ? 100 : 160;
    sim::SafariWindowSpec window{CGRectMake(0, 60, tabWidth * sizes.tabs, 800), false, {}, {}};
    for (int i = 0; i < sizes.tabs; ++i) window.tabs.push_back({title(i), tabAddress(i), i == 0});
    for (int i = 0; i < kFavorites; ++i) {
      // Some help texts without their scheme, as Safari shows them.
      const std::string help = address(i * 4099 % kStoreAddresses);
      window.favorites.push_back({fmt::format("Bookmark {}", i), i % 3 ? help : help.substr(8)});
    }
    safari.windows = {std::move(window)};
    scene.browsers = {std::move(safari)};

    world = std::make_unique<host::SceneWorld>(scene, mac);
    if (auto failure = host::buildMac(*world); !failure.empty()) throw std::runtime_error(failure);
    if (!sim::installApplicationBundle(mac, TLW_APPLICATION_BUNDLE))
      throw std::runtime_error("the application bundle cannot be installed");
    host::launchApplication(*world);
    // Past the start, the first search of every window and the first merge.
    mac.mainRunLoop().runFor(30.0);
  }
  ~World() { host::quitApplication(*world); }

  static std::string tabAddress(int i) { return address(static_cast<int>(i * 7919L % kStoreAddresses)); }

  std::chrono::nanoseconds answering() {
    return mac.service<sim::AccessibilityServer>().answering + mac.service<sim::AppleEventTargets>().answering;
  }
  std::size_t answered() {
    return mac.service<sim::AccessibilityServer>().answered + mac.service<sim::AppleEventTargets>().answered;
  }
  // The front window's tab descriptions, as the tab matching reads them.
  std::vector<std::string> labels() {
    auto& safari = *mac.service<sim::Browsers>().running(sim::kSafariBundleIdentifier);
    std::vector<std::string> texts;
    const auto layout = safari.layout(safari.windows().front().id);
    for (const auto& tab : layout->tabs) texts.push_back(tab.description);
    return texts;
  }

  Sizes sizes;
  testing_support::TemporaryFolder folder;
  sim::Mac mac;
  host::Scene scene;
  std::unique_ptr<host::SceneWorld> world;
};

// What one reading of the steady clock costs. The tally of each answer reads it twice, and about
// one of the two readings falls outside the time it tallies: that reading is the simulated
// Mac's, not the application's.
double clockReadingSeconds() {
  constexpr int kReadings = 200000;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kReadings; ++i) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / kReadings;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_SteadyRefresh(benchmark::State& state) {
  World world(sizesOf(state));
  const std::size_t reads = world.world->accessibilityReads();
  const std::size_t events = world.world->appleEvents();
  const auto answeredTime = world.answering();
  const auto answeredCount = world.answered();
  const double clockReading = clockReadingSeconds();
  const double started = threadSeconds();
  for (auto _ : state) world.mac.mainRunLoop().runFor(kRefreshInterval);
  const double spent = threadSeconds() - started;
  const double refreshes = static_cast<double>(state.iterations());
  const double tally = static_cast<double>(world.answered() - answeredCount) * clockReading;
  const double answering = std::chrono::duration<double>(world.answering() - answeredTime).count() + tally;
  state.counters["ax_reads"] = static_cast<double>(world.world->accessibilityReads() - reads) / refreshes;
  state.counters["apple_events"] = static_cast<double>(world.world->appleEvents() - events) / refreshes;
  state.counters["answering_us"] = answering / refreshes * 1e6;
  state.counters["tally_us"] = tally / refreshes * 1e6;
  state.counters["app_us"] = (spent - answering) / refreshes * 1e6;
  // What the overlay shows after the last refresh, so runs can be compared for their icons.
  std::size_t tabIcons = 0, favoriteIcons = 0;
  for (const auto& icon : host::overlayIcons(*world.world)) ++(icon.container == "tab" ? tabIcons : favoriteIcons);
  state.counters["tab_icons"] = static_cast<double>(tabIcons);
  state.counters["favorite_icons"] = static_cast<double>(favoriteIcons);
}

// For each label, every cached title: its length in characters, then containment; the shortest
// containing title wins.
std::optional<std::string> directMatch(const std::map<std::string, std::string>& cache, const std::string& label) {
  const std::size_t labelLength = characterCount(label);
  std::optional<std::string> best;
  std::size_t bestLength = 0;
  for (const auto& [cached, url] : cache) {
    const std::size_t length = characterCount(cached);
    if (length >= labelLength && (!best || length < bestLength) && canonicallyContains(cached, label)) {
      best = url;
      bestLength = length;
    }
  }
  return best;
}

void BM_DirectRule(benchmark::State& state) {
  const Sizes sizes = sizesOf(state);
  World world(sizes);
  const auto labels = world.labels();
  std::map<std::string, std::string> cache;
  for (int i = 0; i < std::max(sizes.titles, sizes.tabs); ++i)
    cache.emplace(title(i), World::tabAddress(i % sizes.tabs));
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const auto& label : labels) matched += directMatch(cache, label).has_value();
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = static_cast<double>(matched);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long prefix : {0, 1})
    for (long tabs : {10, 100, 300})
      for (long titles : {100L, 1000L, kLargestCache}) b->Args({tabs, titles, prefix});
  b->ArgNames({"tabs", "titles", "prefix"});
}

BENCHMARK(BM_SteadyRefresh)->Apply(sizes)->Unit(benchmark::kMicrosecond)->Iterations(150);
BENCHMARK(BM_DirectRule)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
