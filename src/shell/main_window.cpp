#include "shell/main_window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "core/config_record.h"
#include "core/list_order.h"
#include "outbound/outbound_entry.h"
#include "platform/directory_watch.h"
#include "platform/profile.h"
#include "program/list_display.h"
#include "program/networks.h"
#include "program/program.h"
#include "program/queue_view.h"
#include "program/status_line.h"
#include "resources/help_tables.h"
#include "resources/menus.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "shell/commands.h"
#include "ui/config_dialog.h"
#include "ui/help.h"

namespace vnk {

namespace {

// The key hints of the help window, in order.
constexpr int kHelpHints[] = {
    IDS_HELP_HINT_LINK, IDS_HELP_HINT_FOLLOW, IDS_HELP_HINT_BACK, IDS_HELP_HINT_CLOSE,
};

// Greys out every item of the menu bar whose command has no row.
void GreyCommandsWithoutRow(Ui& ui, const MenuTemplate& menu) {
  for (size_t i = 0; i < menu.count; ++i)
    if (menu.items[i].kind == MenuItemKind::kItem && FindCommand(menu.items[i].id) == nullptr)
      ui.SetCommandEnabled(menu.items[i].id, false);
}

}  // namespace

// True when the outbound names something that exists and is no directory.
static bool NamesNonDirectory(Program& p) {
  FileInfo info;
  const std::string dir = p.OutboundDir();
  return !dir.empty() && p.fs.GetInfo(dir, &info) && info.kind != FileKind::kDirectory;
}

MainWindow::MainWindow(Program& program) : program_(program), popupItems_(PopupMenuItems()) {}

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
  p.staleFlagMinutesStored = LoadStaleFlagMinutes(p.profile, &p.staleFlagMinutes);
  p.listOrder = LoadListOrder(p.profile);
  LoadNetworkSettings(p);
  if (p.firstRun) {
    WindowPos max = p.ui.MaxFramePosition();
    SetFirstRunDefaults(&p.config, max.cx, max.cy);
    // Networks read from the mailer before there was a record: the first
    // of them is what the dialog starts from.
    const Network& first = p.networks.networks[0];
    if (!first.addresses.empty()) {
      p.config.ownAddress = first.Main();
      SetConfigText(p.config.outboundDir, first.Shown());
      SetConfigText(p.config.nodelistDir, first.nodelistDir);
    }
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
  SetListTitle(p.ui.List(), p);
  InitListColumns(p.ui.List());
  p.listCreated = true;
  if (const AcceleratorTable* keys = FindAccelerators(ID_LIST_KEYS)) p.ui.AddAccelerators(*keys);
  if (const MenuTemplate* menu = FindMenu(ID_RESOURCE)) GreyCommandsWithoutRow(p.ui, *menu);
  p.ui.SetKeyHints(KeyHintLine::kMainWindow, MainKeyHints());
  std::vector<KeyHint> helpHints;
  for (int id : kHelpHints) helpHints.push_back(HintOf(id));
  p.ui.SetKeyHints(KeyHintLine::kHelpViewer, helpHints);
  if (p.watch != nullptr) p.ui.SetDirectoryWatch(p.watch);
  UpdateStatusLine(p);
  return true;
}

void MainWindow::OnCommand(int id) {
  const CommandRow* row = FindCommand(id);
  if (row == nullptr) return;
  OutboundEntry* entry = nullptr;
  if (row->needsRow) {
    if (selectedRecord_ == nullptr) return;
    entry = EntryOfRow(selectedRecord_);
  }
  ++running_;
  Reaction reaction = RunCommand(program_, id, entry);
  // An action of the pop-up may have removed its row.
  if (row->needsRow) selectedRecord_ = nullptr;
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
    DisplayHelpPanel(program_,
                     program_.queue.shown() ? HP_QUEUE_SUMMARY : ExtendedHelpPanel(ID_RESOURCE));
  } else if (notify == CN_ENTER && record != nullptr && program_.queue.shown()) {
    // Back to the list, at the node of the summary's row.
    std::optional<NetAddress> node;
    if (const QueueRow* row = program_.queue.RowOf(record)) node = row->queue().node;
    ShowListAgain(program_, node);
    CarryOut(Reaction::None());
  } else if (notify == CN_ENTER && record != nullptr) {
    selectedRecord_ = record;
    const MenuTemplate popup{ID_POPUP_MENU, popupItems_.data(), popupItems_.size()};
    program_.ui.ShowPopupMenu(popup, popupItems_.at(1).id);
  } else if (notify == CN_TOGGLE_MARK && record != nullptr) {
    program_.ui.List().Pick(record);
    OnCommand(IDM_MARK_CLICK);
  }
}

void MainWindow::OnColumnClick(int column) {
  // The commands that sort by each column; Time sorts by the date.
  static constexpr int kSortOf[kListColumnCount] = {IDM_SORT_ADDRESS, IDM_SORT_TYPE,
                                                    IDM_SORT_DATE,    IDM_SORT_DATE,
                                                    IDM_SORT_SIZE,    IDM_SORT_NAME};
  if (column < 0 || column >= kListColumnCount || program_.queue.shown()) return;
  OnCommand(kSortOf[column]);
}

void MainWindow::OnClose() { program_.ui.PostQuit(); }

void MainWindow::OnHelp(int menuItem) {
  int panel = menuItem != 0 ? HelpSubtablePanel(HELP_SUBTABLE_MAIN, menuItem) : 0;
  if (panel == 0) panel = ExtendedHelpPanel(ID_RESOURCE);
  DisplayHelpPanel(program_, panel);
}

}  // namespace vnk
