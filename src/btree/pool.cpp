/*
 * Caches blocks of index files in pools of fixed-size buffers and writes changed ones back later
 * or on request. A pool must exist before AttachFile can tie a file to it; GetBlock then finds the
 * block through the look-up table, or empties a victim buffer, reads into it and tags it. A
 * release drops the pin and may mark the block dirty, which leaves the buffer open to reuse once
 * no pins remain. The two registries and their change counter are shared by the whole process, and
 * calls check their pool or file against them. The use order links a pool's buffers from the next
 * to be reused to the latest used.
 */
#include "btree/pool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "btree/btree.h"
#include "btree/error_codes.h"
#include "btree/file_access.h"
#include "btree/format.h"

namespace vnk {
// Holds the outcome of the latest call that sets it, so read it before making another pool call.
int16_t PoolError = 0;
}

namespace vnk::btree {

// One buffer; its data area follows the record in the same allocation.
struct BlockBuffer {
  BlockBuffer* next = nullptr;  // towards lruLast
  BlockBuffer* prev = nullptr;  // towards lruFirst
  // Each GetBlock of the same block adds one, and FindVictim passes over the buffer until the
  // count is back at zero.
  int16_t pinCount = 0;
  int32_t fileHandle = -1;      // -1: holds no block
  uint32_t blockNumber = 0xFFFFFFFFu;
  // The block size of the file, taken over by Tag; it may be smaller than the pool's bufferSize,
  // and WriteBack writes just this many bytes.
  int16_t blockBytes = 0;
  int16_t dirtyFlag = 0;
  bool verified = false;
  BlockBuffer* hashNext = nullptr;  // next buffer in the same look-up bucket
  PoolFile* file = nullptr;     // the attached file the block belongs to
  BlockPool* pool = nullptr;
  // Points kRecordBytes past the start of this record; BufferOf relies on that fixed distance.
  uint8_t* data = nullptr;
};

// The use order holds tagged, untagged and pinned buffers alike, while the bucket chains hold
// tagged ones only.
struct BlockPool {
  BlockPool* link = nullptr;
  BlockBuffer* lruFirst = nullptr;
  BlockBuffer* lruLast = nullptr;
  // The upper limit for the block size of a file attached to this pool.
  int16_t bufferSize = 0;
  // Look-up of the tagged buffers by (file, block number): one answer, as
  // the walk of the use order would give, in a few steps however many
  // buffers there are.
  BlockBuffer** buckets = nullptr;
  // Bucket count minus one, for example 15 for 16 buckets; 0 while there is no table.
  uint32_t bucketMask = 0;
  int bufferCount = 0;
};

// An open file bound to one pool. Its address serves as the file's identity in buffer tags and in
// the look-up hash.
struct PoolFile {
  PoolFile* link = nullptr;
  int32_t fileHandle = -1;
  BlockPool* pool = nullptr;
  int16_t fileBlockSize = 0;
  // Kept from the moment of attaching, so later reads, writes and the close go through the object
  // that opened the handle.
  IndexFileAccess* access = nullptr;
};

namespace {

BlockPool* pools = nullptr;  // registry of pools
PoolFile* files = nullptr;   // registry of attached files
// Changes with every change of either registry.  A file found registered
// while it stays the same is registered still, so CheckFile remembers the
// last file it found (the lookups of one operation all ask about one file).
uint64_t registryChanges = 0;
const PoolFile* checkedFile = nullptr;
// Starts different from registryChanges, so a null file does not match the null checkedFile before
// the first successful check.
uint64_t checkedAt = ~uint64_t(0);

// The record size rounded up to a multiple of 16, so the data keeps 16-byte alignment relative to
// the allocation; a record of 100 bytes would take 112.
constexpr size_t kRecordBytes = (sizeof(BlockBuffer) + 15) & ~size_t(15);

// Compares addresses only and does not read through the pointer; null gives false.
bool PoolRegistered(const BlockPool* pool) {
  for (BlockPool* p = pools; p != nullptr; p = p->link)
    if (p == pool) return true;
  return false;
}

bool FileAttached(const PoolFile* file) {
  for (PoolFile* f = files; f != nullptr; f = f->link)
    if (f == file) return true;
  return false;
}

// Checks the file and its pool; sets PoolError when one is not registered.
bool CheckFile(const PoolFile* file) {
  // The counter must match too: after a detach the remembered address may belong to a deleted
  // file.
  if (file == checkedFile && checkedAt == registryChanges) return true;
  if (!FileAttached(file)) {
    PoolError = POOL_ERROR_NOT_ATTACHED;
    return false;
  }
  if (!PoolRegistered(file->pool)) {
    PoolError = POOL_ERROR_NOT_REGISTERED;
    return false;
  }
  checkedFile = file;
  checkedAt = registryChanges;
  return true;
}

// Steps back from the data to the record in front of it, so it takes only pointers that GetBlock,
// NewBlock or PeekBlock returned.
BlockBuffer* BufferOf(uint8_t* data) {
  return reinterpret_cast<BlockBuffer*>(data - kRecordBytes);
}
const BlockBuffer* BufferOf(const uint8_t* data) {
  return reinterpret_cast<const BlockBuffer*>(data - kRecordBytes);
}

// Where a neighbour is missing, the pool's own end pointer is changed instead, which also covers a
// list of one buffer. The look-up table is not touched.
void Unlink(BlockPool* pool, BlockBuffer* b) {
  (b->prev ? b->prev->next : pool->lruFirst) = b->next;
  (b->next ? b->next->prev : pool->lruLast) = b->prev;
  b->next = b->prev = nullptr;
}

void MoveToLast(BlockPool* pool, BlockBuffer* b) {
  if (pool->lruLast == b) return;
  Unlink(pool, b);
  b->prev = pool->lruLast;
  (pool->lruLast ? pool->lruLast->next : pool->lruFirst) = b;
  pool->lruLast = b;
}

// The shift drops low address bits that alignment tends to make equal, and adding n separates the
// blocks of one file. Masking picks a valid bucket because the bucket count is a power of two.
size_t Bucket(const BlockPool* pool, const PoolFile* file, uint32_t n) {
  const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(file)) >> 4) * 0x9E3779B97F4A7C15ull + n;
  return size_t((h ^ (h >> 29)) & pool->bucketMask);
}

// Must run before file or blockNumber changes, since both choose the bucket to search. An untagged
// buffer is in no chain and is left alone.
void Unhash(BlockBuffer* b) {
  if (b->file == nullptr || b->pool->buckets == nullptr) return;
  for (BlockBuffer** p = &b->pool->buckets[Bucket(b->pool, b->file, b->blockNumber)]; *p != nullptr;
       p = &(*p)->hashNext) {
    if (*p == b) {
      *p = b->hashNext;
      break;
    }
  }
  b->hashNext = nullptr;
}

void Hash(BlockBuffer* b) {
  if (b->pool->buckets == nullptr) return;
  BlockBuffer*& head = b->pool->buckets[Bucket(b->pool, b->file, b->blockNumber)];
  b->hashNext = head;
  head = b;
}

// Sizes the look-up table for the pool's buffers (at least twice as many
// buckets); without memory for it, look-ups walk the use order.
void Rehash(BlockPool* pool) {
  // Doubles from 16 up to the needed size: 5 buffers get 16 buckets, 100 buffers get 256. Growth
  // stops at 1048576 buckets.
  uint32_t size = 16;
  while (size < uint32_t(pool->bufferCount) * 2 && size < (1u << 20)) size *= 2;
  // The chains are still right here, since new buffers are untagged and freed ones have left their
  // chains.
  if (pool->buckets != nullptr && pool->bucketMask + 1 == size) return;
  delete[] pool->buckets;
  pool->buckets = new (std::nothrow) BlockBuffer*[size]();
  pool->bucketMask = pool->buckets != nullptr ? size - 1 : 0;
  for (BlockBuffer* b = pool->lruFirst; b != nullptr; b = b->next) {
    b->hashNext = nullptr;
    if (b->file != nullptr) Hash(b);
  }
}

// Discards any unwritten change, so a caller that wants to keep it must write the block first, as
// FindVictim does. The pin count and the place in the use order stay as they are.
void Untag(BlockBuffer* b) {
  Unhash(b);
  b->fileHandle = -1;
  b->blockNumber = 0xFFFFFFFFu;
  b->file = nullptr;
  b->dirtyFlag = 0;
  b->verified = false;
}

// Expects an untagged buffer, because it enters the new chain without leaving an old one. Pinning
// is left to the caller.
void Tag(BlockBuffer* b, PoolFile* file, uint32_t n) {
  b->fileHandle = file->fileHandle;
  b->blockNumber = n;
  b->blockBytes = file->fileBlockSize;
  b->file = file;
  b->dirtyFlag = 0;
  b->verified = false;
  Hash(b);
}

// Widening before the multiplication keeps large files from overflowing 32 bits; block 3 of a file
// with 512-byte blocks starts at 1536.
uint64_t BlockPosition(const PoolFile* file, uint32_t n) {
  return uint64_t(n) * uint64_t(uint16_t(file->fileBlockSize));
}

// A short read counts as failure, so a block cut off by the end of the file is not accepted.
bool ReadInto(const PoolFile* file, uint32_t n, uint8_t* out) {
  const int32_t size = file->fileBlockSize;
  return file->access->Seek(file->fileHandle, BlockPosition(file, n)) &&
         file->access->Read(file->fileHandle, out, size) == size;
}

// The dirty flag goes only after a complete write, so a failed block can be tried again. Nothing
// is synced here; that is up to the caller.
bool WriteBack(BlockBuffer* b) {
  const PoolFile* file = b->file;
  const int32_t size = b->blockBytes;
  if (file == nullptr) return false;
  if (!file->access->Seek(file->fileHandle, BlockPosition(file, b->blockNumber)) ||
      file->access->Write(file->fileHandle, b->data, size) != size) {
    PoolError = POOL_ERROR_IO;
    return false;
  }
  b->dirtyFlag = 0;
  return true;
}

// A buffer to reuse: the least recently used unpinned one that is clean or
// whose write-back succeeds.  It comes back untagged.
BlockBuffer* FindVictim(BlockPool* pool) {
  // The chosen buffer keeps its place in the list; the caller moves it to the end or unlinks it.
  for (BlockBuffer* b = pool->lruFirst; b != nullptr; b = b->next) {
    if (b->pinCount > 0) continue;
    if (b->dirtyFlag && !WriteBack(b)) continue;  // kept dirty, tried again later
    Untag(b);
    return b;
  }
  // Reached when each buffer is pinned or could not be written back; this replaces the error
  // WriteBack may have set.
  PoolError = POOL_ERROR_NO_BUFFER;
  return nullptr;
}

// Changes neither pins nor use order. Without a table it walks from the most recently used end.
BlockBuffer* Lookup(BlockPool* pool, const PoolFile* file, uint32_t n) {
  if (pool->buckets != nullptr) {
    for (BlockBuffer* b = pool->buckets[Bucket(pool, file, n)]; b != nullptr; b = b->hashNext)
      if (b->blockNumber == n && b->file == file) return b;
    return nullptr;
  }
  for (BlockBuffer* b = pool->lruLast; b != nullptr; b = b->prev)
    if (b->blockNumber == n && b->file == file) return b;
  return nullptr;
}

// The caller unlinks the buffer first, and the pool and its table must still exist for Unhash. The
// record was built inside raw memory, hence the explicit destructor call and the plain operator
// delete.
void FreeBuffer(BlockBuffer* b) {
  Unhash(b);
  --b->pool->bufferCount;
  b->~BlockBuffer();
  ::operator delete(static_cast<void*>(b));
}

}  // namespace

BlockPool* CreatePool(int16_t bufferSize, int16_t bufferCount) {
  PoolError = POOL_ERROR_NONE;
  BlockPool* pool = new (std::nothrow) BlockPool;
  if (pool == nullptr) {
    PoolError = POOL_ERROR_NO_MEMORY;
    return nullptr;
  }
  pool->bufferSize = bufferSize;
  // The pool is registered before it has buffers because AddBuffers refuses an unregistered pool.
  pool->link = pools;
  pools = pool;
  ++registryChanges;
  if (AddBuffers(pool, bufferCount) < bufferCount) {
    while (BlockBuffer* b = pool->lruFirst) {
      Unlink(pool, b);
      FreeBuffer(b);
    }
    // Nothing was registered since, so the pool is still the head of the registry.
    pools = pool->link;
    ++registryChanges;
    delete[] pool->buckets;
    delete pool;
    PoolError = POOL_ERROR_NO_MEMORY;
    return nullptr;
  }
  return pool;
}

// Buffers are freed even when pinned, which ends the life of their data pointers. Attached files
// stay open and registered, and DetachFile can still close them.
int16_t FreePool(BlockPool* pool) {
  PoolError = POOL_ERROR_NONE;
  if (!PoolRegistered(pool)) {
    PoolError = POOL_ERROR_NOT_REGISTERED;
    return -1;
  }
  int16_t result = 1;
  // Collects each written file once, so it is synced a single time after all the writes. The
  // pointers hold because DetachFile removes its file from the buffers before deleting it.
  std::vector<const PoolFile*> written;
  while (BlockBuffer* b = pool->lruFirst) {
    if (b->dirtyFlag) {
      if (!WriteBack(b)) result = -1;
      else if (std::find(written.begin(), written.end(), b->file) == written.end())
        written.push_back(b->file);
    }
    Unlink(pool, b);
    FreeBuffer(b);
  }
  for (const PoolFile* f : written) {
    if (!f->access->Sync(f->fileHandle)) {
      PoolError = POOL_ERROR_IO;
      result = -1;
    }
  }
  for (BlockPool** p = &pools; *p != nullptr; p = &(*p)->link) {
    if (*p == pool) {
      *p = pool->link;
      ++registryChanges;
      break;
    }
  }
  delete[] pool->buckets;
  delete pool;
  return result;
}

// When memory runs out midway, the buffers already added stay and their number is returned. A
// count of zero or less adds nothing.
int16_t AddBuffers(BlockPool* pool, int count) {
  PoolError = POOL_ERROR_NONE;
  if (!PoolRegistered(pool)) {
    PoolError = POOL_ERROR_NOT_REGISTERED;
    return 0;
  }
  int16_t added = 0;
  while (added < count) {
    void* mem = ::operator new(kRecordBytes + size_t(pool->bufferSize), std::nothrow);
    if (mem == nullptr) {
      PoolError = POOL_ERROR_NO_MEMORY;
      break;
    }
    BlockBuffer* b = new (mem) BlockBuffer;
    b->pool = pool;
    b->data = static_cast<uint8_t*>(mem) + kRecordBytes;
    std::memset(b->data, 0, size_t(pool->bufferSize));
    b->next = pool->lruFirst;  // new buffers are reused first
    (pool->lruFirst ? pool->lruFirst->prev : pool->lruLast) = b;
    pool->lruFirst = b;
    ++pool->bufferCount;
    ++added;
  }
  Rehash(pool);
  return added;
}

// Stops early when no further buffer can be reused, so the result may be below count, with
// PoolError telling why.
int16_t RemoveBuffers(BlockPool* pool, int count) {
  PoolError = POOL_ERROR_NONE;
  if (!PoolRegistered(pool)) {
    PoolError = POOL_ERROR_NOT_REGISTERED;
    return 0;
  }
  int16_t removed = 0;
  while (removed < count) {
    BlockBuffer* b = FindVictim(pool);
    if (b == nullptr) break;
    Unlink(pool, b);
    FreeBuffer(b);
    ++removed;
  }
  Rehash(pool);
  return removed;
}

int16_t PoolBufferSize(const BlockPool* pool) { return pool->bufferSize; }

// Registration comes last, so no other call meets a half-built file, and each failure after the
// open closes the handle.
PoolFile* AttachFile(const char* path, BlockPool* pool, IndexFileMode mode) {
  PoolError = POOL_ERROR_NONE;
  if (!PoolRegistered(pool)) {
    PoolError = POOL_ERROR_NOT_REGISTERED;
    return nullptr;
  }
  IndexFileAccess& access = CurrentIndexFileAccess();
  const int32_t handle = access.Open(path, mode);
  if (handle < 0) {
    PoolError = POOL_ERROR_IO;
    return nullptr;
  }
  uint8_t size[2];
  if (!access.Seek(handle, 0) || access.Read(handle, size, 2) != 2) {
    access.Close(handle);
    PoolError = POOL_ERROR_IO;
    return nullptr;
  }
  const int16_t blockSize = GetI16(size);
  // A larger block would run past the end of a buffer's data area. A stored size of 0 or below
  // passes here and is caught by the next check.
  if (blockSize > pool->bufferSize) {
    access.Close(handle);
    PoolError = POOL_ERROR_BLOCK_SIZE;
    return nullptr;
  }
  if (blockSize < MIN_BLOCK_SIZE) {  // too small for one index entry
    access.Close(handle);
    PoolError = POOL_ERROR_IO;
    return nullptr;
  }
  PoolFile* file = new (std::nothrow) PoolFile;
  if (file == nullptr) {
    access.Close(handle);
    PoolError = POOL_ERROR_NO_MEMORY;
    return nullptr;
  }
  file->fileHandle = handle;
  file->pool = pool;
  file->fileBlockSize = blockSize;
  file->access = &access;
  file->link = files;
  files = file;
  ++registryChanges;
  return file;
}

int16_t DetachFile(PoolFile* file) {
  PoolError = POOL_ERROR_NONE;
  if (!FileAttached(file)) {
    PoolError = POOL_ERROR_NOT_ATTACHED;
    return -1;
  }
  int16_t result = 1;
  // If the pool has been freed, its buffers are gone too, and only the handle and the registry
  // entry remain to be dealt with.
  if (PoolRegistered(file->pool)) {
    // Must precede the loop, because untagging drops dirty data and because FlushFile resets
    // PoolError.
    if (FlushFile(file) != 1) result = -1;
    for (BlockBuffer* b = file->pool->lruFirst; b != nullptr; b = b->next) {
      if (b->file != file) continue;
      if (b->pinCount > 0) {
        // Its holder can no longer release it; it stays out of use.
        Unhash(b);
        b->file = nullptr;
        PoolError = POOL_ERROR_PINNED;
        result = -1;
      } else {
        Untag(b);
      }
    }
  }
  file->access->Close(file->fileHandle);
  for (PoolFile** f = &files; *f != nullptr; f = &(*f)->link) {
    if (*f == file) {
      *f = file->link;
      // Also voids the file remembered by CheckFile before its memory is freed.
      ++registryChanges;
      break;
    }
  }
  delete file;
  return result;
}

int16_t FileBlockSize(const PoolFile* file) { return file->fileBlockSize; }

uint8_t* GetBlock(PoolFile* file, uint32_t n) {
  PoolError = POOL_ERROR_NONE;
  if (!CheckFile(file)) return nullptr;
  BlockPool* pool = file->pool;
  BlockBuffer* b = Lookup(pool, file, n);
  if (b == nullptr) {
    b = FindVictim(pool);
    if (b == nullptr) return nullptr;
    // FindVictim has already untagged the buffer, so whatever a failed read leaves in it cannot be
    // found by Lookup.
    if (!ReadInto(file, n, b->data)) {
      PoolError = POOL_ERROR_IO;
      return nullptr;  // the buffer stays untagged and clean
    }
    Tag(b, file, n);
  }
  // A block that is already pinned yields the same pointer again and then needs one more release.
  ++b->pinCount;
  MoveToLast(pool, b);
  return b->data;
}

uint8_t* NewBlock(PoolFile* file, uint32_t n) {
  PoolError = POOL_ERROR_NONE;
  if (!CheckFile(file)) return nullptr;
  BlockPool* pool = file->pool;
  if (BlockBuffer* old = Lookup(pool, file, n); old != nullptr && old->pinCount == 0)
    Untag(old);  // a stale copy of a block that never reached the file
  BlockBuffer* b = FindVictim(pool);
  if (b == nullptr) return nullptr;
  Tag(b, file, n);
  // The buffer is still clean after this, so the new block reaches the file only if the caller
  // ends with ReleaseBlock and not ReleaseUnchanged.
  std::memset(b->data, 0, size_t(pool->bufferSize));
  ++b->pinCount;
  MoveToLast(pool, b);
  return b->data;
}

int16_t ReleaseBlock(PoolFile* file, uint8_t* data, int16_t writeNow) {
  PoolError = POOL_ERROR_NONE;
  if (!CheckFile(file)) return -1;
  BlockBuffer* b = BufferOf(data);
  // Rejects data from another pool and a release without a matching pin.
  if (b->data != data || b->pool != file->pool || b->pinCount <= 0) return -1;
  // The pin goes before the write, so the caller has lost its hold on the data even when the write
  // fails.
  --b->pinCount;
  if (writeNow) {
    // WriteBack clears the flag before the sync is tried. If a block was dirty and the sync fails,
    // the flag returns to 1 and a later flush writes it again.
    const int16_t wasDirty = b->dirtyFlag;
    if (!WriteBack(b) ||
        !file->access->SyncRange(file->fileHandle, BlockPosition(file, b->blockNumber),
                                 uint64_t(uint16_t(b->blockBytes)))) {
      PoolError = POOL_ERROR_IO;
      b->dirtyFlag = wasDirty;
      return -1;
    }
  } else {
    b->dirtyFlag = 1;
  }
  MoveToLast(file->pool, b);
  return 1;
}

// Leaves the dirty flag alone, so a change marked by an earlier release is still written.
int16_t ReleaseUnchanged(PoolFile* file, uint8_t* data) {
  PoolError = POOL_ERROR_NONE;
  if (!CheckFile(file)) return -1;
  BlockBuffer* b = BufferOf(data);
  if (b->data != data || b->pool != file->pool || b->pinCount <= 0) return -1;
  --b->pinCount;
  MoveToLast(file->pool, b);
  return 1;
}

// Goes on after a failed write to save as many blocks as possible. Pinned dirty blocks are written
// too, and blocks stay cached.
int16_t FlushFile(PoolFile* file) {
  PoolError = POOL_ERROR_NONE;
  if (!CheckFile(file)) return -1;
  int16_t result = 1;
  for (BlockBuffer* b = file->pool->lruFirst; b != nullptr; b = b->next)
    if (b->file == file && b->dirtyFlag && !WriteBack(b)) result = -1;
  // Needed even if nothing was dirty, since FindVictim writes blocks back without syncing.
  if (!file->access->Sync(file->fileHandle)) {
    PoolError = POOL_ERROR_IO;
    result = -1;
  }
  return result;
}

// Pinned buffers keep their tag and contents; for the others the next GetBlock reads the file
// again.
void DropFileBlocks(PoolFile* file) {
  if (!FileAttached(file) || !PoolRegistered(file->pool)) return;
  for (BlockBuffer* b = file->pool->lruFirst; b != nullptr; b = b->next)
    if (b->file == file && b->pinCount == 0) Untag(b);
}

bool BlockVerified(const uint8_t* data) { return BufferOf(data)->verified; }
void MarkBlockVerified(uint8_t* data) { BufferOf(data)->verified = true; }

// Uses the registry checks directly instead of CheckFile, which leaves PoolError untouched.
const uint8_t* PeekBlock(const PoolFile* file, uint32_t n) {
  if (!FileAttached(file) || !PoolRegistered(file->pool)) return nullptr;
  const BlockBuffer* b = Lookup(file->pool, file, n);
  return b != nullptr ? b->data : nullptr;
}

// Bypasses the buffers, so changes not yet written back do not show. The caller provides room for
// one whole block of the file in out.
bool ReadBlockFromFile(const PoolFile* file, uint32_t n, uint8_t* out) {
  return FileAttached(file) && ReadInto(file, n, out);
}

}  // namespace vnk::btree
