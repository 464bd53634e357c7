// Re-addressing an outbound object to another node: the pop-up's
// "Re-Address".  A packet, an attach list or a file request is renamed to
// the hex name of the new node with its old extension; an ArcMail bundle to
// the name of the difference between the own and the new address (warning
// first, 4021, since the attach list that sends it keeps its old name).
// The file stays in the outbound shown, whatever the new zone.  The entry
// and the entries of its lines take the whole new address; the list keeps
// its order until the next rescan (the reaction is a repaint).
//
// Messages: 4021 "Re-address will unsynch parent attach list" ("ReAddress
// Warning", MB_OKCANCEL | MB_WARNING; Cancel stops), 4020 "Can't re-address
// that file type" and 4022 "Unable to rename file" ("ReAddress Error",
// MB_ERROR), and the busy flags' with "ReAddress Error": the old node's and
// the new node's flags are both held for the rename.  A name that exists in
// any letter case is never replaced (4022).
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
