/*
 * Walks the list once and gathers the entries of each address into one summary, then sorts the
 * summaries. Files that wait go through Waits, which keeps the totals, the flavor counts and the
 * oldest date in step; flags and counters set their own fields. Entry heads are decoded by the
 * readers in counter_head.
 */
#include "outbound/node_summary.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "outbound/counter_head.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"

namespace vnk {

namespace {

bool Earlier(const FileDateTime& a, const FileDateTime& b) {
  auto key = [](const FileDateTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  // Tuples compare from the year down to the second. Equal times are not earlier, so the first one
  // found stays.
  return key(a) < key(b);
}

void Waits(NodeSummary* s, uint32_t flavorWordOf, bool flavored, uint64_t size,
           const FileDateTime& when) {
  ++s->files;
  s->bytes += size;
  if (flavored) {
    const size_t f = SummaryFlavorIndex(FlavorOf(flavorWordOf));
    ++s->flavorFiles[f];
    s->flavorBytes[f] += size;
  }
  // A zero date means unknown and is passed over; otherwise it would count as the oldest of all.
  if (!when.IsZero() && (s->oldest.IsZero() || Earlier(when, s->oldest))) s->oldest = when;
}

}  // namespace

size_t SummaryFlavorIndex(uint32_t flavor) {
  for (size_t i = 0; i < SUMMARY_FLAVORS; ++i)
    if (kSummaryFlavors[i] == flavor) return i;
  return 0;
}

std::vector<NodeSummary> SummarizeNodes(const OutboundList& list) {
  std::vector<NodeSummary> out;
  std::unordered_map<uint64_t, size_t> place;
  for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (BelongsToNoNode(*e)) continue;
    const uint64_t key = AddressOrder(e->address);
    // Maps an address to an index, not a pointer, because out may move its elements as it grows.
    // For a new address out.size() is the place emplace_back fills next.
    auto [it, fresh] = place.try_emplace(key, out.size());
    if (fresh) {
      out.emplace_back();
      out.back().node = e->address;
    }
    NodeSummary* s = &out[it->second];
    switch (TypeBits(e->typeWord)) {
      case TYPE_PACKET: Waits(s, e->typeWord, true, e->size, e->lastWrite); break;
      case TYPE_REQUEST: Waits(s, e->typeWord, false, e->size, e->lastWrite); break;
      case TYPE_ATTACHED_FILE:
        if (e->state == ListedState::kRead) {
          // The flavor and date are the naming list's; without a parent the entry's own are used.
          const OutboundEntry* list = e->parent;
          Waits(s, list != nullptr ? list->typeWord : e->typeWord, true, e->size,
                list != nullptr ? list->lastWrite : e->lastWrite);
        }
        break;
      case TYPE_BUSY:
      case TYPE_CALL_BUSY: s->busy = true; break;
      // The read stands left of ||, so it runs even when hasTries is already set; a counter that
      // is too short does not clear an earlier result.
      case TYPE_NO_CONNECT: s->hasTries = NoConnectTries(e->head, &s->tries) || s->hasTries; break;
      case TYPE_TRIES: {
        ConnectCounts counts;
        if (ReadConnectCounts(e->head, &counts)) {
          s->hasConnects = true;
          s->goodConnects = counts.good;
          s->badConnects = counts.bad;
        }
        break;
      }
      case TYPE_HELD: s->held = HeldUntil(e->head, &s->heldUntil) || s->held; break;
      default: break;
    }
  }
  // Sorting makes the indexes in place stale, so it has to wait until the walk is done.
  std::sort(out.begin(), out.end(), [](const NodeSummary& a, const NodeSummary& b) {
    return AddressOrder(a.node) < AddressOrder(b.node);
  });
  return out;
}

}  // namespace vnk
