// The block buffer pool.  Every block of the index files an engine has open
// is read and written through the engine's one pool of fixed-size buffers.
// The pool caches recently used blocks in order of use, hands out pinned
// pointers to block data, writes changed blocks back lazily (when their
// buffer is reused, when the file is flushed or detached, when the pool is
// freed) and at once only where the caller asks for it.
//
// Contract: every GetBlock or NewBlock that succeeds is matched by exactly
// one ReleaseBlock or ReleaseUnchanged on the same data before the engine
// operation that called it returns.  A pointer returned by GetBlock or
// NewBlock stays valid while the block is pinned, and not after.  A pinned
// buffer is never reused or dropped.  A block is held by at most one buffer.
//
// Each pool keeps the registry of the files attached to it; an operation
// given a file that is not attached to this pool fails (error 8).  Every
// operation sets the pool's error() (btree/error_codes.h, POOL_ERROR_*) to
// its outcome.  A pool is used by one thread at a time; pools of different
// engines have nothing in common.
#ifndef VNK_BTREE_POOL_H_
#define VNK_BTREE_POOL_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "btree/file_access.h"

namespace vnk::btree {

struct BlockBuffer;
struct PoolFile;

// How ReleaseBlock lets go of a block the caller changed.
enum : int16_t {
  RELEASE_DIRTY = 0,          // marked dirty, written back later
  RELEASE_WRITE_NOW = 1,      // written at once, through to the file (SyncRange)
  RELEASE_WRITE_THROUGH = 2,  // written to the file access at once; the file gets it at its next sync
};

class BlockPool {
 public:
  // A pool with `bufferCount` buffers of `bufferSize` bytes.  Null when
  // memory runs out; nothing is left behind.
  static BlockPool* Create(int16_t bufferSize, int16_t bufferCount);
  // Writes every dirty buffer (and syncs the files written), frees the
  // buffers and the pool.  1, or -1 when some write failed (the pool is
  // freed all the same).  Files still attached are not closed.
  static int16_t Free(BlockPool* pool);

  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // The outcome of the last operation (POOL_ERROR_*).
  int16_t error() const { return error_; }
  int16_t bufferSize() const { return bufferSize_; }
  int bufferCount() const { return bufferCount_; }

  // Return the number of buffers added or removed.  New buffers are reused
  // first; removing takes buffers as reuse would, writing dirty ones first.
  int16_t AddBuffers(int count);
  int16_t RemoveBuffers(int count);

  // Opens the index file at `path` in `mode` through `access`, reads its
  // block size from the first two bytes and attaches it.  Null on failure:
  // error 4 (cannot open or read, or a block size below 28), 7 (blocks
  // larger than the buffers), 2 (no memory).  `access` must outlive the
  // attachment.
  PoolFile* AttachFile(const char* path, IndexFileAccess& access, IndexFileMode mode);
  // Writes back and forgets the file's blocks and closes the file; the file
  // is gone afterwards in every case.  -1 when a block was still pinned
  // (error 6) or a write failed.
  int16_t DetachFile(PoolFile* file);
  static int16_t FileBlockSize(const PoolFile* file);

  // The block's data, pinned; null on failure (error 3, 4 or 8).  A failed
  // read leaves no trace of the block in the pool.
  uint8_t* GetBlock(PoolFile* file, uint32_t blockNumber);
  // A zero-filled buffer tagged as the block, pinned, without reading it:
  // only for a block that does not exist in the file yet.
  uint8_t* NewBlock(PoolFile* file, uint32_t blockNumber);
  // For reading only: the block's data and whether its layout is checked
  // (as BlockVerified says of a buffer).  A buffer that holds the block is
  // pinned and *pinned set to its data, to be given to ReleaseUnchanged;
  // else, where the file access keeps a private copy, the data are the
  // copy's own bytes (IndexFileAccess::View), nothing is pinned, *pinned is
  // null, and the data are good until the pool next writes to the file;
  // else as GetBlock.  Null on failure, as GetBlock.
  const uint8_t* ReadBlock(PoolFile* file, uint32_t blockNumber, uint8_t** pinned, bool* checked);
  // The layout of the block ReadBlock gave without a buffer is checked.
  void MarkChecked(PoolFile* file, uint32_t blockNumber);
  // Unpins a block the caller changed: marked dirty, or written at once
  // (RELEASE_*; -1 when the write fails, and the block then stays as dirty
  // as it was).
  int16_t ReleaseBlock(PoolFile* file, uint8_t* data, int16_t writeNow);
  // Unpins a block the caller did not change.
  int16_t ReleaseUnchanged(PoolFile* file, uint8_t* data);
  // Writes every dirty block of the file, then syncs the file.  1, or -1
  // when some write failed.  A file without dirty blocks is not walked.
  int16_t FlushFile(PoolFile* file);
  // Forgets the file's unwritten changes: every unpinned buffer of the file
  // is untagged, dirty or not, and nothing is written.  (Its owner restores
  // the file from elsewhere.)
  void DropFileBlocks(PoolFile* file);

  // For the structure checker: the data of block n when a buffer holds it
  // (not pinned, use order unchanged; valid until the next pool call), else
  // null; and a plain read of block n from the file into `out`.
  const uint8_t* PeekBlock(const PoolFile* file, uint32_t blockNumber) const;
  bool ReadBlockFromFile(const PoolFile* file, uint32_t blockNumber, uint8_t* out) const;
  // The file's length as its access holds it (IndexFileAccess::Size).
  bool FileSize(const PoolFile* file, uint64_t* size) const;
  // The numbers of the blocks of the file released as changed (ReleaseBlock)
  // since it was attached, each once, in the order first changed.  Without
  // memory to keep them all, *complete is false.
  const std::vector<uint32_t>& ChangedBlocks(const PoolFile* file, bool* complete) const;

 private:
  BlockPool() = default;
  ~BlockPool();

  bool Attached(const PoolFile* file) const;
  bool CheckFile(const PoolFile* file);
  BlockBuffer* FindVictim();
  BlockBuffer* Lookup(const PoolFile* file, uint32_t n) const;
  bool WriteBack(BlockBuffer* b);
  void Unlink(BlockBuffer* b);
  void MoveToLast(BlockBuffer* b);
  size_t Bucket(const PoolFile* file, uint32_t n) const;
  void Hash(BlockBuffer* b);
  void Unhash(BlockBuffer* b);
  void Rehash();
  void Tag(BlockBuffer* b, PoolFile* file, uint32_t n);
  void Untag(BlockBuffer* b);
  void FreeBuffer(BlockBuffer* b);

  BlockBuffer* lruFirst_ = nullptr;  // the least recently used buffer
  BlockBuffer* lruLast_ = nullptr;   // the most recently used one
  int16_t bufferSize_ = 0;
  int bufferCount_ = 0;
  // Look-up of the tagged buffers by (file, block number): one answer, as
  // the walk of the use order would give, in a few steps however many
  // buffers there are.  Without memory for it, look-ups walk the use order.
  BlockBuffer** buckets_ = nullptr;
  uint32_t bucketMask_ = 0;
  PoolFile* files_ = nullptr;  // registry of the attached files
  // The file CheckFile found attached last: it stays attached until the
  // registry changes (the look-ups of one operation ask about one file).
  const PoolFile* checkedFile_ = nullptr;
  int16_t error_ = 0;
};

// Whether the engine has checked the layout of the block in this buffer
// since it was read, or, where the file access keeps a private copy
// (IndexFileAccess::View), the layout of the bytes read was checked before
// and they have not been written since.  The mark goes when
// the buffer takes another block.
bool BlockVerified(const uint8_t* data);
void MarkBlockVerified(uint8_t* data);
// The same for the block being in the shape the engine edits by (no index
// entry pointing at the child before it, no key area in a block without
// entries; btree/block_edit.h, NormalizeForEdit): once a block was
// brought into it, the engine's edits keep it there.
bool BlockShaped(const uint8_t* data);
void MarkBlockShaped(uint8_t* data);

}  // namespace vnk::btree

#endif  // VNK_BTREE_POOL_H_
