// The engine's state, error reporting, the pool-sizing operations, and
// opening, flushing and closing index files.
#include <cstring>
#include <new>

#include "btree/engine.h"

namespace vnk {
// Keeps the code of the last outermost operation after it returns, because only nested scopes
// restore it.
int16_t IndexLastOperation = 0;
int16_t IndexErrorCode = 0;
int16_t IndexErrorSite = 0;
}  // namespace vnk

namespace vnk::btree {

BlockPool* enginePool = nullptr;
// This and poolBufferCount are 0 while there is no pool; IndexInit sets them and IndexTerminate
// clears them.
int16_t poolBlockSize = 0;
int16_t poolBufferCount = 0;
// Linked through `link`, newest first. ShiftToLeft also walks this list, to move the cursors of
// handles whose entries it shifts.
IndexHandle* openHandles = nullptr;
// One record per open file, shared by all handles on it and counted in openCount.
IndexFile* openFiles = nullptr;

namespace {

int operationDepth = 0;

constexpr int16_t kDefaultBufferCount = 5;
constexpr int16_t kMinBufferCount = 4;
constexpr int16_t kDefaultBlockSize = 512;

// Compares addresses without reading through `h`, so a pointer to a handle already deleted can be
// passed in.
bool HandleOpen(const IndexHandle* h) {
  for (IndexHandle* p = openHandles; p != nullptr; p = p->link)
    if (p == h) return true;
  return false;
}

bool FileOpen(const IndexFile* f) {
  for (IndexFile* p = openFiles; p != nullptr; p = p->link)
    if (p == f) return true;
  return false;
}

// `p` points at the link that leads to the current handle, so unlinking the head needs no special
// case. The handle itself is not freed, and one that is not listed changes nothing.
void UnregisterHandle(IndexHandle* h) {
  for (IndexHandle** p = &openHandles; *p != nullptr; p = &(*p)->link) {
    if (*p == h) {
      *p = h->link;
      return;
    }
  }
}

void UnregisterFile(IndexFile* f) {
  for (IndexFile** p = &openFiles; *p != nullptr; p = &(*p)->link) {
    if (*p == f) {
      *p = f->link;
      return;
    }
  }
}

// Frees memory only: the record must be out of openFiles, and its pool file detached if it was
// attached.
void FreeFileRecord(IndexFile* f) {
  delete[] f->filePath;
  delete f;
}

// Loads the working copy from block 0 (site 7).
int16_t ReadControlBlock(IndexFile* f) {
  uint8_t* b = GetBlock(f->poolFile, 0);
  if (b == nullptr) return Fail(INDEX_ERROR_GET_BLOCK, INDEX_SITE_READ_CONTROL);
  // The check word is compared before anything is decoded, so no field of a corrupted block is
  // used.
  if (GetU32(b + CONTROL_CHECK_WORD) != ComputeCheckWord(b)) {
    ReleaseUnchanged(f->poolFile, b);
    return Fail(INDEX_ERROR_CHECK_WORD, INDEX_SITE_READ_CONTROL);
  }
  const ControlFields c = DecodeControl(b);
  // A control block whose check is right may still name blocks that the
  // file cannot hold; such a file is damaged.
  const uint32_t h = c.highestBlock;
  const bool empty = c.rootBlock == NO_BLOCK;
  // The fields must also agree with each other: root NO_BLOCK goes with 0 levels and both leaf
  // ends 0. A root of 3 with 0 levels is rejected, and so is a root of 3 when highestBlock is 2.
  const bool sane = c.blockSize == FileBlockSize(f->poolFile) && h != 0xFFFFFFFFu &&
                    c.rootBlock <= h && c.firstLeaf <= h && c.lastLeaf <= h && c.freeList <= h &&
                    c.levels >= 0 && c.levels <= MAX_LEVELS && empty == (c.levels == 0) &&
                    (empty ? c.firstLeaf == 0 && c.lastLeaf == 0
                           : c.firstLeaf != 0 && c.lastLeaf != 0);
  if (!sane) {
    ReleaseUnchanged(f->poolFile, b);
    return Fail(INDEX_ERROR_DAMAGED, INDEX_SITE_READ_CONTROL);
  }
  // The file must hold every block up to highestBlock: a shorter one would
  // get its new blocks far behind its end.
  if (h != 0) {
    // Fetched only to prove that it can be read; its contents are not looked at here.
    uint8_t* last = GetBlock(f->poolFile, h);
    if (last == nullptr) {
      ReleaseUnchanged(f->poolFile, b);
      return Fail(INDEX_ERROR_DAMAGED, INDEX_SITE_READ_CONTROL);
    }
    ReleaseUnchanged(f->poolFile, last);
  }
  // Copies just the ControlFields part, leaving path, links and counts alone. It comes after all
  // checks, so a rejected block never reaches the working copy.
  static_cast<ControlFields&>(*f) = c;
  f->written = c;
  if (ReleaseUnchanged(f->poolFile, b) != 1)
    return Fail(INDEX_ERROR_RELEASE_UNCHANGED, INDEX_SITE_READ_CONTROL);
  return 1;
}

// Stores the working copy in block 0 and writes it at once (site 8).  When
// the working copy is what block 0 holds already, nothing is written: a
// file in which nothing changed keeps its bytes and its time.
int16_t WriteControlBlock(IndexFile* f) {
  const ControlFields& fields = *f;
  if (fields == f->written) return 1;
  uint8_t* b = GetBlock(f->poolFile, 0);
  if (b == nullptr) return Fail(INDEX_ERROR_GET_BLOCK, INDEX_SITE_WRITE_CONTROL);
  EncodeControl(fields, b);
  // The last argument is 1 for an immediate write; ReleaseChanged passes 0.
  if (ReleaseBlock(f->poolFile, b, 1) != 1)
    return Fail(INDEX_ERROR_RELEASE_CHANGED, INDEX_SITE_WRITE_CONTROL);
  // Updated only after a successful write, so after a failure the fields still differ and the next
  // flush tries again.
  f->written = fields;
  return 1;
}

}  // namespace

// Returns INDEX_FAIL so that callers can report and return in one statement. The latest call wins:
// code that may fail again while cleaning up must keep or restore the first error.
int16_t Fail(int16_t code, int16_t site) {
  IndexErrorCode = code;
  IndexErrorSite = site;
  return INDEX_FAIL;
}

void ClearError() {
  IndexErrorCode = INDEX_ERROR_NONE;
  IndexErrorSite = 0;
}

OperationScope::OperationScope(int16_t code)
    : outer_(IndexLastOperation), nested_(operationDepth > 0) {
  ++operationDepth;
  IndexLastOperation = code;
}

OperationScope::~OperationScope() {
  --operationDepth;
  if (nested_) IndexLastOperation = outer_;
}

int16_t CheckHandle(IndexHandle* handle) {
  // The list is searched first because handle->indexFile may be read only once the handle is known
  // to exist.
  if (handle == nullptr || !HandleOpen(handle))
    return Fail(INDEX_ERROR_HANDLE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  if (!FileOpen(handle->indexFile))
    return Fail(INDEX_ERROR_FILE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  return 1;
}

int16_t CheckWritableHandle(IndexHandle* handle) {
  if (CheckHandle(handle) != 1) return INDEX_FAIL;
  // Both flags count: a file open for update can also have a read-only handle, which must not
  // change it.
  if (handle->readOnly || handle->indexFile->readOnly)
    return Fail(INDEX_ERROR_READ_ONLY, INDEX_SITE_CHECK_HANDLE);
  return 1;
}

// On success the caller holds the block and must give it back through one of the release functions
// below. On null the error is already set and there is nothing to release.
uint8_t* Fetch(const Tree& t, uint32_t n, int16_t site) {
  IndexFile* f = t.file;
  if (n == NO_BLOCK || n > f->highestBlock) {
    Fail(INDEX_ERROR_DAMAGED, site);
    return nullptr;
  }
  uint8_t* b = GetBlock(f->poolFile, n);
  if (b == nullptr) {
    Fail(INDEX_ERROR_GET_BLOCK, site);
    return nullptr;
  }
  // The layout check is skipped for a block that carries the verified mark, so repeated fetches
  // need not pay for it again.
  if (!BlockVerified(b)) {
    if (CheckBlockLayout(b, t.blockSize, f->highestBlock).problem != LayoutProblem::kNone) {
      ReleaseUnchanged(f->poolFile, b);
      Fail(INDEX_ERROR_DAMAGED, site);
      return nullptr;
    }
    MarkBlockVerified(b);
  }
  return b;
}

bool ReleaseChanged(const Tree& t, uint8_t* data, int16_t site) {
  if (ReleaseBlock(t.file->poolFile, data, 0) == 1) return true;
  Fail(INDEX_ERROR_RELEASE_CHANGED, site);
  return false;
}

bool ReleaseClean(const Tree& t, uint8_t* data, int16_t site) {
  if (ReleaseUnchanged(t.file->poolFile, data) == 1) return true;
  Fail(INDEX_ERROR_RELEASE_UNCHANGED, site);
  return false;
}

// Release results are ignored on purpose, since the caller's failure is the one to report.
// `changed` must be true once any byte of the block was edited.
void ReleaseAfterFailure(const Tree& t, uint8_t* data, bool changed) {
  if (changed)
    (void)ReleaseBlock(t.file->poolFile, data, 0);
  else
    (void)ReleaseUnchanged(t.file->poolFile, data);
}

// `*lower` tells the insertion code whether block n is a leaf: it then equals LEAF_MARK.
bool ReadLower(const Tree& t, uint32_t n, int16_t site, uint32_t* lower) {
  uint8_t* b = Fetch(t, n, site);
  if (b == nullptr) return false;
  *lower = LowerBlock(b);
  return ReleaseClean(t, b, site);
}

// `n` is passed by value, so `next` may point to the same variable, as the sibling walks in
// insertion do.
bool ReadNext(const Tree& t, uint32_t n, int16_t site, uint32_t* next) {
  uint8_t* b = Fetch(t, n, site);
  if (b == nullptr) return false;
  *next = NextBlock(b);
  return ReleaseClean(t, b, site);
}

// The blocks go out before the control block that refers to them. The handle must have been
// checked by the caller.
int16_t FlushIndex(IndexHandle* handle) {
  IndexFile* f = handle->indexFile;
  int16_t result = 1;
  if (FlushFile(f->poolFile) != 1) result = Fail(INDEX_ERROR_FLUSH, INDEX_SITE_FLUSH);
  // The control block is written even after a failed flush; the first
  // failure is the one reported.
  const int16_t code = IndexErrorCode, site = IndexErrorSite;
  if (WriteControlBlock(f) != 1) {
    // WriteControlBlock has overwritten the error variables, so the flush error is put back.
    if (result != 1) Fail(code, site);
    result = INDEX_FAIL;
  }
  return result;
}

int16_t CloseIndex(IndexHandle* handle) {
  if (FlushIndex(handle) != 1) return INDEX_FAIL;  // the handle stays open
  // Taken before the handle is deleted, as the file record is still needed below.
  IndexFile* f = handle->indexFile;
  UnregisterHandle(handle);
  delete handle;
  // With two handles the count drops from 2 to 1 and the file stays attached; the last close
  // detaches it. The record is freed even if the detach fails, so that close cannot be repeated.
  if (--f->openCount == 0) {
    int16_t result = 1;
    if (DetachFile(f->poolFile) != 1) result = Fail(INDEX_ERROR_DETACH, INDEX_SITE_CLOSE_DETACH);
    UnregisterFile(f);
    FreeFileRecord(f);
    return result;
  }
  return 1;
}

}  // namespace vnk::btree

namespace vnk {

using namespace btree;

int16_t IndexInit(int16_t bufferCount, int16_t blockSize) {
  OperationScope op(INDEX_OP_INIT);
  if (enginePool != nullptr) return Fail(INDEX_ERROR_POOL_EXISTS, INDEX_SITE_POOL_SIZE);
  if (bufferCount == 0) bufferCount = kDefaultBufferCount;
  if (blockSize == 0) blockSize = kDefaultBlockSize;
  // Runs after the zero test: 0 buffers become 5, while 2 or a negative number become 4. A block
  // size that is too small becomes the default of 512, not the minimum.
  if (bufferCount < kMinBufferCount) bufferCount = kMinBufferCount;
  if (blockSize < MIN_BLOCK_SIZE) blockSize = kDefaultBlockSize;
  BlockPool* pool = CreatePool(blockSize, bufferCount);
  if (pool == nullptr) return Fail(INDEX_ERROR_NO_MEMORY, INDEX_SITE_POOL_SIZE);
  enginePool = pool;
  poolBlockSize = blockSize;
  poolBufferCount = bufferCount;
  return 1;
}

int16_t IndexTerminate() {
  OperationScope op(INDEX_OP_TERMINATE);
  ClearError();
  if (enginePool == nullptr) return Fail(INDEX_ERROR_NO_POOL, INDEX_SITE_TERMINATE);
  // Each successful close unlinks the head, so the loop ends. A failed one returns with the pool
  // and the remaining handles intact, and the call can be repeated.
  while (openHandles != nullptr)  // newest first
    if (CloseIndex(openHandles) != 1) return INDEX_FAIL;
  int16_t result = 1;
  if (FreePool(enginePool) != 1) result = Fail(INDEX_ERROR_POOL_EXISTS, INDEX_SITE_FREE_POOL);
  enginePool = nullptr;
  poolBlockSize = 0;
  poolBufferCount = 0;
  return result;
}

int16_t IndexBufferCount() {
  OperationScope op(INDEX_OP_BUFFER_COUNT);
  return poolBufferCount;
}

int16_t IndexBlockSize() {
  OperationScope op(INDEX_OP_BLOCK_SIZE);
  return poolBlockSize;
}

int16_t IndexAddBuffers(int16_t count) {
  OperationScope op(INDEX_OP_ADD_BUFFERS);
  if (enginePool == nullptr) {
    Fail(INDEX_ERROR_NO_POOL, INDEX_SITE_POOL_SIZE);
    return 0;
  }
  if (count <= 0) return 0;
  // Keeps the total within int16_t: with 5 buffers, a request for 32767 is cut to 32762.
  if (count > INT16_MAX - poolBufferCount) count = int16_t(INT16_MAX - poolBufferCount);
  const int16_t added = AddBuffers(enginePool, count);
  // A partial success sets the error but still counts and returns the buffers that were added.
  if (added < count) Fail(INDEX_ERROR_NO_MEMORY, INDEX_SITE_POOL_SIZE);
  poolBufferCount = int16_t(poolBufferCount + added);
  return added;
}

int16_t IndexRemoveBuffers(int16_t count) {
  OperationScope op(INDEX_OP_REMOVE_BUFFERS);
  if (enginePool == nullptr) {
    Fail(INDEX_ERROR_NO_POOL, INDEX_SITE_POOL_SIZE);
    return 0;
  }
  if (count <= 0) return 0;
  // With 6 buffers, a request to remove 5 would leave 1, so it is cut to 2. With 4 buffers it is
  // cut to 0, which the next test catches.
  if (poolBufferCount - count < kMinBufferCount) count = int16_t(poolBufferCount - kMinBufferCount);
  if (count <= 0) return 0;
  const int16_t removed = RemoveBuffers(enginePool, count);
  poolBufferCount = int16_t(poolBufferCount - removed);
  return removed;
}

IndexHandle* IndexOpen(const char* path, IndexCompare compare, IndexOpenMode mode) {
  OperationScope op(INDEX_OP_OPEN);
  ClearError();
  if (compare == nullptr) compare = DefaultCompare;
  if (enginePool == nullptr) {
    Fail(INDEX_ERROR_NO_POOL, INDEX_SITE_OPEN);
    return nullptr;
  }
  if (path == nullptr) {
    Fail(INDEX_ERROR_OPEN, INDEX_SITE_OPEN);
    return nullptr;
  }
  const bool readOnly = mode == INDEX_OPEN_READ_ONLY;
  // The file open already under this or another path, if any.
  IndexFileIdentity identity;
  const bool identified = CurrentIndexFileAccess().Identify(path, &identity);
  IndexFile* f = nullptr;
  for (IndexFile* p = openFiles; p != nullptr; p = p->link) {
    // Identities are compared only when both are known; otherwise the path strings must match
    // exactly, so "a.idx" and "./a.idx" would count as different files.
    const bool same = identified && p->identified ? p->identity == identity
                                                  : std::strcmp(p->filePath, path) == 0;
    if (same) f = p;
  }
  // The file was attached read-only, so an update handle cannot share it. The reverse, a read-only
  // handle on a file open for update, is allowed.
  if (f != nullptr && f->readOnly && !readOnly) {
    Fail(INDEX_ERROR_READ_ONLY, INDEX_SITE_OPEN);
    return nullptr;
  }
  // Remembers whether a later failure must also remove the file record or leave it to the handles
  // already using it.
  const bool created = f == nullptr;
  if (created) {
    f = new (std::nothrow) IndexFile;
    const size_t length = std::strlen(path);
    char* copy = f != nullptr ? new (std::nothrow) char[length + 1] : nullptr;
    // One test covers both allocations: without a record `copy` is null too, and deleting a null
    // pointer does nothing.
    if (copy == nullptr) {
      delete f;
      Fail(INDEX_ERROR_NO_MEMORY, INDEX_SITE_OPEN_FILE_RECORD);
      return nullptr;
    }
    std::memcpy(copy, path, length + 1);
    f->filePath = copy;
    f->identified = identified;
    f->identity = identity;
    f->readOnly = readOnly;
    f->link = openFiles;
    openFiles = f;
  }
  IndexHandle* h = new (std::nothrow) IndexHandle;
  if (h == nullptr) {
    if (created) {
      UnregisterFile(f);
      FreeFileRecord(f);
    }
    Fail(INDEX_ERROR_NO_MEMORY, INDEX_SITE_OPEN_HANDLE);
    return nullptr;
  }
  h->indexFile = f;
  h->compareFunction = compare;
  h->readOnly = readOnly;
  h->link = openHandles;
  openHandles = h;
  // Only the first handle attaches the file and reads its control block; later ones share the pool
  // file and the working copy.
  if (f->openCount == 0) {
    f->poolFile =
        AttachFile(path, enginePool, readOnly ? IndexFileMode::kReadOnly : IndexFileMode::kUpdate);
    if (f->poolFile == nullptr) {
      // PoolError is read before the cleanup and reported after it, so nothing in between can
      // change the result.
      const int16_t code = PoolError == POOL_ERROR_BLOCK_SIZE ? INDEX_ERROR_BLOCK_SIZE : INDEX_ERROR_OPEN;
      UnregisterHandle(h);
      delete h;
      UnregisterFile(f);
      FreeFileRecord(f);
      Fail(code, INDEX_SITE_OPEN);
      return nullptr;
    }
    if (ReadControlBlock(f) != 1) {
      (void)DetachFile(f->poolFile);  // the control block's failure is reported
      UnregisterHandle(h);
      delete h;
      UnregisterFile(f);
      FreeFileRecord(f);
      return nullptr;
    }
  }
  // Counted last, so the failure paths above have no count to undo.
  ++f->openCount;
  return h;
}

int16_t IndexFlush(IndexHandle* handle) {
  OperationScope op(INDEX_OP_FLUSH);
  ClearError();
  if (CheckHandle(handle) != 1) return INDEX_FAIL;
  return FlushIndex(handle);
}

int16_t IndexDiscard(IndexHandle* handle) {
  OperationScope op(INDEX_OP_DISCARD);
  ClearError();
  if (CheckHandle(handle) != 1) return INDEX_FAIL;
  IndexFile* f = handle->indexFile;
  // Dropping the blocks would also take away changes made through the other handles.
  if (f->openCount > 1) return Fail(INDEX_ERROR_SHARED, INDEX_SITE_CLOSE_HANDLE);
  // Must come before the detach. The working copy of the control fields is not written either,
  // unlike in CloseIndex.
  DropFileBlocks(f->poolFile);
  UnregisterHandle(handle);
  delete handle;
  f->openCount = 0;
  int16_t result = 1;
  // Nothing is left to write: the detach only closes the file.
  if (DetachFile(f->poolFile) != 1) result = Fail(INDEX_ERROR_DETACH, INDEX_SITE_CLOSE_DETACH);
  UnregisterFile(f);
  FreeFileRecord(f);
  return result;
}

int16_t IndexClose(IndexHandle* handle) {
  OperationScope op(INDEX_OP_CLOSE);
  ClearError();
  // Closing the same pointer twice is caught here, as the first close took it off the list. After
  // a failed flush the handle is still listed and can be closed again.
  if (CheckHandle(handle) != 1) return INDEX_FAIL;
  return CloseIndex(handle);
}

}  // namespace vnk
