// The pop-up's "Re-Address" (2131): a bundle first warns that its attach
// list keeps the old name (4021 "Re-address will unsynch parent attach
// list", "ReAddress Warning", MB_OKCANCEL | MB_WARNING; Cancel stops); an
// object no re-address takes says 4020 at once; then DialogNetAddr asks
// for the new node, and ReAddress (operations/readdress.h, which says what
// is renamed and told) moves the entry there.  The entry and its lines
// show the new address in place (a repaint).
//
// DialogNetAddr is dialog 1300 "VNK sez..., I need an Address": one entry
// field (1301, 20 characters) whose text goes through AcceptOperatorAddress
// on OK.  It fills the caller's address only when that check passes (and
// ends with 1); otherwise the focus returns to 1301 and it stays.  Cancel
// ends it with 2.
#ifndef VNK_UI_READDRESS_H_
#define VNK_UI_READDRESS_H_

#include "core/net_address.h"
#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

class DialogNetAddr : public DialogProcedure {
 public:
  // `address` is the caller's; its net and node are set to 0 at the start.
  DialogNetAddr(Program& program, NetAddress* address) : program_(program), address_(address) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  Program& program_;
  NetAddress* address_;
};

// Pop-up command 2131 on `entry` of program.outboundList.
Reaction ReAddressEntry(Program& program, OutboundEntry* entry);

}  // namespace vnk

#endif  // VNK_UI_READDRESS_H_
