// The status line above the key hints: what the list shows now.
//
//   the list     "30 of 32 rows  |  3 marked, 1234 bytes  |  Filter: hides
//                Busy, Other  |  Sort: size, reversed"
//   the summary  "Queue: 12 nodes and points, 45 files, 123456 bytes waiting
//                |  Enter: the node's rows"
//
// The rows shown of all the entries of the outbound (a list's lines
// counted), the marked rows and the sizes of the files they show, the
// kinds of file the filter hides, and the order.
#ifndef VNK_PROGRAM_STATUS_LINE_H_
#define VNK_PROGRAM_STATUS_LINE_H_

#include <string>

namespace vnk {

struct Program;

std::string StatusLineText(const Program& program);
// Gives the user interface the status line as it is now.
void UpdateStatusLine(Program& program);

}  // namespace vnk

#endif  // VNK_PROGRAM_STATUS_LINE_H_
