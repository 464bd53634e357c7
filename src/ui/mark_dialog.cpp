/*
 * Asks for a wildcard and marks or unmarks the rows it matches. MarkByPattern owns the pattern and
 * the switch for lines, and DialogMark writes to them through its pointers when OK is accepted.
 * MarkMatching then works on program.rows, and a refresh is asked for only if it reports a match.
 */
#include "ui/mark_dialog.h"

#include "program/messages.h"
#include "program/program.h"
#include "program/row_marks.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/dialog_commands.h"
#include "ui/run_dialog.h"

namespace vnk {

namespace {

inline constexpr int kPatternLimit = 59;
inline constexpr int kPatternBuffer = kPatternLimit + 1;

}  // namespace

bool DialogMark::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      dialog.SetTitle(StringResource(mark_ ? IDS_MARK_TITLE : IDS_UNMARK_TITLE));
      dialog.SetTextLimit(IDC_MARK_PATTERN, kPatternLimit);
      dialog.SetText(IDC_MARK_PATTERN, *pattern_);
      dialog.SetCheck(IDC_MARK_LINES, *withLines_);
      dialog.SetFocus(IDC_MARK_PATTERN);
      return true;
    case DialogMessage::WM_CONTROL:
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] {
        const std::string typed = dialog.GetText(IDC_MARK_PATTERN, kPatternBuffer);
        // An empty pattern returns before Dismiss and leaves both outputs as they were.
        if (typed.empty()) return;
        *pattern_ = typed;
        *withLines_ = dialog.GetCheck(IDC_MARK_LINES);
        dialog.Dismiss(DID_OK);
      });
  }
  return false;
}

Reaction MarkByPattern(Program& program, Window owner, bool mark) {
  if (program.queue.shown()) return Reaction::None();
  if (program.markPattern.empty()) program.markPattern = "*.*";
  // The dialog works on this copy, so a cancel does not disturb program.markPattern.
  std::string pattern = program.markPattern;
  bool withLines = false;
  DialogMark procedure(program, mark, &pattern, &withLines);
  if (RunDialog(program, owner, DLG_MARK, procedure) != DID_OK) return Reaction::None();
  // Kept before the matching, so a pattern that matches no row is still offered next time.
  program.markPattern = pattern;
  if (MarkMatching(program.rows, pattern, mark, withLines) == 0) {
    ShowMessageWith(program, HWND_DESKTOP, nullptr, MSG_MARK_NO_MATCH, MB_OK | MB_INFORMATION,
                    {pattern});
    return Reaction::None();
  }
  return Reaction::Refresh();
}

}  // namespace vnk
