// Writes the seed corpus of the fuzz target: index files built by the
// engine (empty, one leaf, several levels with free blocks, larger blocks)
// and one shaped as other software writes them, each with a script.
//
//   btree_fuzz_seeds <folder>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "btree/btree.h"
#include "btree/format.h"

namespace {

using namespace vnk;
using namespace vnk::btree;

// Reads in binary so the block bytes arrive unchanged; a file that can't be opened gives an empty
// string, not an error.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The image is one zeroed block with just the block size set; the other control fields keep their
// defaults. `bs` must fit in 16 bits.
std::string Empty(int bs) {
  std::string s(size_t(bs), '\0');
  ControlFields c;
  c.blockSize = int16_t(bs);
  EncodeControl(c, reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

// An index built by the engine: `count` keys inserted, every third deleted.
// The program stops when the engine refuses a step.
std::string Built(int bs, int count, const std::string& tmp) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // engine opens it.
  std::ofstream(tmp, std::ios::binary) << Empty(bs);
  vnk::IndexEngine engine;
  if (engine.IndexInit(0, 1024) != 1) std::exit(1);
  IndexHandle* h = engine.IndexOpen(tmp.c_str(), nullptr);
  bool ok = h != nullptr;
  for (int i = 0; ok && i < count; ++i) {
    // With count 20, i = 7 gives "cc19": two letters, then 259 % 20. 37 shares no factor with the
    // counts main passes, so the numbers, and thus the keys, don't repeat.
    const std::string k = std::string(size_t(1 + i % 6), "abcde"[i % 5]) + std::to_string((i * 37) % count);
    ok = engine.IndexInsert(h, k.data(), int16_t(k.size()), i, 1) == 1;
  }
  for (int i = 0; ok && i < count; i += 3) {
    // Must build the same key as the insert loop, since the delete names both key and reference
    // `i`.
    const std::string k = std::string(size_t(1 + i % 6), "abcde"[i % 5]) + std::to_string((i * 37) % count);
    ok = engine.IndexDelete(h, k.data(), int16_t(k.size()), i) == 1;
  }
  // Terminate stands left of && so that it runs even after a failed step, and before the file is
  // read back.
  ok = engine.IndexTerminate() == 1 && ok;
  if (!ok) {
    std::fprintf(stderr, "btree_fuzz_seeds: the engine refused to build a seed\n");
    std::exit(1);
  }
  return Read(tmp);
}

// Slots fill from the front while key text is packed against the block's end. For "ann", "bob",
// "BOB" in 64 bytes the text starts at 55, 58 and 61. Nothing checks that slots and text fit.
std::string Block(bool leaf, uint32_t lower, uint32_t prev, uint32_t next,
                  std::initializer_list<std::pair<const char*, uint32_t>> es, int bs) {
  std::string s(size_t(bs), '\0');
  auto* b = reinterpret_cast<uint8_t*>(s.data());
  if (leaf) WriteLeafHeader(b, bs, prev, next); else WriteIndexHeader(b, bs, lower, prev, next, 0);
  int total = 0;
  for (const auto& e : es) total += int(std::string(e.first).size());
  int pos = bs - total, i = 0;
  SetKeyAreaOffset(b, es.size() == 0 ? 0 : pos);  // other software's empty index block
  SetEntryCount(b, int(es.size()));
  for (const auto& e : es) {
    const std::string k = e.first;
    uint8_t* slot = EntryAt(b, i++);
    PutI16(slot, int16_t(pos));
    PutI16(slot + 2, int16_t(k.size()));
    // `i` has already moved on, so references run 10, 20, 30 and restart in each block.
    PutI32(slot + 4, 10 * i);
    if (!leaf) PutU32(slot + 8, e.second);
    s.replace(size_t(pos), k.size(), k);
    pos += int(k.size());
  }
  return s;
}

// Blocks are numbered by their place in the string, the control block being 0, so the order of the
// appends must match the links. Root 5 leads to 4 and 6; block 6 has no keys, just its lower
// child, leaf 3.
std::string Foreign() {
  const int bs = 64;
  ControlFields c;
  c.blockSize = bs;
  c.rootBlock = 5;
  c.highestBlock = 6;
  c.firstLeaf = 1;
  c.lastLeaf = 3;
  c.levels = 3;
  std::string f(size_t(bs), '\0');
  EncodeControl(c, reinterpret_cast<uint8_t*>(f.data()));
  f += Block(true, 0, 0, 2, {{"ann", 0}, {"bob", 0}, {"BOB", 0}}, bs);
  f += Block(true, 0, 1, 3, {{"dan", 0}, {"eve", 0}}, bs);
  f += Block(true, 0, 2, 0, {{"fay", 0}}, bs);
  f += Block(false, 1, 0, 6, {{"dan", 2}}, bs);
  f += Block(false, 4, 0, 0, {{"fay", 6}}, bs);
  f += Block(false, 3, 4, 0, {}, bs);
  return f;
}

void Write(const std::string& folder, const std::string& name, uint8_t pool, unsigned seed,
           const std::string& file) {
  std::mt19937 rng(seed);
  std::string script(size_t(300), '\0');
  // mt19937 output is fixed by the standard, so a seed number gives the same script on every run.
  for (char& ch : script) ch = char(rng());
  std::string bytes;
  bytes += char(pool);
  // Length goes low byte first: 300 is stored as 44, then 1.
  bytes += char(script.size() & 0xFF);
  bytes += char(script.size() >> 8);
  bytes += script + file;
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: btree_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1], tmp = folder + "/.seed.ndx";
  Write(folder, "empty-512", 1, 1, Empty(512));
  Write(folder, "one-leaf-512", 0, 2, Built(512, 20, tmp));
  Write(folder, "levels-64", 0, 3, Built(64, 120, tmp));
  Write(folder, "levels-128", 3, 4, Built(128, 200, tmp));
  Write(folder, "levels-1024", 4, 5, Built(1024, 150, tmp));
  Write(folder, "foreign-64", 2, 6, Foreign());
  // Each Built call overwrites this scratch file; it is removed so it doesn't stay among the
  // seeds.
  std::remove(tmp.c_str());
  return 0;
}
