#include "shell/main_window.h"

#include <algorithm>
#include <iterator>

#include "core/address.h"
#include "outbound/list_display.h"
#include "outbound/scan.h"
#include "platform/platform.h"
#include "resources/help_tables.h"
#include "resources/menus.h"
#include "resources/vnk_rc.h"
#include "settings/config_dialog.h"
#include "core/config_record.h"
#include "settings/filter_dialog.h"
#include "settings/zone_dialog.h"
#include "shell/about_dialog.h"
#include "core/help.h"

namespace vnk {

namespace {

struct Binding {
  int id;
  void (*run)();
};

// Every command the main window carries out, by id.
constexpr Binding kBindings[] = {
    {IDM_ABOUT, [] { RunAboutDialog(kClientWindow); }},
    {IDM_CONFIG, [] { RunConfigDialog(kClientWindow); }},
    {IDM_EXIT, [] { UI().PostQuit(); }},
    {IDM_HELP_INDEX, [] { SendHelpCommand(HelpCommand::kIndex); }},
    {IDM_HELP_GENERAL, [] { SendHelpCommand(HelpCommand::kGeneral); }},
    {IDM_HELP_CONTENTS, [] { SendHelpCommand(HelpCommand::kContents); }},
    {IDM_HELP_USING, [] { SendHelpCommand(HelpCommand::kUsingHelp); }},
    {IDM_HELP_KEYS, [] { SendHelpCommand(HelpCommand::kKeys); }},
    {IDM_RESCAN_NO_MENU, [] { ScanOutbound(); }},
    {IDM_RESCAN, [] { ScanOutbound(); }},
    {IDM_FILE_FILTER, [] { RunFilterDialog(kClientWindow); }},
    {IDM_ZONE_CHANGE, [] { RunZoneDialog(kContainerWindow); }},
};

// Commands whose operations the program does not carry out yet: shown
// greyed out, so that nothing pretends to work.
constexpr int kNotYetAvailable[] = {
    IDM_NODELIST,
    IDM_READDRESS, IDM_CRASH, IDM_DIRECT, IDM_HOLD, IDM_LEAVE, IDM_NORMAL, IDM_ERASE, IDM_UNORPHAN,
    IDM_CLEAN_NO_CONNECT, IDM_CLEAN_TRUNC_ARCMAIL, IDM_CLEAN_OTHER, IDM_CLEAN_MISSING,
    IDM_CLEAN_EMPTY_FIAT, IDM_CLEAN_UNUSED, IDM_CLEAN_ALL,
    IDM_POLL, IDM_REQUEST, IDM_SEND, IDM_UPDATE_REQUEST,
};

inline constexpr int kMainHelpSubtable = 2000;

}  // namespace

bool MainWindow::IsBound(int id) {
  return std::any_of(std::begin(kBindings), std::end(kBindings),
                     [id](const Binding& b) { return b.id == id; });
}

bool MainWindow::IsDisabled(int id) {
  return std::find(std::begin(kNotYetAvailable), std::end(kNotYetAvailable), id) !=
         std::end(kNotYetAvailable);
}

bool MainWindow::OnCreate() {
  LoadConfig(&config);
  if (firstRun) {
    WindowPos max = UI().MaxFramePosition();
    SetFirstRunDefaults(&config, max.cx, max.cy);
    if (RunConfigDialog(kClientWindow) == DID_CANCEL) {
      firstRunCancelled_ = true;
      return false;
    }
    firstRun = false;
  } else {
    SetCurrentZone(ConfigText(config.outboundDir));
  }
  const ConfigWindowPos& w = config.windowPos;
  UI().PlaceFrame(WindowPos{w.fl, w.cy, w.cx, w.y, w.x});
  SetListTitle();
  InitListColumns();
  for (int id : kNotYetAvailable) UI().SetCommandEnabled(id, false);
  return true;
}

void MainWindow::OnCommand(int id) {
  for (const Binding& b : kBindings) {
    if (b.id == id) {
      b.run();
      return;
    }
  }
}

void MainWindow::OnControl(int notify, ListRecord* record) {
  if (notify == CN_HELP) {
    DisplayHelpPanel(ExtendedHelpPanel(ID_RESOURCE));
  } else if (notify == CN_ENTER && record != nullptr) {
    selectedRecord_ = record;
    UI().ShowPopupMenu(*FindMenu(ID_POPUP_MENU), IDM_READDRESS);
  }
}

void MainWindow::OnClose() { UI().PostQuit(); }

void MainWindow::OnHelp(int menuItem) {
  int panel = menuItem != 0 ? HelpSubtablePanel(kMainHelpSubtable, menuItem) : 0;
  if (panel == 0) panel = ExtendedHelpPanel(ID_RESOURCE);
  DisplayHelpPanel(panel);
}

}  // namespace vnk
