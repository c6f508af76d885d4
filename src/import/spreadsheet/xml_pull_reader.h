#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// Reads the XML parts of a workbook one tag or text at a time from a stream
// of bytes, keeping only a window of the input: a sheet of a million cells or
// a shared-string table of 100 MB would take many times its size as a
// document tree. Element and attribute names lose their namespace prefix;
// the five named entities and character references are decoded. Anything
// malformed throws SheetError.
class XmlPullReader {
 public:
  // Fills the buffer with up to size bytes; 0 at the end of the stream.
  using Source = std::function<size_t(char* buffer, size_t size)>;
  enum class Event { kStart, kEnd, kText, kEndOfInput };

  explicit XmlPullReader(Source source);

  Event Next();
  // The local name of the element of the last kStart or kEnd.
  std::string_view Name() const { return name_; }
  // A decoded attribute of the last kStart by its local name; "" when absent.
  std::string_view Attribute(std::string_view local_name) const;
  bool HasAttribute(std::string_view local_name) const;
  // The decoded text of the last kText.
  std::string_view Text() const { return text_; }

 private:
  // Makes at least n bytes from pos_ available; false at the end of input.
  bool Have(size_t n);
  // The index of c at or after pos_ + from, reading on as needed; npos at the end.
  size_t Find(char c, size_t from);
  size_t FindText(std::string_view s, size_t from);
  Event ReadTag();
  void Decode(std::string_view raw, std::string& out) const;

  Source source_;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  Event pending_end_ = Event::kEndOfInput;  // a self-closing tag's end
  std::string name_;
  std::string text_;
  std::vector<std::pair<std::string, std::string>> attributes_;
};

}  // namespace trelvo
