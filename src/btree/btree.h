// The B-tree index engine: ordered indexes of variable-length byte keys, each
// key carrying a signed 32-bit data reference, in files of fixed-size blocks
// read through a small pool of buffers.  The nodelist's NODEX.NDX and
// SYSOP.NDX are such indexes.  The file format is documented in
// btree/format.h.
//
// One IndexEngine object is one engine: it owns its pool, the index files
// and handles opened through it and its error report, and every operation is
// one of its methods.  Engines have nothing in common, so several live at
// once (one per nodelist directory, say), each with its own pool, and a
// handle is valid only with the engine that opened it (another engine
// answers as for a handle that is not open: code 15).
//
// Calling order on one engine: IndexInit, then any number of IndexOpen
// (several handles may share one file, each with its own cursor), the
// searches, steps and edits, IndexClose for each handle, and IndexTerminate
// last (which also closes what is still open).  Handles are valid only
// between IndexInit and IndexTerminate.  An engine destroyed with a pool
// terminates first; what a failing IndexTerminate could not write is then
// dropped.
//
// Results are small signed codes (named below).  Nothing is thrown.  On a
// failure the engine notes its error code and site, and every operation
// notes its own code on entry (btree/error_codes.h): the operations return
// them with the result (IndexResult), and the engine keeps them until the
// next failure (IndexErrorCode, IndexErrorSite, IndexLastOperation) for
// diagnosis.  The pool keeps its own outcome (PoolError).
//
// Every result is [[nodiscard]]: a caller that does not need one says so
// with a (void) cast and a comment.
//
// One engine is used by one thread at a time; engines on different threads
// do not meet.
#ifndef VNK_BTREE_BTREE_H_
#define VNK_BTREE_BTREE_H_

#include <cstdint>
#include <vector>

#include "btree/engine_state.h"

namespace vnk {

// Result codes of the public operations.
enum : int16_t {
  INDEX_OK = 1,          // done; positioned on an entry
  INDEX_FOUND = 2,       // the entry found has the key asked for
  INDEX_OTHER_KEY = 3,   // positioned on an entry with another key (or reference)
  INDEX_FAIL = -1,       // see IndexErrorCode and IndexErrorSite
  INDEX_BEFORE_FIRST = -2,
  INDEX_AFTER_LAST = -3,  // also: the index is empty
};

// The caller's key order: returns -1, 0 or +1 as the first key sorts
// before, equal to or after the second.  When the engine searches or
// inserts, the first key is the one looked for or inserted.  Keys are bytes
// given by address and length; they are not terminated.  The function must
// return exactly one of the three values.
using IndexCompare = int16_t (*)(const uint8_t* key1, int16_t length1,
                                 const uint8_t* key2, int16_t length2);

// The default order: ASCII letters folded to lower case, bytes unsigned,
// the shorter of two otherwise equal keys first, an empty key first.
int16_t DefaultCompare(const uint8_t* key1, int16_t length1,
                       const uint8_t* key2, int16_t length2);
// Keys of up to four numbers: unsigned 16-bit little-endian words at bytes
// 0, 2, 4 and 6, compared word by word, a byte a key lacks counting as 0;
// bytes from 8 on play no part.  (So a key of three words equals the same
// key with a fourth word 0.)
int16_t WordCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2, int16_t length2);

// The engine compares keys in these two orders without calling through the
// function pointer; any other order is called for every comparison.

// A handle on an open index with its cursor.  Opaque.
struct IndexHandle;

// How IndexOpen opens a file (btree/file_access.h says what each means for
// the file and for other programs).
enum IndexOpenMode : int16_t {
  INDEX_OPEN_UPDATE = 0,     // read and write; other programs may not write or lock it
  INDEX_OPEN_READ_ONLY = 1,  // read only; other readers may share it; changes refused (code 22)
};

// The result of an operation: the value it returns (one of the results
// above, or the value the operation names), and on INDEX_FAIL the error
// code and site of the failure (0 and 0 where the engine records none: a
// key too long for IndexInsert or IndexReplace).  It converts to its value,
// so that it compares with the named results as a plain code does.
struct [[nodiscard]] IndexResult {
  int16_t value = INDEX_FAIL;
  int16_t code = 0;
  int16_t site = 0;
  constexpr operator int16_t() const { return value; }
};

// The result of IndexOpen: the new handle, or null with the code and site
// of the failure.  It converts to the handle.
struct [[nodiscard]] IndexOpenResult {
  IndexHandle* handle = nullptr;
  int16_t code = 0;
  int16_t site = 0;
  constexpr operator IndexHandle*() const { return handle; }
};

struct IndexCheckReport;  // btree/checker.h

class IndexEngine {
 public:
  // An engine that reaches its files through its own PosixIndexFileAccess,
  // or through `access`, which must outlive every file opened through it.
  IndexEngine();
  explicit IndexEngine(IndexFileAccess& access);
  ~IndexEngine();
  IndexEngine(const IndexEngine&) = delete;
  IndexEngine& operator=(const IndexEngine&) = delete;

  // The access files opened from now on go through (null: the engine's own).
  void SetFileAccess(IndexFileAccess* access);

  // ---- The pool ----------------------------------------------------------

  // Creates the engine's pool.  0 buffers means 5, block size 0 means 512;
  // then fewer than 4 buffers become 4 and a block size below 28 becomes
  // 512.  1, or -1 (a pool exists already: code 4; out of memory: code 5).
  IndexResult IndexInit(int16_t bufferCount, int16_t blockSize);
  // Closes every open handle (newest first), frees the pool.  1 or -1.
  IndexResult IndexTerminate();
  [[nodiscard]] int16_t IndexBufferCount();  // 0 without a pool
  [[nodiscard]] int16_t IndexBlockSize();    // 0 without a pool
  // Return the number of buffers added or removed; at least 4 always
  // remain.  Without a pool 0 (code 3 at site 4); fewer added than asked
  // for: code 5 at site 4.
  [[nodiscard]] int16_t IndexAddBuffers(int16_t count);
  [[nodiscard]] int16_t IndexRemoveBuffers(int16_t count);

  // ---- Files, handles and search -----------------------------------------

  // Opens the index at `path` with the given order (null: DefaultCompare),
  // for update (read and write; other writers are kept out while it is
  // open) or read-only.  Returns a new handle positioned before the first
  // entry, or null.
  //
  // Handles on one file share it: its working copy of the control block and
  // its blocks in the pool.  One file is one file whatever path reaches it
  // (another spelling of the directory, a symbolic link): the engine asks
  // the file access for the file's identity and shares the open file when
  // it is the same.  A file open read-only here cannot be opened for update
  // until its read-only handles are closed (code 22 at site 2); a read-only
  // handle on a file open for update reads what the update handles wrote.
  IndexOpenResult IndexOpen(const char* path, IndexCompare compare,
                            IndexOpenMode mode = INDEX_OPEN_UPDATE);
  // Another handle on the file `handle` is open on, with its order and
  // mode, positioned before the first entry: as IndexOpen of that file, but
  // without looking at any path (operation code 6; `handle` not open: code
  // 15 at site 10; out of memory: code 5 at site 11).
  IndexOpenResult IndexOpenLike(IndexHandle* handle);
  // Flushes, then closes the handle (and the file with its last handle).
  // When the flush fails the handle stays open and the result is -1.  A
  // read-only handle, and one whose file holds nothing unwritten, has
  // nothing to flush.
  IndexResult IndexClose(IndexHandle* handle);
  // Writes the file's changed blocks, then its control block when its
  // fields changed since it was read or last written.  A file in which
  // nothing changed is not written at all.  1 or -1.
  IndexResult IndexFlush(IndexHandle* handle);
  // Closes the handle without writing anything: when it is the last handle
  // on its file, the changes not yet written (blocks in the pool, the
  // working copy of the control block) are dropped and the file is closed;
  // what was written before stays as it is, for the caller to restore (the
  // nodelist keeps a rollback journal for that).  1, or -1 when the handle
  // is not open or other handles are open on the same file (they would go
  // on from what would be dropped: code 23); the handle then stays as it
  // was.
  IndexResult IndexDiscard(IndexHandle* handle);

  // Positions the cursor on the first entry whose (key, reference) is at or
  // after (key, 0) and stores its reference: INDEX_FOUND when its key
  // equals `key`, INDEX_OTHER_KEY when not, INDEX_AFTER_LAST when there is
  // none, INDEX_FAIL on error.
  IndexResult IndexFind(IndexHandle* handle, const void* key, int16_t keyLength, int32_t* dataRef);
  // As IndexFind, searching (key, *dataRef): INDEX_FOUND only when key and
  // reference both match.  The reference landed on is stored back.
  IndexResult IndexFindExact(IndexHandle* handle, const void* key, int16_t keyLength,
                             int32_t* dataRef);
  // Step the cursor: INDEX_OK with the new entry's reference,
  // INDEX_AFTER_LAST / INDEX_BEFORE_FIRST at the ends (reference
  // untouched), INDEX_FAIL.
  IndexResult IndexNext(IndexHandle* handle, int32_t* dataRef);
  IndexResult IndexPrev(IndexHandle* handle, int32_t* dataRef);
  // The key under the cursor: min(keyLength, bufferSize) bytes, followed by
  // a zero byte when shorter than the buffer.  Off an entry, the cursor
  // state is returned and the buffer is untouched.
  IndexResult IndexGetKey(IndexHandle* handle, void* buffer, int16_t bufferSize);
  IndexResult IndexGetKeyLength(IndexHandle* handle, int16_t* keyLength);

  // ---- Changes -------------------------------------------------------------

  // Adds (key, reference).  With allowEqualKeys 0 a key equal to a
  // neighbour in its leaf is refused (code 17); an existing pair is always
  // refused (code 18).  A key longer than blockSize - 28 is refused with -1
  // and the error variables untouched.  Cursors of every handle on the file
  // stay on their entries.  A read-only handle changes nothing (code 22 at
  // site 10).  1 or -1.
  IndexResult IndexInsert(IndexHandle* handle, const void* key, int16_t keyLength, int32_t dataRef,
                          int16_t allowEqualKeys);
  // Removes (key, reference).  1 or -1 (empty index: 19; absent: 21).
  IndexResult IndexDelete(IndexHandle* handle, const void* key, int16_t keyLength, int32_t dataRef);
  // Turns one pair into another.  1 or -1.
  IndexResult IndexReplace(IndexHandle* handle, const void* oldKey, int16_t oldKeyLength,
                           int32_t oldDataRef, const void* newKey, int16_t newKeyLength,
                           int32_t newDataRef, int16_t allowEqualKeys);

  // The numbers of the blocks of the file `handle` is open on that were
  // changed through the engine since the file was opened (block 0 once its
  // control block was written), each once, in the order first changed, and
  // the file's block size; false, with none, when the handle is not open or
  // the engine could not keep them all.  Blocks a flush is to write are
  // among them (and block 0 when the control block's fields changed).
  bool IndexChangedBlocks(IndexHandle* handle, std::vector<uint32_t>* blocks, int16_t* blockSize);

  // ---- The structure ---------------------------------------------------------

  // Checks the index open under `handle` as this engine sees it (its
  // working copy of the control block and its buffered blocks over the
  // file's); btree/checker.h.  Changes nothing, not even the order of the
  // pool's buffers.
  [[nodiscard]] IndexCheckReport IndexCheck(IndexHandle* handle);
  // The same for what the changes made through the engine since the file
  // of `handle` was opened reach: the control block's fields, the root, the
  // ends of the leaf level and the head of the free chain, and each block
  // changed: found from the root through the separators above it, at its
  // depth, laid out, its pairs in order and between those separators,
  // linked both ways with its neighbours and ordered against them, and for
  // an index block its children against its separators.  A sound index
  // changed by sound steps passes; so does an index damaged only where no
  // change reached (IndexCheck finds that).  The counts of the report are
  // not filled in.
  [[nodiscard]] IndexCheckReport IndexCheckChanges(IndexHandle* handle);

  // ---- Error reporting -------------------------------------------------------

  int16_t IndexLastOperation() const { return state_.lastOperation; }  // called last
  int16_t IndexErrorCode() const { return state_.errorCode; }  // of the last failure (0: none)
  int16_t IndexErrorSite() const { return state_.errorSite; }  // which step noticed it
  int16_t PoolError() const;  // outcome of the last pool operation

 private:
  // The body of IndexReplace, which runs the other two changes inside it.
  int16_t Replace(IndexHandle* handle, const void* oldKey, int16_t oldKeyLength, int32_t oldDataRef,
                  const void* newKey, int16_t newKeyLength, int32_t newDataRef,
                  int16_t allowEqualKeys);

  btree::EngineState state_;
};

}  // namespace vnk

#endif  // VNK_BTREE_BTREE_H_
