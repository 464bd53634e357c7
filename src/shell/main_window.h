// The main window: loads the configuration when it is created (asking for
// it on a first run), turns every menu choice, accelerator and pop-up item
// into the command it stands for, opens the "Actions" pop-up on a row of
// the outbound list, shows help, and carries out what each command says
// must follow (program/reaction.h).
//
// Commands are bound in one table (shell/commands.h): a handler receives
// the program and, for the pop-up's actions, the entry whose row the
// pop-up was opened on, and returns its reaction.  Items of the menu bar
// without a command are greyed out.
//
// Following the outbound: when the program has a directory watch, each
// change it reports (re)starts a quiet time of kQuietMilliseconds; when
// the time is up the outbound is read again (FollowOutbound: the selection
// kept, no box), unless a dialog is open or a command runs, which puts the
// rescan off by another quiet time.
//
// Rows: Ctrl with a click marks a row (or unmarks it); a click on a
// column's title sorts by that column (again: the other way round).
// While the queue summary is shown, Enter on a row shows the list again at
// that node, and F1 there gives the summary's help.
#ifndef VNK_SHELL_MAIN_WINDOW_H_
#define VNK_SHELL_MAIN_WINDOW_H_

#include <vector>

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

class MainWindow : public MainWindowHandler {
 public:
  explicit MainWindow(Program& program);

  bool OnCreate() override;
  void OnCommand(int id) override;
  void OnControl(int notify, ListRecord* record) override;
  void OnColumnClick(int column) override;
  void OnClose() override;
  void OnHelp(int menuItem) override;
  void OnDirectoryChanged() override;
  void OnTimer(int id) override;

  // The timer of the quiet time, and its length.
  static constexpr int kFollowTimer = 1;
  static constexpr int kQuietMilliseconds = 300;

  // True when OnCreate failed because the first-run configuration was
  // cancelled (the program then ends with code 1 and no message).
  bool firstRunCancelled() const { return firstRunCancelled_; }
  // The record the pop-up menu was last opened on; null once one of its
  // actions ran or the list was built again.
  ListRecord* selectedRecord() const { return selectedRecord_; }

 private:
  void CarryOut(const Reaction& reaction);

  Program& program_;
  std::vector<MenuItem> popupItems_;  // the pop-up, from the command table
  bool firstRunCancelled_ = false;
  ListRecord* selectedRecord_ = nullptr;
  int running_ = 0;  // commands (or rescans) under way
};

}  // namespace vnk

#endif  // VNK_SHELL_MAIN_WINDOW_H_
