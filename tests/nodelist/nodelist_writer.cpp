/*
 * Writes a nodelist's data file and its two index files from a list of records. WriteNodelist lays
 * out the data file first, because that gives every record the offset its index keys carry. The
 * indexes then take one of two paths: InsertKeys feeds the keys one by one to a B-tree engine, on
 * top of empty index files, or ForeignIndex builds the blocks by hand in memory. Both paths form
 * address keys alike and take sysop keys from SysopKeyText, so that one list gives the same keys
 * in either layout.
 */
#include "nodelist/nodelist_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "btree/btree.h"
#include "btree/format.h"
#include "nodelist/nodelist_keys.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"

namespace vnk::test {

namespace {

// Four 16-bit numbers, the point in the last two bytes. Without addressKeysWithPoint only the
// first ADDRESS_KEY_LENGTH bytes are used.
constexpr size_t kPointKeyLength = 8;

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // own result counts too, since buffered bytes may fail to reach the file only then.
  return fclose(f) == 0 && ok;
}

// A compiler's address order: zone, net, node, point, each unsigned; bytes
// a key lacks count as 0.
int16_t CompilerAddressOrder(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                             int16_t length2) {
  // Whole 16-bit numbers are compared, not single bytes. The 6-byte key of 2:250/7 equals the
  // 8-byte key of that node with point 0 and comes before the one with point 1.
  for (size_t offset = 0; offset < kPointKeyLength; offset += 2) {
    uint8_t a[2] = {}, b[2] = {};
    for (size_t i = 0; i < 2; ++i) {
      if (offset + i < size_t(length1)) a[i] = key1[offset + i];
      if (offset + i < size_t(length2)) b[i] = key2[offset + i];
    }
    uint16_t x = GetU16(a), y = GetU16(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string SysopKeyText(const NodeRecord& record, SysopKeyCase keyCase) {
  std::string key = MakeSysopKey(record.sysopName);
  switch (keyCase) {
    case SysopKeyCase::kAsFormed: return key;
    case SysopKeyCase::kUpper: return ToUpperAscii(key);
    case SysopKeyCase::kLower: return ToLowerAscii(key);
  }
  return key;
}

using KeyAndRef = std::pair<std::string, int32_t>;

// An index file in the shape an independent compiler writes (see
// NodelistWriterOptions::foreignLayout).
std::string ForeignIndex(std::vector<KeyAndRef> entries, IndexCompare order,
                         const NodelistWriterOptions& options) {
  using namespace btree;
  const int bs = options.blockSize;
  // The order also decides which keys count as equal below: keys that differ in bytes but compare
  // as 0 are shuffled as one run.
  auto cmp = [order](const std::string& a, const std::string& b) {
    return order(reinterpret_cast<const uint8_t*>(a.data()), int16_t(a.size()),
                 reinterpret_cast<const uint8_t*>(b.data()), int16_t(b.size()));
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const KeyAndRef& a, const KeyAndRef& b) { return cmp(a.first, b.first) < 0; });
  // One generator serves all runs, so the same list and seed give the same file again. The stable
  // sort above makes each shuffle start from list order.
  std::mt19937 random(options.foreignSeed);
  for (size_t i = 0; i < entries.size();) {
    size_t j = i + 1;
    while (j < entries.size() && cmp(entries[i].first, entries[j].first) == 0) ++j;
    std::shuffle(entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(j), random);
    i = j;
  }
  std::vector<std::string> blocks;  // blocks[n - 1] is block n
  // For a leaf, an item is one index entry and block is unused. For an index level, it is a child
  // block with the lowest key below it.
  struct Item {
    uint32_t block;
    KeyAndRef first;
  };
  // One block of a level: entries with their own key copies, laid out from
  // the block's end in entry order.
  auto lay = [&](bool leaf, uint32_t lower, const std::vector<Item>& items, size_t from,
                 size_t to) {
    std::string b(size_t(bs), '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    if (leaf) WriteLeafHeader(p, bs, 0, 0);
    else WriteIndexHeader(p, bs, lower, 0, 0, 0);
    int keyBytes = 0;
    for (size_t i = from; i < to; ++i) keyBytes += int(items[i].first.first.size());
    SetEntryCount(p, int(to - from));
    // No entry: other software leaves keyAreaOffset 0.
    SetKeyAreaOffset(p, to == from ? 0 : bs - keyBytes);
    // Three 6-byte keys in a 512-byte block take 18 bytes: they start at 494, 500 and 506, and the
    // last one ends with the block.
    int at = bs - keyBytes;
    for (size_t i = from; i < to; ++i) {
      uint8_t* slot = EntryAt(p, int(i - from));
      const std::string& key = items[i].first.first;
      btree::PutI16(slot + ENTRY_KEY_OFFSET, int16_t(at));
      btree::PutI16(slot + ENTRY_KEY_LENGTH, int16_t(key.size()));
      btree::PutI32(slot + ENTRY_DATA_REF, items[i].first.second);
      if (!leaf) btree::PutU32(slot + ENTRY_CHILD_BLOCK, items[i].block);
      memcpy(p + at, key.data(), key.size());
      at += int(key.size());
    }
    blocks.push_back(std::move(b));
    return uint32_t(blocks.size());
  };
  // Links the blocks of one level from left to right, once all of them exist. A link of 0 ends the
  // chain on either side, as block 0 is the control block.
  auto chain = [&](const std::vector<uint32_t>& level) {
    for (size_t i = 0; i < level.size(); ++i) {
      auto* p = reinterpret_cast<uint8_t*>(blocks[level[i] - 1].data());
      SetPrevBlock(p, i == 0 ? 0 : level[i - 1]);
      SetNextBlock(p, i + 1 == level.size() ? 0 : level[i + 1]);
    }
  };
  ControlFields c;
  c.blockSize = int16_t(bs);
  std::vector<Item> items;
  for (const KeyAndRef& e : entries) items.push_back({0, e});
  std::vector<Item> above;
  std::vector<uint32_t> level;
  // Fills each leaf up to the entry limit or the block's end, whichever comes first; with a limit
  // of 8, twenty short keys give leaves of 8, 8 and 4. The loop relies on foreignLeafEntries being
  // at least 1 and on each key fitting into an empty block.
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    int used = BLOCK_HEADER_BYTES;
    while (j < items.size() && int(j - i) < options.foreignLeafEntries &&
           used + LEAF_ENTRY_BYTES + int(items[j].first.first.size()) <= bs)
      used += LEAF_ENTRY_BYTES + int(items[j++].first.first.size());
    const uint32_t n = lay(true, 0, items, i, j);
    level.push_back(n);
    above.push_back({n, items[i].first});
    i = j;
  }
  chain(level);
  if (!level.empty()) {
    c.firstLeaf = level.front();
    c.lastLeaf = level.back();
    c.levels = 1;
  }
  // Each pass builds one level over the last, until a single block is left as the root. Leaves 1,
  // 2 and 3 give index block 4 over 1 and 2, block 5 over 3 alone, then root 6 over 4 and 5, with
  // levels at 3. A single leaf is itself the root.
  while (above.size() > 1) {
    items = std::move(above);
    above.clear();
    level.clear();
    // The right edge: the last child alone in a block of its own.
    const size_t grouped = items.size() >= 3 ? items.size() - 1 : items.size();
    // Two children stay in one group: with the last one split off they would give two blocks again
    // at every level, and never a root.
    for (size_t i = 0; i < items.size();) {
      size_t j = i + 1;
      if (i < grouped) {
        int used = BLOCK_HEADER_BYTES;
        while (j < grouped && used + INDEX_ENTRY_BYTES + int(items[j].first.first.size()) <= bs)
          used += INDEX_ENTRY_BYTES + int(items[j++].first.first.size());
      }
      // The first child becomes the lower pointer, and its key is not stored in this block. The
      // key goes up through above instead, where it separates this block from its left neighbour.
      const uint32_t n = lay(false, items[i].block, items, i + 1, j);
      level.push_back(n);
      above.push_back({n, items[i].first});
      i = j;
    }
    chain(level);
    ++c.levels;
  }
  if (!above.empty()) c.rootBlock = above.front().block;
  c.highestBlock = uint32_t(blocks.size());
  // The control block comes first, so block n starts at n times the block size. Without entries it
  // is the whole file, and the root and leaf fields keep their defaults.
  std::string file(size_t(bs), '\0');
  EncodeControl(c, reinterpret_cast<uint8_t*>(file.data()));
  for (const std::string& b : blocks) file += b;
  return file;
}

// Needs the offsets WriteNodelist has set. The keys are collected in list order, and ForeignIndex
// sorts them. When the address index cannot be written, the sysop index is not tried.
bool WriteForeignIndexes(const std::string& dir, const std::vector<NodelistEntry>& entries,
                         const NodelistWriterOptions& options) {
  std::vector<KeyAndRef> address, sysop;
  for (const NodelistEntry& e : entries) {
    const NodeRecord& r = e.record;
    std::string key(kPointKeyLength, '\0');
    AddressKey six = MakeAddressKey(r.zone, r.net, r.node);
    memcpy(key.data(), six.data(), six.size());
    PutU16(reinterpret_cast<uint8_t*>(key.data()) + ADDRESS_KEY_LENGTH, e.point);
    if (!options.addressKeysWithPoint) key.resize(ADDRESS_KEY_LENGTH);
    address.push_back({key, r.datOffset});
    if (e.inSysopIndex && r.sysopName[0] != '\0')
      sysop.push_back({SysopKeyText(r, options.sysopKeyCase), r.datOffset});
  }
  return WriteFile(JoinPath(dir, options.names.addressIndex),
                   ForeignIndex(address, AddressKeyCompare, options)) &&
         WriteFile(JoinPath(dir, options.names.sysopIndex),
                   ForeignIndex(sysop, DefaultCompare, options));
}

// Expects both index files to be on disk and the offsets to be set; the first refused step ends
// the work.
bool InsertKeys(IndexEngine& engine, const std::string& dir,
                const std::vector<NodelistEntry>& entries, const NodelistWriterOptions& options) {
  IndexHandle* address =
      engine.IndexOpen(JoinPath(dir, options.names.addressIndex).c_str(), CompilerAddressOrder);
  IndexHandle* sysop = engine.IndexOpen(JoinPath(dir, options.names.sysopIndex).c_str(), DefaultCompare);
  if (address == nullptr || sysop == nullptr) return false;
  for (const NodelistEntry& e : entries) {
    const NodeRecord& r = e.record;
    // The point is put into the buffer in either case, and length alone decides whether the engine
    // gets it. Without it, two points of one node give equal keys.
    uint8_t key[kPointKeyLength] = {};
    AddressKey six = MakeAddressKey(r.zone, r.net, r.node);
    memcpy(key, six.data(), six.size());
    PutU16(key + ADDRESS_KEY_LENGTH, e.point);
    int16_t length = options.addressKeysWithPoint ? int16_t(kPointKeyLength)
                                                  : int16_t(ADDRESS_KEY_LENGTH);
    if (engine.IndexInsert(address, key, length, r.datOffset, 1) != INDEX_OK) return false;
    if (e.inSysopIndex && r.sysopName[0] != '\0') {
      std::string text = SysopKeyText(r, options.sysopKeyCase);
      if (engine.IndexInsert(sysop, text.data(), int16_t(text.size()), r.datOffset, 1) != INDEX_OK)
        return false;
    }
  }
  return engine.IndexClose(sysop) == INDEX_OK && engine.IndexClose(address) == INDEX_OK;
}

}  // namespace

NodelistFileNames LinuxCompilerNames() { return {"NODEX.dat", "NODEX.ndx", "SYSOP.ndx"}; }

bool WriteEmptyIndex(const std::string& path, int16_t blockSize) {
  std::string block(size_t(blockSize), '\0');
  btree::ControlFields empty;
  empty.blockSize = blockSize;
  btree::EncodeControl(empty, reinterpret_cast<uint8_t*>(block.data()));
  return WriteFile(path, block);
}

// The block size need not be known, since the control fields are decoded from the first
// MIN_BLOCK_SIZE bytes. A shorter file counts as unreadable.
int16_t IndexLevels(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  uint8_t block0[btree::MIN_BLOCK_SIZE] = {};
  size_t got = fread(block0, 1, sizeof block0, f);
  fclose(f);
  return got == sizeof block0 ? btree::DecodeControl(block0).levels : 0;
}

bool WriteNodelist(const std::string& dir, std::vector<NodelistEntry>& entries,
                   const NodelistWriterOptions& options) {
  std::string dat;
  for (NodelistEntry& e : entries) {
    // Taken before the record is appended, so it is where the record starts: 0 for the first, the
    // first one's length for the second.
    e.record.datOffset = int32_t(dat.size());
    if (!e.datBytes.empty()) {
      dat += e.datBytes;
      continue;
    }
    uint8_t buffer[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(e.record, buffer, &length);
    dat.append(reinterpret_cast<const char*>(buffer), length);
  }
  if (options.foreignLayout)
    return WriteFile(JoinPath(dir, options.names.dat), dat) &&
           WriteForeignIndexes(dir, entries, options);
  if (!WriteFile(JoinPath(dir, options.names.dat), dat) ||
      !WriteEmptyIndex(JoinPath(dir, options.names.addressIndex), options.blockSize) ||
      !WriteEmptyIndex(JoinPath(dir, options.names.sysopIndex), options.blockSize))
    return false;

  IndexEngine engine;
  if (engine.IndexInit(0, options.blockSize) != INDEX_OK) return false;
  bool ok = InsertKeys(engine, dir, entries, options);
  // The engine is shut down even when an insert failed, and either failure gives false.
  return engine.IndexTerminate() == INDEX_OK && ok;
}

// A field added to NodeRecord must be added here as well, or comparisons of these lines will not
// notice it.
std::string DescribeNode(const NodeRecord& r) {
  char buf[512];
  snprintf(buf, sizeof buf,
           "%u:%u/%u hub %u cost %d/%d flags %04x modem %u baud %u "
           "|%s|%s|%s|%s|%s| at %d",
           r.zone, r.net, r.node, r.hub, r.callCost, r.userCost, r.flags, r.modemType,
           r.baudRate, r.sysopName, r.systemName, r.phone, r.location, r.password,
           r.datOffset);
  return buf;
}

// Fields not set here keep NodeRecord's defaults. Names too long for their field are cut and still
// end in a null byte.
NodeRecord Node(uint16_t zone, uint16_t net, uint16_t node, const std::string& sysop) {
  NodeRecord r;
  r.zone = zone;
  r.net = net;
  r.node = node;
  snprintf(r.sysopName, sizeof r.sysopName, "%s", sysop.c_str());
  snprintf(r.systemName, sizeof r.systemName, "%s's BBS", sysop.c_str());
  snprintf(r.phone, sizeof r.phone, "1-555-0100");
  snprintf(r.location, sizeof r.location, "Testville");
  r.baudRate = 9600;
  return r;
}

}  // namespace vnk::test
