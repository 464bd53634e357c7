// Changing one block, or moving entries between a block and its neighbour on
// the same level, while keeping the layout of btree/format.h (entries in
// order, key bytes contiguous in entry order, equal neighbouring keys
// sharing one copy) and keeping every open cursor on its entry.  Also the
// byte accounting that decides whether an entry fits, and the allocation
// and freeing of blocks.
//
// Blocks are reached through Fetch and given back with ReleaseChanged or
// ReleaseClean (btree/engine.h).  A step gets and releases the blocks it
// reads itself, except a block handed to it already pinned.  Steps that
// fail return -1 (or null) with IndexErrorCode and IndexErrorSite set.
#ifndef VNK_BTREE_BLOCK_EDIT_H_
#define VNK_BTREE_BLOCK_EDIT_H_

#include <cstdint>

#include "btree/engine.h"

namespace vnk::btree {

// An entry on its way into a block.  `key` is not owned and must not point
// into the block the entry goes to.
struct InsertItem {
  const uint8_t* key = nullptr;
  int keyLength = 0;
  int32_t dataRef = 0;
  int allowEqualKeys = 1;
  uint32_t childBlock = 0;  // index blocks: the child the entry points to
  const SearchKey* search = nullptr;  // (key, dataRef) made ready for searches, or null
};

// A key with its reference copied out of a block (the blocks it came from
// may be reused once released).  Keys up to 512 bytes need no allocation.
class KeyCopy {
 public:
  KeyCopy() = default;
  KeyCopy(const KeyCopy&) = delete;
  KeyCopy& operator=(const KeyCopy&) = delete;
  ~KeyCopy() { delete[] heap_; }

  // false when memory runs out.
  bool Assign(const uint8_t* key, int length, int32_t dataRef);
  const uint8_t* key() const { return heap_ != nullptr ? heap_ : inline_; }
  int length() const { return length_; }
  int32_t dataRef() const { return dataRef_; }
  InsertItem AsItem(uint32_t child) const { return InsertItem{key(), length_, dataRef_, 1, child}; }

 private:
  uint8_t inline_[512];
  uint8_t* heap_ = nullptr;
  int length_ = 0;
  int32_t dataRef_ = 0;
};

// The first entry of the leftmost leaf below block n, found by following
// lowerBlock links.  Read failures are reported at `site`.
bool SubtreeMinimum(const Tree& t, uint32_t n, int16_t site, KeyCopy* out);

// Compare an item's key with entry i's, by the handle's order only.
bool KeyEqualAt(const Tree& t, const InsertItem& item, const uint8_t* b, int i);
// Whether the item, placed beside entry i, shares that entry's key copy:
// the keys are equal and the copy is long enough for the item's key.
bool SharesAt(const Tree& t, const InsertItem& item, const uint8_t* b, int i);

// Byte measures.  RangeBytes counts the entries first..last and the key
// bytes from first's key to the end of last's copy.
int RangeBytes(const uint8_t* b, int blockSize, int first, int last);
int BlockBytes(const uint8_t* b, int blockSize);
int UsedBytes(const uint8_t* b, int blockSize);

// Whether the item fits at position p beside entries first..last.
bool Fits(const Tree& t, const InsertItem& item, const uint8_t* b, int p, int first, int last);
// 1 when the item does not fit into block b at p, 0 when it does, -1 on a
// read failure (p = -1 in an index block measures the old lower pointer's
// entry, which is what gets stored).
int DoesNotFit(const Tree& t, const InsertItem& item, const uint8_t* b, int p);
// The entry whose key copy the item, placed at p, would share (p's, else
// p - 1's), or -1; SHARE_UNKNOWN where it is yet to be looked at.
inline constexpr int SHARE_UNKNOWN = -2;
// DoesNotFit, which also gives in *share what PlaceEntry will find (while
// the block does not change in between), or SHARE_UNKNOWN.
int DoesNotFit(const Tree& t, const InsertItem& item, const uint8_t* b, int p, int* share);

// Places the item at position p (-1 in an index block: the item's child
// becomes lowerBlock and the old lower pointer gets an entry).  The caller
// has made sure it fits.  PlaceEntryAt also moves the cursors in the leaf.
int16_t PlaceEntry(const Tree& t, const InsertItem& item, uint8_t* b, int p,
                   int share = SHARE_UNKNOWN);
int16_t PlaceEntryAt(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
                     int share = SHARE_UNKNOWN);
// Removes entry p (-1 in an index block: entry 0's child becomes
// lowerBlock; with no entry left entryCount becomes -1).  Key bytes that no
// other entry reads are given up.  RemoveBlockEntryAt moves the cursors: one
// on the removed entry ends on the entry that followed it.
void RemoveBlockEntry(const Tree& t, uint8_t* b, int p);
void RemoveBlockEntryAt(const Tree& t, uint32_t n, uint8_t* b, int p);

// Brings a block that other software left in an equivalent shape into the
// one the edits expect: keyAreaOffset blockSize when it holds no entry, and
// no index entry that points at the same child as the pointer before it.
// A position the caller holds in `q` (may be null) is corrected for the
// entries dropped.  Returns whether the block changed.
bool NormalizeForEdit(const Tree& t, uint8_t* b, int* q);

// A pinned block from the free chain or appended to the file (site 23).  An
// appended block is written as zeros to the file access at once and reaches
// the file with the next flush.
uint8_t* AllocateBlock(const Tree& t, uint32_t* number);
// Unlinks block n from its level and puts it on the free chain.  The
// caller releases it as changed.
int16_t FreeBlock(const Tree& t, uint32_t n, uint8_t* b);
// A new empty block to the right of block n, of the same kind.
int16_t NewSibling(const Tree& t, uint32_t n, uint8_t* b, uint32_t* newNumber);
// Moves the last k entries of block n to the front of its right neighbour.
int16_t MoveToRight(const Tree& t, uint32_t n, int k);
// Moves all entries of block n to the end of its left neighbour and frees n.
int16_t MergeIntoLeft(const Tree& t, uint32_t n);
// The used bytes of the block that merging b into its left neighbour a
// would give (site 45); -1 on failure.
int CombinedSize(const Tree& t, uint32_t a, uint32_t b);

}  // namespace vnk::btree

#endif  // VNK_BTREE_BLOCK_EDIT_H_
