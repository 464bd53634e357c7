// Insertion: descend to the leaf where the pair belongs, make room by
// shifting entries into a neighbour under the same parent or by splitting,
// and give every block that lost or lacks a separator one in its parent,
// level by level, growing a new root when the root splits.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "btree/block_edit.h"
#include "btree/insert.h"

namespace vnk::btree {

namespace {

// Results passed up by the steps below.
constexpr int kInserted = 1;         // no separator above needs to change
constexpr int kSplit = 2;            // a new block stands to the right without a separator
constexpr int kMoved = 4;            // entries moved to a neighbour; a separator was taken out
constexpr int kMovedAndPlaced = 5;   // as kMoved, and the new pair was placed while moving
// Results of the shifts only: entries moved, and the separator that was
// taken out was put back at once (so nothing above needs to change), with
// the new pair placed or not.
constexpr int kMovedRepaired = 6;
constexpr int kPlacedRepaired = 7;


bool NeedsRepair(int r) { return r == kSplit || r == kMoved || r == kMovedAndPlaced; }

int InsertIntoBlock(const Tree& t, const InsertItem& item, uint32_t n, Parent parent,
                    bool leaf = false);
int InsertIntoLeaf(const Tree& t, const InsertItem& item, uint32_t n, Parent parent) {
  return InsertIntoBlock(t, item, n, parent, true);
}

// Where the item goes in block b: its position, -1 in an index block when
// it is to become the lower pointer.  An existing pair fails with code 18.
int16_t LocateInBlock(const Tree& t, const InsertItem& item, const uint8_t* b, int* p) {
  const SearchResult s = item.search != nullptr
                             ? SearchBlock(t, *item.search, b)
                             : SearchBlock(t, item.key, item.keyLength, item.dataRef, b);
  if (s.result == 0) return Fail(t, INDEX_ERROR_PAIR_PRESENT, INDEX_SITE_INSERT_INTO_BLOCK);
  *p = s.position;
  if (IsLeaf(b)) return 1;
  if (EntryCount(b) < 0) {
    *p = -1;
  } else if (s.position == 0) {
    KeyCopy m;
    if (!SubtreeMinimum(t, LowerBlock(b), INDEX_SITE_SUBTREE_MINIMUM, &m)) return INDEX_FAIL;
    const int c = ComparePairs(t, item.key, item.keyLength, item.dataRef, m.key(), m.length(),
                               m.dataRef());
    if (c == 0) return Fail(t, INDEX_ERROR_PAIR_PRESENT, INDEX_SITE_SUBTREE_MINIMUM);
    if (c < 0) *p = -1;
  }
  return 1;
}

InsertItem EntryItem(const uint8_t* b, int i) {
  return InsertItem{KeyAt(b, i), KeyLengthAt(b, i), DataRefAt(b, i), 1,
                    IsLeaf(b) ? 0 : ChildAt(b, i)};
}

// Whether NormalizeForEdit would change index block b (a buffer's data).
bool NeedsNormalizing(const Tree& t, const uint8_t* b) {
  if (BlockShaped(b)) return false;
  if (EntryCount(b) <= 0 && RawKeyAreaOffset(b) != t.blockSize) return true;
  for (int i = 0; i < EntryCount(b); ++i)
    if (ChildAt(b, i) == PointerAt(b, i - 1)) return true;
  return false;
}

// Takes entry k, the separator of leaf `child` (held in `cb`), out of its
// parent pb after entries moved between the leaf and a neighbour, and puts
// the separator the leaf has now (a copy of its entry 0) in its place when
// that is what the repair after the insertion would do: the parent is in
// the engine's shape, the new separator lies between the entries beside it
// (k > 0: the repair compares with the lower pointer's subtree otherwise)
// and fits, and the leaf's entry 0 is `final`: no later step of this
// insertion puts anything before it.  True when the separator is back;
// false when it is only taken out, for the repair to add.
bool ReplaceSeparator(const Tree& t, uint8_t* pb, int k, const uint8_t* cb, uint32_t child,
                      bool final) {
  const bool direct = final && k > 0 && k < EntryCount(pb) && IsLeaf(cb) && EntryCount(cb) > 0 &&
                      !NeedsNormalizing(t, pb);
  if (!direct) {
    RemoveBlockEntry(t, pb, k);
    return false;
  }
  const InsertItem sep{KeyAt(cb, 0), KeyLengthAt(cb, 0), DataRefAt(cb, 0), 1, child};
  auto order = [&](int i) {
    return ComparePairs(t, sep.key, sep.keyLength, sep.dataRef, KeyAt(pb, i), KeyLengthAt(pb, i),
                        DataRefAt(pb, i));
  };
  const int count = EntryCount(pb);
  const bool sorts = order(k - 1) > 0 && (k + 1 >= count || order(k + 1) < 0);
  // The old separator alone in its copy, and the new one of its length and
  // equal to neither neighbour: taking the one out and putting the other in
  // leaves every byte where it is but the key's and the reference's, so
  // they are written over.
  const int offset = KeyOffsetAt(pb, k), length = KeyLengthAt(pb, k);
  if (sorts && sep.keyLength == length && CopyEnd(pb, t.blockSize, k) - offset == length &&
      KeyOffsetAt(pb, k - 1) != offset && (k + 1 >= count || KeyOffsetAt(pb, k + 1) != offset) &&
      !KeyEqualAt(t, sep, pb, k - 1) &&
      (k + 1 >= count || !KeyEqualAt(t, sep, pb, k + 1))) {
    if (length > 0) std::memmove(pb + offset, sep.key, size_t(length));
    PutI32(EntryAt(pb, k) + ENTRY_DATA_REF, sep.dataRef);
    PutU32(EntryAt(pb, k) + ENTRY_CHILD_BLOCK, child);
    return true;
  }
  RemoveBlockEntry(t, pb, k);
  if (!sorts || !Fits(t, sep, pb, k, 0, count - 2)) return false;
  return PlaceEntry(t, sep, pb, k) == 1;
}

// Moves entries from the end of block n into its right neighbour, when that
// neighbour hangs under the same parent (site 28).
int ShiftToRight(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
                 Parent parent) {
  if (parent.block == NO_BLOCK) return kInserted;
  uint8_t* pin = nullptr;
  const uint8_t* pr = FetchToRead(t, parent.block, INDEX_SITE_READ_ENTRY_COUNT, &pin);
  if (pr == nullptr) return INDEX_FAIL;
  const bool hasRight = parent.position < EntryCount(pr) - 1;
  const uint32_t rightChild = hasRight ? ChildAt(pr, parent.position + 1) : NO_BLOCK;
  if (!ReleaseRead(t, pin, INDEX_SITE_READ_ENTRY_COUNT)) return INDEX_FAIL;
  const uint32_t right = NextBlock(b);
  if (!hasRight || right == NO_BLOCK || right != rightChild || right == n) return kInserted;
  const bool leaf = IsLeaf(b);
  const int into = leaf ? 0 : -1;  // where moved entries go in the neighbour
  const int last = EntryCount(b) - 1, first = leaf ? p : std::max(p, 0);
  {
    // Looked at first without taking a buffer: a neighbour that cannot
    // take the first entry to move is left as it is.
    const uint8_t* nr = FetchToRead(t, right, INDEX_SITE_SHIFT_RIGHT, &pin);
    if (nr == nullptr) return INDEX_FAIL;
    if (IsFree(nr) || IsLeaf(nr) != leaf || PrevBlock(nr) != n) {
      ReleaseReadAfterFailure(t, pin);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_SHIFT_RIGHT);
    }
    const int d = last >= first ? DoesNotFit(t, EntryItem(b, last), nr, into) : 1;
    if (d < 0) {
      ReleaseReadAfterFailure(t, pin);
      return INDEX_FAIL;
    }
    const bool itemOnly = d != 0 && p == EntryCount(b);  // the item may go there alone
    if (!ReleaseRead(t, pin, INDEX_SITE_SHIFT_RIGHT)) return INDEX_FAIL;
    if (d && !itemOnly) return kInserted;
  }
  uint8_t* nb = Fetch(t, right, INDEX_SITE_SHIFT_RIGHT);
  if (nb == nullptr) return INDEX_FAIL;
  uint8_t* pb = nullptr;
  int r = kInserted;
  auto failed = [&] {
    ReleaseAfterFailure(t, nb, r != kInserted);
    return INDEX_FAIL;
  };
  for (int i = last; i >= first; --i) {
    const InsertItem e = EntryItem(b, i);
    int share = SHARE_UNKNOWN;
    const int d = DoesNotFit(t, e, nb, into, &share);
    if (d < 0) return failed();
    if (d) break;
    if (PlaceEntryAt(t, e, right, nb, into, share) != 1) return failed();
    RemoveBlockEntryAt(t, n, b, i);
    r = kMoved;
    const int again = DoesNotFit(t, item, b, p, &share);
    if (again < 0) return failed();
    if (!again) {
      if (PlaceEntryAt(t, item, n, b, p, share) != 1) return failed();
      r = kMovedAndPlaced;
      break;
    }
  }
  if (r != kMovedAndPlaced && p == EntryCount(b)) {
    const int d = DoesNotFit(t, item, nb, into);
    if (d < 0) return failed();
    if (!d) {
      if (PlaceEntryAt(t, item, right, nb, into) != 1) return failed();
      r = kMovedAndPlaced;
    }
  }
  if (r == kInserted) return ReleaseClean(t, nb, INDEX_SITE_SHIFT_RIGHT) ? kInserted : INDEX_FAIL;
  pb = Fetch(t, parent.block, INDEX_SITE_SHIFT_RIGHT);
  if (pb == nullptr) return failed();
  // The neighbour's separator.
  // Later steps change only the block itself (or put a new block between
  // it and the neighbour): the neighbour's entry 0 stays.
  if (ReplaceSeparator(t, pb, parent.position + 1, nb, right, true))
    r = r == kMovedAndPlaced ? kPlacedRepaired : kMovedRepaired;
  if (!ReleaseChanged(t, pb, INDEX_SITE_SHIFT_RIGHT)) return failed();
  return ReleaseChanged(t, nb, INDEX_SITE_SHIFT_RIGHT) ? r : INDEX_FAIL;
}

// Moves entries from the front of block n into its left neighbour, when
// that neighbour hangs under the same parent (site 29).  `*p` follows.
int ShiftToLeft(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int* p,
                Parent parent) {
  if (parent.block == NO_BLOCK || parent.position < 0) return kInserted;
  uint8_t* pin = nullptr;
  const uint8_t* pr = FetchToRead(t, parent.block, INDEX_SITE_SHIFT_LEFT, &pin);
  if (pr == nullptr) return INDEX_FAIL;
  const bool ours = parent.position < EntryCount(pr) && ChildAt(pr, parent.position) == n;
  const uint32_t leftChild = ours ? PointerAt(pr, parent.position - 1) : NO_BLOCK;
  if (!ReleaseRead(t, pin, INDEX_SITE_SHIFT_LEFT)) return INDEX_FAIL;
  const uint32_t left = PrevBlock(b);
  if (!ours || left == NO_BLOCK || left != leftChild || left == n) return kInserted;
  const bool leaf = IsLeaf(b);
  if (leaf) {
    // Looked at first without taking a buffer, as in ShiftToRight.
    const uint8_t* lr = FetchToRead(t, left, INDEX_SITE_SHIFT_LEFT, &pin);
    if (lr == nullptr) return INDEX_FAIL;
    if (IsFree(lr) || !IsLeaf(lr) || NextBlock(lr) != n || EntryCount(lr) < 0) {
      ReleaseReadAfterFailure(t, pin);
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_SHIFT_LEFT);
    }
    const int end = EntryCount(lr);
    const int d = *p > 0 ? DoesNotFit(t, EntryItem(b, 0), lr, end) : DoesNotFit(t, item, lr, end);
    if (d < 0) {
      ReleaseReadAfterFailure(t, pin);
      return INDEX_FAIL;
    }
    if (!ReleaseRead(t, pin, INDEX_SITE_SHIFT_LEFT)) return INDEX_FAIL;
    if (d) return kInserted;
  }
  uint8_t* lb = Fetch(t, left, INDEX_SITE_SHIFT_LEFT);
  if (lb == nullptr) return INDEX_FAIL;
  if (IsFree(lb) || IsLeaf(lb) != leaf || NextBlock(lb) != n || EntryCount(lb) < 0) {
    ReleaseAfterFailure(t, lb, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_SHIFT_LEFT);
  }
  uint8_t* pb = nullptr;
  int r = kInserted;
  auto failed = [&] {
    ReleaseAfterFailure(t, lb, r != kInserted);
    return INDEX_FAIL;
  };
  if (leaf) {
    while (*p > 0) {
      const InsertItem e = EntryItem(b, 0);
      const int end = EntryCount(lb);
      const int d = DoesNotFit(t, e, lb, end);
      if (d < 0) return failed();
      if (d) break;
      if (PlaceEntryAt(t, e, left, lb, end) != 1) return failed();
      RemoveBlockEntry(t, b, 0);
      for (IndexHandle* h = t.engine->openHandles; h != nullptr; h = h->link) {
        if (h->indexFile != t.file || h->cursorState != CURSOR_ON_ENTRY || h->cursorBlock != n)
          continue;
        if (h->cursorIndex == 0) {
          h->cursorBlock = left;
          h->cursorIndex = int16_t(end);
        } else {
          --h->cursorIndex;
        }
      }
      r = kMoved;
      --*p;
      const int again = DoesNotFit(t, item, b, *p);
      if (again < 0) return failed();
      if (!again) {
        if (PlaceEntryAt(t, item, n, b, *p) != 1) return failed();
        r = kMovedAndPlaced;
        break;
      }
    }
  } else {
    while (*p >= 0) {
      KeyCopy m;
      if (!SubtreeMinimum(t, LowerBlock(b), INDEX_SITE_LOWER_TO_ENTRY, &m)) return failed();
      const InsertItem e = m.AsItem(LowerBlock(b));
      const int end = EntryCount(lb);
      const int d = DoesNotFit(t, e, lb, end);
      if (d < 0) return failed();
      if (d) break;
      if (PlaceEntry(t, e, lb, end) != 1) return failed();
      RemoveBlockEntry(t, b, -1);
      r = kMoved;
      --*p;
      const int again = DoesNotFit(t, item, b, *p);
      if (again < 0) return failed();
      if (!again) {
        if (PlaceEntry(t, item, b, *p) != 1) return failed();
        r = kMovedAndPlaced;
        break;
      }
    }
  }
  if (r != kMovedAndPlaced && *p == (leaf ? 0 : -1)) {
    const int end = EntryCount(lb);
    const int d = DoesNotFit(t, item, lb, end);
    if (d < 0) return failed();
    if (!d) {
      if (PlaceEntryAt(t, item, left, lb, end) != 1) return failed();
      r = kMovedAndPlaced;
    }
  }
  if (r == kInserted) return ReleaseClean(t, lb, INDEX_SITE_SHIFT_LEFT) ? kInserted : INDEX_FAIL;
  pb = Fetch(t, parent.block, INDEX_SITE_SHIFT_LEFT);
  if (pb == nullptr) return failed();
  // The block's own separator.
  // Only with the new pair placed is the block's entry 0 final.
  if (ReplaceSeparator(t, pb, parent.position, b, n, r == kMovedAndPlaced))
    r = r == kMovedAndPlaced ? kPlacedRepaired : kMovedRepaired;
  if (!ReleaseChanged(t, pb, INDEX_SITE_SHIFT_LEFT)) return failed();
  return ReleaseChanged(t, lb, INDEX_SITE_SHIFT_LEFT) ? r : INDEX_FAIL;
}

// Cost of entry s - 1 joining the right part of a split.
int JoinRightCost(const Tree& t, const InsertItem& item, const uint8_t* b, int s, int p) {
  const int count = EntryCount(b);
  if (IsLeaf(b)) {
    const bool shares = s == p ? SharesAt(t, item, b, s - 1)
                               : KeyOffsetAt(b, s - 1) == KeyOffsetAt(b, s);
    return LEAF_ENTRY_BYTES + (shares ? 0 : KeyLengthAt(b, s - 1));
  }
  // Entry s - 1 becomes the new block's lower pointer; the element first in
  // the right part becomes a full entry.
  int length;
  bool shares;
  if (s == p) {
    length = item.keyLength;
    shares = p < count && SharesAt(t, item, b, p);
  } else if (s + 1 == p) {
    length = KeyLengthAt(b, s);
    shares = KeyEqualAt(t, item, b, s);
  } else {
    length = KeyLengthAt(b, s);
    shares = KeyOffsetAt(b, s) == KeyOffsetAt(b, s + 1);
  }
  return INDEX_ENTRY_BYTES + (shares ? 0 : length);
}

// Splits block n so that the item goes into the new right block.
int SplitItemRight(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
                   Parent parent) {
  const int bs = t.blockSize, limit = bs - BLOCK_HEADER_BYTES;
  const int count = EntryCount(b);
  const bool leaf = IsLeaf(b);
  int s = p;
  int L = RangeBytes(b, bs, 0, p - 1);
  int R = RangeBytes(b, bs, p, count - 1);
  if (leaf) R += LEAF_ENTRY_BYTES + (p < count && SharesAt(t, item, b, p) ? 0 : item.keyLength);
  while (L > R && s > 1) {
    const int m = JoinRightCost(t, item, b, s, p);
    if (R + m >= limit || std::abs(L - (R + m)) >= std::abs(L - R)) break;
    --s;
    R += m;
    L = RangeBytes(b, bs, 0, s - 1);
  }
  uint32_t sibling = 0;
  if (NewSibling(t, n, b, &sibling) != 1) return INDEX_FAIL;
  if (MoveToRight(t, n, count - s) != 1) return INDEX_FAIL;
  if (InsertIntoBlock(t, item, sibling, parent) < 0) return INDEX_FAIL;
  return kSplit;
}

// Splits block n so that the item stays in it.
int SplitItemLeft(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
                  Parent parent) {
  const int bs = t.blockSize, limit = bs - BLOCK_HEADER_BYTES;
  const int count = EntryCount(b);
  const bool leaf = IsLeaf(b);
  const int es = EntryBytes(b);
  const int q = leaf ? p : std::max(p, 0);
  auto right = [&](int s) { return leaf ? RangeBytes(b, bs, s, count - 1) : RangeBytes(b, bs, s + 1, count - 1); };
  int s = q;
  int L = RangeBytes(b, bs, 0, q - 1) + es +
          (q > 0 && SharesAt(t, item, b, q - 1) ? 0 : item.keyLength);
  int R = right(q);
  while (L < R && s < count - 1) {
    const bool shares = s == q ? SharesAt(t, item, b, s) : KeyOffsetAt(b, s - 1) == KeyOffsetAt(b, s);
    const int m = es + (shares ? 0 : KeyLengthAt(b, s));
    if (L + m >= limit || std::abs(R - (L + m)) >= std::abs(R - L)) break;
    ++s;
    L += m;
    R = right(s);
  }
  uint32_t sibling = 0;
  if (NewSibling(t, n, b, &sibling) != 1) return INDEX_FAIL;
  if (MoveToRight(t, n, count - s) != 1) return INDEX_FAIL;
  if (InsertIntoBlock(t, item, n, parent) < 0) return INDEX_FAIL;
  return kSplit;
}

int SplitBlock(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
               Parent parent) {
  const int bs = t.blockSize;
  const int count = EntryCount(b);
  const bool leaf = IsLeaf(b);
  const int before = RangeBytes(b, bs, 0, p - 1);
  const int after = leaf ? RangeBytes(b, bs, p, count - 1) : RangeBytes(b, bs, p + 1, count - 1);
  if (before > after) return SplitItemRight(t, item, n, b, p, parent);
  const int cost = before + EntryBytes(b) +
                   (p > 0 && SharesAt(t, item, b, p - 1) ? 0 : item.keyLength);
  if (cost < bs - BLOCK_HEADER_BYTES) return SplitItemLeft(t, item, n, b, p, parent);
  return SplitItemRight(t, item, n, b, p, parent);
}

int MakeRoom(const Tree& t, const InsertItem& item, uint32_t n, uint8_t* b, int p,
             Parent parent) {
  const int r1 = ShiftToRight(t, item, n, b, p, parent);
  if (r1 < 0 || r1 == kMovedAndPlaced) return r1;
  if (r1 == kPlacedRepaired) return kInserted;
  const int r2 = ShiftToLeft(t, item, n, b, &p, parent);
  if (r2 < 0 || r2 == kMovedAndPlaced) return r2;
  if (r2 == kPlacedRepaired) return r1 == kMoved ? kMoved : kInserted;
  // In a leaf the shifts keep p where the item goes (entries moved only from
  // behind it to the right and from before it to the left, counted off);
  // in an index block the lower pointer may have moved: search again.
  if (!IsLeaf(b) && LocateInBlock(t, item, b, &p) != 1) return INDEX_FAIL;
  const int d = DoesNotFit(t, item, b, p);
  if (d < 0) return INDEX_FAIL;
  if (d) return SplitBlock(t, item, n, b, p, parent);
  if (PlaceEntryAt(t, item, n, b, p) != 1) return INDEX_FAIL;
  return r1 == kMoved || r2 == kMoved ? kMoved : kInserted;
}

// InsertIntoBlock; with `leaf`, block n must be a leaf (else damage at
// site 24, where the descent used to read its lowerBlock).
int InsertIntoBlock(const Tree& t, const InsertItem& item, uint32_t n, Parent parent, bool leaf) {
  uint8_t* b = Fetch(t, n, INDEX_SITE_INSERT_INTO_BLOCK);
  if (b == nullptr) return INDEX_FAIL;
  if (IsFree(b)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_INSERT_INTO_BLOCK);
  }
  if (leaf && !IsLeaf(b)) {
    ReleaseAfterFailure(t, b, false);
    return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_READ_LOWER);
  }
  const bool normalized = !IsLeaf(b) && NormalizeForEdit(t, b, nullptr);
  int p = 0;
  if (LocateInBlock(t, item, b, &p) != 1) {
    ReleaseAfterFailure(t, b, normalized);
    return INDEX_FAIL;
  }
  if (IsLeaf(b) && !item.allowEqualKeys) {
    const int count = EntryCount(b);
    if ((p < count && KeyEqualAt(t, item, b, p)) || (p > 0 && KeyEqualAt(t, item, b, p - 1))) {
      ReleaseAfterFailure(t, b, false);
      return Fail(t, INDEX_ERROR_EQUAL_KEY, INDEX_SITE_INSERT_INTO_BLOCK);
    }
  }
  int share = SHARE_UNKNOWN;
  const int d = DoesNotFit(t, item, b, p, &share);
  int r;
  if (d < 0)
    r = INDEX_FAIL;
  else if (d)
    r = MakeRoom(t, item, n, b, p, parent);
  else
    r = PlaceEntryAt(t, item, n, b, p, share) == 1 ? kInserted : INDEX_FAIL;
  if (r < 0) {
    ReleaseAfterFailure(t, b, true);
    return INDEX_FAIL;
  }
  return ReleaseChanged(t, b, INDEX_SITE_INSERT_INTO_BLOCK) ? r : INDEX_FAIL;
}

// Inserts a separator for `child` into index block a; when that made room
// by moving entries (a result NeedsRepair), `*q` is where it went in a
// (entryCount or more when it went past a).
int AddSeparator(const Tree& t, uint32_t a, uint32_t child, Parent parent, int* q) {
  KeyCopy m;
  if (!SubtreeMinimum(t, child, INDEX_SITE_SUBTREE_MINIMUM, &m)) return INDEX_FAIL;
  const InsertItem item = m.AsItem(child);
  const int r = InsertIntoBlock(t, item, a, parent);
  if (r < 0) return INDEX_FAIL;
  if (!NeedsRepair(r)) return r;  // the caller looks at q only when entries moved
  uint8_t* b = Fetch(t, a, INDEX_SITE_REPAIR_INSERT);
  if (b == nullptr) return INDEX_FAIL;
  *q = SearchBlock(t, item.key, item.keyLength, item.dataRef, b).position;
  return ReleaseClean(t, b, INDEX_SITE_REPAIR_INSERT) ? r : INDEX_FAIL;
}

// Gives a separator in block a (or the blocks right of it on its level) to
// every child that lacks one, starting near position q0 (site 42).
int RepairAfterInsert(const Tree& t, uint32_t a, int q0, Parent parent) {
  uint8_t* b = Fetch(t, a, INDEX_SITE_REPAIR_INSERT);
  if (b == nullptr) return INDEX_FAIL;
  const bool normalized = NormalizeForEdit(t, b, &q0);
  auto failed = [&] {
    ReleaseAfterFailure(t, b, normalized);
    return INDEX_FAIL;
  };
  const int count = EntryCount(b);
  // The children walked here all exist now; blocks that the separators
  // added below make (by splitting a and its neighbours) belong to a's
  // level.  So a walk longer than the blocks there are now goes in a circle
  // of damaged links.
  const uint32_t limit = t.file->highestBlock;
  int i = std::max(q0 - 1, -1);
  uint32_t child = 0;
  if (!ReadNext(t, PointerAt(b, i), INDEX_SITE_READ_NEXT, &child)) return failed();
  ++i;
  uint32_t hops = 0;
  while (i < count && ChildAt(b, i) == child) {  // it has its separator
    if (++hops > limit) return failed();
    if (!ReadNext(t, child, INDEX_SITE_READ_NEXT, &child)) return failed();
    ++i;
  }
  uint32_t stop = NO_BLOCK;
  if (i < count)
    stop = ChildAt(b, i);
  else if (NextBlock(b) != NO_BLOCK && !ReadLower(t, NextBlock(b), INDEX_SITE_READ_LOWER, &stop))
    return failed();
  if (normalized ? !ReleaseChanged(t, b, INDEX_SITE_REPAIR_INSERT)
                 : !ReleaseClean(t, b, INDEX_SITE_REPAIR_INSERT))
    return INDEX_FAIL;
  int result = kInserted;
  uint32_t at = a;
  hops = 0;
  while (child != stop) {
    if (child == NO_BLOCK || at == NO_BLOCK || ++hops > limit)
      return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_REPAIR_INSERT);
    int q = 0;
    const int r = AddSeparator(t, at, child, parent, &q);
    if (r < 0) return INDEX_FAIL;
    if (NeedsRepair(r)) {
      uint8_t* cb = Fetch(t, at, INDEX_SITE_REPAIR_INSERT);
      if (cb == nullptr) return INDEX_FAIL;
      const bool past = q >= EntryCount(cb);
      const uint32_t next = NextBlock(cb);
      if (!ReleaseClean(t, cb, INDEX_SITE_REPAIR_INSERT)) return INDEX_FAIL;
      if (past) at = next;  // the separator went into the right neighbour
      result = r;
    }
    if (!ReadNext(t, child, INDEX_SITE_READ_NEXT, &child)) return INDEX_FAIL;
  }
  return result;
}

// Picks the child of index block a where the item belongs (site 30).  A
// leaf or a free block where an index block belongs is damage, reported
// at `damageSite`.
bool ChooseChild(const Tree& t, const SearchKey& key, uint32_t a, uint32_t* child, int* q,
                 int16_t damageSite = INDEX_SITE_CHOOSE_CHILD) {
  uint8_t* bPin = nullptr;
  const uint8_t* b = FetchToRead(t, a, INDEX_SITE_CHOOSE_CHILD, &bPin);
  if (b == nullptr) return false;
  if (IsLeaf(b) || IsFree(b)) {
    ReleaseReadAfterFailure(t, bPin);
    Fail(t, INDEX_ERROR_DAMAGED, damageSite);
    return false;
  }
  const SearchResult s = SearchBlock(t, key, b);
  *q = s.result == 0 ? s.position : s.position - 1;
  *child = PointerAt(b, *q);
  return ReleaseRead(t, bPin, INDEX_SITE_CHOOSE_CHILD);
}

// Inserts below index block a at `depth`.  All leaves lie at the depth
// `levels`, so the child is a leaf exactly when it lies there; a block of
// the other kind is damage, found when the child is read (an index block
// where a leaf belongs at site 24, a leaf or a free block where an index
// block belongs at site 21).
int InsertAtLevel(const Tree& t, const InsertItem& item, uint32_t a, Parent parent, int depth) {
  uint32_t c = 0;
  int q = 0;
  if (!ChooseChild(t, *item.search, a, &c, &q, INDEX_SITE_INSERT_INTO_BLOCK)) return INDEX_FAIL;
  if (depth >= t.file->levels) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_READ_LOWER);
  const int r = depth + 1 == t.file->levels ? InsertIntoLeaf(t, item, c, Parent{a, q})
                                            : InsertAtLevel(t, item, c, Parent{a, q}, depth + 1);
  if (NeedsRepair(r)) return RepairAfterInsert(t, a, q, parent);
  return r;
}

int InsertIntoEmpty(const Tree& t, const InsertItem& item) {
  uint32_t n = 0;
  uint8_t* b = AllocateBlock(t, &n);
  if (b == nullptr) return INDEX_FAIL;
  WriteLeafHeader(b, t.blockSize, NO_BLOCK, NO_BLOCK);
  if (!ReleaseChanged(t, b, INDEX_SITE_INSERT_INTO_EMPTY)) return INDEX_FAIL;
  IndexFile* f = t.file;
  f->rootBlock = f->firstLeaf = f->lastLeaf = n;
  f->levels = 1;
  return InsertIntoBlock(t, item, n, Parent{NO_BLOCK, 0});
}

// A new root above the old one, with separators for every block beside the
// old root; repeated while the new root splits too (site 38).
int AddRootLevel(const Tree& t) {
  IndexFile* f = t.file;
  for (;;) {
    if (f->levels >= MAX_LEVELS) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_ADD_ROOT_LEVEL);
    const uint32_t old = f->rootBlock;
    uint32_t root = 0;
    uint8_t* b = AllocateBlock(t, &root);
    if (b == nullptr) return INDEX_FAIL;
    WriteIndexHeader(b, t.blockSize, old, NO_BLOCK, NO_BLOCK, 0);
    if (!ReleaseChanged(t, b, INDEX_SITE_ADD_ROOT_LEVEL)) return INDEX_FAIL;
    f->rootBlock = root;
    ++f->levels;
    uint32_t parent = root, block = 0;
    if (!ReadNext(t, old, INDEX_SITE_READ_NEXT, &block)) return INDEX_FAIL;
    uint32_t hops = 0;
    const uint32_t limit = f->highestBlock;  // the level walked is there already
    while (block != NO_BLOCK) {
      if (++hops > limit) return Fail(t, INDEX_ERROR_DAMAGED, INDEX_SITE_ADD_ROOT_LEVEL);
      int q = 0;
      const int r = AddSeparator(t, parent, block, Parent{NO_BLOCK, 0}, &q);
      if (r < 0) return INDEX_FAIL;
      if (r == kSplit && !ReadNext(t, parent, INDEX_SITE_READ_NEXT, &parent)) return INDEX_FAIL;
      if (!ReadNext(t, block, INDEX_SITE_READ_NEXT, &block)) return INDEX_FAIL;
    }
    if (parent == f->rootBlock) return 1;
  }
}

}  // namespace

int16_t InsertPair(const Tree& t, const uint8_t* key, int keyLength, int32_t dataRef,
                   int allowEqualKeys) {
  IndexFile* f = t.file;
  ++f->generation;
  SearchKey search;
  PrepareSearchKey(t, key, keyLength, dataRef, &search);
  const InsertItem item{key, keyLength, dataRef, allowEqualKeys, 0, &search};
  int r;
  if (f->rootBlock == NO_BLOCK) {
    r = InsertIntoEmpty(t, item);
  } else {
    r = f->levels == 1 ? InsertIntoLeaf(t, item, f->rootBlock, Parent{NO_BLOCK, 0})
                       : InsertAtLevel(t, item, f->rootBlock, Parent{NO_BLOCK, 0}, 1);
  }
  if (r < 0) return INDEX_FAIL;
  if (NeedsRepair(r) && AddRootLevel(t) != 1) return INDEX_FAIL;
  return 1;
}

bool FindChild(const Tree& t, const SearchKey& key, uint32_t a, uint32_t* child, int* q) {
  return ChooseChild(t, key, a, child, q);
}

}  // namespace vnk::btree

namespace vnk {

using namespace btree;

IndexResult IndexEngine::IndexInsert(IndexHandle* handle, const void* key, int16_t keyLength,
                                     int32_t dataRef, int16_t allowEqualKeys) {
  EngineState& e = state_;
  OperationScope op(e, INDEX_OP_INSERT);
  if (CheckWritableHandle(e, handle) != 1) return op.Result(INDEX_FAIL);
  const Tree t = TreeOf(e, handle);
  // Too long a key is refused without touching the error variables.
  if (keyLength < 0 || keyLength > MaxKeyLength(t.blockSize) || (key == nullptr && keyLength > 0))
    return op.Result(INDEX_FAIL);
  return op.Result(
      InsertPair(t, static_cast<const uint8_t*>(key), keyLength, dataRef, allowEqualKeys));
}

}  // namespace vnk
