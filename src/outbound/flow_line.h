// The line of an attach list (flow file) as mailers write it: an optional
// prefix character that says what becomes of the file once it is sent, then
// the file's path.  The line is shown and written back exactly as it
// stands; the path is what is looked up.
//
//   prefix  after the file has been sent
//   none    leave it
//   "^"     delete it                      "-"  the same
//   "#"     truncate it to length 0
//   "~"     this line is skipped (a mailer marks a line it has sent so)
//   "!"     the same as "~"
//   "@"     send it, never delete or truncate it
//
// A line that holds nothing but blanks and tabs is no file at all.
#ifndef VNK_OUTBOUND_FLOW_LINE_H_
#define VNK_OUTBOUND_FLOW_LINE_H_

#include <string_view>

namespace vnk {

// True when `c` is one of the six prefixes.
inline bool IsFlowPrefix(char c) {
  return c == '^' || c == '#' || c == '~' || c == '!' || c == '-' || c == '@';
}

// The prefix of a line, or '\0' when it has none.
inline char FlowLinePrefix(std::string_view line) {
  return !line.empty() && IsFlowPrefix(line[0]) ? line[0] : '\0';
}

// The path a line names: the line without its prefix.
inline std::string_view FlowLinePath(std::string_view line) {
  if (FlowLinePrefix(line) != '\0') line.remove_prefix(1);
  return line;
}

// True for a line the mailer skips ("~" or "!").
inline bool IsSkippedFlowLine(std::string_view line) {
  char p = FlowLinePrefix(line);
  return p == '~' || p == '!';
}

// True for a line of only blanks and tabs (or none): not a file.  It stays
// in the list when the list is rewritten.
inline bool IsBlankListLine(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

}  // namespace vnk

#endif  // VNK_OUTBOUND_FLOW_LINE_H_
