// Re-addressing outbound objects to another node: the pop-up's
// "Re-Address".  A packet, an attach list or a file request is renamed to
// the hex name of the new node with its old extension; an ArcMail bundle to
// the name of the difference between the own and the new address (the
// attach list that sends it keeps its old name: the dialog warns first,
// 4021).  The file stays in the outbound of the entry's zone, whatever zone
// was typed; a point's file goes into its point directory (made when
// missing), a node's into the outbound itself.  The entry and its lines
// take the whole new address (EntryOutcome::kReAddressed); the rows are to
// be repainted.
//
// Notices, title "ReAddress Error": 4020 "Can't re-address that file type"
// and 4022 "Unable to rename file" (with the failure of the rename or of
// making the point directory), and the busy flags': the old node's and the
// new node's flags are both held for the rename.  A name that exists in any
// letter case is never replaced (4022).  A file that is a symbolic link is
// not moved, nor anything into a point directory that is one
// (MSG_LINK_REFUSED, naming it).
#ifndef VNK_OPERATIONS_READDRESS_H_
#define VNK_OPERATIONS_READDRESS_H_

#include <optional>
#include <vector>

#include "core/net_address.h"
#include "operations/entry_ref.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

struct ReAddressRequest {
  std::vector<EntryRef> entries;
  NetAddress to;
};

// 4020 for an entry no re-address takes (anything but a packet, an attach
// list, a request or a bundle); none for one it takes.
std::optional<Notice> ReAddressRefusal(const EntryRef& entry);
// True for a bundle: re-addressing it leaves its attach list naming the old
// name.
inline bool ReAddressUnsynchs(const EntryRef& entry) {
  return TypeBits(entry.typeWord) == TYPE_ARCMAIL;
}

[[nodiscard]] Outcome ReAddress(const OperationContext& context, const ReAddressRequest& request);

}  // namespace vnk

#endif  // VNK_OPERATIONS_READDRESS_H_
