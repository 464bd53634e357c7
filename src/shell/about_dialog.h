// The About box (1100).
#ifndef VNK_SHELL_ABOUT_DIALOG_H_
#define VNK_SHELL_ABOUT_DIALOG_H_

#include "platform/ui.h"

namespace vnk {

// Any button ends the box with 1; F1 answers that the box has no help.
class DialogAbout : public DialogProcedure {
 public:
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
};

int RunAboutDialog(Window owner);

}  // namespace vnk

#endif  // VNK_SHELL_ABOUT_DIALOG_H_
