// Writing and reading the title-to-URL cache as the user defaults keep it: a dictionary of tab
// titles (some with non-ASCII letters) to page addresses, at 1,000, 10,000 and 100,000 entries.
// The baseline copies the same dictionary, the least any writer or reader must do per entry, so
// the other figures read as a multiple of it; each should grow in step with the entries.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/foundation/PropertyList.h"

namespace {

PropertyList::Dictionary titles(long count) {
  PropertyList::Dictionary entries;
  for (long i = 0; i < count; ++i) {
    entries.emplace(fmt::format("Page {} {} Example", i, i % 3 ? "–" : "-"),
                    fmt::format("https://site{:06}.example/page/{}", i / 5, i));
  }
  return entries;
}

void Baseline_CopyTitles(benchmark::State& state) {
  const PropertyList::Dictionary entries = titles(state.range(0));
  for (auto _ : state) {
    PropertyList::Dictionary copy = entries;
    benchmark::DoNotOptimize(copy);
  }
  state.SetComplexityN(state.range(0));
}

void Write(benchmark::State& state, NSPropertyListFormat format) {
  const PropertyList list = titles(state.range(0));
  for (auto _ : state) {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(list, format);
    if (!bytes) state.SkipWithError("the write failed");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetComplexityN(state.range(0));
}

void Read(benchmark::State& state, NSPropertyListFormat format) {
  const auto bytes = NSPropertyListSerialization::dataWithPropertyList(titles(state.range(0)), format);
  if (!bytes) {
    state.SkipWithError("the write failed");
    return;
  }
  for (auto _ : state) {
    auto list = NSPropertyListSerialization::propertyListWithData(*bytes);
    if (!list) state.SkipWithError("the read failed");
    benchmark::DoNotOptimize(list);
  }
  state.SetComplexityN(state.range(0));
}

void WriteBinary(benchmark::State& state) { Write(state, NSPropertyListBinaryFormat_v1_0); }
void WriteXML(benchmark::State& state) { Write(state, NSPropertyListXMLFormat_v1_0); }
void ReadBinary(benchmark::State& state) { Read(state, NSPropertyListBinaryFormat_v1_0); }
void ReadXML(benchmark::State& state) { Read(state, NSPropertyListXMLFormat_v1_0); }

#define ENTRIES RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity()

BENCHMARK(Baseline_CopyTitles)->ENTRIES;
BENCHMARK(WriteBinary)->ENTRIES;
BENCHMARK(WriteXML)->ENTRIES;
BENCHMARK(ReadBinary)->ENTRIES;
BENCHMARK(ReadXML)->ENTRIES;

}  // namespace

BENCHMARK_MAIN();
