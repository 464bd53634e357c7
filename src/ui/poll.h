// DialogPoll is dialog 1700 "VNK Generate Poll" (Misc -> Poll, Alt+P): the
// node (entry field 1702, checked with AcceptOperatorAddress) and the flavor
// (radio buttons 1704 Normal, 1705 Crash, 1706 Direct, 1708 Hold, 1707
// Leave).  OK writes the poll (Poll, operations/poll.h, which says where
// it goes and what is told) and ends the dialog with 1 and a rescan at the
// node; every refusal keeps it open with the focus on 1702:
//   - an empty field: nothing, no message;
//   - an address refused by AcceptOperatorAddress: its message;
//   - no poll written: the operation's notices (4030, 4031, the busy
//     flag's, 4048).
// Cancel ends it with 2.  Boxes have the default title.
#ifndef VNK_UI_POLL_H_
#define VNK_UI_POLL_H_

#include <cstdint>

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct Program;

class DialogPoll : public DialogProcedure {
 public:
  explicit DialogPoll(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  // What must follow: a rescan at the polled node after a poll, else nothing.
  const Reaction& reaction() const { return reaction_; }

 private:
  void Ok(Dialog& dialog);

  Program& program_;
  uint32_t flavorWord_ = 0;
  Reaction reaction_;
};

// Runs DialogPoll owned by `owner` (the main window).
Reaction RunPollDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_POLL_H_
