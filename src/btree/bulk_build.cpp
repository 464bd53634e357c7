#include "btree/bulk_build.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "btree/format.h"

namespace vnk {

using namespace btree;

namespace {

// One entry on its way into a block of the level being built; `child` is
// the block an index entry points to.
struct LevelItem {
  const uint8_t* key;
  int length;
  int32_t dataRef;
  uint32_t child;
};

bool SameBytes(const LevelItem& a, const LevelItem& b) {
  return a.length == b.length && (a.length == 0 || memcmp(a.key, b.key, size_t(a.length)) == 0);
}

// The file image being written, block by block.
class Image {
 public:
  Image(std::vector<uint8_t>* bytes, int blockSize) : bytes_(bytes), blockSize_(blockSize) {
    bytes_->assign(size_t(blockSize), 0);  // the control block
  }
  // A new zero-filled block at the end; its number.
  uint32_t Append() {
    bytes_->resize(bytes_->size() + size_t(blockSize_), 0);
    return ++highest_;
  }
  uint8_t* Block(uint32_t n) { return bytes_->data() + size_t(n) * size_t(blockSize_); }
  uint32_t highest() const { return highest_; }

 private:
  std::vector<uint8_t>* bytes_;
  int blockSize_;
  uint32_t highest_ = 0;
};

// Writes items[first, last) into block b, entries of `entryBytes` each
// (the lower pointer of an index block is written by the caller), keys
// from keyAreaOffset to the block end in entry order, alike neighbours on
// one copy.
void LayOutEntries(uint8_t* b, int blockSize, const std::vector<LevelItem>& items, size_t first,
                   size_t last, bool leaf) {
  int keyBytes = 0;
  for (size_t i = first; i < last; ++i)
    if (i == first || !SameBytes(items[i], items[i - 1])) keyBytes += items[i].length;
  const int keyArea = blockSize - keyBytes;
  SetEntryCount(b, int(last - first));
  SetKeyAreaOffset(b, keyArea);
  int at = keyArea, copy = keyArea;
  for (size_t i = first; i < last; ++i) {
    const LevelItem& it = items[i];
    if (i == first || !SameBytes(it, items[i - 1])) {
      copy = at;
      if (it.length > 0) memcpy(b + at, it.key, size_t(it.length));
      at += it.length;
    }
    uint8_t* e = EntryAt(b, int(i - first));
    PutI16(e + ENTRY_KEY_OFFSET, int16_t(copy));
    PutI16(e + ENTRY_KEY_LENGTH, int16_t(it.length));
    PutI32(e + ENTRY_DATA_REF, it.dataRef);
    if (!leaf) PutU32(e + ENTRY_CHILD_BLOCK, it.child);
  }
}

// Chains blocks first..last (consecutive numbers) of one level both ways.
void ChainLevel(Image* image, uint32_t first, uint32_t last) {
  for (uint32_t n = first; n <= last; ++n) {
    uint8_t* b = image->Block(n);
    SetPrevBlock(b, n == first ? NO_BLOCK : n - 1);
    SetNextBlock(b, n == last ? NO_BLOCK : n + 1);
  }
}

// Builds one level over `items` (the entries, or the children of the level
// below with their separators) and returns the items of the level above:
// each new block with the first entry under it.
std::vector<LevelItem> BuildLevel(Image* image, int blockSize, const std::vector<LevelItem>& items,
                                  bool leaf) {
  std::vector<LevelItem> above;
  const int entryBytes = leaf ? LEAF_ENTRY_BYTES : INDEX_ENTRY_BYTES;
  const uint32_t firstBlock = image->highest() + 1;
  size_t i = 0;
  while (i < items.size()) {
    // An index block's first item is its lower pointer: no entry, no key.
    size_t j = leaf ? i : i + 1;
    int used = BLOCK_HEADER_BYTES;
    while (j < items.size()) {
      const bool shares = j > (leaf ? i : i + 1) && SameBytes(items[j], items[j - 1]);
      const int need = entryBytes + (shares ? 0 : items[j].length);
      if (used + need > blockSize) break;
      used += need;
      ++j;
    }
    // Leave the last block of an index level more than a lower pointer.
    if (!leaf && items.size() - j == 1 && j - i >= 3) --j;
    const uint32_t n = image->Append();
    uint8_t* b = image->Block(n);
    if (leaf) {
      WriteLeafHeader(b, blockSize, NO_BLOCK, NO_BLOCK);
      LayOutEntries(b, blockSize, items, i, j, true);
    } else {
      WriteIndexHeader(b, blockSize, items[i].child, NO_BLOCK, NO_BLOCK, 0);
      if (j > i + 1) LayOutEntries(b, blockSize, items, i + 1, j, false);
    }
    above.push_back(LevelItem{items[i].key, items[i].length, items[i].dataRef, n});
    i = j;
  }
  ChainLevel(image, firstBlock, image->highest());
  return above;
}

}  // namespace

int16_t IndexBulkBuild(const IndexBulkEntry* entries, size_t count, int16_t blockSize,
                       IndexCompare compare, std::vector<uint8_t>* image, size_t* badEntry) {
  image->clear();
  if (blockSize < MIN_BLOCK_SIZE) return INDEX_BULK_BAD_BLOCK_SIZE;
  if (compare == nullptr) compare = DefaultCompare;
  const int bs = blockSize;
  auto bad = [&](int16_t result, size_t i) {
    if (badEntry != nullptr) *badEntry = i;
    image->clear();
    return result;
  };
  std::vector<LevelItem> items;
  items.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const IndexBulkEntry& e = entries[i];
    if (e.keyLength < 0 || e.keyLength > MaxKeyLength(bs) || (e.key == nullptr && e.keyLength > 0))
      return bad(INDEX_BULK_KEY_TOO_LONG, i);
    if (i > 0) {
      const IndexBulkEntry& p = entries[i - 1];
      const int c = compare(e.key, e.keyLength, p.key, p.keyLength);
      if (c < 0 || (c == 0 && e.dataRef <= p.dataRef)) return bad(INDEX_BULK_OUT_OF_ORDER, i);
    }
    items.push_back(LevelItem{e.key, e.keyLength, e.dataRef, 0});
  }
  // Even one entry per leaf and two children per index block stay far
  // below the block numbers a file can name; check the file size anyway.
  const uint64_t worst = uint64_t(count) * 2 + 2;
  if (worst > std::numeric_limits<uint32_t>::max() ||
      worst * uint64_t(bs) > std::numeric_limits<size_t>::max() / 2)
    return bad(INDEX_BULK_TOO_LARGE, 0);

  // Room for the whole file at once (only the bytes used are touched): the
  // leaves hold at least (bs - 16) / 2 bytes of entries and keys each
  // (one entry of any size fits), the index levels less than half as much.
  size_t leafBytes = 0;
  for (const LevelItem& it : items) leafBytes += size_t(LEAF_ENTRY_BYTES + it.length);
  const size_t leaves = leafBytes / size_t((bs - BLOCK_HEADER_BYTES) / 2) + 1;
  image->reserve((leaves * 2 + 2) * size_t(bs));
  Image out(image, bs);
  ControlFields control;
  control.blockSize = blockSize;
  if (!items.empty()) {
    std::vector<LevelItem> level = BuildLevel(&out, bs, items, true);
    control.firstLeaf = 1;
    control.lastLeaf = out.highest();
    control.levels = 1;
    while (level.size() > 1) {
      level = BuildLevel(&out, bs, level, false);
      ++control.levels;
    }
    control.rootBlock = level.front().child;
    control.highestBlock = out.highest();
  }
  EncodeControl(control, out.Block(0));
  return INDEX_BULK_OK;
}

int16_t IndexReorderImage(const uint8_t* bytes, size_t size, IndexCompare compare,
                          std::vector<uint8_t>* image, size_t* entries) {
  image->clear();
  if (entries != nullptr) *entries = 0;
  if (compare == nullptr) compare = DefaultCompare;
  if (size < size_t(CONTROL_CHECK_WORD + 4)) return INDEX_REORDER_UNREADABLE;
  const ControlFields c = DecodeControl(bytes);
  if (c.blockSize < MIN_BLOCK_SIZE || size < size_t(c.blockSize)) return INDEX_REORDER_UNREADABLE;
  const size_t bs = size_t(c.blockSize);
  const size_t blocks = size / bs;
  std::vector<IndexBulkEntry> all;
  std::vector<bool> seen(blocks, false);
  for (uint32_t n = c.firstLeaf; n != NO_BLOCK; ) {
    if (n >= blocks || seen[n]) return INDEX_REORDER_UNREADABLE;
    seen[n] = true;
    const uint8_t* b = bytes + size_t(n) * bs;
    if (!IsLeaf(b) || CheckBlockLayout(b, int(bs), uint32_t(blocks - 1)).problem != LayoutProblem::kNone)
      return INDEX_REORDER_UNREADABLE;
    for (int i = 0; i < EntryCount(b); ++i)
      all.push_back({KeyAt(b, i), int16_t(KeyLengthAt(b, i)), DataRefAt(b, i)});
    n = NextBlock(b);
  }
  auto less = [compare](const IndexBulkEntry& a, const IndexBulkEntry& b) {
    const int16_t k = compare(a.key, a.keyLength, b.key, b.keyLength);
    return k != 0 ? k < 0 : a.dataRef < b.dataRef;
  };
  std::stable_sort(all.begin(), all.end(), less);
  // A pair held twice is one entry.
  std::vector<IndexBulkEntry> unique;
  unique.reserve(all.size());
  for (const IndexBulkEntry& e : all)
    if (unique.empty() || less(unique.back(), e)) unique.push_back(e);
  if (entries != nullptr) *entries = unique.size();
  return IndexBulkBuild(unique.data(), unique.size(), c.blockSize, compare, image);
}

}  // namespace vnk
