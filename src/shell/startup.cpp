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
#include "core/network.h"
#include "operations/change_journal.h"
#include "operations/network_context.h"
#include "operations/temporaries.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "program/list_display.h"
#include "program/messages.h"
#include "program/networks.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "program/reaction.h"
#include "program/scan_shown.h"
#include "resources/menus.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "shell/main_window.h"
#include "ui/help.h"
#include "ui/operator_questions.h"
#include "ui/outcome_shown.h"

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
    // The outbound shown, of the network shown.
    const NetworkSet networks = LoadNetworks(program.profile);
    const std::vector<Network> every = NetworksOf(config, networks);
    const Network& shown = every[networks.current < every.size() ? networks.current : 0];
    dir_ = networks.current == 0 ? ConfigText(config.outboundDir) : shown.Shown();
    own_ = NetworkScanPlace(program.fs, shown, dir_).ownAddress;
    filter_ = config.fileFilter;
    // A merge or re-address a killed run left unfinished is finished or
    // undone before anything reads the outbound; what was done is told
    // once the list is shown.
    uint32_t minutes = DEFAULT_STALE_FLAG_MINUTES;
    (void)LoadStaleFlagMinutes(program.profile, &minutes);
    StaleFlagRules flags = program.FlagRules();
    flags.limitSeconds = int64_t(minutes) * 60;
    OperationContext context =
        NetworkOperationContext(program.fs, program.clock, shown, flags, nullptr);
    context.outboundDir = dir_;
    (void)RecoverUnfinished(context, &recovered_);
    hold_ = program.ui.HoldsProgress();
    // The scan's thread takes no signal: a hangup or a termination reaches
    // the main thread, whose loop ends the program.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    // Beside it, what killed rewrites left behind goes.
    sweep_ = std::thread([this, nodelistDir = ConfigText(config.nodelistDir)] {
      (void)SweepTemporaries(OperationContext{program_.fs, program_.clock, dir_, own_},
                             {nodelistDir});
    });
    thread_ = std::thread([this, flags, &view = program.ui.List()] {
      {
        std::unique_lock lock(mutex_);
        watchOn_.wait(lock, [this] { return watchSet_; });
      }
      ScanPlace place{program_.fs, dir_, own_};
      place.now = int64_t(program_.clock.Now());
      place.flags = flags;
      // The scan's progress is only noted here; the main thread shows it.
      place.progress = [this](size_t done, size_t total) {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        {
          // The first progress waits, when the backend holds it, until the
          // main thread has shown it.
          std::unique_lock lock(mutex_);
          if (hold_) {
            reported_ = true;
            finishedChanged_.notify_all();
            released_.wait(lock, [this] { return !hold_; });
          }
        }
        return !stop_.load(std::memory_order_relaxed);
      };
      const ScanStatus status = ScanOutbound(place, &program_.outboundList);
      if (status == ScanStatus::kListed) {
        rows_ = PrepareOutboundRows(program_.outboundList, filter_);
        view.MeasurePrepared(&rows_.prepared());
      }
      std::lock_guard lock(mutex_);
      status_ = status;
      finished_ = true;
      finishedChanged_.notify_all();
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
    if (sweep_.joinable()) sweep_.join();
    if (!thread_.joinable()) return;
    {
      // Never shown (the main window failed): a held scan is let go.
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    released_.notify_all();
    thread_.join();
  }
  FirstScan(const FirstScan&) = delete;
  FirstScan& operator=(const FirstScan&) = delete;

  // Shows the outbound: the scan made early when it read the place the
  // configuration now names (its rows when the filter is the same too),
  // else a scan now.
  void Show() {
    if (!thread_.joinable()) {
      (void)RecoverUnfinished(OperationsOf(program_), &recovered_);
      (void)SweepTemporaries(OperationsOf(program_), {program_.NodelistDir()});
      RescanOutbound(program_);
      ShowOutcome(program_, recovered_);
      return;
    }
    WaitShowingProgress();
    thread_.join();
    if (status_ == ScanStatus::kStopped) return;  // Alt+X, or the terminal went away
    const ScanPlace now = program_.OutboundPlace();
    if (now.dir != dir_ || !(now.ownAddress == own_)) {
      (void)RecoverUnfinished(OperationsOf(program_), &recovered_);
      RescanOutbound(program_);
    } else if (program_.config.fileFilter == filter_ && status_ == ScanStatus::kListed) {
      ShowScannedOutbound(program_, status_, &rows_);
    } else {
      ShowScannedOutbound(program_, status_);
    }
    ShowOutcome(program_, recovered_);
  }

 private:
  // Waits for the scan; while it lasts, its progress is on the screen
  // (from half a second on) and the operator can leave.
  void WaitShowingProgress() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool shown = false;
    for (;;) {
      if (hold_) {
        finishedChanged_.wait(lock, [this] { return finished_ || reported_; });
      } else if (finishedChanged_.wait_for(lock, std::chrono::milliseconds(100),
                                           [this] { return finished_; })) {
        break;
      }
      if (finished_) break;
      lock.unlock();
      shown = true;
      if (!program_.ui.ShowProgress(ScanProgressText(done_.load(std::memory_order_relaxed),
                                                     total_.load(std::memory_order_relaxed))))
        stop_.store(true, std::memory_order_relaxed);
      lock.lock();
      if (hold_) {
        hold_ = false;
        released_.notify_all();
      }
    }
    lock.unlock();
    if (shown) program_.ui.EndProgress();
  }

  Program& program_;
  // What finishing an earlier run's change did, to be told.
  Outcome recovered_;
  std::string dir_;
  NetAddress own_;
  uint32_t filter_ = 0;
  OutboundRows rows_;
  std::mutex mutex_;
  std::condition_variable watchOn_;
  bool watchSet_ = false;                   // under mutex_
  std::condition_variable finishedChanged_;
  bool finished_ = false;                   // under mutex_
  // The backend holds the first progress (Ui::HoldsProgress): the scan
  // waits there (released_) until the main thread has shown it.
  bool hold_ = false;                       // under mutex_
  bool reported_ = false;                   // under mutex_
  std::condition_variable released_;
  ScanStatus status_ = ScanStatus::kEmpty;  // under mutex_ until finished_
  std::atomic<size_t> done_{0};
  std::atomic<size_t> total_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::thread sweep_;
};

}  // namespace

int RunProgram(Program& program, const StartOptions& options) {
  // The operations' questions are the operator's boxes.
  OperatorQuestions questions(program);
  struct Asking {
    Program& program;
    ~Asking() { program.questions = nullptr; }
  } asking{program};
  program.questions = &questions;
  ExitRoutine exitRoutine(program);
  const char* title = LoadStringResource(IDS_WINDOW_TITLE);
  const MenuTemplate* menu = FindMenu(ID_RESOURCE);
  const AcceleratorTable* keys = FindAccelerators(ID_RESOURCE);
  if (title == nullptr || LoadStringResource(IDS_CLASS_NAME) == nullptr || menu == nullptr ||
      keys == nullptr) {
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
  program.ui.SetFrameTitle(FrameTitle(program));
  InitHelp(program);
  firstScan.Show();
  program.ui.RunMessageLoop();
  exitRoutine.Run();
  return 0;
}

}  // namespace vnk
