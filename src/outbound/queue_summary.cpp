/*
 * Boils one scan's entry list down to a NodeQueue per address. SummarizeQueue walks the list once
 * and hands each entry to Count, which either adds it to the waiting files through Waits or notes
 * a counter or flag. Sorting and the conversion of the oldest times to seconds come after the
 * walk, so WaitingSeconds is meaningful only on finished summaries.
 */
#include "outbound/queue_summary.h"

#include <algorithm>
#include <unordered_map>

#include "outbound/counter_head.h"
#include "outbound/outbound_list.h"
#include "platform/local_time.h"

namespace vnk {

namespace {

// The slot order fixes the values: slot 1 gives 1 << 0, slot 5 gives 1 << 4. Reordering
// QueueFlavor without the FLAVOR_ values stops the build here.
static_assert(QueueFlavorValue(QueueFlavorOf(FLAVOR_NORMAL)) == FLAVOR_NORMAL);
static_assert(QueueFlavorValue(QueueFlavorOf(FLAVOR_DIRECT)) == FLAVOR_DIRECT);
static_assert(QueueFlavorValue(QueueFlavorOf(FLAVOR_HOLD)) == FLAVOR_HOLD);
static_assert(QueueFlavorValue(QueueFlavorOf(FLAVOR_CRASH)) == FLAVOR_CRASH);
static_assert(QueueFlavorValue(QueueFlavorOf(FLAVOR_LEAVE)) == FLAVOR_LEAVE);
static_assert(QueueFlavorValue(QueueFlavorOf(FLAVOR_IMMEDIATE)) == FLAVOR_IMMEDIATE);

// A local time as one number that orders as the time does.
uint64_t TimeOrder(const FileDateTime& t) {
  return (uint64_t(t.year) << 40) | (uint64_t(t.month) << 32) | (uint64_t(t.day) << 24) |
         (uint64_t(t.hour) << 16) | (uint64_t(t.minute) << 8) | t.second;
}

void Waits(NodeQueue* q, QueueFlavor flavor, uint64_t size, const FileDateTime& queued) {
  ++q->files;
  q->bytes += size;
  q->bytesByFlavor[flavor] += size;
  ++q->filesByFlavor[flavor];
  // A file with a zero time is still counted, but can't become the oldest.
  if (!queued.IsZero() && (q->oldest.IsZero() || TimeOrder(queued) < TimeOrder(q->oldest)))
    q->oldest = queued;
}

void Count(NodeQueue* q, const OutboundEntry& e) {
  switch (TypeBits(e.typeWord)) {
    case TYPE_PACKET:
      Waits(q, QueueFlavorOf(FlavorOf(e.typeWord)), e.size, e.lastWrite);
      break;
    case TYPE_REQUEST:
      Waits(q, QUEUE_REQUEST, e.size, e.lastWrite);
      break;
    // Lines marked missing, cut or not a file have another state and add nothing.
    case TYPE_ATTACHED_FILE:
      // Sent when it is there, as its list's flavor says.
      if (e.parent != nullptr && e.state == ListedState::kRead)
        Waits(q, QueueFlavorOf(FlavorOf(e.parent->typeWord)), e.size, e.parent->lastWrite);
      break;
    case TYPE_NO_CONNECT: {
      int tries = 0;
      // hasTries lets a first count of 0 in; after that only a higher one replaces it, so 3, 5, 2
      // leaves 5.
      if (NoConnectTries(e.head, &tries) && (!q->hasTries || tries > q->tries)) {
        q->hasTries = true;
        q->tries = tries;
      }
      break;
    }
    case TYPE_TRIES: {
      ConnectCounts counts;
      // Both counts come from the same file, never good from one and bad from another.
      if (ReadConnectCounts(e.head, &counts) && (!q->hasConnects || counts.bad > q->badConnects)) {
        q->hasConnects = true;
        q->goodConnects = counts.good;
        q->badConnects = counts.bad;
      }
      break;
    }
    case TYPE_BUSY:
      q->busy = true;
      break;
    case TYPE_CALL_BUSY:
      q->calling = true;
      break;
    case TYPE_HELD:
      q->held = true;
      // A hold without a readable time still sets held, and keeps a time found earlier.
      if (int64_t until = 0; HeldUntil(e.head, &until)) {
        q->hasHeldUntil = true;
        q->heldUntil = until;
      }
      break;
    default:
      break;
  }
}

}  // namespace

std::vector<NodeQueue> SummarizeQueue(const OutboundList& list) {
  std::vector<NodeQueue> queues;
  // The list stands in address order, so a node's entries are one run; the
  // map finds the node of an entry that stands apart all the same.
  std::unordered_map<uint64_t, size_t> byAddress;
  uint64_t current = ~uint64_t(0);
  size_t at = 0;
  for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (BelongsToNoNode(*e)) continue;
    const uint64_t key = AddressOrder(e->address);
    // The empty check matters for an address with all bits set, whose key equals the starting
    // value of current.
    if (key != current || queues.empty()) {
      auto [it, added] = byAddress.try_emplace(key, queues.size());
      if (added) {
        NodeQueue q;
        q.node = e->address;
        q.first = e;
        queues.push_back(q);
      }
      current = key;
      // An index, since push_back may move the queues.
      at = it->second;
    }
    Count(&queues[at], *e);
  }
  auto byNode = [](const NodeQueue& a, const NodeQueue& b) {
    return AddressOrder(a.node) < AddressOrder(b.node);
  };
  if (!std::is_sorted(queues.begin(), queues.end(), byNode))
    std::sort(queues.begin(), queues.end(), byNode);
  LocalSecondsConverter seconds;
  for (NodeQueue& q : queues)
    if (!q.oldest.IsZero()) q.oldestSeconds = seconds.Convert(q.oldest);
  return queues;
}

uint32_t MailerTries(const NodeQueue& q) {
  // A negative count becomes 0 here, as the cast would make it huge.
  const uint32_t tries = q.hasTries && q.tries > 0 ? uint32_t(q.tries) : 0;
  const uint32_t bad = q.hasConnects ? q.badConnects : 0;
  return std::max(tries, bad);
}

int64_t WaitingSeconds(const NodeQueue& q, int64_t now) {
  if (q.oldest.IsZero()) return 0;
  return std::max<int64_t>(0, now - q.oldestSeconds);
}

}  // namespace vnk
