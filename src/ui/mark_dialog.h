// Marking rows by their names: "+" (dialog 2900 "VNK Mark Rows") and "-"
// (the same dialog, "VNK Unmark Rows") ask for a wildcard ("*" and "?",
// letter case ignored) and mark, or unmark, every row whose name matches
// it (program/row_marks.h: MarkMatching).  The last wildcard is offered,
// selected; "*.*" the first time.  "Lines of matching lists too" (off each
// time the dialog opens) marks, or unmarks, the rows of the lines of every
// matching attach list and request as well.  A wildcard no row matches
// says so (4284) and changes nothing.
#ifndef VNK_UI_MARK_DIALOG_H_
#define VNK_UI_MARK_DIALOG_H_

#include <string>

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

class DialogMark : public DialogProcedure {
 public:
  DialogMark(Program& program, bool mark, std::string* pattern, bool* withLines)
      : program_(program), mark_(mark), pattern_(pattern), withLines_(withLines) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  Program& program_;
  bool mark_;
  std::string* pattern_;
  bool* withLines_;
};

// "+" (`mark`) and "-".
Reaction MarkByPattern(Program& program, Window owner, bool mark);

}  // namespace vnk

#endif  // VNK_UI_MARK_DIALOG_H_
