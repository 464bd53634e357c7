// A dialog built from its template and run modally, forwarding what the
// operator does to the dialog procedure as the program's dialogs expect:
//
//   Tab / Shift+Tab   next / previous control (one stop per radio group)
//   arrows            within a radio group: check the next or previous one
//   Enter             WM_COMMAND of the focused push button, LN_ENTER in a
//                     list box, else WM_COMMAND of the default button (when
//                     there is one, enabled and shown)
//   Escape            WM_COMMAND DID_CANCEL
//   F1                WM_HELP with the id of the control that has the focus
//   typing            EN_CHANGE; moving the focus to an entry field EN_SETFOCUS
//   Space, clicks     BN_CLICKED on radio buttons and check boxes; LN_SELECT
//
// An entry field that gets the focus from the keyboard (Tab, an arrow, a
// mnemonic), from the program (Dialog::SetFocus, the first focus, a focus
// moved off a control that was disabled or hidden) has its whole text
// selected, so that what is typed replaces it; a click puts the cursor
// where it points instead.  Coming back to a dialog from a box or a
// nested dialog over it leaves the field as it was.
//
// What each key and click does to the dialog's state, and which event
// follows, is decided by the dialog's DialogState (platform/dialog_state.h),
// as in the scripted backend of the tests; this file draws and forwards.
// A procedure that leaves an event alone gets DefaultDialogHandling.
#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "platform/dialog_state.h"
#include "platform/terminal/session.h"

namespace vnk::terminal {

namespace {

using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FSize;
using finalcut::FString;

bool IsMeta(FKey key) {
  auto k = uInt32(key);
  return k >= uInt32(FKey::Meta_space) && k <= uInt32(FKey::Meta_tilde);
}

// A labelled box (group box) or a plain frame: decoration only.
class Box final : public finalcut::FWidget {
 public:
  Box(finalcut::FWidget* parent, FString title) : finalcut::FWidget(parent), title_(std::move(title)) {
    unsetFocusable();
    // The toolkit gives a click to the first enabled child under it, and
    // a box is made before the controls inside it: disabled, it lets the
    // click through to them.
    setDisable();
  }
  void SetTitle(const FString& t) {
    title_ = t;
    if (isShown()) redraw();
  }

 protected:
  void draw() override {
    useParentWidgetColor();
    setColor();
    finalcut::drawBorder(this, finalcut::FRect{FPoint{1, 1}, getSize()});
    if (!title_.isEmpty() && getWidth() > 4) {
      FString t = " " + title_ + " ";
      print() << FPoint{2, 1} << finalcut::getColumnSubString(t, 1, getWidth() - 2);
    }
  }

 private:
  FString title_;
};

class TemplateDialog;

// A toolkit control whose keys, focus and clicks pass through the dialog first.
//
// An entry field can also have its whole text selected (the program
// selects it when the field gets the focus): the field is then drawn in
// the colours of a selection, a character typed replaces the text,
// Backspace and Delete empty it, and the cursor keys or a click end the
// selection where they put the cursor.
template <typename W>
class Hooked final : public W {
 public:
  template <typename... Args>
  Hooked(TemplateDialog* dialog, size_t index, Args&&... args)
      : W(std::forward<Args>(args)...), dialog_(dialog), index_(index) {}

  void onKeyPress(finalcut::FKeyEvent* ev) override;
  void onFocusIn(finalcut::FFocusEvent* ev) override;
  void onFocusOut(finalcut::FFocusEvent* ev) override;
  void onMouseDown(finalcut::FMouseEvent* ev) override;
  void resetColors() override;

  // Entry fields: the whole text selected, or not.
  void SetSelected(bool selected);
  bool selected() const { return selected_; }

 private:
  // Entry fields with their text selected: what a key does to it; true
  // when the key was used up.
  bool SelectionKey(finalcut::FKeyEvent* ev);

  TemplateDialog* dialog_;
  size_t index_;
  bool selected_ = false;
};

// The dialog: its DialogState holds every control's state and decides;
// the widgets (one per control, in template order) show it.  After every
// change of the state the widgets concerned are brought in line with it
// (Mirror...); what the operator does to a widget goes into the state,
// and the event the state answers with goes to the procedure.
class TemplateDialog final : public ModalDialog, public Dialog {
 public:
  TemplateDialog(const DialogTemplate& t, DialogProcedure& proc)
      : ModalDialog(Session::Get().owner), state_(t), proc_(proc) {
    setText(ToF(state_.title()));
    Build();
  }

  int Run() {
    ModalScope scope;
    Send({DialogMessage::WM_INITDLG, 0, 0});
    // The first focus, the template's or the procedure's.
    if (int i = state_.IndexOf(state_.focus()); i >= 0) SelectWhole(size_t(i));
    if (!state_.dismissed() && !Session::Get().terminating) {
      running_ = true;
      exec();
      running_ = false;
    }
    return state_.result();  // DID_CANCEL unless dismissed
  }

  // ---- Dialog ----------------------------------------------------------------
  int id() const override { return state_.id(); }
  Window window() const override { return state_.id(); }

  void SetTitle(const std::string& title) override {
    state_.SetTitle(title);
    setText(ToF(title));
    if (running_) redraw();
  }

  void SetText(int cid, const std::string& text) override {
    state_.SetText(cid, text);
    if (int i = state_.IndexOf(cid); i >= 0) MirrorText(size_t(i));
  }

  std::string GetText(int cid, int bufferSize) const override { return state_.GetText(cid, bufferSize); }

  void SetTextLimit(int cid, int limit) override {
    state_.SetTextLimit(cid, limit);
    int i = state_.IndexOf(cid);
    if (i < 0 || Control(size_t(i)).kind != ControlKind::kEntry) return;
    ++programmatic_;
    Entry(size_t(i))->setMaxLength(std::size_t(Control(size_t(i)).limit));
    --programmatic_;
    MirrorText(size_t(i));
  }

  void SelectText(int cid, int first, int last) override {
    // The cursor goes behind the range; a range from the start to the end
    // (0, 0x7FFF: the whole text) is a selection that typing replaces.
    int i = state_.IndexOf(cid);
    if (i < 0 || Control(size_t(i)).kind != ControlKind::kEntry) return;
    auto entry = Entry(size_t(i));
    const std::size_t len = entry->getText().getLength();
    const std::size_t end = std::min(std::size_t(std::max(last, 0)), len);
    // setCursorPosition counts from 1: position len + 1 stands behind the text.
    entry->setCursorPosition(end + 1);
    entry->SetSelected(first <= 0 && end == len && len > 0);
    Redraw(size_t(i));
  }

  // An entry field's whole text selected (nothing for other controls).
  void SelectWhole(size_t i) {
    if (Control(i).kind == ControlKind::kEntry) SelectText(Control(i).id, 0, 0x7FFF);
  }

  void SetCheck(int cid, bool checked) override {
    state_.SetCheck(cid, checked);
    if (int i = state_.IndexOf(cid); i >= 0) MirrorCheck(size_t(i));
  }

  bool GetCheck(int cid) const override { return state_.GetCheck(cid); }

  void Enable(int cid, bool enabled) override {
    const int focus = state_.focus();
    state_.Enable(cid, enabled);
    int i = state_.IndexOf(cid);
    if (i < 0) return;
    ++programmatic_;
    widgets_[size_t(i)]->setEnable(Control(size_t(i)).enabled);
    --programmatic_;
    MirrorFocus();
    SelectIfFocusMoved(focus);
    Redraw(size_t(i));
  }

  bool IsEnabled(int cid) const override { return state_.IsEnabled(cid); }

  void Show(int cid, bool visible) override {
    const int focus = state_.focus();
    state_.Show(cid, visible);
    int i = state_.IndexOf(cid);
    if (i < 0) return;
    finalcut::FWidget* w = widgets_[size_t(i)];
    ++programmatic_;
    if (Control(size_t(i)).shown) {
      w->setFlags().hidden = false;
      if (running_) w->show();
    } else {
      w->hide();
    }
    --programmatic_;
    MirrorFocus();
    SelectIfFocusMoved(focus);
    if (running_) redraw();
  }

  bool IsShown(int cid) const override { return state_.IsShown(cid); }

  void SetFocus(int cid) override {
    state_.SetFocus(cid);
    MirrorFocus();
    if (int i = state_.IndexOf(cid); i >= 0 && Control(size_t(i)).CanFocus()) SelectWhole(size_t(i));
  }

  int FocusId() const override { return state_.focus(); }

  int ListInsert(int cid, const std::string& text) override {
    int index = state_.ListInsert(cid, text);
    if (index < 0) return -1;
    size_t i = size_t(state_.IndexOf(cid));
    ++programmatic_;
    List(i)->insert(ToShown(text, /*markTrailingBlanks=*/false));
    --programmatic_;
    Redraw(i);
    return index;
  }

  void ListDelete(int cid, int index) override {
    if (index < 0 || index >= state_.ListCount(cid)) return;
    state_.ListDelete(cid, index);
    size_t i = size_t(state_.IndexOf(cid));
    ++programmatic_;
    List(i)->remove(std::size_t(index) + 1);  // multiple selections move up with their items
    --programmatic_;
    MirrorCurrentItem(i);
    Redraw(i);
  }

  void ListDeleteAll(int cid) override {
    int found = state_.IndexOf(cid);
    if (found < 0 || Control(size_t(found)).kind != ControlKind::kListBox) return;
    state_.ListDeleteAll(cid);
    size_t i = size_t(found);
    ++programmatic_;
    List(i)->clear();
    --programmatic_;
    Redraw(i);
  }

  int ListCount(int cid) const override { return state_.ListCount(cid); }

  std::string ListItemText(int cid, int index) const override { return state_.ListItemText(cid, index); }

  void ListSelect(int cid, int index, bool selected) override {
    if (index < 0 || index >= state_.ListCount(cid)) return;
    state_.ListSelect(cid, index, selected);
    size_t i = size_t(state_.IndexOf(cid));
    if (Control(i).MultipleSelection()) {
      auto item = std::size_t(index) + 1;
      ++programmatic_;
      if (Control(i).selection.count(index)) List(i)->selectItem(item);
      else List(i)->unselectItem(item);
      --programmatic_;
    } else {
      MirrorCurrentItem(i);
    }
    Redraw(i);
  }

  std::vector<int> ListSelection(int cid) const override { return state_.ListSelection(cid); }

  void Dismiss(int result) override {
    state_.Dismiss(result);
    if (handling_ == 0) Close();
  }

  void Terminate() override {
    state_.Dismiss(DID_CANCEL);
    Close();
  }

  void Reactivate() override {
    ModalDialog::Reactivate();
    // The control of the state's focus, whatever the toolkit did meanwhile.
    if (running_) MirrorFocus(/*force=*/true);
  }

  // ---- From the controls -------------------------------------------------------

  // Keys that the dialog handles before the control does; true when the
  // control must not see the key.
  bool PreKey(size_t index, finalcut::FKeyEvent* ev) {
    const FKey key = ev->key();
    if (CommonKey(ev)) return true;
    const bool back = key == FKey::Up || key == FKey::Left;
    const bool ahead = key == FKey::Down || key == FKey::Right;
    switch (Control(index).kind) {
      case ControlKind::kPushButton:
        if (back || ahead) {
          ev->accept();
          MoveFocus(ahead ? 1 : -1);
          return true;
        }
        return false;  // Enter and Space press the button
      case ControlKind::kRadioButton:
        if (back || ahead) {
          ev->accept();
          StepRadio(index, ahead ? 1 : -1);
          return true;
        }
        break;
      case ControlKind::kCheckBox:
        if (back || ahead) {
          ev->accept();
          MoveFocus(ahead ? 1 : -1);
          return true;
        }
        break;
      case ControlKind::kListBox:
        if (finalcut::isEnterKey(key)) {
          ev->accept();
          ListEnter(index);
          return true;
        }
        return false;
      case ControlKind::kEntry:
        if (key == FKey::Up || key == FKey::Down) {
          ev->accept();
          MoveFocus(key == FKey::Down ? 1 : -1);
          return true;
        }
        // Alt keys are mnemonics, never text; a full field would swallow them.
        if (IsMeta(key)) return true;
        break;
      default:
        break;
    }
    if (finalcut::isEnterKey(key)) {
      ev->accept();
      SendIf(state_.Enter());
      return true;
    }
    return false;
  }

  void FocusIn(size_t index) {
    if (programmatic_ > 0 || !running_) return;
    SendIf(state_.OperatorFocus(Control(index).id));
  }

  void Pushed(size_t index) {
    OperatorFocus(index);
    SendIf(state_.Click(Control(index).id));
  }

  // A radio button or check box was clicked; the widget has toggled itself.
  void Toggled(size_t index) {
    if (programmatic_ > 0) return;
    OperatorFocus(index);
    std::optional<DialogEvent> e = state_.Click(Control(index).id);
    MirrorChecks();
    SendIf(e);
  }

  // True while the program (not the operator) moves the focus or sets texts.
  bool Programmatic() const { return programmatic_ > 0; }

  void Changed(size_t index) {
    if (programmatic_ > 0 || !running_) return;
    OperatorFocus(index);
    std::optional<DialogEvent> e = state_.Type(Control(index).id, FromF(Entry(index)->getText()));
    MirrorText(index);
    SendIf(e);
  }

  // The cursor of a list box moved (keys, clicks, wheel).
  void ListMoved(size_t index) {
    if (Control(index).MultipleSelection() || programmatic_ > 0 || !running_) return;
    SelectCurrent(index);
  }

  // A multiple-selection list box changed its selection, or a
  // single-selection one was clicked.
  void ListSelected(size_t index) {
    if (programmatic_ > 0 || !running_) return;
    if (!Control(index).MultipleSelection()) {
      SelectCurrent(index);
      return;
    }
    OperatorFocus(index);
    SendIf(state_.Select(Control(index).id, WidgetSelection(index)));
  }

  // A left click on an item of a multiple-selection list toggles it.
  void ListClicked(size_t index, finalcut::FMouseEvent* ev) {
    if (!Control(index).MultipleSelection() || ev->getButton() != finalcut::MouseButton::Left) return;
    auto list = List(index);
    int row = ev->getY() - 1;  // inside the border
    if (row < 1 || row > int(list->getHeight()) - 2 || list->getCount() == 0) return;
    std::size_t item = list->currentItem();
    if (item < 1) return;
    if (list->isSelected(item)) list->unselectItem(item);
    else list->selectItem(item);
    list->redraw();
    OperatorFocus(index);
    SendIf(state_.Select(Control(index).id, WidgetSelection(index)));
  }

  // Enter or a double click in a list box.
  void ListEnter(size_t index) {
    OperatorFocus(index);
    if (!Control(index).MultipleSelection() && List(index)->getCount() > 0) SelectCurrent(index);
    SendIf(state_.Enter());
  }

 protected:
  void onShow(finalcut::FShowEvent* ev) override {
    ModalDialog::onShow(ev);
    // The dialog opened over a window that had the focus, which the toolkit
    // may hand back as the dialog shows: the state's focus holds.
    running_ = true;
    MirrorFocus(/*force=*/true);
  }

  void onKeyPress(finalcut::FKeyEvent* ev) override {
    // Keys no control took (or with no control in the focus).
    if (CommonKey(ev)) return;
    if (IsMeta(ev->key()) && StaticMnemonic(ev)) return;
    if (finalcut::isEnterKey(ev->key())) {
      ev->accept();
      SendIf(state_.Enter());
    }
  }

 private:
  const DialogControl& Control(size_t index) const { return state_.at(index); }
  Hooked<finalcut::FLineEdit>* Entry(size_t index) const {
    return static_cast<Hooked<finalcut::FLineEdit>*>(widgets_[index]);
  }
  finalcut::FToggleButton* Toggle(size_t index) const {
    return static_cast<finalcut::FToggleButton*>(widgets_[index]);
  }
  finalcut::FListBox* List(size_t index) const { return static_cast<finalcut::FListBox*>(widgets_[index]); }

  FString StaticText(const DialogControl& c) const {
    const int w = std::max(c.source->width, 1);
    if (c.source->height <= 1) return MnemonicText(c.text);
    std::string joined;
    for (const std::string& line : WrapText(c.text, size_t(w))) {
      if (!joined.empty()) joined += '\n';
      joined += line;
    }
    return MnemonicText(joined);
  }

  // Alt with a static's mnemonic letter focuses the control after it.
  bool StaticMnemonic(finalcut::FKeyEvent* ev) {
    const auto letter = char(std::tolower(int(uInt32(ev->key()) - 0x020000E0u)));
    int target = state_.MnemonicTarget(letter);
    if (target == 0) return false;
    ev->accept();
    KeyboardFocus(size_t(state_.IndexOf(target)));
    return true;
  }

  bool CommonKey(finalcut::FKeyEvent* ev) {
    const FKey key = ev->key();
    if (key == FKey::F1) {
      ev->accept();
      Send(state_.Help());
      return true;
    }
    if (finalcut::isEscapeKey(key)) {
      ev->accept();
      Send(state_.Escape());
      return true;
    }
    if (key == FKey::Tab || key == FKey::Back_tab) {
      ev->accept();
      MoveFocus(key == FKey::Tab ? 1 : -1);
      return true;
    }
    return false;
  }

  void Build() {
    const DialogTemplate& t = state_.source();
    const int w = std::max(t.width, 1);
    const int h = std::max(t.height, 1);
    const int termW = int(ScreenArea().getWidth());
    const int termH = int(ScreenArea().getHeight());
    const int outerW = std::min(w + 2, std::max(termW, 10));
    const int outerH = std::min(h + 3, std::max(termH, 5));
    setGeometry(FPoint{std::max((termW - outerW) / 2 + 1, 1), std::max((termH - outerH) / 2 + 1, 1)},
                FSize{std::size_t(outerW), std::size_t(outerH)});
    finalcut::FWidget* parent = this;
    if (outerW < w + 2 || outerH < h + 3) {
      // Larger than the terminal: the controls scroll with the focus.
      auto view = new finalcut::FScrollView(this);
      view->unsetBorder();
      view->setGeometry(FPoint{1, 1}, FSize{std::size_t(outerW - 2), std::size_t(outerH - 3)});
      // The view keeps the scroll position a few cells short of the end.
      view->setScrollSize(FSize{std::size_t(w + 4), std::size_t(h + 4)});
      parent = view;
      view_ = view;
    }

    widgets_.assign(state_.size(), nullptr);
    auto decoration = [this](size_t i) {
      return Control(i).kind == ControlKind::kGroupBox || Control(i).kind == ControlKind::kFrame;
    };
    // Decoration first, so that it lies under the controls it surrounds.
    for (size_t i = 0; i < state_.size(); ++i)
      if (decoration(i)) Create(i, parent);
    for (size_t i = 0; i < state_.size(); ++i)
      if (!decoration(i)) Create(i, parent);
    MirrorFocus();
  }

  void Create(size_t i, finalcut::FWidget* parent) {
    const DialogControl& c = Control(i);
    const ControlTemplate& t = *c.source;
    finalcut::FWidget* w = nullptr;
    switch (t.kind) {
      case ControlKind::kStatic: {
        auto label = new finalcut::FLabel(parent);
        if (t.style & CTL_CENTER) label->setAlignment(finalcut::Align::Center);
        w = label;
        break;
      }
      case ControlKind::kIcon:
        w = new finalcut::FLabel(FString(L"[\u25C6]"), parent);
        break;
      case ControlKind::kFrame:
        w = new Box(parent, FString());
        break;
      case ControlKind::kGroupBox:
        w = new Box(parent, MnemonicText(c.text));
        break;
      case ControlKind::kEntry: {
        auto edit = new Hooked<finalcut::FLineEdit>(this, i, parent);
        edit->setShadow(false);
        edit->setMaxLength(std::size_t(c.limit));
        edit->setText(ToF(c.text));
        edit->addCallback("changed", [this, i] { Changed(i); });
        w = edit;
        break;
      }
      case ControlKind::kPushButton: {
        auto button = new Hooked<finalcut::FButton>(this, i, MnemonicText(c.text), parent);
        button->setShadow(false);
        button->addCallback("clicked", [this, i] { Pushed(i); });
        w = button;
        break;
      }
      case ControlKind::kRadioButton: {
        auto radio = new Hooked<finalcut::FRadioButton>(this, i, MnemonicText(c.text), parent);
        radio->setChecked(c.checked);
        radio->addCallback("clicked", [this, i] { Toggled(i); });
        w = radio;
        break;
      }
      case ControlKind::kCheckBox: {
        auto box = new Hooked<finalcut::FCheckBox>(this, i, MnemonicText(c.text), parent);
        box->setChecked(c.checked);
        box->addCallback("clicked", [this, i] { Toggled(i); });
        w = box;
        break;
      }
      case ControlKind::kListBox: {
        auto list = new Hooked<finalcut::FListBox>(this, i, parent);
        if (c.MultipleSelection()) list->setMultiSelection();
        list->addCallback("row-changed", [this, i] { ListMoved(i); });
        list->addCallback("row-selected", [this, i] { ListSelected(i); });
        list->addCallback("clicked", [this, i] { ListEnter(i); });
        w = list;
        break;
      }
    }
    widgets_[i] = w;
    // The toolkit's entry field keeps its first cell blank and shows its
    // text in the cells after it, less one for the cursor: that blank cell
    // goes on the blank before the field, so that a field as wide as its
    // limit and the cursor shows a full text whole.
    const int margin = t.kind == ControlKind::kEntry && t.x > 0 ? 1 : 0;
    w->setGeometry(FPoint{t.x + 1 - margin, t.y + 1},
                   FSize{std::size_t(std::max(t.width, 1) + margin), std::size_t(std::max(t.height, 1))});
    if (t.kind == ControlKind::kStatic) static_cast<finalcut::FLabel*>(w)->setText(StaticText(c));
    if (!c.enabled) w->setDisable();
    if (!c.shown) w->hide();
  }

  // ---- The widgets follow the state ----------------------------------------------

  void Redraw(size_t i) {
    if (running_ && widgets_[i]->isShown()) widgets_[i]->redraw();
  }

  void MirrorText(size_t i) {
    const DialogControl& c = Control(i);
    finalcut::FWidget* w = widgets_[i];
    ++programmatic_;
    switch (c.kind) {
      case ControlKind::kEntry:
        if (FromF(Entry(i)->getText()) != c.text) Entry(i)->setText(ToF(c.text));
        break;
      case ControlKind::kStatic:
        static_cast<finalcut::FLabel*>(w)->setText(StaticText(c));
        break;
      case ControlKind::kPushButton:
        static_cast<finalcut::FButton*>(w)->setText(MnemonicText(c.text));
        break;
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
        Toggle(i)->setText(MnemonicText(c.text));
        break;
      case ControlKind::kGroupBox:
        static_cast<Box*>(w)->SetTitle(MnemonicText(c.text));
        break;
      default:
        break;
    }
    --programmatic_;
    Redraw(i);
  }

  void MirrorCheck(size_t i) {
    const DialogControl& c = Control(i);
    if (c.kind != ControlKind::kRadioButton && c.kind != ControlKind::kCheckBox) return;
    if (Toggle(i)->isChecked() == c.checked) return;
    ++programmatic_;
    Toggle(i)->setChecked(c.checked);
    --programmatic_;
    Redraw(i);
  }

  // After an operator's click: the clicked control and the rest of its group.
  void MirrorChecks() {
    for (size_t i = 0; i < state_.size(); ++i) MirrorCheck(i);
  }

  // A single-selection list box shows its selected item as its current one.
  void MirrorCurrentItem(size_t i) {
    const DialogControl& c = Control(i);
    if (c.MultipleSelection() || c.selection.empty()) return;
    auto item = std::size_t(*c.selection.begin()) + 1;
    if (List(i)->currentItem() == item) return;
    ++programmatic_;
    List(i)->setCurrentItem(item);
    --programmatic_;
  }

  // The widget of the state's focus takes the focus, when it can (forced:
  // also when the toolkit believes it has it already).
  void MirrorFocus(bool force = false) {
    int i = state_.IndexOf(state_.focus());
    if (i < 0 || !Control(size_t(i)).CanFocus()) return;
    if (force || widgets_[size_t(i)] != getFocusWidget()) FocusWidget(size_t(i), force);
  }

  // The focus left a control that was disabled or hidden: the control it
  // went to is entered as from the keyboard.
  void SelectIfFocusMoved(int before) {
    if (state_.focus() == before) return;
    if (int i = state_.IndexOf(state_.focus()); i >= 0) SelectWhole(size_t(i));
  }

  std::set<int> WidgetSelection(size_t i) const {
    std::set<int> selection;
    for (std::size_t item = 1; item <= List(i)->getCount(); ++item)
      if (List(i)->isSelected(item)) selection.insert(int(item) - 1);
    return selection;
  }

  // ---- Events --------------------------------------------------------------------

  void Send(const DialogEvent& e) {
    if (state_.dismissed()) return;
    ++handling_;
    if (!proc_.Handle(*this, e)) DefaultDialogHandling(*this, e);
    --handling_;
    if (state_.dismissed() && handling_ == 0) Close();
  }

  void SendIf(const std::optional<DialogEvent>& e) {
    if (e) Send(*e);
  }

  // Scrolls a dialog larger than the terminal so that the control shows.
  void ScrollIntoView(size_t i) {
    if (view_ == nullptr) return;
    const int vw = int(view_->getViewportWidth());
    const int vh = int(view_->getViewportHeight());
    int x = view_->getScrollX();
    int y = view_->getScrollY();
    const ControlTemplate& t = *Control(i).source;
    // A control out of view comes to the middle of it.
    if (t.x < x || t.x + t.width > x + vw) x = std::max(t.x + t.width / 2 - vw / 2, 0);
    if (t.y < y || t.y + t.height > y + vh) y = std::max(t.y + t.height / 2 - vh / 2, 0);
    view_->scrollTo(x, y);
  }

  // The focus goes to a control's widget by the program's wish: no notification.
  void FocusWidget(size_t i, bool force = false) {
    ScrollIntoView(i);
    ++programmatic_;
    finalcut::FWidget* old = getFocusWidget();
    if (force) finalcut::FWindow::setActiveWindow(this);
    // A widget disabled while it had the focus keeps its focus flag, and
    // the toolkit takes a focus it believes it has for a no-op: the keys
    // would go on to the widget focused before.  The flag goes first (and
    // always when the focus is forced back).
    if ((force || widgets_[i] != old) && widgets_[i]->hasFocus()) widgets_[i]->unsetFocus();
    widgets_[i]->setFocus();
    if (running_) {
      if (old && old != widgets_[i] && old->isShown()) old->redraw();
      widgets_[i]->redraw();
    }
    --programmatic_;
  }

  // The operator moved the focus to a control: its widget takes it, and the
  // state says what follows (EN_SETFOCUS for an entry field).
  void OperatorFocus(size_t index) {
    if (widgets_[index] != getFocusWidget() && Control(index).CanFocus()) FocusWidget(index);
    SendIf(state_.OperatorFocus(Control(index).id));
  }

  // Tab, Shift+Tab and the arrows between controls.
  void MoveFocus(int dir) {
    int next = state_.NextTabStop(dir);
    if (next != 0) KeyboardFocus(size_t(state_.IndexOf(next)));
  }

  // The operator moved the focus from the keyboard: an entry field entered
  // so has its text selected (before EN_SETFOCUS, which may select less).
  void KeyboardFocus(size_t index) {
    if (widgets_[index] != getFocusWidget() && Control(index).CanFocus()) FocusWidget(index);
    if (Control(index).id != state_.focus()) SelectWhole(index);
    SendIf(state_.OperatorFocus(Control(index).id));
  }

  // The arrow keys in a radio group check the next or previous button.
  void StepRadio(size_t index, int dir) {
    int next = state_.RadioNeighbour(Control(index).id, dir);
    if (next == 0) return;
    size_t n = size_t(state_.IndexOf(next));
    OperatorFocus(n);
    std::optional<DialogEvent> e = state_.Click(next);
    MirrorChecks();
    SendIf(e);
  }

  // A single-selection list box selects the item under its cursor.
  void SelectCurrent(size_t index) {
    std::size_t cur = List(index)->currentItem();
    if (cur < 1 || cur > List(index)->getCount()) return;
    OperatorFocus(index);
    const std::set<int> selection{int(cur) - 1};
    if (selection == Control(index).selection) return;
    SendIf(state_.Select(Control(index).id, selection));
  }

  DialogState state_;
  DialogProcedure& proc_;
  std::vector<finalcut::FWidget*> widgets_;  // parallel to the state's controls
  int handling_ = 0;
  int programmatic_ = 0;
  bool running_ = false;
  finalcut::FScrollView* view_ = nullptr;  // when the dialog is larger than the terminal
};

template <typename W>
void Hooked<W>::onKeyPress(finalcut::FKeyEvent* ev) {
  // Keys typed ahead of a focus change arrive here although another control
  // has the focus now: they follow the focus.
  if (FollowFocus(this, ev)) return;
  if (dialog_->PreKey(index_, ev)) return;
  if constexpr (std::is_same_v<W, finalcut::FLineEdit>) {
    if (selected_ && SelectionKey(ev)) return;
  }
  W::onKeyPress(ev);
}

template <typename W>
bool Hooked<W>::SelectionKey(finalcut::FKeyEvent* ev) {
  const FKey key = ev->key();
  const auto k = uInt32(key);
  const bool character = k >= 0x20 && k <= 0x10FFFF && k != 0x7F;
  if (character) {
    // The typed character replaces the text: the field takes it as
    // typed into an empty field (and notifies the change).
    W::setText(FString());
    SetSelected(false);
    return false;
  }
  if (key == FKey::Backspace || key == FKey::Erase || key == FKey::Del_char) {
    ev->accept();
    W::setText(FString());
    SetSelected(false);
    dialog_->Changed(index_);
    return true;
  }
  if (key == FKey::Left || key == FKey::Right || key == FKey::Home || key == FKey::End) SetSelected(false);
  return false;
}

template <typename W>
void Hooked<W>::SetSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  resetColors();
  if (W::isShown()) W::redraw();
}

template <typename W>
void Hooked<W>::resetColors() {
  W::resetColors();
  if constexpr (std::is_same_v<W, finalcut::FLineEdit>) {
    if (selected_ && W::hasFocus() && W::isEnabled()) {
      const auto& wc = W::getColorTheme();
      W::setForegroundColor(wc->current_element_focus_fg);
      W::setBackgroundColor(wc->current_element_focus_bg);
    }
  }
}

template <typename W>
void Hooked<W>::onFocusIn(finalcut::FFocusEvent* ev) {
  W::onFocusIn(ev);
  dialog_->FocusIn(index_);
}

template <typename W>
void Hooked<W>::onFocusOut(finalcut::FFocusEvent* ev) {
  if constexpr (std::is_same_v<W, finalcut::FLineEdit>) {
    if (!dialog_->Programmatic()) SetSelected(false);
  }
  W::onFocusOut(ev);
}

template <typename W>
void Hooked<W>::onMouseDown(finalcut::FMouseEvent* ev) {
  if constexpr (std::is_same_v<W, finalcut::FLineEdit>) SetSelected(false);
  W::onMouseDown(ev);
  if constexpr (std::is_same_v<W, finalcut::FListBox>) dialog_->ListClicked(index_, ev);
}

}  // namespace

int RunTemplateDialog(const DialogTemplate& dialog, DialogProcedure& procedure) {
  if (Session::Get().owner == nullptr) return DID_ERROR;
  // On the heap: should the process exit from inside, the toolkit deletes it.
  auto d = new TemplateDialog(dialog, procedure);
  int result = d->Run();
  delete d;
  AfterModal();
  return result;
}

}  // namespace vnk::terminal
