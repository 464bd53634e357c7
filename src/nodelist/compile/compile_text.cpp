/*
 * Fills the compiler's texts from the string table. CompileText reduces std::string arguments to C
 * strings and calls FormatCompileText, which does the formatting; FormatCompileSummary is one such
 * call with the summary's fields.
 */
#include "nodelist/compile/compile_text.h"

#include <cstdarg>
#include <cstdio>

#include "nodelist/compile/nodelist_compiler.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

std::string FormatCompileText(int id, ...) {
  const char* format = LoadStringResource(id);
  if (format == nullptr) return std::string();
  va_list args;
  va_start(args, id);
  // The measuring call below uses up `args`, so the call that writes needs a copy made beforehand.
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    // One byte more for the terminator vsnprintf writes, dropped again afterwards. An empty or
    // failed format skips this and gives "".
    text.resize(size_t(length) + 1);
    vsnprintf(text.data(), text.size(), format, again);
    text.resize(size_t(length));
  }
  va_end(again);
  return text;
}

std::string FormatCompileSummary(const CompileNodelistSummary& summary, const std::string& outDir,
                                 double seconds) {
  // The order and types must match the conversions in the table's text; the format is looked up at
  // run time, so the compiler cannot check them.
  return CompileText(IDS_COMPILE_SUMMARY, summary.listCompiled, outDir, summary.nodes,
                     summary.points, summary.down, summary.skipped, DescribeCrc(summary.crc),
                     seconds);
}

}  // namespace vnk
