// The main window: loads the configuration when it is created (asking for
// it on a first run), turns every menu choice, accelerator and pop-up item
// into the command it stands for, opens the "Actions" pop-up on a row of
// the outbound list, shows help, and carries out what each command says
// must follow (program/reaction.h).
//
// Commands are bound in one table from command id to handler; a handler
// receives the program and, for the pop-up's actions, the entry whose row
// the pop-up was opened on, and returns its reaction.  Commands whose
// operations the program does not have yet are greyed out.
#ifndef VNK_SHELL_MAIN_WINDOW_H_
#define VNK_SHELL_MAIN_WINDOW_H_

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// A command: the program and the entry of the pop-up's row (null for the
// menu's commands) in, what must follow out.
using CommandHandler = Reaction (*)(Program& program, OutboundEntry* entry);

class MainWindow : public MainWindowHandler {
 public:
  explicit MainWindow(Program& program) : program_(program) {}

  bool OnCreate() override;
  void OnCommand(int id) override;
  void OnControl(int notify, ListRecord* record) override;
  void OnClose() override;
  void OnHelp(int menuItem) override;

  // True when OnCreate failed because the first-run configuration was
  // cancelled (the program then ends with code 1 and no message).
  bool firstRunCancelled() const { return firstRunCancelled_; }
  // The record the pop-up menu was last opened on; null once one of its
  // actions ran or the list was built again.
  ListRecord* selectedRecord() const { return selectedRecord_; }

  // The handler bound to command `id`, or null.
  static CommandHandler HandlerFor(int id);
  // The command ids shown disabled.
  static bool IsDisabled(int id);

 private:
  Program& program_;
  bool firstRunCancelled_ = false;
  ListRecord* selectedRecord_ = nullptr;
};

}  // namespace vnk

#endif  // VNK_SHELL_MAIN_WINDOW_H_
