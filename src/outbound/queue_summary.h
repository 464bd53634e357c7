// What waits in the outbound for each node and point: the queue summary,
// made from the entries one scan made (the screen's summary view and a
// script's per-node listing read the same).
//
// One NodeQueue per node and per point that has an entry in the list
// (files that belong to no node, Other files and ticks no list names, have
// none), in list order: by zone, net, node and point.
//
// What waits is what the mailer will send in the node's next session:
//   - each netmail packet (".out", ".cut" ..., polls included), by its
//     flavor;
//   - each file an attach list names that the scan found, by the flavor of
//     its list (a bundle or tick counts through the line that sends it; one
//     that no list names is not sent);
//   - each file request (".req"), under requests.
// Files counts them, bytes adds up their sizes as the scan saw them, and
// the bytes by flavor split that sum (the requests apart).  The oldest is
// the time the longest-waiting one was queued: a packet's or request's last
// write, an attach list's for the files it names (their own times tell
// when they were made, not when they were queued).
//
// Besides: the tries the mailer counts for the node (the larger of its
// no-connect counter's and its ".try" file's failed count), and whether a
// busy flag (".bsy"), a call lock (".csy") or a hold (".hld") stands there.
#ifndef VNK_OUTBOUND_QUEUE_SUMMARY_H_
#define VNK_OUTBOUND_QUEUE_SUMMARY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"
#include "platform/file_system.h"

namespace vnk {

class OutboundList;

// The flavors the summary splits bytes by, in the order it shows them.
enum QueueFlavor : uint8_t {
  QUEUE_IMMEDIATE,
  QUEUE_CRASH,
  QUEUE_DIRECT,
  QUEUE_NORMAL,
  QUEUE_HOLD,
  QUEUE_LEAVE,
  QUEUE_REQUEST,  // file requests, which have no flavor
  QUEUE_FLAVOR_COUNT,
};

// The QueueFlavor of a flavor value (FLAVOR_*).
QueueFlavor QueueFlavorOf(uint32_t flavor);

struct NodeQueue {
  NetAddress node;  // zone, net, node and point
  // The node's first entry in the list.
  const OutboundEntry* first = nullptr;
  uint32_t files = 0;
  uint64_t bytes = 0;
  std::array<uint64_t, QUEUE_FLAVOR_COUNT> bytesByFlavor{};
  std::array<uint32_t, QUEUE_FLAVOR_COUNT> filesByFlavor{};
  // When the longest-waiting object was queued (local time); zero when
  // nothing waits.
  FileDateTime oldest;
  uint32_t tries = 0;
  bool busy = false;     // a busy flag stands there
  bool calling = false;  // a call lock: the mailer is calling the node
  bool held = false;     // a hold file
};

// The summary of `list`, one row per node and point in list order.  Linear
// in the list.
std::vector<NodeQueue> SummarizeQueue(const OutboundList& list);

// A local time (as the scan gives file times) as seconds on the local
// clock: days since 1 January 1970 and the time of day, with no time zone
// looked up, so that many can be compared fast.  The difference of two is
// the time between them, an hour off across a change to or from summer
// time.
int64_t LocalClockSeconds(const FileDateTime& when);
// `now` on the same clock.
int64_t LocalClockNow(time_t now);

}  // namespace vnk

#endif  // VNK_OUTBOUND_QUEUE_SUMMARY_H_
