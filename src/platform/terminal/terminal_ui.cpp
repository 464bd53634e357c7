#include "platform/terminal/terminal_ui.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

#include "platform/directory_watch.h"
#include "platform/help_library.h"
#include "platform/terminal/list_view.h"
#include "platform/terminal/session.h"

namespace vnk {

namespace {

using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FSize;
using finalcut::FString;
using terminal::Session;

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnTerminationSignal(int sig) { g_signal = sig; }

void InstallSignalHandlers(bool hangupIgnored) {
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGTERM, &sa, nullptr);
  // Started with hangups ignored (nohup): they stay ignored; the end of the
  // terminal still ends the program.
  if (hangupIgnored) sa.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &sa, nullptr);
}

// True when the program was started with SIGHUP ignored.
bool HangupIgnoredAtStart() {
  struct sigaction old {};
  return sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// The key FINAL CUT reports for Alt with a character.
FKey MetaKey(char c) { return FKey(0x020000E0u + static_cast<unsigned char>(c)); }

// The key FINAL CUT reports for an accelerator; FKey::None for one it has
// no key for.
FKey KeyOf(const Accelerator& a) {
  switch (a.kind) {
    case AcceleratorKind::kAlt:
      return MetaKey(a.key);
    case AcceleratorKind::kPlain:
      return FKey(static_cast<unsigned char>(a.key));
    case AcceleratorKind::kFunction:
      if (a.key >= 1 && a.key <= 10) return FKey(uInt32(FKey::F0) + uInt32(a.key));
      if (a.key == 11) return FKey::F11;
      if (a.key == 12) return FKey::F12;
      return FKey::None;
    case AcceleratorKind::kInsert:
      return FKey::Insert;
  }
  return FKey::None;
}

// True when the terminal is gone: the other end of the line hung up, or
// reading it gives end-of-file (a readable terminal with nothing to read).
bool TerminalGone() {
  struct pollfd p {};
  p.fd = STDIN_FILENO;
  p.events = POLLIN;
  if (poll(&p, 1, 0) <= 0) return false;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((p.revents & POLLIN) == 0) return false;
  int pending = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0;
}

// True when the descriptor has something to read.
bool Readable(int fd) {
  if (fd < 0) return false;
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLIN;
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// Home and End arrive in two forms whatever the terminal description says:
// "ESC[1~" and "ESC[4~" (tmux, screen, the Linux console, PuTTY by default,
// also under TERM=xterm-256color) and "ESC[H" / "ESC[F" or "ESC OH" /
// "ESC OF" (xterm).  The toolkit knows only the form of the terminfo entry
// of TERM, so both are added to its key table once it has read that entry;
// a form the entry gives to Find or Select (vt220, rxvt) means Home or End
// here, as those keys do nothing else in Vornak.
void AcceptHomeEndForms() {
  struct Form {
    FKey key;
    const char* sequence;
  };
  static constexpr Form kForms[] = {
      {FKey::Home, "\033[1~"}, {FKey::End, "\033[4~"}, {FKey::Home, "\033[7~"},
      {FKey::End, "\033[8~"},  {FKey::Home, "\033[H"}, {FKey::End, "\033[F"},
      {FKey::Home, "\033OH"},  {FKey::End, "\033OF"},
  };
  auto& table = finalcut::FKeyMap::getKeyCapMap();
  bool changed = false;
  for (const Form& form : kForms) {
    auto known = std::find_if(table.begin(), table.end(), [&](const auto& entry) {
      return entry.length > 0 && entry.string != nullptr &&
             std::strcmp(entry.string, form.sequence) == 0;
    });
    if (known != table.end()) {
      if (known->num == FKey::Find || known->num == FKey::Select) {
        known->num = form.key;
        changed = true;
      }
      continue;
    }
    // The table's used entries come first; a new one goes behind them.
    auto unused = std::find_if(table.begin(), table.end(),
                               [](const auto& entry) { return entry.length == 0; });
    if (unused == table.end()) break;
    unused->num = form.key;
    unused->string = form.sequence;
    unused->length = std::strlen(form.sequence);
    changed = true;
  }
  if (changed) finalcut::FKeyboard::getInstance().setTermcapMap();
}

// The current item of a list without the focus is drawn in the toolkit's
// theme exactly as a push button that has the focus (light grey on blue):
// in a dialog with a list the operator sees two controls that look
// focused.  It gets colours of its own, black on cyan (blue on cyan when
// it is also selected), so that only the control with the focus is drawn
// on blue.
void MarkCurrentItemsWithoutFocus() {
  const auto& theme = finalcut::FWidget::getColorTheme();
  if (!theme) return;
  theme->current_element_fg = finalcut::FColor::Black;
  theme->current_element_bg = finalcut::FColor::Cyan;
  theme->selected_current_element_fg = finalcut::FColor::Blue;
  theme->selected_current_element_bg = finalcut::FColor::Cyan;
}

using TimerClock = std::chrono::steady_clock;

// A menu text split into its label and the accelerator text after "\t".
struct MenuText {
  std::string label;
  std::string accel;
};

MenuText SplitMenuText(const char* text) {
  std::string t = text ? text : "";
  size_t tab = t.find('\t');
  if (tab == std::string::npos) return {t, ""};
  return {t.substr(0, tab), t.substr(tab + 1)};
}

size_t LabelWidth(const std::string& label) {
  size_t n = terminal::TextWidth(label);
  return label.find('~') != std::string::npos ? n - 1 : n;
}

}  // namespace

// ---- The parts of the main window ----------------------------------------------

class TerminalUi::Impl {
 public:
  class App;
  class Frame;
  class HintBar;
  class StatusBar;
  class Menu;

  Impl();
  ~Impl();
  void Teardown();

  void EnsureScreen();
  void Idle();
  void Queue(std::function<void()> task) { tasks_.push_back(std::move(task)); }
  void QueueCommand(int id);
  void FrameKey(finalcut::FKeyEvent* ev);
  void MenuHelp(const finalcut::FMenuItem* item);
  void ModalChanged(bool open);
  void Layout();
  void BuildMenuBar(const MenuTemplate& menu);
  void BuildItems(const MenuTemplate& menu, size_t* i, finalcut::FWidget* parent, bool popup);
  int IdOf(const finalcut::FMenuItem* item) const;
  void CloseMenus();
  bool OpenSubmenu(int id);
  void Terminate();
  void PollServices();
  FSize TerminalSize() const;

  std::unique_ptr<App> app_;
  Frame* frame_ = nullptr;
  terminal::RecordList* list_ = nullptr;
  HintBar* hints_ = nullptr;
  StatusBar* status_ = nullptr;  // shown once the program has set a status line
  finalcut::FMenuBar* menuBar_ = nullptr;
  std::vector<finalcut::FWidget*> topItems_;
  finalcut::FWidget::FAcceleratorList stashedAccels_;
  std::vector<Menu*> menus_;  // every menu of the bar, to close them
  Menu* popup_ = nullptr;
  std::map<const finalcut::FMenuItem*, int> itemIds_;
  std::multimap<int, finalcut::FMenuItem*> itemsById_;
  std::map<int, bool> enabled_;
  std::map<FKey, int> accelerators_;
  MainWindowHandler* handler_ = nullptr;
  std::deque<std::function<void()>> tasks_;
  DirectoryWatch* watch_ = nullptr;
  bool watchReported_ = false;  // OnDirectoryChanged queued, not yet delivered
  std::map<int, TimerClock::time_point> timers_;
  HelpLibrary help_;
  bool helpLoaded_ = false;
  std::string helpTitle_;
  std::string frameTitle_;
  uint32_t placedFlags_ = SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE;
  bool screenUp_ = false;
  bool mainWindow_ = false;
  bool quit_ = false;
  bool inLoop_ = false;
  bool dispatching_ = false;
  bool closeSent_ = false;
  bool inLayout_ = false;
  bool statusSet_ = false;  // the program has set a status line
  // Taken before the toolkit installs its own handlers.
  bool hangupIgnored_ = HangupIgnoredAtStart();
};

// The application object: runs the backend's deferred work between events.
class TerminalUi::Impl::App final : public finalcut::FApplication {
 public:
  App(Impl* impl, int argc, char** argv) : finalcut::FApplication(argc, argv), impl_(impl) {}

 protected:
  void processExternalUserEvent() override { impl_->Idle(); }

 private:
  Impl* impl_;
};

// The main window: the frame title on its top row, the list below it.  It
// cannot be moved, resized or closed by the toolkit.
class TerminalUi::Impl::Frame final : public finalcut::FDialog {
 public:
  Frame(Impl* impl, finalcut::FWidget* parent) : finalcut::FDialog(parent), impl_(impl) {
    setBorder(false);
    setTitlebarButtonVisibility(false);
    setResizeable(false);
    setMinimizable(false);
    setShadow(false);
  }
  // Brings the screen up to date at once, while the message loop waits.
  void ShowNow() {
    redraw();
    forceTerminalUpdate();
  }

 protected:
  void onKeyPress(finalcut::FKeyEvent* ev) override { impl_->FrameKey(ev); }
  void onMouseDown(finalcut::FMouseEvent*) override {}
  void onMouseUp(finalcut::FMouseEvent*) override {}
  void onMouseMove(finalcut::FMouseEvent*) override {}
  void onMouseDoubleClick(finalcut::FMouseEvent*) override {}
  void onClose(finalcut::FCloseEvent* ev) override {
    ev->ignore();
    if (impl_->handler_) impl_->Queue([this] { impl_->handler_->OnClose(); });
  }
  void adjustSize() override {
    finalcut::FDialog::adjustSize();
    impl_->Layout();
  }

 private:
  Impl* impl_;
};

// The bottom row of the main window: the key hints, fitted to its width.
class TerminalUi::Impl::HintBar final : public finalcut::FWidget {
 public:
  explicit HintBar(finalcut::FWidget* parent) : finalcut::FWidget(parent) { unsetFocusable(); }

  void SetHints(std::vector<KeyHint> hints) {
    hints_ = std::move(hints);
    if (isShown()) redraw();
  }

 protected:
  void draw() override {
    const auto& wc = getColorTheme();
    const std::size_t width = getWidth();
    // Appended: " " + std::string gives GCC 12 a false -Wrestrict (GCC bug 105651).
    std::string text(1, ' ');
    text += FitKeyHints(hints_, width > 2 ? width - 2 : 0);
    FString line = terminal::ToF(text);
    if (line.getLength() < width) line += FString(width - line.getLength(), L' ');
    setColor(wc->menu_active_fg, wc->menu_active_bg);
    if (terminal::Monochrome()) setReverse(true);
    print() << FPoint{1, 1} << line;
    if (terminal::Monochrome()) setReverse(false);
  }

 private:
  std::vector<KeyHint> hints_;
};

// The row above the key hints: the status line the program sets, cut to
// the width.
class TerminalUi::Impl::StatusBar final : public finalcut::FWidget {
 public:
  explicit StatusBar(finalcut::FWidget* parent) : finalcut::FWidget(parent) {
    unsetFocusable();
    hide();
  }

  void SetText(const std::string& text) {
    text_ = text;
    if (isShown()) redraw();
  }

 protected:
  void draw() override {
    const auto& wc = getColorTheme();
    const std::size_t width = getWidth();
    std::string text(1, ' ');
    text += text_;
    FString line = terminal::ToShown(text);
    if (finalcut::getColumnWidth(line) > width)
      line = finalcut::getColumnSubString(line, 1, width);
    const std::size_t used = finalcut::getColumnWidth(line);
    if (used < width) line += FString(width - used, L' ');
    setColor(wc->dialog_fg, wc->dialog_bg);
    print() << FPoint{1, 1} << line;
  }

 private:
  std::string text_;
};

// A drop-down or pop-up menu: F1 on a highlighted item asks for its help.
class TerminalUi::Impl::Menu final : public finalcut::FMenu {
 public:
  Menu(Impl* impl, const finalcut::FString& text, finalcut::FWidget* parent)
      : finalcut::FMenu(finalcut::FString(text), parent), impl_(impl) {}

  void onKeyPress(finalcut::FKeyEvent* ev) override {
    if (ev->key() == FKey::F1) {
      ev->accept();
      impl_->MenuHelp(getSelectedItem());
      return;
    }
    finalcut::FMenu::onKeyPress(ev);
  }

 private:
  Impl* impl_;
};

TerminalUi::Impl::Impl() {
  // The toolkit is given no argument of the program's, only its own start
  // options: no terminal detection (TERM and its terminfo entry tell
  // enough) and no requests for the terminal's font and title.  FINAL CUT
  // 0.8.0 still sends ENQ at its first screen and waits 150 ms for an
  // answerback that tmux, screen and most emulators never give, whatever
  // the options say (FTermDetection::detect turns its detection back on),
  // then asks for the secondary device attributes, which tmux answers at
  // once and a terminal that does not answer makes it wait 600 ms for.
  // Start-up scans the outbound meanwhile (shell/startup.cpp).
  static char name[] = "vornak";
  static char noDetection[] = "--no-terminal-detection";
  static char noDataRequest[] = "--no-terminal-data-request";
  static char* argv[] = {name, noDetection, noDataRequest, nullptr};
  app_ = std::make_unique<App>(this, 3, argv);
  frame_ = new Frame(this, app_.get());
  finalcut::FWidget::setMainWidget(frame_);
  list_ = new terminal::RecordList(frame_);
  hints_ = new HintBar(frame_);
  status_ = new StatusBar(frame_);
  list_->notify = [this](int notify, ListRecord* record) {
    Queue([this, notify, record] {
      if (handler_) handler_->OnControl(notify, record);
    });
  };
  list_->headingClicked = [this](int column) {
    Queue([this, column] {
      if (handler_) handler_->OnColumnClick(column);
    });
  };

  Session& s = Session::Get();
  s.app = app_.get();
  s.owner = frame_;
  s.modalChanged = [this](bool open) { ModalChanged(open); };
  s.mainReactivated = [this] {
    if (!mainWindow_ || !screenUp_) return;
    finalcut::FWindow::setActiveWindow(frame_);
    if (list_->IsVisible()) {
      if (list_->hasFocus()) list_->unsetFocus();
      list_->setFocus();
    }
    frame_->redraw();
  };
}

TerminalUi::Impl::~Impl() { Teardown(); }

void TerminalUi::Impl::Teardown() {
  if (!app_) return;
  Session& s = Session::Get();
  s.modalChanged = nullptr;
  s.mainReactivated = nullptr;
  s.owner = nullptr;
  s.app = nullptr;
  // The records may be gone already.
  list_->Forget();
  // A menu's own item is a member that its parent also lists as a child:
  // menus go first, the innermost first, before their parents delete them.
  delete popup_;
  popup_ = nullptr;
  for (auto it = menus_.rbegin(); it != menus_.rend(); ++it) delete *it;
  menus_.clear();
  // The frame and everything still in it (an open dialog when the process
  // exits from inside one) go with the application object, which restores
  // the terminal.
  app_.reset();
}

namespace {
TerminalUi::Impl* g_live = nullptr;

// exit() from inside a dialog (a first run cancelled) ends the process with
// the toolkit still running: the terminal is restored, and the widgets,
// still in the middle of their events, are left to the process's end.
extern "C" void RestoreTerminalAtExit() {
  if (g_live && g_live->screenUp_) {
    finalcut::FVTerm::getFOutput()->finishTerminal();
    g_live->screenUp_ = false;
  }
}
}  // namespace

FSize TerminalUi::Impl::TerminalSize() const {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    return FSize{ws.ws_col, ws.ws_row};
  if (screenUp_) return FSize{frame_->getDesktopWidth(), frame_->getDesktopHeight()};
  return FSize{80, 24};
}

extern "C" void RestoreTerminalAtExit();

void TerminalUi::Impl::EnsureScreen() {
  if (screenUp_) return;
  screenUp_ = true;
  frame_->setText(terminal::ToF(frameTitle_));
  Layout();
  frame_->show();
  if (statusSet_) status_->show();
  // The toolkit has read the terminal's description and chosen its colour
  // theme on the first show.
  AcceptHomeEndForms();
  MarkCurrentItemsWithoutFocus();
  // The toolkit sets up the terminal on the first show and installs its
  // own handlers then; a termination must end the loop instead.
  InstallSignalHandlers(hangupIgnored_);
  // Registered after the toolkit's own objects exist, so that it runs
  // before they go.
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RestoreTerminalAtExit);
  }
}

void TerminalUi::Impl::Layout() {
  if (frame_ == nullptr || list_ == nullptr || inLayout_) return;  // still being built
  inLayout_ = true;
  // Window positions count from the root's client area, below the menu bar.
  FSize size{app_->getClientWidth(), app_->getClientHeight()};
  if (size.getWidth() == 0 || size.getHeight() == 0) size = TerminalSize();
  frame_->setGeometry(FPoint{1, 1}, size, false);
  // The frame title takes the frame's first row, the key hints its last,
  // the status line (once there is one) the row above them.
  const std::size_t height = size.getHeight();
  const bool status = status_ != nullptr && statusSet_ && height > 3;
  const std::size_t below = status ? 3 : 2;
  list_->setGeometry(FPoint{1, 1}, FSize{size.getWidth(), height > below ? height - below : 1},
                     false);
  if (hints_ != nullptr)
    hints_->setGeometry(FPoint{1, int(height > 2 ? height - 1 : 2)}, FSize{size.getWidth(), 1}, false);
  if (status) {
    status_->setGeometry(FPoint{1, int(height - 2)}, FSize{size.getWidth(), 1}, false);
    if (!status_->isShown() && frame_->isShown()) status_->show();
  }
  inLayout_ = false;
}

void TerminalUi::Impl::Terminate() {
  // Only the innermost modal loop can end now; the one it runs in ends
  // from its own loop, on its next turn here.
  auto& open = terminal::ModalDialog::Open();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if ((*it)->isShown()) {
      (*it)->Terminate();
      return;
    }
  }
  if (popup_ && popup_->isShown()) CloseMenus();
}

void TerminalUi::Impl::PollServices() {
  // The watch and the timers report to the handler between commands only:
  // their tasks wait for the loop of the main window.
  if (watch_ != nullptr && !watchReported_ && Readable(watch_->Descriptor())) {
    watchReported_ = true;
    Queue([this] {
      watchReported_ = false;
      if (handler_ && mainWindow_) handler_->OnDirectoryChanged();
    });
  }
  if (timers_.empty()) return;
  const auto now = TimerClock::now();
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second > now) {
      ++it;
      continue;
    }
    const int id = it->first;
    it = timers_.erase(it);
    Queue([this, id] {
      if (handler_ && mainWindow_) handler_->OnTimer(id);
    });
  }
}

void TerminalUi::Impl::Idle() {
  Session& s = Session::Get();
  if (!s.terminalGone && TerminalGone()) {
    // The terminal hung up (an SSH drop, a closed tmux session): the same
    // end as a hangup signal, with nothing left to draw on.
    s.terminalGone = true;
    g_signal = SIGHUP;
  }
  if (g_signal != 0) {
    s.terminating = true;
    Terminate();
  }
  if (!s.terminating) PollServices();
  if (s.modalDepth > 0 || dispatching_) return;
  if (s.terminating) {
    tasks_.clear();
    if (!closeSent_) {
      closeSent_ = true;
      dispatching_ = true;
      if (handler_ && mainWindow_) handler_->OnClose();
      dispatching_ = false;
    }
    quit_ = true;
    if (inLoop_) app_->exitLoop();
    return;
  }
  while (!tasks_.empty() && s.modalDepth == 0 && !quit_) {
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    dispatching_ = true;
    task();
    dispatching_ = false;
    if (Session::Get().terminating) break;
  }
}

void TerminalUi::Impl::QueueCommand(int id) {
  Queue([this, id] {
    if (handler_ && mainWindow_) handler_->OnCommand(id);
  });
}

void TerminalUi::Impl::FrameKey(finalcut::FKeyEvent* ev) {
  if (Session::Get().modalDepth > 0 || finalcut::FWidget::getOpenMenu() != nullptr) return;
  const FKey key = ev->key();
  if (key == FKey::F1) {
    ev->accept();
    int item = 0;
    if (menuBar_ && menuBar_->hasSelectedItem()) item = IdOf(menuBar_->getSelectedItem());
    Queue([this, item] {
      if (handler_) handler_->OnHelp(item);
    });
    return;
  }
  auto it = accelerators_.find(key);
  if (it == accelerators_.end()) return;
  // Alt+1..9 never reach the toolkit's window switching: they are ours.
  ev->accept();
  auto en = enabled_.find(it->second);
  if (en != enabled_.end() && !en->second) return;
  if (OpenSubmenu(it->second)) return;
  QueueCommand(it->second);
}

// An accelerator bound to a submenu of the menu bar opens it, with the
// menus it lies in, as its mnemonics typed one after the other would.
bool TerminalUi::Impl::OpenSubmenu(int id) {
  if (menuBar_ == nullptr) return false;
  finalcut::FMenuItem* item = nullptr;
  auto range = itemsById_.equal_range(id);
  for (auto i = range.first; i != range.second; ++i)
    if (i->second->hasMenu()) item = i->second;
  if (item == nullptr) return false;
  // The items from the menu bar down to this one.
  std::vector<finalcut::FMenuItem*> path;
  for (;;) {
    path.insert(path.begin(), item);
    finalcut::FWidget* parent = item->getParentWidget();
    if (parent == menuBar_) break;
    auto menu = dynamic_cast<finalcut::FMenu*>(parent);
    if (menu == nullptr || menu->getItem() == nullptr) return false;
    item = menu->getItem();
  }
  for (const finalcut::FMenuItem* step : path)
    if (!step->isEnabled() || !step->hasHotkey()) return false;
  finalcut::FAccelEvent open(finalcut::Event::Accelerator, finalcut::FWidget::getFocusWidget());
  finalcut::FApplication::sendEvent(path.front(), &open);
  for (size_t i = 1; i < path.size(); ++i) {
    finalcut::FKeyEvent key(finalcut::Event::KeyPress, path[i]->getHotkey());
    finalcut::FApplication::sendEvent(path[i - 1]->getMenu(), &key);
  }
  return true;
}

void TerminalUi::Impl::MenuHelp(const finalcut::FMenuItem* item) {
  int id = IdOf(item);
  CloseMenus();
  Queue([this, id] {
    if (handler_) handler_->OnHelp(id);
  });
}

void TerminalUi::Impl::CloseMenus() {
  for (Menu* m : menus_)
    if (m->isShown()) m->hide();
  if (popup_ && popup_->isShown()) popup_->hide();
  finalcut::FWidget::setOpenMenu(nullptr);
  if (menuBar_) {
    menuBar_->resetMenu();
    menuBar_->redraw();
  }
  if (list_->IsVisible()) list_->setFocus();
  frame_->redraw();
}

int TerminalUi::Impl::IdOf(const finalcut::FMenuItem* item) const {
  auto it = itemIds_.find(item);
  return it == itemIds_.end() ? 0 : it->second;
}

void TerminalUi::Impl::ModalChanged(bool open) {
  // The menu bar's mnemonics would still open its menus: lock its items.
  // The menu bar's mnemonics (kept with the root widget) would still open
  // its menus: they are taken away while a modal window is open.
  auto& list = app_->setAcceleratorList();
  if (open) {
    stashedAccels_.clear();
    for (auto it = list.begin(); it != list.end();) {
      if (std::find(topItems_.begin(), topItems_.end(), it->object) != topItems_.end()) {
        stashedAccels_.push_back(*it);
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  } else {
    list.insert(list.end(), stashedAccels_.begin(), stashedAccels_.end());
    stashedAccels_.clear();
  }
  if (!open && quit_ && inLoop_) app_->exitLoop();
}

void TerminalUi::Impl::BuildItems(const MenuTemplate& menu, size_t* i, finalcut::FWidget* parent,
                                  bool popup) {
  // The items of one menu, up to its kEnd; accelerator texts right-aligned.
  size_t labelWidth = 0;
  size_t accelWidth = 0;
  int depth = 0;
  for (size_t j = *i; j < menu.count; ++j) {
    const MenuItem& it = menu.items[j];
    if (it.kind == MenuItemKind::kEnd) {
      if (depth == 0) break;
      --depth;
      continue;
    }
    if (depth == 0 && it.kind != MenuItemKind::kSeparator) {
      MenuText t = SplitMenuText(it.text);
      labelWidth = std::max(labelWidth, LabelWidth(t.label));
      accelWidth = std::max(accelWidth, terminal::TextWidth(t.accel));
    }
    if (it.kind == MenuItemKind::kSubmenu) ++depth;
  }
  while (*i < menu.count) {
    const MenuItem& it = menu.items[*i];
    ++*i;
    if (it.kind == MenuItemKind::kEnd) return;
    if (it.kind == MenuItemKind::kSeparator) {
      auto sep = new finalcut::FMenuItem(parent);
      sep->setSeparator();
      continue;
    }
    MenuText t = SplitMenuText(it.text);
    std::string text = t.label;
    if (accelWidth > 0) {
      text += std::string(labelWidth - LabelWidth(t.label) + 2 + accelWidth - terminal::TextWidth(t.accel), ' ');
      text += t.accel;
    }
    finalcut::FMenuItem* item = nullptr;
    if (it.kind == MenuItemKind::kSubmenu) {
      auto sub = new Menu(this, terminal::MnemonicText(text), parent);
      menus_.push_back(sub);
      item = sub->getItem();
      BuildItems(menu, i, sub, popup);
    } else {
      item = new finalcut::FMenuItem(terminal::MnemonicText(text), parent);
      const int id = it.id;
      item->addCallback("clicked", [this, id] {
        CloseMenus();
        QueueCommand(id);
      });
    }
    itemIds_[item] = it.id;
    if (!popup) itemsById_.emplace(it.id, item);  // a pop-up lives until the next one
    auto en = enabled_.find(it.id);
    if (en != enabled_.end()) item->setEnable(en->second);
  }
}


void TerminalUi::Impl::BuildMenuBar(const MenuTemplate& menu) {
  menuBar_ = new finalcut::FMenuBar(frame_);
  size_t i = 0;
  while (i < menu.count) {
    const MenuItem& it = menu.items[i];
    ++i;
    if (it.kind == MenuItemKind::kSubmenu) {
      auto sub = new Menu(this, terminal::MnemonicText(SplitMenuText(it.text).label), menuBar_);
      menus_.push_back(sub);
      topItems_.push_back(sub->getItem());
      itemIds_[sub->getItem()] = it.id;
      itemsById_.emplace(it.id, sub->getItem());
      BuildItems(menu, &i, sub, false);
    } else if (it.kind == MenuItemKind::kItem) {
      auto item = new finalcut::FMenuItem(terminal::MnemonicText(SplitMenuText(it.text).label), menuBar_);
      const int id = it.id;
      item->addCallback("clicked", [this, id] {
        CloseMenus();
        QueueCommand(id);
      });
      topItems_.push_back(item);
      itemIds_[item] = it.id;
      itemsById_.emplace(it.id, item);
    }
  }
}

// ---- TerminalUi ----------------------------------------------------------------

TerminalUi::TerminalUi() : impl_(std::make_unique<Impl>()) { g_live = impl_.get(); }

TerminalUi::~TerminalUi() {
  g_live = nullptr;
}

int TerminalUi::MessageBox(Window, const std::string& title, const std::string& text, uint32_t style, int) {
  if (Session::Get().terminating) return MBID_ERROR;
  impl_->EnsureScreen();
  return terminal::RunMessageBox(title, text, style);
}

void TerminalUi::Alarm() {
  if (impl_->screenUp_) {
    finalcut::FVTerm::getFOutput()->beep();
  } else {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
}

void TerminalUi::Beep(int, int) { Alarm(); }

// ---- Progress of a long scan ----
// The message loop does not run meanwhile, so the keyboard is looked at
// here: Alt+X (ESC x) ends the work and the program; other keys typed
// during the work are dropped.  A hangup or termination, or a terminal
// that is gone, ends the work too.  The text stands in the frame title,
// from half a second after the work began (the scan at start-up brings the
// screen up for it).
//
// With VNK_HOLD_PROGRESS set in the environment (for tests of the program
// under a terminal, which cannot rely on a scan lasting long enough), the
// text shows at once and the work waits at its first progress for a key:
// Alt+X ends it as always, any other key lets it go on.
namespace {
bool g_progressRunning = false;
bool g_progressHeld = false;
std::chrono::steady_clock::time_point g_progressStart;

bool HoldProgress() {
  static const bool hold = std::getenv("VNK_HOLD_PROGRESS") != nullptr;
  return hold;
}
}  // namespace

bool TerminalUi::ShowProgress(const std::string& text) {
  if (g_signal != 0 || Session::Get().terminating) return false;
  const auto now = std::chrono::steady_clock::now();
  bool hold = false;
  if (!g_progressRunning) {
    g_progressRunning = true;
    g_progressStart = now;
    hold = g_progressHeld = HoldProgress();
  }
  const bool shown = g_progressHeld || now - g_progressStart >= std::chrono::milliseconds(500);
  if (impl_->frame_ != nullptr && shown) {
    // The message loop is not running: the screen (at start-up not yet
    // drawn) is brought up to date here.
    impl_->EnsureScreen();
    impl_->frame_->setText(terminal::ToF(text));
    impl_->frame_->ShowNow();
  }
  struct pollfd in {STDIN_FILENO, POLLIN, 0};
  int ready = poll(&in, 1, 0);
  while (hold && ready == 0) {
    if (g_signal != 0 || Session::Get().terminating) return false;
    ready = poll(&in, 1, 100);
  }
  if (ready > 0) {
    if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    char keys[256];
    const ssize_t got = read(STDIN_FILENO, keys, sizeof keys);
    if (got == 0) return false;  // the terminal is gone
    for (ssize_t i = 0; i + 1 < got; ++i) {
      if (keys[i] == '\x1b' && (keys[i + 1] == 'x' || keys[i + 1] == 'X')) {
        PostQuit();
        return false;
      }
    }
  }
  return true;
}

bool TerminalUi::HoldsProgress() const { return HoldProgress(); }

void TerminalUi::EndProgress() {
  if (!g_progressRunning) return;
  g_progressRunning = false;
  if (impl_->screenUp_) {
    impl_->frame_->setText(terminal::ToF(impl_->frameTitle_));
    impl_->frame_->ShowNow();
  }
}

ListView& TerminalUi::List() { return *impl_->list_; }

int TerminalUi::RunDialog(Window, const DialogTemplate& dialog, DialogProcedure& procedure) {
  if (Session::Get().terminating) return DID_CANCEL;
  impl_->EnsureScreen();
  return terminal::RunTemplateDialog(dialog, procedure);
}

bool TerminalUi::ChooseFiles(Window, const FileChooserOptions& options, std::vector<std::string>* paths) {
  if (Session::Get().terminating) return false;
  impl_->EnsureScreen();
  return terminal::RunFileChooser(options, paths);
}

bool TerminalUi::CreateHelp(const std::string& libraryPath, const std::string& title) {
  impl_->helpLoaded_ = impl_->help_.Load(libraryPath);
  impl_->helpTitle_ = title;
  return impl_->helpLoaded_;
}

int TerminalUi::ShowHelp(HelpRequest request, int panel) {
  if (!impl_->helpLoaded_ || Session::Get().terminating) return 1;
  impl_->EnsureScreen();
  return terminal::RunHelpViewer(impl_->help_, impl_->helpTitle_, request, panel);
}

void TerminalUi::DestroyHelp() {
  impl_->help_.Clear();
  impl_->helpLoaded_ = false;
}

bool TerminalUi::CreateMainWindow(const MenuTemplate& menu, const AcceleratorTable& accelerators,
                                  MainWindowHandler& handler) {
  if (impl_->mainWindow_) return false;
  impl_->handler_ = &handler;
  impl_->mainWindow_ = true;
  AddAccelerators(accelerators);
  // Nothing of the window is drawn before the handler has set it up (a
  // first run shows the configuration dialog from here).
  if (!handler.OnCreate()) {
    impl_->mainWindow_ = false;
    impl_->handler_ = nullptr;
    impl_->accelerators_.clear();
    return false;
  }
  impl_->BuildMenuBar(menu);
  impl_->Layout();
  if (impl_->screenUp_) {
    impl_->menuBar_->show();
    impl_->frame_->redraw();
  } else {
    impl_->EnsureScreen();
  }
  return true;
}

bool TerminalUi::MainWindowExists() const { return impl_->mainWindow_; }

void TerminalUi::SetFrameTitle(const std::string& title) {
  impl_->frameTitle_ = title;
  impl_->frame_->setText(terminal::ToF(title));
  if (impl_->screenUp_) impl_->frame_->redraw();
}

WindowPos TerminalUi::MaxFramePosition() {
  FSize size = impl_->TerminalSize();
  return WindowPos{0, int32_t(size.getHeight()), int32_t(size.getWidth()), 0, 0};
}

void TerminalUi::PlaceFrame(const WindowPos& pos) { impl_->placedFlags_ = pos.fl; }

bool TerminalUi::QueryFramePosition(WindowPos* pos) {
  if (!impl_->mainWindow_) return false;
  FSize size = impl_->TerminalSize();
  *pos = WindowPos{impl_->placedFlags_, int32_t(size.getHeight()), int32_t(size.getWidth()), 0, 0};
  return true;
}

void TerminalUi::SetCommandEnabled(int command, bool enabled) {
  impl_->enabled_[command] = enabled;
  auto range = impl_->itemsById_.equal_range(command);
  for (auto it = range.first; it != range.second; ++it) {
    // The toolkit cannot disable an item of the bar itself (it drops its
    // mnemonic and fails); only drop-down items are greyed.
    auto& top = impl_->topItems_;
    if (std::find(top.begin(), top.end(), it->second) != top.end()) continue;
    it->second->setEnable(enabled);
  }
  if (impl_->menuBar_ && impl_->screenUp_) impl_->menuBar_->redraw();
}

void TerminalUi::ShowPopupMenu(const MenuTemplate& menu, int selectItem) {
  if (!impl_->mainWindow_ || Session::Get().terminating) return;
  Impl& m = *impl_;
  // The last pop-up goes first: deleting it activates the window under it.
  // (Commands run outside the pop-up's own events, so it can go now.)
  if (m.popup_) {
    if (m.popup_->isShown()) m.popup_->hide();
    for (auto it = m.itemIds_.begin(); it != m.itemIds_.end();) {
      if (it->first->getParentWidget() == m.popup_) it = m.itemIds_.erase(it);
      else ++it;
    }
    delete m.popup_;
    m.popup_ = nullptr;
  }
  auto popup = new Impl::Menu(&m, "-", m.frame_);
  popup->getItem()->ignorePadding();
  popup->getItem()->unsetFocusable();
  popup->hide();
  // A pop-up of one submenu shows that submenu's items.
  size_t i = 0;
  if (menu.count > 0 && menu.items[0].kind == MenuItemKind::kSubmenu) i = 1;
  m.BuildItems(menu, &i, popup, true);
  m.popup_ = popup;

  // Inside the screen: a pop-up that would run off the bottom opens
  // upwards from its row, one that would run off the right side moves left.
  FPoint at = m.list_->PopupPosition();
  const int termW = int(m.frame_->getDesktopWidth());
  const int termH = int(m.frame_->getDesktopHeight());
  const int w = int(popup->getWidth()) + int(popup->getShadow().getWidth());
  const int h = int(popup->getHeight()) + int(popup->getShadow().getHeight());
  int x = std::clamp(at.getX(), 1, std::max(termW - w + 1, 1));
  int y = at.getY();
  if (y + h - 1 > termH) y = y - h + 1;
  y = std::clamp(y, 1, std::max(termH - h + 1, 1));
  popup->setPos(FPoint{x, y});
  finalcut::FWidget::setOpenMenu(popup);
  popup->setVisible();
  popup->show();
  popup->raiseWindow();
  finalcut::FMenuItem* chosen = nullptr;
  for (finalcut::FMenuItem* item : popup->getItemList())
    if (m.IdOf(item) == selectItem && item->isEnabled()) chosen = item;
  if (chosen == nullptr) {
    popup->selectFirstItem();
    chosen = popup->getSelectedItem();
  } else {
    popup->setSelectedItem(chosen);
    chosen->setSelected();
  }
  // With every item greyed out nothing can be selected; the menu itself
  // then takes the keys, so that Escape still closes it.
  if (chosen) chosen->setFocus();
  else popup->setFocus();
  popup->redraw();
}

void TerminalUi::AddAccelerators(const AcceleratorTable& accelerators) {
  for (size_t i = 0; i < accelerators.count; ++i) {
    FKey key = KeyOf(accelerators.keys[i]);
    if (key != FKey::None) impl_->accelerators_[key] = accelerators.keys[i].command;
  }
}

void TerminalUi::SetStatusLine(const std::string& text) {
  Impl& m = *impl_;
  m.status_->SetText(text);
  if (!m.statusSet_) {
    m.statusSet_ = true;
    m.Layout();
  }
}

void TerminalUi::SetKeyHints(KeyHintLine line, const std::vector<KeyHint>& hints) {
  if (line == KeyHintLine::kHelpViewer) {
    Session::Get().helpHints = hints;
    return;
  }
  impl_->hints_->SetHints(hints);
}

void TerminalUi::SetDirectoryWatch(DirectoryWatch* watch) {
  impl_->watch_ = watch;
  impl_->watchReported_ = false;
}

void TerminalUi::StartTimer(int id, int milliseconds) {
  impl_->timers_[id] = TimerClock::now() + std::chrono::milliseconds(milliseconds);
}

void TerminalUi::StopTimer(int id) { impl_->timers_.erase(id); }

bool TerminalUi::ModalOpen() const { return Session::Get().modalDepth > 0; }

void TerminalUi::RunMessageLoop() {
  Impl& m = *impl_;
  if (!m.mainWindow_) return;
  m.EnsureScreen();
  // A quit posted before the loop (Alt+X during the first scan) ends it at once.
  m.inLoop_ = true;
  while (!m.quit_ && !finalcut::FApplication::isQuit()) m.app_->enterLoop();
  m.inLoop_ = false;
}

void TerminalUi::PostQuit() {
  impl_->quit_ = true;
  if (impl_->inLoop_ && Session::Get().modalDepth == 0) impl_->app_->exitLoop();
}

void TerminalUi::DestroyMainWindow() {
  Impl& m = *impl_;
  m.mainWindow_ = false;
  m.handler_ = nullptr;
  m.tasks_.clear();
  m.list_->Forget();
}

}  // namespace vnk
