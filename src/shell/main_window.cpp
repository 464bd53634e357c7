#include "shell/main_window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "actions/flavor.h"
#include "actions/poll.h"
#include "core/address.h"
#include "core/config_record.h"
#include "core/help.h"
#include "nodelist/compile/compile_dialog.h"
#include "outbound/list_display.h"
#include "outbound/outbound_entry.h"
#include "program/program.h"
#include "platform/profile.h"
#include "resources/help_tables.h"
#include "resources/menus.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "settings/config_dialog.h"
#include "settings/filter_dialog.h"
#include "settings/zone_dialog.h"
#include "shell/about_dialog.h"

namespace vnk {

namespace {

struct Binding {
  int id;
  CommandHandler run;
};

Reaction Help(Program& p, HelpCommand command) {
  SendHelpCommand(p, command);
  return Reaction::None();
}

// Every command the main window carries out, by id.
constexpr Binding kBindings[] = {
    {IDM_ABOUT, [](Program& p, OutboundEntry*) { return RunAboutDialog(p, kClientWindow); }},
    {IDM_CONFIG, [](Program& p, OutboundEntry*) { return RunConfigDialog(p, kClientWindow); }},
    {IDM_EXIT,
     [](Program& p, OutboundEntry*) {
       p.ui.PostQuit();
       return Reaction::None();
     }},
    {IDM_HELP_INDEX, [](Program& p, OutboundEntry*) { return Help(p, HelpCommand::kIndex); }},
    {IDM_HELP_GENERAL, [](Program& p, OutboundEntry*) { return Help(p, HelpCommand::kGeneral); }},
    {IDM_HELP_CONTENTS,
     [](Program& p, OutboundEntry*) { return Help(p, HelpCommand::kContents); }},
    {IDM_HELP_USING, [](Program& p, OutboundEntry*) { return Help(p, HelpCommand::kUsingHelp); }},
    {IDM_HELP_KEYS, [](Program& p, OutboundEntry*) { return Help(p, HelpCommand::kKeys); }},
    {IDM_RESCAN_NO_MENU, [](Program&, OutboundEntry*) { return Reaction::Rescan(); }},
    {IDM_RESCAN, [](Program&, OutboundEntry*) { return Reaction::Rescan(); }},
    {IDM_FILE_FILTER,
     [](Program& p, OutboundEntry*) { return RunFilterDialog(p, kClientWindow); }},
    {IDM_ZONE_CHANGE,
     [](Program& p, OutboundEntry*) { return RunZoneDialog(p, kContainerWindow); }},
    // The outbound actions: the pop-up's on the entry of its row, and the poll.
    {IDM_READDRESS, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_READDRESS, e); }},
    {IDM_CRASH, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_CRASH, e); }},
    {IDM_DIRECT, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_DIRECT, e); }},
    {IDM_HOLD, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_HOLD, e); }},
    {IDM_LEAVE, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_LEAVE, e); }},
    {IDM_NORMAL, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_NORMAL, e); }},
    {IDM_ERASE, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_ERASE, e); }},
    {IDM_UNORPHAN, [](Program& p, OutboundEntry* e) { return RunEntryCommand(p, IDM_UNORPHAN, e); }},
    {IDM_POLL, [](Program& p, OutboundEntry*) { return RunPollDialog(p, kClientWindow); }},
    // The nodelist compiler: the nodelist files change, the outbound list
    // does not.
    {IDM_COMPILE_NODELIST,
     [](Program& p, OutboundEntry*) {
       RunCompileNodelistDialog(p, kClientWindow);
       return Reaction::None();
     }},
};

// Commands whose operations the program does not carry out yet: shown
// greyed out, so that nothing pretends to work.
constexpr int kNotYetAvailable[] = {
    IDM_NODELIST,
    IDM_CLEAN_NO_CONNECT, IDM_CLEAN_TRUNC_ARCMAIL, IDM_CLEAN_OTHER, IDM_CLEAN_MISSING,
    IDM_CLEAN_EMPTY_FIAT, IDM_CLEAN_UNUSED, IDM_CLEAN_ALL,
    IDM_REQUEST, IDM_SEND, IDM_UPDATE_REQUEST,
};

// The pop-up's actions work on the entry of its row.
bool IsPopupCommand(int id) { return id >= IDM_READDRESS && id <= IDM_UNORPHAN; }

}  // namespace

CommandHandler MainWindow::HandlerFor(int id) {
  for (const Binding& b : kBindings)
    if (b.id == id) return b.run;
  return nullptr;
}

// True when the outbound names something that exists and is no directory.
static bool NamesNonDirectory(Program& p) {
  FileInfo info;
  const std::string dir = p.OutboundDir();
  return !dir.empty() && p.fs.GetInfo(dir, &info) && info.kind != FileKind::kDirectory;
}

bool MainWindow::IsDisabled(int id) {
  return std::find(std::begin(kNotYetAvailable), std::end(kNotYetAvailable), id) !=
         std::end(kNotYetAvailable);
}

bool MainWindow::OnCreate() {
  Program& p = program_;
  // A profile that cannot be read (a FIFO, a device, far too large) is
  // neither loaded nor replaced; the operator is told once.
  std::string unusable;
  if (p.profile.Unusable(&unusable)) {
    char text[512];
    snprintf(text, sizeof text, StringResource(IDS_PROFILE_UNUSABLE), unusable.c_str());
    (void)p.ui.MessageBox(HWND_DESKTOP, StringResource(IDS_INIT_ERROR_TITLE), text,
                          MB_OK | MB_WARNING, 0);
  }
  p.firstRun = !LoadConfig(p.profile, &p.config);
  if (p.firstRun) {
    WindowPos max = p.ui.MaxFramePosition();
    SetFirstRunDefaults(&p.config, max.cx, max.cy);
    int result = DID_CANCEL;
    RunConfigDialog(p, kClientWindow, &result);
    if (result != DID_OK) {
      firstRunCancelled_ = true;
      return false;
    }
    p.firstRun = false;
  } else if (!NamesNonDirectory(p)) {
    // An outbound that is a file has no zone to take: the scan says what
    // is wrong with it.
    SetCurrentZone(p, p.OutboundDir());
  }
  const ConfigWindowPos& w = p.config.windowPos;
  p.ui.PlaceFrame(WindowPos{w.fl, w.cy, w.cx, w.y, w.x});
  SetListTitle(p);
  InitListColumns(p.ui.List());
  p.listCreated = true;
  for (int id : kNotYetAvailable) p.ui.SetCommandEnabled(id, false);
  return true;
}

void MainWindow::OnCommand(int id) {
  CommandHandler run = HandlerFor(id);
  if (run == nullptr) return;
  OutboundEntry* entry = nullptr;
  if (IsPopupCommand(id)) {
    if (selectedRecord_ == nullptr) return;
    entry = static_cast<OutboundEntry*>(selectedRecord_->owner);
  }
  Reaction reaction = run(program_, entry);
  // A new display pass or scan replaces the rows the pop-up knew; an action
  // of the pop-up may have removed its row.
  if (reaction.kind == Reaction::Kind::kRedisplay || reaction.kind == Reaction::Kind::kRescan ||
      IsPopupCommand(id))
    selectedRecord_ = nullptr;
  CarryOut(program_, reaction);
}

void MainWindow::OnControl(int notify, ListRecord* record) {
  if (notify == CN_HELP) {
    DisplayHelpPanel(program_, ExtendedHelpPanel(ID_RESOURCE));
  } else if (notify == CN_ENTER && record != nullptr) {
    const MenuTemplate* popup = FindMenu(ID_POPUP_MENU);
    if (popup == nullptr) return;  // checked at start-up
    selectedRecord_ = record;
    program_.ui.ShowPopupMenu(*popup, IDM_READDRESS);
  }
}

void MainWindow::OnClose() { program_.ui.PostQuit(); }

void MainWindow::OnHelp(int menuItem) {
  int panel = menuItem != 0 ? HelpSubtablePanel(HELP_SUBTABLE_MAIN, menuItem) : 0;
  if (panel == 0) panel = ExtendedHelpPanel(ID_RESOURCE);
  DisplayHelpPanel(program_, panel);
}

}  // namespace vnk
