#include "core/platform/codepage.h"

#include <array>
#include <cstdint>

namespace trelvo {
namespace {

// Unicode code points of the bytes 0x80..0xFF; 0x98, unassigned in the code page,
// keeps the control character of the same number so that the table stays bijective.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Writes the UTF-8 form of cp at out and returns the position after it.
char* AppendUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The byte of each code point that has one, in two tables: up to "ґ", the last
// letter of the code page, and the punctuation block from U+2000 (dashes, quotes,
// "€", "№", "™"). Zero means no byte (the byte 0 is ASCII and never looked up).
constexpr char32_t kLowEnd = 0x0492;  // after "ґ"
constexpr char32_t kPunctuationStart = 0x2000;
constexpr char32_t kPunctuationEnd = 0x2130;
template <char32_t kFirst, char32_t kEnd>
constexpr std::array<unsigned char, kEnd - kFirst> ByteTable() {
  std::array<unsigned char, kEnd - kFirst> table{};
  for (int i = 0; i < 128; ++i) {
    if (kHighHalf[i] >= kFirst && kHighHalf[i] < kEnd) {
      table[kHighHalf[i] - kFirst] = static_cast<unsigned char>(0x80 + i);
    }
  }
  return table;
}
constexpr auto kLowBytes = ByteTable<0, kLowEnd>();
constexpr auto kPunctuationBytes = ByteTable<kPunctuationStart, kPunctuationEnd>();

int ByteForCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  unsigned char byte = 0;
  if (cp < kLowEnd) {
    byte = kLowBytes[cp];
  } else if (cp >= kPunctuationStart && cp < kPunctuationEnd) {
    byte = kPunctuationBytes[cp - kPunctuationStart];
  }
  return byte == 0 ? -1 : byte;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= text.size()) {
    i = text.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  // Each byte takes at most three UTF-8 bytes; fill a buffer and cut it to size.
  std::string out(bytes.size() * 3, '\0');
  char* p = out.data();
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      *p++ = c;
    } else {
      p = AppendUtf8(p, kHighHalf[b - 0x80]);
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

size_t Utf8ToCp1251(std::string_view text, char* out) {
  char* p = out;
  size_t i = 0;
  const size_t size = text.size();
  while (i < size) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      *p++ = static_cast<char>(b);
      ++i;
      continue;
    }
    // Two-byte sequences (Cyrillic letters among them) straight through the table.
    if (b >= 0xC2 && b < 0xE0 && i + 1 < size) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      const char32_t cp = (char32_t{b & 0x1Fu} << 6) | (next & 0x3Fu);
      if ((next & 0xC0) == 0x80 && cp < kLowEnd) {
        const unsigned char byte = kLowBytes[cp];
        *p++ = byte == 0 ? '?' : static_cast<char>(byte);
        i += 2;
        continue;
      }
    }
    const int byte = ByteForCodePoint(DecodeUtf8(text, i));
    *p++ = byte < 0 ? '?' : static_cast<char>(byte);
  }
  return static_cast<size_t>(p - out);
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out(text.size(), '\0');  // never longer than the UTF-8 text
  out.resize(Utf8ToCp1251(text, out.data()));
  return out;
}

unsigned char Cp1251ToLower(unsigned char b) {
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return b + 0x20;
  switch (b) {
    case 0x80: return 0x90;  // Ђ
    case 0x81: return 0x83;  // Ѓ
    case 0x8A: return 0x9A;  // Љ
    case 0x8C: return 0x9C;  // Њ
    case 0x8D: return 0x9D;  // Ќ
    case 0x8E: return 0x9E;  // Ћ
    case 0x8F: return 0x9F;  // Џ
    case 0xA1: return 0xA2;  // Ў
    case 0xA3: return 0xBC;  // Ј
    case 0xA5: return 0xB4;  // Ґ
    case 0xA8: return 0xB8;  // Ё
    case 0xAA: return 0xBA;  // Є
    case 0xAF: return 0xBF;  // Ї
    case 0xB2: return 0xB3;  // І
    case 0xBD: return 0xBE;  // Ѕ
    default: return b;
  }
}

std::string FoldCase(std::string_view text) {
  std::string bytes = Utf8ToCp1251(text);
  for (char& c : bytes) c = static_cast<char>(Cp1251ToLower(static_cast<unsigned char>(c)));
  return bytes;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  bool ascii = a.size() == b.size();
  for (size_t i = 0; ascii && i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) {
      ascii = false;
      break;
    }
    if (Cp1251ToLower(x) != Cp1251ToLower(y)) return false;
  }
  if (ascii) return true;
  return FoldCase(a) == FoldCase(b);
}

}  // namespace trelvo
