#include "shell/main_window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "actions/cleanup.h"
#include "actions/files.h"
#include "actions/flavor.h"
#include "actions/poll.h"
#include "core/address.h"
#include "core/config_record.h"
#include "core/help.h"
#include "nodelist/compile/compile_dialog.h"
#include "nodelist/node_list_dialog.h"
#include "program/list_display.h"
#include "outbound/outbound_entry.h"
#include "platform/directory_watch.h"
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
#include "shell/list_search.h"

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
    // File send and requests for many nodes at once; the clean-ups.
    {IDM_SEND, [](Program& p, OutboundEntry*) { return SendFiles(p, kContainerWindow); }},
    {IDM_REQUEST,
     [](Program& p, OutboundEntry*) { return RequestFiles(p, kContainerWindow, false); }},
    {IDM_UPDATE_REQUEST,
     [](Program& p, OutboundEntry*) { return RequestFiles(p, kContainerWindow, true); }},
    {IDM_CLEAN_NO_CONNECT,
     [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_NO_CONNECT); }},
    {IDM_CLEAN_TRUNC_ARCMAIL,
     [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_TRUNC_ARCMAIL); }},
    {IDM_CLEAN_OTHER, [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_OTHER); }},
    {IDM_CLEAN_MISSING,
     [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_MISSING); }},
    {IDM_CLEAN_EMPTY_FIAT,
     [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_EMPTY_FIAT); }},
    {IDM_CLEAN_UNUSED, [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_UNUSED); }},
    {IDM_CLEAN_ALL, [](Program& p, OutboundEntry*) { return RunCleanup(p, IDM_CLEAN_ALL); }},
    {IDM_SEARCH, [](Program& p, OutboundEntry*) { return RunSearch(p, kClientWindow); }},
    {IDM_SEARCH_NEXT, [](Program& p, OutboundEntry*) { return SearchNext(p, kClientWindow); }},
    // The nodelist compiler: the nodelist files change, the outbound list
    // does not.
    {IDM_COMPILE_NODELIST,
     [](Program& p, OutboundEntry*) {
       RunCompileNodelistDialog(p, kClientWindow);
       return Reaction::None();
     }},
    // The nodelist editor: it changes the nodelist, never the outbound list.
    {IDM_NODELIST,
     [](Program& p, OutboundEntry*) {
       RunNodeListDialog(p, p.nodelist, kClientWindow);
       return Reaction::None();
     }},
};

// The key hints of the main window and of the help window, in order.
constexpr int kMainHints[] = {
    IDS_HINT_HELP,   IDS_HINT_MENU, IDS_HINT_ACTIONS, IDS_HINT_SEARCH,
    IDS_HINT_FILTER, IDS_HINT_ZONE, IDS_HINT_RESCAN,  IDS_HINT_EXIT,
};
constexpr int kHelpHints[] = {
    IDS_HELP_HINT_LINK, IDS_HELP_HINT_FOLLOW, IDS_HELP_HINT_BACK, IDS_HELP_HINT_CLOSE,
};

// A hint from its string, "key\tlabel\tshort key\tshort label".
KeyHint HintOf(int stringId) {
  std::string parts[4];
  std::string_view text = StringResource(stringId);
  for (std::string& part : parts) {
    size_t tab = text.find('\t');
    part = std::string(text.substr(0, tab));
    text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
  }
  return KeyHint{parts[0], parts[1], parts[2], parts[3]};
}

template <size_t N>
std::vector<KeyHint> HintsOf(const int (&ids)[N]) {
  std::vector<KeyHint> hints;
  for (int id : ids) hints.push_back(HintOf(id));
  return hints;
}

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
  if (const AcceleratorTable* keys = FindAccelerators(ID_LIST_KEYS)) p.ui.AddAccelerators(*keys);
  p.ui.SetKeyHints(KeyHintLine::kMainWindow, HintsOf(kMainHints));
  p.ui.SetKeyHints(KeyHintLine::kHelpViewer, HintsOf(kHelpHints));
  if (p.watch != nullptr) p.ui.SetDirectoryWatch(p.watch);
  return true;
}

void MainWindow::OnCommand(int id) {
  CommandHandler run = HandlerFor(id);
  if (run == nullptr) return;
  OutboundEntry* entry = nullptr;
  if (IsPopupCommand(id)) {
    if (selectedRecord_ == nullptr) return;
    entry = EntryOfRow(selectedRecord_);
  }
  ++running_;
  Reaction reaction = run(program_, entry);
  // An action of the pop-up may have removed its row.
  if (IsPopupCommand(id)) selectedRecord_ = nullptr;
  CarryOut(reaction);
  --running_;
}

void MainWindow::CarryOut(const Reaction& reaction) {
  // A new display pass or scan replaces the rows the pop-up knew.
  if (reaction.kind == Reaction::Kind::kRedisplay || reaction.kind == Reaction::Kind::kRescan)
    selectedRecord_ = nullptr;
  vnk::CarryOut(program_, reaction);
}

void MainWindow::OnDirectoryChanged() {
  if (program_.watch == nullptr || !program_.watch->TakeChanges()) return;
  // Each change starts the quiet time again: a mailer writing many files
  // gives one rescan after its last.
  program_.ui.StartTimer(kFollowTimer, kQuietMilliseconds);
}

void MainWindow::OnTimer(int id) {
  if (id != kFollowTimer) return;
  // Never under a dialog or a command: they work on the rows as they are.
  if (running_ > 0 || program_.ui.ModalOpen()) {
    program_.ui.StartTimer(kFollowTimer, kQuietMilliseconds);
    return;
  }
  ++running_;
  selectedRecord_ = nullptr;
  FollowOutbound(program_);
  --running_;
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
