// Un-orphaning: the pop-up's "Un-orphan" gives the mailer a reason to send
// an object that nothing would send.  An orphan is an ArcMail bundle that
// no attach list of its node names, or a file request for a node with no
// packet and no attach list of any flavor.  For the flavor chosen:
//   - a bundle gets a line in the node's attach list of that flavor, which
//     is created when missing and appended to in whatever letter case it
//     exists ("00FA0007.clo" and "00fa0007.CLO" are one list).  The line is
//     "#" (truncate after sending, as tossers queue ArcMail) and the
//     bundle's path as Vornak writes paths (outbound directory "/" name),
//     CR LF: once sent, the bundle is left empty, which is no orphan and is
//     never sent again.  A list whose last line lacks a line end gets one
//     first.  The list is rewritten atomically.
//   - a request gets a poll of that flavor (operations/poll.h); a poll that
//     exists already will do.
// Both under the node's busy flag; then the outbound is to be read again
// at the node.
//
// Notices, default title: 4032 "Selected file invalid for Un-Orphan", 4034
// "Truncated ArcMail bundles are not orphans", 4033 "Selected file is not
// an orphan" (plain); 4019 "Unable to open file" (the list could not be
// read) and 4056 (not written) for a bundle, 4048 (no poll) for a request,
// with the file's failure, error style; the busy flag's; MSG_LINK_REFUSED
// for a bundle, a list or a point directory that is a symbolic link.
// Nothing changed after any of them.
#ifndef VNK_OPERATIONS_UNORPHAN_H_
#define VNK_OPERATIONS_UNORPHAN_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "operations/entry_ref.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

class OutboundList;

struct UnOrphanItem {
  EntryRef entry;
  // Something of the last scan makes the mailer send it already: an
  // attach list of its node names the bundle, or the request's node has a
  // packet or an attach list.
  bool sent = false;
};

struct UnOrphanRequest {
  uint32_t flavor = FLAVOR_NORMAL;  // FLAVOR_*
  std::vector<UnOrphanItem> items;
};

// The item for `entry` of `list`.
UnOrphanItem UnOrphanItemOf(const OutboundList& list, const OutboundEntry& entry);

// 4032, 4034 or 4033 for an item that is no orphan; none for an orphan.
std::optional<Notice> UnOrphanRefusal(const UnOrphanItem& item);

[[nodiscard]] Outcome UnOrphan(const OperationContext& context, const UnOrphanRequest& request);

}  // namespace vnk

#endif  // VNK_OPERATIONS_UNORPHAN_H_
