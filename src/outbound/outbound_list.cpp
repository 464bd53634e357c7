/*
 * Keeps outbound entries in a doubly linked chain and finds them by address and type. Callers get
 * an entry from the arena, fill in its address and type word, then insert it by key or directly
 * behind another entry. The two private link helpers handle single insertions, while whole runs
 * are spliced in or chained directly. Every path must keep the head, tail, entry count and each
 * parent's listedCount in step, which CheckLinks verifies.
 */
#include "outbound/outbound_list.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace vnk {

OutboundEntry* OutboundList::NewEntry(std::string_view name) { return arena_.NewEntry(name); }

// `at` must be non-null and in the list; the tail never changes, since `at` stays behind the new
// entry.
void OutboundList::LinkBefore(OutboundEntry* at, OutboundEntry* e) {
  e->next = at;
  e->prev = at->prev;
  if (at->prev != nullptr) {
    at->prev->next = e;
  } else {
    head_ = e;
  }
  at->prev = e;
  ++count_;
}

// A null `at` is only right for an empty list, because that branch makes `e` both head and tail.
// Callers passing tail_ get this without a separate test.
void OutboundList::LinkAfter(OutboundEntry* at, OutboundEntry* e) {
  ++count_;
  if (at == nullptr) {
    e->next = e->prev = nullptr;
    head_ = tail_ = e;
    return;
  }
  e->prev = at;
  e->next = at->next;
  if (at->next != nullptr) {
    at->next->prev = e;
  } else {
    tail_ = e;
  }
  at->next = e;
}

// Equal keys are walked past, so a newcomer lands behind them. With keys 2, 4, 2, 4 a new 2 goes
// in front of the first 4, not behind the second 2.
OutboundEntry* OutboundList::InsertSorted(OutboundEntry* e) {
  const EntryKey key = SortKey(*e);
  OutboundEntry* at = head_;
  while (at != nullptr && !(SortKey(*at) > key)) at = at->next;
  if (at != nullptr) {
    LinkBefore(at, e);
  } else {
    LinkAfter(tail_, e);
  }
  return e;
}

void OutboundList::InsertSortedAll(std::vector<OutboundEntry*>* entries) {
  // One insertion after another in front of the first greater key gives
  // the batch in key order, equal keys in the order given, each put in
  // front of the first entry of the list whose running greatest key is
  // greater than its own (see the header).
  std::vector<std::pair<EntryKey, uint32_t>> order;
  order.reserve(entries->size());
  for (size_t i = 0; i < entries->size(); ++i)
    order.emplace_back(SortKey(*(*entries)[i]), uint32_t(i));
  // The index in each pair breaks ties, so a plain sort still keeps equal keys in the order given.
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  size_t next = 0;
  EntryKey greatest;
  bool any = false;
  for (OutboundEntry* at = head_; at != nullptr && next < order.size(); at = at->next) {
    const EntryKey key = SortKey(*at);
    if (!any || key > greatest) greatest = key;
    any = true;
    // `at` stays put while entries go in front of it, so those sharing a spot keep their sorted
    // order.
    while (next < order.size() && order[next].first < greatest)
      LinkBefore(at, (*entries)[order[next++].second]);
  }
  // What remains has no greater key anywhere in the list; tail_ moves with each append, which
  // preserves the order.
  for (; next < order.size(); ++next) LinkAfter(tail_, (*entries)[order[next].second]);
  entries->clear();
}

void OutboundList::AppendInOrder(const std::vector<OutboundEntry*>& entries) {
  OutboundEntry* prev = nullptr;
  for (OutboundEntry* e : entries) {
    e->prev = prev;
    if (prev != nullptr) {
      prev->next = e;
    } else {
      head_ = e;
    }
    prev = e;
  }
  // Overwrites any link the last entry carried from elsewhere, so walks end here.
  if (prev != nullptr) prev->next = nullptr;
  tail_ = prev;
  count_ = entries.size();
}

// Splices the ready-made chain by its two ends without visiting the entries between, so `count`
// must match the chain's length.
void OutboundList::InsertListedBehind(OutboundEntry* after, OutboundEntry* first,
                                      OutboundEntry* last, size_t count) {
  first->prev = after;
  last->next = after->next;
  if (after->next != nullptr) {
    after->next->prev = last;
  } else {
    tail_ = last;
  }
  after->next = first;
  after->listedCount += uint32_t(count);
  count_ += count;
}

OutboundEntry* OutboundList::InsertBehind(OutboundEntry* after, OutboundEntry* e) {
  // The parent may differ from `after`, as when a line goes in behind an earlier line of the same
  // list.
  if (e->parent != nullptr) ++e->parent->listedCount;
  LinkAfter(after, e);
  return e;
}

void OutboundList::Unlink(OutboundEntry* e) {
  // Its listed entries stand behind it; they lose their parent.
  for (OutboundEntry* x = e->next; x != nullptr && e->listedCount > 0; x = x->next) {
    if (x->parent == e) {
      x->parent = nullptr;
      --e->listedCount;
    }
  }
  // The entry's own parent pointer is kept, so InsertBehind would count it for that parent again.
  if (e->parent != nullptr && e->parent->listedCount > 0) --e->parent->listedCount;
  if (e->prev != nullptr) {
    e->prev->next = e->next;
  } else {
    head_ = e->next;
  }
  if (e->next != nullptr) {
    e->next->prev = e->prev;
  } else {
    tail_ = e->prev;
  }
  e->next = e->prev = nullptr;
  e->listedCount = 0;
  --count_;
}

void OutboundList::Clear() {
  head_ = tail_ = nullptr;
  count_ = 0;
  arena_.Clear();
}

bool OutboundList::CheckLinks() const {
  const OutboundEntry* prev = nullptr;
  size_t seen = 0;
  std::unordered_map<const OutboundEntry*, uint32_t> naming;
  for (const OutboundEntry* e = head_; e != nullptr; e = e->next) {
    // The bound on `seen` also ends the walk if the links form a loop.
    if (e->prev != prev || ++seen > count_) return false;
    if (e->parent != nullptr) ++naming[e->parent];
    prev = e;
  }
  if (prev != tail_ || seen != count_) return false;
  for (const OutboundEntry* e = head_; e != nullptr; e = e->next) {
    auto it = naming.find(e);
    if (e->listedCount != (it == naming.end() ? 0 : it->second)) return false;
  }
  return true;
}

// Walks from the front without stopping at a greater key, since keys need not ascend. A `typeWord`
// of 0 matches the address's first entry.
OutboundEntry* FindEntry(const OutboundList& list, const NetAddress& address, uint32_t typeWord) {
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (e->address == address && (e->typeWord & typeWord) == typeWord) return e;
  }
  return nullptr;
}

OutboundEntry* FindEntryExact(const OutboundList& list, const NetAddress& address,
                              uint32_t typeWord) {
  for (OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    if (e->address == address && e->typeWord == typeWord) return e;
  }
  return nullptr;
}

OutboundEntry* FindEntry(const OutboundList& list, uint16_t zone, uint16_t net, uint16_t node,
                         uint32_t typeWord) {
  return FindEntry(list, NetAddress{zone, net, node, 0}, typeWord);
}

OutboundEntry* FindEntryExact(const OutboundList& list, uint16_t zone, uint16_t net,
                              uint16_t node, uint32_t typeWord) {
  return FindEntryExact(list, NetAddress{zone, net, node, 0}, typeWord);
}

}  // namespace vnk
