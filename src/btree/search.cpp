// Searching by key, the cursor and its steps, and reading the entry under it.
#include <algorithm>
#include <cstring>

#include "btree/engine.h"
#include "btree/key_order.h"

namespace vnk {

int16_t DefaultCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                       int16_t length2) {
  return btree::DefaultOrder(key1, length1, key2, length2);
}

int16_t WordCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2, int16_t length2) {
  return btree::WordOrder(key1, length1, key2, length2);
}

}  // namespace vnk

namespace vnk::btree {

namespace {

// Counts a step from one leaf to the next; false once the walk has made
// more such steps in one direction, without a change of the tree, than the
// file has blocks: then the leaf links run in a circle.
bool CountHop(const Tree& t, int direction) {
  // With highestBlock 5, the fifth step in a row is accepted and the sixth gives false.
  IndexHandle* h = t.handle;
  if (h->walkGeneration != t.file->generation || h->walkDirection != direction) {
    h->walkGeneration = t.file->generation;
    h->walkDirection = int8_t(direction);
    h->walkHops = 0;
  }
  return ++h->walkHops <= t.file->highestBlock;
}

// The index is kept in the handle between calls, so it is checked against the block as it is now
// before an entry is read.
bool CursorInLeaf(const uint8_t* b, int index) {
  return IsLeaf(b) && index >= 0 && index < EntryCount(b);
}

}  // namespace

// Block and index count only for CURSOR_ON_ENTRY; other states store fixed values. It also
// restarts the hop count, which is why a step to a neighbouring leaf sets the cursor fields
// directly.
void SetCursor(IndexHandle* h, int16_t state, uint32_t block, int index) {
  h->cursorState = state;
  h->cursorBlock = state == CURSOR_ON_ENTRY ? block : 0xFFFFFFFFu;
  h->cursorIndex = int16_t(state == CURSOR_ON_ENTRY ? index : -1);
  h->walkGeneration = h->indexFile->generation;
  h->walkHops = 0;
}

int ComparePairs(const Tree& t, const uint8_t* key1, int length1, int32_t ref1,
                 const uint8_t* key2, int length2, int32_t ref2) {
  const int c = CompareKeys(t.compare, key1, int16_t(length1), key2, int16_t(length2));
  if (c != 0) return c < 0 ? -1 : 1;
  if (ref1 != ref2) return ref1 < ref2 ? -1 : 1;
  return 0;
}

namespace {

// The lower-bound search of a block for a search pair, shared by the key
// orders: `order(i)` is below 0, 0 or above 0 as entry i's pair sorts
// before, equal to or after the search pair.  It probes the same entries as
// a search that narrows [low, high) by its middle, so that blocks of other
// software with runs of equal keys out of reference order give the same
// answer; the entry it ends on was the last one compared where it went
// left, so its comparison is known.
template <class Order>
SearchResult LowerBound(int count, Order order) {
  int low = 0, n = count, atLow = 1;
  while (n > 0) {
    const int half = n >> 1;
    const int c = order(low + half);
    if (c < 0) {
      low += half + 1;
      n -= half + 1;
    } else {
      n = half;
      atLow = c;
    }
  }
  if (low == count) return {count, 1};
  return {low, atLow == 0 ? 0 : -1};
}

SearchResult SearchWords(uint64_t wanted, int32_t dataRef, const uint8_t* b, int count) {
  const uint8_t* entries = b + BLOCK_HEADER_BYTES;
  const int entryBytes = EntryBytes(b);
  return LowerBound(count, [&](int i) {
    const uint8_t* e = entries + i * entryBytes;
    const uint64_t n = WordNumber(b + GetI16(e + ENTRY_KEY_OFFSET), GetI16(e + ENTRY_KEY_LENGTH));
    if (n != wanted) return n < wanted ? -1 : 1;
    const int32_t r = GetI32(e + ENTRY_DATA_REF);
    return r < dataRef ? -1 : r > dataRef ? 1 : 0;
  });
}

// DefaultCompare (stored key, prepared search key): -1, 0 or 1.  Words
// alike byte for byte are passed without folding them.
inline int CompareFolded(const uint8_t* stored, int length, const SearchKey& k) {
  if (length <= 0) return k.length <= 0 ? 0 : -1;
  if (k.length <= 0) return 1;
  const int n = length < k.length ? length : k.length;
  int i = 0, w = 0;
  for (; i + 8 <= n; i += 8, ++w) {
    const uint64_t raw = LoadWord(stored + i);
    if (raw == k.raw[w]) continue;
    const uint64_t a = OrderedWord(raw);
    if (a != k.words[w]) return a < k.words[w] ? -1 : 1;
  }
  if (i < n) {
    // Both tails cut to the shorter length, the rest zero.
    const int shift = (8 - (n - i)) * 8;
    const uint64_t a = OrderedWord(LoadTail(stored + i, n - i)) >> shift << shift;
    const uint64_t c = k.words[w] >> shift << shift;
    if (a != c) return a < c ? -1 : 1;
  }
  if (length == k.length) return 0;
  return length < k.length ? -1 : 1;
}

SearchResult SearchFolded(const SearchKey& k, const uint8_t* b, int count) {
  const uint8_t* entries = b + BLOCK_HEADER_BYTES;
  const int entryBytes = EntryBytes(b);
  return LowerBound(count, [&](int i) {
    const uint8_t* e = entries + i * entryBytes;
    const int c = CompareFolded(b + GetI16(e + ENTRY_KEY_OFFSET), GetI16(e + ENTRY_KEY_LENGTH), k);
    if (c != 0) return c;
    const int32_t r = GetI32(e + ENTRY_DATA_REF);
    return r < k.dataRef ? -1 : r > k.dataRef ? 1 : 0;
  });
}

}  // namespace

void PrepareSearchKey(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                      SearchKey* out) {
  out->key = key;
  out->length = keyLength;
  out->dataRef = dataRef;
  out->form = SearchKey::kCalled;
  if (t.compare == WordCompare) {
    out->form = SearchKey::kNumber;
    out->number = WordNumber(key, keyLength);
  } else if (t.compare == DefaultCompare && keyLength <= SearchKey::kFoldedBytes) {
    out->form = SearchKey::kFolded;
    for (int i = 0, w = 0; i < keyLength; i += 8, ++w) {
      out->raw[w] = keyLength - i >= 8 ? LoadWord(key + i) : LoadTail(key + i, keyLength - i);
      out->words[w] = OrderedWord(out->raw[w]);
    }
  }
}

bool StoredKeyEquals(const Tree& t, const SearchKey& k, const uint8_t* stored, int length) {
  switch (k.form) {
    case SearchKey::kNumber: return WordNumber(stored, length) == k.number;
    case SearchKey::kFolded: {
      if (length != k.length) return false;
      int i = 0, w = 0;
      for (; i + 8 <= length; i += 8, ++w) {
        const uint64_t raw = LoadWord(stored + i);
        if (raw != k.raw[w] && OrderedWord(raw) != k.words[w]) return false;
      }
      return i == length || OrderedWord(LoadTail(stored + i, length - i)) == k.words[w];
    }
    case SearchKey::kCalled: break;
  }
  return KeysEqual(t.compare, k.key, k.length, stored, length);
}

// A lower-bound search.  Where entries are in order it finds what a search
// that stops at an exact match finds; on a run of equal keys that is out of
// reference order (as other software writes them) it still lands on the
// first entry of the run when every reference there is above the one asked.
SearchResult SearchBlock(const Tree& t, const SearchKey& k, const uint8_t* b) {
  const int count = EntryCount(b);
  if (count <= 0) return {0, 1};
  if (k.form == SearchKey::kNumber) return SearchWords(k.number, k.dataRef, b, count);
  if (k.form == SearchKey::kFolded) return SearchFolded(k, b, count);
  // The entry array, read once (EntryAt would look at the block kind for
  // every field).
  const uint8_t* entries = b + BLOCK_HEADER_BYTES;
  const int entryBytes = EntryBytes(b);
  const IndexCompare compare = t.compare;  // neither of the engine's own orders
  const int16_t length = int16_t(k.length);
  return LowerBound(count, [&](int i) {
    const uint8_t* e = entries + i * entryBytes;
    const int c = compare(k.key, length, b + GetI16(e + ENTRY_KEY_OFFSET), GetI16(e + ENTRY_KEY_LENGTH));
    if (c != 0) return c < 0 ? 1 : -1;
    const int32_t r = GetI32(e + ENTRY_DATA_REF);
    return r < k.dataRef ? -1 : r > k.dataRef ? 1 : 0;
  });
}

SearchResult SearchBlock(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                         const uint8_t* b) {
  SearchKey k;
  PrepareSearchKey(t, key, keyLength, dataRef, &k);
  return SearchBlock(t, k, b);
}

int16_t DescendToLeaf(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                      Landing* landing) {
  IndexFile* f = t.file;
  IndexHandle* h = t.handle;
  if (f->rootBlock == NO_BLOCK) {
    SetCursor(h, CURSOR_AFTER_LAST, 0, -1);
    return INDEX_AFTER_LAST;
  }
  SearchKey k;
  PrepareSearchKey(t, key, keyLength, dataRef, &k);
  uint32_t n = f->rootBlock;
  for (int depth = 1;; ++depth) {
    if (depth > f->levels) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DESCEND);
    uint8_t* bPin = nullptr;
    const uint8_t* b = FetchToRead(t, n, INDEX_SITE_DESCEND, &bPin);
    if (b == nullptr) return INDEX_FAIL;
    if (IsFree(b)) {
      ReleaseReadAfterFailure(t, bPin);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DESCEND);
    }
    const SearchResult s = SearchBlock(t, k, b);
    if (IsLeaf(b)) {
      const uint32_t next = NextBlock(b);
      if (s.result <= 0 && landing != nullptr) {
        // The entry is in the leaf at hand: read it before letting the leaf go.
        landing->read = true;
        landing->dataRef = DataRefAt(b, s.position);
        landing->keyEqual = StoredKeyEquals(t, k, KeyAt(b, s.position), KeyLengthAt(b, s.position));
      }
      if (!ReleaseRead(t, bPin, INDEX_SITE_DESCEND)) return INDEX_FAIL;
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
    if (!ReleaseRead(t, bPin, INDEX_SITE_DESCEND)) return INDEX_FAIL;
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
  uint8_t* bPin = nullptr;
  const uint8_t* b = FetchToRead(t, h->cursorBlock, INDEX_SITE_STEP_FORWARD, &bPin);
  if (b == nullptr) return INDEX_FAIL;
  if (!IsLeaf(b)) {
    ReleaseReadAfterFailure(t, bPin);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_FORWARD);
  }
  const bool last = h->cursorIndex >= EntryCount(b) - 1;
  const uint32_t next = NextBlock(b);
  if (!ReleaseRead(t, bPin, INDEX_SITE_STEP_FORWARD)) return INDEX_FAIL;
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
    uint8_t* bPin = nullptr;
    const uint8_t* b = FetchToRead(t, last, INDEX_SITE_GO_LAST, &bPin);
    if (b == nullptr) return INDEX_FAIL;
    const int count = EntryCount(b);
    if (!IsLeaf(b) || count <= 0) {
      ReleaseReadAfterFailure(t, bPin);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_GO_LAST);
    }
    if (!ReleaseRead(t, bPin, INDEX_SITE_GO_LAST)) return INDEX_FAIL;
    SetCursor(h, CURSOR_ON_ENTRY, last, count - 1);
    return INDEX_OK;
  }
  uint8_t* bPin = nullptr;
  const uint8_t* b = FetchToRead(t, h->cursorBlock, INDEX_SITE_STEP_BACKWARD, &bPin);
  if (b == nullptr) return INDEX_FAIL;
  if (!IsLeaf(b)) {
    ReleaseReadAfterFailure(t, bPin);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_BACKWARD);
  }
  const uint32_t prev = PrevBlock(b);
  if (!ReleaseRead(t, bPin, INDEX_SITE_STEP_BACKWARD)) return INDEX_FAIL;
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
  uint8_t* pPin = nullptr;
  const uint8_t* p = FetchToRead(t, prev, INDEX_SITE_STEP_BACKWARD, &pPin);
  if (p == nullptr) return INDEX_FAIL;
  const int count = EntryCount(p);
  if (!IsLeaf(p) || count <= 0) {
    ReleaseReadAfterFailure(t, pPin);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_STEP_BACKWARD);
  }
  if (!ReleaseRead(t, pPin, INDEX_SITE_STEP_BACKWARD)) return INDEX_FAIL;
  h->cursorBlock = prev;
  h->cursorIndex = int16_t(count - 1);
  return INDEX_OK;
}

int16_t CursorDataRef(const Tree& t, int32_t* dataRef) {
  IndexHandle* h = t.handle;
  if (h->cursorState != CURSOR_ON_ENTRY) return h->cursorState;
  uint8_t* bPin = nullptr;
  const uint8_t* b = FetchToRead(t, h->cursorBlock, INDEX_SITE_CURSOR_DATA_REF, &bPin);
  if (b == nullptr) return INDEX_FAIL;
  if (!CursorInLeaf(b, h->cursorIndex)) {
    ReleaseReadAfterFailure(t, bPin);
    return Fail(t, INDEX_ERROR_CURSOR_INDEX, INDEX_SITE_CURSOR_DATA_REF);
  }
  *dataRef = DataRefAt(b, h->cursorIndex);
  return ReleaseRead(t, bPin, INDEX_SITE_CURSOR_DATA_REF) ? INDEX_OK : INDEX_FAIL;
}

int16_t CursorEntry(const Tree& t, const uint8_t* key, int keyLength, int32_t* dataRef,
                    bool* equal) {
  IndexHandle* h = t.handle;
  if (h->cursorState != CURSOR_ON_ENTRY) return h->cursorState;
  uint8_t* bPin = nullptr;
  const uint8_t* b = FetchToRead(t, h->cursorBlock, INDEX_SITE_CURSOR_DATA_REF, &bPin);
  if (b == nullptr) return INDEX_FAIL;
  if (!CursorInLeaf(b, h->cursorIndex)) {
    ReleaseReadAfterFailure(t, bPin);
    return Fail(t, INDEX_ERROR_CURSOR_INDEX, INDEX_SITE_CURSOR_DATA_REF);
  }
  const int i = h->cursorIndex;
  *dataRef = DataRefAt(b, i);
  *equal = KeysEqual(t.compare, key, keyLength, KeyAt(b, i), KeyLengthAt(b, i));
  return ReleaseRead(t, bPin, INDEX_SITE_CURSOR_DATA_REF) ? INDEX_OK : INDEX_FAIL;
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
const uint8_t* CursorLeaf(const Tree& t, uint8_t** pinned) {
  IndexHandle* h = t.handle;
  const uint8_t* b = FetchToRead(t, h->cursorBlock, INDEX_SITE_GET_KEY, pinned);
  if (b == nullptr) return nullptr;
  if (!IsLeaf(b) || h->cursorIndex < 0 || h->cursorIndex >= EntryCount(b)) {
    ReleaseReadAfterFailure(t, *pinned);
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
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  int32_t found = 0;
  bool equal = false;
  const int16_t r = FindEntry(TreeOf(e, handle), key, keyLength, 0, &found, &equal);
  if (r != INDEX_OK) return op.Result(r);
  if (dataRef != nullptr) *dataRef = found;
  return op.Result(equal ? INDEX_FOUND : INDEX_OTHER_KEY);
}

IndexResult IndexEngine::IndexFindExact(IndexHandle* handle, const void* key, int16_t keyLength,
                                        int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_FIND_EXACT);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  const int32_t wanted = dataRef != nullptr ? *dataRef : 0;
  int32_t found = 0;
  bool equal = false;
  const int16_t r = FindEntry(TreeOf(e, handle), key, keyLength, wanted, &found, &equal);
  if (r != INDEX_OK) return op.Result(r);
  if (dataRef != nullptr) *dataRef = found;
  return op.Result(equal && found == wanted ? INDEX_FOUND : INDEX_OTHER_KEY);
}

IndexResult IndexEngine::IndexNext(IndexHandle* handle, int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_NEXT);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  return op.Result(StepAndRead(TreeOf(e, handle), StepForward, dataRef));
}

IndexResult IndexEngine::IndexPrev(IndexHandle* handle, int32_t* dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_PREV);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  return op.Result(StepAndRead(TreeOf(e, handle), StepBackward, dataRef));
}

namespace {

// IndexGetKey and IndexGetKeyLength: `read` (leaf, index) on the entry
// under the cursor; off an entry, the cursor state.
template <class Read>
IndexResult ReadUnderCursor(EngineState& e, int16_t operation, IndexHandle* handle, Read read) {
  OperationScope op(e, operation);
  if (CheckHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  if (handle->cursorState != CURSOR_ON_ENTRY) return op.Result(handle->cursorState);
  const Tree t = TreeOf(e, handle);
  uint8_t* pinned = nullptr;
  const uint8_t* b = CursorLeaf(t, &pinned);
  if (b == nullptr) return op.Result(INDEX_FAIL);
  read(b, int(handle->cursorIndex));
  return op.Result(ReleaseRead(t, pinned, INDEX_SITE_GET_KEY) ? INDEX_OK : INDEX_FAIL);
}

}  // namespace

IndexResult IndexEngine::IndexGetKey(IndexHandle* handle, void* buffer, int16_t bufferSize) {
  return ReadUnderCursor(state_, INDEX_OP_GET_KEY, handle, [&](const uint8_t* b, int i) {
    const int length = KeyLengthAt(b, i);
    const int size = std::max<int>(bufferSize, 0);
    const int n = std::min(length, size);
    if (n > 0) std::memcpy(buffer, KeyAt(b, i), size_t(n));
    if (length < size) static_cast<uint8_t*>(buffer)[length] = 0;
  });
}

IndexResult IndexEngine::IndexGetKeyLength(IndexHandle* handle, int16_t* keyLength) {
  return ReadUnderCursor(state_, INDEX_OP_GET_KEY_LENGTH, handle, [&](const uint8_t* b, int i) {
    if (keyLength != nullptr) *keyLength = int16_t(KeyLengthAt(b, i));
  });
}

}  // namespace vnk
