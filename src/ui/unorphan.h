// The pop-up's "Un-orphan" (2139): an entry that is no orphan says so at
// once (4032, 4034, 4033: UnOrphanRefusal); for an orphan DialogFlavor asks
// how it is to be sent, and UnOrphan (operations/unorphan.h, which says
// what is written and told) queues it; then a rescan at the node.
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
