#include "btree/checker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "btree/engine.h"
#include "btree/key_order.h"

namespace vnk {

namespace {

using namespace btree;

using Bytes = std::vector<uint8_t>;
using BlockReader = std::function<bool(uint32_t, Bytes*)>;

// The key is not owned: it points into the parent's block buffer, which stays alive in the calling
// Walk frame while the child is checked.
struct Bound {  // a separator (key, reference); absent when key is null
  const uint8_t* key = nullptr;
  int length = 0;
  int32_t ref = 0;
};

class Checker {
 public:
  Checker(IndexCompare compare, const ControlFields& control, BlockReader read)
      : compare_(compare != nullptr ? compare : DefaultCompare), c_(control), read_(std::move(read)) {}

  IndexCheckReport Run(uint64_t fileLength, bool checkWordOk) {
    if (!CheckControl(fileLength, checkWordOk)) return report_;
    const uint32_t h = c_.highestBlock;
    const bool empty = c_.rootBlock == 0;
    state_.assign(size_t(h) + 1, 0);
    links_.assign(size_t(h) + 1, {0, 0});
    levelBlocks_.assign(size_t(c_.levels) + 1, {});
    if (!empty && !Walk(c_.rootBlock, 1, Bound{}, Bound{})) return report_;
    if (!empty && !CheckChains()) return report_;
    if (!CheckFreeChain()) return report_;
    for (uint32_t n = 1; n <= h; ++n)
      if (state_[n] == 0) return Broken(INDEX_CHECK_UNACCOUNTED_BLOCK, n, -1, "block in neither tree nor free chain");
    return report_;
  }

  // The checks of Run that concern the blocks `changed` (the control block
  // is 0): the control fields, the root, the ends of the leaf level and the
  // head of the free chain; and for each changed block of the tree, what
  // Run checks of it where the separators above it lead to it, its links
  // to its neighbours and its order against theirs, and for an index block
  // its children against its separators.  A changed free block is only
  // looked at for its link.  The counts of the report stay 0.
  IndexCheckReport RunChanged(uint64_t fileLength, const std::vector<uint32_t>& changed) {
    if (!CheckControl(fileLength, true)) return report_;
    const bool empty = c_.rootBlock == 0;
    if (!empty) {
      const uint8_t* root = Block(c_.rootBlock);
      if (root == nullptr) return Broken(INDEX_CHECK_FILE_READ, c_.rootBlock, -1, "block cannot be read");
      if (IsFree(root)) return Broken(INDEX_CHECK_BLOCK_KIND, c_.rootBlock, -1, "free block in the tree");
      if (IsLeaf(root) != (c_.levels == 1))
        return Broken(INDEX_CHECK_LEAF_DEPTH, c_.rootBlock, -1, "root of the wrong kind for the levels");
      if (PrevBlock(root) != 0 || NextBlock(root) != 0)
        return Broken(INDEX_CHECK_LEVEL_CHAIN, c_.rootBlock, -1, "the root has neighbours");
      const uint8_t* first = Block(c_.firstLeaf);
      const uint8_t* last = Block(c_.lastLeaf);
      if (first == nullptr || last == nullptr || !IsLeaf(first) || !IsLeaf(last) ||
          PrevBlock(first) != 0 || NextBlock(last) != 0)
        return Broken(INDEX_CHECK_LEAF_ENDS, 0, -1, "firstLeaf or lastLeaf is not an end of the leaf level");
    }
    if (c_.freeList != 0) {
      const uint8_t* head = Block(c_.freeList);
      if (head == nullptr || !IsFree(head))
        return Broken(INDEX_CHECK_FREE_CHAIN, c_.freeList, -1, "block on the free chain is not free");
    }
    for (uint32_t n : changed) {
      if (n == 0) continue;
      if (n > c_.highestBlock)
        return Broken(INDEX_CHECK_FILE_LENGTH, n, -1, "a changed block beyond highestBlock");
      const uint8_t* b = Block(n);
      if (b == nullptr) return Broken(INDEX_CHECK_FILE_READ, n, -1, "block cannot be read");
      if (IsFree(b)) {
        if (PrevBlock(b) > c_.highestBlock)
          return Broken(INDEX_CHECK_FREE_CHAIN, n, -1, "free chain leaves the file");
        continue;
      }
      if (empty) return Broken(INDEX_CHECK_UNACCOUNTED_BLOCK, n, -1, "block in neither tree nor free chain");
      if (!CheckInPlace(n, b)) return report_;
    }
    return report_;
  }

 private:
  // Keeps the first problem reported; a later call leaves it unchanged.
  IndexCheckReport Broken(int16_t check, uint32_t block, int entry, const std::string& message) {
    if (report_.brokenCheck == INDEX_CHECK_OK) {
      report_.brokenCheck = check;
      report_.block = block;
      report_.entry = entry;
      report_.message = message;
    }
    return report_;
  }
  bool Fail(int16_t check, uint32_t block, int entry, const std::string& message) {
    Broken(check, block, entry, message);
    return false;
  }

  int Cmp(const uint8_t* k1, int l1, const uint8_t* k2, int l2) const {
    const int c = CompareKeys(compare_, k1, l1, k2, l2);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }

  // -1, 0, +1 for the pair order; sets *keysEqual.
  int CmpPair(const uint8_t* k1, int l1, int32_t r1, const uint8_t* k2, int l2, int32_t r2,
              bool* keysEqual) const {
    const int c = Cmp(k1, l1, k2, l2);
    *keysEqual = c == 0;
    if (c != 0) return c;
    // Compared rather than subtracted, because the difference of two signed 32-bit references can
    // overflow.
    return r1 < r2 ? -1 : r1 > r2 ? 1 : 0;
  }

  // Block n (bytes b) as a block of the tree at `depth` whose entries lie
  // between lo and hi: its kind, its layout, its count, its pairs in order
  // and its shared key copies.
  bool CheckBlock(uint32_t n, const uint8_t* b, int depth, Bound lo, Bound hi) {
    const int bs = c_.blockSize;
    const bool leaf = IsLeaf(b);
    if (IsFree(b)) return Fail(INDEX_CHECK_BLOCK_KIND, n, -1, "free block in the tree");
    if (leaf && depth != c_.levels)
      return Fail(INDEX_CHECK_LEAF_DEPTH, n, -1, "leaf at depth " + std::to_string(depth));
    if (!leaf && depth >= c_.levels)
      return Fail(INDEX_CHECK_BLOCK_KIND, n, -1, "index block at the leaf level");
    const LayoutReport layout = CheckBlockLayout(b, bs, c_.highestBlock);
    switch (layout.problem) {
      case LayoutProblem::kNone: break;
      case LayoutProblem::kBadEntryCount: return Fail(INDEX_CHECK_ENTRY_COUNT, n, -1, "entryCount out of range");
      case LayoutProblem::kBadKeyArea: return Fail(INDEX_CHECK_KEY_AREA, n, -1, "keyAreaOffset out of place");
      case LayoutProblem::kBadKeyBounds: return Fail(INDEX_CHECK_KEY_AREA, n, layout.entry, "key outside the key area");
      case LayoutProblem::kBadContiguity: return Fail(INDEX_CHECK_KEY_CONTIGUITY, n, layout.entry, "key bytes not contiguous");
      case LayoutProblem::kBadLink: return Fail(INDEX_CHECK_LEVEL_CHAIN, n, -1, "link outside the file");
      case LayoutProblem::kBadChild: return Fail(INDEX_CHECK_BLOCK_KIND, n, layout.entry, "child outside the file");
    }
    const int count = EntryCount(b);
    if (leaf && count == 0) return Fail(INDEX_CHECK_ENTRY_COUNT, n, -1, "empty leaf in the tree");
    if (!leaf && count < 0) return Fail(INDEX_CHECK_ENTRY_COUNT, n, -1, "index block without a pointer");
    if (!leaf && count == 0 && RawKeyAreaOffset(b) == 0) report_.emptyIndexBlockZeroOffset = true;
    for (int i = 0; i < count; ++i) {
      const uint8_t* k = KeyAt(b, i);
      const int l = KeyLengthAt(b, i);
      const int32_t r = DataRefAt(b, i);
      if (i > 0) {
        const uint8_t* pk = KeyAt(b, i - 1);
        const int pl = KeyLengthAt(b, i - 1);
        bool keysEqual = false;
        const int c = CmpPair(pk, pl, DataRefAt(b, i - 1), k, l, r, &keysEqual);
        const bool sameCopy = KeyOffsetAt(b, i - 1) == KeyOffsetAt(b, i);
        if (sameCopy && pl > 0 && l > 0 && !keysEqual)
          return Fail(INDEX_CHECK_SHARING, n, i, "entries share bytes of unequal keys");
        if (!sameCopy && keysEqual && l > 0) report_.unsharedEqualKeys = true;
        if (c == 0) return Fail(INDEX_CHECK_ORDER_IN_BLOCK, n, i, "pair present twice");
        if (c > 0) {
          if (!keysEqual) return Fail(INDEX_CHECK_ORDER_IN_BLOCK, n, i, "keys out of order");
          report_.equalKeysOutOfOrder = true;
        }
      }
      if (!InBounds(n, i, k, l, r, lo, hi)) return false;
    }
    return true;
  }

  // Whether pair i of block n lies between lo (at or above) and hi (below).
  bool InBounds(uint32_t n, int i, const uint8_t* k, int l, int32_t r, Bound lo, Bound hi) {
    if (lo.key != nullptr || lo.length > 0) {
      bool keysEqual = false;
      if (CmpPair(k, l, r, lo.key, lo.length, lo.ref, &keysEqual) < 0) {
        if (!keysEqual) return Fail(INDEX_CHECK_ORDER_ACROSS_BLOCKS, n, i, "entry below its separator");
        report_.equalKeysOutOfOrder = true;
      }
    }
    if (hi.key != nullptr || hi.length > 0) {
      bool keysEqual = false;
      const int c = CmpPair(k, l, r, hi.key, hi.length, hi.ref, &keysEqual);
      if (c == 0) return Fail(INDEX_CHECK_ORDER_ACROSS_BLOCKS, n, i, "entry equal to the next separator");
      if (c > 0) {
        if (!keysEqual) return Fail(INDEX_CHECK_ORDER_ACROSS_BLOCKS, n, i, "entry above the next separator");
        report_.equalKeysOutOfOrder = true;
      }
    }
    return true;
  }

  bool Walk(uint32_t n, int depth, Bound lo, Bound hi) {
    if (n == 0 || n > c_.highestBlock)
      return Fail(INDEX_CHECK_BLOCK_KIND, n, -1, "child block outside the file");
    if (state_[n] != 0) return Fail(INDEX_CHECK_BLOCK_REACHED_TWICE, n, -1, "block reached twice");
    state_[n] = 1;
    Bytes block;
    if (!read_(n, &block)) return Fail(INDEX_CHECK_FILE_READ, n, -1, "block cannot be read");
    const uint8_t* b = block.data();
    if (!CheckBlock(n, b, depth, lo, hi)) return false;
    const bool leaf = IsLeaf(b);
    const int count = EntryCount(b);
    links_[n] = {PrevBlock(b), NextBlock(b)};
    levelBlocks_[size_t(depth)].push_back(n);
    if (leaf) {
      ++report_.leaves;
      report_.entries += uint64_t(count);
      return true;
    }
    ++report_.indexBlocks;
    // Each distinct pointer covers the range up to the next distinct one.
    for (int i = -1; i < count;) {
      const uint32_t child = PointerAt(b, i);
      int j = i + 1;
      while (j < count && ChildAt(b, j) == child) {
        report_.duplicateChildPointer = true;
        ++j;
      }
      const Bound low = i < 0 ? lo : Bound{KeyAt(b, i), KeyLengthAt(b, i), DataRefAt(b, i)};
      const Bound high = j < count ? Bound{KeyAt(b, j), KeyLengthAt(b, j), DataRefAt(b, j)} : hi;
      if (!Walk(child, depth + 1, low, high)) return false;
      i = j;
    }
    return true;
  }

  bool CheckControl(uint64_t fileLength, bool checkWordOk) {
    if (!checkWordOk) return Fail(INDEX_CHECK_CHECK_WORD, 0, -1, "check word does not match");
    if (c_.blockSize < MIN_BLOCK_SIZE)
      return Fail(INDEX_CHECK_BLOCK_SIZE, 0, -1, "blockSize " + std::to_string(c_.blockSize));
    if (fileLength != (uint64_t(c_.highestBlock) + 1) * uint64_t(c_.blockSize))
      return Fail(INDEX_CHECK_FILE_LENGTH, 0, -1,
                  "file length " + std::to_string(fileLength) + " for highestBlock " +
                      std::to_string(c_.highestBlock));
    const uint32_t h = c_.highestBlock;
    const bool empty = c_.rootBlock == 0;
    if (c_.rootBlock > h || c_.firstLeaf > h || c_.lastLeaf > h || c_.freeList > h ||
        c_.levels < 0 || c_.levels > MAX_LEVELS || empty != (c_.levels == 0) ||
        empty != (c_.firstLeaf == 0) || empty != (c_.lastLeaf == 0))
      return Fail(INDEX_CHECK_CONTROL_FIELDS, 0, -1, "control block fields disagree");
    report_.levels = c_.levels;
    return true;
  }

  // Block n as read once for RunChanged (kept until the check ends); null
  // when it cannot be read or lies outside the file.
  const uint8_t* Block(uint32_t n) {
    Read* r = ReadOf(n);
    return r != nullptr ? r->bytes.data() : nullptr;
  }

  // Block n read for RunChanged with its layout checked (once); null (and
  // the failure noted) when it cannot be.
  const uint8_t* LaidOutBlock(uint32_t n) {
    Read* r = ReadOf(n);
    if (r == nullptr) {
      Fail(INDEX_CHECK_FILE_READ, n, -1, "block cannot be read");
      return nullptr;
    }
    const uint8_t* b = r->bytes.data();
    if (r->laidOut) return b;
    if (IsFree(b)) {
      Fail(INDEX_CHECK_BLOCK_KIND, n, -1, "free block in the tree");
      return nullptr;
    }
    if (CheckBlockLayout(b, c_.blockSize, c_.highestBlock).problem != LayoutProblem::kNone) {
      // CheckBlock names the problem.
      (void)CheckBlock(n, b, IsLeaf(b) ? c_.levels : 0, Bound{}, Bound{});
      return nullptr;
    }
    r->laidOut = true;
    return b;
  }

  // Whether pair `earlier` comes before pair `later`, the neighbours of
  // entry i of block n across the boundary of two blocks.
  bool Ascending(uint32_t n, int i, Bound earlier, Bound later) {
    bool keysEqual = false;
    const int c = CmpPair(earlier.key, earlier.length, earlier.ref, later.key, later.length, later.ref,
                          &keysEqual);
    if (c == 0) return Fail(INDEX_CHECK_ORDER_ACROSS_BLOCKS, n, i, "pair present twice");
    if (c > 0) {
      if (!keysEqual) return Fail(INDEX_CHECK_ORDER_ACROSS_BLOCKS, n, i, "keys out of order across blocks");
      report_.equalKeysOutOfOrder = true;
    }
    return true;
  }

  static Bound PairAt(const uint8_t* b, int i) { return Bound{KeyAt(b, i), KeyLengthAt(b, i), DataRefAt(b, i)}; }

  // Where changed block n (bytes b, in the tree) stands: reached from the
  // root through the separators of its first pair, at the depth of its
  // kind, its entries between the separators above it, linked both ways
  // with its neighbours on its level and ordered against them, and, for an
  // index block, each child of the kind of the level below with its first
  // and last pair between the separators around its pointer.
  bool CheckInPlace(uint32_t n, const uint8_t* b) {
    if (LaidOutBlock(n) == nullptr) return false;
    const int levels = c_.levels;
    // The pair it begins with: for an index block with only its lower
    // pointer, that of the leftmost leaf under it.
    const uint8_t* firstOf = b;
    for (int hops = 0; EntryCount(firstOf) <= 0; ++hops) {
      if (IsLeaf(firstOf)) return Fail(INDEX_CHECK_ENTRY_COUNT, n, -1, "empty leaf in the tree");
      if (hops > levels) return Fail(INDEX_CHECK_LEAF_DEPTH, n, -1, "no leaf below the block");
      firstOf = LaidOutBlock(LowerBlock(firstOf));
      if (firstOf == nullptr) return false;
    }
    const Bound start = PairAt(firstOf, 0);
    // Down from the root by that pair.
    Bound lo, hi;
    int depth = 1;
    for (uint32_t x = c_.rootBlock; x != n; ++depth) {
      const uint8_t* xb = LaidOutBlock(x);
      if (xb == nullptr) return false;
      if (IsLeaf(xb) || depth >= levels)
        return Fail(INDEX_CHECK_ORDER_ACROSS_BLOCKS, n, -1, "the separators above the block lead elsewhere");
      const int count = EntryCount(xb);
      // The last separator at or below the pair (-1: none), by halving.
      int i = -1;
      for (int below = 0, above = count; below < above;) {
        const int mid = below + (above - below) / 2;
        bool keysEqual = false;
        if (CmpPair(KeyAt(xb, mid), KeyLengthAt(xb, mid), DataRefAt(xb, mid), start.key, start.length,
                    start.ref, &keysEqual) <= 0) {
          i = mid;
          below = mid + 1;
        } else {
          above = mid;
        }
      }
      const uint32_t child = PointerAt(xb, i);
      int first = i;
      while (first >= 0 && PointerAt(xb, first - 1) == child) --first;
      int j = i + 1;
      while (j < count && ChildAt(xb, j) == child) ++j;
      if (first >= 0) lo = PairAt(xb, first);
      if (j < count) hi = PairAt(xb, j);
      x = child;
    }
    if (!CheckBlock(n, b, depth, lo, hi)) return false;
    const bool leaf = IsLeaf(b);
    const int count = EntryCount(b);
    // Its neighbours on its level.
    const uint32_t prev = PrevBlock(b), next = NextBlock(b);
    if (leaf && (prev == 0) != (n == c_.firstLeaf))
      return Fail(INDEX_CHECK_LEAF_ENDS, n, -1, "firstLeaf or lastLeaf is not an end of the leaf level");
    if (leaf && (next == 0) != (n == c_.lastLeaf))
      return Fail(INDEX_CHECK_LEAF_ENDS, n, -1, "firstLeaf or lastLeaf is not an end of the leaf level");
    if (!leaf && (prev == 0 || next == 0)) {
      // The ends of its level are where the outermost pointers lead.
      for (int side = 0; side < 2; ++side) {
        if ((side == 0 ? prev : next) != 0) continue;
        uint32_t x = c_.rootBlock;
        for (int d = 1; d < depth; ++d) {
          const uint8_t* xb = LaidOutBlock(x);
          if (xb == nullptr) return false;
          x = side == 0 ? LowerBlock(xb) : PointerAt(xb, EntryCount(xb) - 1);
        }
        if (x != n)
          return Fail(INDEX_CHECK_LEVEL_CHAIN, n, -1,
                      side == 0 ? "prevBlock breaks the level chain" : "nextBlock breaks the level chain");
      }
    }
    if (prev != 0) {
      const uint8_t* pb = LaidOutBlock(prev);
      if (pb == nullptr) return false;
      if (IsLeaf(pb) != leaf || NextBlock(pb) != n)
        return Fail(INDEX_CHECK_LEVEL_CHAIN, n, -1, "prevBlock breaks the level chain");
      const int pc = EntryCount(pb);
      if (pc > 0 && count > 0 && !Ascending(n, 0, PairAt(pb, pc - 1), PairAt(b, 0))) return false;
    }
    if (next != 0) {
      const uint8_t* nb = LaidOutBlock(next);
      if (nb == nullptr) return false;
      if (IsLeaf(nb) != leaf || PrevBlock(nb) != n)
        return Fail(INDEX_CHECK_LEVEL_CHAIN, n, -1, "nextBlock breaks the level chain");
      if (EntryCount(nb) > 0 && count > 0 && !Ascending(n, count - 1, PairAt(b, count - 1), PairAt(nb, 0)))
        return false;
    }
    if (leaf) return true;
    // Its children, each distinct pointer covering the range up to the
    // next distinct one, chained in their order.
    uint32_t before = 0;
    for (int i = -1; i < count;) {
      const uint32_t child = PointerAt(b, i);
      int j = i + 1;
      while (j < count && ChildAt(b, j) == child) ++j;
      const uint8_t* cb = LaidOutBlock(child);
      if (cb == nullptr) return false;
      if (IsLeaf(cb) != (depth + 1 == levels))
        return Fail(depth + 1 == levels ? INDEX_CHECK_BLOCK_KIND : INDEX_CHECK_LEAF_DEPTH, child, -1,
                    "child of the wrong kind for its level");
      if (before != 0 && PrevBlock(cb) != before)
        return Fail(INDEX_CHECK_LEVEL_CHAIN, child, -1, "prevBlock breaks the level chain");
      const Bound low = i < 0 ? lo : PairAt(b, i);
      const Bound high = j < count ? PairAt(b, j) : hi;
      const int cc = EntryCount(cb);
      for (int e : {0, cc - 1})
        if (cc > 0 && !InBounds(child, e, KeyAt(cb, e), KeyLengthAt(cb, e), DataRefAt(cb, e), low, high))
          return false;
      before = child;
      i = j;
    }
    return true;
  }

  // Relies on the walk having listed each level from left to right. For a level 4, 7, 5, block 7
  // must link back to 4 and on to 5, and the outer links of 4 and 5 must be 0.
  bool CheckChains() {
    for (int d = 1; d <= c_.levels; ++d) {
      const std::vector<uint32_t>& level = levelBlocks_[size_t(d)];
      for (size_t j = 0; j < level.size(); ++j) {
        const uint32_t n = level[j];
        const uint32_t wantPrev = j == 0 ? 0 : level[j - 1];
        const uint32_t wantNext = j + 1 == level.size() ? 0 : level[j + 1];
        if (links_[n].first != wantPrev) return Fail(INDEX_CHECK_LEVEL_CHAIN, n, -1, "prevBlock breaks the level chain");
        if (links_[n].second != wantNext) return Fail(INDEX_CHECK_LEVEL_CHAIN, n, -1, "nextBlock breaks the level chain");
      }
    }
    const std::vector<uint32_t>& leaves = levelBlocks_[size_t(c_.levels)];
    if (leaves.empty() || c_.firstLeaf != leaves.front() || c_.lastLeaf != leaves.back())
      return Fail(INDEX_CHECK_LEAF_ENDS, 0, -1, "firstLeaf or lastLeaf is not an end of the leaf level");
    return true;
  }

  // Free blocks are linked through prevBlock. Marking each one as it is visited guarantees an end,
  // since a circle meets a marked block.
  bool CheckFreeChain() {
    for (uint32_t n = c_.freeList; n != 0;) {
      if (n > c_.highestBlock) return Fail(INDEX_CHECK_FREE_CHAIN, n, -1, "free chain leaves the file");
      if (state_[n] == 1) return Fail(INDEX_CHECK_FREE_CHAIN, n, -1, "free chain leads into the tree");
      if (state_[n] == 2) return Fail(INDEX_CHECK_FREE_CHAIN, n, -1, "free chain runs in a circle");
      state_[n] = 2;
      Bytes block;
      if (!read_(n, &block)) return Fail(INDEX_CHECK_FILE_READ, n, -1, "block cannot be read");
      if (!IsFree(block.data())) return Fail(INDEX_CHECK_FREE_CHAIN, n, -1, "block on the free chain is not free");
      ++report_.freeBlocks;
      n = PrevBlock(block.data());
    }
    return true;
  }

  IndexCompare compare_;
  ControlFields c_;
  BlockReader read_;
  IndexCheckReport report_;
  std::vector<uint8_t> state_;  // 0 unseen, 1 in the tree, 2 on the free chain
  std::vector<std::pair<uint32_t, uint32_t>> links_;  // prevBlock, nextBlock
  std::vector<std::vector<uint32_t>> levelBlocks_;    // per depth, left to right
  // RunChanged: the blocks read, and whether their layout passed.
  struct Read {
    Bytes bytes;
    bool laidOut = false;
  };
  std::unordered_map<uint32_t, Read> blocks_;

  Read* ReadOf(uint32_t n) {
    if (n == 0 || n > c_.highestBlock) return nullptr;
    auto [at, added] = blocks_.try_emplace(n);
    if (added && !read_(n, &at->second.bytes)) {
      blocks_.erase(at);
      return nullptr;
    }
    return &at->second;
  }
};

}  // namespace

namespace {

// The bytes of a regular file; never waits on a FIFO or a device.
bool ReadRegularFile(const char* path, Bytes* bytes) {
  int fd;
  do {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang. The flag is cleared again
    // once the descriptor proves to be a regular file.
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  int flags = 0;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (flags = ::fcntl(fd, F_GETFL)) >= 0 &&
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  if (ok) {
    bytes->resize(size_t(st.st_size));
    size_t done = 0;
    // A read may deliver fewer bytes than asked for, so it is repeated. If the file shrank after
    // fstat, the loop stops at its end and the buffer is cut to what arrived.
    while (done < bytes->size()) {
      const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        ok = false;
        break;
      }
      if (got == 0) break;
      done += size_t(got);
    }
    bytes->resize(done);
  }
  ::close(fd);
  return ok;
}

}  // namespace

IndexCheckReport IndexCheckFile(const char* path, IndexCompare compare) {
  IndexCheckReport failed;
  Bytes file;
  if (!ReadRegularFile(path != nullptr ? path : "", &file)) {
    failed.brokenCheck = INDEX_CHECK_FILE_READ;
    failed.message = "cannot open the file";
    return failed;
  }
  return IndexCheckImage(file.data(), file.size(), compare);
}

IndexCheckReport IndexCheckImage(const uint8_t* bytes, size_t size, IndexCompare compare) {
  IndexCheckReport failed;
  if (size < size_t(CONTROL_CHECK_WORD + 4)) {
    failed.brokenCheck = INDEX_CHECK_FILE_READ;
    failed.message = "file shorter than a control block";
    return failed;
  }
  const ControlFields control = DecodeControl(bytes);
  const bool checkOk = GetU32(bytes + CONTROL_CHECK_WORD) == ComputeCheckWord(bytes);
  // The substitute 1 keeps a zero or negative size from becoming a huge unsigned number; Run
  // rejects such a size before reading a block.
  const size_t bs = size_t(control.blockSize > 0 ? control.blockSize : 1);
  Checker checker(compare, control, [&](uint32_t n, Bytes* out) {
    // Block 3 of 512 bytes starts at 1536 and needs an image of at least 2048 bytes.
    const uint64_t at = uint64_t(n) * bs;
    if (at + bs > size) return false;
    out->assign(bytes + at, bytes + at + bs);
    return true;
  });
  return checker.Run(size, checkOk);
}

namespace {

// The handle's file as the engine sees it (its working copy of the control
// block, its buffered blocks over the file's), for a check; false when the
// handle is not open in the engine.
bool CheckerFor(const EngineState& e, IndexHandle* handle, IndexCheckReport* failed,
                std::unique_ptr<Checker>* checker, uint64_t* length) {
  bool open = false;
  for (IndexHandle* h = e.openHandles; h != nullptr; h = h->link) open |= h == handle;
  if (!open) {
    failed->brokenCheck = INDEX_CHECK_FILE_READ;
    failed->message = "handle not open";
    return false;
  }
  IndexFile* f = handle->indexFile;
  const size_t bs = size_t(f->blockSize);
  const BlockPool* pool = e.pool;
  // With what was written through the access and not yet synced.
  struct stat st;
  if (!pool->FileSize(f->poolFile, length))
    *length = stat(f->filePath, &st) == 0 ? uint64_t(st.st_size) : 0;
  *checker = std::make_unique<Checker>(handle->compareFunction, *f, [=](uint32_t n, Bytes* out) {
    out->resize(bs);
    if (const uint8_t* held = pool->PeekBlock(f->poolFile, n)) {
      std::memcpy(out->data(), held, bs);
      return true;
    }
    return pool->ReadBlockFromFile(f->poolFile, n, out->data());
  });
  return true;
}

}  // namespace

IndexCheckReport IndexEngine::IndexCheck(IndexHandle* handle) {
  IndexCheckReport failed;
  std::unique_ptr<Checker> checker;
  uint64_t length = 0;
  if (!CheckerFor(state_, handle, &failed, &checker, &length)) return failed;
  return checker->Run(length, true);
}

IndexCheckReport IndexEngine::IndexCheckChanges(IndexHandle* handle) {
  IndexCheckReport failed;
  std::unique_ptr<Checker> checker;
  uint64_t length = 0;
  if (!CheckerFor(state_, handle, &failed, &checker, &length)) return failed;
  bool complete = false;
  const std::vector<uint32_t>& changed =
      state_.pool->ChangedBlocks(handle->indexFile->poolFile, &complete);
  // Without the list of every block changed, the whole index.
  return complete ? checker->RunChanged(length, changed) : checker->Run(length, true);
}

}  // namespace vnk
