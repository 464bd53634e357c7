// Erasing outbound objects, or lines of attach lists and file requests:
// the pop-up's "Erase", the primitive the merge uses to remove the object
// it joined, and the clean-ups' way of removing what they find.
//
//   - A line (TYPE_ATTACHED_FILE, TYPE_REQUESTED_FILE) is erased by
//     rewriting its list without it, atomically (FileSystem::
//     ReplaceContents): every other byte of the list stays as it is, line
//     ends and all (outbound/list_text.h).  The line is found where the
//     scan saw it; when the list has changed since, at the first line with
//     the same text; when no line has that text any more, 4055 says so and
//     the outbound is to be read again at the node.  The file the line
//     names is not touched; a list whose only line goes stays as an empty
//     file.
//   - Any other object is erased by deleting its file; its lines go with
//     it (the files they name stay).  A file that is a symbolic link is
//     erased by deleting the link: what it names stays as it is.  A list
//     that is a link has none of its lines erased: nothing is written
//     through a link (MSG_LINK_REFUSED, naming it).
//   - Done, the entry is removed (EntryOutcome::kRemoved) and the rows are
//     to be repainted.
//
// Notices, title "Erase File Error": 4019 "Unable to open file" (plain:
// the list is gone from the outbound list, or could not be read), 4057
// (a list with a line cut by the scan is not rewritten), 4056 (the list
// could not be rewritten; it is unchanged), 4018 "Error erasing file",
// 4055; and the busy flag's (operations/node_lock.h).  Nothing has changed
// after any of them.
//
// The busy flag: the node's flag is held while its files change.  A busy
// flag's own entry, and files that belong to no node (Other, bad-zone
// files, ticks no list names), are erased without one: the operator asked
// for exactly that file.
#ifndef VNK_OPERATIONS_ERASE_H_
#define VNK_OPERATIONS_ERASE_H_

#include <cstddef>
#include <vector>

#include "operations/entry_ref.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

struct EraseRequest {
  std::vector<EntryRef> entries;
};

// Erases every entry of the request, each under its node's busy flag; a
// busy node's entries are left.  The question whether to erase is the
// caller's, asked before.
[[nodiscard]] Outcome EraseEntries(const OperationContext& context, const EraseRequest& request);

// Erases entry `index` of a request, `entry`, recording what happened in
// *outcome (the entry's outcome, a notice when it failed, the follow-up).
// REQUIRES: the caller holds the node's busy flag (or the entry needs none).
ItemStatus EraseEntryHeld(const OperationContext& context, const EntryRef& entry, size_t index,
                          Outcome* outcome);

// True when changing the entry's file takes its node's busy flag: every
// entry but a busy flag or call lock itself and the files that belong to no
// node.
bool EraseTakesNodeFlag(const EntryRef& entry);

}  // namespace vnk

#endif  // VNK_OPERATIONS_ERASE_H_
