// Re-addressing outbound objects to another node: the pop-up's
// "Re-Address".  A packet, an attach list or a file request is renamed to
// the hex name of the new node with its old extension; an ArcMail bundle to
// the name of the difference between the own and the new address (the
// attach list that sends it keeps its old name: the dialog warns first,
// 4021).
//
// Where it goes: into the outbound of the new address's zone (an address
// of zone 0 stays in the entry's zone).  That is the outbound shown for its
// own zone, else the zone's outbound beside it (core/address.h:
// ZoneOutboundName), made when it does not exist yet, as mailers and
// tossers make it (outbound/point_dirs.h: MakeZoneOutbound); a point's file
// goes into its point directory there (made when missing), a node's into
// the outbound itself.  The file then belongs to the node the mailer sends
// it to.  The entry and its lines take the whole new address
// (EntryOutcome::kReAddressed, a repaint); an entry moved into another
// zone's outbound leaves the list shown (kRemoved, a repaint), and the next
// scan of that zone shows it.
//
// A packet's header gets the new destination in every field that carries
// it (operations/packet_header.h); its origin, password and messages stay.
// The rename and that rewrite are one change: the old file and the new one
// never both exist, and a crash leaves one of them once the next run has
// looked (operations/change_journal.h).  A packet that is not of type 2 is
// left alone: 4190 naming it.
//
// When the new name exists (in any letter case), a packet or an attach list
// is offered the merge the flavor change offers (Question::kMergeReAddressed,
// the flavor change's question): on Yes it is joined into that file by the
// flavor change's checked merge (operations/flavor.h: MergeFiles; the
// target's header kept) and leaves the outbound (kRemoved), which is then
// read again at the new node (only repainted when the file lies in another
// zone's outbound); a request or a bundle is not replaced: 4022.
//
// Notices, title "ReAddress Error": 4020 "Can't re-address that file type",
// 4022 "Unable to rename file" (with the failure of the rename, the read or
// rewrite of the packet, or of making the point directory), 4030 "Outbound
// does not exist" (the zone's outbound could not be made, with the
// failure), 4190, 4196 and 4197 (operations/change_journal.h), the merge's,
// and the busy flags': the old node's and the new node's flags are both
// held for the change, and again for a merge, not while the question
// waits.  A name that exists in any letter case is never replaced.  A file
// that is a symbolic link is not moved, nor anything into a point directory
// that is one (MSG_LINK_REFUSED, naming it).
#ifndef VNK_OPERATIONS_READDRESS_H_
#define VNK_OPERATIONS_READDRESS_H_

#include <optional>
#include <vector>

#include "core/net_address.h"
#include "core/questions.h"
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

// Re-addresses every entry of the request; merges are put to `questions`.
[[nodiscard]] Outcome ReAddress(const OperationContext& context, const ReAddressRequest& request,
                                Questions& questions);

}  // namespace vnk

#endif  // VNK_OPERATIONS_READDRESS_H_
