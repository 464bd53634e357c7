// The scripted user interface: runs the program's logic without a terminal.
//
// A test queues what the operator will do (the answers to message boxes,
// the steps in each dialog, the events of the main window) and then reads
// what the program did: every box shown with its message id, title and
// style; every dialog run with its result, its final control states and a
// log of what its procedure did to the controls; every row of the list;
// every help panel asked for.
//
//   ScriptedUi ui;
//   ui.QueueDialog(1300, {Type(1301, "250/7"), Click(1)});
//   ui.ExpectBox(4036, MBID_YES);
//   ... run the command ...
//   EXPECT_EQ(ui.boxes.at(0).messageId, 4036);
#ifndef VNK_TESTS_SUPPORT_SCRIPTED_UI_H_
#define VNK_TESTS_SUPPORT_SCRIPTED_UI_H_

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace vnk::test {

// ---- Operator steps in a dialog ---------------------------------------------
//
// The dialog's state and what each step does to it and sends are decided by
// platform/dialog_state.h, as in the terminal.  A step the operator could not
// take (on a control that does not exist, is of another kind, disabled or
// hidden) fails the test.

struct Step {
  enum class Kind { kType, kClick, kSelect, kEnter, kHelp, kFocus, kEscape, kEnterKey, kCall };
  Kind kind;
  int id = 0;
  std::string text;
  std::vector<int> items;
  std::function<void(Dialog&)> call;
};

// Focuses an entry field (EN_SETFOCUS), replaces its text (cut to its
// limit, as the field would) and notifies EN_CHANGE.
Step Type(int id, std::string text);
// A push button sends WM_COMMAND (a help button WM_HELP); a radio button is
// checked (the others of its group cleared) and a check box toggled, each
// notifying BN_CLICKED.  Clicking a disabled or hidden control fails the test.
Step Click(int id);
// Selects exactly these items of a list box (one at most in a
// single-selection list) and notifies LN_SELECT.
Step Select(int id, std::vector<int> items);
// Selects one item and presses Enter on it: LN_SELECT, then LN_ENTER.
Step Enter(int id, int item);
// Focuses the control and presses F1: WM_HELP with that control's id.
Step Help(int id);
Step Focus(int id);
// Escape: WM_COMMAND DID_CANCEL.  Enter: what Enter does where the focus is
// (DialogState::Enter): a focused push button is pressed, a focused list
// box gets LN_ENTER, anywhere else the default button is pressed.  Enter
// that does nothing (no default button, or a disabled one) fails the test.
Step Escape();
Step EnterKey();
// Runs `call` on the dialog between two steps (to look at its state).
Step Call(std::function<void(Dialog&)> call);

// ---- What was shown ---------------------------------------------------------

struct ShownBox {
  Window owner;
  std::string title;
  std::string text;
  uint32_t style;
  int messageId;
};

struct ControlState {
  ControlKind kind;
  std::string text;
  int limit = 0;
  bool checked = false;
  bool enabled = true;
  bool shown = true;
  std::vector<std::string> items;
  std::set<int> selection;
  int group = -1;  // radio group number
};

// One dialog as it ran.
struct DialogRun {
  int id = 0;
  Window owner = 0;
  int result = 0;
  std::string title;
  std::map<int, ControlState> controls;  // final states (the last control of a shared id)
  int focus = 0;                         // final focus
  std::vector<std::string> log;          // what the procedure did, in order

  const ControlState& Control(int id) const;
  bool LogHas(const std::string& line) const;
};

// ---- The list view ------------------------------------------------------------

class ScriptedListView : public ListView {
 public:
  void SetColumns(const ListColumn* columns, int count) override;
  void SetTitle(const std::string& text) override;
  void SetEmptyText(const std::string& text) override { emptyText = text; }
  void InsertAtEnd(ListRecord* record) override;
  void Remove(ListRecord* record) override;
  void RemoveAll() override;
  void Invalidate() override { ++repaints; }
  void Focus() override { ++focusCalls; }
  void Show() override { visible = true; }
  bool IsVisible() const override { return visible; }
  void Pick(ListRecord* record) override { picked = record; }
  ListRecord* Selected() const override { return picked; }
  size_t Count() const override { return records.size(); }
  ListRecord* At(size_t index) const override { return records.at(index); }

  // Every cell of every row in the view ("" for an empty cell).
  std::vector<std::array<std::string, kListColumnCount>> Rows() const;
  // One row as "cell|cell|cell|cell|cell|cell", for compact expectations.
  std::string RowText(size_t index) const;

  std::vector<ListColumn> columns;
  std::string title;
  std::string emptyText;  // the line shown while there is no row
  std::vector<ListRecord*> records;
  bool visible = false;
  int repaints = 0;
  int focusCalls = 0;
  ListRecord* picked = nullptr;
};

// ---- Main-window events ---------------------------------------------------------

struct MainEvent {
  enum class Kind {
    kCommand, kEnterRow, kEnterEmpty, kListHelp, kMenuHelp, kClose, kCall, kDirectoryChanged,
    kTimers, kControlClickRow, kColumnClick,
  };
  Kind kind;
  int value = 0;
  std::function<void()> call;
};
MainEvent Command(int id);
MainEvent EnterRow(int row);  // CN_ENTER on the row at this index of the view
MainEvent EnterEmpty();       // CN_ENTER on empty space
// Ctrl and a click on the row at this index: the view selects it, then
// CN_TOGGLE_MARK.
MainEvent ControlClickRow(int row);
MainEvent ColumnClick(int column);  // a click on a column's title
MainEvent ListHelp();         // F1 in the list: CN_HELP
MainEvent MenuHelp(int item); // F1 on a highlighted menu item (0: none highlighted)
MainEvent CloseWindow();
MainEvent MainCall(std::function<void()> call);
// The watch set with SetDirectoryWatch has something to report: the
// handler's OnDirectoryChanged (the test makes the watch report first).
MainEvent DirectoryChanged();
// Every timer running runs out, in the order they were started: OnTimer.
MainEvent RunTimers();

// ---- The backend ------------------------------------------------------------------

class ScriptedUi : public Ui {
 public:
  ScriptedUi();
  ~ScriptedUi() override;

  // What the operator will do.  Every message box the program shows must be
  // answered by the script: a box nothing answers fails the test (and gets
  // the answer that changes least), and so does an answer never used.
  // The next message box, whatever it is, returns `mbid`.
  void QueueAnswer(int mbid);
  // The next message box must be message `messageId` (0: a text not from
  // the message table); it returns `mbid`.
  void ExpectBox(int messageId, int mbid = MBID_OK);
  void QueueDialog(int dialogId, std::vector<Step> steps);
  void QueueFiles(std::vector<std::string> paths);  // the next file chooser (empty: cancelled)
  void QueueMain(std::vector<MainEvent> events);
  // The choice made in the next pop-up menu (0: dismissed).
  void QueuePopupChoice(int command);

  // Ui
  int MessageBox(Window owner, const std::string& title, const std::string& text,
                 uint32_t style, int messageId) override;
  void Alarm() override { ++alarms; }
  void Beep(int hertz, int milliseconds) override;
  // Every progress text is recorded; after `stopProgressAfter` of them
  // (-1: never) the work is told to stop.
  bool ShowProgress(const std::string& text) override {
    progress.push_back(text);
    return stopProgressAfter < 0 || int(progress.size()) < stopProgressAfter;
  }
  void EndProgress() override { ++progressEnded; }
  std::vector<std::string> progress;
  int progressEnded = 0;
  int stopProgressAfter = -1;
  ListView& List() override { return list; }
  int RunDialog(Window owner, const DialogTemplate& dialog, DialogProcedure& procedure) override;
  bool ChooseFiles(Window owner, const FileChooserOptions& options,
                   std::vector<std::string>* paths) override;
  bool CreateHelp(const std::string& libraryPath, const std::string& title) override;
  int ShowHelp(HelpRequest request, int panel) override;
  void DestroyHelp() override { helpDestroyed = true; }
  bool CreateMainWindow(const MenuTemplate& menu, const AcceleratorTable& accelerators,
                        MainWindowHandler& handler) override;
  bool MainWindowExists() const override { return mainWindow; }
  void SetFrameTitle(const std::string& title) override { frameTitle = title; }
  WindowPos MaxFramePosition() override { return maxPosition; }
  void PlaceFrame(const WindowPos& pos) override;
  bool QueryFramePosition(WindowPos* pos) override;
  void SetCommandEnabled(int command, bool enabled) override;
  void ShowPopupMenu(const MenuTemplate& menu, int selectItem) override;
  void RunMessageLoop() override;
  void PostQuit() override { quit = true; }
  void DestroyMainWindow() override { mainWindow = false; }
  void AddAccelerators(const AcceleratorTable& accelerators) override;
  void SetKeyHints(KeyHintLine line, const std::vector<KeyHint>& hints) override;
  void SetStatusLine(const std::string& text) override { statusLine = text; }
  void SetDirectoryWatch(DirectoryWatch* watch) override { directoryWatch = watch; }
  void StartTimer(int id, int milliseconds) override;
  void StopTimer(int id) override;
  bool ModalOpen() const override { return modalDepth_ > 0; }

  // Runs every timer running out now (what RunTimers() does from the
  // loop), for a test that calls it between steps.
  void FireTimers();

  // The ids of the boxes shown, in order (0 for texts not from the table).
  std::vector<int> BoxIds() const;
  // The runs of one dialog id, in order.
  std::vector<const DialogRun*> Runs(int dialogId) const;

  // Records.
  std::vector<ShownBox> boxes;
  std::vector<DialogRun> dialogs;  // in the order they ended
  std::vector<std::pair<HelpRequest, int>> helpShown;
  std::vector<std::pair<std::string, std::string>> helpCreated;  // path, title
  std::vector<FileChooserOptions> choosers;
  std::vector<int> popups;  // menu id of each pop-up shown
  std::vector<std::pair<int, int>> beeps;
  std::map<int, bool> commandEnabled;
  int alarms = 0;
  bool helpDestroyed = false;
  std::string frameTitle;
  WindowPos placed;
  bool placedSet = false;
  bool quit = false;
  bool mainWindow = false;
  std::vector<const AcceleratorTable*> accelerators;  // AddAccelerators, in order
  std::map<KeyHintLine, std::vector<KeyHint>> keyHints;
  std::string statusLine;  // the last one set
  DirectoryWatch* directoryWatch = nullptr;
  std::vector<std::pair<int, int>> timersStarted;  // id, milliseconds, every start
  std::vector<int> timers;                         // the timers running, in start order

  // Called with every box while it is open, before it is answered: what
  // another program does meanwhile (a mailer taking a node's busy flag).
  std::function<void(const ShownBox&)> whileBoxOpen;

  // Settings a test may change.
  ScriptedListView list;
  WindowPos maxPosition{0, 40, 120, 0, 0};
  WindowPos framePosition{SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE, 40, 120, 0, 0};
  bool helpCreateResult = true;
  int helpShowResult = 0;
  bool failMainWindow = false;

 private:
  class RunningDialog;

  static constexpr int kAnyMessage = -1;
  struct Answer {
    int messageId;
    int mbid;
  };
  std::deque<Answer> answers_;
  std::deque<std::pair<int, std::vector<Step>>> dialogScripts_;
  std::deque<std::vector<std::string>> files_;
  std::deque<MainEvent> mainEvents_;
  std::deque<int> popupChoices_;
  std::deque<int> pendingCommands_;
  MainWindowHandler* handler_ = nullptr;
  int modalDepth_ = 0;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_SCRIPTED_UI_H_
