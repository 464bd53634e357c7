/*
 * Turns the outcome of a nodelist lookup into the message for the operator. The status picks a
 * string, the index picks between wordings where they differ, and Filled puts in the file name or
 * the engine's numbers where the text has places for them.
 */
#include "nodelist/nodelist_problem.h"

#include <initializer_list>

#include "nodelist/nodelist_keys.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

std::string Text(int id) {
  // Building a std::string from a null pointer is undefined, so a string that is not found becomes
  // empty text.
  const char* text = LoadStringResource(id);
  return text != nullptr ? text : "";
}

}  // namespace

std::string Filled(int id, std::initializer_list<std::string> values) {
  const std::string pattern = Text(id);
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // With two values, %2 gives n = 1 and is replaced, while %3 gives n = 2 and stays as written.
    // A character below '1' wraps to a huge n, which the test below rejects.
    const size_t n = size_t(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && n < values.size()) {
      // The value goes straight to the output and is not scanned again, so a '%1' inside it stays
      // text.
      out += *(values.begin() + n);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string NodelistProblemTitle() { return Text(IDS_NL_PROBLEM_TITLE); }

std::string NodelistProblemText(const NodelistResult& result) {
  const bool sysop = result.index == NodelistIndex::kSysop;
  const std::string file = sysop ? SYSOP_NDX : NODEX_NDX;
  // Each status has its case and there is no default, so a compiler can warn when a new status
  // lacks a text.
  switch (result.status) {
    case NodelistStatus::kListed: return "";
    case NodelistStatus::kNotListed: return Text(sysop ? IDS_NL_SYSOP_NOT_FOUND : IDS_NL_NET_NOT_FOUND);
    case NodelistStatus::kNoIndex: return Text(sysop ? IDS_NL_OPEN_SYSOP_INDEX : IDS_NL_OPEN_INDEX);
    case NodelistStatus::kIndexBusy: return Filled(IDS_NL_INDEX_BUSY, {file});
    case NodelistStatus::kDamaged:
      // Tested first because a mismatch is no engine failure and carries no code or site to print.
      if (result.recordMismatch) return Filled(IDS_NL_INDEX_MISMATCH, {file});
      return Filled(IDS_NL_INDEX_DAMAGED,
                    {file, std::to_string(result.engineCode), std::to_string(result.engineSite)});
    case NodelistStatus::kNoEngine:
      return Filled(IDS_NL_NO_ENGINE,
                    {std::to_string(result.engineCode), std::to_string(result.engineSite)});
    case NodelistStatus::kNoDataFile: return Text(IDS_NL_OPEN_DAT);
    case NodelistStatus::kDataSeekFailed: return Text(IDS_NL_DAT_SEEK);
    case NodelistStatus::kDataReadFailed: return Text(IDS_NL_DAT_READ);
    case NodelistStatus::kForeignFile:
      return Filled(IDS_NL_FOREIGN_FILE, {result.file != nullptr ? result.file : ""});
    case NodelistStatus::kInstallUnfinished: return Text(IDS_NL_INSTALL_UNFINISHED);
  }
  return "";
}

}  // namespace vnk
