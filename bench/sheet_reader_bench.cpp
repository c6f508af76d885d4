// The spreadsheet readers on a generated schedule workbook of 20 000 cells
// (200 rows: a label and 99 values with number formats): the time to read it
// and show every cell with each reader, the memory the sheet keeps, and, when
// LibreOffice is installed, the ratio to LibreOffice converting the same file
// to CSV (goal: at least 1000x). A sheet of a million cells is read in a child
// process whose peak memory is compared with the file's size.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "import/spreadsheet/sheet_reader.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

// Builds a 200-row, 100-column workbook once and reads it with each spreadsheet reader. The
// workbook is written as .xlsx through libzip and as a cp1251 .csv, and as .xls when LibreOffice
// is present to convert it. Google Benchmark cases read each file through ReadSpreadsheetFile and
// walk every cell's text. Unless a benchmark filter is given, main first prints a summary: our
// best times taken in turns with LibreOffice's CSV conversions, the heap a read sheet keeps, and
// an inflate-only floor for the .xlsx. It then reads a million-cell workbook in a forked child.
// Every file lives in the one scratch directory that WorkDir returns.
const std::string& WorkDir() {
  // Function-local statics: the scratch directory is made on the first call and lives to program
  // exit. Every path here is WorkDir() plus a name, so the trailing slash added below is required.
  static const trelvo::bench::ScratchDirectory scratch("trelvo-sheet-bench");
  static const std::string dir = scratch.path().string() + "/";
  return dir;
}

// Both writers take their numbers from here, so the .xlsx and the .csv hold the same values; e.g.
// Value(1, 2) = 0.125 + 2.125 = 2.25.
double Value(int row, int column) { return row * 0.125 + column * 1.0625; }

// A workbook of rows × 100 cells, written as an Excel 2007 file with libzip.
void WriteXlsx(const std::string& path, int rows) {
  // CV is column 100 (C = 3, V = 22, 3 × 26 + 22 = 100). Cells carry no r attribute, so each row
  // is one label cell followed by 99 numbers, in order.
  std::string sheet =
      R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )"
      R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:CV)" +
      std::to_string(rows) + R"("/><sheetData>)";
  std::string strings = R"(<?xml version="1.0" encoding="UTF-8"?><sst )"
                        R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  char number[64];
  for (int r = 1; r <= rows; ++r) {
    sheet +=
        "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>" + std::to_string(r - 1) + "</v></c>";
    // The r-th <si> appended here is shared string r − 1, which is the index the row's first cell
    // refers to; row 1 points at string 0.
    strings += "<si><t>Блок " + std::to_string(r) + "</t></si>";
    for (int c = 2; c <= 100; ++c) {
      // %.17g prints enough digits for the double to round-trip exactly.
      std::snprintf(number, sizeof number, "%.17g", Value(r, c));
      // The style index c % 3 picks one of the three cellXfs entries in styles.xml below. Column 2
      // gets style 2 (numFmtId 4), column 3 style 0, and column 4 style 1 (numFmtId 2).
      sheet += "<c s=\"" + std::to_string(c % 3) + "\"><v>" + number + "</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  strings += "</sst>";
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
       R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
       R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
       R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="План" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
       R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
      {"xl/styles.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
       R"(<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
       R"(<borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>)"
       R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="2" applyNumberFormat="1"/><xf numFmtId="4" applyNumberFormat="1"/></cellXfs></styleSheet>)"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", sheet},
  };
  fs::remove(path);
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  if (!archive) std::abort();
  for (const auto& [name, body] : parts) {
    // With freep 0, libzip neither copies nor frees the buffer and reads it only at zip_close. The
    // strings in parts must therefore outlive that call, which they do because parts lives to the
    // end of the function.
    zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) std::abort();
  }
  // The archive is actually written here; a failure at any step aborts the benchmark rather than
  // leaving a half-made file.
  if (zip_close(archive) != 0) std::abort();
}

void WriteCsv(const std::string& path, int rows) {
  std::string text;
  char number[64];
  for (int r = 1; r <= rows; ++r) {
    // Fields are separated by ";", and each number has four decimals with its point turned into a
    // comma. For example, 2.25 becomes "2,2500". Rows end in CRLF, and the whole text is converted
    // to cp1251 before it is written.
    text += "Блок " + std::to_string(r);
    for (int c = 2; c <= 100; ++c) {
      std::snprintf(number, sizeof number, "%.4f", Value(r, c));
      std::string field = number;
      std::replace(field.begin(), field.end(), '.', ',');
      text += ";" + field;
    }
    text += "\r\n";
  }
  std::ofstream(path, std::ios::binary) << trelvo::Utf8ToCp1251(text);
}

// The shell's command -v exits 0 only when soffice is on the PATH.
bool HaveLibreOffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// One run of LibreOffice converting a file, in seconds; 0 when it wrote nothing.
double LibreOfficeOnce(const std::string& path, const std::string& to) {
  const std::string out = WorkDir() + "lo-" + to;
  // The user profile is kept inside the scratch directory, and the output goes to a directory
  // named after the target format, e.g. lo-csv.
  const std::string command = "soffice -env:UserInstallation=file://" + WorkDir() +
                              "lo-profile --headless --convert-to " + to + " --outdir " + out +
                              " " + path + " >/dev/null 2>&1";
  // Clearing the output directory first means is_empty below reflects only this run's output.
  fs::remove_all(out);
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return 0;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return fs::is_empty(out) ? 0 : s;
}

struct Files {
  std::string xlsx, xls, csv;
};

// Built on first use and shared by the benchmarks and PrintFigures. xls stays empty when no
// conversion happened, and Read and PrintFigures check for that.
const Files& TwentyThousandCells() {
  static const Files files = [] {
    Files f{WorkDir() + "plan150307.xlsx", "", WorkDir() + "plan150307.csv"};
    WriteXlsx(f.xlsx, 200);
    WriteCsv(f.csv, 200);
    // No .xls writer of our own: LibreOffice makes it from the .xlsx when it is there.
    if (HaveLibreOffice() && LibreOfficeOnce(f.xlsx, "xls") > 0) {
      f.xls = WorkDir() + "lo-xls/plan150307.xls";
      // The file is copied out of lo-xls, because any later LibreOfficeOnce(…, "xls") clears that
      // directory.
      fs::copy_file(f.xls, WorkDir() + "plan150307.xls");
      f.xls = WorkDir() + "plan150307.xls";
    }
    return f;
  }();
  return files;
}

// Summing the text sizes makes the reader produce every cell's text. The sum goes to
// DoNotOptimize, so the walk cannot be dropped.
size_t ShowAll(const trelvo::SheetRead& sheet) {
  size_t bytes = 0;
  sheet.cells.ForEachText([&](uint32_t, uint32_t, std::string_view text) { bytes += text.size(); });
  return bytes;
}

void Read(benchmark::State& state, const std::string& path, const char* extension) {
  if (path.empty()) {
    state.SkipWithError("no file (LibreOffice makes the .xls)");
    return;
  }
  for (auto _ : state) {
    const trelvo::SheetRead sheet = trelvo::ReadSpreadsheetFile(path, extension, ',');
    // 200 rows × 100 cells = 20 000; a short or failed read marks the benchmark instead of timing
    // it.
    if (!sheet.ok() || sheet.cells.CellCount() != 20000) state.SkipWithError("not read");
    benchmark::DoNotOptimize(ShowAll(sheet));
  }
}

void BM_Xlsx20000Cells(benchmark::State& s) { Read(s, TwentyThousandCells().xlsx, ".xlsx"); }
void BM_Xls20000Cells(benchmark::State& s) { Read(s, TwentyThousandCells().xls, ".xls"); }
void BM_Csv20000Cells(benchmark::State& s) { Read(s, TwentyThousandCells().csv, ".csv"); }
BENCHMARK(BM_Xlsx20000Cells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xls20000Cells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv20000Cells)->Unit(benchmark::kMillisecond);

// Our best of `runs` reads, each showing every cell, in seconds.
double BestSeconds(const std::string& path, const char* extension, int runs) {
  // Each run's time covers both the read and the walk over all cells.
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const trelvo::SheetRead sheet = trelvo::ReadSpreadsheetFile(path, extension, ',');
    benchmark::DoNotOptimize(ShowAll(sheet));
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Ours and LibreOffice's best, in seconds, taken in turns: four rounds of 50
// reads of ours and one conversion by LibreOffice (its first conversion, which
// also makes its profile, not counted), so that neither runs while the other
// is still busy; LibreOffice's figure is 0 when it is not installed or wrote
// nothing.
std::pair<double, double> BestOfBoth(const std::string& path, const char* extension, bool lo) {
  // Zero means LibreOffice is not counted, and the loop then skips it. Round 0's conversion only
  // makes the profile, so rounds 1–3 give the 3 counted conversions, against 4 × 50 = 200 of our
  // reads.
  double ours = 1e30, theirs = lo ? 1e30 : 0;
  for (int round = 0; round < 4; ++round) {
    ours = std::min(ours, BestSeconds(path, extension, 50));
    if (theirs == 0) continue;
    const double once = LibreOfficeOnce(path, "csv");
    // A single failed conversion drops LibreOffice's figure for good, because the continue above
    // then skips it.
    if (once == 0) theirs = 0;
    if (round > 0 && once > 0) theirs = std::min(theirs, once);
  }
  return {ours, theirs};
}

// The floor under our .xlsx reader: taking every part's deflated bytes from
// the archive with libzip and inflating them whole with libdeflate, as the
// reader does, and nothing else; best of 20 runs, in seconds.
double InflateSeconds(const std::string& path) {
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  double best = 1e30;
  for (int run = 0; run < 20; ++run) {
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    // The archive is opened inside the timed part, as the reader must open it too.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return 0;
    for (zip_int64_t k = 0; k < zip_get_num_entries(archive, 0); ++k) {
      zip_stat_t st;
      if (zip_stat_index(archive, k, 0, &st) != 0) continue;
      std::string deflated(st.comp_size, '\0'), part(st.size, '\0');
      // ZIP_FL_COMPRESSED hands back the raw deflated bytes. libdeflate inflates them into a
      // buffer of exactly the uncompressed size taken from zip_stat.
      zip_file_t* file = zip_fopen_index(archive, k, ZIP_FL_COMPRESSED);
      if (!file) continue;
      zip_fread(file, deflated.data(), deflated.size());
      zip_fclose(file);
      libdeflate_deflate_decompress(inflater, deflated.data(), deflated.size(), part.data(),
                                    part.size(), nullptr);
      // The CRC reads every inflated byte, so the inflation counts as used.
      benchmark::DoNotOptimize(libdeflate_crc32(0, part.data(), part.size()));
    }
    // The archive was only read, so it is closed without writing.
    zip_discard(archive);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  libdeflate_free_decompressor(inflater);
  return best;
}

// The heap the read sheet keeps, in bytes.
size_t KeptBytes(const std::string& path, const char* extension) {
  // On glibc, uordblks is the number of heap bytes in use. The second reading is taken while sheet
  // is still alive, so the difference is what the sheet holds.
  const size_t before = mallinfo2().uordblks;
  const trelvo::SheetRead sheet = trelvo::ReadSpreadsheetFile(path, extension, ',');
  return mallinfo2().uordblks - before;
}

void PrintFigures() {
  const Files& f = TwentyThousandCells();
  const bool lo = HaveLibreOffice();
  std::printf(
      "20 000 cells, read and every cell shown (best of 200 runs, taken in turns with "
      "LibreOffice's 3):\n");
  for (const auto& [path, extension] :
       {std::pair{f.xlsx, ".xlsx"}, std::pair{f.xls, ".xls"}, std::pair{f.csv, ".csv"}}) {
    if (path.empty()) {
      std::printf("  %-5s  no file: LibreOffice is not installed to make it\n", extension);
      continue;
    }
    // This figure covers 4 rounds of 50 reads, plus three counted LibreOffice conversions when lo
    // is true.
    const auto [ours, theirs] = BestOfBoth(path, extension, lo);
    std::printf("  %-5s  %8.2f ms, file %7.0f KB, sheet keeps %7.0f KB", extension, ours * 1e3,
                fs::file_size(path) / 1024.0, KeptBytes(path, extension) / 1024.0);
    if (theirs > 0) {
      std::printf(", LibreOffice to CSV %.2f s, ratio %.0fx (goal >= 1000x)", theirs,
                  theirs / ours);
    }
    std::printf("\n");
    // Only the .xlsx is a zip archive that InflateSeconds can open.
    if (std::string_view(extension) == ".xlsx")
      std::printf("         inflating the archive's parts alone (libdeflate) takes %.2f ms\n",
                  InflateSeconds(path) * 1e3);
  }
  if (!lo) std::printf("  LibreOffice not installed: no ratio\n");
}

// A million cells (10 000 rows) read in a child process: its peak memory
// against the file's size.
void PrintMillionCells() {
  const std::string path = WorkDir() + "big150307.xlsx";
  // 10 000 rows × 100 columns = 1 000 000 cells.
  WriteXlsx(path, 10000);
  const pid_t child = fork();
  // The child does nothing but the read, so its peak RSS is the reader's. _exit skips static
  // destructors, which leaves the scratch directory to the parent.
  if (child == 0) {
    const trelvo::SheetRead sheet = trelvo::ReadSpreadsheetFile(path, ".xlsx", ',');
    _exit(sheet.ok() && sheet.cells.CellCount() == 1000000 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  // wait4 returns the child's resource usage. ru_maxrss is in kilobytes on Linux, so dividing by
  // 1024 gives MB. The timer starts after fork, so the time covers only waiting for the child.
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double file_mb = fs::file_size(path) / 1048576.0;
  std::printf(
      "1 000 000 cells (.xlsx of %.1f MB): %s in %.2f s, peak memory %.0f MB (%.1fx the file)\n",
      file_mb, status == 0 ? "read" : "NOT READ", seconds, usage.ru_maxrss / 1024.0,
      usage.ru_maxrss / 1024.0 / file_mb);
}

}  // namespace

int main(int argc, char** argv) {
  // With a filter (for profiling one reader) only the chosen benchmarks run.
  bool filtered = false;
  // The flag is looked for before Initialize, which removes the flags it recognises from argv.
  for (int i = 1; i < argc; ++i) filtered |= std::string(argv[i]).starts_with("--benchmark_filter");
  benchmark::Initialize(&argc, argv);
  if (!filtered) {
    PrintFigures();
    PrintMillionCells();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
