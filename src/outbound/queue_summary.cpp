#include "outbound/queue_summary.h"

#include <unordered_map>

#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "platform/byte_order.h"
#include "platform/local_time.h"

namespace vnk {

namespace {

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
  if (!queued.IsZero() && (q->oldest.IsZero() || TimeOrder(queued) < TimeOrder(q->oldest)))
    q->oldest = queued;
}

void Count(NodeQueue* q, const OutboundEntry& e) {
  const uint32_t type = TypeBits(e.typeWord);
  switch (type) {
    case TYPE_PACKET:
      Waits(q, QueueFlavorOf(FlavorOf(e.typeWord)), e.size, e.lastWrite);
      break;
    case TYPE_REQUEST:
      Waits(q, QUEUE_REQUEST, e.size, e.lastWrite);
      break;
    case TYPE_ATTACHED_FILE:
      // Sent when it is there, as its list's flavor says.
      if (e.parent != nullptr && e.state == ListedState::kRead)
        Waits(q, QueueFlavorOf(FlavorOf(e.parent->typeWord)), e.size, e.parent->lastWrite);
      break;
    case TYPE_NO_CONNECT:
      if (e.head.size() >= NOCONNECT_READ_SIZE) {
        const int tries = GetI16(reinterpret_cast<const uint8_t*>(e.head.data()) + NOCONNECT_TRIES);
        if (tries > 0 && uint32_t(tries) > q->tries) q->tries = uint32_t(tries);
      }
      break;
    case TYPE_TRIES:
      if (e.head.size() >= TRIES_COMMENT) {
        const uint32_t bad = GetU16(reinterpret_cast<const uint8_t*>(e.head.data()) + TRIES_BAD);
        if (bad > q->tries) q->tries = bad;
      }
      break;
    case TYPE_BUSY:
      q->busy = true;
      break;
    case TYPE_CALL_BUSY:
      q->calling = true;
      break;
    case TYPE_HELD:
      q->held = true;
      break;
    default:
      break;
  }
}

// Days from 1 January 1970 to the date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

QueueFlavor QueueFlavorOf(uint32_t flavor) {
  switch (flavor) {
    case FLAVOR_IMMEDIATE: return QUEUE_IMMEDIATE;
    case FLAVOR_CRASH: return QUEUE_CRASH;
    case FLAVOR_DIRECT: return QUEUE_DIRECT;
    case FLAVOR_HOLD: return QUEUE_HOLD;
    case FLAVOR_LEAVE: return QUEUE_LEAVE;
    default: return QUEUE_NORMAL;
  }
}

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
    if (key != current || queues.empty()) {
      auto [it, added] = byAddress.try_emplace(key, queues.size());
      if (added) {
        NodeQueue q;
        q.node = e->address;
        q.first = e;
        queues.push_back(q);
      }
      current = key;
      at = it->second;
    }
    Count(&queues[at], *e);
  }
  return queues;
}

int64_t LocalClockSeconds(const FileDateTime& when) {
  if (when.IsZero()) return 0;
  return DaysFromCivil(when.year, when.month, when.day) * 86400 + int64_t(when.hour) * 3600 +
         int64_t(when.minute) * 60 + when.second;
}

int64_t LocalClockNow(time_t now) { return LocalClockSeconds(LocalDateTime(now)); }

}  // namespace vnk
