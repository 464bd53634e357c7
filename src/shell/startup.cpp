#include "shell/startup.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "core/config_record.h"
#include "core/help.h"
#include "core/messages.h"
#include "platform/ui.h"
#include "program/program.h"
#include "program/reaction.h"
#include "program/scan_shown.h"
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
      ScanPlace place{program_.fs, dir_, own_};
      // The scan's progress is only noted here; the main thread shows it.
      place.progress = [this](size_t done, size_t total) {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        return !stop_.load(std::memory_order_relaxed);
      };
      ScanStatus status = ScanOutbound(place, &program_.outboundList);
      std::lock_guard<std::mutex> lock(mutex_);
      status_ = status;
      finished_ = true;
      finishedChanged_.notify_all();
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
    WaitShowingProgress();
    thread_.join();
    if (status_ == ScanStatus::kStopped) return;  // Alt+X, or the terminal went away
    const ScanPlace now = program_.OutboundPlace();
    if (now.dir == dir_ && now.ownAddress == own_)
      ShowScannedOutbound(program_, status_);
    else
      RescanOutbound(program_);
  }

 private:
  // Waits for the scan; while it lasts, its progress is on the screen
  // (from half a second on) and the operator can leave.
  void WaitShowingProgress() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool shown = false;
    while (!finishedChanged_.wait_for(lock, std::chrono::milliseconds(100),
                                      [this] { return finished_; })) {
      lock.unlock();
      shown = true;
      if (!program_.ui.ShowProgress(ScanProgressText(done_.load(std::memory_order_relaxed),
                                                     total_.load(std::memory_order_relaxed))))
        stop_.store(true, std::memory_order_relaxed);
      lock.lock();
    }
    lock.unlock();
    if (shown) program_.ui.EndProgress();
  }

  Program& program_;
  std::string dir_;
  NetAddress own_;
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;               // under mutex_
  ScanStatus status_ = ScanStatus::kEmpty;  // under mutex_ until finished_
  std::atomic<size_t> done_{0};
  std::atomic<size_t> total_{0};
  std::atomic<bool> stop_{false};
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
