// The XML reader on a generated 10 MB schedule file against pugixml reading the
// same bytes in the same run, round by round:
// - warm: one reader loading file after file in place (its memory kept; the
//   copy of the bytes into its buffer left out of its time, as the file would be
//   read straight into it), against pugixml at its best: parsing in place (parse_default) into a
//   reused buffer, the copy of the bytes into the buffer left out of its time, its memory taken
//   from a region touched before (allocation is a pointer bump, freeing nothing);
// - cold: a reader made for each file, as the import uses it (it takes blocks
//   from a pool that earlier readers filled), against a new pugixml document for
//   each file taking its memory from malloc; both parse in place a buffer that
//   malloc gives for each file (the copy into it left out of the time);
// - the way the import loads: a reader for each file copying the bytes
//   itself (LoadFromBytes), against pugixml's load_buffer, which copies too.
// The floor is a memchr pass that finds every "<" of the same bytes. Times are
// the thread's CPU time, so that other work on the machine does not count.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "import/xml/xml_parser.h"
#include "rounds.h"
#include "schedule_xml.h"

namespace {

using namespace trelvo::bench;

constexpr size_t kTargetBytes = 10 * 1024 * 1024;

// About 10 MB of objects with a day of points each.
std::string TenMegabytes() {
  const size_t object_bytes = ScheduleXml(1, 48).size();
  return ScheduleXml(static_cast<int>(kTargetBytes / object_bytes), 48);
}

// pugixml's warm memory: a region touched once, handed out by a pointer bump.
struct WarmMemory {
  std::vector<char> region;
  size_t used = 0;
  bool on = false;
};
WarmMemory g_warm;

void* Allocate(size_t size) {
  if (!g_warm.on) return std::malloc(size);
  const size_t start = (g_warm.used + 15) & ~size_t{15};
  if (start + size > g_warm.region.size()) std::abort();  // the region is made large enough
  g_warm.used = start + size;
  return g_warm.region.data() + start;
}

void Deallocate(void* p) {
  const char* c = static_cast<const char*>(p);
  if (c >= g_warm.region.data() && c < g_warm.region.data() + g_warm.region.size()) return;
  std::free(p);
}

size_t CountTags(const std::string& xml) {
  size_t count = 0;
  const char* p = xml.data();
  const char* const end = p + xml.size();
  while ((p = static_cast<const char*>(std::memchr(p, '<', end - p))) != nullptr) {
    ++count;
    ++p;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const std::string xml = TenMegabytes();
  g_timer = Timer::kThreadCpu;
  pugi::set_memory_management_functions(Allocate, Deallocate);
  g_warm.region.assign(4 * xml.size(), 1);  // touched: no page faults in the timed parts
  const double megabytes = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
  std::printf("XML reader, %.1f MB schedule file, %d rounds\n", megabytes, rounds);

  trelvo::TECXMLParser reused;
  pugi::xml_document document;
  std::vector<char> buffer(xml.size());
  size_t sink = 0;
  // pugixml in place destroys its input: the copy goes before its timed part.
  std::vector<char> ours_buffer(xml.size());
  Timing ours_warm;
  Timing pugi_warm;
  const auto warm = Interleaved(
      rounds,
      [&] {
        std::memcpy(ours_buffer.data(), xml.data(), xml.size());
        ours_warm.seconds.push_back(Seconds([&] {
          reused.LoadInPlace(ours_buffer.data(), ours_buffer.size());
          sink += reused.Root().SubItemCount();
        }));
      },
      [&] {
        std::memcpy(buffer.data(), xml.data(), xml.size());
        document.reset();  // gives back what the last parse took, outside the time
        g_warm.used = 0;
        g_warm.on = true;
        pugi_warm.seconds.push_back(Seconds([&] {
          document.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default);
          sink += document.first_child() ? 1 : 0;
        }));
        g_warm.on = false;
      },
      [&] { sink += CountTags(xml); });
  PrintFigure("XML reader vs pugixml in place, warm", ours_warm, pugi_warm, Ratio::kSpeed,
              ">= 1.0x", megabytes, "MB");
  PrintFigure("memchr floor vs XML reader", warm[2], ours_warm, Ratio::kSpeed, "", megabytes, "MB");

  document.reset();
  // A buffer from malloc for each file, filled outside the time.
  auto fresh_buffer = [&xml] {
    std::unique_ptr<char[]> bytes(new char[xml.size()]);
    std::memcpy(bytes.get(), xml.data(), xml.size());
    return bytes;
  };
  Timing ours_cold;
  Timing pugi_cold;
  Interleaved(
      rounds,
      [&] {
        const auto bytes = fresh_buffer();
        ours_cold.seconds.push_back(Seconds([&] {
          trelvo::TECXMLParser parser;
          parser.LoadInPlace(bytes.get(), xml.size());
          sink += parser.Root().SubItemCount();
        }));
      },
      [&] {
        const auto bytes = fresh_buffer();
        pugi_cold.seconds.push_back(Seconds([&] {
          pugi::xml_document fresh;
          fresh.load_buffer_inplace(bytes.get(), xml.size(), pugi::parse_default);
          sink += fresh.first_child() ? 1 : 0;
        }));
      });
  PrintFigure("XML reader vs pugixml in place, cold", ours_cold, pugi_cold, Ratio::kSpeed, "",
              megabytes, "MB");
  const auto copying = Interleaved(
      rounds,
      [&] {
        trelvo::TECXMLParser parser;
        parser.LoadFromBytes(xml);
        sink += parser.Root().SubItemCount();
      },
      [&] {
        pugi::xml_document fresh;
        fresh.load_buffer(xml.data(), xml.size(), pugi::parse_default);
        sink += fresh.first_child() ? 1 : 0;
      });
  PrintFigure("XML reader vs pugixml, both copying the bytes", copying[0], copying[1],
              Ratio::kSpeed, "", megabytes, "MB");
  return sink == 0 ? 1 : 0;
}
