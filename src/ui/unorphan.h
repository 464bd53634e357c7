// Un-orphaning: the pop-up's "Un-orphan" gives the mailer a reason to send
// an object that nothing would send.  An orphan is an ArcMail bundle that
// no attach list of its node names, or a file request for a node with no
// packet and no attach list of any flavor.  The operator picks a flavor
// (DialogFlavor), then:
//   - a bundle gets a line in the node's attach list of that flavor, which
//     is created when missing and appended to in whatever letter case it
//     exists ("00FA0007.clo" and "00fa0007.CLO" are one list).  The line is
//     the bundle's path as Vornak writes paths (outbound directory "/"
//     name), no prefix, CR LF; a list whose last line lacks a line end gets
//     one first.  The list is rewritten atomically.
//   - a request gets a poll of that flavor (ui/poll.h); a poll that
//     exists already will do.
// Both under the node's busy flag; then a rescan at the node.
//
// Messages, default title: 4032 "Selected file invalid for Un-Orphan",
// 4034 "Truncated ArcMail bundles are not orphans", 4033 "Selected file is
// not an orphan" (MB_OK, no icon); 4019 "Unable to open file" (the list
// could not be read) and 4056 (not rewritten) for a bundle, 4048 (no poll)
// for a request, with MB_ERROR; the busy flag's.  Nothing changed after
// any of them.
//
// DialogFlavor is dialog 1810 "VUZ sez... How does ya want it sent": radio
// buttons 1812 Normal (checked at the start), 1813 Crash, 1814 Direct, 1816
// Hold, 1815 Leave.  OK ORs the chosen flavor word (flavor times 65536)
// into the caller's word and ends with 1; Cancel ends with 2 and leaves the
// word alone.
#ifndef VNK_UI_UNORPHAN_H_
#define VNK_UI_UNORPHAN_H_

#include <cstdint>

#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

class DialogFlavor : public DialogProcedure {
 public:
  DialogFlavor(Program& program, uint32_t* flavorWord)
      : program_(program), flavorWord_(flavorWord) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  Program& program_;
  uint32_t* flavorWord_;
  uint32_t choice_ = 0;
};

// Pop-up command 2139 on `entry` of program.outboundList.
Reaction UnOrphanEntry(Program& program, OutboundEntry* entry);

}  // namespace vnk

#endif  // VNK_UI_UNORPHAN_H_
