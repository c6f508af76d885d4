// The XML reader's speed on a generated 10 MB schedule file, against pugixml
// parsing the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <pugixml.hpp>

#include "import/xml/xml_parser.h"
#include "schedule_xml.h"

namespace {

constexpr size_t kTargetBytes = 10 * 1024 * 1024;

// About 10 MB of objects with a day of points each.
const std::string& TenMegabytes() {
  static const std::string xml = [] {
    const size_t object_bytes = trelvo::bench::ScheduleXml(1, 48).size();
    return trelvo::bench::ScheduleXml(static_cast<int>(kTargetBytes / object_bytes), 48);
  }();
  return xml;
}

// A reader for each file, as the import uses it.
void BM_TrelvoXmlReader(benchmark::State& state) {
  const std::string& xml = TenMegabytes();
  for (auto _ : state) {
    trelvo::TECXMLParser parser;
    parser.LoadFromBytes(xml);
    benchmark::DoNotOptimize(parser.Root().SubItemCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_TrelvoXmlReader)->Unit(benchmark::kMillisecond);

// One reader loading file after file keeps its memory.
void BM_TrelvoXmlReaderReused(benchmark::State& state) {
  const std::string& xml = TenMegabytes();
  trelvo::TECXMLParser parser;
  for (auto _ : state) {
    parser.LoadFromBytes(xml);
    benchmark::DoNotOptimize(parser.Root().SubItemCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_TrelvoXmlReaderReused)->Unit(benchmark::kMillisecond);

void BM_Pugixml(benchmark::State& state) {
  const std::string& xml = TenMegabytes();
  for (auto _ : state) {
    pugi::xml_document document;
    document.load_buffer(xml.data(), xml.size());
    benchmark::DoNotOptimize(document.first_child());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

// Seconds of one call.
template <typename Parse>
double Seconds(Parse parse) {
  const auto start = std::chrono::steady_clock::now();
  parse();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of interleaved runs, in MB/s: this reader made for each file (as
// the import uses it) against pugixml with a new document for each file, and
// against pugixml loading every file into the same document.
void PrintRatio() {
  const std::string& xml = TenMegabytes();
  double ours = 1e30;
  double pugi_new = 1e30;
  double pugi_reused = 1e30;
  pugi::xml_document reused;
  for (int run = 0; run < 20; ++run) {
    ours = std::min(ours, Seconds([&] {
                      trelvo::TECXMLParser parser;
                      parser.LoadFromBytes(xml);
                      benchmark::DoNotOptimize(parser.Root().SubItemCount());
                    }));
    pugi_new = std::min(pugi_new, Seconds([&] {
                          pugi::xml_document document;
                          document.load_buffer(xml.data(), xml.size());
                          benchmark::DoNotOptimize(document.first_child());
                        }));
    pugi_reused = std::min(pugi_reused, Seconds([&] {
                             reused.load_buffer(xml.data(), xml.size());
                             benchmark::DoNotOptimize(reused.first_child());
                           }));
  }
  const double megabytes = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
  std::printf("XML reader on %.1f MB: %.0f MB/s\n", megabytes, megabytes / ours);
  std::printf("pugixml, new document:    %.0f MB/s, ratio %.2fx (goal >= 1.0x)\n",
              megabytes / pugi_new, pugi_new / ours);
  std::printf("pugixml, reused document: %.0f MB/s, ratio %.2fx\n", megabytes / pugi_reused,
              pugi_reused / ours);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  PrintRatio();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
