// Insertion and descent steps shared with deletion and replacement.
#ifndef VNK_BTREE_INSERT_H_
#define VNK_BTREE_INSERT_H_

#include <cstdint>

#include "btree/engine.h"

namespace vnk::btree {

// A block's parent and the position there that leads to it (-1: the
// parent's lowerBlock).  Block 0 means the block is the root.
struct Parent {
  uint32_t block;
  int position;
};

// Adds (key, dataRef) to the index; 1 or -1.  The key is at most
// blockSize - 28 bytes long.
int16_t InsertPair(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                   int allowEqualKeys);

// ChooseChild (site 30): the child of index block a where the pair belongs
// and its position in a (-1 for lowerBlock).
bool FindChild(const Tree& t, const SearchKey& key, uint32_t a, uint32_t* child, int* q);

}  // namespace vnk::btree

#endif  // VNK_BTREE_INSERT_H_
