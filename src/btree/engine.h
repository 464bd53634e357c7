// What the engine's steps share: the open index files with their working
// copy of the control block, the handles with their cursors, error
// reporting, and getting and releasing blocks with their layout checked.
// Every step works on a Tree, which names the engine it runs in.
#ifndef VNK_BTREE_ENGINE_H_
#define VNK_BTREE_ENGINE_H_

#include <cstdint>

#include "btree/btree.h"
#include "btree/error_codes.h"
#include "btree/format.h"
#include "btree/pool.h"

namespace vnk::btree {

// One open index file, shared by all handles on it.  The ControlFields are
// the working copy of block 0: loaded by the first IndexOpen, changed by
// insertions and deletions, written back by IndexFlush.
// `written` is what block 0 on disk holds, as read or last written: a flush
// writes block 0 only when the working copy differs from it.
struct IndexFile : ControlFields {
  IndexFile* link = nullptr;    // the engine's registry of open files
  int16_t openCount = 0;        // handles open on this file
  PoolFile* poolFile = nullptr;
  char* filePath = nullptr;     // as given to the IndexOpen that opened it; owned
  bool identified = false;      // `identity` is known: files are matched by it
  IndexFileIdentity identity;
  bool readOnly = false;        // opened read-only: nothing is ever written to it
  ControlFields written;
  uint32_t generation = 0;      // bumped by every change of the tree
};

}  // namespace vnk::btree

namespace vnk {

// Cursor states.
enum : int16_t {
  CURSOR_ON_ENTRY = 1,
  CURSOR_BEFORE_FIRST = -2,
  CURSOR_AFTER_LAST = -3,
};

struct IndexHandle {
  IndexHandle* link = nullptr;  // the engine's registry of open handles, newest first
  btree::IndexFile* indexFile = nullptr;
  IndexCompare compareFunction = nullptr;
  int16_t cursorState = CURSOR_BEFORE_FIRST;
  uint32_t cursorBlock = 0xFFFFFFFFu;  // the cursor's leaf; -1 off an entry
  int16_t cursorIndex = -1;
  bool readOnly = false;  // opened with INDEX_OPEN_READ_ONLY: changes are refused
  // Leaf-to-leaf steps in one direction since the tree last changed: more
  // than the file has blocks means the leaf links run in a circle.
  uint32_t walkGeneration = 0;
  uint32_t walkHops = 0;
  int8_t walkDirection = 0;
};

}  // namespace vnk

namespace vnk::btree {

// What one step works on: the engine, its pool, the handle (for its compare
// function and so the key order), its file and the file's block size.
struct Tree {
  EngineState* engine;
  BlockPool* pool;
  IndexHandle* handle;
  IndexFile* file;
  IndexCompare compare;
  int blockSize;
};
inline Tree TreeOf(EngineState& e, IndexHandle* h) {
  return Tree{&e, e.pool, h, h->indexFile, h->compareFunction, h->indexFile->blockSize};
}

// Notes the error code and site of a failure; returns -1.
int16_t Fail(EngineState& e, int16_t code, int16_t site);
inline int16_t Fail(const Tree& t, int16_t code, int16_t site) { return Fail(*t.engine, code, site); }
// Clears the two error variables.
void ClearError(EngineState& e);

// One public operation while it runs: sets its code on entry and puts the
// outer one back when it runs inside another, and makes its result, which
// on failure carries the code and site the operation noted (none when it
// noted none).
class OperationScope {
 public:
  OperationScope(EngineState& e, int16_t code);
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

  IndexResult Result(int16_t value) const {
    IndexResult r;
    r.value = value;
    if (value == INDEX_FAIL && e_.failures != failuresBefore_) {
      r.code = e_.errorCode;
      r.site = e_.errorSite;
    }
    return r;
  }

 private:
  EngineState& e_;
  int16_t outer_;
  bool nested_;
  uint32_t failuresBefore_;
};

// 1 when the handle and its file are open in the engine; else -1 with code
// 15 or 14 at site 10.
int16_t CheckHandle(EngineState& e, IndexHandle* handle);
// CheckHandle, and the handle may change the index: a read-only handle
// gives -1 with code 22 at site 10.
int16_t CheckWritableHandle(EngineState& e, IndexHandle* handle);

// Gets block n pinned.  A number outside 1..highestBlock, or a block whose
// offsets, lengths or block numbers reach outside the block or the file, is
// damage: error 20 at `site`.  A pool failure is error 6 at `site`.  Null on
// failure, with nothing pinned.
uint8_t* Fetch(const Tree& t, uint32_t n, int16_t site);
// Release a block fetched before: changed (marked dirty; failure: error 8)
// or unchanged (failure: error 9).  false on failure.
bool ReleaseChanged(const Tree& t, uint8_t* data, int16_t site);
bool ReleaseClean(const Tree& t, uint8_t* data, int16_t site);
// Releases on a path that has failed already: the first failure is the one
// reported, so the outcome of the release is not looked at.
void ReleaseAfterFailure(const Tree& t, uint8_t* data, bool changed);

// Gets block n for reading only, its layout checked as Fetch does: from the
// pool's buffer that holds it (pinned: *pinned is its data, for
// ReleaseRead), or straight from the file access's private copy (nothing
// pinned: *pinned is null).  The data must be let go before anything is
// written: no step that may write a block runs between FetchToRead and
// ReleaseRead.  Null on failure, with nothing pinned.
const uint8_t* FetchToRead(const Tree& t, uint32_t n, int16_t site, uint8_t** pinned);
// Lets go of a block FetchToRead gave; false on failure (error 9 at site).
bool ReleaseRead(const Tree& t, uint8_t* pinned, int16_t site);
// The same on a path that has failed already.
void ReleaseReadAfterFailure(const Tree& t, uint8_t* pinned);

// Reads block n's lowerBlock (fetch and release).  Returns false on failure
// (error set at `site`).
bool ReadLower(const Tree& t, uint32_t n, int16_t site, uint32_t* lower);
bool ReadNext(const Tree& t, uint32_t n, int16_t site, uint32_t* next);

// ---- Search (search.cpp) --------------------------------------------------

struct SearchResult {
  int position;  // the first entry at or after the search pair; entryCount if none
  int result;    // 0: that entry is the pair; -1: it is greater; +1: none is
};
// A search pair made ready once for the blocks of one descent: under the
// engine's own orders the key is turned into the number WordCompare
// compares, or folded to lower case for DefaultCompare (keys up to
// kFoldedBytes long); any other order calls its function.  `key` is not
// owned.
struct SearchKey {
  static constexpr int kFoldedBytes = 64;
  enum Form { kCalled, kNumber, kFolded };
  const uint8_t* key = nullptr;
  int length = 0;
  int32_t dataRef = 0;
  Form form = kCalled;
  uint64_t number = 0;
  // kFolded: the key's bytes, eight to a word (the last word padded with
  // zeros), and the same folded (OrderedWord); only (length + 7) / 8 of
  // them are set.
  uint64_t raw[kFoldedBytes / 8];
  uint64_t words[kFoldedBytes / 8];
};
void PrepareSearchKey(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                      SearchKey* out);
// Whether a stored key equals the search key under the handle's order.
bool StoredKeyEquals(const Tree& t, const SearchKey& key, const uint8_t* stored, int length);
// Binary search of block b for (key, dataRef) under the handle's order.
SearchResult SearchBlock(const Tree& t, const SearchKey& key, const uint8_t* b);
SearchResult SearchBlock(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                         const uint8_t* b);
int ComparePairs(const Tree& t, const uint8_t* key1, int length1, int32_t ref1,
                 const uint8_t* key2, int length2, int32_t ref2);
// What DescendToLeaf read of the entry it put the cursor on, when that
// entry lies in the leaf it searched (read false when it is entry 0 of the
// next leaf).
struct Landing {
  bool read = false;
  int32_t dataRef = 0;
  bool keyEqual = false;  // its key equals the one searched, under the handle's order
};
int16_t DescendToLeaf(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                      Landing* landing = nullptr);
int16_t StepForward(const Tree& t);
int16_t StepBackward(const Tree& t);
int16_t CursorDataRef(const Tree& t, int32_t* dataRef);
// The entry under the cursor: its reference, and whether its key equals
// `key` under the handle's order, with one fetch of the leaf (failures at
// the site of CursorDataRef).
int16_t CursorEntry(const Tree& t, const uint8_t* key, int keyLength, int32_t* dataRef,
                    bool* equal);
void SetCursor(IndexHandle* h, int16_t state, uint32_t block, int index);

// ---- Files and handles (index_file.cpp) -----------------------------------

int16_t FlushIndex(EngineState& e, IndexHandle* handle);
int16_t CloseIndex(EngineState& e, IndexHandle* handle);

}  // namespace vnk::btree

#endif  // VNK_BTREE_ENGINE_H_
