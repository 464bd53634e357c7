// The outbound list: every entry of the outbound shown, in display order.
//
// A doubly linked list of entries that live in its arena
// (outbound/entry_arena.h) until it is cleared.  Entries are put in by key
// (InsertSorted: zone, net, node, point, type, ascending, stable among
// equal keys; SortKey in outbound/outbound_entry.h) or behind a given entry
// (the lines of an attach list or request follow their list).  Code walks
// it from front() along `next`.
//
// The order rule is that of a walk from the front: a new entry goes in front
// of the first entry whose key is greater than its own, or at the end.  Once
// listed entries stand behind their lists the keys are no longer monotone
// (a crash list, its files, a normal list, its files: keys 2, 4, 2, 4), and
// the walk's answer is still what InsertSorted gives.  A batch goes in as
// the same insertions one after another would put it (InsertSortedAll), in
// one pass: the first entry greater than a key is the first whose running
// greatest key (over the list from the front) is greater, and that running
// greatest key only grows, so the batch sorted by key merges into the list.
#ifndef VNK_OUTBOUND_OUTBOUND_LIST_H_
#define VNK_OUTBOUND_OUTBOUND_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "outbound/entry_arena.h"
#include "outbound/outbound_entry.h"

namespace vnk {

class OutboundList {
 public:
  OutboundList() = default;
  OutboundList(const OutboundList&) = delete;
  OutboundList& operator=(const OutboundList&) = delete;

  OutboundEntry* front() const { return head_; }
  OutboundEntry* back() const { return tail_; }
  bool empty() const { return head_ == nullptr; }
  size_t size() const { return count_; }

  // A new entry named `name` (copied), in this list's memory but not yet in
  // the list.
  OutboundEntry* NewEntry(std::string_view name = std::string_view());
  // The memory the entries and their texts live in; a scan fills arenas of
  // the list's pool on its threads and adopts them into it.
  EntryArena& arena() { return arena_; }
  BlockPool& pool() { return pool_; }

  // Puts the entry (address and typeWord set) in front of the first entry
  // whose key is greater than its own, or at the end, walking from the
  // front; returns the entry.  For one entry now and then: a batch goes in
  // with InsertSortedAll.  REQUIRES: the entry has no parent (listed
  // entries go in with InsertBehind).
  OutboundEntry* InsertSorted(OutboundEntry* entry);
  // Puts the entries in as InsertSorted would one after another, in the
  // order given, and empties the vector: a stable sort of the batch by key
  // and one pass over the list.
  void InsertSortedAll(std::vector<OutboundEntry*>* entries);
  // Puts the entries into an empty list as they are given: in the order
  // InsertSortedAll would give them.  A scan sorts its files itself.
  // REQUIRES: the list is empty.
  void AppendInOrder(const std::vector<OutboundEntry*>& entries);
  // Puts the entries first..last (`count` of them, linked to each other by
  // next and prev, each naming `after` as its parent) directly behind
  // `after`, in their order: the lines of a list, read apart.
  void InsertListedBehind(OutboundEntry* after, OutboundEntry* first, OutboundEntry* last,
                          size_t count);
  // Puts the entry directly behind `after`, which must be in this list;
  // returns the entry.  REQUIRES: the entry's parent, when it has one, is
  // `after` or stands before it in this list.
  OutboundEntry* InsertBehind(OutboundEntry* after, OutboundEntry* entry);
  // Takes the entry out.  Listed entries that name it as their parent stay
  // in the list and get parent null.  Its memory stays until Clear.
  void Unlink(OutboundEntry* entry);
  // Takes every entry out and gives their memory back.  REQUIRES: nothing
  // (no row of a view) points at them any more.
  void Clear();

  // Changes an entry's address or type word in place; its place in the
  // list stays.
  void SetAddress(OutboundEntry* entry, const NetAddress& address) { entry->address = address; }
  void SetTypeWord(OutboundEntry* entry, uint32_t typeWord) { entry->typeWord = typeWord; }
  // Gives an entry a new name or point directory (copied into the list's
  // memory): after a rename or a move.
  void SetName(OutboundEntry* entry, std::string_view name) { entry->name = arena_.Copy(name); }
  void SetPointDir(OutboundEntry* entry, std::string_view dir) {
    entry->pointDir = arena_.Copy(dir);
  }

  // Checks the links (tests): each entry's prev is the one before it, the
  // last is back(), the count is size(), and each list's count of listed
  // entries is the number of entries naming it.  True when sound.
  bool CheckLinks() const;

 private:
  void LinkBefore(OutboundEntry* at, OutboundEntry* e);
  void LinkAfter(OutboundEntry* at, OutboundEntry* e);

  OutboundEntry* head_ = nullptr;
  OutboundEntry* tail_ = nullptr;
  size_t count_ = 0;
  BlockPool pool_;
  EntryArena arena_{&pool_};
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
