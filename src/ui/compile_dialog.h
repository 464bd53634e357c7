// The nodelist compiler's dialog (2300, "VNK Compile Nodelist"), opened by
// "Compile Nodelist..." in the Misc menu: the text nodelist, an optional
// nodediff and pointlist, the output directory (at first the configured
// nodelist directory) and "Ignore CRC".
//
// OK checks the fields in order, each failure with a message of its own
// (title "VNK Compile Nodelist", error style) and the focus on its field:
//   4080 "No nodelist file was entered"
//   4081 "Unable to find the nodelist file"
//   4082 "Unable to find the nodediff file"     (only when one is given)
//   4083 "Unable to find the pointlist file"    (only when one is given)
//   4084 "Unable to find the output directory"  (empty, or no directory)
// then compiles (CompileNodelist).  A compile that succeeds ends the
// dialog with DID_OK and shows 4085 "Nodelist compiled" (information
// style) followed by the summary line, the lists a nodediff wrote and the
// number of findings in the input with the first of them.  A compile that
// fails shows 4086 "The nodelist could not be compiled" followed by its
// one-line reason (error style) and leaves the dialog open on the nodelist
// field.  The boxes of 4085 and 4086 carry their message ids; the text
// after the message's own is the compile's.
//
// The dialog keeps nothing and changes nothing the program shows: the
// configuration stays as it was, whichever directory is compiled into.
#ifndef VNK_UI_COMPILE_DIALOG_H_
#define VNK_UI_COMPILE_DIALOG_H_

#include "platform/ui.h"

namespace vnk {

struct Program;

class DialogCompileNodelist : public DialogProcedure {
 public:
  explicit DialogCompileNodelist(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  void Init(Dialog& dialog);
  void Ok(Dialog& dialog);
  // A field check failed: message `id`, the focus on `field`.
  void Refuse(Dialog& dialog, int id, int field);

  Program& program_;
};

// Runs the dialog modally; its result (DID_OK after a compile, DID_CANCEL).
int RunCompileNodelistDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_COMPILE_DIALOG_H_
