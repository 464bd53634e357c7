/*
 * Finds the help library, opens it, and turns menu commands and dialog help requests into panels
 * to show. InitHelp has to run first: it sets helpEnabled only when a library was found and
 * CreateHelp succeeded, and SendHelpCommand and DisplayHelpPanel do nothing while that flag is
 * false. A dialog's request goes from RouteDialogHelp through DialogHelpPanel, which looks the
 * panel up in constant tables, to DisplayHelpPanel. DestroyHelp clears the flag again.
 */
#include "core/help.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "core/messages.h"

#ifndef VNK_HELP_INSTALL_DIR
#define VNK_HELP_INSTALL_DIR "/usr/local/share/vornak"
#endif

namespace vnk {

bool helpEnabled = false;

namespace {

inline constexpr size_t kMaxHelpPath = 255;
inline constexpr const char* kNoHelpTitle = "VNK sez I can't help ya because...";
inline constexpr int kMainWindowHelpPanel = 2100;

// "name" in `dir`, whatever the case of its letters.
bool FindIn(const std::string& dir, const std::string& name, std::string* path) {
  std::string found;
  if (!Fs().FindNameNoCase(dir, name, &found)) return false;
  std::string p = dir.empty() ? found : JoinPath(dir, found);
  // A path over kMaxHelpPath counts as not found, so FindHelpLibrary goes on to its next
  // directory. *path is written on success only.
  if (!Fs().FileExists(p) || p.size() > kMaxHelpPath) return false;
  *path = p;
  return true;
}

// Both ends belong to the range: {2005, 2013, 11030} gives panel 11030 to controls 2005, 2013 and
// those between.
struct Range {
  int first, last, panel;
};

// Dialog help: a dialog's controls and their panels (a range of control
// ids shares one panel), the panel of its Help button, and whether every
// control shows one panel.
struct DialogHelp {
  int dialog;
  const Range* ranges;
  size_t count;
  int helpButtonPanel;  // 0: the Help button finds nothing either
  int anyControlPanel;  // non-zero: every control shows this panel
};

constexpr Range kConfig[] = {{1201, 1201, 3020}, {1202, 1202, 3030}, {1203, 1203, 3040},
                             {1204, 1204, 3050}, {1205, 1205, 3060}, {1207, 1207, 3070}};
constexpr Range kAddress[] = {{1301, 1301, 4020}};
constexpr Range kZone[] = {{1401, 1401, 5020}};
constexpr Range kPoll[] = {{1702, 1702, 7020}, {1704, 1704, 7030}, {1705, 1705, 7040},
                           {1706, 1706, 7050}, {1708, 1708, 7060}, {1707, 1707, 7070}};
constexpr Range kFilter[] = {{1805, 1805, 8020}, {1806, 1806, 8030}, {1807, 1807, 8040},
                             {1803, 1803, 8050}, {1802, 1802, 8060}, {1808, 1808, 8070}};
constexpr Range kFlavor[] = {{1812, 1812, 9020}, {1813, 1813, 9030}, {1814, 1814, 9040},
                             {1816, 1816, 9050}, {1815, 1815, 9060}};
constexpr Range kEditor[] = {{2001, 2004, 11020}, {2005, 2013, 11030}, {2014, 2018, 11040},
                             {2019, 2024, 11050}, {2049, 2050, 11050}, {2047, 2048, 11060}};

// Dialog 1100 has no panels but is listed all the same: a listed dialog yields 0, an unlisted one
// -1, and the two lead to different messages.
constexpr DialogHelp kDialogHelp[] = {
    {1100, nullptr, 0, 0, 0},
    {1200, kConfig, std::size(kConfig), 3010, 0},
    {1300, kAddress, std::size(kAddress), 4010, 0},
    {1400, kZone, std::size(kZone), 5010, 0},
    {1500, nullptr, 0, 6010, 0},
    {1700, kPoll, std::size(kPoll), 7010, 0},
    {1800, kFilter, std::size(kFilter), 8010, 0},
    {1810, kFlavor, std::size(kFlavor), 9010, 0},
    {2000, kEditor, std::size(kEditor), 11010, 0},
    {2200, nullptr, 0, 0, 11070},
};

void ShowPanelResult(int result) {
  if (result != 0) ShowMessage(HWND_DESKTOP, nullptr, MSG_HELP_DISPLAY_FAILED, MB_OK | MB_ERROR);
}

}  // namespace

std::string FindHelpLibrary() {
  const char* name = LoadStringResource(IDS_HELP_LIBRARY);
  if (name == nullptr) return std::string();
  std::string path;
  if (FindIn("", name, &path)) return path;
  // HELP is a list split at ':' or ';'. With "/a::/b", /a is tried, the empty item is skipped,
  // then /b is tried; unskipped, the empty item would repeat the bare-name search above.
  if (const char* env = getenv("HELP")) {
    std::string_view dirs(env);
    while (true) {
      size_t sep = dirs.find_first_of(":;");
      std::string dir(dirs.substr(0, sep));
      if (!dir.empty() && FindIn(dir, name, &path)) return path;
      if (sep == std::string_view::npos) break;
      dirs.remove_prefix(sep + 1);
    }
  }
  if (FindIn(VNK_HELP_INSTALL_DIR, name, &path)) return path;
  return std::string();
}

void InitHelp() {
  // Cleared first, so that each early return below leaves help off.
  helpEnabled = false;
  const char* title = LoadStringResource(IDS_HELP_TITLE);
  if (title == nullptr || LoadStringResource(IDS_HELP_LIBRARY) == nullptr) return;
  std::string path = FindHelpLibrary();
  if (path.empty()) return;
  helpEnabled = UI().CreateHelp(path, title);
}

void SendHelpCommand(HelpCommand command) {
  if (!helpEnabled) return;
  switch (command) {
    case HelpCommand::kIndex:
      ShowPanelResult(UI().ShowHelp(HelpRequest::kIndex, 0));
      break;
    case HelpCommand::kGeneral:
      ShowPanelResult(UI().ShowHelp(HelpRequest::kPanel, kMainWindowHelpPanel));
      break;
    case HelpCommand::kContents:
      ShowPanelResult(UI().ShowHelp(HelpRequest::kContents, 0));
      break;
    case HelpCommand::kUsingHelp:
      ShowPanelResult(UI().ShowHelp(HelpRequest::kUsingHelp, 0));
      break;
    case HelpCommand::kKeys:
      ShowPanelResult(UI().ShowHelp(HelpRequest::kKeys, 0));
      break;
  }
}

void DisplayHelpPanel(int panel) {
  if (!helpEnabled) return;
  ShowPanelResult(UI().ShowHelp(HelpRequest::kPanel, panel));
}

// Gives the panel, 0 when the dialog is listed but the control has no panel, or -1 when the dialog
// is not listed. Dialog 2000 with control 2010 falls in 2005..2013 and gives 11030; dialog 1200
// with control 1206 is in no range and gives 0.
int DialogHelpPanel(int dialogId, int controlId) {
  for (const DialogHelp& d : kDialogHelp) {
    if (d.dialog != dialogId) continue;
    // Tested before the Help button, so in dialog 2200 that button shows 11070 too.
    if (d.anyControlPanel != 0) return d.anyControlPanel;
    if (controlId == kHelpButtonId) return d.helpButtonPanel;
    for (size_t i = 0; i < d.count; ++i)
      if (controlId >= d.ranges[i].first && controlId <= d.ranges[i].last) return d.ranges[i].panel;
    return 0;
  }
  return -1;
}

void RouteDialogHelp(const Dialog& dialog) {
  int d = dialog.id();
  int c = dialog.FocusId();
  int panel = DialogHelpPanel(d, c);
  // With help off, a panel found here shows nothing, while the messages below appear either way.
  if (panel > 0) {
    DisplayHelpPanel(panel);
    return;
  }
  char text[80];
  if (panel == 0) snprintf(text, sizeof text, "Help for dialog %d, item %d not found", d, c);
  else snprintf(text, sizeof text, "Help for dialog %d not found", d);
  UI().MessageBox(HWND_DESKTOP, kNoHelpTitle, text, MB_OK | MB_ERROR, 0);
}

void DestroyHelp() {
  if (helpEnabled) UI().DestroyHelp();
  // A second call then finds the flag false and does not destroy the help again.
  helpEnabled = false;
}

}  // namespace vnk
