// The file filtering dialog (1800, "VNK File Filtering"): which kinds of
// entries the outbound list shows.  A ticked box shows that kind.  A
// changed filter is stored, saved and shown (the display pass again).
#ifndef VNK_UI_FILTER_DIALOG_H_
#define VNK_UI_FILTER_DIALOG_H_

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

class DialogFileFiltering : public DialogProcedure {
 public:
  explicit DialogFileFiltering(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  const Reaction& reaction() const { return reaction_; }

 private:
  Program& program_;
  Reaction reaction_;
};

Reaction RunFilterDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_FILTER_DIALOG_H_
