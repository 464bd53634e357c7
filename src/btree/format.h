// The index file format.  This header is the one place where it is
// written down; the encoder and the decoder use the constants below.
//
// All integers are little-endian; signed values are two's complement.
//
// The file is an array of blocks of `blockSize` bytes (28 to 32767).  Block n
// occupies bytes n*blockSize .. (n+1)*blockSize-1.  Block 0 is the control
// block, blocks 1 and up are leaf, index or free blocks.  A block number is
// an unsigned 32-bit value; 0 never names a data block and means "none" in
// every link field.  The file is exactly (highestBlock+1)*blockSize bytes
// long: new blocks are appended (as zeros, at once) and never leave holes.
//
// Control block (block 0)
//
//   OFFSET WIDTH FIELD          MEANING
//   0      2 s   blockSize      size of every block, in bytes
//   2      4     rootBlock      root block; 0 when the index is empty
//   6      4     highestBlock   number of the last block of the file
//   10     4     firstLeaf      leftmost leaf; 0 when empty
//   14     4     lastLeaf       rightmost leaf; 0 when empty
//   18     4     freeList       head of the free chain; 0 when none
//   22     2 s   levels         0 when empty, 1 when the root is a leaf
//   24     4     checkWord      low half: XOR of the twelve 16-bit words at
//                               0..23; high half: zero (compared as 32 bits)
//   28     ...   (not interpreted, left as found)
//
// Leaf, index and free blocks
//
//   +--------+-----------------------+-------------+--------------------+
//   | header | entry 0 | entry 1 |...|  free space | key 0 | key 1 |... |
//   +--------+-----------------------+-------------+--------------------+
//   0        16                      ^             ^                    blockSize
//                        16 + entryCount*entrySize  keyAreaOffset
//
//   OFFSET WIDTH FIELD          MEANING
//   0      4     lowerBlock     leaf: 0xFFFFFFFF; index block: the child of
//                               the entries below entry 0; free block: 0
//   4      4     prevBlock      left neighbour on the level (0 at the end);
//                               free block: next block of the free chain
//   8      4     nextBlock      right neighbour on the level (0 at the end)
//   12     2 s   entryCount     entries; index block: 0 = lower pointer
//                               only, -1 = not even that (never on disk
//                               between operations)
//   14     2 s   keyAreaOffset  first byte of the key area; blockSize when
//                               the block holds no key bytes
//
//   Leaf entry (8 bytes at 16 + 8*i)   Index entry (12 bytes at 16 + 12*i)
//   0  2 s keyOffset                   0  2 s keyOffset
//   2  2 s keyLength (0 allowed)       2  2 s keyLength
//   4  4 s dataRef                     4  4 s dataRef of the separator
//                                      8  4   childBlock
//
// Invariants between operations
//   - Key bytes lie from keyAreaOffset to the block end in entry order, with
//     no gap; the last key ends exactly at blockSize.  Neighbouring entries
//     whose keys compare equal share one copy (same keyOffset), and each
//     keeps its own keyLength (at most the length of the copy).  Keys carry
//     no terminator.  Bytes given up are set to zero.
//   - Used bytes: 16 + entryCount*entrySize + (blockSize - keyAreaOffset)
//     never exceed blockSize.  A key is at most blockSize - 28 bytes.
//   - Entries ascend by key under the index's compare function and, among
//     equal keys, by dataRef (signed).  No (key, dataRef) pair twice.
//   - The leaves, from firstLeaf along nextBlock, hold every entry once, in
//     order; prevBlock runs back; lastLeaf ends the chain.  Index levels are
//     chained the same way.  All leaves are at depth `levels`.
//   - A separator is <= every entry under its child and > every entry under
//     the children to its left (deletion does not rewrite separators).
//   - Free blocks have lowerBlock 0 and are chained through prevBlock from
//     freeList.
//
// Indexes written by other software may in addition hold neighbouring equal
// keys with separate copies, runs of equal keys out of dataRef order, index
// blocks with entryCount 0 and keyAreaOffset 0, and index entries that point
// at the same child as the pointer before them.  These are read as they are
// and brought into the shape above before a block is changed.
#ifndef VNK_BTREE_FORMAT_H_
#define VNK_BTREE_FORMAT_H_

#include <cstdint>

#include "btree/coding.h"

namespace vnk::btree {

// Control block.
inline constexpr int CONTROL_BLOCK_SIZE = 0;
inline constexpr int CONTROL_ROOT_BLOCK = 2;
inline constexpr int CONTROL_HIGHEST_BLOCK = 6;
inline constexpr int CONTROL_FIRST_LEAF = 10;
inline constexpr int CONTROL_LAST_LEAF = 14;
inline constexpr int CONTROL_FREE_LIST = 18;
inline constexpr int CONTROL_LEVELS = 22;
inline constexpr int CONTROL_CHECK_WORD = 24;
inline constexpr int CONTROL_CHECKED_BYTES = 24;  // the words the check covers

// Block header.
inline constexpr int BLOCK_LOWER_BLOCK = 0;
inline constexpr int BLOCK_PREV_BLOCK = 4;
inline constexpr int BLOCK_NEXT_BLOCK = 8;
inline constexpr int BLOCK_ENTRY_COUNT = 12;
inline constexpr int BLOCK_KEY_AREA_OFFSET = 14;
inline constexpr int BLOCK_HEADER_BYTES = 16;

// Entries.
inline constexpr int ENTRY_KEY_OFFSET = 0;
inline constexpr int ENTRY_KEY_LENGTH = 2;
inline constexpr int ENTRY_DATA_REF = 4;
inline constexpr int ENTRY_CHILD_BLOCK = 8;
inline constexpr int LEAF_ENTRY_BYTES = 8;
inline constexpr int INDEX_ENTRY_BYTES = 12;

inline constexpr uint32_t LEAF_MARK = 0xFFFFFFFFu;  // lowerBlock of a leaf
inline constexpr uint32_t NO_BLOCK = 0;
inline constexpr int MIN_BLOCK_SIZE = 28;
inline constexpr int MAX_BLOCK_SIZE = 32767;
// Header, one index entry and the key must fit one block.
inline constexpr int KEY_OVERHEAD = BLOCK_HEADER_BYTES + INDEX_ENTRY_BYTES;
// Deeper trees than this are taken for damage (a cycle of child links).
inline constexpr int MAX_LEVELS = 100;

inline int MaxKeyLength(int blockSize) { return blockSize - KEY_OVERHEAD; }

// The engine's copy of the control block fields.
struct ControlFields {
  int16_t blockSize = 0;
  uint32_t rootBlock = 0;
  uint32_t highestBlock = 0;
  uint32_t firstLeaf = 0;
  uint32_t lastLeaf = 0;
  uint32_t freeList = 0;
  int16_t levels = 0;
  bool operator==(const ControlFields&) const = default;
};

// XOR of the twelve 16-bit words at offsets 0..23, zero-extended.
uint32_t ComputeCheckWord(const uint8_t* block0);
ControlFields DecodeControl(const uint8_t* block0);
// Stores the fields and their check word; bytes 28 and up are left alone.
void EncodeControl(const ControlFields& fields, uint8_t* block0);

// ---- Access to one block held in memory -----------------------------------

inline uint32_t LowerBlock(const uint8_t* b) { return GetU32(b + BLOCK_LOWER_BLOCK); }
inline uint32_t PrevBlock(const uint8_t* b) { return GetU32(b + BLOCK_PREV_BLOCK); }
inline uint32_t NextBlock(const uint8_t* b) { return GetU32(b + BLOCK_NEXT_BLOCK); }
inline int16_t EntryCount(const uint8_t* b) { return GetI16(b + BLOCK_ENTRY_COUNT); }
inline int16_t RawKeyAreaOffset(const uint8_t* b) { return GetI16(b + BLOCK_KEY_AREA_OFFSET); }
inline void SetLowerBlock(uint8_t* b, uint32_t v) { PutU32(b + BLOCK_LOWER_BLOCK, v); }
inline void SetPrevBlock(uint8_t* b, uint32_t v) { PutU32(b + BLOCK_PREV_BLOCK, v); }
inline void SetNextBlock(uint8_t* b, uint32_t v) { PutU32(b + BLOCK_NEXT_BLOCK, v); }
inline void SetEntryCount(uint8_t* b, int v) { PutI16(b + BLOCK_ENTRY_COUNT, int16_t(v)); }
inline void SetKeyAreaOffset(uint8_t* b, int v) { PutI16(b + BLOCK_KEY_AREA_OFFSET, int16_t(v)); }

inline bool IsLeaf(const uint8_t* b) { return LowerBlock(b) == LEAF_MARK; }
inline bool IsFree(const uint8_t* b) { return LowerBlock(b) == NO_BLOCK; }
inline int EntryBytes(const uint8_t* b) { return IsLeaf(b) ? LEAF_ENTRY_BYTES : INDEX_ENTRY_BYTES; }

// The key area as it is meant: a block without entries holds no key bytes,
// whatever its keyAreaOffset says (other software writes 0 there).
inline int KeyAreaOffset(const uint8_t* b, int blockSize) {
  return EntryCount(b) <= 0 ? blockSize : RawKeyAreaOffset(b);
}

inline const uint8_t* EntryAt(const uint8_t* b, int i) {
  return b + BLOCK_HEADER_BYTES + i * EntryBytes(b);
}
inline uint8_t* EntryAt(uint8_t* b, int i) {
  return b + BLOCK_HEADER_BYTES + i * EntryBytes(b);
}
inline int KeyOffsetAt(const uint8_t* b, int i) { return GetI16(EntryAt(b, i) + ENTRY_KEY_OFFSET); }
inline int KeyLengthAt(const uint8_t* b, int i) { return GetI16(EntryAt(b, i) + ENTRY_KEY_LENGTH); }
inline int32_t DataRefAt(const uint8_t* b, int i) { return GetI32(EntryAt(b, i) + ENTRY_DATA_REF); }
inline uint32_t ChildAt(const uint8_t* b, int i) { return GetU32(EntryAt(b, i) + ENTRY_CHILD_BLOCK); }
inline const uint8_t* KeyAt(const uint8_t* b, int i) { return b + KeyOffsetAt(b, i); }
// The child reached through position i of an index block: -1 is lowerBlock.
inline uint32_t PointerAt(const uint8_t* b, int i) { return i < 0 ? LowerBlock(b) : ChildAt(b, i); }

// Fresh headers for a block that becomes a leaf or an index block.
void WriteLeafHeader(uint8_t* b, int blockSize, uint32_t prev, uint32_t next);
void WriteIndexHeader(uint8_t* b, int blockSize, uint32_t lower, uint32_t prev,
                      uint32_t next, int entryCount);

// ---- Layout check of one block read from disk ------------------------------

enum class LayoutProblem {
  kNone,
  kBadEntryCount,     // entryCount out of range for the block kind
  kBadKeyArea,        // keyAreaOffset overlaps the entries or leaves the block
  kBadKeyBounds,      // a key lies outside the key area or has a negative length
  kBadContiguity,     // keys not in entry order, with gaps, or past their copy
  kBadLink,           // prevBlock or nextBlock beyond the file
  kBadChild,          // lowerBlock or a childBlock is 0 or beyond the file
};

struct LayoutReport {
  LayoutProblem problem = LayoutProblem::kNone;
  int entry = -1;  // the entry concerned, or -1
};

// Checks that every offset, length and block number of block `b` stays
// inside the block and the file, so that the engine can work on it without
// reading or writing out of bounds.  Free blocks are checked only for their
// free-chain link.  An index block with entryCount -1 passes (the state may
// reach the disk inside one operation); entryCount 0 with keyAreaOffset 0
// passes too.
LayoutReport CheckBlockLayout(const uint8_t* b, int blockSize, uint32_t highestBlock);

// The end of the key copy that entry i reads: the offset of the next entry
// with a greater keyOffset, or blockSize.  Requires a block that passed
// CheckBlockLayout.
int CopyEnd(const uint8_t* b, int blockSize, int i);

}  // namespace vnk::btree

#endif  // VNK_BTREE_FORMAT_H_
