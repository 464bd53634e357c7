// Reading an attach list or a file request as a stream, line by line, in
// bounded memory, whatever the size of the file and the length of its lines.
//
// The line rules are those of every reader and writer of lists here
// (outbound/list_text.h): the text ends at the first byte 0x1A or at the
// end of the file; a line ends with LF, a CR before it belonging to the
// line end; a last line without LF counts, with a trailing CR as its line
// end, unless nothing but that CR (or nothing at all) is left.
//
// A line longer than LIST_LINE_LIMIT bytes (longer than any path can be) is
// given as one line of its first LIST_LINE_LIMIT bytes, marked as cut; the
// rest of it is read past, never kept.  A list holding a cut line cannot be
// given back byte for byte, so it must not be rewritten.
//
// The file is opened the way every file is opened here (FileSystem::Open):
// never blocking, and only when it is a regular file.  A read error ends the
// text after its last complete line.
#ifndef VNK_OUTBOUND_LIST_READER_H_
#define VNK_OUTBOUND_LIST_READER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vnk {

// The most bytes of one line that are kept.
inline constexpr size_t LIST_LINE_LIMIT = 64 * 1024;

// One line as the reader gives it.  The views are valid during the call only.
struct ListReadLine {
  std::string_view content;  // the line's bytes, line end removed (its first bytes when cut)
  std::string_view lineEnd;  // "\r\n", "\n", "\r" or empty
  bool cut = false;          // the line was longer than LIST_LINE_LIMIT
};

using ListLineFn = std::function<void(const ListReadLine& line)>;

// Calls `line` for every line of the list at `path`, in order.  The status
// is the open's: not ok (the file is missing, unreadable, or not a regular
// file) when no line was given.
FsStatus ReadListLines(FileSystem& fs, const std::string& path, const ListLineFn& line);

}  // namespace vnk

#endif  // VNK_OUTBOUND_LIST_READER_H_
