// The configuration dialog (1200, "VNK Configuration"): the own address,
// the BBS and sysop names, the nodelist and outbound directories and the
// option that answers confirmations, after how many minutes a busy flag is
// stale (kept beside the record, core/config_record.h: a whole number of
// minutes up to MAX_STALE_FLAG_MINUTES, 0 for never by its age; any other
// text is refused with MSG_STALE_MINUTES_INVALID and the focus goes back
// to it), then the networks (2481): the first is the one the fields above
// describe, the others are added, changed and removed with the buttons
// beside the list (ui/network_dialog.h), and "Read from binkd.cfg" (2485)
// takes the mailer's.  It edits a copy of the configuration record and of
// the networks, checks the address against the nodelist and both
// directories against the file system, and on OK commits the copies, saves
// what changed (the networks only when they changed, and never over an
// entry that could not be read: the buttons of the networks then say so,
// 4301), and asks for a new title and, when the outbound shown changed, a
// rescan.  Cancel leaves the program's record and networks as they were.
#ifndef VNK_UI_CONFIG_DIALOG_H_
#define VNK_UI_CONFIG_DIALOG_H_

#include <string>

#include <vector>

#include "core/config_record.h"
#include "core/network.h"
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
  // The buttons of the networks list.
  void NetworkCommand(Dialog& dialog, int id);
  void FillNetworks(Dialog& dialog);
  // The first network as the fields show it, and back.
  void FirstFromFields(Dialog& dialog);
  void FieldsFromFirst(Dialog& dialog);

  Program& program_;
  std::string startAddress_;
  ConfigRecord edit_;  // the copy the dialog works on
  std::vector<Network> networks_;  // the networks' copy, complete
  std::string shownName_;          // the network shown, by name
  bool networksChanged_ = false;
  Reaction reaction_;
};

// Runs the dialog modally; *result is 1 (OK) or 2 (Cancel).
Reaction RunConfigDialog(Program& program, Window owner, int* result = nullptr);

}  // namespace vnk

#endif  // VNK_UI_CONFIG_DIALOG_H_
