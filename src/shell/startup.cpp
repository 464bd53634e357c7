#include "shell/startup.h"

#include <pthread.h>

#include <csignal>
#include <string>
#include <thread>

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

namespace {

// The first scan, started before the main window is made, over the
// outbound and own address of the VNK.INI there is (none on a first run).
// The main window's making does not touch the outbound list; the scan
// touches nothing else of the program.
class FirstScan {
 public:
  FirstScan(Program& program, bool start) : program_(program) {
    ConfigRecord config;
    if (!start || !LoadConfig(program.profile, &config)) return;
    dir_ = ConfigText(config.outboundDir);
    own_ = config.ownAddress;
    WatchOutbound(program, dir_);
    // The scan's thread takes no signal: a hangup or a termination reaches
    // the main thread, whose loop ends the program.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([this] {
      status_ = ScanOutbound(ScanPlace{program_.fs, dir_, own_}, &program_.outboundList);
    });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~FirstScan() {
    if (thread_.joinable()) thread_.join();
  }
  FirstScan(const FirstScan&) = delete;
  FirstScan& operator=(const FirstScan&) = delete;

  // Shows the outbound: the scan made early when it read the place the
  // configuration now names, else a scan now.
  void Show() {
    if (!thread_.joinable()) {
      RescanOutbound(program_);
      return;
    }
    thread_.join();
    const ScanPlace now = program_.OutboundPlace();
    if (now.dir == dir_ && now.ownAddress == own_)
      ShowScannedOutbound(program_, status_);
    else
      RescanOutbound(program_);
  }

 private:
  Program& program_;
  std::string dir_;
  NetAddress own_;
  ScanStatus status_ = ScanStatus::kEmpty;
  std::thread thread_;
};

}  // namespace

int RunProgram(Program& program, const StartOptions& options) {
  ExitRoutine exitRoutine(program);
  const char* title = LoadStringResource(IDS_WINDOW_TITLE);
  const MenuTemplate* menu = FindMenu(ID_RESOURCE);
  const AcceleratorTable* keys = FindAccelerators(ID_RESOURCE);
  if (title == nullptr || LoadStringResource(IDS_CLASS_NAME) == nullptr || menu == nullptr ||
      keys == nullptr || FindMenu(ID_POPUP_MENU) == nullptr) {
    ShowMessage(program, HWND_DESKTOP, nullptr, MSG_INIT_FAILED, MB_OK | MB_ERROR);
    return 1;
  }

  FirstScan firstScan(program, options.scanWhileStarting);
  MainWindow window(program);
  if (!program.ui.CreateMainWindow(*menu, *keys, window)) {
    if (!window.firstRunCancelled())
      ShowMessage(program, HWND_DESKTOP, nullptr, MSG_CREATE_WINDOW_FAILED, MB_OK | MB_ERROR);
    return 1;
  }
  program.ui.SetFrameTitle(title);
  InitHelp(program);
  firstScan.Show();
  program.ui.RunMessageLoop();
  exitRoutine.Run();
  return 0;
}

}  // namespace vnk
