// The texts of the nodelist compiler, its command line and its dialog, from
// the string table (IDS_COMPILE_*, IDS_CRC_*, IDS_ZIP_*: 3200..3249), filled
// in printf's manner.
//
// Each text's conversions are fixed (tests/resources checks them), and the
// arguments must match them: a std::string or const char* for %s, size_t
// for %zu, unsigned for %u, double for %.2f.  A std::string is passed as
// its characters.
#ifndef VNK_NODELIST_COMPILE_COMPILE_TEXT_H_
#define VNK_NODELIST_COMPILE_COMPILE_TEXT_H_

#include <string>

namespace vnk {

// The text of string `id` with its conversions filled; "" for an id the
// table lacks.
std::string FormatCompileText(int id, ...);

namespace compile_text_internal {
inline const char* Arg(const std::string& s) { return s.c_str(); }
template <typename T>
T Arg(T value) {
  return value;
}
}  // namespace compile_text_internal

template <typename... Args>
std::string CompileText(int id, const Args&... args) {
  return FormatCompileText(id, compile_text_internal::Arg(args)...);
}

struct CompileNodelistSummary;

// The summary of a compile that succeeded, in one line: "Compiled
// NODELIST.003 into /var/lib/ftn/nodelist: 11 nodes, 0 points, 1 down, 0
// skipped; CRC 52459 matches; 0.02 s".
std::string FormatCompileSummary(const CompileNodelistSummary& summary, const std::string& outDir,
                                 double seconds);

}  // namespace vnk

#endif  // VNK_NODELIST_COMPILE_COMPILE_TEXT_H_
