#pragma once

#include <string>
#include <string_view>

namespace trelvo {

// Conversions between the Windows-1251 bytes of the program's files and the
// UTF-8 text held in memory. Every one of the 256 bytes has its own character,
// so a round trip never loses a byte.
std::string Cp1251ToUtf8(std::string_view bytes);
// Characters without a Windows-1251 byte become "?".
std::string Utf8ToCp1251(std::string_view text);
// The same into out, which has room for text.size() bytes; returns the bytes written.
size_t Utf8ToCp1251(std::string_view text, char* out);

// Windows-1251 lower case of one byte (Latin and Cyrillic letters).
unsigned char Cp1251ToLower(unsigned char byte);

// The Windows-1251 bytes of a text in lower case: a key for case-blind lookups.
std::string FoldCase(std::string_view text);

// Compares two UTF-8 texts without regard to letter case, as Windows does for
// ini names: both are folded through Windows-1251.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace trelvo
