// Marks on the rows of the outbound list: the rows the operator picked to
// act on at once (ui/marked_actions.h).  A mark is a row's own: marking an
// attach list marks its row, not the rows of its lines, and a line is
// marked on its own; only when asked (MarkWithLines, MarkMatching with
// `withLines`) does a list's mark go to its lines' rows as well.
//
// Across a new display pass (a filter change) and a rescan a mark stays on
// the row of the same file, found by its directory and name (a line: by
// its list's directory and name and its text), while that file is still
// shown; the marks of files gone, renamed or hidden go.  Rows of another
// outbound directory (a zone change) get none.
#ifndef VNK_PROGRAM_ROW_MARKS_H_
#define VNK_PROGRAM_ROW_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "program/list_display.h"

namespace vnk {

struct OutboundEntry;

// The marks of a display pass, by file, to be given to the next one.
struct KeptMarks {
  std::string directory;  // the outbound the marked rows showed
  std::unordered_set<std::string> files;
};

// What identifies the entry's file (or line) across two scans.
std::string MarkKeyOf(const OutboundEntry& entry);
// The marks of `rows`, for a later display pass.
KeptMarks KeepMarks(const OutboundRows& rows);
// Marks the rows of `rows` whose files `marks` names, when they show the
// same outbound directory.
void RestoreMarks(OutboundRows& rows, const KeptMarks& marks);

// The row marked when it was not, unmarked when it was.
void ToggleMark(OutboundRows& rows, EntryRow* row);
// The rows of the lines of `list` (an attach list or file request) that
// are shown: directly under its row in every order.
std::vector<EntryRow*> LineRowsOf(OutboundRows& rows, const OutboundEntry& list);
// On the row of an attach list or file request: the list's row and its
// lines' rows marked when the list's was not, all unmarked when it was;
// on any other row, ToggleMark.  The number of rows from `row` to the row
// after its lines (1 for a row without lines), or 0 when there is no row.
size_t MarkWithLines(OutboundRows& rows, EntryRow* row);
// Every row marked that was not, and unmarked that was.
void InvertMarks(OutboundRows& rows);
// Every row whose name matches `pattern` ("*" and "?", letter case
// ignored) marked (`mark`) or unmarked; the number of rows that matched.
// A row's name is its file's name; a line's, the name of the file it names
// (the last part of its path).  With `withLines` the rows of the lines of
// every matching list are marked or unmarked too (not counted).
size_t MarkMatching(OutboundRows& rows, std::string_view pattern, bool mark,
                    bool withLines = false);
// The entries of the marked rows, in the order shown.
std::vector<OutboundEntry*> MarkedEntries(OutboundRows& rows);
void ClearMarks(OutboundRows& rows);

}  // namespace vnk

#endif  // VNK_PROGRAM_ROW_MARKS_H_
