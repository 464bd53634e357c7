// Running a dialog of the resources by its id.
#ifndef VNK_UI_RUN_DIALOG_H_
#define VNK_UI_RUN_DIALOG_H_

#include "platform/ui.h"

namespace vnk {

struct Program;

// Runs dialog `dialogId` (DLG_*) modally with `procedure`; its result, or
// DID_ERROR (after the error alarm) when the resources hold no such
// template or the dialog could not be shown.
int RunDialog(Program& program, Window owner, int dialogId, DialogProcedure& procedure);

}  // namespace vnk

#endif  // VNK_UI_RUN_DIALOG_H_
