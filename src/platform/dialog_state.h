// The state of a running dialog, the same for every user-interface backend.
//
// A DialogState is built from a DialogTemplate and holds, per control, what
// it shows and whether the operator can reach it; it makes every decision
// about that state: radio groups, text limits, the focus order, the default
// button, what a click, Tab, an arrow or Enter does, which notification
// follows.  A backend keeps one per running dialog and asks it: the
// terminal mirrors it into its widgets and forwards what the operator does,
// the scripted backend of the tests records it.  It sends nothing itself:
// the operator's operations return the event the backend is to send.
//
// The rules:
//
//   Controls   kept in template order, which is also the tab order.  An id
//              names the last control of the template with that id
//              (unnamed statics share kUnnamedStaticId).
//   Radio      consecutive radio buttons form a group; group boxes and
//   groups     frames between them do not end it, any other control does,
//              and CTL_GROUP starts a new one.  Groups are numbered from 1
//              in template order.  An operator's click checks a button and
//              clears the others of its group; the program's SetCheck sets
//              one button only.
//   Start      texts, CTL_DISABLED and CTL_HIDDEN as the template gives
//              them; CTL_CHECKED ticks a check box and checks the first
//              radio button so marked in its group (a later mark in the same
//              group is ignored).  Entry fields take the template's limit,
//              32 characters when it gives none.  The focus is on the first
//              control that can take it.
//   Texts      an entry field's text is cut to its limit (in bytes, as the
//              program stores it; never within a UTF-8 character) whenever
//              it is set or typed, and when the limit shrinks.
//   Focus      entry fields, push buttons, radio buttons, check boxes and
//              list boxes can take the focus while enabled and shown.  Tab
//              stops are those controls in template order, without
//              CTL_NOTABSTOP (unless focused), and one stop per radio group:
//              its focused button, else its checked one, else its first.
//              When the focused control is disabled or hidden, the focus
//              goes to the first control that can take it.  The program may
//              put the focus on any control (SetFocus); the operator only on
//              one that can take it.
//   Default    the first push button the template marks CTL_DEFAULT; a
//   button     dialog without one has none.  CTL_DEFAULT on a control of
//              another kind means nothing.
//   Enter      on a focused push button presses it; on a focused list box
//              is LN_ENTER; anywhere else presses the default button when
//              there is one and it is enabled and shown; otherwise nothing.
//   Pressing   a push button sends WM_COMMAND with its id, a help button
//              (CTL_HELP) WM_HELP with its id.  Escape is WM_COMMAND
//              DID_CANCEL; F1 is WM_HELP with the focused control's id.
//   Lists      a single-selection list box holds at most one selected item:
//              selecting one replaces the other.
//   Dismiss    the first Dismiss ends the dialog with its result; until then
//              the result is DID_CANCEL.
//
// Every operation with an id that names no control of the template, or a
// control of a kind it does not apply to, does nothing (and returns an
// empty result).  The state keeps a reference to the template: the template
// must outlive it (templates are static data).
#ifndef VNK_PLATFORM_DIALOG_STATE_H_
#define VNK_PLATFORM_DIALOG_STATE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/resource_types.h"
#include "platform/ui.h"

namespace vnk {

// The entry-field limit when the template gives none.
inline constexpr int kDefaultTextLimit = 32;

// One control of a running dialog.
struct DialogControl {
  const ControlTemplate* source = nullptr;  // its row of the template
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::string text;
  int limit = 0;  // entry fields; 0 for the others
  bool checked = false;
  bool enabled = true;
  bool shown = true;
  std::vector<std::string> items;  // list boxes
  std::set<int> selection;         // list boxes: the selected item indexes
  int group = -1;                  // radio buttons: the group number, from 1; -1 otherwise

  uint32_t style() const { return source->style; }
  // Enabled, shown and of a kind that takes the focus.
  bool CanFocus() const;
  bool MultipleSelection() const { return (style() & CTL_MULTISEL) != 0; }
  bool IsHelpButton() const { return kind == ControlKind::kPushButton && (style() & CTL_HELP) != 0; }
};

class DialogState {
 public:
  explicit DialogState(const DialogTemplate& dialog);

  const DialogTemplate& source() const { return template_; }
  int id() const { return template_.id; }
  const std::string& title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // The controls in template order.
  size_t size() const { return controls_.size(); }
  const DialogControl& at(size_t index) const { return controls_[index]; }
  // The index of the control `id` names, or -1.
  int IndexOf(int id) const;
  const DialogControl* Find(int id) const;

  // ---- What the program does (the calls of vnk::Dialog) ---------------------

  void SetText(int id, const std::string& text);
  // At most bufferSize - 1 characters.
  std::string GetText(int id, int bufferSize) const;
  // Entry fields; a negative limit counts as 0.
  void SetTextLimit(int id, int limit);
  // Radio buttons and check boxes; the other buttons of a group keep theirs.
  void SetCheck(int id, bool checked);
  bool GetCheck(int id) const;
  // Both may move the focus (see above).
  void Enable(int id, bool enabled);
  bool IsEnabled(int id) const;
  void Show(int id, bool shown);
  bool IsShown(int id) const;
  // Any control the template names, whether or not it can take the focus.
  void SetFocus(int id);
  // The control that has the focus, or 0.
  int focus() const { return focus_; }

  // List boxes.  ListInsert returns the new item's index, or -1.
  int ListInsert(int id, const std::string& text);
  // Selected items behind the deleted one move up with it.
  void ListDelete(int id, int index);
  void ListDeleteAll(int id);
  int ListCount(int id) const;
  std::string ListItemText(int id, int index) const;
  void ListSelect(int id, int index, bool selected);
  // Ascending; empty when none.
  std::vector<int> ListSelection(int id) const;

  // The first Dismiss wins; true when this call ended the dialog.
  bool Dismiss(int result);
  bool dismissed() const { return dismissed_; }
  int result() const { return result_; }

  // ---- The dialog's structure ----------------------------------------------------

  // The default button's id, or 0 when the dialog has none.
  int DefaultButton() const { return defaultButton_; }
  // The ids of the radio buttons of group `group`, in template order.
  std::vector<int> RadioGroup(int group) const;
  int RadioGroupCount() const { return groupCount_; }
  // The Tab stops as things stand, in order.
  std::vector<int> TabStops() const;
  // The first control that can take the focus, or 0.
  int FirstFocusable() const;

  // ---- What the operator does ------------------------------------------------------
  //
  // Each changes the state and returns the event the backend sends next, or
  // nothing when the operation does not apply.  An operation on a control
  // moves the focus there first (OperatorFocus); the backend sends that
  // notification before the operation's own.

  // Moves the focus to a control that can take it: EN_SETFOCUS when an entry
  // field gets the focus it did not have.
  std::optional<DialogEvent> OperatorFocus(int id);
  // The next (dir > 0) or previous Tab stop from the focus, or 0 when there
  // is none.  From a control that is no stop: the first or the last.
  int NextTabStop(int dir) const;
  // Within a radio group (the arrow keys): the next or previous button of
  // the group that can take the focus, wrapping round; 0 when there is none.
  int RadioNeighbour(int id, int dir) const;
  // The control that a static's mnemonic letter ("~x") leads to: the first
  // control after that (shown) static that can take the focus; 0 when none.
  int MnemonicTarget(char letter) const;

  // Entry fields: the operator's text, cut to the limit; EN_CHANGE.
  std::optional<DialogEvent> Type(int id, const std::string& text);
  // A push button: its press (see Press); a radio button: checked, the rest
  // of its group cleared, BN_CLICKED; a check box: toggled, BN_CLICKED.
  // Nothing for a control that cannot take the focus.
  std::optional<DialogEvent> Click(int id);
  // List boxes: exactly these items become the selection; LN_SELECT.
  // Nothing when an item does not exist or a single-selection list is
  // given more than one.
  std::optional<DialogEvent> Select(int id, const std::set<int>& items);
  // What Enter does where the focus is (see above).
  std::optional<DialogEvent> Enter() const;
  DialogEvent Escape() const { return {DialogMessage::WM_COMMAND, DID_CANCEL, 0}; }
  DialogEvent Help() const { return {DialogMessage::WM_HELP, focus_, 0}; }
  // The event of pressing push button `id` (WM_COMMAND, or WM_HELP for a
  // help button); nothing for another kind.
  std::optional<DialogEvent> Press(int id) const;

 private:
  DialogControl* Mutable(int id);
  DialogControl* MutableOf(int id, ControlKind kind);
  const DialogControl* Of(int id, ControlKind kind) const;
  void CheckInGroup(DialogControl& radio);
  // Moves the focus away from a control that can no longer take it.
  void LeaveIfFocused(const DialogControl& c);

  const DialogTemplate& template_;
  std::string title_;
  std::vector<DialogControl> controls_;
  int focus_ = 0;
  int defaultButton_ = 0;
  int groupCount_ = 0;
  bool dismissed_ = false;
  int result_ = DID_CANCEL;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_DIALOG_STATE_H_
