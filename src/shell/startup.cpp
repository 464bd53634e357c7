#include "shell/startup.h"

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "core/config_record.h"
#include "core/help.h"
#include "core/messages.h"
#include "outbound/list_display.h"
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
// outbound, own address and filter of the VNK.INI there is (none on a first
// run).  The main window's making does not touch the outbound list; the
// scan touches nothing else of the program.  Its thread also makes the
// rows of the display pass and has the list view measure them (which reads
// the records only), so that after it ends the rows only go into the view.
//
// The thread starts while the watch is set (which takes a while on a large
// directory: the kernel marks every name of it), and reads the directory
// only once the watch is on.
class FirstScan {
 public:
  FirstScan(Program& program, bool start) : program_(program) {
    ConfigRecord config;
    if (!start || !LoadConfig(program.profile, &config)) return;
    dir_ = ConfigText(config.outboundDir);
    own_ = config.ownAddress;
    filter_ = config.fileFilter;
    // The scan's thread takes no signal: a hangup or a termination reaches
    // the main thread, whose loop ends the program.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([this, &view = program.ui.List()] {
      {
        std::unique_lock lock(mutex_);
        watchOn_.wait(lock, [this] { return watchSet_; });
      }
      status_ = ScanOutbound(ScanPlace{program_.fs, dir_, own_}, &program_.outboundList);
      if (status_ != ScanStatus::kListed) return;
      rows_ = PrepareOutboundRows(program_.outboundList, filter_);
      view.MeasurePrepared(&rows_.rows);
    });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    WatchOutbound(program, dir_);
    {
      std::lock_guard lock(mutex_);
      watchSet_ = true;
    }
    watchOn_.notify_one();
  }
  ~FirstScan() {
    if (thread_.joinable()) thread_.join();
  }
  FirstScan(const FirstScan&) = delete;
  FirstScan& operator=(const FirstScan&) = delete;

  // Shows the outbound: the scan made early when it read the place the
  // configuration now names (its rows when the filter is the same too),
  // else a scan now.
  void Show() {
    if (!thread_.joinable()) {
      RescanOutbound(program_);
      return;
    }
    thread_.join();
    const ScanPlace now = program_.OutboundPlace();
    if (now.dir != dir_ || !(now.ownAddress == own_))
      RescanOutbound(program_);
    else if (program_.config.fileFilter == filter_ && status_ == ScanStatus::kListed)
      ShowScannedOutbound(program_, status_, &rows_);
    else
      ShowScannedOutbound(program_, status_);
  }

 private:
  Program& program_;
  std::string dir_;
  NetAddress own_;
  uint32_t filter_ = 0;
  ScanStatus status_ = ScanStatus::kEmpty;
  OutboundRows rows_;
  std::mutex mutex_;
  std::condition_variable watchOn_;
  bool watchSet_ = false;  // under mutex_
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
