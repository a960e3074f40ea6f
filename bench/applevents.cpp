// The Apple-event bridge alone, against the simulated Safari with one window of 100 tabs, in the
// shapes a tab refresh sends: one property of every tab (one reply of 100 texts), the tabs
// themselves (100 specifiers back), and one property of one tab (the per-tab road).
//
// "bridge_ns" is the bridge's own CPU per event: the time spent less what the simulated Safari
// spent answering ("answering_ns").

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "bridges/ASSFGlue/ASSFApplicationGlue.h"
#include "platform/sim/AppleEventTargets.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/SimulatedMac.h"

namespace {

constexpr int kTabs = 100;

struct World {
  World() : mac(folder.path() / "mac") {
    mac.processes().launch("Tablanternworks", "com.tablanternworks.Tablanternworks",
                           "/Applications/Tablanternworks.app", true);
    sim::SafariWindowSpec window{CGRectMake(0, 60, 1600, 800), false, {}, {}};
    for (int i = 0; i < kTabs; ++i)
      window.tabs.push_back({fmt::format("Caf\u00e9 news and weather of the day, page #{}", i),
                             fmt::format("https://site{:05}.example/page{}", i * 7919 % 20000, i % 5),
                             i == 0});
    auto& safari = mac.service<sim::Browsers>().launch(sim::kSafariBundleIdentifier, {window});
    app = std::make_shared<ASSFApplication>()->initWithPID(safari.pid());
    if (!app) throw std::runtime_error("no application reference");
  }

  std::chrono::nanoseconds answering() { return mac.service<sim::AppleEventTargets>().answering; }

  testing_support::TemporaryFolder folder;
  sim::Mac mac;
  ASSFApplication::Ref app;
};

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `sendEvents` (which sends `eventsPerIteration` events) once per iteration and reports the
// bridge's share per event.
template <class F>
void measure(benchmark::State& state, World& world, double eventsPerIteration, F sendEvents) {
  const auto answered = world.answering();
  const double started = threadSeconds();
  for (auto _ : state) sendEvents();
  const double spent = threadSeconds() - started;
  const double events = eventsPerIteration * static_cast<double>(state.iterations());
  const double answering = std::chrono::duration<double>(world.answering() - answered).count();
  state.counters["answering_ns"] = answering / events * 1e9;
  state.counters["bridge_ns"] = (spent - answering) / events * 1e9;
}

void BM_PropertyOfEveryTab(benchmark::State& state) {
  World world;
  const auto names = world.app->windows()->tabs()->name();
  measure(state, world, 1, [&] {
    auto reply = names->getItem();
    if (!reply.list() || reply.list()->size() != 1) state.SkipWithError("unexpected reply");
    benchmark::DoNotOptimize(reply);
  });
}
BENCHMARK(BM_PropertyOfEveryTab);

void BM_TabReferences(benchmark::State& state) {
  World world;
  const auto tabs = world.app->windows()->at(1)->tabs();
  measure(state, world, 1, [&] {
    auto reply = tabs->getItem();
    if (!reply.list() || reply.list()->size() != kTabs) state.SkipWithError("unexpected reply");
    benchmark::DoNotOptimize(reply);
  });
}
BENCHMARK(BM_TabReferences);

// The tabs as Safari names them (tab i of window id X), then the name and address of each.
void BM_PropertiesOfEachTab(benchmark::State& state) {
  World world;
  std::vector<ASSFReference::Ref> tabs;
  auto reply = world.app->windows()->at(1)->tabs()->getItem();
  if (reply.list())
    for (const auto& item : *reply.list()) tabs.push_back(item.objectAs<ASSFReference>());
  if (tabs.size() != kTabs || !tabs.front()) throw std::runtime_error("no tab references");
  measure(state, world, 2.0 * kTabs, [&] {
    for (const auto& tab : tabs) {
      auto name = tab->name()->getItem();
      auto url = tab->URL()->getItem();
      if (!name.text() || !url.text()) state.SkipWithError("unexpected reply");
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(url);
    }
  });
}
BENCHMARK(BM_PropertiesOfEachTab);

}  // namespace

BENCHMARK_MAIN();
