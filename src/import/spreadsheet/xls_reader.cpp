// The first sheet of an Excel 97–2003 workbook (".xls"): the "Workbook" stream
// of the compound file read as BIFF8 records. A library exists for the format
// (libfreexl), but it gives formula cells as empty and drops number formats,
// so the displayed text could not be made from it. Every length read from the
// file is checked against the record it stands in.
#include <cstring>
#include <map>

#include "import/spreadsheet/compound_file.h"
#include "import/spreadsheet/sheet_error.h"
#include "import/spreadsheet/sheet_read_guard.h"
#include "import/spreadsheet/utf8_append.h"

namespace trelvo {
namespace {

// Record type numbers as they stand in each record's header; ReadGlobals and ReadSheet act only on
// these and skip every other type.
enum Record : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

// Every structural failure of the stream ends here as a SheetError. Being noreturn, callers need
// no value after it.
[[noreturn]] void Damaged(const std::string& what) {
  throw SheetError("файл .xls повреждён: " + what);
}

// The data of a record and of the CONTINUE records after it, read as one run
// of bytes; text that runs into the next part starts there with a new byte of
// flags (one or two bytes per character).
class RecordData {
 public:
  // Holds views into the stream, not copies, so the stream's bytes must outlive the RecordData.
  void Add(std::string_view part) { parts_.push_back(part); }
  // Steps past exhausted or empty parts, so a zero-length CONTINUE is passed over. It is true only
  // when no bytes remain in any part.
  bool AtEnd() {
    while (part_ < parts_.size() && pos_ == parts_[part_].size()) Next();
    return part_ >= parts_.size();
  }
  uint8_t U8() {
    if (AtEnd()) Damaged("запись обрывается");
    return static_cast<uint8_t>(parts_[part_][pos_++]);
  }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
  // Crosses part boundaries as needed. Running out of bytes is damage; n is 64-bit, so runs * 4 +
  // phonetic cannot overflow.
  void Skip(uint64_t n) {
    while (n > 0) {
      if (AtEnd()) Damaged("запись обрывается");
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n, parts_[part_].size() - pos_));
      pos_ += take;
      n -= take;
    }
  }
  // A string of BIFF8: the character count (16 or 8 bits), flags, the
  // characters, then rich-text runs and phonetic data that are skipped.
  std::string UnicodeString(bool count_16 = true) {
    // Flag 0x01 means two-byte characters, 0x08 a count of rich-text runs, and 0x04 a size of
    // phonetic data; the last two are skipped after the text.
    const uint16_t count = count_16 ? U16() : U8();
    const uint8_t flags = U8();
    const uint16_t runs = (flags & 0x08) ? U16() : 0;
    const uint32_t phonetic = (flags & 0x04) ? U32() : 0;
    std::string out;
    bool wide = flags & 0x01;
    uint32_t pending_high = 0;
    for (uint16_t k = 0; k < count; ++k) {
      // When the text crosses into the next part, that part starts with its own flags byte, whose
      // bit 0 sets the width from there on.
      if (k > 0 && pos_ == parts_[part_].size()) {
        Next();
        if (part_ >= parts_.size()) Damaged("строка обрывается");
        wide = U8() & 0x01;
      }
      uint32_t ch = wide ? U16() : U8();
      // A high surrogate is held for the next character. A low one joins it: D83D then DE00 gives
      // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low one with no high before it, or a high one
      // not followed by a low, is dropped, as is a NUL character.
      if (ch >= 0xD800 && ch <= 0xDBFF) {
        pending_high = ch;
        continue;
      }
      if (ch >= 0xDC00 && ch <= 0xDFFF) {
        if (!pending_high) continue;
        ch = 0x10000 + ((pending_high - 0xD800) << 10) + (ch - 0xDC00);
      }
      pending_high = 0;
      if (ch != 0) AppendUtf8(ch, out);
    }
    Skip(uint64_t{runs} * 4 + phonetic);
    return out;
  }

 private:
  void Next() {
    ++part_;
    pos_ = 0;
  }
  std::vector<std::string_view> parts_;
  size_t part_ = 0;
  size_t pos_ = 0;
};

// data views the stream's bytes, just past the four-byte header.
struct RawRecord {
  uint16_t type = 0;
  std::string_view data;
};

// The records of the stream one after another.
class RecordStream {
 public:
  explicit RecordStream(std::string_view bytes) : bytes_(bytes) {}
  // Moves to an absolute offset in the stream, such as a sheet's BOF; an offset at or past the end
  // is damage.
  void Seek(size_t at) {
    if (at >= bytes_.size()) Damaged("лист за концом потока");
    pos_ = at;
  }
  // Reads a two-byte type and a two-byte length. False when fewer than four bytes remain; a length
  // running past the end is damage.
  bool Next(RawRecord& r) {
    if (pos_ + 4 > bytes_.size()) return false;
    uint16_t type, length;
    std::memcpy(&type, bytes_.data() + pos_, 2);
    std::memcpy(&length, bytes_.data() + pos_ + 2, 2);
    if (pos_ + 4 + length > bytes_.size()) Damaged("запись за концом потока");
    r = {type, bytes_.substr(pos_ + 4, length)};
    pos_ += 4 + length;
    return true;
  }
  bool PeekType(uint16_t& type) const {
    if (pos_ + 4 > bytes_.size()) return false;
    std::memcpy(&type, bytes_.data() + pos_, 2);
    return true;
  }
  // The record's data with its CONTINUE records.
  RecordData WithContinues(const RawRecord& r) {
    RecordData data;
    data.Add(r.data);
    uint16_t type = 0;
    RawRecord more;
    while (PeekType(type) && type == kContinue && Next(more)) data.Add(more.data);
    return data;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Reads a field inside one record's data; a field past the record's end is damage rather than a
// read beyond it.
uint16_t At16(std::string_view d, size_t at) {
  if (at + 2 > d.size()) Damaged("запись короче своих полей");
  uint16_t v;
  std::memcpy(&v, d.data() + at, 2);
  return v;
}

uint32_t At32(std::string_view d, size_t at) {
  if (at + 4 > d.size()) Damaged("запись короче своих полей");
  uint32_t v;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}

double AtDouble(std::string_view d, size_t at) {
  if (at + 8 > d.size()) Damaged("запись короче своих полей");
  double v;
  std::memcpy(&v, d.data() + at, 8);
  return v;
}

// Bit 1 set: the upper 30 bits are a signed integer, kept signed by the arithmetic shift. Bit 1
// clear: they are the top 32 bits of a double whose low bits are zero. Bit 0 divides by 100: 402
// (0x192) gives 402 >> 2 = 100, and 403 gives 1.
double RkValue(uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 0x01) ? v / 100 : v;
}

// Any code not listed shows as "#N/A".
const char* ErrorText(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

// Two passes over one stream. ReadGlobals collects custom formats, XF format ids, the shared
// strings and the offset of the first sheet. Read then seeks there, and ReadSheet adds the cells
// to cells_, using FormatOf to turn each XF index into one of the sheet's formats.
class XlsWorkbook {
 public:
  XlsWorkbook(std::string_view stream, SheetCells& cells) : records_(stream), cells_(cells) {}

  void Read() {
    RawRecord r;
    if (!records_.Next(r) || r.type != kBof)
      throw SheetError("файл не является книгой Excel (.xls)");
    // 0x0600 in the BOF marks the format this reader handles; older versions are refused by name.
    if (At16(r.data, 0) != 0x0600)
      throw SheetError("книга Excel 5.0/95 и более старые не поддерживаются");
    ReadGlobals();
    if (!sheet_found_) throw SheetError("в книге нет листов");
    if (sheet_type_ != 0) throw SheetError("первый лист книги не таблица");
    records_.Seek(sheet_at_);
    ReadSheet();
    cells_.Finish();
  }

 private:
  void ReadGlobals() {
    RawRecord r;
    while (records_.Next(r)) {
      switch (r.type) {
        case kEof: return;
        case kFilePass: throw SheetError("книга защищена паролем");
        // A value of 1 selects the 1904 date system.
        case kDateMode: cells_.display.date1904 = At16(r.data, 0) == 1; break;
        // Kept by format id; FormatOf looks it up only when a cell asks for that XF.
        case kFormat: {
          RecordData d = records_.WithContinues(r);
          const uint16_t id = d.U16();
          formats_[id] = d.UnicodeString();
          break;
        }
        // An XF's index is its place in this vector, so the XF records are kept in file order.
        case kXf: xf_format_ids_.push_back(At16(r.data, 2)); break;
        case kSst: ReadSst(records_.WithContinues(r)); break;
        // Only the first sheet is used. Bytes 0–3 are the absolute offset of its BOF; byte 5 is
        // its type, where 0 is a worksheet.
        case kBoundSheet:
          if (!sheet_found_) {
            sheet_found_ = true;
            sheet_at_ = At32(r.data, 0);
            if (r.data.size() < 6) Damaged("запись листа короче своих полей");
            sheet_type_ = static_cast<uint8_t>(r.data[5]);
          }
          break;
        default: break;
      }
    }
    Damaged("нет конца общей части книги");
  }

  // Strings are added after any already in the table. sst_first_ remembers where they start, so
  // LABELSST index k is string sst_first_ + k, and sst_count_ bounds k.
  void ReadSst(RecordData d) {
    d.U32();  // references to the strings, not needed
    const uint32_t unique = d.U32();
    sst_first_ = static_cast<uint32_t>(cells_.StringCount());
    for (uint32_t k = 0; k < unique; ++k) {
      if (d.AtEnd()) Damaged("в таблице строк меньше строк, чем заявлено");
      cells_.AddString(d.UnicodeString());
    }
    sst_count_ = unique;
  }

  // An XF index past the XF records gives format 0. The cache is sized once the globals are read,
  // and each XF is added to the sheet's formats at most once. A custom format with that id wins
  // over the built-in one.
  uint16_t FormatOf(uint16_t xf) {
    if (xf >= xf_format_ids_.size()) return 0;
    if (xf_formats_.size() != xf_format_ids_.size()) xf_formats_.assign(xf_format_ids_.size(), -1);
    if (xf_formats_[xf] >= 0) return static_cast<uint16_t>(xf_formats_[xf]);
    const uint16_t id = xf_format_ids_[xf];
    const auto custom = formats_.find(id);
    const uint16_t format = cells_.AddFormat(
        custom != formats_.end() ? std::string_view(custom->second) : BuiltinNumberFormat(id));
    xf_formats_[xf] = format;
    return format;
  }

  void ReadSheet() {
    RawRecord r;
    if (!records_.Next(r) || r.type != kBof) Damaged("лист не начинается записью BOF");
    while (records_.Next(r)) {
      const std::string_view d = r.data;
      switch (r.type) {
        case kEof: return;
        // A BOF inside the sheet is refused as damage.
        case kBof: Damaged("вложенный лист");
        case kDimensions:
          // First row, last row + 1, first column, last column + 1: room for the cells.
          if (d.size() >= 12 && At32(d, 4) > At32(d, 0) && At16(d, 10) > At16(d, 8))
            cells_.Reserve(size_t{At32(d, 4) - At32(d, 0)} * (At16(d, 10) - At16(d, 8)));
          break;
        // Row, column and XF index come first, then the eight-byte value at offset 6.
        case kNumber:
          cells_.AddNumber(Row(d), Column(d), AtDouble(d, 6), FormatOf(At16(d, 4)));
          break;
        case kRk:
          cells_.AddNumber(Row(d), Column(d), RkValue(At32(d, 6)), FormatOf(At16(d, 4)));
          break;
        case kMulRk: {
          if (d.size() < 6) Damaged("запись короче своих полей");
          // The row and first column are followed by six-byte entries (an XF index, then an RK
          // value) and a closing two-byte last column: 24 bytes hold 3 cells, in columns first,
          // first+1 and first+2.
          const size_t count = (d.size() - 6) / 6;
          for (size_t k = 0; k < count; ++k) {
            cells_.AddNumber(Row(d), Column(d) + static_cast<uint32_t>(k),
                             RkValue(At32(d, 6 + 6 * k)), FormatOf(At16(d, 4 + 6 * k)));
          }
          break;
        }
        case kLabelSst: {
          const uint32_t index = At32(d, 6);
          if (index >= sst_count_) Damaged("ссылка на несуществующую строку");
          cells_.AddString(Row(d), Column(d), sst_first_ + index);
          break;
        }
        // The inline string follows the six bytes of row, column and XF. It is added to the string
        // table, and the cell refers to it.
        case kLabel:
        case kRString: {
          RecordData data = records_.WithContinues(r);
          data.Skip(6);
          cells_.AddString(Row(d), Column(d), cells_.AddString(data.UnicodeString()));
          break;
        }
        case kBoolErr:
          if (d.size() < 8) Damaged("запись короче своих полей");
          // Byte 6 is the value and byte 7 tells an error code from a boolean.
          if (d[7]) {
            cells_.AddError(Row(d), Column(d), cells_.AddString(ErrorText(d[6])));
          } else {
            cells_.AddBoolean(Row(d), Column(d), d[6] != 0);
          }
          break;
        case kFormula: ReadFormula(d); break;
        default: break;
      }
    }
    Damaged("лист не заканчивается записью EOF");
  }

  // A formula's result as cached in the file; a text result is in the STRING record after it.
  void ReadFormula(std::string_view d) {
    const uint32_t row = Row(d), column = Column(d);
    if (d.size() < 14) Damaged("запись короче своих полей");
    // Bytes 6–13 hold the cached result. Unless bytes 12–13 are 0xFFFF they are a double;
    // otherwise byte 6 gives the kind: 1 a boolean, 2 an error, 0 a string. Any other kind adds no
    // cell.
    if (At16(d, 12) != 0xFFFF) {
      cells_.AddNumber(row, column, AtDouble(d, 6), FormatOf(At16(d, 4)));
      return;
    }
    const uint8_t kind = static_cast<uint8_t>(d[6]);
    if (kind == 1) {
      cells_.AddBoolean(row, column, d[8] != 0);
    } else if (kind == 2) {
      cells_.AddError(row, column, cells_.AddString(ErrorText(d[8])));
    } else if (kind == 0) {
      RawRecord s;
      // Records before the STRING are used up here and never reach ReadSheet. An EOF or another
      // FORMULA first, or the end of the stream, is damage.
      while (records_.Next(s)) {
        if (s.type == kString) {
          RecordData text = records_.WithContinues(s);
          cells_.AddString(row, column, cells_.AddString(text.UnicodeString()));
          return;
        }
        if (s.type == kEof || s.type == kFormula) Damaged("нет текста результата формулы");
      }
      Damaged("нет текста результата формулы");
    }
  }

  // The file counts rows and columns from 0, the sheet's cells from 1.
  static uint32_t Row(std::string_view d) { return At16(d, 0) + 1u; }
  static uint32_t Column(std::string_view d) { return At16(d, 2) + 1u; }

  RecordStream records_;
  SheetCells& cells_;
  std::map<uint16_t, std::string> formats_;
  std::vector<uint16_t> xf_format_ids_;
  std::vector<int> xf_formats_;  // the sheet's format of each XF, -1 until asked for
  // Where this workbook's shared strings start in the cells' string table.
  uint32_t sst_first_ = 0;
  uint32_t sst_count_ = 0;
  bool sheet_found_ = false;
  uint32_t sheet_at_ = 0;
  uint8_t sheet_type_ = 0;
};

}  // namespace

SheetRead ReadXlsBytes(std::string_view bytes, char decimal_separator) {
  return GuardedSheetRead(decimal_separator, [&](SheetCells& cells) {
    const CompoundFile file(bytes);
    std::string copy;
    // copy is passed to ReadStream and stays in scope until the sheet has been read. A workbook
    // without "Workbook" but with a "Book" stream is refused by name as an older format.
    const std::optional<std::string_view> stream = file.ReadStream("Workbook", copy);
    if (!stream) {
      if (file.ReadStream("Book", copy))
        throw SheetError("книга Excel 5.0/95 и более старые не поддерживаются");
      throw SheetError("файл не является книгой Excel (.xls)");
    }
    XlsWorkbook(*stream, cells).Read();
  });
}

}  // namespace trelvo
