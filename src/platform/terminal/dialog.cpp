// A dialog built from its template and run modally, forwarding what the
// operator does to the dialog procedure as the program's dialogs expect:
//
//   Tab / Shift+Tab   next / previous control (one stop per radio group)
//   arrows            within a radio group: check the next or previous one
//   Enter             WM_COMMAND of the focused push button, LN_ENTER in a
//                     list box, else WM_COMMAND of the default button
//   Escape            WM_COMMAND DID_CANCEL
//   F1                WM_HELP with the id of the control that has the focus
//   typing            EN_CHANGE; moving the focus to an entry field EN_SETFOCUS
//   Space, clicks     BN_CLICKED on radio buttons and check boxes; LN_SELECT
//
// A procedure that leaves an event alone gets DefaultDialogHandling.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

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
template <typename W>
class Hooked final : public W {
 public:
  template <typename... Args>
  Hooked(TemplateDialog* dialog, size_t index, Args&&... args)
      : W(std::forward<Args>(args)...), dialog_(dialog), index_(index) {}

  void onKeyPress(finalcut::FKeyEvent* ev) override;
  void onFocusIn(finalcut::FFocusEvent* ev) override;
  void onMouseDown(finalcut::FMouseEvent* ev) override;

 private:
  TemplateDialog* dialog_;
  size_t index_;
};

struct Control {
  const ControlTemplate* t = nullptr;
  finalcut::FWidget* widget = nullptr;
  std::string text;  // what GetText reads for controls other than entry fields
  int limit = 0;
  int group = -1;
  bool enabled = true;
  bool shown = true;
  std::set<int> selection;  // single-selection list boxes

  ControlKind kind() const { return t->kind; }
  int id() const { return t->id; }
  bool Focusable() const {
    switch (t->kind) {
      case ControlKind::kEntry:
      case ControlKind::kPushButton:
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
      case ControlKind::kListBox:
        return enabled && shown;
      default:
        return false;
    }
  }
  finalcut::FLineEdit* Entry() const { return static_cast<finalcut::FLineEdit*>(widget); }
  finalcut::FToggleButton* Toggle() const { return static_cast<finalcut::FToggleButton*>(widget); }
  finalcut::FListBox* List() const { return static_cast<finalcut::FListBox*>(widget); }
  bool Multi() const { return (t->style & CTL_MULTISEL) != 0; }
};

class TemplateDialog final : public ModalDialog, public Dialog {
 public:
  TemplateDialog(const DialogTemplate& t, DialogProcedure& proc)
      : ModalDialog(Session::Get().owner), template_(t), proc_(proc) {
    setText(ToF(t.title ? t.title : ""));
    Build();
  }

  int Run() {
    ModalScope scope;
    Send({DialogMessage::WM_INITDLG, 0, 0});
    if (!dismissed_ && !Session::Get().terminating) {
      running_ = true;
      exec();
      running_ = false;
    }
    if (!dismissed_) result_ = DID_CANCEL;
    return result_;
  }

  // ---- Dialog ----------------------------------------------------------------
  int id() const override { return template_.id; }
  Window window() const override { return template_.id; }

  void SetTitle(const std::string& title) override {
    setText(ToF(title));
    if (running_) redraw();
  }

  void SetText(int cid, const std::string& text) override {
    Control* c = Find(cid);
    if (!c) return;
    ++programmatic_;
    switch (c->kind()) {
      case ControlKind::kEntry:
        c->Entry()->setText(ToF(Cut(text, c->limit)));
        break;
      case ControlKind::kStatic:
        c->text = text;
        static_cast<finalcut::FLabel*>(c->widget)->setText(StaticText(*c));
        break;
      case ControlKind::kPushButton:
        c->text = text;
        static_cast<finalcut::FButton*>(c->widget)->setText(MnemonicText(text));
        break;
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
        c->text = text;
        c->Toggle()->setText(MnemonicText(text));
        break;
      case ControlKind::kGroupBox:
        c->text = text;
        static_cast<Box*>(c->widget)->SetTitle(MnemonicText(text));
        break;
      default:
        c->text = text;
        break;
    }
    --programmatic_;
    Redraw(*c);
  }

  std::string GetText(int cid, int bufferSize) const override {
    const Control* c = Find(cid);
    if (!c || bufferSize <= 0) return std::string();
    std::string text = c->kind() == ControlKind::kEntry ? FromF(c->Entry()->getText()) : c->text;
    return text.substr(0, size_t(bufferSize - 1));
  }

  void SetTextLimit(int cid, int limit) override {
    Control* c = Find(cid);
    if (!c || c->kind() != ControlKind::kEntry) return;
    c->limit = std::max(limit, 0);
    ++programmatic_;
    c->Entry()->setMaxLength(std::size_t(c->limit));
    std::string text = FromF(c->Entry()->getText());
    if (text.size() > size_t(c->limit)) c->Entry()->setText(ToF(Cut(text, c->limit)));
    --programmatic_;
    Redraw(*c);
  }

  void SelectText(int cid, int, int last) override {
    // The entry field has no selection: the cursor goes to the end of the range.
    Control* c = Find(cid);
    if (!c || c->kind() != ControlKind::kEntry) return;
    std::size_t len = c->Entry()->getText().getLength();
    c->Entry()->setCursorPosition(std::min(std::size_t(std::max(last, 0)), len));
    Redraw(*c);
  }

  void SetCheck(int cid, bool checked) override {
    Control* c = Find(cid);
    if (!c || (c->kind() != ControlKind::kRadioButton && c->kind() != ControlKind::kCheckBox)) return;
    ++programmatic_;
    c->Toggle()->setChecked(checked);
    --programmatic_;
    Redraw(*c);
  }

  bool GetCheck(int cid) const override {
    const Control* c = Find(cid);
    if (!c || (c->kind() != ControlKind::kRadioButton && c->kind() != ControlKind::kCheckBox)) return false;
    return c->Toggle()->isChecked();
  }

  void Enable(int cid, bool enabled) override {
    Control* c = Find(cid);
    if (!c) return;
    c->enabled = enabled;
    ++programmatic_;
    c->widget->setEnable(enabled);
    --programmatic_;
    if (!enabled) LeaveIfFocused(*c);
    Redraw(*c);
  }

  bool IsEnabled(int cid) const override {
    const Control* c = Find(cid);
    return c && c->enabled;
  }

  void Show(int cid, bool visible) override {
    Control* c = Find(cid);
    if (!c) return;
    c->shown = visible;
    ++programmatic_;
    if (visible) {
      c->widget->setFlags().hidden = false;
      if (running_) c->widget->show();
    } else {
      c->widget->hide();
    }
    --programmatic_;
    if (!visible) LeaveIfFocused(*c);
    if (running_) redraw();
  }

  bool IsShown(int cid) const override {
    const Control* c = Find(cid);
    return c && c->shown;
  }

  void SetFocus(int cid) override {
    Control* c = Find(cid);
    if (!c) return;
    focusId_ = cid;
    if (c->Focusable()) FocusWidget(*c);
  }

  int FocusId() const override { return focusId_; }

  int ListInsert(int cid, const std::string& text) override {
    Control* c = FindList(cid);
    if (!c) return -1;
    c->List()->insert(ToF(text));
    Redraw(*c);
    return int(c->List()->getCount()) - 1;
  }

  void ListDelete(int cid, int index) override {
    Control* c = FindList(cid);
    if (!c || index < 0 || index >= int(c->List()->getCount())) return;
    c->List()->remove(std::size_t(index) + 1);
    std::set<int> sel;
    for (int i : c->selection) {
      if (i < index) sel.insert(i);
      else if (i > index) sel.insert(i - 1);
    }
    c->selection = sel;
    Redraw(*c);
  }

  void ListDeleteAll(int cid) override {
    Control* c = FindList(cid);
    if (!c) return;
    c->List()->clear();
    c->selection.clear();
    Redraw(*c);
  }

  int ListCount(int cid) const override {
    const Control* c = FindList(cid);
    return c ? int(c->List()->getCount()) : 0;
  }

  std::string ListItemText(int cid, int index) const override {
    const Control* c = FindList(cid);
    if (!c || index < 0 || index >= int(c->List()->getCount())) return std::string();
    return FromF(c->List()->getItem(std::size_t(index) + 1).getText());
  }

  void ListSelect(int cid, int index, bool selected) override {
    Control* c = FindList(cid);
    if (!c || index < 0 || index >= int(c->List()->getCount())) return;
    auto item = std::size_t(index) + 1;
    if (c->Multi()) {
      if (selected) c->List()->selectItem(item);
      else c->List()->unselectItem(item);
    } else if (selected) {
      c->selection = {index};
      c->List()->setCurrentItem(item);
    } else {
      c->selection.erase(index);
    }
    Redraw(*c);
  }

  std::vector<int> ListSelection(int cid) const override {
    const Control* c = FindList(cid);
    if (!c) return {};
    if (!c->Multi()) return std::vector<int>(c->selection.begin(), c->selection.end());
    std::vector<int> sel;
    for (std::size_t i = 1; i <= c->List()->getCount(); ++i)
      if (c->List()->isSelected(i)) sel.push_back(int(i) - 1);
    return sel;
  }

  void Dismiss(int result) override {
    if (!dismissed_) {
      dismissed_ = true;
      result_ = result;
    }
    if (handling_ == 0) Close();
  }

  void Terminate() override {
    if (!dismissed_) {
      dismissed_ = true;
      result_ = DID_CANCEL;
    }
    Close();
  }

  // ---- From the controls -------------------------------------------------------

  // Keys that the dialog handles before the control does; true when the
  // control must not see the key.
  bool PreKey(size_t index, finalcut::FKeyEvent* ev) {
    Control& c = controls_[index];
    const FKey key = ev->key();
    if (CommonKey(ev)) return true;
    const bool back = key == FKey::Up || key == FKey::Left;
    const bool ahead = key == FKey::Down || key == FKey::Right;
    switch (c.kind()) {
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
      PressDefault();
      return true;
    }
    return false;
  }

  void FocusIn(size_t index) {
    if (programmatic_ > 0 || !running_) return;
    NoteOperatorFocus(index);
  }

  void Pushed(size_t index) {
    Control& c = controls_[index];
    OperatorFocus(index);
    if (c.t->style & CTL_HELP) Send({DialogMessage::WM_HELP, focusId_, 0});
    else Send({DialogMessage::WM_COMMAND, c.id(), 0});
  }

  void Toggled(size_t index) {
    if (programmatic_ > 0) return;
    Control& c = controls_[index];
    if (c.kind() == ControlKind::kRadioButton) CheckInGroup(index);
    OperatorFocus(index);
    Send({DialogMessage::WM_CONTROL, c.id(), BN_CLICKED});
  }

  void Changed(size_t index) {
    if (programmatic_ > 0 || !running_) return;
    OperatorFocus(index);
    Send({DialogMessage::WM_CONTROL, controls_[index].id(), EN_CHANGE});
  }

  // The cursor of a list box moved (keys, clicks, wheel).
  void ListMoved(size_t index) {
    Control& c = controls_[index];
    if (c.Multi() || programmatic_ > 0 || !running_) return;
    SelectCurrent(index);
  }

  // A multiple-selection list box changed its selection, or a
  // single-selection one was clicked.
  void ListSelected(size_t index) {
    Control& c = controls_[index];
    if (programmatic_ > 0 || !running_) return;
    if (!c.Multi()) {
      SelectCurrent(index);
      return;
    }
    OperatorFocus(index);
    Send({DialogMessage::WM_CONTROL, c.id(), LN_SELECT});
  }

  // A left click on an item of a multiple-selection list toggles it.
  void ListClicked(size_t index, finalcut::FMouseEvent* ev) {
    Control& c = controls_[index];
    if (!c.Multi() || ev->getButton() != finalcut::MouseButton::Left) return;
    auto list = c.List();
    int row = ev->getY() - 1;  // inside the border
    if (row < 1 || row > int(list->getHeight()) - 2 || list->getCount() == 0) return;
    std::size_t item = list->currentItem();
    if (item < 1) return;
    if (list->isSelected(item)) list->unselectItem(item);
    else list->selectItem(item);
    list->redraw();
    OperatorFocus(index);
    Send({DialogMessage::WM_CONTROL, c.id(), LN_SELECT});
  }

  void ListEnter(size_t index) {
    Control& c = controls_[index];
    OperatorFocus(index);
    if (!c.Multi() && c.List()->getCount() > 0) SelectCurrent(index);
    Send({DialogMessage::WM_CONTROL, c.id(), LN_ENTER});
  }

 protected:
  void onKeyPress(finalcut::FKeyEvent* ev) override {
    // Keys no control took (or with no control in the focus).
    if (CommonKey(ev)) return;
    if (IsMeta(ev->key()) && StaticMnemonic(ev)) return;
    if (finalcut::isEnterKey(ev->key())) {
      ev->accept();
      PressDefault();
    }
  }

 private:
  static std::string Cut(const std::string& text, int limit) {
    return text.size() > size_t(std::max(limit, 0)) ? text.substr(0, size_t(std::max(limit, 0))) : text;
  }

  FString StaticText(const Control& c) const {
    const int w = std::max(c.t->width, 1);
    if (c.t->height <= 1) return MnemonicText(c.text);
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
    for (size_t i = 0; i < controls_.size(); ++i) {
      const Control& c = controls_[i];
      if (c.kind() != ControlKind::kStatic || !c.shown) continue;
      size_t at = c.text.find('~');
      if (at == std::string::npos || at + 1 >= c.text.size() ||
          char(std::tolower(static_cast<unsigned char>(c.text[at + 1]))) != letter)
        continue;
      for (size_t j = i + 1; j < controls_.size(); ++j) {
        if (controls_[j].Focusable()) {
          ev->accept();
          OperatorFocus(j);
          return true;
        }
      }
    }
    return false;
  }

  bool CommonKey(finalcut::FKeyEvent* ev) {
    const FKey key = ev->key();
    if (key == FKey::F1) {
      ev->accept();
      Send({DialogMessage::WM_HELP, focusId_, 0});
      return true;
    }
    if (finalcut::isEscapeKey(key)) {
      ev->accept();
      Send({DialogMessage::WM_COMMAND, DID_CANCEL, 0});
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
    const int w = std::max(template_.width, 1);
    const int h = std::max(template_.height, 1);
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

    int group = 0;
    bool inRadios = false;
    controls_.resize(template_.count);
    for (size_t i = 0; i < template_.count; ++i) {
      const ControlTemplate& t = template_.controls[i];
      Control& c = controls_[i];
      c.t = &t;
      c.text = t.text ? t.text : "";
      c.enabled = (t.style & CTL_DISABLED) == 0;
      c.shown = (t.style & CTL_HIDDEN) == 0;
      if (t.kind == ControlKind::kEntry) {
        c.limit = t.textLimit > 0 ? t.textLimit : 32;
        c.text = Cut(c.text, c.limit);
      }
      if (t.kind == ControlKind::kRadioButton) {
        if (!inRadios || (t.style & CTL_GROUP)) ++group;
        c.group = group;
        inRadios = true;
      } else if (t.kind != ControlKind::kGroupBox && t.kind != ControlKind::kFrame) {
        inRadios = false;
      }
      if ((t.style & CTL_DEFAULT) && t.kind == ControlKind::kPushButton && default_ < 0) default_ = long(i);
      byId_[t.id] = i;  // the last control of a shared id
    }
    // Decoration first, so that it lies under the controls it surrounds.
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].kind() == ControlKind::kGroupBox || controls_[i].kind() == ControlKind::kFrame) Create(i, parent);
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].kind() != ControlKind::kGroupBox && controls_[i].kind() != ControlKind::kFrame) Create(i, parent);
    // The first control that can take the focus has it.
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].Focusable()) {
        focusId_ = controls_[i].id();
        FocusWidget(controls_[i]);
        break;
      }
    }
  }

  void Create(size_t i, finalcut::FWidget* parent) {
    Control& c = controls_[i];
    const ControlTemplate& t = *c.t;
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
        radio->addCallback("clicked", [this, i] { Toggled(i); });
        w = radio;
        break;
      }
      case ControlKind::kCheckBox: {
        auto box = new Hooked<finalcut::FCheckBox>(this, i, MnemonicText(c.text), parent);
        box->addCallback("clicked", [this, i] { Toggled(i); });
        w = box;
        break;
      }
      case ControlKind::kListBox: {
        auto list = new Hooked<finalcut::FListBox>(this, i, parent);
        if (c.Multi()) list->setMultiSelection();
        list->addCallback("row-changed", [this, i] { ListMoved(i); });
        list->addCallback("row-selected", [this, i] { ListSelected(i); });
        list->addCallback("clicked", [this, i] { ListEnter(i); });
        w = list;
        break;
      }
    }
    c.widget = w;
    w->setGeometry(FPoint{t.x + 1, t.y + 1}, FSize{std::size_t(std::max(t.width, 1)), std::size_t(std::max(t.height, 1))});
    if (t.kind == ControlKind::kStatic) static_cast<finalcut::FLabel*>(w)->setText(StaticText(c));
    if (!c.enabled) w->setDisable();
    if (!c.shown) w->hide();
  }

  Control* Find(int cid) {
    auto it = byId_.find(cid);
    return it == byId_.end() ? nullptr : &controls_[it->second];
  }
  const Control* Find(int cid) const {
    auto it = byId_.find(cid);
    return it == byId_.end() ? nullptr : &controls_[it->second];
  }
  Control* FindList(int cid) {
    Control* c = Find(cid);
    return c && c->kind() == ControlKind::kListBox ? c : nullptr;
  }
  const Control* FindList(int cid) const {
    const Control* c = Find(cid);
    return c && c->kind() == ControlKind::kListBox ? c : nullptr;
  }

  void Redraw(const Control& c) {
    if (running_ && c.widget->isShown()) c.widget->redraw();
  }

  void Send(const DialogEvent& e) {
    if (dismissed_) return;
    ++handling_;
    if (!proc_.Handle(*this, e)) DefaultDialogHandling(*this, e);
    --handling_;
    if (dismissed_ && handling_ == 0) Close();
  }

  // Scrolls a dialog larger than the terminal so that the control shows.
  void ScrollIntoView(const Control& c) {
    if (view_ == nullptr) return;
    const int vw = int(view_->getViewportWidth());
    const int vh = int(view_->getViewportHeight());
    int x = view_->getScrollX();
    int y = view_->getScrollY();
    const ControlTemplate& t = *c.t;
    // A control out of view comes to the middle of it.
    if (t.x < x || t.x + t.width > x + vw) x = std::max(t.x + t.width / 2 - vw / 2, 0);
    if (t.y < y || t.y + t.height > y + vh) y = std::max(t.y + t.height / 2 - vh / 2, 0);
    view_->scrollTo(x, y);
  }

  // The focus goes to a control by the program's wish: no notification.
  void FocusWidget(Control& c) {
    ScrollIntoView(c);
    ++programmatic_;
    finalcut::FWidget* old = getFocusWidget();
    c.widget->setFocus();
    if (running_) {
      if (old && old != c.widget && old->isShown()) old->redraw();
      c.widget->redraw();
    }
    --programmatic_;
  }

  // The operator moved the focus to a control: EN_SETFOCUS for an entry field.
  void OperatorFocus(size_t index) {
    Control& c = controls_[index];
    if (c.widget != getFocusWidget() && c.Focusable()) FocusWidget(c);
    NoteOperatorFocus(index);
  }

  void NoteOperatorFocus(size_t index) {
    Control& c = controls_[index];
    if (focusId_ == c.id()) return;
    focusId_ = c.id();
    if (c.kind() == ControlKind::kEntry) Send({DialogMessage::WM_CONTROL, c.id(), EN_SETFOCUS});
  }

  // Tab stops in template order: focusable controls without CTL_NOTABSTOP,
  // and of each radio group only its checked button (or its first).
  std::vector<size_t> TabStops() const {
    std::vector<size_t> stops;
    std::set<int> groupsDone;
    for (size_t i = 0; i < controls_.size(); ++i) {
      const Control& c = controls_[i];
      if (!c.Focusable()) continue;
      if (c.kind() == ControlKind::kRadioButton) {
        if (!groupsDone.insert(c.group).second) continue;
        // The group's stop: its focused button, else its checked one, else its first.
        size_t stop = i;
        bool focused = false;
        for (size_t j = i; j < controls_.size(); ++j) {
          const Control& r = controls_[j];
          if (r.kind() != ControlKind::kRadioButton || r.group != c.group || !r.Focusable()) continue;
          if (r.id() == focusId_ && r.widget == getFocusWidget()) {
            stop = j;
            focused = true;
          } else if (!focused && r.Toggle()->isChecked() && !controls_[stop].Toggle()->isChecked()) {
            stop = j;
          }
        }
        stops.push_back(stop);
        continue;
      }
      if ((c.t->style & CTL_NOTABSTOP) && c.id() != focusId_) continue;
      stops.push_back(i);
    }
    return stops;
  }

  void MoveFocus(int dir) {
    std::vector<size_t> stops = TabStops();
    if (stops.empty()) return;
    long at = -1;
    for (size_t k = 0; k < stops.size(); ++k)
      if (controls_[stops[k]].id() == focusId_ && controls_[stops[k]].widget == getFocusWidget()) at = long(k);
    if (at < 0)
      for (size_t k = 0; k < stops.size(); ++k)
        if (controls_[stops[k]].id() == focusId_) at = long(k);
    long n = long(stops.size());
    long next = at < 0 ? (dir > 0 ? 0 : n - 1) : ((at + dir) % n + n) % n;
    OperatorFocus(stops[size_t(next)]);
  }

  void StepRadio(size_t index, int dir) {
    std::vector<size_t> members;
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].kind() == ControlKind::kRadioButton && controls_[i].group == controls_[index].group &&
          controls_[i].Focusable())
        members.push_back(i);
    auto it = std::find(members.begin(), members.end(), index);
    if (members.size() < 2 || it == members.end()) return;
    long n = long(members.size());
    long at = long(it - members.begin());
    size_t next = members[size_t(((at + dir) % n + n) % n)];
    ++programmatic_;
    controls_[next].Toggle()->setChecked(true);
    --programmatic_;
    CheckInGroup(next);
    OperatorFocus(next);
    Send({DialogMessage::WM_CONTROL, controls_[next].id(), BN_CLICKED});
  }

  // An auto radio button clears the others of its group.
  void CheckInGroup(size_t index) {
    ++programmatic_;
    for (size_t i = 0; i < controls_.size(); ++i) {
      Control& o = controls_[i];
      if (i != index && o.kind() == ControlKind::kRadioButton && o.group == controls_[index].group &&
          o.Toggle()->isChecked()) {
        o.Toggle()->setChecked(false);
        Redraw(o);
      }
    }
    --programmatic_;
    Redraw(controls_[index]);
  }

  void SelectCurrent(size_t index) {
    Control& c = controls_[index];
    std::size_t cur = c.List()->currentItem();
    if (cur < 1 || cur > c.List()->getCount()) return;
    std::set<int> sel{int(cur) - 1};
    OperatorFocus(index);
    if (sel == c.selection) return;
    c.selection = sel;
    Send({DialogMessage::WM_CONTROL, c.id(), LN_SELECT});
  }

  void PressDefault() {
    if (default_ < 0) return;
    Control& c = controls_[size_t(default_)];
    if (!c.enabled || !c.shown) return;
    Send({DialogMessage::WM_COMMAND, c.id(), 0});
  }

  void LeaveIfFocused(const Control& c) {
    if (!running_ || getFocusWidget() != c.widget) return;
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].Focusable()) {
        focusId_ = controls_[i].id();
        FocusWidget(controls_[i]);
        return;
      }
    }
  }

  const DialogTemplate& template_;
  DialogProcedure& proc_;
  std::vector<Control> controls_;
  std::map<int, size_t> byId_;
  long default_ = -1;
  int focusId_ = 0;
  int result_ = DID_CANCEL;
  int handling_ = 0;
  int programmatic_ = 0;
  bool dismissed_ = false;
  bool running_ = false;
  finalcut::FScrollView* view_ = nullptr;  // when the dialog is larger than the terminal
};

template <typename W>
void Hooked<W>::onKeyPress(finalcut::FKeyEvent* ev) {
  // Keys typed ahead of a focus change arrive here although another control
  // has the focus now: they follow the focus.
  if (FollowFocus(this, ev)) return;
  if (dialog_->PreKey(index_, ev)) return;
  W::onKeyPress(ev);
}

template <typename W>
void Hooked<W>::onFocusIn(finalcut::FFocusEvent* ev) {
  W::onFocusIn(ev);
  dialog_->FocusIn(index_);
}

template <typename W>
void Hooked<W>::onMouseDown(finalcut::FMouseEvent* ev) {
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
  return result;
}

}  // namespace vnk::terminal
