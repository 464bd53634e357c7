#include "outbound/outbound_list.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace vnk {

// The index is a treap over the entries in list order (the in-order walk of
// the tree is the list), heap-ordered by random priorities so that it stays
// balanced whatever order the entries come in.  Each node keeps its entry's
// key and the greatest key of its subtree.  Nodes live in chunks of 4096,
// apart from the entries, so that a descent stays in a few cache lines; node
// 0 is the empty subtree (greatest key 0) and is never written.


OutboundList::OutboundList() = default;

OutboundList::~OutboundList() { Clear(); }

uint32_t OutboundList::NextPriority() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return seed_;
}

uint32_t OutboundList::NewNode(OutboundEntry* entry) {
  uint32_t i;
  if (freeList_ != kNil) {
    i = freeList_;
    freeList_ = N(i).left;
  } else {
    if ((used_ >> kChunkBits) >= chunks_.size()) {
      chunks_.push_back(std::make_unique<Node[]>(size_t(1) << kChunkBits));
      if (chunks_.size() == 1) chunks_[0][0] = Node{kNil, kNil, kNil, 0, {}, {}, nullptr};
    }
    i = used_++;
  }
  EntryKey key = SortKey(*entry);
  N(i) = Node{kNil, kNil, kNil, NextPriority(), key, key, entry};
  entry->indexSlot = i;
  return i;
}

void OutboundList::FreeNode(uint32_t i) {
  N(i) = Node{freeList_, kNil, kNil, 0, {}, {}, nullptr};
  freeList_ = i;
}

void OutboundList::Recalc(uint32_t i) {
  Node& n = N(i);
  EntryKey m = n.key;
  if (N(n.left).max > m) m = N(n.left).max;
  if (N(n.right).max > m) m = N(n.right).max;
  n.max = m;
}

// Turns node i round its parent, keeping the in-order sequence.
void OutboundList::RotateUp(uint32_t i) {
  uint32_t p = N(i).up;
  uint32_t g = N(p).up;
  if (N(p).left == i) {
    uint32_t b = N(i).right;
    N(p).left = b;
    if (b != kNil) N(b).up = p;
    N(i).right = p;
  } else {
    uint32_t b = N(i).left;
    N(p).right = b;
    if (b != kNil) N(b).up = p;
    N(i).left = p;
  }
  N(p).up = i;
  N(i).up = g;
  if (g == kNil) {
    root_ = i;
  } else if (N(g).left == p) {
    N(g).left = i;
  } else {
    N(g).right = i;
  }
  Recalc(p);
  Recalc(i);
}

void OutboundList::FixMaxUpward(uint32_t from) {
  for (uint32_t u = from; u != kNil; u = N(u).up) {
    EntryKey old = N(u).max;
    Recalc(u);
    if (N(u).max == old) break;
  }
}

void OutboundList::Settle(uint32_t z) {
  EntryKey key = N(z).key;
  for (uint32_t u = N(z).up; u != kNil && N(u).max < key; u = N(u).up) N(u).max = key;
  while (N(z).up != kNil && N(N(z).up).priority < N(z).priority) RotateUp(z);
}

void OutboundList::AttachBefore(uint32_t x, uint32_t z) {
  uint32_t at = x;
  if (N(x).left == kNil) {
    N(x).left = z;
  } else {
    // The in-order predecessor of x: the rightmost node of its left subtree,
    // which is the node of the entry before it in the list.
    at = N(x).entry->prev->indexSlot;
    assert(N(at).right == kNil);
    N(at).right = z;
  }
  N(z).up = at;
  Settle(z);
}

void OutboundList::AttachAfter(uint32_t x, uint32_t z) {
  uint32_t at = x;
  if (N(x).right == kNil) {
    N(x).right = z;
  } else {
    at = N(x).entry->next->indexSlot;
    assert(N(at).left == kNil);
    N(at).left = z;
  }
  N(z).up = at;
  Settle(z);
}

uint32_t OutboundList::FirstGreater(const EntryKey& key) const {
  uint32_t x = root_;
  while (x != kNil) {
    const Node& n = N(x);
    if (N(n.left).max > key) {
      x = n.left;
    } else if (n.key > key) {
      return x;
    } else if (N(n.right).max > key) {
      x = n.right;
    } else {
      return kNil;
    }
  }
  return kNil;
}

void OutboundList::LinkBefore(OutboundEntry* at, OutboundEntry* e) {
  e->next = at;
  e->prev = at->prev;
  if (at->prev != nullptr) {
    at->prev->next = e;
  } else {
    head_ = e;
  }
  at->prev = e;
}

void OutboundList::LinkAfter(OutboundEntry* at, OutboundEntry* e) {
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

OutboundEntry* OutboundList::InsertSorted(std::unique_ptr<OutboundEntry> entry) {
  OutboundEntry* e = entry.release();
  uint32_t y = FirstGreater(SortKey(*e));
  uint32_t z = NewNode(e);
  if (y != kNil) {
    AttachBefore(y, z);
    LinkBefore(N(y).entry, e);
  } else {
    if (tail_ != nullptr) {
      AttachAfter(tail_->indexSlot, z);
    } else {
      root_ = z;
    }
    LinkAfter(tail_, e);
  }
  ++count_;
  return e;
}

void OutboundList::InsertSortedAll(std::vector<std::unique_ptr<OutboundEntry>>* entries) {
  if (!empty()) {
    for (std::unique_ptr<OutboundEntry>& e : *entries) InsertSorted(std::move(e));
    entries->clear();
    return;
  }
  // Into an empty list, one insertion after another in front of the first
  // greater key leaves the entries sorted by key, equal keys in the order
  // given: a stable sort.
  std::vector<std::pair<EntryKey, uint32_t>> order;
  order.reserve(entries->size());
  for (size_t i = 0; i < entries->size(); ++i)
    order.emplace_back(SortKey(*(*entries)[i]), uint32_t(i));
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());

  // Link them, and hang their nodes into a treap in the same order: the
  // right spine of the tree built so far is on the stack, and each new node
  // takes over the part of it with lower priorities as its left subtree.
  std::vector<uint32_t> spine;
  uint32_t last = kNil;
  std::vector<uint32_t> nodes;
  nodes.reserve(order.size());
  for (const auto& [key, index] : order) {
    OutboundEntry* e = (*entries)[index].release();
    LinkAfter(tail_, e);
    uint32_t z = NewNode(e);
    nodes.push_back(z);
    last = kNil;
    while (!spine.empty() && N(spine.back()).priority < N(z).priority) {
      last = spine.back();
      spine.pop_back();
    }
    N(z).left = last;
    if (last != kNil) N(last).up = z;
    if (!spine.empty()) {
      N(spine.back()).right = z;
      N(z).up = spine.back();
    }
    spine.push_back(z);
  }
  if (!spine.empty()) root_ = spine.front();
  // Keys ascend in list order, so a subtree's greatest key is that of its
  // last node: the right child's greatest, or the node's own key.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    Node& n = N(*it);
    n.max = n.right != kNil ? N(n.right).max : n.key;
  }
  count_ += order.size();
  entries->clear();
}

OutboundEntry* OutboundList::InsertBehind(OutboundEntry* after,
                                         std::unique_ptr<OutboundEntry> entry) {
  OutboundEntry* e = entry.release();
  if (e->parent != nullptr) ++e->parent->listedCount;
  uint32_t z = NewNode(e);
  AttachAfter(after->indexSlot, z);
  LinkAfter(after, e);
  ++count_;
  return e;
}

std::unique_ptr<OutboundEntry> OutboundList::Unlink(OutboundEntry* e) {
  // Its listed entries stand behind it; they lose their parent.
  for (OutboundEntry* x = e->next; x != nullptr && e->listedCount > 0; x = x->next) {
    if (x->parent == e) {
      x->parent = nullptr;
      --e->listedCount;
    }
  }
  if (e->parent != nullptr && e->parent->listedCount > 0) --e->parent->listedCount;

  uint32_t z = e->indexSlot;
  for (;;) {
    uint32_t l = N(z).left, r = N(z).right;
    if (l == kNil && r == kNil) break;
    RotateUp(r == kNil || (l != kNil && N(l).priority > N(r).priority) ? l : r);
  }
  uint32_t p = N(z).up;
  if (p == kNil) {
    root_ = kNil;
  } else {
    if (N(p).left == z) {
      N(p).left = kNil;
    } else {
      N(p).right = kNil;
    }
    FixMaxUpward(p);
  }
  FreeNode(z);
  e->indexSlot = kNil;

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
  return std::unique_ptr<OutboundEntry>(e);
}

void OutboundList::Clear() {
  for (OutboundEntry* e = head_; e != nullptr;) {
    OutboundEntry* next = e->next;
    delete e;
    e = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
  root_ = kNil;
  freeList_ = kNil;
  used_ = 1;
}

void OutboundList::KeyChanged(OutboundEntry* e) {
  uint32_t z = e->indexSlot;
  N(z).key = SortKey(*e);
  FixMaxUpward(z);
}

void OutboundList::SetAddress(OutboundEntry* e, const NetAddress& address) {
  e->address = address;
  KeyChanged(e);
}

void OutboundList::SetTypeWord(OutboundEntry* e, uint32_t typeWord) {
  e->typeWord = typeWord;
  KeyChanged(e);
}

bool OutboundList::CheckIndex() const {
  if (head_ == nullptr) return root_ == kNil && count_ == 0 && tail_ == nullptr;
  if (root_ == kNil || N(root_).up != kNil) return false;
  // In-order walk without a stack, along the parent links.
  uint32_t x = root_;
  while (N(x).left != kNil) x = N(x).left;
  const OutboundEntry* e = head_;
  const OutboundEntry* prev = nullptr;
  size_t seen = 0;
  while (x != kNil) {
    const Node& n = N(x);
    if (e == nullptr || n.entry != e || e->indexSlot != x || e->prev != prev) return false;
    if (n.key != SortKey(*e)) return false;
    EntryKey m = n.key;
    for (uint32_t c : {n.left, n.right}) {
      if (c == kNil) continue;
      if (N(c).up != x || N(c).priority > n.priority) return false;
      if (N(c).max > m) m = N(c).max;
    }
    if (n.max != m) return false;
    ++seen;
    prev = e;
    e = e->next;
    if (n.right != kNil) {
      x = n.right;
      while (N(x).left != kNil) x = N(x).left;
    } else {
      uint32_t c = x;
      x = n.up;
      while (x != kNil && N(x).right == c) {
        c = x;
        x = N(x).up;
      }
    }
  }
  return e == nullptr && prev == tail_ && seen == count_;
}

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
