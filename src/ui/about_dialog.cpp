/*
 * Shows the About box and answers its events: a command closes it, a help request is routed on,
 * and the rest is returned as unhandled.
 */
#include "ui/about_dialog.h"

#include "ui/help.h"
#include "ui/run_dialog.h"
#include "program/program.h"
#include "resources/vnk_rc.h"

namespace vnk {

bool DialogAbout::Handle(Dialog& dialog, const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::WM_COMMAND:
      dialog.Dismiss(1);
      return true;
    case DialogMessage::WM_HELP:
      RouteDialogHelp(program_, dialog);
      return true;
    default:
      return false;
  }
}

Reaction RunAboutDialog(Program& program, Window owner) {
  DialogAbout procedure(program);
  // The procedure is a local, so it lasts only for this call.
  RunDialog(program, owner, DLG_ABOUT, procedure);
  return Reaction::None();
}

}  // namespace vnk
