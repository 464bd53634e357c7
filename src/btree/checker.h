// The structure checker: verifies every invariant of the index file format
// (btree/format.h) on a closed file or through an open handle, and names
// the first one broken.  Tests use it as their oracle; tools can run it on
// indexes written by other software.
//
// Properties that indexes written by other software have and that are not
// damage are reported as notes, not as broken checks.
#ifndef VNK_BTREE_CHECKER_H_
#define VNK_BTREE_CHECKER_H_

#include <cstdint>
#include <string>

#include "btree/btree.h"

namespace vnk {

// The numbered checks, in the order they are made.
enum : int16_t {
  INDEX_CHECK_OK = 0,
  INDEX_CHECK_FILE_READ = 1,           // the file or one of its blocks cannot be read
  INDEX_CHECK_CHECK_WORD = 2,          // the control block's check word
  INDEX_CHECK_BLOCK_SIZE = 3,          // blockSize from 28 to 32767
  INDEX_CHECK_FILE_LENGTH = 4,         // the file is (highestBlock + 1) * blockSize long
  INDEX_CHECK_CONTROL_FIELDS = 5,      // block numbers inside the file; empty <=> levels 0
  INDEX_CHECK_BLOCK_REACHED_TWICE = 6, // a block reached twice from the root (or a cycle)
  INDEX_CHECK_BLOCK_KIND = 7,          // index blocks above the leaves, leaves at the bottom, no free block in the tree
  INDEX_CHECK_ENTRY_COUNT = 8,         // entryCount in range; no empty leaf, no index block without a pointer
  INDEX_CHECK_KEY_AREA = 9,            // keyAreaOffset and every key inside the block; byte accounting
  INDEX_CHECK_KEY_CONTIGUITY = 10,     // keys in entry order, without gaps, ending at blockSize
  INDEX_CHECK_SHARING = 11,            // entries that share key bytes have equal keys
  INDEX_CHECK_ORDER_IN_BLOCK = 12,     // pairs ascend within a block; no pair twice
  INDEX_CHECK_ORDER_ACROSS_BLOCKS = 13,// entries lie between the separators above them
  INDEX_CHECK_LEAF_DEPTH = 14,         // every leaf at depth `levels`
  INDEX_CHECK_LEVEL_CHAIN = 15,        // prevBlock/nextBlock chain every level both ways
  INDEX_CHECK_LEAF_ENDS = 16,          // firstLeaf and lastLeaf are the ends of the leaf level
  INDEX_CHECK_FREE_CHAIN = 17,         // the free chain: free blocks, inside the file, no cycle
  INDEX_CHECK_UNACCOUNTED_BLOCK = 18,  // every block is in the tree or on the free chain
};

struct IndexCheckReport {
  int16_t brokenCheck = INDEX_CHECK_OK;  // the first check that failed
  uint32_t block = 0;                    // where it failed (0: control block or file)
  int entry = -1;                        // the entry concerned, or -1
  std::string message;                   // what was found, for people

  // Notes: shapes that other software writes and that are not damage.
  bool unsharedEqualKeys = false;        // equal neighbours with their own key copies
  bool equalKeysOutOfOrder = false;      // a run of equal keys not in reference order
  bool emptyIndexBlockZeroOffset = false;// index block with entryCount 0, keyAreaOffset 0
  bool duplicateChildPointer = false;    // an index entry points at the child before it

  uint64_t entries = 0;
  uint32_t leaves = 0, indexBlocks = 0, freeBlocks = 0;
  int levels = 0;

  bool ok() const { return brokenCheck == INDEX_CHECK_OK; }
};

// Checks the index file at `path` (not open in the engine) under the given
// key order (null: DefaultCompare).  Reads the file; changes nothing.
IndexCheckReport IndexCheckFile(const char* path, IndexCompare compare);
// The same on the bytes of a whole index file held in memory.
IndexCheckReport IndexCheckImage(const uint8_t* bytes, size_t size, IndexCompare compare);
// An index open in an engine is checked through the engine:
// IndexEngine::IndexCheck (btree/btree.h).

}  // namespace vnk

#endif  // VNK_BTREE_CHECKER_H_
