#include "core/run_dialog.h"

#include "core/context.h"
#include "resources/dialog_templates.h"

namespace vnk {

int RunDialog(Context& context, Window owner, int dialogId, DialogProcedure& procedure) {
  const DialogTemplate* dialog = FindDialogTemplate(dialogId);
  if (dialog == nullptr) {
    context.ui.Alarm();
    return DID_ERROR;
  }
  return context.ui.RunDialog(owner, *dialog, procedure);
}

}  // namespace vnk
