// Applying a nodediff: the weekly editing script that turns last week's
// text nodelist into this week's.
//
// The nodediff's first line is the old list's first line, as a check that
// the two belong together.  Then come commands, each on a line of its own,
// a letter and a count (blanks between them allowed):
//
//   A n   add the n lines that follow in the nodediff
//   C n   copy the next n lines of the old list
//   D n   delete (skip) the next n lines of the old list
//
// Commands run from the old list's first line on and must account for it
// to its last line.  The new list's first line carries the CRC of the new
// list, which the caller checks (CheckNodelistCrc).
#ifndef VNK_NODELIST_COMPILE_NODEDIFF_H_
#define VNK_NODELIST_COMPILE_NODEDIFF_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vnk {

// Where and why a nodediff could not be applied.
struct NodediffProblem {
  size_t line = 0;  // line of the nodediff, from 1; 0 for the lists as a whole
  std::string text;
};

// Applies `diff` to `oldList` (both whole files, CR LF or LF, each ending
// at its first 0x1A).  On success *newList holds the new list with CR LF
// line ends and a closing 0x1A, as lists are distributed.  False (and
// *newList empty) when the first lines differ, a command cannot be read,
// A runs past the end of the nodediff, C or D past the end of the old
// list, or old lines are left over at the end.
[[nodiscard]] bool ApplyNodediff(std::string_view oldList, std::string_view diff,
                                 std::string* newList, NodediffProblem* problem);

// The name of the list a nodediff makes: the old list's name (its letter
// case kept) with the nodediff's extension.  nodelist.362 and nodediff.003
// give nodelist.003; a name without an extension gains one.
std::string NodediffResultName(std::string_view oldName, std::string_view diffName);

}  // namespace vnk

#endif  // VNK_NODELIST_COMPILE_NODEDIFF_H_
