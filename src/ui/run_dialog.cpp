/*
 * Finds a dialog's template by id and runs it; callers that test for DID_OK treat DID_ERROR like
 * Cancel.
 */
#include "ui/run_dialog.h"

#include "program/program.h"
#include "resources/dialog_templates.h"

namespace vnk {

int RunDialog(Program& program, Window owner, int dialogId, DialogProcedure& procedure) {
  const DialogTemplate* dialog = FindDialogTemplate(dialogId);
  if (dialog == nullptr) {
    program.ui.Alarm();
    return DID_ERROR;
  }
  return program.ui.RunDialog(owner, *dialog, procedure);
}

}  // namespace vnk
