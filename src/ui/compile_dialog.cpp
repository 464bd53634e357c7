/*
 * Collects the paths for a nodelist compile, checks them and runs the compiler from within the
 * dialog. Ok builds the request field by field and leaves through Refuse at the first bad one, so
 * CompileNodelist runs only after the checks have passed. A failed check or compile leaves the
 * dialog open with its fields as typed. The text of the result box is put together from the
 * compile's summary by Findings and ShowWithDetail.
 */
#include "ui/compile_dialog.h"

#include <chrono>
#include <string>

#include "platform/clock.h"
#include "program/program.h"
#include "ui/dialog_commands.h"
#include "program/messages.h"
#include "ui/run_dialog.h"
#include "nodelist/compile/compile_text.h"
#include "nodelist/compile/nodelist_compiler.h"
#include "platform/file_system.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The fields' buffer size: a path.
inline constexpr int kPathLength = 256;

// A path as typed, without the blanks around it.
std::string PathIn(const Dialog& dialog, int id) {
  std::string text = dialog.GetText(id, kPathLength);
  const size_t first = text.find_first_not_of(' ');
  // A field of nothing but blanks comes back empty and so counts as not filled in. Blanks inside a
  // path stay: in "  a b " the first other character is at 2 and the last at 4, which gives the
  // three characters "a b".
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Directories are named without a trailing separator, as the configuration
// keeps them.
std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The loop stops at one character, so the root "/" keeps its separator, while "/lists//" becomes
  // "/lists".
  return dir;
}

// Message `id` with the compile's own lines after it.
int ShowWithDetail(Program& program, int id, const std::string& detail, uint32_t style) {
  const char* text = LoadMessageText(id);
  // A message without text gives an alarm and MBID_ERROR instead of a box, and the detail is not
  // shown.
  if (text == nullptr) {
    program.ui.Alarm();
    return MBID_ERROR;
  }
  return program.ui.MessageBox(HWND_DESKTOP, StringResource(IDS_COMPILE_TITLE),
                               std::string(text) + "\n" + detail, style, id);
}

// What the compile wrote and found, one line each: the lists the nodediffs
// made, then how many findings and the first.
std::string Findings(const CompileNodelistSummary& summary) {
  // Appended piece by piece: "\n" + std::string gives GCC 12 a false
  // -Wrestrict (GCC bug 105651).
  std::string lines;
  // Each line brings its newline in front, so the result can be appended to a text that ends
  // without one. With nothing to tell it is empty.
  for (const std::string& written : summary.listsWritten) {
    lines += '\n';
    lines += CompileText(IDS_COMPILE_WROTE, written);
  }
  if (!summary.issues.empty()) {
    lines += '\n';
    lines += CompileText(IDS_COMPILE_ISSUES, summary.issues.size(),
                         FormatIssue(summary.issues.front()));
  }
  return lines;
}

}  // namespace

bool DialogCompileNodelist::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_INITDLG:
      Init(dialog);
      return true;
    case DialogMessage::WM_CONTROL:
      SelectTextOnFocus(dialog, event, IDC_CNL_NODELIST, IDC_CNL_OUT_DIR);
      return true;
    case DialogMessage::WM_COMMAND:
    case DialogMessage::WM_HELP:
      return HandleOkCancelHelp(program_, dialog, event, [&] { Ok(dialog); });
  }
  return false;
}

void DialogCompileNodelist::Init(Dialog& dialog) {
  for (int id : {IDC_CNL_NODELIST, IDC_CNL_NODEDIFF, IDC_CNL_POINTLIST, IDC_CNL_OUT_DIR})
    dialog.SetTextLimit(id, kPathLength);
  dialog.SetText(IDC_CNL_OUT_DIR, program_.NodelistDir());
  dialog.SetCheck(IDC_CNL_IGNORE_CRC, false);
  dialog.SetFocus(IDC_CNL_NODELIST);
}

void DialogCompileNodelist::Refuse(Dialog& dialog, int id, int field) {
  ShowMessage(program_, HWND_DESKTOP, StringResource(IDS_COMPILE_TITLE), id, MB_OK | MB_ERROR);
  // The box is modal, so the focus moves to the field only once the operator has answered.
  dialog.SetFocus(field);
}

void DialogCompileNodelist::Ok(Dialog& dialog) {
  FileSystem& fs = program_.fs;
  CompileNodelistRequest request;
  request.now = int64_t(program_.clock.Now());
  request.nodelist = PathIn(dialog, IDC_CNL_NODELIST);
  // Refuse returns void, so returning its call shows the message and leaves Ok in one statement.
  if (request.nodelist.empty()) return Refuse(dialog, MSG_COMPILE_NO_NODELIST, IDC_CNL_NODELIST);
  if (!fs.FileExists(request.nodelist))
    return Refuse(dialog, MSG_COMPILE_NODELIST_MISSING, IDC_CNL_NODELIST);
  const std::string nodediff = PathIn(dialog, IDC_CNL_NODEDIFF);
  // An empty field is no error here: request.nodediffs then stays empty.
  if (!nodediff.empty()) {
    if (!fs.FileExists(nodediff))
      return Refuse(dialog, MSG_COMPILE_NODEDIFF_MISSING, IDC_CNL_NODEDIFF);
    request.nodediffs.push_back(nodediff);
  }
  request.pointlist = PathIn(dialog, IDC_CNL_POINTLIST);
  if (!request.pointlist.empty() && !fs.FileExists(request.pointlist))
    return Refuse(dialog, MSG_COMPILE_POINTLIST_MISSING, IDC_CNL_POINTLIST);
  // Blanks are trimmed before the separators. In the other order the blank at the end of "/lists/
  // " would hide the slash from the loop.
  request.outDir = WithoutTrailingSlash(PathIn(dialog, IDC_CNL_OUT_DIR));
  if (request.outDir.empty() || !fs.DirectoryExists(request.outDir))
    return Refuse(dialog, MSG_COMPILE_NO_OUT_DIR, IDC_CNL_OUT_DIR);
  request.ignoreCrc = dialog.GetCheck(IDC_CNL_IGNORE_CRC);

  using Clock = std::chrono::steady_clock;
  // steady_clock does not follow changes of the system time, so the seconds shown cannot come out
  // negative. The time of day in request.now comes from program_.clock instead.
  const Clock::time_point start = Clock::now();
  CompileNodelistSummary summary;
  const bool ok = CompileNodelist(fs, request, &summary);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!ok) {
    // The findings follow the reason after a failure as well, since they may help to explain it.
    ShowWithDetail(program_, MSG_COMPILE_NOT_DONE, summary.failure + Findings(summary),
                   MB_OK | MB_ERROR);
    dialog.SetFocus(IDC_CNL_NODELIST);
    return;
  }
  // The dialog is dismissed before the box appears. That works because the box is owned by
  // HWND_DESKTOP, not by this dialog, and its text comes from locals, not from the fields.
  dialog.Dismiss(DID_OK);
  ShowWithDetail(program_, MSG_COMPILE_DONE,
                 FormatCompileSummary(summary, request.outDir, seconds) + Findings(summary),
                 MB_OK | MB_INFORMATION);
}

int RunCompileNodelistDialog(Program& program, Window owner) {
  DialogCompileNodelist procedure(program);
  return RunDialog(program, owner, DLG_COMPILE_NODELIST, procedure);
}

}  // namespace vnk
