#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// Reads the XML parts of a workbook one tag or text at a time from a stream
// of bytes, keeping only a window of the input: a sheet of a million cells or
// a shared-string table of 100 MB would take many times its size as a
// document tree. Element and attribute names lose their namespace prefix;
// the five named entities and character references are decoded. Anything
// malformed throws SheetError. Names, attributes and texts stay valid until
// the next call of Next().
class XmlPullReader {
 public:
  // Fills the buffer with up to size bytes; 0 at the end of the stream.
  using Source = std::function<size_t(char* buffer, size_t size)>;
  enum class Event { kStart, kEnd, kText, kEndOfInput };

  explicit XmlPullReader(Source source);
  // Reads a part already held whole, in place.
  explicit XmlPullReader(std::string whole);

  Event Next();
  // The local name of the element of the last kStart or kEnd.
  std::string_view Name() const { return name_; }
  // A decoded attribute of the last kStart by its local name; "" when absent.
  std::string_view Attribute(std::string_view local_name) const;
  bool HasAttribute(std::string_view local_name) const;
  // The decoded text of the last kText.
  std::string_view Text() const { return text_; }

  // The input from the reading position on, n bytes of it or what is left, for
  // a reader that takes a plain element whole; empty while the end of a
  // self-closing tag is still to come. Skip then passes over what it took.
  std::string_view Peek(size_t n);
  void Skip(size_t n);

  // A part held whole (read in place, not as a stream).
  bool HeldWhole() const { return whole_ != nullptr; }
  // For a part held whole: the input from `at` bytes past the reading
  // position on, moved to a reader of its own; this one then ends there.
  XmlPullReader TakeTail(size_t at);

 private:
  // Makes at least n bytes from pos_ available; false at the end of input.
  bool Have(size_t n) { return input_.size() - pos_ >= n || ReadMore(n); }
  bool ReadMore(size_t n);
  // The index of c at or after pos_ + from, reading on as needed; npos at the end.
  size_t Find(char c, size_t from);
  size_t FindText(std::string_view s, size_t from);
  Event ReadTag();
  void Decode(std::string_view raw, std::string& out) const;
  // raw itself when it holds nothing to decode, else its decoded copy in out.
  std::string_view Decoded(std::string_view raw, std::string& out) const;

  explicit XmlPullReader(std::shared_ptr<const std::string> whole);

  Source source_;
  std::string buffer_;  // the window of a stream
  // A part held whole, shared by the readers of its halves.
  std::shared_ptr<const std::string> whole_;
  // What can be read: the window of the stream, or the part (or a half of it).
  std::string_view input_;
  size_t pos_ = 0;
  bool eof_ = false;
  Event pending_end_ = Event::kEndOfInput;  // a self-closing tag's end
  // Views into the buffer, or into the decoded copies below.
  std::string_view name_;
  std::string_view text_;
  std::string decoded_text_;
  struct Attribute_ {
    std::string_view name;
    std::string_view value;
  };
  std::vector<Attribute_> attributes_;
  std::deque<std::string> decoded_values_;  // stay in place as more are added
};

}  // namespace trelvo
