#include "shell/startup.h"

#include "core/config_record.h"
#include "core/help.h"
#include "core/messages.h"
#include "platform/ui.h"
#include "program/program.h"
#include "program/reaction.h"
#include "resources/menus.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "shell/main_window.h"

namespace vnk {

void ExitRoutine::Run() {
  if (done_) return;
  done_ = true;
  Program& p = program_;
  WindowPos pos;
  if (p.ui.QueryFramePosition(&pos)) {
    FsStatus saved =
        SaveWindowPosition(p.profile, &p.config, pos, p.firstRun, &p.windowPositionChanged);
    if (!saved) ReportSaveFailure(p, saved);
  }
  DestroyHelp(p);
  if (p.ui.MainWindowExists()) p.ui.DestroyMainWindow();
}

int RunProgram(Program& program) {
  ExitRoutine exitRoutine(program);
  const char* title = LoadStringResource(IDS_WINDOW_TITLE);
  const MenuTemplate* menu = FindMenu(ID_RESOURCE);
  const AcceleratorTable* keys = FindAccelerators(ID_RESOURCE);
  if (title == nullptr || LoadStringResource(IDS_CLASS_NAME) == nullptr || menu == nullptr ||
      keys == nullptr || FindMenu(ID_POPUP_MENU) == nullptr) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_INIT_FAILED, MB_OK | MB_ERROR);
    return 1;
  }

  MainWindow window(program);
  if (!program.ui.CreateMainWindow(*menu, *keys, window)) {
    if (!window.firstRunCancelled())
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_CREATE_WINDOW_FAILED, MB_OK | MB_ERROR);
    return 1;
  }
  program.ui.SetFrameTitle(title);
  InitHelp(program);
  RescanOutbound(program);
  program.ui.RunMessageLoop();
  exitRoutine.Run();
  return 0;
}

}  // namespace vnk
