/*
 * Runs the program from the resource check to the exit code: the window is created, help is set up
 * and the outbound scanned before the message loop starts. Once window creation has been tried,
 * both ways out go through ExitRoutine.
 */
#include "shell/program.h"

#include "outbound/scan.h"
#include "platform/platform.h"
#include "resources/menus.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/help.h"
#include "shell/main_window.h"
#include "core/messages.h"

namespace vnk {

namespace {
bool exitRoutineDone = false;
}

void ExitRoutine() {
  if (exitRoutineDone) return;
  // Set before the work starts, so a second call, even one made during the clean-up, does nothing.
  exitRoutineDone = true;
  WindowPos pos;
  // The position has to be read while the frame still exists, hence before DestroyMainWindow.
  if (UI().QueryFramePosition(&pos)) SaveWindowPosition(&config, pos);
  DestroyHelp();
  if (UI().MainWindowExists()) UI().DestroyMainWindow();
}

int RunProgram() {
  // Lets the clean-up run again if RunProgram is called more than once.
  exitRoutineDone = false;
  const char* title = LoadStringResource(IDS_WINDOW_TITLE);
  const MenuTemplate* menu = FindMenu(ID_RESOURCE);
  const AcceleratorTable* keys = FindAccelerators(ID_RESOURCE);
  if (title == nullptr || LoadStringResource(IDS_CLASS_NAME) == nullptr || menu == nullptr ||
      keys == nullptr) {
    ShowMessage(HWND_DESKTOP, nullptr, MSG_INIT_FAILED, MB_OK | MB_ERROR);
    return 1;
  }

  MainWindow window;
  if (!UI().CreateMainWindow(*menu, *keys, window)) {
    if (!window.firstRunCancelled())
      ShowMessage(HWND_DESKTOP, nullptr, MSG_CREATE_WINDOW_FAILED, MB_OK | MB_ERROR);
    ExitRoutine();
    return 1;
  }
  UI().SetFrameTitle(title);
  InitHelp();
  ScanOutbound();
  UI().RunMessageLoop();
  ExitRoutine();
  return 0;
}

}  // namespace vnk
