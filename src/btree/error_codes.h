// The values an engine reports as IndexLastOperation, IndexErrorCode,
// IndexErrorSite and PoolError, and with its results (btree/btree.h).  They
// serve diagnosis; callers decide on the result values alone.
#ifndef VNK_BTREE_ERROR_CODES_H_
#define VNK_BTREE_ERROR_CODES_H_

#include <cstdint>

namespace vnk {

// IndexLastOperation: the public operation called last.
enum : int16_t {
  INDEX_OP_INIT = 1,
  INDEX_OP_TERMINATE = 2,
  INDEX_OP_CLOSE = 3,
  INDEX_OP_DISCARD = 4,
  INDEX_OP_FLUSH = 5,
  INDEX_OP_OPEN = 6,
  INDEX_OP_NEXT = 9,
  INDEX_OP_PREV = 10,
  INDEX_OP_GET_KEY = 12,
  INDEX_OP_GET_KEY_LENGTH = 13,
  INDEX_OP_INSERT = 14,
  INDEX_OP_DELETE = 15,
  INDEX_OP_REPLACE = 16,
  INDEX_OP_FIND = 17,
  INDEX_OP_FIND_EXACT = 18,
  INDEX_OP_BUFFER_COUNT = 21,
  INDEX_OP_BLOCK_SIZE = 22,
  INDEX_OP_ADD_BUFFERS = 23,
  INDEX_OP_REMOVE_BUFFERS = 24,
};

// IndexErrorCode: what went wrong.
enum : int16_t {
  INDEX_ERROR_NONE = 0,
  INDEX_ERROR_OPEN = 2,               // opening or reading the block size failed
  INDEX_ERROR_NO_POOL = 3,            // IndexInit was not called
  INDEX_ERROR_POOL_EXISTS = 4,        // IndexInit twice; or a write failed while freeing the pool
  INDEX_ERROR_NO_MEMORY = 5,
  INDEX_ERROR_GET_BLOCK = 6,          // no buffer free, or the read failed
  INDEX_ERROR_NEW_BLOCK = 7,          // no buffer for a block appended to the file
  INDEX_ERROR_RELEASE_CHANGED = 8,    // an immediate write failed
  INDEX_ERROR_RELEASE_UNCHANGED = 9,
  INDEX_ERROR_FLUSH = 10,             // writing the file's dirty blocks failed
  INDEX_ERROR_DETACH = 11,
  INDEX_ERROR_CHECK_WORD = 12,        // the control block's check does not match
  INDEX_ERROR_BLOCK_SIZE = 13,        // the file's blocks are larger than the pool's
  INDEX_ERROR_FILE_NOT_OPEN = 14,
  INDEX_ERROR_HANDLE_NOT_OPEN = 15,
  INDEX_ERROR_CURSOR_INDEX = 16,      // the cursor's entry is not in its leaf
  INDEX_ERROR_EQUAL_KEY = 17,         // key present and equal keys not allowed
  INDEX_ERROR_PAIR_PRESENT = 18,
  INDEX_ERROR_EMPTY = 19,
  INDEX_ERROR_DAMAGED = 20,           // the file's structure is damaged
  INDEX_ERROR_PAIR_ABSENT = 21,
  // A change through a handle opened read-only; or an open for update of a
  // file that is open read-only here (close its read-only handles first).
  INDEX_ERROR_READ_ONLY = 22,
  // IndexDiscard of a handle whose file has other handles open.
  INDEX_ERROR_SHARED = 23,
};

// IndexErrorSite: the step that noticed the failure.
enum : int16_t {
  INDEX_SITE_OPEN = 2,
  INDEX_SITE_TERMINATE = 3,
  INDEX_SITE_POOL_SIZE = 4,           // IndexInit, IndexAddBuffers, IndexRemoveBuffers
  INDEX_SITE_FREE_POOL = 5,
  INDEX_SITE_OPEN_FILE_RECORD = 6,
  INDEX_SITE_READ_CONTROL = 7,
  INDEX_SITE_WRITE_CONTROL = 8,
  INDEX_SITE_CHECK_HANDLE = 10,
  INDEX_SITE_OPEN_HANDLE = 11,
  INDEX_SITE_CLOSE_HANDLE = 12,
  INDEX_SITE_CURSOR_DATA_REF = 13,
  INDEX_SITE_GO_LAST = 14,
  INDEX_SITE_GET_KEY = 15,
  INDEX_SITE_STEP_FORWARD = 16,
  INDEX_SITE_STEP_BACKWARD = 17,
  INDEX_SITE_CLOSE_DETACH = 18,
  INDEX_SITE_CURSOR_KEY_EQUALS = 19,  // unused: IndexFind reads key and reference at site 13
  INDEX_SITE_DESCEND = 20,            // also finding a pair, and IndexReplace reading its leaf
  INDEX_SITE_INSERT_INTO_BLOCK = 21,
  INDEX_SITE_INSERT_INTO_EMPTY = 22,
  INDEX_SITE_ALLOCATE_BLOCK = 23,
  INDEX_SITE_READ_LOWER = 24,
  INDEX_SITE_DELETE_EMPTY = 25,
  INDEX_SITE_DELETE_ROOT = 26,
  INDEX_SITE_DELETE_FROM_BLOCK = 27,
  INDEX_SITE_SHIFT_RIGHT = 28,
  INDEX_SITE_SHIFT_LEFT = 29,
  INDEX_SITE_CHOOSE_CHILD = 30,
  INDEX_SITE_SUBTREE_MINIMUM = 31,
  INDEX_SITE_SET_NEXT = 32,
  INDEX_SITE_SET_PREV = 33,
  INDEX_SITE_MOVE_RIGHT = 34,
  INDEX_SITE_MERGE_MOVE = 35,
  INDEX_SITE_LOWER_TO_ENTRY = 36,
  INDEX_SITE_ADD_ROOT_LEVEL = 38,
  INDEX_SITE_READ_NEXT = 39,
  INDEX_SITE_READ_ENTRY_COUNT = 41,
  INDEX_SITE_REPAIR_INSERT = 42,
  INDEX_SITE_MEASURE_MERGE = 45,
  INDEX_SITE_REBALANCE = 46,
  INDEX_SITE_MERGE_BLOCK = 47,
  INDEX_SITE_REMOVE_ROOT_LEVEL = 48,
  INDEX_SITE_FLUSH = 49,
};

// PoolError: the outcome of the last pool operation.
enum : int16_t {
  POOL_ERROR_NONE = 0,
  POOL_ERROR_NOT_REGISTERED = 1,
  POOL_ERROR_NO_MEMORY = 2,
  POOL_ERROR_NO_BUFFER = 3,      // every buffer pinned, or every write-back failed
  POOL_ERROR_IO = 4,             // opening the file, or reading or writing a block
  POOL_ERROR_PINNED = 6,         // a block was still pinned when its file was detached
  POOL_ERROR_BLOCK_SIZE = 7,     // the file's blocks are larger than the buffers
  POOL_ERROR_NOT_ATTACHED = 8,
};

}  // namespace vnk

#endif  // VNK_BTREE_ERROR_CODES_H_
