// What waits in the outbound for each node and point: the queue summary,
// made from the entries one scan made.  The screen's summary view and the
// command line's per-node listing read the same summaries, and each shows
// what it needs of them.
//
// One NodeQueue per node and per point that has an entry in the list, in
// address order: by zone, net, node and point.  Entries that belong to no
// node (BelongsToNoNode: Other files, ".z" files, ticks no attach list
// names) are in none.
//
// What waits is what the mailer will send in the node's next session:
//   - each netmail packet (".out", ".cut" ..., polls included), by its
//     flavor;
//   - each file an attach list names that the scan found, by the flavor of
//     its list (a bundle or tick counts through the line that sends it; one
//     that no list names is not sent);
//   - each file request (".req"), under requests.
// Attach lists themselves, busy flags and counters are not files that wait.
// Files counts them, bytes adds up their sizes as the scan saw them, and
// the bytes by flavor split that sum (the requests apart).  The oldest is
// the time the longest-waiting one was queued: a packet's or request's last
// write, an attach list's for the files it names (their own times tell
// when they were made, not when they were queued).
//
// Besides, what the mailer's own files say of the node: its no-connect
// counter's failed tries, its ".try" file's connect counts, whether a busy
// flag (".bsy"), a call lock (".csy") or a hold (".hld") stands there, and
// the hold's time.
#ifndef VNK_OUTBOUND_QUEUE_SUMMARY_H_
#define VNK_OUTBOUND_QUEUE_SUMMARY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/entry_types.h"
#include "core/net_address.h"
#include "outbound/outbound_entry.h"
#include "platform/file_system.h"

namespace vnk {

class OutboundList;

// The slots the summary counts files and bytes in: the flavors in the
// order of their values (FLAVOR_*), then the file requests, which have
// none.
enum QueueFlavor : uint8_t {
  QUEUE_NORMAL,
  QUEUE_DIRECT,
  QUEUE_HOLD,
  QUEUE_CRASH,
  QUEUE_LEAVE,
  QUEUE_IMMEDIATE,
  QUEUE_REQUEST,
  QUEUE_FLAVOR_COUNT,
};

// The slot of a flavor value (FLAVOR_*); Normal for a value that is none.
constexpr QueueFlavor QueueFlavorOf(uint32_t flavor) {
  switch (flavor) {
    case FLAVOR_DIRECT: return QUEUE_DIRECT;
    case FLAVOR_HOLD: return QUEUE_HOLD;
    case FLAVOR_CRASH: return QUEUE_CRASH;
    case FLAVOR_LEAVE: return QUEUE_LEAVE;
    case FLAVOR_IMMEDIATE: return QUEUE_IMMEDIATE;
    default: return QUEUE_NORMAL;
  }
}
// The flavor value of a flavor's slot (not QUEUE_REQUEST).
constexpr uint32_t QueueFlavorValue(QueueFlavor slot) {
  return slot == QUEUE_NORMAL ? FLAVOR_NORMAL : uint32_t(1) << (slot - 1);
}

struct NodeQueue {
  NetAddress node;  // the zone of the outbound it was read from; a point's own
  // The node's first entry in the list.
  const OutboundEntry* first = nullptr;
  uint32_t files = 0;
  uint64_t bytes = 0;
  std::array<uint64_t, QUEUE_FLAVOR_COUNT> bytesByFlavor{};
  std::array<uint32_t, QUEUE_FLAVOR_COUNT> filesByFlavor{};
  // When the longest-waiting one was queued: local time, and as seconds
  // since 1970 (UTC); zero when nothing waits.
  FileDateTime oldest;
  int64_t oldestSeconds = 0;
  bool busy = false;     // a busy flag stands there
  bool calling = false;  // a call lock: the mailer is calling the node
  // Its no-connect counter's failed tries (the most, of several), when it
  // has one that could be read.
  bool hasTries = false;
  int tries = 0;
  // Its ".try" file's counts, when it has one that could be read (of
  // several, the one with the most failed connects).
  bool hasConnects = false;
  unsigned goodConnects = 0;
  unsigned badConnects = 0;
  // A hold file stands there; the time (seconds since 1970, UTC) until
  // which it holds the node, when it gives one.
  bool held = false;
  bool hasHeldUntil = false;
  int64_t heldUntil = 0;
};

// The summary of `list`, one per node and point in address order.  Linear
// in the list.
std::vector<NodeQueue> SummarizeQueue(const OutboundList& list);

// The tries the mailer counts against the node: the larger of its
// no-connect counter's failed tries and its ".try" file's failed connects.
uint32_t MailerTries(const NodeQueue& q);

// How long the oldest has waited at `now` (seconds since 1970, UTC), 0
// when nothing waits or it is dated later.
int64_t WaitingSeconds(const NodeQueue& q, int64_t now);

}  // namespace vnk

#endif  // VNK_OUTBOUND_QUEUE_SUMMARY_H_
