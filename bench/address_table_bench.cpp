// Saving the TIT address table ("ОК" in "Адреса ТИТ для импорта") for 1000 and
// 10 000 objects, with the settings file on the disk the program uses, against
// a bare atomic write of the same bytes (temporary file, flush, rename); and the
// section's part of a save in memory, all keys in one pass against one key at
// a time (a scan of the section and an insert each), as saves were made before.
// Each save changes one object, so that every save is written.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/file_io.h"
#include "core/schedule/tit_address_table.h"
#include "core/settings/ini_file.h"
#include "rounds.h"
#include "scratch.h"

namespace {

using namespace trelvo;
using namespace trelvo::bench;

std::vector<TableAddrEntry> Table(int objects) {
  std::vector<TableAddrEntry> entries;
  for (int i = 0; i < objects; ++i) {
    const std::string n = std::to_string(i);
    entries.push_back(TableAddrEntry::Split("Объект " + n + ";" + std::to_string(12355 + i) +
                                            ";1:" + n + ":1;1:" + n + ":2;1:" + n + ":3;2:" + n +
                                            ":1;2:" + n + ":2;2:" + n + ":3;3:" + n + ":1"));
  }
  return entries;
}

std::vector<std::pair<std::string, std::string>> SectionValues(
    const std::vector<TableAddrEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> values = {
      {"Count", std::to_string(entries.size())}};
  for (size_t i = 0; i < entries.size(); ++i)
    values.emplace_back(std::to_string(i), entries[i].Join());
  return values;
}

// The save on disk; returns the median time of a save.
double Save(const ScratchDirectory& scratch, int objects) {
  IniFile ini(scratch / ("save-" + std::to_string(objects) + ".ini"));
  ini.WriteString("Server", "Name", "oik");
  std::vector<TableAddrEntry> entries = Table(objects);
  TitAddressTable table(ini);
  table.WriteTableAddr(entries);
  const std::string bare = scratch / ("bare-" + std::to_string(objects) + ".ini");
  std::string bytes = ReadFileBytes(ini.path());
  int round = 0;
  const auto timings = Interleaved(
      objects >= 10000 ? 7 : 15,
      [&] {
        entries[0].fields[0] = "Объект " + std::to_string(++round);
        table.WriteTableAddr(entries);
      },
      [&] {
        bytes[bytes.find('=', bytes.find("[TableAddr]")) + 1] ^= 1;  // other bytes each round
        WriteFileAtomically(bare, bytes);
      });
  PrintFigure("address table save, " + std::to_string(objects) + " objects", timings[0], timings[1],
              Ratio::kTime, "linear growth", 1, "save");
  return timings[0].Median();
}

void InMemory(int objects) {
  const auto values = SectionValues(Table(objects));
  auto set = [&](bool one_by_one) {
    IniDocument doc = IniDocument::Parse("[Server]\nName=oik\n");
    if (one_by_one) {
      for (const auto& [key, value] : values) doc.Set("TableAddr", key, value);
    } else {
      doc.SetAll("TableAddr", values);
    }
    return doc;
  };
  const auto timings = Interleaved(
      objects >= 10000 ? 3 : 7, [&] { set(false); }, [&] { set(true); });
  PrintFigure("  in memory, " + std::to_string(objects) + " objects: one pass vs key by key",
              timings[0], timings[1], Ratio::kSpeed, "", 1, "save");
}

}  // namespace

int main() {
  const ScratchDirectory scratch("trelvo-address-table-bench");
  const double small = Save(scratch, 1000);
  const double large = Save(scratch, 10000);
  std::printf("%-46s %.2f (1 is linear, 2 quadratic)\n",
              "  growth exponent of a save, 1000→10000:", std::log10(large / small));
  g_timer = Timer::kThreadCpu;
  InMemory(1000);
  InMemory(10000);
  return 0;
}
