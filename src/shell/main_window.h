// The main window: loads the configuration when it is created (asking for
// it on a first run), turns every menu choice, accelerator and pop-up item
// into the operation it stands for, opens the "Actions" pop-up on a row of
// the outbound list, and shows help.
//
// Commands are bound in one table from command id to operation; commands
// whose operations the program does not have yet are greyed out.
#ifndef VNK_SHELL_MAIN_WINDOW_H_
#define VNK_SHELL_MAIN_WINDOW_H_

#include "platform/ui.h"

namespace vnk {

class MainWindow : public MainWindowHandler {
 public:
  bool OnCreate() override;
  void OnCommand(int id) override;
  void OnControl(int notify, ListRecord* record) override;
  void OnClose() override;
  void OnHelp(int menuItem) override;

  // True when OnCreate failed because the first-run configuration was
  // cancelled (the program then ends with code 1 and no message).
  bool firstRunCancelled() const { return firstRunCancelled_; }
  // The record the pop-up menu was last opened on.
  ListRecord* selectedRecord() const { return selectedRecord_; }

  // The command ids bound to an operation, and those shown disabled.
  static bool IsBound(int id);
  static bool IsDisabled(int id);

 private:
  bool firstRunCancelled_ = false;
  ListRecord* selectedRecord_ = nullptr;
};

}  // namespace vnk

#endif  // VNK_SHELL_MAIN_WINDOW_H_
