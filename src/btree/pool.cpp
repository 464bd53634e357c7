#include "btree/pool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "btree/btree.h"
#include "btree/error_codes.h"
#include "btree/file_access.h"
#include "btree/format.h"

namespace vnk::btree {

// One buffer; its data area follows the record in the same allocation.
struct BlockBuffer {
  BlockBuffer* next = nullptr;  // towards lruLast
  BlockBuffer* prev = nullptr;  // towards lruFirst
  int16_t pinCount = 0;
  int32_t fileHandle = -1;      // -1: holds no block
  uint32_t blockNumber = 0xFFFFFFFFu;
  int16_t blockBytes = 0;
  int16_t dirtyFlag = 0;
  bool verified = false;
  bool shaped = false;          // see BlockShaped
  BlockBuffer* hashNext = nullptr;  // next buffer in the same look-up bucket
  PoolFile* file = nullptr;     // the attached file the block belongs to
  // Points kRecordBytes past the start of this record; BufferOf relies on that fixed distance.
  uint8_t* data = nullptr;
};

struct PoolFile {
  PoolFile* link = nullptr;     // registry of the pool's files
  int32_t fileHandle = -1;
  int16_t fileBlockSize = 0;
  IndexFileAccess* access = nullptr;
  int dirtyBuffers = 0;         // buffers of this file with dirtyFlag set
  // By block number, kChecked: the layout of the block as the file access
  // holds it has been checked, and the access has not been given other
  // bytes of it since (looked at only while the access reads a private
  // copy); kShaped: as kChecked, for the engine's shape (BlockShaped);
  // kBuffered: a buffer of the pool holds the block.
  std::vector<uint8_t> state;
  // The access's private copy (IndexFileAccess::View) as it was last asked
  // for; asked again after every write.
  bool stateIncomplete = false;  // kBuffered could not be kept for every block
  bool viewKnown = false;
  const uint8_t* view = nullptr;
  uint64_t viewSize = 0;
  // The blocks released as changed since the file was attached (kChanged
  // marks them in `state`).
  std::vector<uint32_t> changed;
  bool changedIncomplete = false;
};

namespace {

// The record size rounded up to a multiple of 16, so the data keeps 16-byte alignment relative to
// the allocation; a record of 100 bytes would take 112.
constexpr size_t kRecordBytes = (sizeof(BlockBuffer) + 15) & ~size_t(15);

// Steps back from the data to the record in front of it, so it takes only pointers that GetBlock,
// NewBlock or PeekBlock returned.
BlockBuffer* BufferOf(uint8_t* data) {
  return reinterpret_cast<BlockBuffer*>(data - kRecordBytes);
}
const BlockBuffer* BufferOf(const uint8_t* data) {
  return reinterpret_cast<const BlockBuffer*>(data - kRecordBytes);
}

// Widening before the multiplication keeps large files from overflowing 32 bits; block 3 of a file
// with 512-byte blocks starts at 1536.
uint64_t BlockPosition(const PoolFile* file, uint32_t n) {
  return uint64_t(n) * uint64_t(uint16_t(file->fileBlockSize));
}

bool ReadInto(const PoolFile* file, uint32_t n, uint8_t* out) {
  const int32_t size = file->fileBlockSize;
  return file->access->ReadAt(file->fileHandle, BlockPosition(file, n), out, size) == size;
}

constexpr uint8_t kChecked = 1;
constexpr uint8_t kBuffered = 2;
constexpr uint8_t kShaped = 4;
constexpr uint8_t kChanged = 8;

bool HasState(const PoolFile* file, uint32_t n, uint8_t bit) {
  return n < file->state.size() && (file->state[n] & bit) != 0;
}

// Makes room for block n's state; false when there is no memory for it.
bool GrowState(PoolFile* file, uint32_t n) {
  try {
    file->state.resize(size_t(n) + 1 + size_t(n) / 2, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// False when there was no memory to keep it.
inline bool SetState(PoolFile* file, uint32_t n, uint8_t bit, bool on) {
  if (n >= file->state.size() && (!on || !GrowState(file, n))) return !on;
  file->state[n] = uint8_t(on ? file->state[n] | bit : file->state[n] & ~bit);
  return true;
}

bool Checked(const PoolFile* file, uint32_t n) { return HasState(file, n, kChecked); }

// The access's private copy of the file, asked for again after a write;
// null when it keeps none.
const uint8_t* ViewOf(PoolFile* file) {
  if (!file->viewKnown) {
    file->view = file->access->View(file->fileHandle, &file->viewSize);
    file->viewKnown = true;
  }
  return file->view;
}

// Block n straight from the private copy, when it holds the block.
const uint8_t* ViewedBlock(PoolFile* file, uint32_t n) {
  const uint8_t* view = ViewOf(file);
  const uint64_t at = BlockPosition(file, n);
  return view != nullptr && at + uint64_t(uint16_t(file->fileBlockSize)) <= file->viewSize
             ? view + at
             : nullptr;
}

// Without memory to keep it, the block is checked again when it is read
// again.
void SetChecked(PoolFile* file, uint32_t n, bool checked) { (void)SetState(file, n, kChecked, checked); }

// Notes that block n was changed.
void NoteChanged(PoolFile* file, uint32_t n) {
  if (HasState(file, n, kChanged) || file->changedIncomplete) return;
  try {
    file->changed.push_back(n);
  } catch (const std::bad_alloc&) {
    file->changedIncomplete = true;
    return;
  }
  if (!SetState(file, n, kChanged, true)) file->changedIncomplete = true;
}

void SetDirty(BlockBuffer* b, int16_t dirty) {
  if (b->file != nullptr && b->dirtyFlag != dirty) b->file->dirtyBuffers += dirty ? 1 : -1;
  b->dirtyFlag = dirty;
}

}  // namespace

BlockPool::~BlockPool() { delete[] buckets_; }

bool BlockPool::Attached(const PoolFile* file) const {
  for (const PoolFile* f = files_; f != nullptr; f = f->link)
    if (f == file) return true;
  return false;
}

bool BlockPool::CheckFile(const PoolFile* file) {
  if (file != nullptr && file == checkedFile_) return true;
  if (!Attached(file)) {
    error_ = POOL_ERROR_NOT_ATTACHED;
    return false;
  }
  checkedFile_ = file;
  return true;
}

void BlockPool::Unlink(BlockBuffer* b) {
  (b->prev ? b->prev->next : lruFirst_) = b->next;
  (b->next ? b->next->prev : lruLast_) = b->prev;
  b->next = b->prev = nullptr;
}

void BlockPool::MoveToLast(BlockBuffer* b) {
  if (lruLast_ == b) return;
  Unlink(b);
  b->prev = lruLast_;
  (lruLast_ ? lruLast_->next : lruFirst_) = b;
  lruLast_ = b;
}

size_t BlockPool::Bucket(const PoolFile* file, uint32_t n) const {
  const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(file)) >> 4) * 0x9E3779B97F4A7C15ull + n;
  return size_t((h ^ (h >> 29)) & bucketMask_);
}

void BlockPool::Unhash(BlockBuffer* b) {
  if (b->file == nullptr || buckets_ == nullptr) return;
  for (BlockBuffer** p = &buckets_[Bucket(b->file, b->blockNumber)]; *p != nullptr;
       p = &(*p)->hashNext) {
    if (*p == b) {
      *p = b->hashNext;
      break;
    }
  }
  b->hashNext = nullptr;
}

void BlockPool::Hash(BlockBuffer* b) {
  if (buckets_ == nullptr) return;
  BlockBuffer*& head = buckets_[Bucket(b->file, b->blockNumber)];
  b->hashNext = head;
  head = b;
}

// Sizes the look-up table for the pool's buffers (at least twice as many
// buckets).
void BlockPool::Rehash() {
  uint32_t size = 16;
  while (size < uint32_t(bufferCount_) * 2 && size < (1u << 20)) size *= 2;
  if (buckets_ != nullptr && bucketMask_ + 1 == size) return;
  delete[] buckets_;
  buckets_ = new (std::nothrow) BlockBuffer*[size]();
  bucketMask_ = buckets_ != nullptr ? size - 1 : 0;
  for (BlockBuffer* b = lruFirst_; b != nullptr; b = b->next) {
    b->hashNext = nullptr;
    if (b->file != nullptr) Hash(b);
  }
}

void BlockPool::Untag(BlockBuffer* b) {
  Unhash(b);
  if (b->file != nullptr) (void)SetState(b->file, b->blockNumber, kBuffered, false);
  SetDirty(b, 0);
  b->fileHandle = -1;
  b->blockNumber = 0xFFFFFFFFu;
  b->file = nullptr;
  b->verified = false;
  b->shaped = false;
}

void BlockPool::Tag(BlockBuffer* b, PoolFile* file, uint32_t n) {
  if (!SetState(file, n, kBuffered, true)) file->stateIncomplete = true;
  b->fileHandle = file->fileHandle;
  b->blockNumber = n;
  b->blockBytes = file->fileBlockSize;
  b->file = file;
  b->dirtyFlag = 0;
  b->verified = false;
  b->shaped = false;
  Hash(b);
}

bool BlockPool::WriteBack(BlockBuffer* b) {
  PoolFile* file = b->file;
  const int32_t size = b->blockBytes;
  if (file == nullptr) return false;
  // Whatever reaches the access, its check goes with it (a failed write may
  // have left part of it there).
  (void)SetState(file, b->blockNumber, kChecked | kShaped, false);
  file->viewKnown = false;  // a write may move or drop the copy
  if (file->access->WriteAt(file->fileHandle, BlockPosition(file, b->blockNumber), b->data, size) !=
      size) {
    error_ = POOL_ERROR_IO;
    return false;
  }
  (void)SetState(file, b->blockNumber, uint8_t((b->verified ? kChecked : 0) | (b->shaped ? kShaped : 0)),
                 true);
  SetDirty(b, 0);
  return true;
}

// A buffer to reuse: the least recently used unpinned one that is clean or
// whose write-back succeeds.  It comes back untagged.
BlockBuffer* BlockPool::FindVictim() {
  for (BlockBuffer* b = lruFirst_; b != nullptr; b = b->next) {
    if (b->pinCount > 0) continue;
    if (b->dirtyFlag && !WriteBack(b)) continue;  // kept dirty, tried again later
    Untag(b);
    return b;
  }
  error_ = POOL_ERROR_NO_BUFFER;
  return nullptr;
}

BlockBuffer* BlockPool::Lookup(const PoolFile* file, uint32_t n) const {
  if (buckets_ != nullptr) {
    for (BlockBuffer* b = buckets_[Bucket(file, n)]; b != nullptr; b = b->hashNext)
      if (b->blockNumber == n && b->file == file) return b;
    return nullptr;
  }
  for (BlockBuffer* b = lruLast_; b != nullptr; b = b->prev)
    if (b->blockNumber == n && b->file == file) return b;
  return nullptr;
}

void BlockPool::FreeBuffer(BlockBuffer* b) {
  Unhash(b);
  SetDirty(b, 0);
  --bufferCount_;
  b->~BlockBuffer();
  ::operator delete(static_cast<void*>(b));
}

BlockPool* BlockPool::Create(int16_t bufferSize, int16_t bufferCount) {
  BlockPool* pool = new (std::nothrow) BlockPool;
  if (pool == nullptr) return nullptr;
  pool->bufferSize_ = bufferSize;
  if (pool->AddBuffers(bufferCount) < bufferCount) {
    while (BlockBuffer* b = pool->lruFirst_) {
      pool->Unlink(b);
      pool->FreeBuffer(b);
    }
    delete pool;
    return nullptr;
  }
  pool->error_ = POOL_ERROR_NONE;
  return pool;
}

int16_t BlockPool::Free(BlockPool* pool) {
  int16_t result = 1;
  std::vector<const PoolFile*> written;
  while (BlockBuffer* b = pool->lruFirst_) {
    if (b->dirtyFlag) {
      if (!pool->WriteBack(b)) result = -1;
      else if (std::find(written.begin(), written.end(), b->file) == written.end())
        written.push_back(b->file);
    }
    pool->Unlink(b);
    pool->FreeBuffer(b);
  }
  for (const PoolFile* f : written)
    if (!f->access->Sync(f->fileHandle)) result = -1;
  delete pool;
  return result;
}

int16_t BlockPool::AddBuffers(int count) {
  error_ = POOL_ERROR_NONE;
  int16_t added = 0;
  while (added < count) {
    void* mem = ::operator new(kRecordBytes + size_t(bufferSize_), std::nothrow);
    if (mem == nullptr) {
      error_ = POOL_ERROR_NO_MEMORY;
      break;
    }
    BlockBuffer* b = new (mem) BlockBuffer;
    b->data = static_cast<uint8_t*>(mem) + kRecordBytes;
    std::memset(b->data, 0, size_t(bufferSize_));
    b->next = lruFirst_;  // new buffers are reused first
    (lruFirst_ ? lruFirst_->prev : lruLast_) = b;
    lruFirst_ = b;
    ++bufferCount_;
    ++added;
  }
  Rehash();
  return added;
}

int16_t BlockPool::RemoveBuffers(int count) {
  error_ = POOL_ERROR_NONE;
  int16_t removed = 0;
  while (removed < count) {
    BlockBuffer* b = FindVictim();
    if (b == nullptr) break;
    Unlink(b);
    FreeBuffer(b);
    ++removed;
  }
  Rehash();
  return removed;
}

PoolFile* BlockPool::AttachFile(const char* path, IndexFileAccess& access, IndexFileMode mode) {
  error_ = POOL_ERROR_NONE;
  const int32_t handle = access.Open(path, mode);
  if (handle < 0) {
    error_ = POOL_ERROR_IO;
    return nullptr;
  }
  uint8_t size[2];
  if (!access.Seek(handle, 0) || access.Read(handle, size, 2) != 2) {
    access.Close(handle);
    error_ = POOL_ERROR_IO;
    return nullptr;
  }
  const int16_t blockSize = GetI16(size);
  if (blockSize > bufferSize_) {
    access.Close(handle);
    error_ = POOL_ERROR_BLOCK_SIZE;
    return nullptr;
  }
  if (blockSize < MIN_BLOCK_SIZE) {  // too small for one index entry
    access.Close(handle);
    error_ = POOL_ERROR_IO;
    return nullptr;
  }
  PoolFile* file = new (std::nothrow) PoolFile;
  if (file == nullptr) {
    access.Close(handle);
    error_ = POOL_ERROR_NO_MEMORY;
    return nullptr;
  }
  file->fileHandle = handle;
  file->fileBlockSize = blockSize;
  file->access = &access;
  file->link = files_;
  files_ = file;
  return file;
}

int16_t BlockPool::DetachFile(PoolFile* file) {
  error_ = POOL_ERROR_NONE;
  if (!Attached(file)) {
    error_ = POOL_ERROR_NOT_ATTACHED;
    return -1;
  }
  int16_t result = 1;
  if (FlushFile(file) != 1) result = -1;
  for (BlockBuffer* b = lruFirst_; b != nullptr; b = b->next) {
    if (b->file != file) continue;
    if (b->pinCount > 0) {
      // Its holder can no longer release it; it stays out of use.
      Unhash(b);
      SetDirty(b, 0);
      (void)SetState(file, b->blockNumber, kBuffered, false);
      b->file = nullptr;
      error_ = POOL_ERROR_PINNED;
      result = -1;
    } else {
      Untag(b);
    }
  }
  file->access->Close(file->fileHandle);
  for (PoolFile** f = &files_; *f != nullptr; f = &(*f)->link) {
    if (*f == file) {
      *f = file->link;
      break;
    }
  }
  if (checkedFile_ == file) checkedFile_ = nullptr;
  delete file;
  return result;
}

int16_t BlockPool::FileBlockSize(const PoolFile* file) { return file->fileBlockSize; }

uint8_t* BlockPool::GetBlock(PoolFile* file, uint32_t n) {
  error_ = POOL_ERROR_NONE;
  if (!CheckFile(file)) return nullptr;
  BlockBuffer* b = Lookup(file, n);
  if (b == nullptr) {
    b = FindVictim();
    if (b == nullptr) return nullptr;
    if (const uint8_t* viewed = ViewedBlock(file, n)) {
      std::memcpy(b->data, viewed, size_t(uint16_t(file->fileBlockSize)));
      Tag(b, file, n);
      b->verified = Checked(file, n);
      b->shaped = HasState(file, n, kShaped);
    } else {
      if (!ReadInto(file, n, b->data)) {
        error_ = POOL_ERROR_IO;
        return nullptr;  // the buffer stays untagged and clean
      }
      Tag(b, file, n);
    }
  }
  ++b->pinCount;
  MoveToLast(b);
  return b->data;
}

const uint8_t* BlockPool::ReadBlock(PoolFile* file, uint32_t n, uint8_t** pinned, bool* checked) {
  error_ = POOL_ERROR_NONE;
  *pinned = nullptr;
  if (!CheckFile(file)) return nullptr;
  if (file->stateIncomplete || HasState(file, n, kBuffered)) {
    if (BlockBuffer* b = Lookup(file, n)) {
      ++b->pinCount;
      MoveToLast(b);
      *pinned = b->data;
      *checked = b->verified;
      return b->data;
    }
  }
  if (const uint8_t* viewed = ViewedBlock(file, n)) {
    // A search reads entries and keys all over the block: asked for at
    // once, its cache lines arrive together rather than one after the other.
    for (int at = 64; at < file->fileBlockSize; at += 64) __builtin_prefetch(viewed + at);
    *checked = Checked(file, n);
    return viewed;
  }
  uint8_t* data = GetBlock(file, n);
  *pinned = data;
  *checked = data != nullptr && BufferOf(data)->verified;
  return data;
}

void BlockPool::MarkChecked(PoolFile* file, uint32_t n) { SetChecked(file, n, true); }

uint8_t* BlockPool::NewBlock(PoolFile* file, uint32_t n) {
  error_ = POOL_ERROR_NONE;
  if (!CheckFile(file)) return nullptr;
  if (BlockBuffer* old = Lookup(file, n); old != nullptr && old->pinCount == 0)
    Untag(old);  // a stale copy of a block that never reached the file
  BlockBuffer* b = FindVictim();
  if (b == nullptr) return nullptr;
  Tag(b, file, n);
  std::memset(b->data, 0, size_t(bufferSize_));
  ++b->pinCount;
  MoveToLast(b);
  return b->data;
}

int16_t BlockPool::ReleaseBlock(PoolFile* file, uint8_t* data, int16_t writeNow) {
  error_ = POOL_ERROR_NONE;
  if (!CheckFile(file)) return -1;
  BlockBuffer* b = BufferOf(data);
  if (b->data != data || b->file != file || b->pinCount <= 0) return -1;
  --b->pinCount;
  NoteChanged(file, b->blockNumber);
  if (writeNow != RELEASE_DIRTY) {
    const int16_t wasDirty = b->dirtyFlag;
    if (!WriteBack(b) ||
        (writeNow == RELEASE_WRITE_NOW &&
         !file->access->SyncRange(file->fileHandle, BlockPosition(file, b->blockNumber),
                                  uint64_t(uint16_t(b->blockBytes))))) {
      error_ = POOL_ERROR_IO;
      SetDirty(b, wasDirty);
      return -1;
    }
  } else {
    SetDirty(b, 1);
  }
  MoveToLast(b);
  return 1;
}

int16_t BlockPool::ReleaseUnchanged(PoolFile* file, uint8_t* data) {
  error_ = POOL_ERROR_NONE;
  if (!CheckFile(file)) return -1;
  BlockBuffer* b = BufferOf(data);
  if (b->data != data || b->file != file || b->pinCount <= 0) return -1;
  --b->pinCount;
  MoveToLast(b);
  return 1;
}

int16_t BlockPool::FlushFile(PoolFile* file) {
  error_ = POOL_ERROR_NONE;
  if (!CheckFile(file)) return -1;
  int16_t result = 1;
  for (BlockBuffer* b = lruFirst_; b != nullptr && file->dirtyBuffers > 0; b = b->next)
    if (b->file == file && b->dirtyFlag && !WriteBack(b)) result = -1;
  if (!file->access->Sync(file->fileHandle)) {
    error_ = POOL_ERROR_IO;
    result = -1;
  }
  return result;
}

void BlockPool::DropFileBlocks(PoolFile* file) {
  if (!Attached(file)) return;
  for (BlockBuffer* b = lruFirst_; b != nullptr; b = b->next)
    if (b->file == file && b->pinCount == 0) Untag(b);
}

const uint8_t* BlockPool::PeekBlock(const PoolFile* file, uint32_t n) const {
  if (!Attached(file)) return nullptr;
  const BlockBuffer* b = Lookup(file, n);
  return b != nullptr ? b->data : nullptr;
}

bool BlockPool::ReadBlockFromFile(const PoolFile* file, uint32_t n, uint8_t* out) const {
  return Attached(file) && ReadInto(file, n, out);
}

bool BlockPool::FileSize(const PoolFile* file, uint64_t* size) const {
  return Attached(file) && file->access->Size(file->fileHandle, size);
}

const std::vector<uint32_t>& BlockPool::ChangedBlocks(const PoolFile* file, bool* complete) const {
  *complete = !file->changedIncomplete;
  return file->changed;
}

bool BlockVerified(const uint8_t* data) { return BufferOf(data)->verified; }

bool BlockShaped(const uint8_t* data) { return BufferOf(data)->shaped; }

void MarkBlockShaped(uint8_t* data) {
  BlockBuffer* b = BufferOf(data);
  b->shaped = true;
  if (b->file != nullptr && !b->dirtyFlag) (void)SetState(b->file, b->blockNumber, kShaped, true);
}

void MarkBlockVerified(uint8_t* data) {
  BlockBuffer* b = BufferOf(data);
  b->verified = true;
  // A clean buffer holds what the access holds.
  if (b->file != nullptr && !b->dirtyFlag) SetChecked(b->file, b->blockNumber, true);
}

}  // namespace vnk::btree
