#pragma once

// Byte classes and scans shared by the XML tokenizer and the quick reading of
// plain tokens in the parser.

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TRELVO_XML_SSE2 1
#endif

namespace trelvo::xml_bytes {

// Bytes that need no rule of their own: visible ASCII other than the brackets and "&".
inline constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 33; c < 128; ++c) plain[c] = c != '<' && c != '>' && c != '&';
  return plain;
}();

// Plain bytes in an element name, an attribute name and a double-quoted value.
inline constexpr auto kTagName = [] {
  auto bytes = kPlain;
  bytes['/'] = false;
  return bytes;
}();
inline constexpr auto kAttributeName = [] {
  auto bytes = kPlain;
  bytes['='] = bytes['"'] = bytes['/'] = false;
  return bytes;
}();
inline constexpr auto kAttributeValue = [] {
  auto bytes = kPlain;
  bytes['"'] = false;
  return bytes;
}();

// The first position from pos on, before end, whose byte is not in the class.
inline size_t SkipClass(const std::array<bool, 256>& in_class, const char* text, size_t pos,
                        size_t end) {
  while (pos < end && in_class[static_cast<unsigned char>(text[pos])]) ++pos;
  return pos;
}

// The first position from pos on, before end, whose byte is above 32 or zero
// (a zero byte ends the input, so no scan passes one).
inline size_t SkipBlanks(const char* text, size_t pos, size_t end) {
#ifdef TRELVO_XML_SSE2
  // Sixteen bytes at a time: bytes 0 … 32 compare below 33 as signed bytes,
  // and so do bytes from 128 on, which the sign bits tell apart.
  const __m128i below_33 = _mm_set1_epi8(33);
  const __m128i zero = _mm_setzero_si128();
  while (pos < end && end - pos >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    const unsigned blank =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, below_33))) & ~high & ~zeros;
    if (blank != 0xFFFF) return pos + std::countr_zero(~blank);
    pos += 16;
  }
#endif
  while (pos < end && static_cast<unsigned char>(text[pos] - 1) < 32) ++pos;
  return pos;
}

// The position of the last line feed in [begin, end), or end when there is none.
inline size_t LastLineFeed(const char* text, size_t begin, size_t end) {
#ifdef __GLIBC__
  const void* feed = ::memrchr(text + begin, '\n', end - begin);
  return feed == nullptr ? end : static_cast<const char*>(feed) - text;
#else
  for (size_t i = end; i-- > begin;) {
    if (text[i] == '\n') return i;
  }
  return end;
#endif
}

}  // namespace trelvo::xml_bytes
