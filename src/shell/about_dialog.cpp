/*
 * Runs the About template as a modal box: a command of whatever id closes it, help requests go to
 * RouteDialogHelp, and other messages are reported as not handled.
 */
#include "shell/about_dialog.h"

#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "resources/vnk_rc.h"
#include "core/help.h"

namespace vnk {

bool DialogAbout::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_COMMAND:
      dialog.Dismiss(1);
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(dialog);
      return true;
    default:
      return false;
  }
}

int RunAboutDialog(Window owner) {
  DialogAbout procedure;
  return UI().RunDialog(owner, *FindDialogTemplate(DLG_ABOUT), procedure);
}

}  // namespace vnk
