/*
 * Splits a list into lines recorded as offsets into the caller's bytes, and edits the text by
 * copying the ranges around a change. Offsets fit only the bytes they were computed from, so a
 * list must be split again after each edit.
 */
#include "outbound/list_text.h"

#include <cstring>

namespace vnk {

ListText SplitListText(std::string_view bytes) {
  ListText t;
  const void* mark = memchr(bytes.data(), LIST_END_OF_TEXT, bytes.size());
  t.textEnd = mark != nullptr ? size_t(static_cast<const char*>(mark) - bytes.data())
                              : bytes.size();
  size_t at = 0;
  while (at < t.textEnd) {
    size_t nl = bytes.find('\n', at);
    bool ended = nl != std::string_view::npos && nl < t.textEnd;
    size_t stop = ended ? nl : t.textEnd;  // the line's bytes are [at, stop)
    ListLine line;
    line.offset = at;
    line.length = stop - at;
    line.endLength = ended ? 1 : 0;
    // For "a" CR LF the content length drops from 2 to 1 and endLength rises to 2, so the next
    // line starts at offset 3.
    if (line.length > 0 && bytes[stop - 1] == '\r') {
      --line.length;
      ++line.endLength;
    }
    if (!ended && line.length == 0) break;  // a lone CR at the end is no line
    t.lines.push_back(line);
    at = line.end();
  }
  return t;
}

std::string WithoutLine(std::string_view bytes, const ListLine& line) {
  std::string out(bytes.substr(0, line.offset));
  out.append(bytes.substr(line.end()));
  return out;
}

std::string AppendToListText(std::string_view bytes, std::string_view addition) {
  ListText t = SplitListText(bytes);
  std::string out(bytes.substr(0, t.textEnd));
  if (!out.empty() && out.back() != '\n') {
    if (out.back() == '\r') {
      out.push_back('\n');
    } else {
      out.append(LIST_LINE_END);
    }
  }
  out.append(addition);
  // Whatever lay from the 0x1A on goes back behind the addition.
  out.append(bytes.substr(t.textEnd));
  return out;
}

}  // namespace vnk
