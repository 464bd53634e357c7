// The text of an attach list or a file request, taken apart into lines and
// put together again byte for byte.  The scan reads lists through it, and
// the actions that rewrite a list (erase one line, append a line, join two
// lists) edit the bytes through it, so that every line they do not mean to
// change stays exactly as it was: its bytes, its line end, bytes that are
// not valid text in any encoding.
//
// The rules, which are the scan's:
//   - the text ends at the first byte 0x1A (end-of-file mark) or at the end
//     of the file; bytes from the 0x1A on are not text, and are kept;
//   - a line ends with LF; a CR before it belongs to the line end (CR LF);
//   - a last line without LF counts, with a trailing CR as its line end,
//     unless nothing but that CR (or nothing at all) is left.
#ifndef VNK_OUTBOUND_LIST_TEXT_H_
#define VNK_OUTBOUND_LIST_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vnk {

inline constexpr char LIST_END_OF_TEXT = 0x1A;
// The line end every line Vornak writes gets.
inline constexpr std::string_view LIST_LINE_END = "\r\n";

// One line: `length` bytes of content at `offset`, then `endLength` bytes of
// line end ("\r\n", "\n", "\r" or none).
struct ListLine {
  size_t offset = 0;
  size_t length = 0;
  size_t endLength = 0;

  size_t end() const { return offset + length + endLength; }
  std::string_view Content(std::string_view bytes) const { return bytes.substr(offset, length); }
  std::string_view LineEnd(std::string_view bytes) const {
    return bytes.substr(offset + length, endLength);
  }
};

struct ListText {
  std::vector<ListLine> lines;
  size_t textEnd = 0;  // offset of the first 0x1A, or the size
};

// The lines of `bytes` (a whole list file) by the rules above.
ListText SplitListText(std::string_view bytes);

// `bytes` without line `line` (content and line end); every other byte stays.
std::string WithoutLine(std::string_view bytes, const ListLine& line);

// `bytes` with `addition` (whole lines, each with its line end) put at the
// end of its text, before an end-of-file mark: when the text's last line
// has no line end, LIST_LINE_END (or the LF a lone CR lacks) is put behind
// it first, so that the two never run into one line.
std::string AppendToListText(std::string_view bytes, std::string_view addition);

}  // namespace vnk

#endif  // VNK_OUTBOUND_LIST_TEXT_H_
