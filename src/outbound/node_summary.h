// What waits in the outbound for each node and point: the files the mailer
// will send it, their bytes in all and by flavor, the oldest of them, and
// what the mailer's own files say of the node (busy, failed tries, connect
// counts, held).  Drawn from the entries of one scan; shows nothing.
//
// What counts as a file that waits:
//   - a netmail packet (a poll too), in its flavor;
//   - a file request, which has no flavor;
//   - each file an attach list names that the scan found, in the list's
//     flavor, dated by its list (when it was queued, not when it was made);
//     bundles and ticks are sent so, through the lines that name them.
// Attach lists themselves, bundles no list names (orphans, which nothing
// sends), busy flags and counters are not files that wait.  Entries that
// belong to no node (Other files, ".z" files, ticks no list names) are in no
// summary.
#ifndef VNK_OUTBOUND_NODE_SUMMARY_H_
#define VNK_OUTBOUND_NODE_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/entry_types.h"
#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

class OutboundList;

// The flavors in the order summaries count them: Normal, Direct, Hold,
// Crash, Leave, Immediate.
inline constexpr size_t SUMMARY_FLAVORS = 6;
inline constexpr uint32_t kSummaryFlavors[SUMMARY_FLAVORS] = {
    FLAVOR_NORMAL, FLAVOR_DIRECT, FLAVOR_HOLD, FLAVOR_CRASH, FLAVOR_LEAVE, FLAVOR_IMMEDIATE};
// The place of FLAVOR_* `flavor` in kSummaryFlavors (Normal for a value
// that is none of them).
size_t SummaryFlavorIndex(uint32_t flavor);

struct NodeSummary {
  NetAddress node;  // the zone of the outbound it was read from; a point's own
  size_t files = 0;
  uint64_t bytes = 0;
  size_t flavorFiles[SUMMARY_FLAVORS] = {};
  uint64_t flavorBytes[SUMMARY_FLAVORS] = {};
  // The last write (local time) of the oldest file that waits; zero when
  // none waits.
  FileDateTime oldest;
  // A busy flag or call lock of the node is there.
  bool busy = false;
  // Its no-connect counter's failed tries, when it has one.
  bool hasTries = false;
  int tries = 0;
  // Its connect-counter file's counts, when it has one.
  bool hasConnects = false;
  unsigned goodConnects = 0;
  unsigned badConnects = 0;
  // Its hold file's time (seconds since 1970, UTC), when it has one.
  bool held = false;
  int64_t heldUntil = 0;
};

// One summary per node and point the list holds entries of, in address
// order (zone, net, node, point).
std::vector<NodeSummary> SummarizeNodes(const OutboundList& list);

}  // namespace vnk

#endif  // VNK_OUTBOUND_NODE_SUMMARY_H_
