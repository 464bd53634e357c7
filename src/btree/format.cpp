/*
 * Translates control block fields to and from their stored bytes, writes fresh block headers and
 * judges whether a block's offsets, lengths and links can be followed. The functions keep no
 * state: each works on the block bytes passed in. CheckBlockLayout has to accept a block before
 * CopyEnd may walk its entries, since CopyEnd tests no bounds itself.
 */
#include "btree/format.h"

#include <algorithm>

namespace vnk::btree {

uint32_t ComputeCheckWord(const uint8_t* block0) {
  uint16_t x = 0;
  for (int i = 0; i < CONTROL_CHECKED_BYTES; i += 2) x ^= GetU16(block0 + i);
  return x;
}

// Does not compare the stored check word; that takes a separate call to ComputeCheckWord.
ControlFields DecodeControl(const uint8_t* block0) {
  ControlFields f;
  f.blockSize = GetI16(block0 + CONTROL_BLOCK_SIZE);
  f.rootBlock = GetU32(block0 + CONTROL_ROOT_BLOCK);
  f.highestBlock = GetU32(block0 + CONTROL_HIGHEST_BLOCK);
  f.firstLeaf = GetU32(block0 + CONTROL_FIRST_LEAF);
  f.lastLeaf = GetU32(block0 + CONTROL_LAST_LEAF);
  f.freeList = GetU32(block0 + CONTROL_FREE_LIST);
  f.levels = GetI16(block0 + CONTROL_LEVELS);
  return f;
}

void EncodeControl(const ControlFields& f, uint8_t* block0) {
  PutI16(block0 + CONTROL_BLOCK_SIZE, f.blockSize);
  PutU32(block0 + CONTROL_ROOT_BLOCK, f.rootBlock);
  PutU32(block0 + CONTROL_HIGHEST_BLOCK, f.highestBlock);
  PutU32(block0 + CONTROL_FIRST_LEAF, f.firstLeaf);
  PutU32(block0 + CONTROL_LAST_LEAF, f.lastLeaf);
  PutU32(block0 + CONTROL_FREE_LIST, f.freeList);
  PutI16(block0 + CONTROL_LEVELS, f.levels);
  // Must come last, because the sum is taken over the bytes just stored. The word itself lies at
  // 24, outside the covered 0..23, so storing it does not alter the sum.
  PutU32(block0 + CONTROL_CHECK_WORD, ComputeCheckWord(block0));
}

void WriteLeafHeader(uint8_t* b, int blockSize, uint32_t prev, uint32_t next) {
  SetLowerBlock(b, LEAF_MARK);
  SetPrevBlock(b, prev);
  SetNextBlock(b, next);
  SetEntryCount(b, 0);
  SetKeyAreaOffset(b, blockSize);
}

void WriteIndexHeader(uint8_t* b, int blockSize, uint32_t lower, uint32_t prev,
                      uint32_t next, int entryCount) {
  SetLowerBlock(b, lower);
  SetPrevBlock(b, prev);
  SetNextBlock(b, next);
  SetEntryCount(b, entryCount);
  SetKeyAreaOffset(b, blockSize);
}

LayoutReport CheckBlockLayout(const uint8_t* b, int blockSize, uint32_t highestBlock) {
  auto bad = [](LayoutProblem p, int entry = -1) { return LayoutReport{p, entry}; };
  const uint32_t lower = LowerBlock(b);
  if (lower == NO_BLOCK) {
    if (PrevBlock(b) > highestBlock) return bad(LayoutProblem::kBadLink);
    return {};
  }
  const bool leaf = lower == LEAF_MARK;
  // Zero was already taken as a free block above, so only the upper bound is left to test.
  if (!leaf && lower > highestBlock) return bad(LayoutProblem::kBadChild);
  if (PrevBlock(b) > highestBlock || NextBlock(b) > highestBlock)
    return bad(LayoutProblem::kBadLink);
  const int entryBytes = leaf ? LEAF_ENTRY_BYTES : INDEX_ENTRY_BYTES;
  const int count = EntryCount(b);
  // With blocks of 512 bytes this gives 496 / 8 = 62 leaf entries or 496 / 12 = 41 index entries.
  // Bounding the count first keeps the entry loop inside the block.
  const int maxCount = (blockSize - BLOCK_HEADER_BYTES) / entryBytes;
  if (count < (leaf ? 0 : -1) || count > maxCount) return bad(LayoutProblem::kBadEntryCount);
  const int keyArea = RawKeyAreaOffset(b);
  if (count <= 0) {
    if (keyArea == blockSize || (!leaf && count == 0 && keyArea == 0)) return {};
    return bad(LayoutProblem::kBadKeyArea);
  }
  if (keyArea < BLOCK_HEADER_BYTES + count * entryBytes || keyArea > blockSize)
    return bad(LayoutProblem::kBadKeyArea);
  int runOffset = -1;  // keyOffset of the run of entries sharing one copy
  int runLength = 0;   // the longest key of that run: the length of its copy
  // Example with blockSize 100: offsets 90, 90, 96 and lengths 4, 6, 4. The first two share a copy
  // of length 6, 96 - 90 matches it, and the last run fills 100 - 96 = 4.
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = b + BLOCK_HEADER_BYTES + i * entryBytes;
    const int off = GetI16(e + ENTRY_KEY_OFFSET);
    const int len = GetI16(e + ENTRY_KEY_LENGTH);
    if (len < 0 || off < keyArea || off > blockSize || off + len > blockSize)
      return bad(LayoutProblem::kBadKeyBounds, i);
    if (!leaf) {
      const uint32_t child = GetU32(e + ENTRY_CHILD_BLOCK);
      if (child == NO_BLOCK || child > highestBlock) return bad(LayoutProblem::kBadChild, i);
    }
    if (i == 0) {
      if (off != keyArea) return bad(LayoutProblem::kBadContiguity, 0);
    } else if (off < runOffset) {
      return bad(LayoutProblem::kBadContiguity, i);
    } else if (off > runOffset) {
      if (off - runOffset != runLength) return bad(LayoutProblem::kBadContiguity, i);
      runLength = 0;
    }
    runOffset = off;
    runLength = std::max(runLength, len);
  }
  // The loop measures a run only when the next one starts, so the last is measured here against
  // the block end.
  if (blockSize - runOffset != runLength) return bad(LayoutProblem::kBadContiguity, count - 1);
  return {};
}

int CopyEnd(const uint8_t* b, int blockSize, int i) {
  const int off = KeyOffsetAt(b, i);
  const int count = EntryCount(b);
  // Entries sharing the copy have the same offset and are passed over. Offsets never fall in a
  // checked block, so the first greater one ends the copy.
  for (int j = i + 1; j < count; ++j) {
    const int o = KeyOffsetAt(b, j);
    if (o > off) return o;
  }
  return blockSize;
}

}  // namespace vnk::btree
