/*
 * Keeps the live state of a dialog and turns operator actions into the events a backend then
 * sends. The constructor copies the template rows into a control list and derives radio groups,
 * the default button and the first focus; that list never changes size afterwards. Each later call
 * finds its control by id, and an unknown id or unsuitable kind ends the call without effect. The
 * program's setters change state silently, while the operator's calls check that the control can
 * be reached and return an event where one is due. Focus is held as an id, with 0 for none, and is
 * rechecked whenever a control is enabled, disabled, shown or hidden.
 */
#include "platform/dialog_state.h"

#include <algorithm>
#include <cctype>

namespace vnk {

namespace {

// At most `limit` bytes, never half of a UTF-8 character.
std::string Cut(const std::string& text, int limit) {
  // A negative limit becomes 0 before the cast, since size_t would turn it into a huge number and
  // nothing would be cut.
  size_t max = size_t(std::max(limit, 0));
  // This return also makes text[max] a valid index below. With the bytes 61 C3 A9 and limit 2,
  // text[2] is the continuation byte A9, so max steps back to 1 and only 61 is kept.
  if (text.size() <= max) return text;
  while (max > 0 && (static_cast<unsigned char>(text[max]) & 0xC0) == 0x80) --max;
  return text.substr(0, max);
}

bool IsToggle(ControlKind kind) {
  return kind == ControlKind::kRadioButton || kind == ControlKind::kCheckBox;
}

}  // namespace

// Kinds not listed here never take the focus, whatever their flags say, so a new kind stays
// unreachable until it gets a case.
bool DialogControl::CanFocus() const {
  switch (kind) {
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

DialogState::DialogState(const DialogTemplate& dialog)
    : template_(dialog), title_(dialog.title ? dialog.title : "") {
  // Sized once, before any reference is taken: pointers handed out by Find and Mutable point into
  // this vector and would dangle if it grew.
  controls_.resize(dialog.count);
  // True while the controls just passed still belong to a run of radio buttons. Radio, group box,
  // radio, check box, radio gives the groups 1, 1, 2 when none carries CTL_GROUP.
  bool inRadios = false;
  std::set<int> groupsChecked;
  for (size_t i = 0; i < dialog.count; ++i) {
    const ControlTemplate& t = dialog.controls[i];
    DialogControl& c = controls_[i];
    c.source = &t;
    c.id = t.id;
    c.kind = t.kind;
    c.text = t.text ? t.text : "";
    c.enabled = (t.style & CTL_DISABLED) == 0;
    c.shown = (t.style & CTL_HIDDEN) == 0;
    if (t.kind == ControlKind::kEntry) {
      c.limit = t.textLimit > 0 ? t.textLimit : kDefaultTextLimit;
      c.text = Cut(c.text, c.limit);
    }
    if (t.kind == ControlKind::kRadioButton) {
      if (!inRadios || (t.style & CTL_GROUP)) ++groupCount_;
      c.group = groupCount_;
      inRadios = true;
      // insert().second is true only for the first marked button of a group. Unmarked buttons
      // never reach the insert, so they don't use up the group's single check.
      if ((t.style & CTL_CHECKED) && groupsChecked.insert(c.group).second) c.checked = true;
    } else if (t.kind != ControlKind::kGroupBox && t.kind != ControlKind::kFrame) {
      inRadios = false;
    }
    if (t.kind == ControlKind::kCheckBox && (t.style & CTL_CHECKED)) c.checked = true;
    // Zero means no default button has been found yet, so later marked buttons leave the first one
    // in place.
    if (t.kind == ControlKind::kPushButton && (t.style & CTL_DEFAULT) && defaultButton_ == 0)
      defaultButton_ = t.id;
  }
  // Has to follow the loop, because it walks the finished controls and their enabled and shown
  // flags.
  focus_ = FirstFocusable();
}

// Searches from the end so that the last control with a shared id wins. The decrement sits in the
// condition because an unsigned i could never be tested for being below zero.
int DialogState::IndexOf(int id) const {
  for (size_t i = controls_.size(); i-- > 0;)
    if (controls_[i].id == id) return int(i);
  return -1;
}

const DialogControl* DialogState::Find(int id) const {
  int i = IndexOf(id);
  return i < 0 ? nullptr : &controls_[size_t(i)];
}

DialogControl* DialogState::Mutable(int id) {
  int i = IndexOf(id);
  return i < 0 ? nullptr : &controls_[size_t(i)];
}

// Adds the kind check to the lookup; callers treat a wrong kind and an unknown id alike, through
// the null result.
DialogControl* DialogState::MutableOf(int id, ControlKind kind) {
  DialogControl* c = Mutable(id);
  return c && c->kind == kind ? c : nullptr;
}

const DialogControl* DialogState::Of(int id, ControlKind kind) const {
  const DialogControl* c = Find(id);
  return c && c->kind == kind ? c : nullptr;
}

// ---- What the program does ----------------------------------------------------------

void DialogState::SetText(int id, const std::string& text) {
  DialogControl* c = Mutable(id);
  if (!c) return;
  // Only entry fields are cut. The other kinds keep limit 0, so cutting them as well would empty
  // their text.
  c->text = c->kind == ControlKind::kEntry ? Cut(text, c->limit) : text;
}

std::string DialogState::GetText(int id, int bufferSize) const {
  const DialogControl* c = Find(id);
  // Rejecting sizes of 0 and below keeps bufferSize - 1 from going negative and becoming a huge
  // length. A size of 5 yields at most 4 bytes.
  if (!c || bufferSize <= 0) return std::string();
  return c->text.substr(0, size_t(bufferSize - 1));
}

void DialogState::SetTextLimit(int id, int limit) {
  DialogControl* c = MutableOf(id, ControlKind::kEntry);
  if (!c) return;
  // Here 0 really means an empty field, unlike a template limit of 0, which the constructor
  // replaces with the default.
  c->limit = std::max(limit, 0);
  c->text = Cut(c->text, c->limit);
}

void DialogState::SetCheck(int id, bool checked) {
  DialogControl* c = Mutable(id);
  if (c && IsToggle(c->kind)) c->checked = checked;
}

bool DialogState::GetCheck(int id) const {
  const DialogControl* c = Find(id);
  return c && IsToggle(c->kind) && c->checked;
}

void DialogState::Enable(int id, bool enabled) {
  DialogControl* c = Mutable(id);
  if (!c) return;
  c->enabled = enabled;
  // Must come after the flag is stored, as it asks CanFocus. It runs on enabling too: a static
  // given the focus through SetFocus loses it here, since its kind can never take it.
  LeaveIfFocused(*c);
}

bool DialogState::IsEnabled(int id) const {
  const DialogControl* c = Find(id);
  return c && c->enabled;
}

void DialogState::Show(int id, bool shown) {
  DialogControl* c = Mutable(id);
  if (!c) return;
  c->shown = shown;
  LeaveIfFocused(*c);
}

bool DialogState::IsShown(int id) const {
  const DialogControl* c = Find(id);
  return c && c->shown;
}

void DialogState::SetFocus(int id) {
  // Focus may therefore rest on a control that is not a Tab stop; NextTabStop and Enter both
  // handle that case.
  if (Find(id)) focus_ = id;
}

void DialogState::LeaveIfFocused(const DialogControl& c) {
  if (c.id == focus_ && !c.CanFocus()) focus_ = FirstFocusable();
}

int DialogState::ListInsert(int id, const std::string& text) {
  DialogControl* c = MutableOf(id, ControlKind::kListBox);
  if (!c) return -1;
  c->items.push_back(text);
  return int(c->items.size()) - 1;
}

void DialogState::ListDelete(int id, int index) {
  DialogControl* c = MutableOf(id, ControlKind::kListBox);
  if (!c || index < 0 || index >= int(c->items.size())) return;
  c->items.erase(c->items.begin() + index);
  // Indexes are rebuilt to follow their items. With {1, 3, 4} selected, deleting item 3 keeps 1,
  // drops 3 and turns 4 into 3, giving {1, 3}.
  std::set<int> selection;
  for (int i : c->selection) {
    if (i < index) selection.insert(i);
    else if (i > index) selection.insert(i - 1);
  }
  c->selection = std::move(selection);
}

void DialogState::ListDeleteAll(int id) {
  DialogControl* c = MutableOf(id, ControlKind::kListBox);
  if (!c) return;
  c->items.clear();
  c->selection.clear();
}

int DialogState::ListCount(int id) const {
  const DialogControl* c = Of(id, ControlKind::kListBox);
  return c ? int(c->items.size()) : 0;
}

std::string DialogState::ListItemText(int id, int index) const {
  const DialogControl* c = Of(id, ControlKind::kListBox);
  if (!c || index < 0 || index >= int(c->items.size())) return std::string();
  return c->items[size_t(index)];
}

void DialogState::ListSelect(int id, int index, bool selected) {
  DialogControl* c = MutableOf(id, ControlKind::kListBox);
  if (!c || index < 0 || index >= int(c->items.size())) return;
  // Deselecting works the same for both list types, and erasing an index that isn't selected
  // changes nothing.
  if (!selected) c->selection.erase(index);
  else if (c->MultipleSelection()) c->selection.insert(index);
  else c->selection = {index};
}

std::vector<int> DialogState::ListSelection(int id) const {
  const DialogControl* c = Of(id, ControlKind::kListBox);
  if (!c) return {};
  return std::vector<int>(c->selection.begin(), c->selection.end());
}

bool DialogState::Dismiss(int result) {
  if (dismissed_) return false;
  dismissed_ = true;
  result_ = result;
  return true;
}

// ---- Structure ---------------------------------------------------------------------------

std::vector<int> DialogState::RadioGroup(int group) const {
  std::vector<int> ids;
  for (const DialogControl& c : controls_)
    if (c.kind == ControlKind::kRadioButton && c.group == group) ids.push_back(c.id);
  return ids;
}

std::vector<int> DialogState::TabStops() const {
  std::vector<int> stops;
  // Groups that already have their stop. The first reachable button of a group settles it, and the
  // later ones are skipped.
  std::set<int> groupsDone;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const DialogControl& c = controls_[i];
    if (!c.CanFocus()) continue;
    if (c.kind == ControlKind::kRadioButton) {
      if (!groupsDone.insert(c.group).second) continue;
      // The group's stop: its focused button, else its checked one, else its first.
      const DialogControl* focused = nullptr;
      const DialogControl* checked = nullptr;
      // Starting at i is enough: any earlier button of this group was unreachable, or the group
      // would already be done.
      for (size_t j = i; j < controls_.size(); ++j) {
        const DialogControl& r = controls_[j];
        if (r.kind != ControlKind::kRadioButton || r.group != c.group || !r.CanFocus()) continue;
        if (r.id == focus_ && !focused) focused = &r;
        if (r.checked && !checked) checked = &r;
      }
      stops.push_back(focused ? focused->id : checked ? checked->id : c.id);
      continue;
    }
    // A focused control stays in the list despite CTL_NOTABSTOP, so NextTabStop can step from its
    // real position instead of jumping to an end.
    if ((c.style() & CTL_NOTABSTOP) && c.id != focus_) continue;
    stops.push_back(c.id);
  }
  return stops;
}

int DialogState::FirstFocusable() const {
  for (const DialogControl& c : controls_)
    if (c.CanFocus()) return c.id;
  return 0;
}

// ---- What the operator does ----------------------------------------------------------------

std::optional<DialogEvent> DialogState::OperatorFocus(int id) {
  // An empty result doesn't mean the focus stayed put: moving to a button or list box changes
  // focus_ without an event.
  const DialogControl* c = Find(id);
  if (!c || !c->CanFocus() || focus_ == id) return std::nullopt;
  focus_ = id;
  if (c->kind == ControlKind::kEntry) return DialogEvent{DialogMessage::WM_CONTROL, id, EN_SETFOCUS};
  return std::nullopt;
}

int DialogState::NextTabStop(int dir) const {
  std::vector<int> stops = TabStops();
  if (stops.empty()) return 0;
  const long n = long(stops.size());
  auto it = std::find(stops.begin(), stops.end(), focus_);
  if (it == stops.end()) return dir > 0 ? stops.front() : stops.back();
  const long at = long(it - stops.begin());
  // Adding n before the second remainder handles stepping back from the front, as C++ keeps the
  // sign: with n = 3 and at = 0, -1 % 3 is -1, and (-1 + 3) % 3 is 2, the last stop.
  return stops[size_t(((at + (dir > 0 ? 1 : -1)) % n + n) % n)];
}

int DialogState::RadioNeighbour(int id, int dir) const {
  const DialogControl* r = Of(id, ControlKind::kRadioButton);
  if (!r) return 0;
  std::vector<int> members;
  for (const DialogControl& c : controls_)
    if (c.kind == ControlKind::kRadioButton && c.group == r->group && c.CanFocus()) members.push_back(c.id);
  auto it = std::find(members.begin(), members.end(), id);
  // A lone reachable button has no neighbour; without this test the wrap would return the button
  // itself.
  if (members.size() < 2 || it == members.end()) return 0;
  const long n = long(members.size());
  const long at = long(it - members.begin());
  return members[size_t(((at + (dir > 0 ? 1 : -1)) % n + n) % n)];
}

int DialogState::MnemonicTarget(char letter) const {
  const int wanted = std::tolower(static_cast<unsigned char>(letter));
  for (size_t i = 0; i < controls_.size(); ++i) {
    const DialogControl& c = controls_[i];
    if (c.kind != ControlKind::kStatic || !c.shown) continue;
    const size_t at = c.text.find('~');
    // Only the first tilde in the text counts, and one at the very end has no letter after it. The
    // casts to unsigned char keep tolower defined for bytes above 0x7F.
    if (at == std::string::npos || at + 1 >= c.text.size() ||
        std::tolower(static_cast<unsigned char>(c.text[at + 1])) != wanted)
      continue;
    for (size_t j = i + 1; j < controls_.size(); ++j)
      if (controls_[j].CanFocus()) return controls_[j].id;
  }
  return 0;
}

std::optional<DialogEvent> DialogState::Type(int id, const std::string& text) {
  DialogControl* c = MutableOf(id, ControlKind::kEntry);
  if (!c || !c->CanFocus()) return std::nullopt;
  // The given text replaces the whole field rather than being appended, and EN_CHANGE follows even
  // if the content ends up the same.
  c->text = Cut(text, c->limit);
  return DialogEvent{DialogMessage::WM_CONTROL, id, EN_CHANGE};
}

void DialogState::CheckInGroup(DialogControl& radio) {
  // Disabled and hidden members are cleared too, so no unreachable button stays checked beside the
  // new one.
  for (DialogControl& o : controls_)
    if (o.kind == ControlKind::kRadioButton && o.group == radio.group) o.checked = false;
  radio.checked = true;
}

std::optional<DialogEvent> DialogState::Click(int id) {
  DialogControl* c = Mutable(id);
  if (!c || !c->CanFocus()) return std::nullopt;
  switch (c->kind) {
    case ControlKind::kPushButton:
      return Press(id);
    case ControlKind::kRadioButton:
      // Clicking a button that is already checked leaves the state as it was but still reports
      // BN_CLICKED.
      CheckInGroup(*c);
      return DialogEvent{DialogMessage::WM_CONTROL, id, BN_CLICKED};
    case ControlKind::kCheckBox:
      c->checked = !c->checked;
      return DialogEvent{DialogMessage::WM_CONTROL, id, BN_CLICKED};
    default:
      return std::nullopt;
  }
}

std::optional<DialogEvent> DialogState::Select(int id, const std::set<int>& items) {
  DialogControl* c = MutableOf(id, ControlKind::kListBox);
  if (!c || !c->CanFocus()) return std::nullopt;
  if (!c->MultipleSelection() && items.size() > 1) return std::nullopt;
  // All indexes are checked before anything is stored, so a bad one leaves the old selection
  // intact. An empty set passes and clears the selection.
  for (int i : items)
    if (i < 0 || i >= int(c->items.size())) return std::nullopt;
  c->selection = items;
  return DialogEvent{DialogMessage::WM_CONTROL, id, LN_SELECT};
}

std::optional<DialogEvent> DialogState::Enter() const {
  const DialogControl* f = focus_ != 0 ? Find(focus_) : nullptr;
  // A focused control that can't take the focus is passed over, and Enter falls through to the
  // default button.
  if (f && f->CanFocus()) {
    if (f->kind == ControlKind::kPushButton) return Press(f->id);
    if (f->kind == ControlKind::kListBox) return DialogEvent{DialogMessage::WM_CONTROL, f->id, LN_ENTER};
  }
  if (defaultButton_ == 0) return std::nullopt;
  const DialogControl* d = Find(defaultButton_);
  if (!d || !d->enabled || !d->shown) return std::nullopt;
  return Press(d->id);
}

// Doesn't look at enabled or shown; Click and Enter test those before calling.
std::optional<DialogEvent> DialogState::Press(int id) const {
  const DialogControl* c = Of(id, ControlKind::kPushButton);
  if (!c) return std::nullopt;
  if (c->IsHelpButton()) return DialogEvent{DialogMessage::WM_HELP, id, 0};
  return DialogEvent{DialogMessage::WM_COMMAND, id, 0};
}

}  // namespace vnk
