// The terminal backend of the user interface, built with FINAL CUT.
//
// It draws what the program asks for and forwards what the operator does;
// it decides nothing.  One object exists for the whole run; main() makes it
// first and installs it as the platform's Ui:
//
//   int main() {
//     vnk::TerminalUi ui;           // sets up the terminal
//     vnk::PlatformServices s{&fs, &ui, &profile};
//     vnk::InstallPlatform(s);
//     ... start-up, CreateMainWindow, RunMessageLoop, the exit routine ...
//   }                               // the terminal is restored here
//
// The constructor takes no arguments: the toolkit is given none of the
// program's.  A hangup or termination signal (SIGHUP, SIGTERM), or the
// terminal going away (end of file or a hangup on it: an SSH drop, a tmux
// session killed), ends every open dialog and box, the innermost first,
// from whatever depth of nested dialogs (RunDialog returns DID_CANCEL,
// MessageBox MBID_ERROR, from then on at once), asks the main window's
// handler to close (OnClose) and ends the message loop, so the exit
// routine runs once and the terminal is restored.
//
// The screen: a menu bar on the top row, the frame title under it, the
// outbound list, and the key hints on the bottom row.  Dialogs are
// centred; a dialog larger than the terminal scrolls.  Pop-up menus open
// inside the screen.  Texts of outside origin (the list's cells and title,
// list-box items, message texts) are shown as DisplayText makes them.
//
// Between events the message loop looks at the directory watch and the
// timers and, outside every dialog and command, calls the handler's
// OnDirectoryChanged and OnTimer.
#ifndef VNK_PLATFORM_TERMINAL_TERMINAL_UI_H_
#define VNK_PLATFORM_TERMINAL_TERMINAL_UI_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace vnk {

class TerminalUi final : public Ui {
 public:
  // REQUIRES: at most one TerminalUi exists at a time; stdin and stdout are
  // the terminal.
  TerminalUi();
  ~TerminalUi() override;
  TerminalUi(const TerminalUi&) = delete;
  TerminalUi& operator=(const TerminalUi&) = delete;

  int MessageBox(Window owner, const std::string& title, const std::string& text, uint32_t style,
                 int messageId) override;
  void Alarm() override;
  void Beep(int hertz, int milliseconds) override;
  bool ShowProgress(const std::string& text) override;
  bool HoldsProgress() const override;
  void EndProgress() override;
  ListView& List() override;
  int RunDialog(Window owner, const DialogTemplate& dialog, DialogProcedure& procedure) override;
  bool ChooseFiles(Window owner, const FileChooserOptions& options, std::vector<std::string>* paths) override;
  bool CreateHelp(const std::string& libraryPath, const std::string& title) override;
  int ShowHelp(HelpRequest request, int panel) override;
  void DestroyHelp() override;
  bool CreateMainWindow(const MenuTemplate& menu, const AcceleratorTable& accelerators,
                        MainWindowHandler& handler) override;
  bool MainWindowExists() const override;
  void SetFrameTitle(const std::string& title) override;
  WindowPos MaxFramePosition() override;
  void PlaceFrame(const WindowPos& pos) override;
  bool QueryFramePosition(WindowPos* pos) override;
  void SetCommandEnabled(int command, bool enabled) override;
  void ShowPopupMenu(const MenuTemplate& menu, int selectItem) override;
  void AddAccelerators(const AcceleratorTable& accelerators) override;
  void SetKeyHints(KeyHintLine line, const std::vector<KeyHint>& hints) override;
  void SetStatusLine(const std::string& text) override;
  void SetDirectoryWatch(DirectoryWatch* watch) override;
  void StartTimer(int id, int milliseconds) override;
  void StopTimer(int id) override;
  bool ModalOpen() const override;
  void RunMessageLoop() override;
  void PostQuit() override;
  void DestroyMainWindow() override;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_TERMINAL_TERMINAL_UI_H_
