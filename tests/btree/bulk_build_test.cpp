#include "btree/bulk_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "btree/block_edit.h"
#include "btree/format.h"
#include "index_test_util.h"

namespace vnk {
namespace {

using btree::EntryCount;
using btree::IsLeaf;
using Pair = std::pair<std::string, int32_t>;

// The engine's pair order under DefaultCompare (letters folded, shorter
// first), equal keys by reference.
bool PairLess(const Pair& a, const Pair& b) {
  const int c = DefaultCompare(reinterpret_cast<const uint8_t*>(a.first.data()),
                               int16_t(a.first.size()),
                               reinterpret_cast<const uint8_t*>(b.first.data()),
                               int16_t(b.first.size()));
  return c != 0 ? c < 0 : a.second < b.second;
}

// `count` pairs of keys 0 to `maxLength` bytes long from a small alphabet
// (so that equal keys, in one or in different letter cases, come up), in
// index order.
std::vector<Pair> RandomPairs(size_t count, int maxLength, uint32_t seed) {
  std::mt19937 random(seed);
  std::set<Pair, decltype(&PairLess)> pairs(&PairLess);
  while (pairs.size() < count) {
    const int length = int(random() % uint32_t(maxLength + 1));
    std::string key;
    for (int i = 0; i < length; ++i) key += "aAbBc"[random() % 5];
    pairs.insert({key, int32_t(random() % 2000) - 1000});
  }
  return {pairs.begin(), pairs.end()};
}

std::vector<IndexBulkEntry> Entries(const std::vector<Pair>& pairs) {
  std::vector<IndexBulkEntry> entries;
  for (const Pair& p : pairs)
    entries.push_back({reinterpret_cast<const uint8_t*>(p.first.data()), int16_t(p.first.size()),
                       p.second});
  return entries;
}

std::vector<Pair> Folded(std::vector<Pair> pairs) {
  for (Pair& p : pairs)
    for (char& c : p.first) c = char(tolower(static_cast<unsigned char>(c)));
  return pairs;
}

std::string Bytes(const std::vector<uint8_t>& image) { return {image.begin(), image.end()}; }

class BulkBuildTest : public test::IndexTest {
 protected:
  // Builds the index of `pairs` into file `name`.
  void Build(const std::string& name, const std::vector<Pair>& pairs, int blockSize) {
    std::vector<IndexBulkEntry> entries = Entries(pairs);
    std::vector<uint8_t> image;
    ASSERT_EQ(IndexBulkBuild(entries.data(), entries.size(), int16_t(blockSize), nullptr, &image),
              INDEX_BULK_OK);
    ASSERT_EQ(image.size() % size_t(blockSize), 0u);
    WriteFile(name, Bytes(image));
  }
};

TEST_F(BulkBuildTest, ABuiltIndexPassesTheCheckerAndHoldsEveryPairInOrder) {
  struct Case {
    size_t count;
    int blockSize, maxLength;
  } cases[] = {{0, 512, 10},  {1, 512, 10},  {2, 512, 10},  {40, 512, 10},   {3000, 512, 30},
               {5000, 64, 8}, {500, 28, 0},  {700, 40, 12}, {2000, 128, 100}, {300, 512, 484}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " pairs, blocks of " << c.blockSize);
    const std::vector<Pair> pairs = RandomPairs(c.count, c.maxLength, seed++);
    Build("bulk.ndx", pairs, c.blockSize);
    const IndexCheckReport report = IndexCheckFile(Path("bulk.ndx").c_str(), nullptr);
    EXPECT_TRUE(report.ok()) << "check " << report.brokenCheck << " block " << report.block
                             << ": " << report.message;
    EXPECT_EQ(report.entries, c.count);
    EXPECT_EQ(report.freeBlocks, 0u);
    IndexHandle* h = Open("bulk.ndx");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Walk(h), pairs);
    EXPECT_EQ(engine_.IndexClose(h), INDEX_OK);
  }
}

// Every leaf but the last holds as many entries as fit: the first entry of
// the next leaf would not have fitted behind them.
TEST_F(BulkBuildTest, LeavesAreFull) {
  const std::vector<Pair> pairs = RandomPairs(4000, 20, 7);
  std::vector<IndexBulkEntry> entries = Entries(pairs);
  std::vector<uint8_t> image;
  ASSERT_EQ(IndexBulkBuild(entries.data(), entries.size(), 512, nullptr, &image), INDEX_BULK_OK);
  const btree::ControlFields control = btree::DecodeControl(image.data());
  size_t seen = 0;
  for (uint32_t n = control.firstLeaf; n != 0;) {
    const uint8_t* b = image.data() + size_t(n) * 512;
    ASSERT_TRUE(IsLeaf(b));
    seen += size_t(EntryCount(b));
    const uint32_t next = btree::NextBlock(b);
    if (next != 0) {
      const Pair& following = pairs[seen];
      const bool alike = following.first == pairs[seen - 1].first;
      const int need = btree::LEAF_ENTRY_BYTES + (alike ? 0 : int(following.first.size()));
      EXPECT_GT(btree::UsedBytes(b, 512) + need, 512) << "leaf " << n;
    }
    n = next;
  }
  EXPECT_EQ(seen, pairs.size());
}

// Within one block the layout is the engine's own: a single leaf built
// at once is byte for byte the leaf the engine writes by inserting.
TEST_F(BulkBuildTest, OneLeafIsTheLeafTheEngineWrites) {
  const std::vector<Pair> pairs = {{"AB", 100}, {"AB", 150}, {"CD", 200}, {"", -5}, {"CDE", 1}};
  std::vector<Pair> sorted = pairs;
  std::sort(sorted.begin(), sorted.end(), PairLess);
  Build("bulk.ndx", sorted, 512);
  IndexHandle* h = Create("engine.ndx");
  ASSERT_NE(h, nullptr);
  for (const Pair& p : pairs) ASSERT_EQ(Insert(h, p.first, p.second), INDEX_OK);
  ASSERT_EQ(engine_.IndexClose(h), INDEX_OK);
  EXPECT_EQ(FileBytes("bulk.ndx"), FileBytes("engine.ndx"));
}

// The editor changes a compiled nodelist through the engine: a built index
// takes insertions and deletions anywhere (into full leaves, at both ends)
// and stays sound, agreeing with a model of its pairs.
TEST_F(BulkBuildTest, ABuiltIndexTakesInsertionsAndDeletions) {
  for (int blockSize : {512, 64}) {
    SCOPED_TRACE(blockSize);
    std::vector<Pair> pairs = RandomPairs(3000, 12, uint32_t(blockSize));
    Build("bulk.ndx", pairs, blockSize);
    std::set<Pair, decltype(&PairLess)> model(pairs.begin(), pairs.end(), &PairLess);
    IndexHandle* h = Open("bulk.ndx");
    ASSERT_NE(h, nullptr);
    std::mt19937 random(99);
    for (int step = 0; step < 3000; ++step) {
      if (random() % 2 == 0 && !model.empty()) {
        auto it = model.begin();
        std::advance(it, random() % model.size());
        ASSERT_EQ(Delete(h, it->first, it->second), INDEX_OK) << step;
        model.erase(it);
      } else {
        const std::vector<Pair> one = RandomPairs(1, 14, uint32_t(step) * 7919u + 5u);
        Pair p = {one[0].first, int32_t(random() % 4000) - 2000};
        if (model.count(p) != 0) continue;
        ASSERT_EQ(Insert(h, p.first, p.second), INDEX_OK) << step;
        model.insert(p);
      }
      if (step % 250 == 0) EXPECT_INDEX_SOUND(engine_, h);
    }
    EXPECT_INDEX_SOUND(engine_, h);
    // An inserted key beside an equal one in another letter case reads back
    // in that one's letters (it shares its copy): compare folded.
    EXPECT_EQ(Folded(Walk(h)), Folded({model.begin(), model.end()}));
    ASSERT_EQ(engine_.IndexClose(h), INDEX_OK);
    EXPECT_TRUE(IndexCheckFile(Path("bulk.ndx").c_str(), nullptr).ok());
  }
}

TEST_F(BulkBuildTest, RefusesWhatNoIndexCanHold) {
  const std::string longKey(485, 'x');
  struct Case {
    std::vector<Pair> pairs;
    int blockSize;
    int16_t result;
    size_t badEntry;
  } cases[] = {
      {{{"a", 1}, {"b", 1}}, 27, INDEX_BULK_BAD_BLOCK_SIZE, 99},
      {{{"a", 1}, {longKey, 1}}, 512, INDEX_BULK_KEY_TOO_LONG, 1},
      {{{"b", 1}, {"a", 1}}, 512, INDEX_BULK_OUT_OF_ORDER, 1},
      {{{"a", 1}, {"b", 2}, {"B", 2}}, 512, INDEX_BULK_OUT_OF_ORDER, 2},  // pair twice
      {{{"a", 2}, {"A", 1}}, 512, INDEX_BULK_OUT_OF_ORDER, 1},            // references
  };
  for (const Case& c : cases) {
    std::vector<IndexBulkEntry> entries = Entries(c.pairs);
    std::vector<uint8_t> image = {1, 2, 3};
    size_t bad = 99;
    EXPECT_EQ(IndexBulkBuild(entries.data(), entries.size(), int16_t(c.blockSize), nullptr, &image,
                             &bad),
              c.result);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(bad, c.badEntry);
  }
}

}  // namespace
}  // namespace vnk
