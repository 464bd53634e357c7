/*
 * Plays a scripted operator for the program under test and records what the program showed. Tests
 * queue steps, answers, file choices and main-window events; the ScriptedUi methods take them from
 * the queues when the program opens a dialog, a message box or a chooser, or runs the message
 * loop. A dialog step passes through RunningDialog, which checks that the control can be used,
 * lets DialogState work out the event and hands that to the dialog procedure. Whatever does not
 * fit the script becomes a test failure and the run goes on, so queues must be filled before the
 * call that uses them.
 */
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "platform/dialog_state.h"

namespace vnk::test {

// ---- Steps ---------------------------------------------------------------------

Step Type(int id, std::string text) { return Step{Step::Kind::kType, id, std::move(text), {}, {}}; }
Step Click(int id) { return Step{Step::Kind::kClick, id, {}, {}, {}}; }
Step Select(int id, std::vector<int> items) { return Step{Step::Kind::kSelect, id, {}, std::move(items), {}}; }
// The row travels as a one-element list, so that Perform can treat Enter as a Select followed by
// the Enter key.
Step Enter(int id, int item) { return Step{Step::Kind::kEnter, id, {}, {item}, {}}; }
Step Help(int id) { return Step{Step::Kind::kHelp, id, {}, {}, {}}; }
Step Focus(int id) { return Step{Step::Kind::kFocus, id, {}, {}, {}}; }
Step Escape() { return Step{Step::Kind::kEscape, 0, {}, {}, {}}; }
Step EnterKey() { return Step{Step::Kind::kEnterKey, 0, {}, {}, {}}; }
// Steps on no particular control carry id 0; Perform does not look the id up for them.
Step Call(std::function<void(Dialog&)> call) { return Step{Step::Kind::kCall, 0, {}, {}, std::move(call)}; }

// The one number of a MainEvent is a command, a row, a column or a menu item depending on its
// kind; RunMessageLoop decides how to read it.
MainEvent Command(int id) { return MainEvent{MainEvent::Kind::kCommand, id, {}}; }
MainEvent EnterRow(int row) { return MainEvent{MainEvent::Kind::kEnterRow, row, {}}; }
MainEvent EnterEmpty() { return MainEvent{MainEvent::Kind::kEnterEmpty, 0, {}}; }
MainEvent ControlClickRow(int row) { return MainEvent{MainEvent::Kind::kControlClickRow, row, {}}; }
MainEvent ColumnClick(int column) { return MainEvent{MainEvent::Kind::kColumnClick, column, {}}; }
MainEvent ListHelp() { return MainEvent{MainEvent::Kind::kListHelp, 0, {}}; }
MainEvent MenuHelp(int item) { return MainEvent{MainEvent::Kind::kMenuHelp, item, {}}; }
MainEvent CloseWindow() { return MainEvent{MainEvent::Kind::kClose, 0, {}}; }
MainEvent MainCall(std::function<void()> call) { return MainEvent{MainEvent::Kind::kCall, 0, std::move(call)}; }
MainEvent DirectoryChanged() { return MainEvent{MainEvent::Kind::kDirectoryChanged, 0, {}}; }
MainEvent RunTimers() { return MainEvent{MainEvent::Kind::kTimers, 0, {}}; }

const ControlState& DialogRun::Control(int controlId) const {
  auto it = controls.find(controlId);
  if (it == controls.end()) {
    // Static because a reference to it is returned: the test has already failed, but the caller
    // can still read an empty control instead of stopping.
    static const ControlState kNone{ControlKind::kStatic};
    ADD_FAILURE() << "dialog " << id << " has no control " << controlId;
    return kNone;
  }
  return it->second;
}

bool DialogRun::LogHas(const std::string& line) const {
  // The whole line must match, quotes included: after SetText(101, "abc") the line is "SetText 101
  // 'abc'", and "SetText 101" alone is not found.
  return std::find(log.begin(), log.end(), line) != log.end();
}

// ---- List view -------------------------------------------------------------------

void ScriptedListView::SetColumns(const ListColumn* cols, int count) {
  columns.assign(cols, cols + count);
}

void ScriptedListView::SetTitle(const std::string& text) { title = text; }

void ScriptedListView::InsertAtEnd(ListRecord* record) {
  // A viewSlot of -1 marks a record that is in no view. Remove and RemoveAll put it back, so a
  // record may be inserted again after either.
  EXPECT_EQ(record->viewSlot, -1) << "record inserted twice";
  record->viewSlot = int32_t(records.size());
  // The view keeps the pointer, not a copy, so the record must stay alive until it is removed.
  records.push_back(record);
}

void ScriptedListView::Remove(ListRecord* record) {
  auto it = std::find(records.begin(), records.end(), record);
  if (it == records.end()) {
    ADD_FAILURE() << "removing a record that is not in the view";
    return;
  }
  records.erase(it);
  record->viewSlot = -1;
  // Keeps picked from pointing at a record that has left the view and may be deleted next.
  if (picked == record) picked = nullptr;
}

void ScriptedListView::RemoveAll() {
  // The records are marked as outside the view first, while the pointers to them are still at
  // hand.
  for (ListRecord* r : records) r->viewSlot = -1;
  records.clear();
  picked = nullptr;
}

std::vector<std::array<std::string, kListColumnCount>> ScriptedListView::Rows() const {
  std::vector<std::array<std::string, kListColumnCount>> rows;
  for (ListRecord* r : records) {
    std::array<std::string, kListColumnCount> row;
    // The text is asked of the record now, not at insertion, so a row shows changes made to the
    // record since.
    for (int c = 0; c < kListColumnCount; ++c) row[c] = r->Text(c);
    rows.push_back(row);
  }
  return rows;
}

std::string ScriptedListView::RowText(size_t index) const {
  std::string s;
  // An index past the last row throws std::out_of_range here.
  ListRecord* r = records.at(index);
  for (int c = 0; c < kListColumnCount; ++c) {
    // The bar goes before each cell but the first, so there is none at either end; an empty cell
    // still keeps its place between two bars.
    if (c) s += "|";
    s += r->Text(c);
  }
  return s;
}

// ---- Dialogs ---------------------------------------------------------------------

// The dialog's state and every decision about it are the DialogState's,
// as in the terminal backend; this class adds the log of what the procedure
// did and the checks that a step is one the operator could take.
class ScriptedUi::RunningDialog : public Dialog {
 public:
  // The procedure and the run are borrowed and must outlive this object; RunDialog declares the
  // run first for that reason.
  RunningDialog(const DialogTemplate& t, DialogProcedure& proc, DialogRun* run)
      : state_(t), proc_(proc), run_(run) {
    run_->id = t.id;
  }

  int id() const override { return state_.id(); }
  Window window() const override { return state_.id(); }

  // Calls that change the dialog write a log line and then go to the state, whether they come from
  // the procedure or from a Call step. Calls that only read leave no line.
  void SetTitle(const std::string& title) override {
    Log("SetTitle '" + title + "'");
    state_.SetTitle(title);
  }
  void SetText(int cid, const std::string& text) override {
    Log("SetText " + std::to_string(cid) + " '" + text + "'");
    state_.SetText(cid, text);
  }
  std::string GetText(int cid, int bufferSize) const override { return state_.GetText(cid, bufferSize); }
  void SetTextLimit(int cid, int limit) override {
    Log("SetTextLimit " + std::to_string(cid) + " " + std::to_string(limit));
    state_.SetTextLimit(cid, limit);
  }
  // Only logged: the state is not told of the selection, so a test can check it through the log
  // alone.
  void SelectText(int cid, int first, int last) override {
    Log("SelectText " + std::to_string(cid) + " " + std::to_string(first) + " " + std::to_string(last));
  }
  void SetCheck(int cid, bool checked) override {
    Log("SetCheck " + std::to_string(cid) + " " + (checked ? "1" : "0"));
    state_.SetCheck(cid, checked);
  }
  bool GetCheck(int cid) const override { return state_.GetCheck(cid); }
  void Enable(int cid, bool enabled) override {
    Log("Enable " + std::to_string(cid) + " " + (enabled ? "1" : "0"));
    state_.Enable(cid, enabled);
  }
  bool IsEnabled(int cid) const override { return state_.IsEnabled(cid); }
  void Show(int cid, bool visible) override {
    Log("Show " + std::to_string(cid) + " " + (visible ? "1" : "0"));
    state_.Show(cid, visible);
  }
  bool IsShown(int cid) const override { return state_.IsShown(cid); }
  void SetFocus(int cid) override {
    Log("SetFocus " + std::to_string(cid));
    state_.SetFocus(cid);
  }
  int FocusId() const override { return state_.focus(); }

  int ListInsert(int cid, const std::string& text) override {
    Log("ListInsert " + std::to_string(cid) + " '" + text + "'");
    return state_.ListInsert(cid, text);
  }
  void ListDelete(int cid, int index) override {
    Log("ListDelete " + std::to_string(cid) + " " + std::to_string(index));
    state_.ListDelete(cid, index);
  }
  void ListDeleteAll(int cid) override {
    Log("ListDeleteAll " + std::to_string(cid));
    state_.ListDeleteAll(cid);
  }
  int ListCount(int cid) const override { return state_.ListCount(cid); }
  std::string ListItemText(int cid, int index) const override { return state_.ListItemText(cid, index); }
  void ListSelect(int cid, int index, bool selected) override {
    Log("ListSelect " + std::to_string(cid) + " " + std::to_string(index) + " " + (selected ? "1" : "0"));
    state_.ListSelect(cid, index, selected);
  }
  std::vector<int> ListSelection(int cid) const override { return state_.ListSelection(cid); }

  // Ending is a mark in the state, not a jump: the procedure that calls this runs on to its
  // return, and Send, Perform and RunDialog look at the mark afterwards.
  void Dismiss(int result) override {
    Log("Dismiss " + std::to_string(result));
    state_.Dismiss(result);
  }

  bool dismissed() const { return state_.dismissed(); }

  void Send(const DialogEvent& e) {
    // One step can yield two events, such as a focus change and then a click. If the first ends
    // the dialog, the second is dropped here.
    if (state_.dismissed()) return;
    // The procedure sees the event first; the default handling runs only when Handle returns
    // false.
    if (!proc_.Handle(*this, e)) DefaultDialogHandling(*this, e);
  }
  void SendIf(const std::optional<DialogEvent>& e) {
    // An empty event means that the action gave the procedure nothing to hear about, which is no
    // failure.
    if (e) Send(*e);
  }

  // Does one step in the order a real operator would cause it: check the control, move the focus
  // there and let the procedure react, then act. A step that fails its check is skipped with a
  // test failure and the dialog stays open.
  void Perform(const Step& step) {
    if (state_.dismissed()) {
      ADD_FAILURE() << "dialog " << state_.id() << " already ended; step on control " << step.id << " not done";
      return;
    }
    switch (step.kind) {
      case Step::Kind::kType:
        if (!Operable(step.id, {ControlKind::kEntry}, "typed into")) return;
        SendIf(state_.OperatorFocus(step.id));
        SendIf(state_.Type(step.id, step.text));
        break;
      case Step::Kind::kClick:
        if (!Operable(step.id, {ControlKind::kPushButton, ControlKind::kRadioButton, ControlKind::kCheckBox},
                      "clicked"))
          return;
        SendIf(state_.OperatorFocus(step.id));
        SendIf(state_.Click(step.id));
        break;
      case Step::Kind::kSelect:
      case Step::Kind::kEnter: {
        if (!Operable(step.id, {ControlKind::kListBox}, "selected in")) return;
        SendIf(state_.OperatorFocus(step.id));
        // The set drops duplicates and order: items {2, 0, 2} select rows 0 and 2.
        std::optional<DialogEvent> e = state_.Select(step.id, std::set<int>(step.items.begin(), step.items.end()));
        if (!e) {
          ADD_FAILURE() << "list " << step.id << " of dialog " << state_.id() << " cannot select these "
                        << step.items.size() << " item(s): one is not there, or the list takes one only";
          return;
        }
        Send(*e);
        // Asked only after the procedure has handled the selection, so Enter acts on the dialog as
        // that left it. No event here is accepted silently, unlike in an EnterKey step.
        if (step.kind == Step::Kind::kEnter) SendIf(state_.Enter());
        break;
      }
      case Step::Kind::kHelp:
        if (!Operable(step.id, FocusKinds(), "focused")) return;
        // The focus moves before Help is asked for, so the procedure has heard of the new focus by
        // the time the help event comes.
        SendIf(state_.OperatorFocus(step.id));
        Send(state_.Help());
        break;
      case Step::Kind::kFocus:
        if (!Operable(step.id, FocusKinds(), "focused")) return;
        SendIf(state_.OperatorFocus(step.id));
        break;
      case Step::Kind::kEscape:
        Send(state_.Escape());
        break;
      // Goes to whatever has the focus now, so the outcome depends on the steps before it. A key
      // press that does nothing is taken as a mistake in the test.
      case Step::Kind::kEnterKey: {
        std::optional<DialogEvent> e = state_.Enter();
        if (!e) {
          ADD_FAILURE() << "Enter does nothing in dialog " << state_.id() << " with the focus on "
                        << state_.focus() << ": no usable default button";
          return;
        }
        Send(*e);
        break;
      }
      case Step::Kind::kCall:
        // Bypasses the Operable check: the call may change a disabled or hidden control.
        step.call(*this);
        break;
    }
  }

  // Writes the final states into the run.
  void Record() const {
    // Everything is copied, since state_ ends with RunDialog while the run is kept for the test to
    // read.
    run_->result = state_.result();
    run_->title = state_.title();
    run_->focus = state_.focus();
    run_->controls.clear();
    for (size_t i = 0; i < state_.size(); ++i) {
      const DialogControl& c = state_.at(i);
      ControlState s{c.kind};
      s.text = c.text;
      s.limit = c.limit;
      s.checked = c.checked;
      s.enabled = c.enabled;
      s.shown = c.shown;
      s.items = c.items;
      s.selection = c.selection;
      s.group = c.group;
      run_->controls[c.id] = std::move(s);  // the last control of a shared id
    }
  }

 private:
  // The kinds that can take the focus.
  static std::vector<ControlKind> FocusKinds() {
    // Help and Focus steps on a kind left out of this list, such as kStatic, fail in Operable.
    return {ControlKind::kEntry, ControlKind::kPushButton, ControlKind::kRadioButton, ControlKind::kCheckBox,
            ControlKind::kListBox};
  }

  // True when the operator can do `what` to the control: it exists, is of
  // one of the kinds, enabled and shown.  Otherwise the test fails.
  bool Operable(int cid, const std::vector<ControlKind>& kinds, const char* what) {
    // Existence is checked first because the later checks read the control. Each refusal reports
    // one failure only.
    const DialogControl* c = state_.Find(cid);
    if (!c) {
      ADD_FAILURE() << "dialog " << state_.id() << " has no control " << cid;
      return false;
    }
    if (std::find(kinds.begin(), kinds.end(), c->kind) == kinds.end()) {
      ADD_FAILURE() << "control " << cid << " of dialog " << state_.id() << " cannot be " << what;
      return false;
    }
    if (!c->enabled || !c->shown) {
      // A control that is both disabled and hidden is reported as disabled.
      ADD_FAILURE() << "control " << cid << " of dialog " << state_.id() << " is "
                    << (!c->enabled ? "disabled" : "hidden") << "; the operator cannot use it";
      return false;
    }
    return true;
  }

  void Log(const std::string& line) { run_->log.push_back(line); }

  DialogState state_;
  DialogProcedure& proc_;
  DialogRun* run_;
};

ScriptedUi::ScriptedUi() = default;

ScriptedUi::~ScriptedUi() {
  // Scripts and answers left over mean that the program did not show what the test expected.
  // Unused file lists, popup choices and main events are not reported.
  if (!dialogScripts_.empty())
    ADD_FAILURE() << "dialog " << dialogScripts_.front().first << " was scripted but never shown";
  if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " message-box answer(s) never used";
}

// Shares one queue with ExpectBox, so answers are used strictly in the order queued, whichever of
// the two added them.
void ScriptedUi::QueueAnswer(int mbid) { answers_.push_back({kAnyMessage, mbid}); }

void ScriptedUi::ExpectBox(int messageId, int mbid) { answers_.push_back({messageId, mbid}); }

// Scripts are looked up by dialog id: those for different dialogs may be queued in any order, and
// several for one dialog are used first to last.
void ScriptedUi::QueueDialog(int dialogId, std::vector<Step> steps) {
  dialogScripts_.emplace_back(dialogId, std::move(steps));
}

// Each list answers one ChooseFiles call; an empty list stands for a cancelled chooser.
void ScriptedUi::QueueFiles(std::vector<std::string> paths) { files_.push_back(std::move(paths)); }

void ScriptedUi::QueueMain(std::vector<MainEvent> events) {
  for (auto& e : events) mainEvents_.push_back(std::move(e));
}

// A choice of 0 closes the popup without a command, and is used up like any other.
void ScriptedUi::QueuePopupChoice(int command) { popupChoices_.push_back(command); }

int ScriptedUi::MessageBox(Window owner, const std::string& title, const std::string& text,
                           uint32_t style, int messageId) {
  boxes.push_back({owner, title, text, style, messageId});
  // Runs after the box is recorded and before the answer is looked up, so it can see the box in
  // boxes and may still queue the answer for it.
  if (whileBoxOpen) whileBoxOpen(boxes.back());
  if (!answers_.empty()) {
    Answer a = answers_.front();
    answers_.pop_front();
    // A box with the wrong id still uses up the answer and returns it, so the later answers keep
    // their places.
    if (a.messageId != kAnyMessage && a.messageId != messageId)
      ADD_FAILURE() << "message box " << messageId << " \"" << text << "\" (title \"" << title
                    << "\") came where box " << a.messageId << " was expected";
    return a.mbid;
  }
  // Nothing in the script answers it: the test did not expect this box.
  // The answer given is the one that changes least.
  ADD_FAILURE() << "unexpected message box " << messageId << " \"" << text << "\" (title \""
                << title << "\")";
  // The mask keeps only the bits that choose the buttons, so other style flags cannot hide a case.
  switch (style & MB_BUTTONS) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return MBID_NO;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCEL:
      return MBID_CANCEL;
    case MB_ABORTRETRYIGNORE:
      return MBID_ABORT;
    case MB_ENTER:
      return MBID_ENTER;
    default:
      return MBID_OK;
  }
}

void ScriptedUi::Beep(int hertz, int milliseconds) { beeps.emplace_back(hertz, milliseconds); }

int ScriptedUi::RunDialog(Window owner, const DialogTemplate& dialog, DialogProcedure& procedure) {
  DialogRun run;
  run.owner = owner;
  std::vector<Step> steps;
  for (auto it = dialogScripts_.begin(); it != dialogScripts_.end(); ++it) {
    if (it->first == dialog.id) {
      steps = std::move(it->second);
      // The script leaves the queue before the procedure runs, so a nested dialog with the same id
      // gets the next script. The erase invalidates the iterator, hence the break.
      dialogScripts_.erase(it);
      break;
    }
  }
  RunningDialog d(dialog, procedure, &run);
  struct Open {
    int& depth;
    explicit Open(int& d) : depth(d) { ++depth; }
    // Being a destructor, it lowers the depth on every way out of RunDialog, an exception
    // included.
    ~Open() { --depth; }
  } open(modalDepth_);
  // The procedure sets up its controls here, before the first step. A dialog with no script gets
  // this and then the closing Escape.
  d.Send({DialogMessage::WM_INITDLG, 0, 0});
  for (const Step& s : steps) {
    // Stops at the first step left over, which gives one failure rather than one for each
    // remaining step.
    if (d.dismissed()) {
      ADD_FAILURE() << "dialog " << dialog.id << " ended before all its steps were done";
      break;
    }
    d.Perform(s);
  }
  if (!d.dismissed()) {
    // The operator walks away: Escape.
    d.Send({DialogMessage::WM_COMMAND, DID_CANCEL, 0});
    if (!d.dismissed()) {
      ADD_FAILURE() << "dialog " << dialog.id << " does not end on Escape";
      // Forces an end so that the run still gets a result; the log then holds a Dismiss line that
      // the procedure did not cause.
      d.Dismiss(DID_CANCEL);
    }
  }
  d.Record();
  int result = run.result;
  // Runs are stored as dialogs end, not as they open: when dialog A opens B, B comes before A in
  // dialogs.
  dialogs.push_back(std::move(run));
  return result;
}

bool ScriptedUi::ChooseFiles(Window, const FileChooserOptions& options, std::vector<std::string>* paths) {
  choosers.push_back(options);
  // With nothing queued the operator cancels, and the caller's paths stay untouched; a queued
  // empty list also gives false but empties them.
  if (files_.empty()) return false;
  *paths = files_.front();
  files_.pop_front();
  return !paths->empty();
}

bool ScriptedUi::CreateHelp(const std::string& libraryPath, const std::string& title) {
  helpCreated.emplace_back(libraryPath, title);
  return helpCreateResult;
}

int ScriptedUi::ShowHelp(HelpRequest request, int panel) {
  helpShown.emplace_back(request, panel);
  return helpShowResult;
}

bool ScriptedUi::CreateMainWindow(const MenuTemplate&, const AcceleratorTable&,
                                  MainWindowHandler& handler) {
  if (failMainWindow) return false;
  // Both are set before OnCreate, because it may call back: QueryFramePosition, for one, answers
  // only while mainWindow is true. A false OnCreate undoes them, and RunMessageLoop then returns
  // at once.
  handler_ = &handler;
  mainWindow = true;
  if (!handler.OnCreate()) {
    mainWindow = false;
    handler_ = nullptr;
    return false;
  }
  return true;
}

void ScriptedUi::PlaceFrame(const WindowPos& pos) {
  // Only recorded: QueryFramePosition goes on answering with framePosition, which this does not
  // change.
  placed = pos;
  placedSet = true;
}

bool ScriptedUi::QueryFramePosition(WindowPos* pos) {
  if (!mainWindow) return false;
  *pos = framePosition;
  return true;
}

void ScriptedUi::SetCommandEnabled(int command, bool enabled) { commandEnabled[command] = enabled; }

void ScriptedUi::ShowPopupMenu(const MenuTemplate& menu, int) {
  popups.push_back(menu.id);
  if (!popupChoices_.empty()) {
    // The command waits for the message loop instead of running here, so the handler that opened
    // the popup returns first.
    if (popupChoices_.front() != 0) pendingCommands_.push_back(popupChoices_.front());
    popupChoices_.pop_front();
  }
}

void ScriptedUi::RunMessageLoop() {
  quit = false;
  while (!quit && handler_ != nullptr) {
    // Popup commands go ahead of the scripted events. If EnterRow(0) opens a popup whose choice is
    // 7 and CloseWindow is queued next, the handler gets OnControl, OnCommand(7), then OnClose.
    if (!pendingCommands_.empty()) {
      int id = pendingCommands_.front();
      pendingCommands_.pop_front();
      handler_->OnCommand(id);
      continue;
    }
    // The end of the script ends the loop, so a test need not close the window.
    if (mainEvents_.empty()) break;
    // Taken out of the queue before it is handled, so the handler or a MainCall may queue further
    // events meanwhile.
    MainEvent e = std::move(mainEvents_.front());
    mainEvents_.pop_front();
    switch (e.kind) {
      case MainEvent::Kind::kCommand:
        handler_->OnCommand(e.value);
        break;
      case MainEvent::Kind::kEnterRow:
        // The row is checked when the event runs, not when it was queued, as earlier events may
        // have changed the list. After a bad row the loop goes on with the next event.
        if (e.value < 0 || size_t(e.value) >= list.Count()) {
          ADD_FAILURE() << "no row " << e.value << " in the list";
          break;
        }
        handler_->OnControl(CN_ENTER, list.At(size_t(e.value)));
        break;
      case MainEvent::Kind::kEnterEmpty:
        handler_->OnControl(CN_ENTER, nullptr);
        break;
      case MainEvent::Kind::kControlClickRow:
        if (e.value < 0 || size_t(e.value) >= list.Count()) {
          ADD_FAILURE() << "no row " << e.value << " in the list";
          break;
        }
        // Picked first, so the handler finds the clicked row as the picked one when the toggle
        // arrives.
        list.Pick(list.At(size_t(e.value)));
        handler_->OnControl(CN_TOGGLE_MARK, list.At(size_t(e.value)));
        break;
      case MainEvent::Kind::kColumnClick:
        handler_->OnColumnClick(e.value);
        break;
      case MainEvent::Kind::kListHelp:
        handler_->OnControl(CN_HELP, nullptr);
        break;
      case MainEvent::Kind::kMenuHelp:
        handler_->OnHelp(e.value);
        break;
      case MainEvent::Kind::kClose:
        handler_->OnClose();
        break;
      case MainEvent::Kind::kCall:
        e.call();
        break;
      case MainEvent::Kind::kDirectoryChanged:
        handler_->OnDirectoryChanged();
        break;
      case MainEvent::Kind::kTimers:
        FireTimers();
        break;
    }
  }
}

// Keeps the address, so the table must outlive any look at accelerators.
void ScriptedUi::AddAccelerators(const AcceleratorTable& table) { accelerators.push_back(&table); }

void ScriptedUi::SetKeyHints(KeyHintLine line, const std::vector<KeyHint>& hints) {
  keyHints[line] = hints;
}

void ScriptedUi::StartTimer(int id, int milliseconds) {
  // Each start is kept here, restarts included. Starting timer 1 with 500 and then 200 leaves two
  // entries, but timer 1 stands once in timers. The delay is only recorded: timers fire when
  // FireTimers is called.
  timersStarted.emplace_back(id, milliseconds);
  StopTimer(id);
  timers.push_back(id);
}

void ScriptedUi::StopTimer(int id) { timers.erase(std::remove(timers.begin(), timers.end(), id), timers.end()); }

void ScriptedUi::FireTimers() {
  std::vector<int> due;
  // Emptying timers first makes each start good for one firing. A timer started again inside
  // OnTimer lands in the new list and waits for the next FireTimers, so this loop ends.
  due.swap(timers);
  for (int id : due)
    if (handler_ != nullptr) handler_->OnTimer(id);
}

std::vector<int> ScriptedUi::BoxIds() const {
  std::vector<int> ids;
  for (const ShownBox& b : boxes) ids.push_back(b.messageId);
  return ids;
}

std::vector<const DialogRun*> ScriptedUi::Runs(int dialogId) const {
  std::vector<const DialogRun*> runs;
  for (const DialogRun& r : dialogs)
    if (r.id == dialogId) runs.push_back(&r);
  return runs;
}

}  // namespace vnk::test
