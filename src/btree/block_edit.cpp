/*
 * Edits single blocks of the tree and moves entries between neighbours on a level. Single-entry
 * edits shift slots and key bytes in place, while moves and merges gather entries into a sequence,
 * plan its key copies, check the size and only then write. Callers measure first and place
 * afterwards, since placing treats a lack of room as damage. Leaf edits that know their block
 * number also adjust the cursors of the open handles, which all steps reach through the tree's
 * engine. New blocks come from the free chain or the end of the file, and a merge puts the emptied
 * block on that chain.
 */
#include "btree/block_edit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "btree/key_order.h"

namespace vnk::btree {

namespace {

// A block-sized work area; blocks up to 512 bytes need no allocation.
class ScratchBlock {
 public:
  ScratchBlock() = default;
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;
  ~ScratchBlock() { delete[] heap_; }
  uint8_t* Take(int size) {
    if (size <= int(sizeof inline_)) return inline_;
    // The buffer is allocated once and a later call gets the same one back, so one object must not
    // be asked for a larger size the second time. Null means that memory ran out.
    if (heap_ == nullptr) heap_ = new (std::nothrow) uint8_t[size_t(size)];
    return heap_;
  }

 private:
  uint8_t inline_[512];
  uint8_t* heap_ = nullptr;
};

// The entries a block will hold after a move or a merge, gathered from the
// blocks they come from, and the layout of their keys.  Entries taken from
// one source run of a block keep sharing its copy; where two groups meet,
// equal keys share the copy of the group with the higher rank (the block
// that receives them), as long as that copy is long enough.
class EntrySequence {
 public:
  EntrySequence() = default;
  EntrySequence(const EntrySequence&) = delete;
  EntrySequence& operator=(const EntrySequence&) = delete;
  ~EntrySequence() {
    if (entries_ != inline_) delete[] entries_;
  }

  // Room for n entries; blocks up to 512 bytes need no allocation.
  bool Reserve(int n) {
    // Up to kInline entries, entries_ keeps pointing at the inline array and the call succeeds
    // without allocating.
    if (n > kInline) entries_ = new (std::nothrow) Entry[size_t(n)];
    return entries_ != nullptr;
  }

  // Keys are not copied: each entry points into `b`, so `b` must stay unchanged until Write is
  // done. The bytes available at a key reach to the end of its copy, which can be more than the
  // entry's own length when a longer key shares the copy.
  void AddStored(const uint8_t* b, int blockSize, int first, int last, int rank) {
    const bool index = !IsLeaf(b);
    for (int i = first; i <= last; ++i) {
      const int off = KeyOffsetAt(b, i);
      entries_[count_++] = Entry{b + off, KeyLengthAt(b, i), DataRefAt(b, i),
                                 index ? ChildAt(b, i) : 0, rank, off,
                                 CopyEnd(b, blockSize, i) - off, 0};
    }
  }

  void AddSingle(const uint8_t* key, int length, int32_t ref, uint32_t child, int rank) {
    // The source offset of -1 keeps SameSource false for this entry, so it can share a copy only
    // through the key comparison in Plan.
    entries_[count_++] = Entry{key, length, ref, child, rank, -1, length, 0};
  }

  int count() const { return count_; }

  // Decides the runs; returns the used bytes of the resulting block.
  int Plan(const Tree& t, int entryBytes) {
    // Each pass of the outer loop forms one run, j to k - 1, that will read a single key copy. For
    // example, an incoming "abc" that meets a resident "abc" becomes one run of two entries and
    // adds 3 key bytes instead of 6.
    keyBytes_ = 0;
    int j = 0;
    while (j < count_) {
      int owner = j, maxLength = entries_[j].length;
      int k = j + 1;
      while (k < count_) {
        if (SameSource(k - 1, k)) {
          maxLength = std::max(maxLength, entries_[k].length);
          ++k;
          continue;
        }
        // Keys are compared only where the rank changes. Neighbours of one group that had separate
        // copies in their source block keep separate copies.
        if (entries_[k].rank != entries_[k - 1].rank &&
            CompareKeys(t.compare, entries_[k - 1].key, int16_t(entries_[k - 1].length), entries_[k].key,
                      int16_t(entries_[k].length)) == 0) {
          // The whole source run starting at k joins or stays out together, so its longest key is
          // needed before deciding.
          int e = k, joined = entries_[k].length;
          while (e + 1 < count_ && SameSource(e, e + 1)) joined = std::max(joined, entries_[++e].length);
          const int candidate = entries_[k].rank > entries_[owner].rank ? k : owner;
          const int span = std::max(maxLength, joined);
          // The copy of the higher rank must hold the longest key of both sides, because equal
          // keys may differ in length here. If it is too short, the run ends and the next entry
          // starts one with its own copy.
          if (span <= entries_[candidate].avail) {
            owner = candidate;
            maxLength = span;
            k = e + 1;
            continue;
          }
        }
        break;
      }
      for (int i = j; i < k; ++i) entries_[i].run = owner;
      // Only the longest length in use is kept, so a tail of the old copy that no entry reads any
      // more is dropped.
      entries_[owner].span = maxLength;
      keyBytes_ += maxLength;
      j = k;
    }
    return BLOCK_HEADER_BYTES + count_ * entryBytes + keyBytes_;
  }

  // Writes the planned entries into `dst` (after Plan).  The bytes the block
  // used before and no longer uses become zero; others are left as found.
  void Write(uint8_t* dst, int blockSize) const {
    const int entryBytes = EntryBytes(dst);
    // The old count and key area are read before anything is cleared, as they tell which bytes to
    // zero. The entries' keys must not lie in `dst`, or this clearing would destroy them before
    // they are copied.
    const int oldCount = std::max<int>(EntryCount(dst), 0);
    const int oldKeyArea = KeyAreaOffset(dst, blockSize);
    std::memset(dst + BLOCK_HEADER_BYTES, 0, size_t(oldCount * entryBytes));
    std::memset(dst + oldKeyArea, 0, size_t(blockSize - oldKeyArea));
    int pos = blockSize - keyBytes_;
    SetKeyAreaOffset(dst, pos);
    int runOffset = pos;
    for (int i = 0; i < count_; ++i) {
      const Entry& e = entries_[i];
      // A new owner starts a new copy, and the entries after it reuse runOffset. With a block of
      // 512 bytes and key copies of 4 and 6 bytes, the copies start at 502 and 506.
      if (i == 0 || e.run != entries_[i - 1].run) {
        const Entry& owner = entries_[e.run];
        runOffset = pos;
        std::memcpy(dst + pos, owner.key, size_t(owner.span));
        pos += owner.span;
      }
      uint8_t* slot = dst + BLOCK_HEADER_BYTES + i * entryBytes;
      PutI16(slot + ENTRY_KEY_OFFSET, int16_t(runOffset));
      PutI16(slot + ENTRY_KEY_LENGTH, int16_t(e.length));
      PutI32(slot + ENTRY_DATA_REF, e.dataRef);
      if (entryBytes == INDEX_ENTRY_BYTES) PutU32(slot + ENTRY_CHILD_BLOCK, e.child);
    }
    SetEntryCount(dst, count_);
  }

 private:
  struct Entry {
    const uint8_t* key;
    int length;
    int32_t dataRef;
    uint32_t child;
    int rank;       // the group the entry comes from
    int srcOffset;  // keyOffset in its source block; -1 for a single entry
    int avail;      // bytes readable at `key`: the length of its copy
    int span;       // for a run's owner: the length of the run's copy
    int run = 0;    // index of the owner of the entry's run
  };

  bool SameSource(int a, int b) const {
    return entries_[a].rank == entries_[b].rank && entries_[a].srcOffset >= 0 &&
           entries_[a].srcOffset == entries_[b].srcOffset;
  }

  // This equals 2 * MaxEntries(512) + 1, the largest number a merge or move reserves for a
  // 512-byte block: two full blocks and one entry made from a lower pointer.
  static constexpr int kInline = 2 * (512 - BLOCK_HEADER_BYTES) / LEAF_ENTRY_BYTES + 1;
  Entry inline_[kInline];
  Entry* entries_ = inline_;
  int count_ = 0;
  int keyBytes_ = 0;
};

// Ranks of the groups of a sequence: the receiving block's copy wins.
constexpr int kIncoming = 0;
// The entry made from a lower pointer ranks between the two blocks: its copy wins over an incoming
// one but yields to a resident one.
constexpr int kLowerEntry = 1;
constexpr int kResident = 2;

// An upper bound that ignores key bytes. It also covers index blocks, whose entries hold a child
// number besides the fields of a leaf entry.
int MaxEntries(int blockSize) { return (blockSize - BLOCK_HEADER_BYTES) / LEAF_ENTRY_BYTES; }

// The part of NormalizeForEdit that single-entry edits need.
void NormalizeShapeOnly(const Tree& t, uint8_t* b) {
  if (EntryCount(b) <= 0 && RawKeyAreaOffset(b) != t.blockSize) SetKeyAreaOffset(b, t.blockSize);
}

bool PointsInto(const uint8_t* p, const uint8_t* b, int blockSize) {
  return p >= b && p < b + blockSize;
}

// The callback is a plain function pointer and cannot capture, so the values it needs travel
// through `a` and `b`.
void ForEachCursor(const Tree& t, uint32_t n, void (*fn)(IndexHandle*, int, int), int a, int b) {
  for (IndexHandle* h = t.engine->openHandles; h != nullptr; h = h->link)
    if (h->indexFile == t.file && h->cursorState == CURSOR_ON_ENTRY && h->cursorBlock == n)
      fn(h, a, b);
}

// The position must not be negative, since only the upper bound is tested before entry p is read.
// Both callers rule out -1 first.
int ShareIndex(const Tree& t, const InsertItem& item, const uint8_t* b, int p) {
  const int count = std::max<int>(EntryCount(b), 0);
  if (p < count && SharesAt(t, item, b, p)) return p;
  if (p > 0 && p <= count && SharesAt(t, item, b, p - 1)) return p - 1;
  return -1;
}

// Steps 2 to 4 of placing an entry: at position p of the entry array.
int16_t PlaceInArray(const Tree& t, const InsertItem& item, uint8_t* b, int p, int share) {
  const int bs = t.blockSize;
  const int es = EntryBytes(b);
  const int count = std::max<int>(EntryCount(b), 0);
  int keyArea = KeyAreaOffset(b, bs);
  // This check and the room check below come before the first write, so a refused entry leaves the
  // block as it was.
  if (p < 0 || p > count) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_INSERT_INTO_BLOCK);
  if (share == SHARE_UNKNOWN) share = ShareIndex(t, item, b, p);
  const int shared = share >= 0 ? KeyOffsetAt(b, share) : -1;
  const int added = shared < 0 ? item.keyLength : 0;
  if (BLOCK_HEADER_BYTES + (count + 1) * es > keyArea - added)
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_INSERT_INTO_BLOCK);  // the caller measured wrong
  int offset = shared;
  if (shared < 0) {
    // The new key has to end where entry p's copy begins, or at the block's end when it goes last.
    // With copies at 500 and 506 in a 512-byte block, a 4-byte key placed at 1 goes to 502, and
    // bytes 500 to 505 move down to 496.
    const int end = p == count ? bs : KeyOffsetAt(b, p);
    offset = end - item.keyLength;
    std::memmove(b + keyArea - item.keyLength, b + keyArea, size_t(end - keyArea));
    if (item.keyLength > 0) std::memcpy(b + offset, item.key, size_t(item.keyLength));
    keyArea -= item.keyLength;
    // Only the copies of entries before p moved, so only their offsets drop by the key length; in
    // the example, entry 0 goes from 500 to 496.
    for (int i = 0; i < p; ++i) {
      uint8_t* e = EntryAt(b, i);
      PutI16(e + ENTRY_KEY_OFFSET, int16_t(GetI16(e + ENTRY_KEY_OFFSET) - item.keyLength));
    }
  }
  uint8_t* slots = b + BLOCK_HEADER_BYTES;
  // Slots from p on move up by one to open the gap. The ranges overlap, which is why this is a
  // memmove.
  std::memmove(slots + (p + 1) * es, slots + p * es, size_t((count - p) * es));
  uint8_t* e = slots + p * es;
  PutI16(e + ENTRY_KEY_OFFSET, int16_t(offset));
  PutI16(e + ENTRY_KEY_LENGTH, int16_t(item.keyLength));
  PutI32(e + ENTRY_DATA_REF, item.dataRef);
  if (es == INDEX_ENTRY_BYTES) PutU32(e + ENTRY_CHILD_BLOCK, item.childBlock);
  SetEntryCount(b, count + 1);
  SetKeyAreaOffset(b, keyArea);
  return 1;
}

}  // namespace

bool KeyCopy::Assign(const uint8_t* key, int length, int32_t dataRef) {
  uint8_t* dst = inline_;
  if (length > int(sizeof inline_)) {
    delete[] heap_;
    heap_ = new (std::nothrow) uint8_t[size_t(length)];
    if (heap_ == nullptr) return false;
    dst = heap_;
  } else {
    // heap_ must be null for a short key, because key() picks the buffer by that pointer alone. As
    // the old buffer is freed before the copy, `key` must not point into this object.
    delete[] heap_;
    heap_ = nullptr;
  }
  if (length > 0) std::memcpy(dst, key, size_t(length));
  length_ = length;
  dataRef_ = dataRef;
  return true;
}

bool SubtreeMinimum(const Tree& t, uint32_t n, int16_t site, KeyCopy* out) {
  // The number of levels bounds the descent, so lower links that form a loop end in a damage error
  // instead of running forever.
  for (int depth = 0; depth <= t.file->levels; ++depth) {
    uint8_t* bPin = nullptr;
    const uint8_t* b = FetchToRead(t, n, site, &bPin);
    if (b == nullptr) return false;
    if (IsLeaf(b)) {
      if (EntryCount(b) <= 0) {
        ReleaseReadAfterFailure(t, bPin);
        Fail(t, INDEX_ERROR_DAMAGED, site);
        return false;
      }
      // The key is copied while the block is still pinned, because its bytes may be reused after
      // the release.
      if (!out->Assign(KeyAt(b, 0), KeyLengthAt(b, 0), DataRefAt(b, 0))) {
        ReleaseReadAfterFailure(t, bPin);
        Fail(t, INDEX_ERROR_NO_MEMORY, site);
        return false;
      }
      return ReleaseRead(t, bPin, site);
    }
    const uint32_t lower = LowerBlock(b);
    if (!ReleaseRead(t, bPin, site)) return false;
    if (lower == NO_BLOCK) break;  // a free block below an index block
    n = lower;
  }
  Fail(t, INDEX_ERROR_DAMAGED, site);
  return false;
}

bool KeyEqualAt(const Tree& t, const InsertItem& item, const uint8_t* b, int i) {
  // When a prepared search key is present it replaces item.key in the comparison, so the two must
  // describe the same key.
  if (item.search != nullptr) return StoredKeyEquals(t, *item.search, KeyAt(b, i), KeyLengthAt(b, i));
  return KeysEqual(t.compare, item.key, item.keyLength, KeyAt(b, i), KeyLengthAt(b, i));
}

bool SharesAt(const Tree& t, const InsertItem& item, const uint8_t* b, int i) {
  // The length tested is that of the whole copy and not of entry i's key. An item of 5 bytes can
  // share with a 3-byte entry if the copy behind it has 5 bytes.
  return KeyEqualAt(t, item, b, i) &&
         item.keyLength <= CopyEnd(b, t.blockSize, i) - KeyOffsetAt(b, i);
}

int RangeBytes(const uint8_t* b, int blockSize, int first, int last) {
  if (first < 0) first = 0;
  if (first > last) return 0;
  // One subtraction covers all keys of the range because the copies lie in entry order without
  // gaps. For two entries with copies at 502 and 506, the latter ending at 512, it gives two slots
  // plus 10 bytes. A copy shared across an edge of the range counts in full.
  return (last - first + 1) * EntryBytes(b) + CopyEnd(b, blockSize, last) - KeyOffsetAt(b, first);
}

int BlockBytes(const uint8_t* b, int blockSize) {
  // The header is not included here, unlike in UsedBytes.
  return EntryCount(b) > 0 ? RangeBytes(b, blockSize, 0, EntryCount(b) - 1) : 0;
}

int UsedBytes(const uint8_t* b, int blockSize) {
  return BLOCK_HEADER_BYTES + std::max<int>(EntryCount(b), 0) * EntryBytes(b) + blockSize -
         KeyAreaOffset(b, blockSize);
}

bool Fits(const Tree& t, const InsertItem& item, const uint8_t* b, int p, int first, int last) {
  const int es = EntryBytes(b);
  int need = es + item.keyLength;
  // Measures as if the block held only first..last, so a key copy saves bytes only if the
  // neighbour offering it lies inside that range. At p = last + 1 only entry last can share, and
  // at p = first only entry first.
  if (first <= last && first <= p && p <= last + 1 &&
      ((p > first && SharesAt(t, item, b, p - 1)) || (p <= last && SharesAt(t, item, b, p))))
    need = es;
  return t.blockSize - BLOCK_HEADER_BYTES - RangeBytes(b, t.blockSize, first, last) >= need;
}

int DoesNotFit(const Tree& t, const InsertItem& item, const uint8_t* b, int p) {
  int share = SHARE_UNKNOWN;
  return DoesNotFit(t, item, b, p, &share);
}

int DoesNotFit(const Tree& t, const InsertItem& item, const uint8_t* b, int p, int* share) {
  *share = SHARE_UNKNOWN;
  const int count = EntryCount(b);
  // With no entries in a leaf, or not even a lower pointer in an index block (count -1), the
  // answer is that it fits, without measuring.
  if (IsLeaf(b) ? count <= 0 : count < 0) return 0;
  if (!IsLeaf(b) && p < 0) {
    // Going in front of the lower pointer stores an entry for the old lower child, so that child's
    // smallest key is measured instead of the item's.
    KeyCopy m;
    if (!SubtreeMinimum(t, LowerBlock(b), INDEX_SITE_SUBTREE_MINIMUM, &m)) return -1;
    return Fits(t, m.AsItem(LowerBlock(b)), b, 0, 0, count - 1) ? 0 : 1;
  }
  // Fits over the whole block, with the shared copy as PlaceEntry finds it.
  if (p < 0 || p > count) return Fits(t, item, b, p, 0, count - 1) ? 0 : 1;
  *share = ShareIndex(t, item, b, p);
  // This is the same sum as in Fits, but it reuses the result of ShareIndex so that the keys are
  // not compared a second time.
  const int need = EntryBytes(b) + (*share >= 0 ? 0 : item.keyLength);
  return t.blockSize - BLOCK_HEADER_BYTES - RangeBytes(b, t.blockSize, 0, count - 1) >= need ? 0 : 1;
}

int16_t PlaceEntry(const Tree& t, const InsertItem& item, uint8_t* b, int p, int share) {
  NormalizeShapeOnly(t, b);
  if (PointsInto(item.key, b, t.blockSize)) {  // never expected; keep the bytes safe
    KeyCopy copy;
    if (!copy.Assign(item.key, item.keyLength, item.dataRef))
      return Fail(t, INDEX_ERROR_NO_MEMORY, INDEX_SITE_INSERT_INTO_BLOCK);
    InsertItem moved = item;
    moved.key = copy.key();
    return PlaceEntry(t, moved, b, p, share);
  }
  if (!IsLeaf(b) && p < 0) {
    // A count of -1 means that the block has no lower pointer yet. The item's child takes that
    // place and no entry is needed.
    if (EntryCount(b) < 0) {
      SetLowerBlock(b, item.childBlock);
      SetEntryCount(b, 0);
      return 1;
    }
    KeyCopy m;
    if (!SubtreeMinimum(t, LowerBlock(b), INDEX_SITE_LOWER_TO_ENTRY, &m)) return INDEX_FAIL;
    // The old lower pointer gets its entry before it is overwritten, so a failure here leaves the
    // pointer in place. The caller's `share` is not passed on, as it was not found for this key.
    if (PlaceInArray(t, m.AsItem(LowerBlock(b)), b, 0, SHARE_UNKNOWN) != 1) return INDEX_FAIL;
    SetLowerBlock(b, item.childBlock);
    return 1;
  }
  return PlaceInArray(t, item, b, p, share);
}

int16_t PlaceEntryAt(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
                     int share) {
  if (PlaceEntry(t, item, b, p, share) != 1) return INDEX_FAIL;
  // A cursor at or behind p moves up one to stay on its entry: after an insert at 2, a cursor on 2
  // stands on 3.
  if (IsLeaf(b))
    ForEachCursor(t, n, [](IndexHandle* h, int p, int) {
      if (h->cursorIndex >= p) ++h->cursorIndex;
    }, p, 0);
  return 1;
}

void RemoveBlockEntry(const Tree& t, uint8_t* b, int p) {
  NormalizeShapeOnly(t, b);
  const int bs = t.blockSize;
  int count = EntryCount(b);
  if (!IsLeaf(b) && p < 0) {
    // With no entries, dropping the lower pointer leaves nothing, which the count -1 records.
    // Otherwise entry 0's child becomes the lower pointer and entry 0 is removed below like any
    // other.
    if (count == 0) {
      SetEntryCount(b, -1);
      return;
    }
    if (count > 0) SetLowerBlock(b, ChildAt(b, 0));
    p = 0;
  }
  if (count <= 0 || p < 0 || p >= count) return;
  const int es = EntryBytes(b);
  const int off = KeyOffsetAt(b, p);
  int runEnd = p;  // last entry of p's run
  while (runEnd + 1 < count && KeyOffsetAt(b, runEnd + 1) == off) ++runEnd;
  // If keys of 5 and 3 bytes share a copy of 5 and the longer one goes, keep is 3 and 2 bytes are
  // freed. If an equally long key remains, nothing is freed and the key area stays put.
  int keep = 0;    // bytes of the copy that the run's other entries still read
  for (int i = p - 1; i >= 0 && KeyOffsetAt(b, i) == off; --i) keep = std::max(keep, KeyLengthAt(b, i));
  for (int i = p + 1; i <= runEnd; ++i) keep = std::max(keep, KeyLengthAt(b, i));
  const int freed = CopyEnd(b, bs, p) - off - keep;
  uint8_t* slots = b + BLOCK_HEADER_BYTES;
  std::memmove(slots + p * es, slots + (p + 1) * es, size_t((count - p - 1) * es));
  std::memset(slots + (count - 1) * es, 0, size_t(es));
  --count;
  SetEntryCount(b, count);
  if (freed > 0) {
    const int keyArea = RawKeyAreaOffset(b);
    // The kept start of the copy and all copies before it slide up over the freed bytes, which
    // leaves the key area without a gap. In the example, a copy at 507 moves to 509 and still ends
    // at 512.
    std::memmove(b + keyArea + freed, b + keyArea, size_t(off + keep - keyArea));
    std::memset(b + keyArea, 0, size_t(freed));
    SetKeyAreaOffset(b, keyArea + freed);
    // After the removal, the run's last entry stands at runEnd - 1. Later entries have their
    // copies behind the freed bytes and keep their offsets.
    for (int i = 0; i < runEnd; ++i) {  // entries up to the run's end, renumbered
      uint8_t* e = EntryAt(b, i);
      PutI16(e + ENTRY_KEY_OFFSET, int16_t(GetI16(e + ENTRY_KEY_OFFSET) + freed));
    }
  }
  if (count == 0) SetKeyAreaOffset(b, bs);
}

void RemoveBlockEntryAt(const Tree& t, uint32_t n, uint8_t* b, int p) {
  // The old count is needed to tell whether the removed entry was the last one, as
  // RemoveBlockEntry lowers it.
  const int before = EntryCount(b);
  RemoveBlockEntry(t, b, p);
  if (!IsLeaf(b)) return;
  const uint32_t next = NextBlock(b);
  for (IndexHandle* h = t.engine->openHandles; h != nullptr; h = h->link) {
    if (h->indexFile != t.file || h->cursorState != CURSOR_ON_ENTRY || h->cursorBlock != n)
      continue;
    // Behind the last entry, the follower is the first entry of the next leaf, or the position
    // after the end if there is no next leaf. For any other p, the follower slides into slot p, so
    // a cursor on p needs no change.
    if (h->cursorIndex == p && p == before - 1) {
      if (next == NO_BLOCK) {
        SetCursor(h, CURSOR_AFTER_LAST, 0, -1);
      } else {
        h->cursorBlock = next;
        h->cursorIndex = 0;
      }
    } else if (h->cursorIndex > p) {
      --h->cursorIndex;
    }
  }
}

bool NormalizeForEdit(const Tree& t, uint8_t* b, int* q) {
  // The mark set at the end lets later edits skip the scan of an index block already checked.
  if (BlockShaped(b)) return false;
  bool changed = false;
  if (EntryCount(b) <= 0 && RawKeyAreaOffset(b) != t.blockSize) {
    SetKeyAreaOffset(b, t.blockSize);
    changed = true;
  }
  if (IsLeaf(b) || IsFree(b)) return changed;
  // The index stays where it is after a removal, because the next entry has moved into slot i.
  for (int i = 0; i < EntryCount(b);) {
    if (ChildAt(b, i) == PointerAt(b, i - 1)) {
      RemoveBlockEntry(t, b, i);
      // If q is 3 and entry 1 is dropped, q becomes 2. It can fall to -1, the lower pointer, when
      // entry 0 was the one held.
      if (q != nullptr && i <= *q) --*q;
      changed = true;
    } else {
      ++i;
    }
  }
  MarkBlockShaped(b);
  return changed;
}

uint8_t* AllocateBlock(const Tree& t, uint32_t* number) {
  IndexFile* f = t.file;
  if (f->freeList != NO_BLOCK) {
    const uint32_t n = f->freeList;
    uint8_t* b = Fetch(t, n, INDEX_SITE_ALLOCATE_BLOCK);
    if (b == nullptr) return nullptr;
    if (!IsFree(b)) {  // the free chain leads into the tree
      ReleaseAfterFailure(t, b, false);
      Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_ALLOCATE_BLOCK);
      return nullptr;
    }
    // The free chain runs through the previous-block link, where FreeBlock stores the old head.
    f->freeList = PrevBlock(b);
    *number = n;
    return b;
  }
  // The highest number that can be given out is 0xFFFFFFFE; this stops the addition below before
  // it goes past that.
  if (f->highestBlock >= 0xFFFFFFFEu) {
    Fail(t, INDEX_ERROR_NEW_BLOCK, INDEX_SITE_ALLOCATE_BLOCK);
    return nullptr;
  }
  const uint32_t n = f->highestBlock + 1;
  uint8_t* b = t.pool->NewBlock(f->poolFile, n);
  if (b == nullptr) {
    Fail(t, INDEX_ERROR_NEW_BLOCK, INDEX_SITE_ALLOCATE_BLOCK);
    return nullptr;
  }
  f->highestBlock = n;
  // Written to the file access at once, so that the file it keeps never
  // has a hole; the file itself gets it with the next flush, as the blocks
  // that will fill it.
  if (t.pool->ReleaseBlock(f->poolFile, b, RELEASE_WRITE_THROUGH) != 1) {
    Fail(t, INDEX_ERROR_RELEASE_CHANGED, INDEX_SITE_ALLOCATE_BLOCK);
    return nullptr;
  }
  // The write gave up the pin, so the block is fetched again to return it pinned, as a block from
  // the free chain is.
  b = Fetch(t, n, INDEX_SITE_ALLOCATE_BLOCK);
  if (b != nullptr) *number = n;
  return b;
}

int16_t FreeBlock(const Tree& t, uint32_t n, uint8_t* b) {
  IndexFile* f = t.file;
  const uint32_t prev = PrevBlock(b), next = NextBlock(b);
  if (prev != NO_BLOCK) {
    uint8_t* p = Fetch(t, prev, INDEX_SITE_SET_NEXT);
    if (p == nullptr) return INDEX_FAIL;
    // The neighbour must point back at n before its link is changed, otherwise two parts of the
    // level that do not belong together would be joined.
    if (IsFree(p) || NextBlock(p) != n) {
      ReleaseAfterFailure(t, p, false);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_SET_NEXT);
    }
    SetNextBlock(p, next);
    if (!ReleaseChanged(t, p, INDEX_SITE_SET_NEXT)) return INDEX_FAIL;
  }
  if (next != NO_BLOCK) {
    uint8_t* x = Fetch(t, next, INDEX_SITE_SET_PREV);
    if (x == nullptr) return INDEX_FAIL;
    if (IsFree(x) || PrevBlock(x) != n) {
      ReleaseAfterFailure(t, x, false);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_SET_PREV);
    }
    SetPrevBlock(x, prev);
    if (!ReleaseChanged(t, x, INDEX_SITE_SET_PREV)) return INDEX_FAIL;
  }
  // The file's first and last leaf must follow when an end of the leaf level goes. With neither
  // neighbour, both become NO_BLOCK.
  if (IsLeaf(b)) {
    if (prev == NO_BLOCK) f->firstLeaf = next;
    if (next == NO_BLOCK) f->lastLeaf = prev;
  }
  SetPrevBlock(b, f->freeList);
  SetLowerBlock(b, NO_BLOCK);
  f->freeList = n;
  return 1;
}

int16_t NewSibling(const Tree& t, uint32_t n, uint8_t* b, uint32_t* newNumber) {
  uint32_t s = 0;
  uint8_t* sb = AllocateBlock(t, &s);
  if (sb == nullptr) return INDEX_FAIL;
  const uint32_t next = NextBlock(b);
  const bool leaf = IsLeaf(b);
  // An index sibling starts with the entry count -1, so its lower pointer counts as not set and
  // MoveToRight makes no entry from it.
  if (leaf)
    WriteLeafHeader(sb, t.blockSize, n, next);
  else
    WriteIndexHeader(sb, t.blockSize, LowerBlock(b), n, next, -1);
  if (!ReleaseChanged(t, sb, INDEX_SITE_INSERT_INTO_BLOCK)) return INDEX_FAIL;
  if (next != NO_BLOCK) {
    uint8_t* x = Fetch(t, next, INDEX_SITE_SET_PREV);
    if (x == nullptr) return INDEX_FAIL;
    SetPrevBlock(x, s);
    if (!ReleaseChanged(t, x, INDEX_SITE_SET_PREV)) return INDEX_FAIL;
  } else if (leaf) {
    t.file->lastLeaf = s;
  }
  // Block n is linked to the new block last, after the steps that can fail. The caller holds `b`
  // pinned and must release it as changed.
  SetNextBlock(b, s);
  *newNumber = s;
  return 1;
}

int16_t MoveToRight(const Tree& t, uint32_t n, int k) {
  if (k <= 0) return 1;
  const int bs = t.blockSize;
  uint8_t* b = Fetch(t, n, INDEX_SITE_MOVE_RIGHT);
  if (b == nullptr) return INDEX_FAIL;
  const uint32_t right = NextBlock(b);
  uint8_t* r = right != NO_BLOCK && right != n ? Fetch(t, right, INDEX_SITE_MOVE_RIGHT) : nullptr;
  if (r == nullptr) {
    ReleaseAfterFailure(t, b, false);
    if (right == NO_BLOCK || right == n) Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_MOVE_RIGHT);
    return INDEX_FAIL;
  }
  const bool leaf = IsLeaf(b);
  const int count = EntryCount(b);
  // Releases both blocks unchanged. The code 0 means that the error has already been recorded, so
  // it is not overwritten.
  auto fail = [&](int16_t code) {
    ReleaseAfterFailure(t, r, false);
    ReleaseAfterFailure(t, b, false);
    return code == 0 ? int16_t(INDEX_FAIL) : Fail(t, code, INDEX_SITE_MOVE_RIGHT);
  };
  if (IsFree(r) || IsLeaf(r) != leaf || PrevBlock(r) != n || count < k)
    return fail(INDEX_ERROR_DAMAGED);
  const int rightCount = EntryCount(r);
  KeyCopy lowerEntry;
  // The right block's lower pointer loses its place to a child from the left, so it needs an entry
  // with its subtree's smallest key. At count -1 there is no such pointer.
  if (!leaf && rightCount >= 0 &&
      !SubtreeMinimum(t, LowerBlock(r), INDEX_SITE_LOWER_TO_ENTRY, &lowerEntry))
    return fail(0);
  ScratchBlock rightCopy, leftCopy;
  uint8_t* rc = rightCopy.Take(bs);
  uint8_t* lc = leftCopy.Take(bs);
  EntrySequence into, rest;
  if (rc == nullptr || lc == nullptr || !into.Reserve(2 * MaxEntries(bs) + 1) ||
      !rest.Reserve(MaxEntries(bs)))
    return fail(INDEX_ERROR_NO_MEMORY);
  // Both blocks are rewritten from entries that point at key bytes in them, so those entries must
  // refer to copies.
  std::memcpy(rc, r, size_t(bs));
  std::memcpy(lc, b, size_t(bs));
  const int keep = count - k;  // entries that stay in block n
  uint32_t newLower = 0;
  if (leaf) {
    into.AddStored(lc, bs, keep, count - 1, kIncoming);
  } else {
    // With 5 entries and k = 2, keep is 3: entry 3 gives its child as the new lower pointer, entry
    // 4 moves as it is, and the old lower pointer's entry follows. The dropped key can be found
    // again with SubtreeMinimum.
    newLower = ChildAt(lc, keep);  // its key is dropped
    into.AddStored(lc, bs, keep + 1, count - 1, kIncoming);
    if (rightCount >= 0)
      into.AddSingle(lowerEntry.key(), lowerEntry.length(), lowerEntry.dataRef(), LowerBlock(rc),
                     kLowerEntry);
  }
  if (rightCount > 0) into.AddStored(rc, bs, 0, rightCount - 1, kResident);
  // Nothing has been written yet, so entries that would not fit leave both blocks as they were.
  if (into.Plan(t, EntryBytes(r)) > bs) return fail(INDEX_ERROR_DAMAGED);
  rest.AddStored(lc, bs, 0, keep - 1, kResident);
  rest.Plan(t, EntryBytes(b));
  into.Write(r, bs);
  if (!leaf) SetLowerBlock(r, newLower);
  rest.Write(b, bs);
  if (leaf) {
    for (IndexHandle* h = t.engine->openHandles; h != nullptr; h = h->link) {
      if (h->indexFile != t.file || h->cursorState != CURSOR_ON_ENTRY) continue;
      // Cursors already in the right block make room for the k new entries. One on index 4 of the
      // left block with keep 3 lands on index 1 of the right. The else keeps a cursor that was
      // just moved from being shifted again.
      if (h->cursorBlock == right) {
        h->cursorIndex = int16_t(h->cursorIndex + k);
      } else if (h->cursorBlock == n && h->cursorIndex >= keep) {
        h->cursorBlock = right;
        h->cursorIndex = int16_t(h->cursorIndex - keep);
      }
    }
  }
  // If the right block cannot be released, the left one is still given back as changed, because
  // its entries have already been taken out.
  const bool rightOk = ReleaseChanged(t, r, INDEX_SITE_MOVE_RIGHT);
  const bool leftOk = rightOk ? ReleaseChanged(t, b, INDEX_SITE_MOVE_RIGHT)
                              : (ReleaseAfterFailure(t, b, true), false);
  return rightOk && leftOk ? 1 : INDEX_FAIL;
}

namespace {

// The sequence of entries that merging block b into its left neighbour a
// gives; `lowerEntry` holds the entry for b's lower pointer (index blocks).
bool GatherMerge(const Tree& t, const uint8_t* a, const uint8_t* b, const KeyCopy& lowerEntry,
                 EntrySequence* seq) {
  const int bs = t.blockSize;
  // The sequence only points at the bytes of both blocks and of lowerEntry, so all three must
  // outlive it. The order is that of the keys: a's entries, b's lower pointer, b's entries.
  if (!seq->Reserve(2 * MaxEntries(bs) + 1)) return false;
  if (EntryCount(a) > 0) seq->AddStored(a, bs, 0, EntryCount(a) - 1, kResident);
  if (!IsLeaf(b))
    seq->AddSingle(lowerEntry.key(), lowerEntry.length(), lowerEntry.dataRef(), LowerBlock(b),
                   kLowerEntry);
  if (EntryCount(b) > 0) seq->AddStored(b, bs, 0, EntryCount(b) - 1, kIncoming);
  return true;
}

}  // namespace

int CombinedSize(const Tree& t, uint32_t an, uint32_t bn) {
  uint8_t* a = Fetch(t, an, INDEX_SITE_MEASURE_MERGE);
  if (a == nullptr) return -1;
  uint8_t* b = Fetch(t, bn, INDEX_SITE_MEASURE_MERGE);
  if (b == nullptr) {
    ReleaseAfterFailure(t, a, false);
    return -1;
  }
  KeyCopy lowerEntry;
  // The size stays -1 unless planning was reached, so one test below handles both kinds of
  // failure.
  int size = -1;
  EntrySequence seq;
  if (!IsLeaf(b) && !SubtreeMinimum(t, LowerBlock(b), INDEX_SITE_MEASURE_MERGE, &lowerEntry)) {
    // reported by SubtreeMinimum
  } else if (!GatherMerge(t, a, b, lowerEntry, &seq)) {
    Fail(t, INDEX_ERROR_NO_MEMORY, INDEX_SITE_MEASURE_MERGE);
  } else {
    // Only the plan is made and neither block is written. The sum includes the header, so it can
    // be compared directly with the block size.
    size = seq.Plan(t, EntryBytes(a));
  }
  if (size < 0) {
    ReleaseAfterFailure(t, b, false);
    ReleaseAfterFailure(t, a, false);
    return -1;
  }
  // The left block is released even when releasing the right one failed, so no pin is left behind.
  const bool ok = ReleaseClean(t, b, INDEX_SITE_MEASURE_MERGE);
  if (!ReleaseClean(t, a, INDEX_SITE_MEASURE_MERGE) || !ok) return -1;
  return size;
}

int16_t MergeIntoLeft(const Tree& t, uint32_t n) {
  const int bs = t.blockSize;
  uint8_t* b = Fetch(t, n, INDEX_SITE_MERGE_BLOCK);
  if (b == nullptr) return INDEX_FAIL;
  const uint32_t left = PrevBlock(b);
  uint8_t* a = left != NO_BLOCK && left != n ? Fetch(t, left, INDEX_SITE_MERGE_MOVE) : nullptr;
  if (a == nullptr) {
    ReleaseAfterFailure(t, b, false);
    if (left == NO_BLOCK || left == n) Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_MERGE_MOVE);
    return INDEX_FAIL;
  }
  auto fail = [&](int16_t code) {
    ReleaseAfterFailure(t, a, false);
    ReleaseAfterFailure(t, b, false);
    return code == 0 ? int16_t(INDEX_FAIL) : Fail(t, code, INDEX_SITE_MERGE_MOVE);
  };
  const bool leaf = IsLeaf(b);
  if (IsFree(a) || IsFree(b) || IsLeaf(a) != leaf || NextBlock(a) != n)
    return fail(INDEX_ERROR_DAMAGED);
  KeyCopy lowerEntry;
  if (!leaf && !SubtreeMinimum(t, LowerBlock(b), INDEX_SITE_LOWER_TO_ENTRY, &lowerEntry))
    return fail(0);
  // Only the left block needs a copy. Block n is read during the write but changed later, in
  // FreeBlock.
  ScratchBlock leftCopy;
  uint8_t* ac = leftCopy.Take(bs);
  EntrySequence seq;
  if (ac == nullptr) return fail(INDEX_ERROR_NO_MEMORY);
  std::memcpy(ac, a, size_t(bs));
  if (!GatherMerge(t, ac, b, lowerEntry, &seq)) return fail(INDEX_ERROR_NO_MEMORY);
  if (seq.Plan(t, EntryBytes(a)) > bs) return fail(INDEX_ERROR_DAMAGED);
  // Taken before Write replaces the count, since the cursors are shifted by the old one: with 4
  // entries on the left, a cursor on index 2 of block n goes to index 6.
  const int leftCount = std::max<int>(EntryCount(a), 0);
  seq.Write(a, bs);
  if (leaf) {
    for (IndexHandle* h = t.engine->openHandles; h != nullptr; h = h->link) {
      if (h->indexFile == t.file && h->cursorState == CURSOR_ON_ENTRY && h->cursorBlock == n) {
        h->cursorBlock = left;
        h->cursorIndex = int16_t(h->cursorIndex + leftCount);
      }
    }
  }
  // Freeing comes after the entries are in the left block, as it clears n's lower pointer. It
  // fetches the left block again, still pinned here, to set its next link.
  if (FreeBlock(t, n, b) != 1) {
    ReleaseAfterFailure(t, a, true);
    ReleaseAfterFailure(t, b, true);
    return INDEX_FAIL;
  }
  const bool leftOk = ReleaseChanged(t, a, INDEX_SITE_MERGE_MOVE);
  if (!leftOk) {
    ReleaseAfterFailure(t, b, true);
    return INDEX_FAIL;
  }
  return ReleaseChanged(t, b, INDEX_SITE_MERGE_BLOCK) ? 1 : INDEX_FAIL;
}

}  // namespace vnk::btree
