// The first sheet of an Office Open XML workbook (".xlsx"): a zip archive
// read with libzip, whose XML parts (relationships, workbook, styles, shared
// strings, the sheet) are read by XmlPullReader. A small part is inflated
// whole with libdeflate, about three times faster than zlib's stream; a big
// one is read as a stream, so that a big sheet never has to be inflated or
// held as a tree in full. A sheet held whole and big enough to be worth it
// is read in two halves on two threads.
#include "import/spreadsheet/xlsx_reader.h"

#include <libdeflate.h>
#include <zip.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "import/spreadsheet/displayed_number.h"
#include "import/spreadsheet/sheet_read_guard.h"
#include "import/spreadsheet/utf8_append.h"
#include "import/spreadsheet/xml_pull_reader.h"

namespace trelvo {
namespace {

// A part that says it inflates to more than this is refused before it is read.
constexpr zip_uint64_t kMaxPartSize = 1ull << 30;
// Above this size a part must not claim to inflate more than kMaxRatio times.
constexpr zip_uint64_t kRatioCheckedFrom = 16ull << 20;
constexpr zip_uint64_t kMaxRatio = 1000;
// A part up to this size is inflated whole: the 20 000 cells of a day's
// schedule workbook are about half of it, and holding it costs no more than
// a few times a file of that many cells.
constexpr zip_uint64_t kWholePartSize = 1ull << 20;

using ZipPtr = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFilePtr = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

class XlsxArchive {
 public:
  explicit XlsxArchive(zip_source_t* source) : zip_(nullptr, &zip_discard) {
    zip_error_t error;
    zip_error_init(&error);
    zip_ = ZipPtr(zip_open_from_source(source, ZIP_RDONLY, &error), &zip_discard);
    zip_error_fini(&error);
    if (!zip_) {
      zip_source_free(source);
      throw SheetError("файл не является книгой Excel (.xlsx) или повреждён");
    }
  }

  bool Has(const std::string& name) const {
    return zip_name_locate(zip_.get(), name.c_str(), 0) >= 0;
  }

  // Reads a part as a stream of XML; refuses a part that claims a huge size.
  XmlPullReader Open(const std::string& name) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_.get(), name.c_str(), 0, &st) != 0)
      throw SheetError("в книге нет части " + name);
    if ((st.valid & ZIP_STAT_SIZE) &&
        (st.size > kMaxPartSize ||
         ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > kRatioCheckedFrom &&
          st.size / std::max<zip_uint64_t>(st.comp_size, 1) > kMaxRatio)))
      throw SheetError("часть " + name + " слишком велика (" + std::to_string(st.size) + " байт)");
    constexpr zip_uint64_t kWholeStat =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if ((st.valid & kWholeStat) == kWholeStat && st.size <= kWholePartSize &&
        st.comp_size <= kWholePartSize && st.comp_method == ZIP_CM_DEFLATE &&
        (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE))
      return XmlPullReader(InflateWhole(name, st));
    const zip_uint64_t limit = (st.valid & ZIP_STAT_SIZE) ? st.size : kMaxPartSize;
    auto file = std::make_shared<ZipFilePtr>(zip_fopen(zip_.get(), name.c_str(), 0), &zip_fclose);
    if (!*file) throw SheetError("не удаётся прочитать часть " + name);
    auto read = std::make_shared<zip_uint64_t>(0);
    return XmlPullReader([file, read, limit, name](char* buffer, size_t size) -> size_t {
      const zip_int64_t got = zip_fread(file->get(), buffer, size);
      if (got < 0) throw SheetError("часть " + name + " повреждена");
      *read += static_cast<zip_uint64_t>(got);
      if (*read > limit) throw SheetError("часть " + name + " длиннее заявленного");
      return static_cast<size_t>(got);
    });
  }

 private:
  // The part's deflated bytes as they stand in the archive, inflated in one
  // go; its size and checksum must be the ones the archive gives.
  std::string InflateWhole(const std::string& name, const zip_stat_t& st) {
    const ZipFilePtr file(zip_fopen(zip_.get(), name.c_str(), ZIP_FL_COMPRESSED), &zip_fclose);
    if (!file) throw SheetError("не удаётся прочитать часть " + name);
    std::string deflated(st.comp_size, '\0');
    if (zip_fread(file.get(), deflated.data(), deflated.size()) !=
        static_cast<zip_int64_t>(deflated.size()))
      throw SheetError("часть " + name + " повреждена");
    if (!inflater_) {
      inflater_ = InflaterPtr(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
      if (!inflater_) throw std::bad_alloc();
    }
    std::string part(st.size, '\0');
    size_t got = 0;
    if (libdeflate_deflate_decompress(inflater_.get(), deflated.data(), deflated.size(),
                                      part.data(), part.size(), &got) != LIBDEFLATE_SUCCESS ||
        got != part.size() || libdeflate_crc32(0, part.data(), part.size()) != st.crc)
      throw SheetError("часть " + name + " повреждена");
    return part;
  }

  using InflaterPtr =
      std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>;
  ZipPtr zip_;
  InflaterPtr inflater_{nullptr, &libdeflate_free_decompressor};
};

// A part name from a relationship target, relative to the folder of the part
// that refers to it ("worksheets/sheet1.xml" from "xl/workbook.xml").
std::string ResolvePart(const std::string& from_part, std::string_view target) {
  std::vector<std::string> segments;
  if (!target.empty() && target[0] == '/') {
    target.remove_prefix(1);
  } else {
    std::string_view folder(from_part);
    size_t start = 0;
    for (size_t slash; (slash = folder.find('/', start)) != std::string_view::npos;) {
      segments.emplace_back(folder.substr(start, slash - start));
      start = slash + 1;
    }
  }
  size_t start = 0;
  while (start <= target.size()) {
    size_t slash = target.find('/', start);
    if (slash == std::string_view::npos) slash = target.size();
    const std::string_view segment = target.substr(start, slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

std::string RelationshipsOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

struct Relationship {
  std::string type;  // the last segment of the type URI ("worksheet")
  std::string target;
};

std::map<std::string, Relationship> ReadRelationships(XlsxArchive& zip, const std::string& part) {
  std::map<std::string, Relationship> out;
  const std::string rels = RelationshipsOf(part);
  if (!zip.Has(rels)) return out;
  XmlPullReader xml = zip.Open(rels);
  for (auto e = xml.Next(); e != XmlPullReader::Event::kEndOfInput; e = xml.Next()) {
    if (e != XmlPullReader::Event::kStart || xml.Name() != "Relationship") continue;
    if (xml.Attribute("TargetMode") == "External") continue;
    std::string_view type = xml.Attribute("Type");
    type = type.substr(type.rfind('/') + 1);
    out[std::string(xml.Attribute("Id"))] = {std::string(type),
                                             ResolvePart(part, xml.Attribute("Target"))};
  }
  return out;
}

template <typename Int>
bool ParseUnsigned(std::string_view text, Int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "AB12" -> column 28, row 12.
bool ParseCellReference(std::string_view ref, uint32_t& row, uint32_t& column) {
  size_t i = 0;
  uint32_t c = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
    c = c * 26 + (ref[i] - 'A' + 1);
    if (c > SheetCells::kMaxColumn) return false;
    ++i;
  }
  if (i == 0) return false;
  uint32_t r = 0;
  if (!ParseUnsigned(ref.substr(i), r) || r == 0) return false;
  row = r;
  column = c;
  return true;
}

// Text written with the "_xHHHH_" escapes of the file format, decoded.
void AppendUnescaped(std::string_view text, std::string& out) {
  size_t i = 0;
  for (size_t at; (at = text.find("_x", i)) != std::string_view::npos;) {
    unsigned code = 0;
    if (at + 7 <= text.size() && text[at + 6] == '_' &&
        std::from_chars(text.data() + at + 2, text.data() + at + 6, code, 16).ptr ==
            text.data() + at + 6) {
      out.append(text.substr(i, at - i));
      // Nothing to show for a zero or a lone surrogate.
      if (code != 0 && (code < 0xD800 || code > 0xDFFF)) AppendUtf8(code, out);
      i = at + 7;
    } else {
      out.append(text.substr(i, at + 2 - i));
      i = at + 2;
    }
  }
  out.append(text.substr(i));
}

bool IsTrue(std::string_view v) { return v == "1" || v == "true"; }

class XlsxWorkbook {
 public:
  XlsxWorkbook(XlsxArchive& zip, SheetCells& cells, const XlsxReading& how)
      : zip_(zip), cells_(cells), how_(how) {}

  void Read() {
    std::string workbook = "xl/workbook.xml";
    for (const auto& [id, rel] : ReadRelationships(zip_, ""))
      if (rel.type == "officeDocument") workbook = rel.target;
    if (!zip_.Has(workbook)) throw SheetError("файл не является книгой Excel (.xlsx)");
    const auto rels = ReadRelationships(zip_, workbook);
    const std::string first_sheet = ReadWorkbook(workbook);
    const auto sheet = rels.find(first_sheet);
    if (sheet == rels.end()) throw SheetError("в книге не найден первый лист");
    if (sheet->second.type != "worksheet") throw SheetError("первый лист книги не таблица");
    for (const auto& [id, rel] : rels) {
      if (rel.type == "styles" && zip_.Has(rel.target)) ReadStyles(rel.target);
      if (rel.type == "sharedStrings" && zip_.Has(rel.target)) ReadSharedStrings(rel.target);
    }
    ReadSheet(sheet->second.target);
    cells_.Finish();
  }

 private:
  // The relationship id of the first sheet; notes the 1904 date system.
  std::string ReadWorkbook(const std::string& part) {
    XmlPullReader xml = zip_.Open(part);
    for (auto e = xml.Next(); e != XmlPullReader::Event::kEndOfInput; e = xml.Next()) {
      if (e != XmlPullReader::Event::kStart) continue;
      if (xml.Name() == "workbookPr") cells_.display.date1904 = IsTrue(xml.Attribute("date1904"));
      if (xml.Name() == "sheet") return std::string(xml.Attribute("id"));
    }
    throw SheetError("в книге нет листов");
  }

  void ReadStyles(const std::string& part) {
    std::map<unsigned, std::string> custom;
    bool in_cell_xfs = false;
    XmlPullReader xml = zip_.Open(part);
    for (auto e = xml.Next(); e != XmlPullReader::Event::kEndOfInput; e = xml.Next()) {
      if (e == XmlPullReader::Event::kEnd && xml.Name() == "cellXfs") in_cell_xfs = false;
      if (e != XmlPullReader::Event::kStart) continue;
      if (xml.Name() == "numFmt") {
        unsigned id = 0;
        if (ParseUnsigned(xml.Attribute("numFmtId"), id))
          custom[id] = std::string(xml.Attribute("formatCode"));
      } else if (xml.Name() == "cellXfs") {
        in_cell_xfs = true;
      } else if (xml.Name() == "xf" && in_cell_xfs) {
        unsigned id = 0;
        ParseUnsigned(xml.Attribute("numFmtId"), id);
        const auto found = custom.find(id);
        const std::string_view code =
            found != custom.end() ? std::string_view(found->second) : BuiltinNumberFormat(id);
        xf_formats_.push_back(cells_.AddFormat(code));
      }
    }
  }

  void ReadSharedStrings(const std::string& part) {
    XmlPullReader xml = zip_.Open(part);
    std::string text;
    bool in_si = false, in_t = false;
    int phonetic = 0;  // inside <rPh>: reading aids, not shown
    for (auto e = xml.Next(); e != XmlPullReader::Event::kEndOfInput; e = xml.Next()) {
      if (e == XmlPullReader::Event::kText) {
        if (in_si && in_t && phonetic == 0) AppendUnescaped(xml.Text(), text);
        continue;
      }
      const bool start = e == XmlPullReader::Event::kStart;
      const std::string_view name = xml.Name();
      if (name == "si") {
        if (!start) cells_.AddString(text);
        text.clear();
        in_si = start;
      } else if (name == "t") {
        in_t = start;
      } else if (name == "rPh") {
        phonetic += start ? 1 : -1;
      }
    }
    shared_count_ = cells_.StringCount();
  }

  // Where the reading of the sheet's cells stands between tags.
  struct SheetScan {
    uint32_t row = 0, column = 0;
    std::string type, value;
    uint16_t format = 0;
    bool in_cell = false, in_value = false, in_inline = false;
    int phonetic = 0;
    // Outside any cell, as at the start of a row.
    bool BetweenCells() const { return !in_cell && !in_value && !in_inline && phonetic == 0; }
  };

  void ReadSheet(const std::string& part) {
    XmlPullReader xml = zip_.Open(part);
    const size_t half = HalfwayRow(xml);
    if (half != 0) {
      if (ReadSheetInHalves(xml, half)) return;
      xml = zip_.Open(part);  // the halves did not meet: read it again in one go
    }
    SheetScan scan;
    ScanSheet(xml, scan, cells_);
  }

  // A big sheet held whole is read in two halves at once, the second from
  // the first row that starts past the middle (which must give its number);
  // 0 when the sheet is not read so.
  size_t HalfwayRow(XmlPullReader& xml) {
    if (!xml.HeldWhole()) return 0;
    const std::string_view whole = xml.Peek(SIZE_MAX);
    if (whole.size() < how_.halves_from) return 0;
    const size_t at = whole.find("<row r=\"", whole.size() / 2);
    return at == std::string_view::npos ? 0 : at;
  }

  // Reads the cells before `at` here and the rest on a second thread, each
  // into a fork of the sheet. What it found at `at` may not be a row's start
  // tag (it may stand in a comment, say); then the first half ends broken or
  // inside a cell, and false tells the caller to read the sheet in one go,
  // which also meets any error of the first half again. Otherwise an error
  // of the second half is the sheet's error, as it would be read in order.
  bool ReadSheetInHalves(XmlPullReader& xml, size_t at) {
    // The second half's reader and cells live in its thread's own memory
    // until it ends: side by side with the first half's on this stack, the
    // two threads would keep taking the same cache lines from each other.
    SheetCells second;
    std::exception_ptr second_error;
    std::thread second_half;
    try {
      second_half = std::thread(
          [this, &second, &second_error, tail = xml.TakeTail(at), cells = cells_.Fork()]() mutable {
            try {
              SheetScan scan;
              ScanSheet(tail, scan, cells);
              second = std::move(cells);
            } catch (...) {
              second_error = std::current_exception();
            }
          });
    } catch (const std::system_error&) {
      return false;  // no thread to be had
    }
    SheetCells first = cells_.Fork();
    bool met = false;
    try {
      SheetScan scan;
      ScanSheet(xml, scan, first);
      met = scan.BetweenCells();
    } catch (...) {
    }
    second_half.join();
    if (!met) return false;
    if (second_error) std::rethrow_exception(second_error);
    cells_.Append(std::move(first));
    cells_.Append(std::move(second));
    return true;
  }

  void ScanSheet(XmlPullReader& xml, SheetScan& scan, SheetCells& cells) const {
    auto& [row, column, type, value, format, in_cell, in_value, in_inline, phonetic] = scan;
    for (;;) {
      if (how_.quick_cells && !in_cell && TakePlainCell(xml, row, column, value, in_value, cells))
        continue;
      const auto e = xml.Next();
      if (e == XmlPullReader::Event::kEndOfInput) break;
      if (e == XmlPullReader::Event::kText) {
        if (in_value || (in_inline && phonetic == 0)) AppendUnescaped(xml.Text(), value);
        continue;
      }
      const bool start = e == XmlPullReader::Event::kStart;
      const std::string_view name = xml.Name();
      if (name == "dimension" && start) {
        // "A1:CV10000": room for that many cells.
        const std::string_view ref = xml.Attribute("ref");
        uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        const size_t colon = ref.find(':');
        if (colon != std::string_view::npos && ParseCellReference(ref.substr(0, colon), r1, c1) &&
            ParseCellReference(ref.substr(colon + 1), r2, c2) && r2 >= r1 && c2 >= c1)
          cells.Reserve(size_t{r2 - r1 + 1} * (c2 - c1 + 1));
      } else if (name == "row" && start) {
        uint32_t r = 0;
        row = xml.HasAttribute("r") ? (ParseUnsigned(xml.Attribute("r"), r) ? r : 0) : row + 1;
        if (row == 0 || row > SheetCells::kMaxRow) throw SheetError("неверный номер строки");
        column = 0;
      } else if (name == "c") {
        if (start) {
          if (xml.HasAttribute("r")) {
            uint32_t r = 0;
            if (!ParseCellReference(xml.Attribute("r"), r, column))
              throw SheetError("неверный адрес ячейки " + std::string(xml.Attribute("r")));
            row = r;
          } else {
            ++column;
          }
          type = xml.Attribute("t");
          unsigned style = 0;
          ParseUnsigned(xml.Attribute("s"), style);
          format = style < xf_formats_.size() ? xf_formats_[style] : 0;
          value.clear();
          in_cell = true;
        } else {
          if (in_cell) AddCell(row, column, type, value, format, cells);
          in_cell = false;
        }
      } else if (name == "v" && in_cell) {
        in_value = start;
      } else if (name == "is" && in_cell) {
        in_inline = start;
        type = "inlineStr";
      } else if (name == "rPh") {
        phonetic += start ? 1 : -1;
      }
    }
  }

  // A cell written the plain way, <c r="B2" s="1" t="s"><v>3</v></c> or
  // <c r="B2" s="1"/>, taken straight from the input as the general way below
  // would take it: most cells of a sheet look so, and the way through tag and
  // text events costs several times more. Anything else (a formula, an inline
  // string, an entity, a prefix, other quotes, blanks between the tags, a bad
  // address) is left to the general way. False when nothing was taken.
  bool TakePlainCell(XmlPullReader& xml, uint32_t& row, uint32_t& column, std::string& value,
                     bool& in_value, SheetCells& cells) const {
    constexpr size_t kLongestPlainCell = 512;
    const std::string_view in = xml.Peek(kLongestPlainCell);
    size_t i = 0;
    while (i < in.size() && (in[i] == ' ' || in[i] == '\t' || in[i] == '\n')) ++i;
    if (in.substr(i, 3) != "<c " && in.substr(i, 3) != "<c>" && in.substr(i, 3) != "<c/") {
      return false;
    }
    i += 2;
    std::optional<std::string_view> r, s, t;
    for (;;) {
      while (i < in.size() && in[i] == ' ') ++i;
      if (i >= in.size()) return false;
      if (in[i] == '>' || in[i] == '/') break;
      const size_t name_start = i;
      while (i < in.size() && ((in[i] >= 'a' && in[i] <= 'z') || (in[i] >= 'A' && in[i] <= 'Z')))
        ++i;
      const std::string_view name = in.substr(name_start, i - name_start);
      if (name.empty() || in.substr(i, 2) != "=\"") return false;
      i += 2;
      const size_t value_start = i;
      while (i < in.size() && in[i] != '"') {
        if (in[i] == '&' || in[i] == '<' || in[i] == '\r') return false;
        ++i;
      }
      if (i >= in.size()) return false;
      const std::string_view text = in.substr(value_start, i - value_start);
      ++i;
      // Two attributes of one name are left to the general way too.
      std::optional<std::string_view>* slot = name == "r"   ? &r
                                              : name == "s" ? &s
                                              : name == "t" ? &t
                                                            : nullptr;
      if (slot != nullptr) {
        if (slot->has_value()) return false;
        *slot = text;
      }
    }
    std::string_view text;
    bool closes_value = false;  // its "</v>" ends a value left open before, as it would there
    bool escaped = false;       // "_x000D_" and the like stand in it
    if (in[i] == '/') {
      if (in.substr(i, 2) != "/>") return false;
      i += 2;
    } else {
      ++i;
      if (in.substr(i, 3) == "<v>") {
        i += 3;
        const size_t text_start = i;
        while (i < in.size() && in[i] != '<') {
          if (in[i] == '&' || in[i] == '\r') return false;
          escaped = escaped || in[i] == '_';
          ++i;
        }
        text = in.substr(text_start, i - text_start);
        if (in.substr(i, 4) != "</v>") return false;
        i += 4;
        closes_value = true;
      }
      if (in.substr(i, 4) != "</c>") return false;
      i += 4;
    }
    uint32_t cell_row = row, cell_column = column + 1;
    if (r && !ParseCellReference(*r, cell_row, cell_column)) return false;
    row = cell_row;
    column = cell_column;
    unsigned style = 0;
    if (s) ParseUnsigned(*s, style);
    const uint16_t format = style < xf_formats_.size() ? xf_formats_[style] : 0;
    // A number or a string index has nothing to unescape.
    if (escaped) {
      value.clear();
      AppendUnescaped(text, value);
      text = value;
    }
    AddCell(row, column, t.value_or(""), text, format, cells);
    xml.Skip(i);
    if (closes_value) in_value = false;
    return true;
  }

  void AddCell(uint32_t row, uint32_t column, std::string_view type, std::string_view value,
               uint16_t format, SheetCells& cells) const {
    if (type.empty() || type == "n") {
      if (value.empty()) return;  // a formatted cell without a value is empty
      double number = 0;
      if (value[0] == '+' || !ReadPlainDecimal(value, '.', number)) {
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size())
          throw SheetError("неверное число " + std::string(value));
      }
      cells.AddNumber(row, column, number, format);
      return;
    }
    if (type == "inlineStr" || type == "str" || type == "d") {
      if (!value.empty() || type == "inlineStr")
        cells.AddString(row, column, cells.AddString(value));
      return;
    }
    if (value.empty()) return;  // a formatted cell without a value is empty
    if (type == "s") {
      uint32_t index = 0;
      if (!ParseUnsigned(value, index) || index >= shared_count_)
        throw SheetError("ссылка на несуществующую строку " + std::string(value));
      cells.AddString(row, column, index);
    } else if (type == "b") {
      cells.AddBoolean(row, column, IsTrue(value));
    } else if (type == "e") {
      cells.AddError(row, column, cells.AddString(value));
    } else {
      AddCell(row, column, "", value, format, cells);  // any other type reads as a number
    }
  }

  XlsxArchive& zip_;
  SheetCells& cells_;
  std::vector<uint16_t> xf_formats_;
  size_t shared_count_ = 0;
  const XlsxReading how_;
};

SheetRead ReadFromSource(zip_source_t* source, char decimal_separator,
                         const XlsxReading& how = {}) {
  return GuardedSheetRead(decimal_separator, [&](SheetCells& cells) {
    XlsxArchive zip(source);
    XlsxWorkbook(zip, cells, how).Read();
  });
}

}  // namespace

SheetRead ReadXlsxFile(const std::string& path, char decimal_separator) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
  zip_error_fini(&error);
  if (!source) {
    SheetRead out;
    out.error = "не удаётся открыть файл";
    return out;
  }
  return ReadFromSource(source, decimal_separator);
}

SheetRead ReadXlsxBytes(std::string_view bytes, char decimal_separator, const XlsxReading& how) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (!source) {
    SheetRead out;
    out.error = "недостаточно памяти для чтения таблицы";
    return out;
  }
  return ReadFromSource(source, decimal_separator, how);
}

SheetRead ReadXlsxBytes(std::string_view bytes, char decimal_separator) {
  return ReadXlsxBytes(bytes, decimal_separator, XlsxReading{});
}

}  // namespace trelvo
