// Feeds arbitrary bytes to the XML reader. Besides crashes it checks that the
// tree is consistent, that the 4096-byte window (with its retry) and the
// whole-input window read the same document, and that the quick reading of
// plain tokens gives what the general way gives, and that reading in place
// gives it too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "import/xml/xml_parser.h"

namespace {

// A flat text of the tree; checks every parent link on the way.
void Describe(const trelvo::TXMLItem& item, std::string& out) {
  out += item.Name();
  out += '\x01';
  out += item.Text();
  out += '\x01';
  out += item.CData();
  for (int i = 0; i < item.ParamCount(); ++i) {
    out += '\x02';
    out += item.Param(i);
  }
  out += '(';
  for (int i = 0; i < item.SubItemCount(); ++i) {
    if (item.SubItem(i).Parent() != &item) std::abort();
    Describe(item.SubItem(i), out);
  }
  out += ')';
}

// The tree or the error a load gives.
std::string Read(std::string_view bytes, bool large, bool quick) {
  trelvo::TECXMLParser parser;
  parser.SetDefaultLargeTokenizer(large);
  parser.SetQuickReading(quick);
  try {
    parser.LoadFromBytes(bytes);
  } catch (const trelvo::XmlParseError& e) {
    return std::string("error: ") + e.what();
  }
  std::string out = parser.StyleSheet();
  Describe(parser.Root(), out);
  return out;
}

// The tree or the error of a reading in place, from a buffer of exactly the
// input's size, so that any read past its end is seen.
std::string ReadInPlace(std::string_view bytes) {
  const std::unique_ptr<char[]> buffer(new char[bytes.size()]);
  std::memcpy(buffer.get(), bytes.data(), bytes.size());
  trelvo::TECXMLParser parser;
  parser.SetDefaultLargeTokenizer(true);
  try {
    parser.LoadInPlace(buffer.get(), bytes.size());
  } catch (const trelvo::XmlParseError& e) {
    return std::string("error: ") + e.what();
  }
  std::string out = parser.StyleSheet();
  Describe(parser.Root(), out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string tree = Read(bytes, false, true);
  if (tree != Read(bytes, true, true) || tree != Read(bytes, false, false) ||
      tree != ReadInPlace(bytes))
    std::abort();
  return 0;
}
