// The outbound list: every entry of the outbound shown, in display order.
//
// A doubly linked list that owns its entries.  Entries are put in by key
// (InsertSorted: zone, net, node, point, type, ascending, stable among equal
// keys; SortKey in outbound/outbound_entry.h) or behind a given entry (the lines of an attach list or request
// follow their list).  Code walks it from front() along `next`.
//
// The order rule is that of a walk from the front: a new entry goes in front
// of the first entry whose key is greater than its own, or at the end.  Once
// listed entries stand behind their lists the keys are no longer monotone
// (a crash list, its files, a normal list, its files: keys 2, 4, 2, 4), and
// the walk's answer is still what InsertSorted gives.  It finds it in
// O(log n) through an index beside the links: a tree in list order whose
// nodes know the greatest key below them, so "the first entry with a key
// greater than k" is one descent.  The index holds each entry's key as it
// was when the entry came in: change an entry's address or type bits in
// place only through SetAddress or SetTypeWord (or call KeyChanged after).
// A scan puts its files in as one batch (InsertSortedAll): the same order,
// one stable sort and a linear build of the index.
#ifndef VNK_OUTBOUND_OUTBOUND_LIST_H_
#define VNK_OUTBOUND_OUTBOUND_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "outbound/outbound_entry.h"

namespace vnk {

class OutboundList {
 public:
  OutboundList();
  ~OutboundList();
  OutboundList(const OutboundList&) = delete;
  OutboundList& operator=(const OutboundList&) = delete;

  OutboundEntry* front() const { return head_; }
  OutboundEntry* back() const { return tail_; }
  bool empty() const { return head_ == nullptr; }
  size_t size() const { return count_; }

  // Puts the entry (address and typeWord set) in front of the first entry
  // whose key is greater than its own, or at the end.  Takes ownership;
  // returns the entry.  REQUIRES: the entry has no parent (listed entries
  // go in with InsertBehind).
  OutboundEntry* InsertSorted(std::unique_ptr<OutboundEntry> entry);
  // Puts the entries in as InsertSorted would one after another, in the
  // order given, and empties the vector.  Into an empty list (a scan) this
  // is one stable sort by key and a linear build of the index.
  void InsertSortedAll(std::vector<std::unique_ptr<OutboundEntry>>* entries);
  // Puts the entry directly behind `after`, which must be in this list.
  // Takes ownership; returns the entry.  REQUIRES: the entry's parent, when
  // it has one, is `after` or stands before it in this list.
  OutboundEntry* InsertBehind(OutboundEntry* after, std::unique_ptr<OutboundEntry> entry);
  // Takes the entry out and hands it back.  Listed entries that name it as
  // their parent stay in the list and get parent null.  The entry's row is
  // not touched (see RemoveEntry in outbound/list_display.h for that).
  std::unique_ptr<OutboundEntry> Unlink(OutboundEntry* entry);
  // Frees every entry with its row.  REQUIRES: no row is in the list view
  // (ClearOutboundList in outbound/list_display.h takes them out first).
  void Clear();

  // Changes an entry's address or type word in place, keeping its place in
  // the list and the index in step.
  void SetAddress(OutboundEntry* entry, const NetAddress& address);
  void SetTypeWord(OutboundEntry* entry, uint32_t typeWord);
  // Call after changing an entry's address or type bits by hand.
  void KeyChanged(OutboundEntry* entry);

  // Checks the index against the links (tests): the tree's order is the
  // list's, its keys the entries' keys, its maxima right.  True when sound.
  bool CheckIndex() const;

 private:
  struct Node {
    uint32_t left, right, up, priority;
    EntryKey key, max;  // the entry's key; the greatest key of the subtree
    OutboundEntry* entry;
  };
  static constexpr uint32_t kNil = 0;  // node 0: the empty subtree, max 0
  static constexpr uint32_t kChunkBits = 12;

  Node& N(uint32_t i) { return chunks_[i >> kChunkBits][i & ((1u << kChunkBits) - 1)]; }
  const Node& N(uint32_t i) const {
    return chunks_[i >> kChunkBits][i & ((1u << kChunkBits) - 1)];
  }
  uint32_t NewNode(OutboundEntry* entry);
  void FreeNode(uint32_t i);
  void Recalc(uint32_t i);
  void RotateUp(uint32_t i);
  void FixMaxUpward(uint32_t from);
  // Hangs node z into the tree as the in-order neighbour of x (before x when
  // `before`), then restores the heap order.
  void AttachBefore(uint32_t x, uint32_t z);
  void AttachAfter(uint32_t x, uint32_t z);
  void Settle(uint32_t z);
  uint32_t FirstGreater(const EntryKey& key) const;
  void LinkBefore(OutboundEntry* at, OutboundEntry* e);
  void LinkAfter(OutboundEntry* at, OutboundEntry* e);
  uint32_t NextPriority();

  OutboundEntry* head_ = nullptr;
  OutboundEntry* tail_ = nullptr;
  size_t count_ = 0;
  std::vector<std::unique_ptr<Node[]>> chunks_;
  uint32_t used_ = 1;  // node 0 is the sentinel
  uint32_t freeList_ = kNil;
  uint32_t root_ = kNil;
  uint32_t seed_ = 0x9E3779B9u;
};

// The first entry of `list` of the node zone:net/node itself (point 0)
// whose typeWord holds every bit of `typeWord`, or null.  A word of a type
// bit alone matches that type in any flavor.
OutboundEntry* FindEntry(const OutboundList& list, uint16_t zone, uint16_t net, uint16_t node,
                         uint32_t typeWord);
// The same for exactly this type and flavor: 0x20 finds only a normal
// packet, 0x40020 only a crash packet.
OutboundEntry* FindEntryExact(const OutboundList& list, uint16_t zone, uint16_t net,
                              uint16_t node, uint32_t typeWord);
// The same for a whole address, point included (a point's entries are its
// own, not its node's).
OutboundEntry* FindEntry(const OutboundList& list, const NetAddress& address, uint32_t typeWord);
OutboundEntry* FindEntryExact(const OutboundList& list, const NetAddress& address,
                              uint32_t typeWord);

}  // namespace vnk

#endif  // VNK_OUTBOUND_OUTBOUND_LIST_H_
