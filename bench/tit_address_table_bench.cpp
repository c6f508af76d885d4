// Saving the TIT address table ("ОК" in "Адреса ТИТ для импорта") and reading
// it back, for 1000 and 10 000 objects, with the settings file on the disk the
// program uses. Every save changes one object, so that each one is written.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_scratch.h"
#include "core/schedule/tit_address_table.h"
#include "core/settings/ini_file.h"

namespace {

std::vector<trelvo::TableAddrEntry> Table(int objects) {
  std::vector<trelvo::TableAddrEntry> entries;
  for (int i = 0; i < objects; ++i) {
    const std::string n = std::to_string(i);
    entries.push_back(trelvo::TableAddrEntry::Split(
        "Объект " + n + ";" + std::to_string(12355 + i) + ";1:" + n + ":1;1:" + n + ":2;1:" + n +
        ":3;2:" + n + ":1;2:" + n + ":2;2:" + n + ":3;3:" + n + ":1"));
  }
  return entries;
}

void BM_WriteTableAddr(benchmark::State& state) {
  trelvo::bench::ScratchDirectory scratch("table");
  trelvo::IniFile ini(scratch.dir() + "trelvo.ini");
  ini.WriteString("Server", "Name", "oik");
  std::vector<trelvo::TableAddrEntry> entries = Table(static_cast<int>(state.range(0)));
  trelvo::TitAddressTable table(ini);
  table.WriteTableAddr(entries);
  int round = 0;
  for (auto _ : state) {
    entries[0].fields[0] = "Объект " + std::to_string(++round);
    table.WriteTableAddr(entries);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteTableAddr)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The section's part of a save, in memory: all keys in one pass, against one
// key at a time (a scan of the section and an insert each), as saves were made before.
void BM_SetSectionInMemory(benchmark::State& state) {
  const std::vector<trelvo::TableAddrEntry> entries = Table(static_cast<int>(state.range(0)));
  std::vector<std::pair<std::string, std::string>> values = {
      {"Count", std::to_string(entries.size())}};
  for (size_t i = 0; i < entries.size(); ++i)
    values.emplace_back(std::to_string(i), entries[i].Join());
  const bool one_by_one = state.range(1) != 0;
  for (auto _ : state) {
    trelvo::IniDocument doc = trelvo::IniDocument::Parse("[Server]\nName=oik\n");
    if (one_by_one) {
      for (const auto& [key, value] : values) doc.Set("TableAddr", key, value);
    } else {
      doc.SetAll("TableAddr", values);
    }
    benchmark::DoNotOptimize(doc);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetSectionInMemory)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"objects", "one_by_one"})
    ->Unit(benchmark::kMillisecond);

void BM_ReadTableAddr(benchmark::State& state) {
  trelvo::bench::ScratchDirectory scratch("table");
  trelvo::IniFile ini(scratch.dir() + "trelvo.ini");
  trelvo::TitAddressTable(ini).WriteTableAddr(Table(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // A new file object each time: the table as the next import reads it from disk.
    trelvo::IniFile fresh(ini.path());
    benchmark::DoNotOptimize(trelvo::TitAddressTable(fresh).ReadAll(true));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadTableAddr)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
