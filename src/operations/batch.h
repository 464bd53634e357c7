// One operation on many entries at once (the rows the operator marked):
// node by node, each node under its own busy flag for all of its entries.
//
// The entries go in groups by the flag that covers them (a node's, or a
// point's in its point directory), the groups in the order their first
// entries come.  For each group the flag is taken once (operations/
// node_lock.h, "held around"):
//   - a busy node is skipped whole: none of its entries is tried, each is
//     kBusy, and the node is named once in `busyNodes`;
//   - a flag that cannot be created fails each of its entries with that
//     failure (4046);
//   - otherwise each entry is given to the operation on its own, from a
//     context that holds the flag, and what the operation told of it stays
//     with it (`told`); a node the operation itself found busy (the new
//     node of a re-address) is named in `busyNodes` too.
// The flag goes back before the next group's is taken (a flag left behind
// is a notice of the batch's own).  Entries the operation refuses by their
// type, and files that belong to no node, are given to it without a flag.
//
// A line whose list is in the batch too goes as its list goes: the list's
// action is done to the file that holds the line (erased, made crash or
// re-addressed with it), so the line is not given to the operation on its
// own; it takes its list's status (`withList` names the list), and is
// counted once, as its own row.
//
// The questions an operation could ask are the caller's to answer before
// the batch starts (FixedAnswers): nothing waits for the operator while a
// flag is held.  The list of the outbound is to be read again once at the
// end (one rescan), whatever the operations' follow-ups said.
#ifndef VNK_OPERATIONS_BATCH_H_
#define VNK_OPERATIONS_BATCH_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/net_address.h"
#include "operations/entry_ref.h"
#include "operations/erase.h"
#include "operations/flavor.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"
#include "operations/readdress.h"
#include "operations/unorphan.h"

namespace vnk {

struct BatchItem {
  EntryOutcome outcome;      // `entry` is its place in the batch
  std::vector<Notice> told;  // the operation's notices of it, its busy notices left out
  // A line that went as its list did: the list's place in the batch.
  std::optional<size_t> withList;
};

struct BatchOutcome {
  std::vector<BatchItem> items;       // one per entry, in the batch's order
  std::vector<NetAddress> busyNodes;  // skipped as busy, each once, in the order found
  std::vector<Notice> notices;        // of no one entry: a flag left behind
  FollowUp followUp;                  // a rescan when anything was done

  size_t Count(ItemStatus status) const;
};

// The operation on entry `index` of the batch alone, from `context`.
using BatchStep = std::function<Outcome(const OperationContext& context, size_t index)>;

// Runs `step` on every entry, node by node as above; `takesFlag(i)` says
// whether entry i is changed under its node's flag.
[[nodiscard]] BatchOutcome RunByNode(const OperationContext& context,
                                     std::span<const EntryRef> entries,
                                     const std::function<bool(size_t)>& takesFlag,
                                     const BatchStep& step);

// The four actions of the pop-up on many entries; in each a line whose list
// is in the batch goes with its list (above).
[[nodiscard]] BatchOutcome EraseMany(const OperationContext& context, const EraseRequest& request);
// Flavor change: the merges it needs are joined when `mergeAll` is set and
// left (kSkipped) otherwise.  REQUIRES: LinkMergeTargets ran on the request.
[[nodiscard]] BatchOutcome ChangeFlavorMany(const OperationContext& context,
                                            const FlavorRequest& request, bool mergeAll);
// Re-address: an entry whose new name exists (another marked entry's new
// file, or one already there) is left as it is at first; once every node is
// done and no flag is held, `mergeThem` is given the places of those entries
// in the request, and when it says so (the operator's one answer) they are
// re-addressed again, node by node, each joined into the file of its new
// name.  Without `mergeThem` they stay as they are (kSkipped).  The new
// node's flags are judged first, with no flag held: when all are stale the
// context's questions are asked once whether to remove them (the locks
// under the batch's never ask).
[[nodiscard]] BatchOutcome ReAddressMany(
    const OperationContext& context, const ReAddressRequest& request,
    const std::function<bool(const std::vector<size_t>& places)>& mergeThem = nullptr);
[[nodiscard]] BatchOutcome UnOrphanMany(const OperationContext& context,
                                        const UnOrphanRequest& request);

// Gives an item the earlier item of the request as its merge target when
// both would take the same name (two packets of one node both made crash):
// the earlier one's rename makes the file the later one then joins.
void LinkMergeTargets(FlavorRequest* request);
// The items of a flavor change that would be merged into a file that
// exists (or that an earlier item makes): their places in the request.
std::vector<size_t> MergesNeeded(const FlavorRequest& request);

}  // namespace vnk

#endif  // VNK_OPERATIONS_BATCH_H_
