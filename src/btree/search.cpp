// Searching by key, the cursor and its steps, and reading the entry under it.
#include <algorithm>
#include <cstring>

#include "btree/engine.h"

namespace vnk {

int16_t DefaultCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                       int16_t length2) {
  if (length1 <= 0) return length2 <= 0 ? 0 : -1;
  if (length2 <= 0) return 1;
  const int n = std::min(length1, length2);
  for (int i = 0; i < n; ++i) {
    uint8_t a = key1[i], b = key2[i];
    if (a >= 'A' && a <= 'Z') a = uint8_t(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = uint8_t(b - 'A' + 'a');
    if (a != b) return a < b ? -1 : 1;
  }
  if (length1 == length2) return 0;
  return length1 < length2 ? -1 : 1;
}

}  // namespace vnk

namespace vnk::btree {

namespace {

// Counts a step from one leaf to the next; false once the walk has made
// more such steps in one direction, without a change of the tree, than the
// file has blocks: then the leaf links run in a circle.
bool CountHop(const Tree& t, int direction) {
  IndexHandle* h = t.handle;
  if (h->walkGeneration != t.file->generation || h->walkDirection != direction) {
    h->walkGeneration = t.file->generation;
    h->walkDirection = int8_t(direction);
    h->walkHops = 0;
  }
  return ++h->walkHops <= t.file->highestBlock;
}

bool CursorInLeaf(const uint8_t* b, int index) {
  return IsLeaf(b) && index >= 0 && index < EntryCount(b);
}

}  // namespace

void SetCursor(IndexHandle* h, int16_t state, uint32_t block, int index) {
  h->cursorState = state;
  h->cursorBlock = state == CURSOR_ON_ENTRY ? block : 0xFFFFFFFFu;
  h->cursorIndex = int16_t(state == CURSOR_ON_ENTRY ? index : -1);
  h->walkGeneration = h->indexFile->generation;
  h->walkHops = 0;
}

int ComparePairs(const Tree& t, const uint8_t* key1, int length1, int32_t ref1,
                 const uint8_t* key2, int length2, int32_t ref2) {
  const int c = t.compare(key1, int16_t(length1), key2, int16_t(length2));
  if (c != 0) return c < 0 ? -1 : 1;
  if (ref1 != ref2) return ref1 < ref2 ? -1 : 1;
  return 0;
}

// A lower-bound search.  Where entries are in order it finds what a search
// that stops at an exact match finds; on a run of equal keys that is out of
// reference order (as other software writes them) it still lands on the
// first entry of the run when every reference there is above the one asked.
SearchResult SearchBlock(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                         const uint8_t* b) {
  const int count = EntryCount(b);
  if (count <= 0) return {0, 1};
  // The entry array, read once (EntryAt would look at the block kind for
  // every field).
  const uint8_t* entries = b + BLOCK_HEADER_BYTES;
  const int entryBytes = EntryBytes(b);
  int low = 0, high = count, atHigh = 1;
  while (low < high) {
    const int mid = (low + high) / 2;
    const uint8_t* e = entries + mid * entryBytes;
    const int c = ComparePairs(t, key, keyLength, dataRef, b + GetI16(e + ENTRY_KEY_OFFSET),
                               GetI16(e + ENTRY_KEY_LENGTH), GetI32(e + ENTRY_DATA_REF));
    if (c > 0) {
      low = mid + 1;
    } else {
      high = mid;
      atHigh = c;
    }
  }
  if (low == count) return {count, 1};
  return {low, atHigh == 0 ? 0 : -1};
}

int16_t DescendToLeaf(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                      Landing* landing) {
  IndexFile* f = t.file;
  IndexHandle* h = t.handle;
  if (f->rootBlock == NO_BLOCK) {
    SetCursor(h, CURSOR_AFTER_LAST, 0, -1);
    return INDEX_AFTER_LAST;
  }
  uint32_t n = f->rootBlock;
  for (int depth = 1;; ++depth) {
    if (depth > f->levels) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DESCEND);
    uint8_t* b = Fetch(t, n, INDEX_SITE_DESCEND);
    if (b == nullptr) return INDEX_FAIL;
    if (IsFree(b)) {
      ReleaseAfterFailure(t, b, false);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DESCEND);
    }
    const SearchResult s = SearchBlock(t, key, keyLength, dataRef, b);
    if (IsLeaf(b)) {
      const uint32_t next = NextBlock(b);
      if (s.result <= 0 && landing != nullptr) {
        // The entry is in the leaf at hand: read it before letting the leaf go.
        landing->read = true;
        landing->dataRef = DataRefAt(b, s.position);
        landing->keyEqual = t.compare(key, int16_t(keyLength), KeyAt(b, s.position),
                                      int16_t(KeyLengthAt(b, s.position))) == 0;
      }
      if (!ReleaseClean(t, b, INDEX_SITE_DESCEND)) return INDEX_FAIL;
      if (s.result > 0) {
        if (next == NO_BLOCK) {
          SetCursor(h, CURSOR_AFTER_LAST, 0, -1);
          return INDEX_AFTER_LAST;
        }
        SetCursor(h, CURSOR_ON_ENTRY, next, 0);
        return INDEX_OK;
      }
      SetCursor(h, CURSOR_ON_ENTRY, n, s.position);
      return INDEX_OK;
    }
    const uint32_t child = s.result == 0 ? ChildAt(b, s.position) : PointerAt(b, s.position - 1);
    if (!ReleaseClean(t, b, INDEX_SITE_DESCEND)) return INDEX_FAIL;
    n = child;
  }
}

int16_t StepForward(const Tree& t) {
  IndexHandle* h = t.handle;
  if (h->cursorState == CURSOR_AFTER_LAST) return INDEX_AFTER_LAST;
  if (h->cursorState == CURSOR_BEFORE_FIRST) {  // GoFirst
    if (t.file->firstLeaf == NO_BLOCK) {
      SetCursor(h, CURSOR_AFTER_LAST, 0, -1);
      return INDEX_AFTER_LAST;
    }
    SetCursor(h, CURSOR_ON_ENTRY, t.file->firstLeaf, 0);
    return INDEX_OK;
  }
  uint8_t* b = Fetch(t, h->cursorBlock, INDEX_SITE_STEP_FORWARD);
  if (b == nullptr) return INDEX_FAIL;
  if (!IsLeaf(b)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_FORWARD);
  }
  const bool last = h->cursorIndex >= EntryCount(b) - 1;
  const uint32_t next = NextBlock(b);
  if (!ReleaseClean(t, b, INDEX_SITE_STEP_FORWARD)) return INDEX_FAIL;
  if (!last) {
    ++h->cursorIndex;
    return INDEX_OK;
  }
  if (next == NO_BLOCK) {
    SetCursor(h, CURSOR_AFTER_LAST, 0, -1);
    return INDEX_AFTER_LAST;
  }
  if (!CountHop(t, 1)) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_FORWARD);
  h->cursorBlock = next;
  h->cursorIndex = 0;
  return INDEX_OK;
}

int16_t StepBackward(const Tree& t) {
  IndexHandle* h = t.handle;
  if (h->cursorState == CURSOR_BEFORE_FIRST) return INDEX_BEFORE_FIRST;
  if (h->cursorState == CURSOR_AFTER_LAST) {  // GoLast
    const uint32_t last = t.file->lastLeaf;
    if (last == NO_BLOCK) {
      SetCursor(h, CURSOR_BEFORE_FIRST, 0, -1);
      return INDEX_BEFORE_FIRST;
    }
    uint8_t* b = Fetch(t, last, INDEX_SITE_GO_LAST);
    if (b == nullptr) return INDEX_FAIL;
    const int count = EntryCount(b);
    if (!IsLeaf(b) || count <= 0) {
      ReleaseAfterFailure(t, b, false);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_GO_LAST);
    }
    if (!ReleaseClean(t, b, INDEX_SITE_GO_LAST)) return INDEX_FAIL;
    SetCursor(h, CURSOR_ON_ENTRY, last, count - 1);
    return INDEX_OK;
  }
  uint8_t* b = Fetch(t, h->cursorBlock, INDEX_SITE_STEP_BACKWARD);
  if (b == nullptr) return INDEX_FAIL;
  if (!IsLeaf(b)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_BACKWARD);
  }
  const uint32_t prev = PrevBlock(b);
  if (!ReleaseClean(t, b, INDEX_SITE_STEP_BACKWARD)) return INDEX_FAIL;
  if (h->cursorIndex > 0) {
    --h->cursorIndex;
    return INDEX_OK;
  }
  if (prev == NO_BLOCK) {
    SetCursor(h, CURSOR_BEFORE_FIRST, 0, -1);
    return INDEX_BEFORE_FIRST;
  }
  if (!CountHop(t, -1)) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_BACKWARD);
  // On failure the cursor stays on entry 0 of the leaf it came from.
  uint8_t* p = Fetch(t, prev, INDEX_SITE_STEP_BACKWARD);
  if (p == nullptr) return INDEX_FAIL;
  const int count = EntryCount(p);
  if (!IsLeaf(p) || count <= 0) {
    ReleaseAfterFailure(t, p, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_BACKWARD);
  }
  if (!ReleaseClean(t, p, INDEX_SITE_STEP_BACKWARD)) return INDEX_FAIL;
  h->cursorBlock = prev;
  h->cursorIndex = int16_t(count - 1);
  return INDEX_OK;
}

int16_t CursorDataRef(const Tree& t, int32_t* dataRef) {
  IndexHandle* h = t.handle;
  if (h->cursorState != CURSOR_ON_ENTRY) return h->cursorState;
  uint8_t* b = Fetch(t, h->cursorBlock, INDEX_SITE_CURSOR_DATA_REF);
  if (b == nullptr) return INDEX_FAIL;
  if (!CursorInLeaf(b, h->cursorIndex)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_CURSOR_INDEX, INDEX_SITE_CURSOR_DATA_REF);
  }
  *dataRef = DataRefAt(b, h->cursorIndex);
  return ReleaseClean(t, b, INDEX_SITE_CURSOR_DATA_REF) ? INDEX_OK : INDEX_FAIL;
}

int16_t CursorEntry(const Tree& t, const uint8_t* key, int keyLength, int32_t* dataRef,
                    bool* equal) {
  IndexHandle* h = t.handle;
  if (h->cursorState != CURSOR_ON_ENTRY) return h->cursorState;
  uint8_t* b = Fetch(t, h->cursorBlock, INDEX_SITE_CURSOR_DATA_REF);
  if (b == nullptr) return INDEX_FAIL;
  if (!CursorInLeaf(b, h->cursorIndex)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_CURSOR_INDEX, INDEX_SITE_CURSOR_DATA_REF);
  }
  const int i = h->cursorIndex;
  *dataRef = DataRefAt(b, i);
  *equal = t.compare(key, int16_t(keyLength), KeyAt(b, i), int16_t(KeyLengthAt(b, i))) == 0;
  return ReleaseClean(t, b, INDEX_SITE_CURSOR_DATA_REF) ? INDEX_OK : INDEX_FAIL;
}

}  // namespace vnk::btree

namespace vnk {

using namespace btree;

namespace {

// IndexFind and IndexFindExact: the descent to (key, wanted), then the
// entry landed on.
int16_t FindEntry(const Tree& t, const void* key, int16_t keyLength, int32_t wanted,
                  int32_t* found, bool* equal) {
  const auto* k = static_cast<const uint8_t*>(key);
  Landing landing;
  const int16_t r = DescendToLeaf(t, k, keyLength, wanted, &landing);
  if (r != INDEX_OK) return r;
  *found = landing.dataRef;
  *equal = landing.keyEqual;
  if (!landing.read && CursorEntry(t, k, keyLength, found, equal) != INDEX_OK) return INDEX_FAIL;
  return INDEX_OK;
}

// IndexNext and IndexPrev: one step, then the reference of the entry landed on.
int16_t StepAndRead(const Tree& t, int16_t (*step)(const Tree&), int32_t* dataRef) {
  const int16_t r = step(t);
  if (r != INDEX_OK) return r;
  int32_t found = 0;
  if (CursorDataRef(t, &found) != INDEX_OK) return INDEX_FAIL;
  if (dataRef != nullptr) *dataRef = found;
  return INDEX_OK;
}

// The leaf under the cursor, for reading its key (site 15); null on failure.
uint8_t* CursorLeaf(const Tree& t) {
  IndexHandle* h = t.handle;
  uint8_t* b = Fetch(t, h->cursorBlock, INDEX_SITE_GET_KEY);
  if (b == nullptr) return nullptr;
  if (!IsLeaf(b) || h->cursorIndex < 0 || h->cursorIndex >= EntryCount(b)) {
    ReleaseAfterFailure(t, b, false);
    Fail(t, INDEX_ERROR_CURSOR_INDEX, INDEX_SITE_GET_KEY);
    return nullptr;
  }
  return b;
}

}  // namespace

IndexResult IndexEngine::IndexFind(IndexHandle* handle, const void* key, int16_t keyLength,
                                   int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_FIND);
  const uint32_t before = e.failures;
  if (CheckHandle(e, handle) != 1) return Outcome(e, INDEX_FAIL, before);
  int32_t found = 0;
  bool equal = false;
  const int16_t r = FindEntry(TreeOf(e, handle), key, keyLength, 0, &found, &equal);
  if (r != INDEX_OK) return Outcome(e, r, before);
  if (dataRef != nullptr) *dataRef = found;
  return Outcome(e, equal ? INDEX_FOUND : INDEX_OTHER_KEY, before);
}

IndexResult IndexEngine::IndexFindExact(IndexHandle* handle, const void* key, int16_t keyLength,
                                        int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_FIND_EXACT);
  const uint32_t before = e.failures;
  if (CheckHandle(e, handle) != 1) return Outcome(e, INDEX_FAIL, before);
  const int32_t wanted = dataRef != nullptr ? *dataRef : 0;
  int32_t found = 0;
  bool equal = false;
  const int16_t r = FindEntry(TreeOf(e, handle), key, keyLength, wanted, &found, &equal);
  if (r != INDEX_OK) return Outcome(e, r, before);
  if (dataRef != nullptr) *dataRef = found;
  return Outcome(e, equal && found == wanted ? INDEX_FOUND : INDEX_OTHER_KEY, before);
}

IndexResult IndexEngine::IndexNext(IndexHandle* handle, int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_NEXT);
  const uint32_t before = e.failures;
  if (CheckHandle(e, handle) != 1) return Outcome(e, INDEX_FAIL, before);
  return Outcome(e, StepAndRead(TreeOf(e, handle), StepForward, dataRef), before);
}

IndexResult IndexEngine::IndexPrev(IndexHandle* handle, int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_PREV);
  const uint32_t before = e.failures;
  if (CheckHandle(e, handle) != 1) return Outcome(e, INDEX_FAIL, before);
  return Outcome(e, StepAndRead(TreeOf(e, handle), StepBackward, dataRef), before);
}

IndexResult IndexEngine::IndexGetKey(IndexHandle* handle, void* buffer, int16_t bufferSize) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_GET_KEY);
  const uint32_t before = e.failures;
  if (CheckHandle(e, handle) != 1) return Outcome(e, INDEX_FAIL, before);
  if (handle->cursorState != CURSOR_ON_ENTRY) return Outcome(e, handle->cursorState, before);
  const Tree t = TreeOf(e, handle);
  uint8_t* b = CursorLeaf(t);
  if (b == nullptr) return Outcome(e, INDEX_FAIL, before);
  const int i = handle->cursorIndex;
  const int length = KeyLengthAt(b, i);
  const int size = std::max<int>(bufferSize, 0);
  const int n = std::min(length, size);
  if (n > 0) std::memcpy(buffer, KeyAt(b, i), size_t(n));
  if (length < size) static_cast<uint8_t*>(buffer)[length] = 0;
  return Outcome(e, ReleaseClean(t, b, INDEX_SITE_GET_KEY) ? INDEX_OK : INDEX_FAIL, before);
}

IndexResult IndexEngine::IndexGetKeyLength(IndexHandle* handle, int16_t* keyLength) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_GET_KEY_LENGTH);
  const uint32_t before = e.failures;
  if (CheckHandle(e, handle) != 1) return Outcome(e, INDEX_FAIL, before);
  if (handle->cursorState != CURSOR_ON_ENTRY) return Outcome(e, handle->cursorState, before);
  const Tree t = TreeOf(e, handle);
  uint8_t* b = CursorLeaf(t);
  if (b == nullptr) return Outcome(e, INDEX_FAIL, before);
  if (keyLength != nullptr) *keyLength = int16_t(KeyLengthAt(b, handle->cursorIndex));
  return Outcome(e, ReleaseClean(t, b, INDEX_SITE_GET_KEY) ? INDEX_OK : INDEX_FAIL, before);
}

}  // namespace vnk
