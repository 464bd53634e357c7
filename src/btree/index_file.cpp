// The engine object, error reporting, the pool-sizing operations, and
// opening, flushing and closing index files.
#include <cstring>
#include <new>

#include "btree/checker.h"
#include "btree/engine.h"

namespace vnk::btree {

namespace {

// Opens, flushes and closes the index files of one engine and sizes its buffer pool, recording a
// failed step as a code and a site in the shared EngineState. Handles on the same file share one
// file record, which holds the attached pool file, the working copy of the control fields and a
// count of its handles. A pool must exist before a file is opened; the first handle attaches the
// file and reads its control block, and the last one detaches it. Tree code gets its blocks from
// Fetch or FetchToRead, which check the layout, and gives them back through the release functions.
constexpr int16_t kDefaultBufferCount = 5;
// Lower limit for both IndexInit, which raises smaller counts to it, and IndexRemoveBuffers, which
// stops there.
constexpr int16_t kMinBufferCount = 4;
constexpr int16_t kDefaultBlockSize = 512;

// Compares addresses only and never reads through h, so it can be asked about a pointer that may
// no longer name a handle.
bool HandleOpen(const EngineState& e, const IndexHandle* h) {
  for (IndexHandle* p = e.openHandles; p != nullptr; p = p->link)
    if (p == h) return true;
  return false;
}

bool FileOpen(const EngineState& e, const IndexFile* f) {
  for (IndexFile* p = e.openFiles; p != nullptr; p = p->link)
    if (p == f) return true;
  return false;
}

// p points at the link that leads to the current handle, so removing the head needs no special
// case. The handle itself is not freed, and one that is not in the list changes nothing.
void UnregisterHandle(EngineState& e, IndexHandle* h) {
  for (IndexHandle** p = &e.openHandles; *p != nullptr; p = &(*p)->link) {
    if (*p == h) {
      *p = h->link;
      return;
    }
  }
}

// Must come before FreeFileRecord, or the list would keep a pointer to freed memory.
void UnregisterFile(EngineState& e, IndexFile* f) {
  for (IndexFile** p = &e.openFiles; *p != nullptr; p = &(*p)->link) {
    if (*p == f) {
      *p = f->link;
      return;
    }
  }
}

// The record owns its copy of the path, made in IndexOpen.
void FreeFileRecord(IndexFile* f) {
  delete[] f->filePath;
  delete f;
}

// Loads the working copy from block 0 (site 7).
int16_t ReadControlBlock(EngineState& e, IndexFile* f) {
  BlockPool* pool = e.pool;
  uint8_t* b = pool->GetBlock(f->poolFile, 0);
  if (b == nullptr) return Fail(e, INDEX_ERROR_GET_BLOCK, INDEX_SITE_READ_CONTROL);
  // The computed word has a zero high half, so a stored word with other bits there fails even when
  // its low half matches.
  if (GetU32(b + CONTROL_CHECK_WORD) != ComputeCheckWord(b)) {
    (void)pool->ReleaseUnchanged(f->poolFile, b);
    return Fail(e, INDEX_ERROR_CHECK_WORD, INDEX_SITE_READ_CONTROL);
  }
  const ControlFields c = DecodeControl(b);
  // A control block whose check is right may still name blocks that the
  // file cannot hold; such a file is damaged.
  const uint32_t h = c.highestBlock;
  const bool empty = c.rootBlock == NO_BLOCK;
  // An empty index needs root, levels and both leaf links all 0; any other needs all of them
  // nonzero. With highestBlock 5, root 3, levels 1 and both leaf links 3 the block passes; the
  // same with levels 0 fails, because empty is false while levels == 0 is true. The highest number
  // 0xFFFFFFFF is refused because the block count, one more, would wrap to 0.
  const bool sane = c.blockSize == BlockPool::FileBlockSize(f->poolFile) && h != 0xFFFFFFFFu &&
                    c.rootBlock <= h && c.firstLeaf <= h && c.lastLeaf <= h && c.freeList <= h &&
                    c.levels >= 0 && c.levels <= MAX_LEVELS && empty == (c.levels == 0) &&
                    (empty ? c.firstLeaf == 0 && c.lastLeaf == 0
                           : c.firstLeaf != 0 && c.lastLeaf != 0);
  if (!sane) {
    (void)pool->ReleaseUnchanged(f->poolFile, b);
    return Fail(e, INDEX_ERROR_DAMAGED, INDEX_SITE_READ_CONTROL);
  }
  // The file must hold every block up to highestBlock: a shorter one would
  // get its new blocks far behind its end.
  if (h != 0) {
    // Block 0 is still held here, so opening needs two buffers at once. A last block that cannot
    // be fetched is reported as damage, not as a failed read.
    uint8_t* last = pool->GetBlock(f->poolFile, h);
    if (last == nullptr) {
      (void)pool->ReleaseUnchanged(f->poolFile, b);
      return Fail(e, INDEX_ERROR_DAMAGED, INDEX_SITE_READ_CONTROL);
    }
    (void)pool->ReleaseUnchanged(f->poolFile, last);
  }
  // The cast assigns only the ControlFields part of the record and leaves its path, handle count
  // and links alone. Setting written to the same values makes WriteControlBlock do nothing until a
  // field changes.
  static_cast<ControlFields&>(*f) = c;
  f->written = c;
  if (pool->ReleaseUnchanged(f->poolFile, b) != 1)
    return Fail(e, INDEX_ERROR_RELEASE_UNCHANGED, INDEX_SITE_READ_CONTROL);
  return 1;
}

// Stores the working copy in block 0 and writes it at once (site 8).  When
// the working copy is what block 0 holds already, nothing is written: a
// file in which nothing changed keeps its bytes and its time.
int16_t WriteControlBlock(EngineState& e, IndexFile* f) {
  const ControlFields& fields = *f;
  if (fields == f->written) return 1;
  uint8_t* b = e.pool->GetBlock(f->poolFile, 0);
  if (b == nullptr) return Fail(e, INDEX_ERROR_GET_BLOCK, INDEX_SITE_WRITE_CONTROL);
  // The block is fetched rather than built afresh because EncodeControl leaves bytes 28 and up as
  // they were found.
  EncodeControl(fields, b);
  if (e.pool->ReleaseBlock(f->poolFile, b, RELEASE_WRITE_NOW) != 1)
    return Fail(e, INDEX_ERROR_RELEASE_CHANGED, INDEX_SITE_WRITE_CONTROL);
  // Set only after the write succeeded; after a failure the fields still differ from written, so
  // the next flush tries again.
  f->written = fields;
  return 1;
}

// Frees the handle and, with its last handle, the file record.
void ForgetHandle(EngineState& e, IndexHandle* handle) {
  // Read before the handle is deleted, since the count below still needs the file.
  IndexFile* f = handle->indexFile;
  UnregisterHandle(e, handle);
  delete handle;
  // The record goes with the last handle, so an attached pool file must be detached before this
  // call; afterwards its pointer is lost.
  if (--f->openCount == 0) {
    UnregisterFile(e, f);
    FreeFileRecord(f);
  }
}

}  // namespace

// Returns INDEX_FAIL so that a caller can record and return in one statement. A later failure
// overwrites the code and site of an earlier one, which is why clean-up paths avoid calling this.
int16_t Fail(EngineState& e, int16_t code, int16_t site) {
  e.errorCode = code;
  e.errorSite = site;
  ++e.failures;
  return INDEX_FAIL;
}

// Leaves the failures counter alone: OperationScope notes its value at the start of an operation,
// and it must only grow.
void ClearError(EngineState& e) {
  e.errorCode = INDEX_ERROR_NONE;
  e.errorSite = 0;
}

// The outer operation's code and the nesting are taken before the body changes them. A scope
// entered at depth 0 is the outermost one.
OperationScope::OperationScope(EngineState& e, int16_t code)
    : e_(e), outer_(e.lastOperation), nested_(e.operationDepth > 0), failuresBefore_(e.failures) {
  ++e.operationDepth;
  e.lastOperation = code;
}

// A nested scope puts the outer code back, while the outermost leaves its own as the last
// operation.
OperationScope::~OperationScope() {
  --e_.operationDepth;
  if (nested_) e_.lastOperation = outer_;
}

// The order matters: handle->indexFile is read only after the handle was found in the open list.
int16_t CheckHandle(EngineState& e, IndexHandle* handle) {
  if (handle == nullptr || !HandleOpen(e, handle))
    return Fail(e, INDEX_ERROR_HANDLE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  if (!FileOpen(e, handle->indexFile))
    return Fail(e, INDEX_ERROR_FILE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  return 1;
}

// Both flags count, because a read-only handle may share a file that another handle opened for
// update.
int16_t CheckWritableHandle(EngineState& e, IndexHandle* handle) {
  if (CheckHandle(e, handle) != 1) return INDEX_FAIL;
  if (handle->readOnly || handle->indexFile->readOnly)
    return Fail(e, INDEX_ERROR_READ_ONLY, INDEX_SITE_CHECK_HANDLE);
  return 1;
}

// On success the caller holds the block and must give it back with ReleaseChanged, ReleaseClean or
// ReleaseAfterFailure. On null the error is recorded and nothing is held. Block 0 is refused
// because as a link it means "none" and as a block it is the control block.
uint8_t* Fetch(const Tree& t, uint32_t n, int16_t site) {
  IndexFile* f = t.file;
  if (n == NO_BLOCK || n > f->highestBlock) {
    Fail(t, INDEX_ERROR_DAMAGED, site);
    return nullptr;
  }
  uint8_t* b = t.pool->GetBlock(f->poolFile, n);
  if (b == nullptr) {
    Fail(t, INDEX_ERROR_GET_BLOCK, site);
    return nullptr;
  }
  // The mark spares later fetches the layout check, so code that changes a block must keep its
  // layout valid.
  if (!BlockVerified(b)) {
    if (CheckBlockLayout(b, t.blockSize, f->highestBlock).problem != LayoutProblem::kNone) {
      (void)t.pool->ReleaseUnchanged(f->poolFile, b);
      Fail(t, INDEX_ERROR_DAMAGED, site);
      return nullptr;
    }
    MarkBlockVerified(b);
  }
  return b;
}

// Like Fetch, but for reading only: the result may lie outside the pool's buffers, and then
// *pinned stays null. The caller passes *pinned, not the result, to ReleaseRead or
// ReleaseReadAfterFailure.
const uint8_t* FetchToRead(const Tree& t, uint32_t n, int16_t site, uint8_t** pinned) {
  IndexFile* f = t.file;
  *pinned = nullptr;
  if (n == NO_BLOCK || n > f->highestBlock) {
    Fail(t, INDEX_ERROR_DAMAGED, site);
    return nullptr;
  }
  bool checked = false;
  const uint8_t* b = t.pool->ReadBlock(f->poolFile, n, pinned, &checked);
  if (b == nullptr) {
    Fail(t, INDEX_ERROR_GET_BLOCK, site);
    return nullptr;
  }
  if (!checked) {
    if (CheckBlockLayout(b, t.blockSize, f->highestBlock).problem != LayoutProblem::kNone) {
      ReleaseReadAfterFailure(t, *pinned);
      *pinned = nullptr;
      Fail(t, INDEX_ERROR_DAMAGED, site);
      return nullptr;
    }
    // With a buffer the mark goes on the buffer; without one the pool keeps it by block number.
    if (*pinned != nullptr)
      MarkBlockVerified(*pinned);
    else
      t.pool->MarkChecked(f->poolFile, n);
  }
  return b;
}

// A null pinned means no buffer is held, which counts as success.
bool ReleaseRead(const Tree& t, uint8_t* pinned, int16_t site) {
  return pinned == nullptr || ReleaseClean(t, pinned, site);
}

void ReleaseReadAfterFailure(const Tree& t, uint8_t* pinned) {
  if (pinned != nullptr) ReleaseAfterFailure(t, pinned, false);
}

// Hands the block back as changed without asking for an immediate write, unlike the control
// block's RELEASE_WRITE_NOW.
bool ReleaseChanged(const Tree& t, uint8_t* data, int16_t site) {
  if (t.pool->ReleaseBlock(t.file->poolFile, data, RELEASE_DIRTY) == 1) return true;
  Fail(t, INDEX_ERROR_RELEASE_CHANGED, site);
  return false;
}

bool ReleaseClean(const Tree& t, uint8_t* data, int16_t site) {
  if (t.pool->ReleaseUnchanged(t.file->poolFile, data) == 1) return true;
  Fail(t, INDEX_ERROR_RELEASE_UNCHANGED, site);
  return false;
}

// Ignores the release result and records nothing, so the error that led here stays the one
// reported. Pass changed as true if the block was altered, or the pool is told that it was not.
void ReleaseAfterFailure(const Tree& t, uint8_t* data, bool changed) {
  if (changed)
    (void)t.pool->ReleaseBlock(t.file->poolFile, data, RELEASE_DIRTY);
  else
    (void)t.pool->ReleaseUnchanged(t.file->poolFile, data);
}

// The link is copied out before the release, after which the block may not be read. If only the
// release fails, *lower is set but the result is false.
bool ReadLower(const Tree& t, uint32_t n, int16_t site, uint32_t* lower) {
  uint8_t* pinned = nullptr;
  const uint8_t* b = FetchToRead(t, n, site, &pinned);
  if (b == nullptr) return false;
  *lower = LowerBlock(b);
  return ReleaseRead(t, pinned, site);
}

// At the right end of a level this succeeds with *next 0, so callers must test for 0 before
// fetching again.
bool ReadNext(const Tree& t, uint32_t n, int16_t site, uint32_t* next) {
  uint8_t* pinned = nullptr;
  const uint8_t* b = FetchToRead(t, n, site, &pinned);
  if (b == nullptr) return false;
  *next = NextBlock(b);
  return ReleaseRead(t, pinned, site);
}

// Expects a handle that passed CheckHandle. It flushes the whole file, including changes made
// through other handles on it.
int16_t FlushIndex(EngineState& e, IndexHandle* handle) {
  IndexFile* f = handle->indexFile;
  // Nothing is ever written to a file opened read-only.
  if (f->readOnly) return 1;
  int16_t result = 1;
  if (e.pool->FlushFile(f->poolFile) != 1) result = Fail(e, INDEX_ERROR_FLUSH, INDEX_SITE_FLUSH);
  // The control block is written even after a failed flush; the first
  // failure is the one reported.
  const int16_t code = e.errorCode, site = e.errorSite;
  if (WriteControlBlock(e, f) != 1) {
    // The control block's failure has overwritten the flush's code and site, so the saved pair is
    // recorded again. If the flush had succeeded, the control block's own error stands.
    if (result != 1) Fail(e, code, site);
    result = INDEX_FAIL;
  }
  return result;
}

int16_t CloseIndex(EngineState& e, IndexHandle* handle) {
  if (FlushIndex(e, handle) != 1) return INDEX_FAIL;  // the handle stays open
  IndexFile* f = handle->indexFile;
  // With two handles open, closing one flushes, drops the count to 1 and leaves the file attached
  // for the other.
  if (f->openCount > 1) {
    ForgetHandle(e, handle);
    return 1;
  }
  int16_t result = 1;
  if (e.pool->DetachFile(f->poolFile) != 1)
    result = Fail(e, INDEX_ERROR_DETACH, INDEX_SITE_CLOSE_DETACH);
  // The handle goes even when the detach failed, unlike after a failed flush, so it must not be
  // used again.
  ForgetHandle(e, handle);
  return result;
}

}  // namespace vnk::btree

namespace vnk {

using namespace btree;

namespace {

// Drops everything still open without writing, and frees the pool: for an
// engine that ends after an IndexTerminate that could not write.
void Abandon(EngineState& e) {
  // Each pass frees the head of the list, so the loop ends. Blocks are dropped only with a file's
  // last handle, and before the detach, which would otherwise have changes to write.
  while (IndexHandle* h = e.openHandles) {
    IndexFile* f = h->indexFile;
    if (f->openCount == 1) {
      e.pool->DropFileBlocks(f->poolFile);
      (void)e.pool->DetachFile(f->poolFile);  // nothing is left to write
    }
    ForgetHandle(e, h);
  }
  (void)BlockPool::Free(e.pool);
  e.pool = nullptr;
  e.poolBlockSize = 0;
  e.poolBufferCount = 0;
}

}  // namespace

IndexEngine::IndexEngine() = default;

// Only the address is kept: the access must outlive the engine, whose destructor may still write
// through it.
IndexEngine::IndexEngine(IndexFileAccess& access) { state_.access = &access; }

IndexEngine::~IndexEngine() {
  if (state_.pool == nullptr) return;
  // Whatever could not be written now is lost with the engine: nobody is
  // left to hear of it.
  if (IndexTerminate() != INDEX_OK && state_.pool != nullptr) Abandon(state_);
}

// Null selects the engine's own access. IndexOpen hands the current access to the pool when it
// attaches a file, so set it before opening.
void IndexEngine::SetFileAccess(IndexFileAccess* access) {
  state_.access = access != nullptr ? access : &state_.ownAccess;
}

// Without a pool the answer comes from the engine, which keeps the outcome of a failed creation or
// of the last free.
int16_t IndexEngine::PoolError() const {
  return state_.pool != nullptr ? state_.pool->error() : state_.poolErrorWithoutPool;
}

IndexResult IndexEngine::IndexInit(int16_t bufferCount, int16_t blockSize) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_INIT);
  if (e.pool != nullptr) return op.Result(Fail(e, INDEX_ERROR_POOL_EXISTS, INDEX_SITE_POOL_SIZE));
  // Zero asks for the default, a smaller or negative count becomes 4, and a block size under 28
  // becomes 512, not 28. So IndexInit(-1, 20) gives 4 buffers of 512 bytes.
  if (bufferCount == 0) bufferCount = kDefaultBufferCount;
  if (blockSize == 0) blockSize = kDefaultBlockSize;
  if (bufferCount < kMinBufferCount) bufferCount = kMinBufferCount;
  if (blockSize < MIN_BLOCK_SIZE) blockSize = kDefaultBlockSize;
  BlockPool* pool = BlockPool::Create(blockSize, bufferCount);
  if (pool == nullptr) {
    e.poolErrorWithoutPool = POOL_ERROR_NO_MEMORY;
    return op.Result(Fail(e, INDEX_ERROR_NO_MEMORY, INDEX_SITE_POOL_SIZE));
  }
  e.pool = pool;
  e.poolBlockSize = blockSize;
  e.poolBufferCount = bufferCount;
  return op.Result(1);
}

IndexResult IndexEngine::IndexTerminate() {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_TERMINATE);
  ClearError(e);
  if (e.pool == nullptr) return op.Result(Fail(e, INDEX_ERROR_NO_POOL, INDEX_SITE_TERMINATE));
  // If a close fails at its flush, the pool and the remaining handles stay, so the caller can try
  // again. Handles closed before that are gone.
  while (e.openHandles != nullptr)  // newest first
    if (CloseIndex(e, e.openHandles) != 1) return op.Result(INDEX_FAIL);
  int16_t result = 1;
  if (BlockPool::Free(e.pool) != 1) {
    e.poolErrorWithoutPool = POOL_ERROR_IO;
    result = Fail(e, INDEX_ERROR_POOL_EXISTS, INDEX_SITE_FREE_POOL);
  } else {
    e.poolErrorWithoutPool = POOL_ERROR_NONE;
  }
  // Done even when the free failed: the pool pointer is not used again, and a later IndexInit can
  // create a new pool.
  e.pool = nullptr;
  e.poolBlockSize = 0;
  e.poolBufferCount = 0;
  return op.Result(result);
}

int16_t IndexEngine::IndexBufferCount() {
  OperationScope op(state_, INDEX_OP_BUFFER_COUNT);
  return state_.poolBufferCount;
}

int16_t IndexEngine::IndexBlockSize() {
  OperationScope op(state_, INDEX_OP_BLOCK_SIZE);
  return state_.poolBlockSize;
}

int16_t IndexEngine::IndexAddBuffers(int16_t count) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_ADD_BUFFERS);
  if (e.pool == nullptr) {
    Fail(e, INDEX_ERROR_NO_POOL, INDEX_SITE_POOL_SIZE);
    return 0;
  }
  if (count <= 0) return 0;
  // Keeps the total within int16_t: with 32760 buffers, a request for 100 is cut to 7.
  if (count > INT16_MAX - e.poolBufferCount) count = int16_t(INT16_MAX - e.poolBufferCount);
  const int16_t added = e.pool->AddBuffers(count);
  // A partial success records the error but still returns and counts the buffers that were added.
  if (added < count) Fail(e, INDEX_ERROR_NO_MEMORY, INDEX_SITE_POOL_SIZE);
  e.poolBufferCount = int16_t(e.poolBufferCount + added);
  return added;
}

int16_t IndexEngine::IndexRemoveBuffers(int16_t count) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_REMOVE_BUFFERS);
  if (e.pool == nullptr) {
    Fail(e, INDEX_ERROR_NO_POOL, INDEX_SITE_POOL_SIZE);
    return 0;
  }
  if (count <= 0) return 0;
  // With 10 buffers, a request to remove 8 would leave 2, so it is cut to 6. At 4 buffers it
  // becomes 0, and the second test returns without calling the pool.
  if (e.poolBufferCount - count < kMinBufferCount) count = int16_t(e.poolBufferCount - kMinBufferCount);
  if (count <= 0) return 0;
  const int16_t removed = e.pool->RemoveBuffers(count);
  // Subtracts what the pool gave up, which may be less than asked; that is not recorded as an
  // error.
  e.poolBufferCount = int16_t(e.poolBufferCount - removed);
  return removed;
}

// Finds or creates the file record, links a new handle to it, and attaches the file only for the
// first handle. A failed step undoes the earlier ones, so no handle or new record stays behind.
IndexOpenResult IndexEngine::IndexOpen(const char* path, IndexCompare compare, IndexOpenMode mode) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_OPEN);
  ClearError(e);
  auto failed = [&e](int16_t code, int16_t site) {
    Fail(e, code, site);
    return IndexOpenResult{nullptr, code, site};
  };
  if (compare == nullptr) compare = DefaultCompare;
  if (e.pool == nullptr) return failed(INDEX_ERROR_NO_POOL, INDEX_SITE_OPEN);
  if (path == nullptr) return failed(INDEX_ERROR_OPEN, INDEX_SITE_OPEN);
  const bool readOnly = mode == INDEX_OPEN_READ_ONLY;
  // The file open already under this or another path, if any.
  IndexFileIdentity identity;
  const bool identified = e.access->Identify(path, &identity);
  IndexFile* f = nullptr;
  for (IndexFile* p = e.openFiles; p != nullptr; p = p->link) {
    // Identities decide only when both sides have one; otherwise the paths must match exactly.
    const bool same = identified && p->identified ? p->identity == identity
                                                  : std::strcmp(p->filePath, path) == 0;
    if (same) f = p;
  }
  // A file opened read-only cannot be widened to update while it is open. The reverse is allowed:
  // a read-only handle may join a file open for update.
  if (f != nullptr && f->readOnly && !readOnly) return failed(INDEX_ERROR_READ_ONLY, INDEX_SITE_OPEN);
  const bool created = f == nullptr;
  if (created) {
    f = new (std::nothrow) IndexFile;
    const size_t length = std::strlen(path);
    char* copy = f != nullptr ? new (std::nothrow) char[length + 1] : nullptr;
    // Covers both failures: when the record is missing no copy is attempted, and deleting null
    // does nothing.
    if (copy == nullptr) {
      delete f;
      return failed(INDEX_ERROR_NO_MEMORY, INDEX_SITE_OPEN_FILE_RECORD);
    }
    std::memcpy(copy, path, length + 1);
    f->filePath = copy;
    f->identified = identified;
    f->identity = identity;
    f->readOnly = readOnly;
    f->link = e.openFiles;
    e.openFiles = f;
  }
  IndexHandle* h = new (std::nothrow) IndexHandle;
  if (h == nullptr) {
    // Only a record made by this call is freed; an existing one belongs to its other handles.
    if (created) {
      UnregisterFile(e, f);
      FreeFileRecord(f);
    }
    return failed(INDEX_ERROR_NO_MEMORY, INDEX_SITE_OPEN_HANDLE);
  }
  h->indexFile = f;
  h->compareFunction = compare;
  h->readOnly = readOnly;
  h->link = e.openHandles;
  e.openHandles = h;
  ++f->openCount;
  // True only for a record made above, since an existing one already counts at least one handle.
  // Handle and record are linked by now, so ForgetHandle can undo both if a step below fails.
  if (f->openCount == 1) {
    f->poolFile = e.pool->AttachFile(path, *e.access,
                                     readOnly ? IndexFileMode::kReadOnly : IndexFileMode::kUpdate);
    if (f->poolFile == nullptr) {
      const int16_t code =
          e.pool->error() == POOL_ERROR_BLOCK_SIZE ? INDEX_ERROR_BLOCK_SIZE : INDEX_ERROR_OPEN;
      ForgetHandle(e, h);
      return failed(code, INDEX_SITE_OPEN);
    }
    if (ReadControlBlock(e, f) != 1) {
      (void)e.pool->DetachFile(f->poolFile);  // the control block's failure is reported
      ForgetHandle(e, h);
      return IndexOpenResult{nullptr, e.errorCode, e.errorSite};
    }
  }
  return IndexOpenResult{h, 0, 0};
}

// Shares the file record of the given handle and takes over its compare function and read-only
// flag. The file is already attached, so nothing is read, and the path is not looked up again.
IndexOpenResult IndexEngine::IndexOpenLike(IndexHandle* handle) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_OPEN);
  ClearError(e);
  if (CheckHandle(e, handle) != 1) return IndexOpenResult{nullptr, e.errorCode, e.errorSite};
  IndexHandle* h = new (std::nothrow) IndexHandle;
  if (h == nullptr) {
    Fail(e, INDEX_ERROR_NO_MEMORY, INDEX_SITE_OPEN_HANDLE);
    return IndexOpenResult{nullptr, e.errorCode, e.errorSite};
  }
  h->indexFile = handle->indexFile;
  h->compareFunction = handle->compareFunction;
  h->readOnly = handle->readOnly;
  h->link = e.openHandles;
  e.openHandles = h;
  ++h->indexFile->openCount;
  return IndexOpenResult{h, 0, 0};
}

IndexResult IndexEngine::IndexFlush(IndexHandle* handle) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_FLUSH);
  ClearError(e);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  return op.Result(FlushIndex(e, handle));
}

IndexResult IndexEngine::IndexDiscard(IndexHandle* handle) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_DISCARD);
  ClearError(e);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  IndexFile* f = handle->indexFile;
  // Refused while other handles exist, because dropping the file's blocks would lose their changes
  // too.
  if (f->openCount > 1) return op.Result(Fail(e, INDEX_ERROR_SHARED, INDEX_SITE_CLOSE_HANDLE));
  e.pool->DropFileBlocks(f->poolFile);
  int16_t result = 1;
  // Nothing is left to write: the detach only closes the file.
  if (e.pool->DetachFile(f->poolFile) != 1)
    result = Fail(e, INDEX_ERROR_DETACH, INDEX_SITE_CLOSE_DETACH);
  // Frees the record with its control fields, which were not written, so changes to them are
  // dropped as well.
  ForgetHandle(e, handle);
  return op.Result(result);
}

// Uses no OperationScope and records no failure, so the last operation and error stay as they
// were. On false *blocks is empty and *blockSize is untouched.
bool IndexEngine::IndexChangedBlocks(IndexHandle* handle, std::vector<uint32_t>* blocks,
                                     int16_t* blockSize) {
  blocks->clear();
  bool open = false;
  // Compares addresses before the handle is used, as an unknown one must not be read.
  for (IndexHandle* h = state_.openHandles; h != nullptr; h = h->link) open |= h == handle;
  if (!open || state_.pool == nullptr) return false;
  bool complete = false;
  const std::vector<uint32_t>& changed =
      state_.pool->ChangedBlocks(handle->indexFile->poolFile, &complete);
  // An incomplete list is withheld, since a caller relying on it would miss changed blocks.
  if (!complete) return false;
  *blocks = changed;
  *blockSize = handle->indexFile->blockSize;
  return true;
}

IndexResult IndexEngine::IndexClose(IndexHandle* handle) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_CLOSE);
  ClearError(e);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  // After a failure the error code tells whether the handle survives: with INDEX_ERROR_DETACH it
  // is gone, with a flush or control block error it is still open.
  return op.Result(CloseIndex(e, handle));
}

}  // namespace vnk
