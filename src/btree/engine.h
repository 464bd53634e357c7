// The engine's shared state and the helpers every step uses: the open index
// files with their working copy of the control block, the handles with
// their cursors, the registries, error reporting, and getting and releasing
// blocks with their layout checked.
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
  IndexFile* link = nullptr;    // registry of open files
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
  IndexHandle* link = nullptr;  // registry of open handles, newest first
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

// The engine's pool and its public sizes (0 while there is no pool).
extern BlockPool* enginePool;
extern int16_t poolBlockSize;
extern int16_t poolBufferCount;
extern IndexHandle* openHandles;
extern IndexFile* openFiles;

// What one step works on: the handle (for its compare function and so the
// key order), its file and the file's block size.
struct Tree {
  IndexHandle* handle;
  IndexFile* file;
  IndexCompare compare;
  int blockSize;
};
inline Tree TreeOf(IndexHandle* h) {
  return Tree{h, h->indexFile, h->compareFunction, h->indexFile->blockSize};
}

// Sets IndexErrorCode and IndexErrorSite; returns -1.
int16_t Fail(int16_t code, int16_t site);
// Clears the two error variables.
void ClearError();

// Sets the operation code on entry and puts the outer one back when a
// public operation runs inside another.
class OperationScope {
 public:
  explicit OperationScope(int16_t code);
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  int16_t outer_;
  bool nested_;
};

// 1 when the handle and its file are open; else -1 with code 15 or 14 at
// site 10.
int16_t CheckHandle(IndexHandle* handle);
// CheckHandle, and the handle may change the index: a read-only handle
// gives -1 with code 22 at site 10.
int16_t CheckWritableHandle(IndexHandle* handle);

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

// Reads block n's lowerBlock (fetch and release).  Returns false on failure
// (error set at `site`).
bool ReadLower(const Tree& t, uint32_t n, int16_t site, uint32_t* lower);
bool ReadNext(const Tree& t, uint32_t n, int16_t site, uint32_t* next);

// ---- Search (search.cpp) --------------------------------------------------

struct SearchResult {
  int position;  // the first entry at or after the search pair; entryCount if none
  int result;    // 0: that entry is the pair; -1: it is greater; +1: none is
};
// Binary search of block b for (key, dataRef) under the handle's order.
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

int16_t FlushIndex(IndexHandle* handle);
int16_t CloseIndex(IndexHandle* handle);

}  // namespace vnk::btree

#endif  // VNK_BTREE_ENGINE_H_
