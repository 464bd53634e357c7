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
#include <vector>

#include "btree/engine.h"
#include "btree/key_order.h"

namespace vnk {

namespace {

using namespace btree;

using Bytes = std::vector<uint8_t>;
using BlockReader = std::function<bool(uint32_t, Bytes*)>;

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
    if (!checkWordOk) return Broken(INDEX_CHECK_CHECK_WORD, 0, -1, "check word does not match");
    if (c_.blockSize < MIN_BLOCK_SIZE)
      return Broken(INDEX_CHECK_BLOCK_SIZE, 0, -1, "blockSize " + std::to_string(c_.blockSize));
    if (fileLength != (uint64_t(c_.highestBlock) + 1) * uint64_t(c_.blockSize))
      return Broken(INDEX_CHECK_FILE_LENGTH, 0, -1,
                    "file length " + std::to_string(fileLength) + " for highestBlock " +
                        std::to_string(c_.highestBlock));
    const uint32_t h = c_.highestBlock;
    const bool empty = c_.rootBlock == 0;
    if (c_.rootBlock > h || c_.firstLeaf > h || c_.lastLeaf > h || c_.freeList > h ||
        c_.levels < 0 || c_.levels > MAX_LEVELS || empty != (c_.levels == 0) ||
        empty != (c_.firstLeaf == 0) || empty != (c_.lastLeaf == 0))
      return Broken(INDEX_CHECK_CONTROL_FIELDS, 0, -1, "control block fields disagree");
    state_.assign(size_t(h) + 1, 0);
    links_.assign(size_t(h) + 1, {0, 0});
    levelBlocks_.assign(size_t(c_.levels) + 1, {});
    report_.levels = c_.levels;
    if (!empty && !Walk(c_.rootBlock, 1, Bound{}, Bound{})) return report_;
    if (!empty && !CheckChains()) return report_;
    if (!CheckFreeChain()) return report_;
    for (uint32_t n = 1; n <= h; ++n)
      if (state_[n] == 0) return Broken(INDEX_CHECK_UNACCOUNTED_BLOCK, n, -1, "block in neither tree nor free chain");
    return report_;
  }

 private:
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
    return r1 < r2 ? -1 : r1 > r2 ? 1 : 0;
  }

  bool Walk(uint32_t n, int depth, Bound lo, Bound hi) {
    if (n == 0 || n > c_.highestBlock)
      return Fail(INDEX_CHECK_BLOCK_KIND, n, -1, "child block outside the file");
    if (state_[n] != 0) return Fail(INDEX_CHECK_BLOCK_REACHED_TWICE, n, -1, "block reached twice");
    state_[n] = 1;
    Bytes block;
    if (!read_(n, &block)) return Fail(INDEX_CHECK_FILE_READ, n, -1, "block cannot be read");
    const uint8_t* b = block.data();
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
    links_[n] = {PrevBlock(b), NextBlock(b)};
    levelBlocks_[size_t(depth)].push_back(n);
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
    }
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
};

}  // namespace

namespace {

// The bytes of a regular file; never waits on a FIFO or a device.
bool ReadRegularFile(const char* path, Bytes* bytes) {
  int fd;
  do {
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
  const size_t bs = size_t(control.blockSize > 0 ? control.blockSize : 1);
  Checker checker(compare, control, [&](uint32_t n, Bytes* out) {
    const uint64_t at = uint64_t(n) * bs;
    if (at + bs > size) return false;
    out->assign(bytes + at, bytes + at + bs);
    return true;
  });
  return checker.Run(size, checkOk);
}

IndexCheckReport IndexEngine::IndexCheck(IndexHandle* handle) {
  IndexCheckReport failed;
  bool open = false;
  for (IndexHandle* h = state_.openHandles; h != nullptr; h = h->link) open |= h == handle;
  if (!open) {
    failed.brokenCheck = INDEX_CHECK_FILE_READ;
    failed.message = "handle not open";
    return failed;
  }
  IndexFile* f = handle->indexFile;
  const size_t bs = size_t(f->blockSize);
  const BlockPool* pool = state_.pool;
  // The file as the engine sees it: with what was written through the
  // access and not yet synced.
  uint64_t length = 0;
  struct stat st;
  if (!pool->FileSize(f->poolFile, &length)) length = stat(f->filePath, &st) == 0 ? uint64_t(st.st_size) : 0;
  Checker checker(handle->compareFunction, *f, [&](uint32_t n, Bytes* out) {
    out->resize(bs);
    if (const uint8_t* held = pool->PeekBlock(f->poolFile, n)) {
      std::memcpy(out->data(), held, bs);
      return true;
    }
    return pool->ReadBlockFromFile(f->poolFile, n, out->data());
  });
  return checker.Run(length, true);
}

}  // namespace vnk
