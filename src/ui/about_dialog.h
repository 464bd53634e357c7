// The About box (1100).
#ifndef VNK_UI_ABOUT_DIALOG_H_
#define VNK_UI_ABOUT_DIALOG_H_

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

// Any button ends the box with 1; F1 answers that the box has no help.
class DialogAbout : public DialogProcedure {
 public:
  explicit DialogAbout(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  Program& program_;
};

Reaction RunAboutDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_ABOUT_DIALOG_H_
