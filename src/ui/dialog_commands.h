// What the dialogs do alike with their OK and Cancel buttons, F1 and the
// focus of their edit fields.
#ifndef VNK_UI_DIALOG_COMMANDS_H_
#define VNK_UI_DIALOG_COMMANDS_H_

#include "ui/help.h"
#include "platform/ui.h"

namespace vnk {

struct Program;

// For WM_COMMAND and WM_HELP: OK (DID_OK) calls `ok`, Cancel (DID_CANCEL)
// calls `cancel` and ends the dialog with DID_CANCEL, other commands are
// taken and do nothing, and help goes through RouteDialogHelp.  Returns true
// (the event is taken).
template <typename OkFn, typename CancelFn>
bool HandleOkCancelHelp(Program& program, Dialog& dialog, const DialogEvent& event, OkFn&& ok,
                        CancelFn&& cancel) {
  if (event.message == DialogMessage::WM_HELP) {
    RouteDialogHelp(program, dialog);
  } else if (event.id == DID_OK) {
    ok();
  } else if (event.id == DID_CANCEL) {
    cancel();
    dialog.Dismiss(DID_CANCEL);
  }
  return true;
}

// The same where Cancel only ends the dialog.
template <typename OkFn>
bool HandleOkCancelHelp(Program& program, Dialog& dialog, const DialogEvent& event, OkFn&& ok) {
  return HandleOkCancelHelp(program, dialog, event, ok, [] {});
}

// For WM_CONTROL: an edit field from `first` to `last` (control ids) that
// gets the focus has its whole text selected, so that typing replaces it.
inline void SelectTextOnFocus(Dialog& dialog, const DialogEvent& event, int first, int last) {
  if (event.id >= first && event.id <= last && event.notify == EN_SETFOCUS)
    dialog.SelectText(event.id, 0, 0x7FFF);
}

}  // namespace vnk

#endif  // VNK_UI_DIALOG_COMMANDS_H_
