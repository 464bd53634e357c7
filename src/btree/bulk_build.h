// Building a whole index file at once from keys already in index order,
// bottom-up: the leaves are filled one after the other as full as the block
// allows, then each index level is made in one pass over the level below,
// until one block (the root) is left.  Far faster than one IndexInsert per
// key, and the file is the one the engine itself keeps (btree/format.h):
// the same control block and check word, block layout, key layout, level
// chains and separators (each a copy of the smallest entry under its
// child), so the engine, the structure checker and other software read it,
// and IndexInsert and IndexDelete work on it afterwards (a full block is
// shifted from or split as on any index).
//
// Blocks are numbered level by level: the leaves from 1, then each index
// level, the root last.  No free blocks.  Neighbouring keys of one block
// that are alike byte for byte share one copy of their bytes; keys that the
// order calls equal but whose bytes differ (an address key with a point
// behind the node beside the node's own) keep their own copies, so every
// key reads back as given.  The last block of an index level gets at least
// one entry besides its lower pointer whenever the level allows it.
//
// Standard library only, like the rest of the engine; no engine state is
// used (no IndexInit needed).
#ifndef VNK_BTREE_BULK_BUILD_H_
#define VNK_BTREE_BULK_BUILD_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "btree/btree.h"

namespace vnk {

// One entry to build.  `key` is not owned; it must stay valid for the call.
struct IndexBulkEntry {
  const uint8_t* key = nullptr;
  int16_t keyLength = 0;
  int32_t dataRef = 0;
};

// Results of IndexBulkBuild.
enum : int16_t {
  INDEX_BULK_OK = 1,
  INDEX_BULK_BAD_BLOCK_SIZE = -1,  // blockSize outside 28..32767
  INDEX_BULK_KEY_TOO_LONG = -2,    // a key longer than blockSize - 28 (or negative)
  INDEX_BULK_OUT_OF_ORDER = -3,    // an entry not after the one before it
  INDEX_BULK_TOO_LARGE = -4,       // more blocks than a block number holds
};

// Lays out in *image the complete index file holding `entries` (count of
// them) with blocks of `blockSize` bytes.  The entries must ascend as the
// engine orders them: by key under `compare` (null: DefaultCompare), equal
// keys by dataRef (signed), no pair twice; each entry is compared with the
// one before it (compare(entry, previous)), which is checked.  On failure
// *image is left empty and *badEntry (may be null) names the entry
// concerned.  No entries give an empty index: the control block alone.
[[nodiscard]] int16_t IndexBulkBuild(const IndexBulkEntry* entries, size_t count,
                                     int16_t blockSize, IndexCompare compare,
                                     std::vector<uint8_t>* image, size_t* badEntry = nullptr);

// Results of IndexReorderImage besides those of IndexBulkBuild.
enum : int16_t {
  INDEX_REORDER_UNREADABLE = -5,  // no leaf chain to walk: a control block or leaf out of bounds
};

// Rewrites a whole index file held in memory into the engine's own shape,
// with the same entries: the leaves are walked from firstLeaf along
// nextBlock, the entries put in the order of `compare` (equal keys by
// dataRef, a pair held twice kept once) and built anew with the file's
// block size (IndexBulkBuild).  For an index that other software wrote in
// a shape the engine reads but does not edit by (runs of equal keys out of
// reference order, or another order than `compare`).  *entries (may be
// null) receives the number of entries.  INDEX_BULK_OK with *image filled;
// else *image is empty.
[[nodiscard]] int16_t IndexReorderImage(const uint8_t* bytes, size_t size, IndexCompare compare,
                                        std::vector<uint8_t>* image, size_t* entries = nullptr);

}  // namespace vnk

#endif  // VNK_BTREE_BULK_BUILD_H_
