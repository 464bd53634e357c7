#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vnk::test {

// ---- Steps ---------------------------------------------------------------------

Step Type(int id, std::string text) { return Step{Step::Kind::kType, id, std::move(text), {}, {}}; }
Step Click(int id) { return Step{Step::Kind::kClick, id, {}, {}, {}}; }
Step Select(int id, std::vector<int> items) { return Step{Step::Kind::kSelect, id, {}, std::move(items), {}}; }
Step Enter(int id, int item) { return Step{Step::Kind::kEnter, id, {}, {item}, {}}; }
Step Help(int id) { return Step{Step::Kind::kHelp, id, {}, {}, {}}; }
Step Focus(int id) { return Step{Step::Kind::kFocus, id, {}, {}, {}}; }
Step Escape() { return Step{Step::Kind::kEscape, 0, {}, {}, {}}; }
Step EnterKey() { return Step{Step::Kind::kEnterKey, 0, {}, {}, {}}; }
Step Call(std::function<void(Dialog&)> call) { return Step{Step::Kind::kCall, 0, {}, {}, std::move(call)}; }

MainEvent Command(int id) { return MainEvent{MainEvent::Kind::kCommand, id, {}}; }
MainEvent EnterRow(int row) { return MainEvent{MainEvent::Kind::kEnterRow, row, {}}; }
MainEvent EnterEmpty() { return MainEvent{MainEvent::Kind::kEnterEmpty, 0, {}}; }
MainEvent ListHelp() { return MainEvent{MainEvent::Kind::kListHelp, 0, {}}; }
MainEvent MenuHelp(int item) { return MainEvent{MainEvent::Kind::kMenuHelp, item, {}}; }
MainEvent CloseWindow() { return MainEvent{MainEvent::Kind::kClose, 0, {}}; }
MainEvent MainCall(std::function<void()> call) { return MainEvent{MainEvent::Kind::kCall, 0, std::move(call)}; }

const ControlState& DialogRun::Control(int controlId) const {
  auto it = controls.find(controlId);
  if (it == controls.end()) {
    static const ControlState kNone{ControlKind::kStatic};
    ADD_FAILURE() << "dialog " << id << " has no control " << controlId;
    return kNone;
  }
  return it->second;
}

bool DialogRun::LogHas(const std::string& line) const {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// ---- List view -------------------------------------------------------------------

void ScriptedListView::SetColumns(const ListColumn* cols, int count) {
  columns.assign(cols, cols + count);
}

void ScriptedListView::SetTitle(const std::string& text) { title = text; }

void ScriptedListView::InsertAtEnd(ListRecord* record) {
  EXPECT_EQ(record->viewSlot, -1) << "record inserted twice";
  record->viewSlot = int32_t(records.size());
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
  if (picked == record) picked = nullptr;
}

void ScriptedListView::RemoveAll() {
  for (ListRecord* r : records) r->viewSlot = -1;
  records.clear();
  picked = nullptr;
}

std::vector<std::array<std::string, kListColumnCount>> ScriptedListView::Rows() const {
  std::vector<std::array<std::string, kListColumnCount>> rows;
  for (ListRecord* r : records) {
    std::array<std::string, kListColumnCount> row;
    for (int c = 0; c < kListColumnCount; ++c) row[c] = std::string(r->Cell(c));
    rows.push_back(row);
  }
  return rows;
}

std::string ScriptedListView::RowText(size_t index) const {
  std::string s;
  ListRecord* r = records.at(index);
  for (int c = 0; c < kListColumnCount; ++c) {
    if (c) s += "|";
    s += r->Cell(c);
  }
  return s;
}

// ---- Dialogs ---------------------------------------------------------------------

class ScriptedUi::RunningDialog : public Dialog {
 public:
  RunningDialog(const DialogTemplate& t, DialogProcedure& proc, DialogRun* run)
      : template_(t), proc_(proc), run_(run) {
    int group = 0;
    bool inRadios = false;
    for (size_t i = 0; i < t.count; ++i) {
      const ControlTemplate& c = t.controls[i];
      ControlState s{c.kind};
      s.text = c.text ? c.text : "";
      s.limit = c.kind == ControlKind::kEntry ? (c.textLimit > 0 ? c.textLimit : 32) : 0;
      s.enabled = (c.style & CTL_DISABLED) == 0;
      s.shown = (c.style & CTL_HIDDEN) == 0;
      if (c.kind == ControlKind::kRadioButton) {
        if (!inRadios || (c.style & CTL_GROUP)) ++group;
        s.group = group;
        inRadios = true;
      } else if (c.kind != ControlKind::kGroupBox && c.kind != ControlKind::kFrame) {
        inRadios = false;
      }
      if (c.kind == ControlKind::kEntry && int(s.text.size()) > s.limit) s.text.resize(size_t(s.limit));
      run_->controls[c.id] = s;
      order_.push_back(c.id);
      if (c.style & CTL_DEFAULT) defaultButton_ = c.id;
    }
    run_->id = t.id;
    run_->title = t.title ? t.title : "";
    // The first control that can take the focus has it.
    for (int id : order_) {
      const ControlState& s = run_->controls[id];
      if (Focusable(s)) {
        run_->focus = id;
        break;
      }
    }
  }

  int id() const override { return template_.id; }
  Window window() const override { return template_.id; }

  void SetTitle(const std::string& title) override {
    run_->title = title;
    Log("SetTitle '" + title + "'");
  }
  void SetText(int cid, const std::string& text) override {
    ControlState* s = Find(cid);
    Log("SetText " + std::to_string(cid) + " '" + text + "'");
    if (!s) return;
    s->text = text;
    if (s->kind == ControlKind::kEntry && int(s->text.size()) > s->limit) s->text.resize(size_t(s->limit));
  }
  std::string GetText(int cid, int bufferSize) const override {
    const ControlState* s = Find(cid);
    if (!s || bufferSize <= 0) return std::string();
    return s->text.substr(0, size_t(bufferSize - 1));
  }
  void SetTextLimit(int cid, int limit) override {
    ControlState* s = Find(cid);
    Log("SetTextLimit " + std::to_string(cid) + " " + std::to_string(limit));
    if (!s) return;
    s->limit = limit;
    if (int(s->text.size()) > limit) s->text.resize(size_t(limit));
  }
  void SelectText(int cid, int first, int last) override {
    Log("SelectText " + std::to_string(cid) + " " + std::to_string(first) + " " + std::to_string(last));
  }
  void SetCheck(int cid, bool checked) override {
    ControlState* s = Find(cid);
    Log("SetCheck " + std::to_string(cid) + " " + (checked ? "1" : "0"));
    if (s) s->checked = checked;
  }
  bool GetCheck(int cid) const override {
    const ControlState* s = Find(cid);
    return s && s->checked;
  }
  void Enable(int cid, bool enabled) override {
    ControlState* s = Find(cid);
    Log("Enable " + std::to_string(cid) + " " + (enabled ? "1" : "0"));
    if (s) s->enabled = enabled;
  }
  bool IsEnabled(int cid) const override {
    const ControlState* s = Find(cid);
    return s && s->enabled;
  }
  void Show(int cid, bool visible) override {
    ControlState* s = Find(cid);
    Log("Show " + std::to_string(cid) + " " + (visible ? "1" : "0"));
    if (s) s->shown = visible;
  }
  bool IsShown(int cid) const override {
    const ControlState* s = Find(cid);
    return s && s->shown;
  }
  void SetFocus(int cid) override {
    Log("SetFocus " + std::to_string(cid));
    if (Find(cid)) run_->focus = cid;
  }
  int FocusId() const override { return run_->focus; }

  int ListInsert(int cid, const std::string& text) override {
    ControlState* s = Find(cid);
    Log("ListInsert " + std::to_string(cid) + " '" + text + "'");
    if (!s) return -1;
    s->items.push_back(text);
    return int(s->items.size()) - 1;
  }
  void ListDelete(int cid, int index) override {
    ControlState* s = Find(cid);
    Log("ListDelete " + std::to_string(cid) + " " + std::to_string(index));
    if (!s || index < 0 || index >= int(s->items.size())) return;
    s->items.erase(s->items.begin() + index);
    std::set<int> sel;
    for (int i : s->selection) {
      if (i < index) sel.insert(i);
      else if (i > index) sel.insert(i - 1);
    }
    s->selection = sel;
  }
  void ListDeleteAll(int cid) override {
    ControlState* s = Find(cid);
    Log("ListDeleteAll " + std::to_string(cid));
    if (!s) return;
    s->items.clear();
    s->selection.clear();
  }
  int ListCount(int cid) const override {
    const ControlState* s = Find(cid);
    return s ? int(s->items.size()) : 0;
  }
  std::string ListItemText(int cid, int index) const override {
    const ControlState* s = Find(cid);
    if (!s || index < 0 || index >= int(s->items.size())) return std::string();
    return s->items[size_t(index)];
  }
  void ListSelect(int cid, int index, bool selected) override {
    ControlState* s = Find(cid);
    Log("ListSelect " + std::to_string(cid) + " " + std::to_string(index) + " " + (selected ? "1" : "0"));
    if (!s || index < 0 || index >= int(s->items.size())) return;
    if (selected) s->selection.insert(index);
    else s->selection.erase(index);
  }
  std::vector<int> ListSelection(int cid) const override {
    const ControlState* s = Find(cid);
    if (!s) return {};
    return std::vector<int>(s->selection.begin(), s->selection.end());
  }

  void Dismiss(int result) override {
    Log("Dismiss " + std::to_string(result));
    if (!dismissed_) {
      dismissed_ = true;
      run_->result = result;
    }
  }

  bool dismissed() const { return dismissed_; }

  void Send(const DialogEvent& e) {
    if (dismissed_) return;
    if (!proc_.Handle(*this, e)) DefaultDialogHandling(*this, e);
  }

  void Perform(const Step& step) {
    if (dismissed_) {
      ADD_FAILURE() << "dialog " << template_.id << " already ended; step on control " << step.id << " not done";
      return;
    }
    switch (step.kind) {
      case Step::Kind::kType: {
        ControlState* s = Operable(step.id);
        if (!s) return;
        OperatorFocus(step.id);
        s->text = step.text;
        if (s->kind == ControlKind::kEntry && int(s->text.size()) > s->limit) s->text.resize(size_t(s->limit));
        Send({DialogMessage::WM_CONTROL, step.id, EN_CHANGE});
        break;
      }
      case Step::Kind::kClick: {
        ControlState* s = Operable(step.id);
        if (!s) return;
        if (s->kind == ControlKind::kPushButton) {
          OperatorFocus(step.id);
          if (IsHelpButton(step.id)) Send({DialogMessage::WM_HELP, step.id, 0});
          else Send({DialogMessage::WM_COMMAND, step.id, 0});
        } else if (s->kind == ControlKind::kRadioButton) {
          for (auto& [cid, other] : run_->controls)
            if (other.kind == ControlKind::kRadioButton && other.group == s->group) other.checked = false;
          s->checked = true;
          OperatorFocus(step.id);
          Send({DialogMessage::WM_CONTROL, step.id, BN_CLICKED});
        } else if (s->kind == ControlKind::kCheckBox) {
          s->checked = !s->checked;
          OperatorFocus(step.id);
          Send({DialogMessage::WM_CONTROL, step.id, BN_CLICKED});
        } else {
          ADD_FAILURE() << "control " << step.id << " cannot be clicked";
        }
        break;
      }
      case Step::Kind::kSelect:
      case Step::Kind::kEnter: {
        ControlState* s = Operable(step.id);
        if (!s) return;
        OperatorFocus(step.id);
        s->selection.clear();
        for (int i : step.items) {
          if (i < 0 || i >= int(s->items.size())) {
            ADD_FAILURE() << "list " << step.id << " has no item " << i;
            return;
          }
          s->selection.insert(i);
        }
        Send({DialogMessage::WM_CONTROL, step.id, LN_SELECT});
        if (step.kind == Step::Kind::kEnter) Send({DialogMessage::WM_CONTROL, step.id, LN_ENTER});
        break;
      }
      case Step::Kind::kHelp:
        if (Find(step.id)) OperatorFocus(step.id);
        Send({DialogMessage::WM_HELP, run_->focus, 0});
        break;
      case Step::Kind::kFocus:
        if (Operable(step.id)) OperatorFocus(step.id);
        break;
      case Step::Kind::kEscape:
        Send({DialogMessage::WM_COMMAND, DID_CANCEL, 0});
        break;
      case Step::Kind::kEnterKey:
        if (defaultButton_ == 0) {
          ADD_FAILURE() << "dialog " << template_.id << " has no default button";
          return;
        }
        Send({DialogMessage::WM_COMMAND, defaultButton_, 0});
        break;
      case Step::Kind::kCall:
        step.call(*this);
        break;
    }
  }

 private:
  static bool Focusable(const ControlState& s) {
    switch (s.kind) {
      case ControlKind::kEntry:
      case ControlKind::kPushButton:
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
      case ControlKind::kListBox:
        return s.enabled && s.shown;
      default:
        return false;
    }
  }

  bool IsHelpButton(int cid) const {
    for (size_t i = 0; i < template_.count; ++i)
      if (template_.controls[i].id == cid) return (template_.controls[i].style & CTL_HELP) != 0;
    return false;
  }

  ControlState* Find(int cid) {
    auto it = run_->controls.find(cid);
    return it == run_->controls.end() ? nullptr : &it->second;
  }
  const ControlState* Find(int cid) const {
    auto it = run_->controls.find(cid);
    return it == run_->controls.end() ? nullptr : &it->second;
  }

  ControlState* Operable(int cid) {
    ControlState* s = Find(cid);
    if (!s) {
      ADD_FAILURE() << "dialog " << template_.id << " has no control " << cid;
      return nullptr;
    }
    if (!s->enabled || !s->shown) {
      ADD_FAILURE() << "control " << cid << " of dialog " << template_.id
                    << " is " << (!s->enabled ? "disabled" : "hidden") << "; the operator cannot use it";
      return nullptr;
    }
    return s;
  }

  void OperatorFocus(int cid) {
    if (run_->focus == cid) return;
    run_->focus = cid;
    const ControlState* s = Find(cid);
    if (s && s->kind == ControlKind::kEntry) Send({DialogMessage::WM_CONTROL, cid, EN_SETFOCUS});
  }

  void Log(const std::string& line) { run_->log.push_back(line); }

  const DialogTemplate& template_;
  DialogProcedure& proc_;
  DialogRun* run_;
  std::vector<int> order_;
  int defaultButton_ = 0;
  bool dismissed_ = false;
};

ScriptedUi::ScriptedUi() = default;

ScriptedUi::~ScriptedUi() {
  if (!dialogScripts_.empty())
    ADD_FAILURE() << "dialog " << dialogScripts_.front().first << " was scripted but never shown";
  if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " message-box answer(s) never used";
}

void ScriptedUi::QueueAnswer(int mbid) { answers_.push_back({kAnyMessage, mbid}); }

void ScriptedUi::ExpectBox(int messageId, int mbid) { answers_.push_back({messageId, mbid}); }

void ScriptedUi::QueueDialog(int dialogId, std::vector<Step> steps) {
  dialogScripts_.emplace_back(dialogId, std::move(steps));
}

void ScriptedUi::QueueFiles(std::vector<std::string> paths) { files_.push_back(std::move(paths)); }

void ScriptedUi::QueueMain(std::vector<MainEvent> events) {
  for (auto& e : events) mainEvents_.push_back(std::move(e));
}

void ScriptedUi::QueuePopupChoice(int command) { popupChoices_.push_back(command); }

int ScriptedUi::MessageBox(Window owner, const std::string& title, const std::string& text,
                           uint32_t style, int messageId) {
  boxes.push_back({owner, title, text, style, messageId});
  if (!answers_.empty()) {
    Answer a = answers_.front();
    answers_.pop_front();
    if (a.messageId != kAnyMessage && a.messageId != messageId)
      ADD_FAILURE() << "message box " << messageId << " \"" << text << "\" (title \"" << title
                    << "\") came where box " << a.messageId << " was expected";
    return a.mbid;
  }
  // Nothing in the script answers it: the test did not expect this box.
  // The answer given is the one that changes least.
  ADD_FAILURE() << "unexpected message box " << messageId << " \"" << text << "\" (title \""
                << title << "\")";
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
      dialogScripts_.erase(it);
      break;
    }
  }
  RunningDialog d(dialog, procedure, &run);
  d.Send({DialogMessage::WM_INITDLG, 0, 0});
  for (const Step& s : steps) {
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
      d.Dismiss(DID_CANCEL);
    }
  }
  int result = run.result;
  dialogs.push_back(std::move(run));
  return result;
}

bool ScriptedUi::ChooseFiles(Window, const FileChooserOptions& options, std::vector<std::string>* paths) {
  choosers.push_back(options);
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
    if (popupChoices_.front() != 0) pendingCommands_.push_back(popupChoices_.front());
    popupChoices_.pop_front();
  }
}

void ScriptedUi::RunMessageLoop() {
  quit = false;
  while (!quit && handler_ != nullptr) {
    if (!pendingCommands_.empty()) {
      int id = pendingCommands_.front();
      pendingCommands_.pop_front();
      handler_->OnCommand(id);
      continue;
    }
    if (mainEvents_.empty()) break;
    MainEvent e = std::move(mainEvents_.front());
    mainEvents_.pop_front();
    switch (e.kind) {
      case MainEvent::Kind::kCommand:
        handler_->OnCommand(e.value);
        break;
      case MainEvent::Kind::kEnterRow:
        if (e.value < 0 || size_t(e.value) >= list.Count()) {
          ADD_FAILURE() << "no row " << e.value << " in the list";
          break;
        }
        handler_->OnControl(CN_ENTER, list.At(size_t(e.value)));
        break;
      case MainEvent::Kind::kEnterEmpty:
        handler_->OnControl(CN_ENTER, nullptr);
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
    }
  }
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
