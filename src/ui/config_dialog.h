// The configuration dialog (1200, "VNK Configuration"): the own address,
// the BBS and sysop names, the nodelist and outbound directories and the
// option that answers confirmations, and after how many minutes a busy flag
// is stale (kept beside the record, core/config_record.h: a whole number
// of minutes up to MAX_STALE_FLAG_MINUTES, 0 for never by its age; any
// other text is refused with MSG_STALE_MINUTES_INVALID and the focus goes
// back to it).  It edits a copy of the configuration
// record, checks the address against the nodelist and both directories
// against the file system, and on OK commits the copy, saves it when
// something changed, and asks for a new title and, when the outbound
// directory changed, a rescan.  Cancel leaves the program's record as it
// was.
#ifndef VNK_UI_CONFIG_DIALOG_H_
#define VNK_UI_CONFIG_DIALOG_H_

#include <string>

#include "core/config_record.h"
#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

class DialogConfig : public DialogProcedure {
 public:
  explicit DialogConfig(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

  // What must follow, once the dialog has ended.
  const Reaction& reaction() const { return reaction_; }

 private:
  void Init(Dialog& dialog);
  void Ok(Dialog& dialog);

  Program& program_;
  std::string startAddress_;
  ConfigRecord edit_;  // the copy the dialog works on
  Reaction reaction_;
};

// Runs the dialog modally; *result is 1 (OK) or 2 (Cancel).
Reaction RunConfigDialog(Program& program, Window owner, int* result = nullptr);

}  // namespace vnk

#endif  // VNK_UI_CONFIG_DIALOG_H_
