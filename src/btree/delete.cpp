// Deletion: remove the entry from its leaf, free a leaf that becomes empty,
// merge an underfull block into its left neighbour when the two together
// stay below the underflow mark, take the separators of freed children out
// of their parents, and let a root with only its lower pointer give way to
// its child.  Replacement: in place when both pairs belong to one leaf and
// the new one fits, else a deletion and an insertion.
#include <algorithm>

#include "btree/block_edit.h"
#include "btree/insert.h"
#include "btree/key_order.h"

namespace vnk::btree {

namespace {

constexpr int kKept = 1;    // nothing above needs to change
constexpr int kShrunk = 3;  // a block at this level was freed or merged away, or the root may shrink


struct Pair {
  const uint8_t* key;
  int keyLength;
  int32_t dataRef;
  const SearchKey* search = nullptr;  // the pair made ready for searches, or null
};

SearchResult SearchPair(const Tree& t, const Pair& pair, const uint8_t* b) {
  return pair.search != nullptr ? SearchBlock(t, *pair.search, b)
                                : SearchBlock(t, pair.key, pair.keyLength, pair.dataRef, b);
}

// (blockSize - 16) * 3 / 4: blocks using fewer bytes are underfull.
int UnderflowMark(int blockSize) { return (blockSize - BLOCK_HEADER_BYTES) * 3 / 4; }

// Whether block n is live (not on the free chain); false on failure with
// the error set.
bool ReadLive(const Tree& t, uint32_t n, bool* live) {
  uint32_t lower = 0;
  if (!ReadLower(t, n, INDEX_SITE_READ_LOWER, &lower)) return false;
  *live = lower != NO_BLOCK;
  return true;
}

// Merges block b into its left neighbour a when they fit below the mark:
// 1 (left as they are), 3 (b merged and freed), -1.
int MergePair(const Tree& t, uint32_t a, uint32_t b) {
  if (a == NO_BLOCK || b == NO_BLOCK || a == b) return kKept;  // never with itself
  uint8_t* ab = Fetch(t, a, INDEX_SITE_MEASURE_MERGE);
  if (ab == nullptr) return INDEX_FAIL;
  uint8_t* bb = Fetch(t, b, INDEX_SITE_MEASURE_MERGE);
  if (bb == nullptr) {
    ReleaseAfterFailure(t, ab, false);
    return INDEX_FAIL;
  }
  const bool sameKind = !IsFree(ab) && !IsFree(bb) && IsLeaf(ab) == IsLeaf(bb) &&
                        NextBlock(ab) == b && PrevBlock(bb) == a;
  const bool bothBare = !IsLeaf(ab) && EntryCount(ab) == 0 && EntryCount(bb) == 0;
  ReleaseAfterFailure(t, bb, false);  // read only
  ReleaseAfterFailure(t, ab, false);
  if (!sameKind) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_MEASURE_MERGE);
  if (!bothBare) {
    const int size = CombinedSize(t, a, b);
    if (size < 0) return INDEX_FAIL;
    if (size >= UnderflowMark(t.blockSize)) return kKept;
  }
  return MergeIntoLeft(t, b) == 1 ? kShrunk : INDEX_FAIL;
}

// Tries to merge the child at position q of index block a with its left
// neighbour, and the survivor with the next child to the right (site 46).
int Rebalance(const Tree& t, Parent where) {
  if (where.block == NO_BLOCK) return kKept;
  uint8_t* pb = Fetch(t, where.block, INDEX_SITE_REBALANCE);
  if (pb == nullptr) return INDEX_FAIL;
  if (IsLeaf(pb) || IsFree(pb) || where.position >= EntryCount(pb)) {
    ReleaseAfterFailure(t, pb, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_REBALANCE);
  }
  const int q = where.position;
  const uint32_t block = PointerAt(pb, q);
  uint32_t left = q >= 0 ? PointerAt(pb, q - 1) : block;
  // An entry that points at the same child as the pointer before it (as
  // other software writes them) is no neighbour.
  uint32_t right = NO_BLOCK;
  for (int j = q + 1; j < EntryCount(pb) && right == NO_BLOCK; ++j)
    if (ChildAt(pb, j) != block && ChildAt(pb, j) != left) right = ChildAt(pb, j);
  if (!ReleaseClean(t, pb, INDEX_SITE_REBALANCE)) return INDEX_FAIL;
  int r1 = kKept, r2 = kKept;
  if (left != block) {
    bool live = false;
    if (!ReadLive(t, block, &live)) return INDEX_FAIL;
    if (live) {
      r1 = MergePair(t, left, block);
      if (r1 != kShrunk) return r1;  // nothing merged, or a failure
    }
  }
  bool survivorLive = false;
  if (right != NO_BLOCK) {
    if (!ReadLive(t, left, &survivorLive)) return INDEX_FAIL;
    if (survivorLive) {
      r2 = MergePair(t, left, right);
      if (r2 < 0) return INDEX_FAIL;
    }
  }
  return r1 == kShrunk || r2 == kShrunk ? kShrunk : kKept;
}

// Takes the entries of freed children out of index block a, near position
// q of the child that reported 3 (site 46).
int RepairAfterDelete(const Tree& t, uint32_t a, int q, Parent parent) {
  uint8_t* b = Fetch(t, a, INDEX_SITE_REBALANCE);
  if (b == nullptr) return INDEX_FAIL;
  auto failed = [&] {
    ReleaseAfterFailure(t, b, true);
    return INDEX_FAIL;
  };
  if (IsLeaf(b) || IsFree(b)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_REBALANCE);
  }
  NormalizeForEdit(t, b, &q);
  int i = std::max(q - 1, -1);
  bool found = false;
  for (int tries = 0; tries < 3 && i < EntryCount(b) && !found; ++tries) {
    bool live = true;
    if (!ReadLive(t, PointerAt(b, i), &live)) return failed();
    if (!live)
      found = true;
    else
      ++i;
  }
  if (found) {
    uint32_t live = NO_BLOCK;  // the live block that follows the freed ones
    if (i >= 0) {
      if (!ReadNext(t, PointerAt(b, i - 1), INDEX_SITE_READ_NEXT, &live)) return failed();
    } else if (EntryCount(b) > 0) {
      live = ChildAt(b, 0);
    } else if (NextBlock(b) != NO_BLOCK) {
      if (!ReadLower(t, NextBlock(b), INDEX_SITE_READ_LOWER, &live)) return failed();
    }
    while (i < EntryCount(b) && PointerAt(b, i) != live) {
      bool stillLive = true;
      if (!ReadLive(t, PointerAt(b, i), &stillLive)) return failed();
      if (stillLive) {  // the links do not match the entries
        Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_REBALANCE);
        return failed();
      }
      RemoveBlockEntry(t, b, i);
    }
  }
  int outcome = kKept;
  if (parent.block == NO_BLOCK) {
    outcome = EntryCount(b) <= 0 ? kShrunk : kKept;
  } else if (EntryCount(b) < 0) {
    if (FreeBlock(t, a, b) != 1) return failed();
    outcome = kShrunk;
  }
  if (!ReleaseChanged(t, b, INDEX_SITE_REBALANCE)) return INDEX_FAIL;
  if (parent.block != NO_BLOCK && outcome == kKept) return Rebalance(t, parent);
  return outcome;
}

int DeleteFromBlock(const Tree& t, const Pair& pair, uint32_t n, Parent parent) {
  uint8_t* b = Fetch(t, n, INDEX_SITE_DELETE_FROM_BLOCK);
  if (b == nullptr) return INDEX_FAIL;
  if (IsFree(b)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DELETE_FROM_BLOCK);
  }
  const SearchResult s = SearchPair(t, pair, b);
  if (s.result != 0) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_PAIR_ABSENT, INDEX_SITE_DELETE_FROM_BLOCK);
  }
  const bool another = IsLeaf(b) ? EntryCount(b) > 1 : EntryCount(b) > 0;
  RemoveBlockEntryAt(t, n, b, s.position);
  int r = kKept;
  if (!another) {
    if (FreeBlock(t, n, b) != 1) {
      ReleaseAfterFailure(t, b, true);
      return INDEX_FAIL;
    }
    r = kShrunk;
  }
  if (!IsFree(b) && UsedBytes(b, t.blockSize) < UnderflowMark(t.blockSize)) {
    const int rb = Rebalance(t, parent);
    if (rb < 0) {
      ReleaseAfterFailure(t, b, true);
      return INDEX_FAIL;
    }
    if (rb == kShrunk) r = kShrunk;
  }
  return ReleaseChanged(t, b, INDEX_SITE_DELETE_FROM_BLOCK) ? r : INDEX_FAIL;
}

int DeleteAtLevel(const Tree& t, const Pair& pair, uint32_t a, Parent parent, int depth) {
  uint32_t c = 0;
  int q = 0;
  SearchKey prepared;
  if (pair.search == nullptr) PrepareSearchKey(t, pair.key, pair.keyLength, pair.dataRef, &prepared);
  if (!FindChild(t, pair.search != nullptr ? *pair.search : prepared, a, &c, &q)) return INDEX_FAIL;
  if (depth >= t.file->levels) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_READ_LOWER);
  uint32_t lower = 0;
  if (!ReadLower(t, c, INDEX_SITE_READ_LOWER, &lower)) return INDEX_FAIL;
  int r;
  if (lower == LEAF_MARK)
    r = DeleteFromBlock(t, pair, c, Parent{a, q});
  else if (lower == NO_BLOCK)
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DELETE_FROM_BLOCK);
  else
    r = DeleteAtLevel(t, pair, c, Parent{a, q}, depth + 1);
  if (r == kShrunk) return RepairAfterDelete(t, a, q, parent);
  return r;
}

// Removes one level when the root was emptied or holds only its lower
// pointer (site 48).
int16_t RemoveRootLevel(const Tree& t) {
  IndexFile* f = t.file;
  const uint32_t root = f->rootBlock;
  uint8_t* b = Fetch(t, root, INDEX_SITE_REMOVE_ROOT_LEVEL);
  if (b == nullptr) return INDEX_FAIL;
  const uint32_t lower = LowerBlock(b);
  if (lower == LEAF_MARK || (lower != NO_BLOCK && EntryCount(b) > 0))
    return ReleaseClean(t, b, INDEX_SITE_REMOVE_ROOT_LEVEL) ? 1 : INDEX_FAIL;
  if (lower == NO_BLOCK) {  // the root leaf was emptied and freed
    f->rootBlock = NO_BLOCK;
    f->levels = int16_t(std::max(f->levels - 1, 0));
  } else {
    if (EntryCount(b) == 0) {  // its only child becomes the root
      f->rootBlock = lower;
      f->levels = int16_t(std::max(f->levels - 1, 1));
    } else {  // not even a lower pointer left: the index is empty
      f->rootBlock = NO_BLOCK;
      f->levels = 0;
    }
    if (FreeBlock(t, root, b) != 1) {
      ReleaseAfterFailure(t, b, true);
      return INDEX_FAIL;
    }
  }
  return ReleaseChanged(t, b, INDEX_SITE_REMOVE_ROOT_LEVEL) ? 1 : INDEX_FAIL;
}

int16_t DeletePair(const Tree& t, const Pair& given) {
  IndexFile* f = t.file;
  if (f->rootBlock == NO_BLOCK) return Fail(t, INDEX_ERROR_EMPTY, INDEX_SITE_DELETE_EMPTY);
  ++f->generation;
  SearchKey search;
  PrepareSearchKey(t, given.key, given.keyLength, given.dataRef, &search);
  Pair pair = given;
  pair.search = &search;
  uint32_t lower = 0;
  if (!ReadLower(t, f->rootBlock, INDEX_SITE_READ_LOWER, &lower)) return INDEX_FAIL;
  int r;
  if (lower == LEAF_MARK)
    r = DeleteFromBlock(t, pair, f->rootBlock, Parent{NO_BLOCK, 0});
  else if (lower == NO_BLOCK)
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_DELETE_ROOT);
  else
    r = DeleteAtLevel(t, pair, f->rootBlock, Parent{NO_BLOCK, 0}, 1);
  if (r < 0) return INDEX_FAIL;
  if (r == kShrunk) return RemoveRootLevel(t);
  return 1;
}

// Finds the leaf where the pair is or would be (site 20): 2 when present,
// 3 when absent (error 21 is set then too), -1.
int16_t FindPair(const Tree& t, const Pair& pair, uint32_t* leaf, int* position) {
  IndexFile* f = t.file;
  if (f->rootBlock == NO_BLOCK) return Fail(t, INDEX_ERROR_EMPTY, INDEX_SITE_DESCEND);
  SearchKey k;
  PrepareSearchKey(t, pair.key, pair.keyLength, pair.dataRef, &k);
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
    const bool leafBlock = IsLeaf(b);
    const uint32_t child = s.result == 0 ? (leafBlock ? 0 : ChildAt(b, s.position))
                                         : (leafBlock ? 0 : PointerAt(b, s.position - 1));
    if (!ReleaseRead(t, bPin, INDEX_SITE_DESCEND)) return INDEX_FAIL;
    if (leafBlock) {
      *leaf = n;
      *position = s.position;
      if (s.result == 0) return INDEX_FOUND;
      Fail(t, INDEX_ERROR_PAIR_ABSENT, INDEX_SITE_DESCEND);
      return INDEX_OTHER_KEY;
    }
    n = child;
  }
}

}  // namespace

}  // namespace vnk::btree

namespace vnk {

using namespace btree;

IndexResult IndexEngine::IndexDelete(IndexHandle* handle, const void* key, int16_t keyLength,
                                     int32_t dataRef) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_DELETE);
  if (CheckWritableHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  const Tree t = TreeOf(e, handle);
  return op.Result(
      DeletePair(t, Pair{static_cast<const uint8_t*>(key), std::max<int>(keyLength, 0), dataRef}));
}

IndexResult IndexEngine::IndexReplace(IndexHandle* handle, const void* oldKey, int16_t oldKeyLength,
                                      int32_t oldDataRef, const void* newKey, int16_t newKeyLength,
                                      int32_t newDataRef, int16_t allowEqualKeys) {
  OperationScope op(state_, INDEX_OP_REPLACE);
  return op.Result(Replace(handle, oldKey, oldKeyLength, oldDataRef, newKey, newKeyLength,
                           newDataRef, allowEqualKeys));
}

int16_t IndexEngine::Replace(IndexHandle* handle, const void* oldKey, int16_t oldKeyLength,
                             int32_t oldDataRef, const void* newKey, int16_t newKeyLength,
                             int32_t newDataRef, int16_t allowEqualKeys) {
  EngineState& e = state_;
  if (CheckWritableHandle(e, handle) != 1) return INDEX_FAIL;
  const Tree t = TreeOf(e, handle);
  if (newKeyLength < 0 || newKeyLength > MaxKeyLength(t.blockSize) ||
      (newKey == nullptr && newKeyLength > 0))
    return INDEX_FAIL;  // error variables untouched
  const Pair oldPair{static_cast<const uint8_t*>(oldKey), std::max<int>(oldKeyLength, 0), oldDataRef};
  const Pair newPair{static_cast<const uint8_t*>(newKey), newKeyLength, newDataRef};
  const bool sameKeys = CompareKeys(t.compare, oldPair.key, int16_t(oldPair.keyLength), newPair.key,
                                  int16_t(newPair.keyLength)) == 0;
  uint32_t leaf = 0, oldLeaf = 0;
  int position = 0, oldPosition = 0;
  if (sameKeys && oldDataRef == newDataRef) {
    if (handle->cursorState == CURSOR_ON_ENTRY) {
      if (FindPair(t, oldPair, &oldLeaf, &oldPosition) != INDEX_FOUND) return INDEX_FAIL;
      if (oldLeaf == handle->cursorBlock && oldPosition == handle->cursorIndex &&
          StepForward(t) == INDEX_FAIL)
        return INDEX_FAIL;
    }
    return 1;
  }
  if (FindPair(t, newPair, &leaf, &position) != INDEX_OTHER_KEY)
    return Fail(t, INDEX_ERROR_PAIR_PRESENT, INDEX_SITE_INSERT_INTO_BLOCK);
  uint8_t* b = Fetch(t, leaf, INDEX_SITE_DESCEND);
  if (b == nullptr) return INDEX_FAIL;
  const InsertItem item{newPair.key, newPair.keyLength, newDataRef, allowEqualKeys, 0};
  const int count = EntryCount(b);
  if (!sameKeys && !allowEqualKeys &&
      ((position < count && KeyEqualAt(t, item, b, position)) ||
       (position > 0 && KeyEqualAt(t, item, b, position - 1)))) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_EQUAL_KEY, INDEX_SITE_INSERT_INTO_BLOCK);
  }
  if (FindPair(t, oldPair, &oldLeaf, &oldPosition) != INDEX_FOUND) {
    ReleaseAfterFailure(t, b, false);
    return INDEX_FAIL;
  }
  if (oldLeaf != leaf) {
    // The leaf is not needed any more; the two public steps do the work.
    if (!ReleaseClean(t, b, INDEX_SITE_DESCEND)) return INDEX_FAIL;
    if (IndexDelete(handle, oldKey, oldKeyLength, oldDataRef) != 1) return INDEX_FAIL;
    // Equal keys were looked at above, before anything changed; the old
    // pair is gone now, so the insertion must not refuse the new one.
    return IndexInsert(handle, newKey, newKeyLength, newDataRef, 1) == 1 ? 1 : INDEX_FAIL;
  }
  ++t.file->generation;
  RemoveBlockEntryAt(t, leaf, b, oldPosition);
  if (oldPosition < position) --position;
  if (Fits(t, item, b, position, 0, EntryCount(b) - 1)) {
    if (PlaceEntryAt(t, item, leaf, b, position) != 1) {
      ReleaseAfterFailure(t, b, true);
      return INDEX_FAIL;
    }
    return ReleaseChanged(t, b, INDEX_SITE_DESCEND) ? 1 : INDEX_FAIL;
  }
  if (!ReleaseChanged(t, b, INDEX_SITE_DESCEND)) return INDEX_FAIL;
  return IndexInsert(handle, newKey, newKeyLength, newDataRef, 1) == 1 ? 1 : INDEX_FAIL;
}

}  // namespace vnk
