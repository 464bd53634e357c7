// The block buffer pool.  Every block of every open index file is read and
// written through one pool of fixed-size buffers.  The pool caches recently
// used blocks in order of use, hands out pinned pointers to block data,
// writes changed blocks back lazily (when their buffer is reused, when the
// file is flushed or detached, when the pool is freed) and at once only
// where the caller asks for it.
//
// Contract: every GetBlock or NewBlock that succeeds is matched by exactly
// one ReleaseBlock or ReleaseUnchanged on the same data before the engine
// operation that called it returns.  A pointer returned by GetBlock or
// NewBlock stays valid while the block is pinned, and not after.  A pinned
// buffer is never reused or dropped.  A block is held by at most one buffer.
//
// Every operation sets PoolError (btree/error_codes.h, POOL_ERROR_*) to its
// outcome.  Single-threaded.
#ifndef VNK_BTREE_POOL_H_
#define VNK_BTREE_POOL_H_

#include <cstdint>

#include "btree/file_access.h"

namespace vnk::btree {

struct BlockPool;
struct PoolFile;

// Creates and registers a pool with `bufferCount` buffers of `bufferSize`
// bytes.  Null when memory runs out (PoolError 2); nothing is left behind.
BlockPool* CreatePool(int16_t bufferSize, int16_t bufferCount);
// Writes every dirty buffer, frees the buffers and the pool.  1, or -1 when
// some write failed (the pool is freed all the same).
int16_t FreePool(BlockPool* pool);
// Return the number of buffers added or removed.  New buffers are reused
// first; removing takes buffers as reuse would, writing dirty ones first.
int16_t AddBuffers(BlockPool* pool, int count);
int16_t RemoveBuffers(BlockPool* pool, int count);
int16_t PoolBufferSize(const BlockPool* pool);

// Opens the index file at `path` in `mode` through the installed
// IndexFileAccess, reads its block size from the first two bytes and
// attaches it.  Null on failure: PoolError 4 (cannot open or read, or a
// block size below 28), 7 (blocks larger than the pool's buffers), 2 (no
// memory).
PoolFile* AttachFile(const char* path, BlockPool* pool, IndexFileMode mode);
// Writes back and forgets the file's blocks and closes the file; the file
// is gone afterwards in every case.  -1 when a block was still pinned
// (PoolError 6) or a write failed.
int16_t DetachFile(PoolFile* file);
int16_t FileBlockSize(const PoolFile* file);

// The block's data, pinned; null on failure (PoolError 3, 4, 8 or 1).  A
// failed read leaves no trace of the block in the pool.
uint8_t* GetBlock(PoolFile* file, uint32_t blockNumber);
// A zero-filled buffer tagged as the block, pinned, without reading it:
// only for a block that does not exist in the file yet.
uint8_t* NewBlock(PoolFile* file, uint32_t blockNumber);
// Unpins a block the caller changed.  With writeNow the block is written at
// once (-1 when that fails; it then stays as dirty as it was), else it is
// marked dirty.
int16_t ReleaseBlock(PoolFile* file, uint8_t* data, int16_t writeNow);
// Unpins a block the caller did not change.
int16_t ReleaseUnchanged(PoolFile* file, uint8_t* data);
// Writes every dirty block of the file.  1, or -1 when some write failed.
int16_t FlushFile(PoolFile* file);
// Forgets the file's unwritten changes: every unpinned buffer of the file
// is untagged, dirty or not, and nothing is written.  (Its owner restores
// the file from elsewhere.)
void DropFileBlocks(PoolFile* file);

// Whether the engine has checked the layout of the block in this buffer
// since it was read.  The mark goes when the buffer takes another block.
bool BlockVerified(const uint8_t* data);
void MarkBlockVerified(uint8_t* data);

// For the structure checker: the data of block n when a buffer holds it
// (not pinned, use order unchanged; valid until the next pool call), else
// null; and a plain read of block n from the file into `out`.
const uint8_t* PeekBlock(const PoolFile* file, uint32_t blockNumber);
bool ReadBlockFromFile(const PoolFile* file, uint32_t blockNumber, uint8_t* out);

}  // namespace vnk::btree

#endif  // VNK_BTREE_POOL_H_
