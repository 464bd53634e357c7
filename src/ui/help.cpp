/*
 * Locates the help library, opens it and sends later requests for panels to it. InitHelp has to
 * run first: it sets program.help.helpEnabled, and while that flag is false no request reaches the
 * help window. Dialog help first turns a dialog id and a control id into a panel number through
 * the resource tables, then shows that panel or a box saying why there is none.
 */
#include "ui/help.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "program/program.h"
#include "program/messages.h"
#include "platform/file_system.h"
#include "resources/help_tables.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

#ifndef VNK_HELP_INSTALL_DIR
#define VNK_HELP_INSTALL_DIR "/usr/local/share/vornak"
#endif

namespace vnk {

namespace {

inline constexpr size_t kMaxHelpPath = 255;

// "name" in `dir`, whatever the case of its letters.
bool FindIn(FileSystem& fs, const std::string& dir, const std::string& name, std::string* path) {
  std::string found;
  if (!fs.FindNameNoCase(dir, name, &found)) return false;
  std::string p = dir.empty() ? found : JoinPath(dir, found);
  // A path over kMaxHelpPath counts as not found, so the search goes on to the next place. *path
  // is written only on success.
  if (!fs.FileExists(p) || p.size() > kMaxHelpPath) return false;
  *path = p;
  return true;
}

void ShowPanelResult(Program& program, int result) {
  if (result != 0)
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_HELP_DISPLAY_FAILED, MB_OK | MB_ERROR);
}

}  // namespace

std::string FindHelpLibrary(FileSystem& fs) {
  const char* name = LoadStringResource(IDS_HELP_LIBRARY);
  if (name == nullptr) return std::string();
  std::string path;
  if (FindIn(fs, "", name, &path)) return path;
  if (const char* env = getenv("HELP")) {
    std::string_view dirs(env);
    while (true) {
      size_t sep = dirs.find_first_of(":;");
      // Empty parts are skipped: "/a::/b" tries /a, then /b. For the last part sep is npos, and
      // substr(0, npos) takes all that is left.
      std::string dir(dirs.substr(0, sep));
      if (!dir.empty() && FindIn(fs, dir, name, &path)) return path;
      if (sep == std::string_view::npos) break;
      dirs.remove_prefix(sep + 1);
    }
  }
  if (FindIn(fs, VNK_HELP_INSTALL_DIR, name, &path)) return path;
  return std::string();
}

void InitHelp(Program& program) {
  // Off until CreateHelp reports success, so each early return below leaves help off.
  program.help.helpEnabled = false;
  const char* title = LoadStringResource(IDS_HELP_TITLE);
  if (title == nullptr || LoadStringResource(IDS_HELP_LIBRARY) == nullptr) return;
  std::string path = FindHelpLibrary(program.fs);
  if (path.empty()) return;
  program.help.helpEnabled = program.ui.CreateHelp(path, title);
}

void SendHelpCommand(Program& program, HelpCommand command) {
  if (!program.help.helpEnabled) return;
  Ui& ui = program.ui;
  switch (command) {
    case HelpCommand::kIndex:
      ShowPanelResult(program, ui.ShowHelp(HelpRequest::kIndex, 0));
      break;
    case HelpCommand::kGeneral:
      ShowPanelResult(program, ui.ShowHelp(HelpRequest::kPanel, ExtendedHelpPanel(ID_RESOURCE)));
      break;
    case HelpCommand::kContents:
      ShowPanelResult(program, ui.ShowHelp(HelpRequest::kContents, 0));
      break;
    case HelpCommand::kUsingHelp:
      ShowPanelResult(program, ui.ShowHelp(HelpRequest::kUsingHelp, 0));
      break;
    case HelpCommand::kKeys:
      ShowPanelResult(program, ui.ShowHelp(HelpRequest::kKeys, 0));
      break;
  }
}

void DisplayHelpPanel(Program& program, int panel) {
  if (!program.help.helpEnabled) return;
  ShowPanelResult(program, program.ui.ShowHelp(HelpRequest::kPanel, panel));
}

int DialogHelpPanel(int dialogId, int controlId) {
  const HelpTableEntry* row = FindHelpTableEntry(dialogId);
  if (row == nullptr) return HELP_DIALOG_NOT_FOUND;
  // The subtable is asked first, even for the Help button; the extended panel steps in only when
  // the answer is 0. A result that is still 0 or negative becomes HELP_ITEM_NOT_FOUND.
  int panel = HelpSubtablePanel(row->subtableId, controlId);
  if (panel == 0 && controlId == kHelpButtonId) panel = row->extendedPanel;
  return panel > 0 ? panel : HELP_ITEM_NOT_FOUND;
}

void RouteDialogHelp(Program& program, const Dialog& dialog) {
  int d = dialog.id();
  int c = dialog.FocusId();
  int panel = DialogHelpPanel(d, c);
  // Both not-found codes are 0 or below, so a positive value is a real panel. With help off, such
  // a panel shows nothing and no box appears either.
  if (panel > 0) {
    DisplayHelpPanel(program, panel);
    return;
  }
  char text[80];
  if (panel == HELP_ITEM_NOT_FOUND)
    snprintf(text, sizeof text, StringResource(IDS_HELP_ITEM_NOT_FOUND), d, c);
  else
    snprintf(text, sizeof text, StringResource(IDS_HELP_DIALOG_NOT_FOUND), d);
  program.ui.MessageBox(HWND_DESKTOP, StringResource(IDS_NO_HELP_TITLE), text, MB_OK | MB_ERROR,
                        0);
}

void DestroyHelp(Program& program) {
  // Clearing the flag afterwards keeps a second call from destroying the window twice.
  if (program.help.helpEnabled) program.ui.DestroyHelp();
  program.help.helpEnabled = false;
}

}  // namespace vnk
