// Indexes as other software writes them: equal neighbouring keys with their
// own copies, equal-key runs out of reference order, an index block with
// entryCount 0 and keyAreaOffset 0, an index entry that points at the same
// child as the lower pointer.  Searches and walks work on them, the checker
// names them as notes, and edits keep the file sound.
#include <gtest/gtest.h>

#include "btree/bulk_build.h"
#include "btree/checker.h"
#include "btree/format.h"
#include "index_test_util.h"

namespace vnk::test {
namespace {

using namespace btree;

// Block n of the built file starts at n * 128.
constexpr int kBs = 128;

// In an index block, key and reference form the separator and child is the block it leads to; a
// leaf does not store child.
struct E {
  std::string key;
  int32_t ref;
  uint32_t child = 0;
};

// A block with each key in its own copy, laid out contiguously.
std::string MakeBlock(bool leaf, uint32_t lower, uint32_t prev, uint32_t next, const std::vector<E>& es) {
  // Entries follow the header and the keys fill the block's end, so the list must be short enough
  // for both to fit in 128 bytes. A leaf makes no use of lower.
  std::string s(kBs, '\0');
  auto* b = reinterpret_cast<uint8_t*>(s.data());
  if (leaf)
    WriteLeafHeader(b, kBs, prev, next);
  else
    WriteIndexHeader(b, kBs, lower, prev, next, 0);
  int total = 0;
  for (const E& e : es) total += int(e.key.size());
  // The first leaf's keys have 3 + 3 + 3 + 4 = 13 bytes, so they start at 115 and the last one
  // ends with the block.
  int pos = kBs - total;
  SetKeyAreaOffset(b, es.empty() ? kBs : pos);
  SetEntryCount(b, int(es.size()));
  for (size_t i = 0; i < es.size(); ++i) {
    uint8_t* slot = EntryAt(b, int(i));
    PutI16(slot + ENTRY_KEY_OFFSET, int16_t(pos));
    PutI16(slot + ENTRY_KEY_LENGTH, int16_t(es[i].key.size()));
    PutI32(slot + ENTRY_DATA_REF, es[i].ref);
    if (!leaf) PutU32(slot + ENTRY_CHILD_BLOCK, es[i].child);
    // As many bytes go in as come out, so the string keeps its size. Equal keys are written again
    // each time, where the engine's own insertion shares one copy.
    s.replace(size_t(pos), es[i].key.size(), es[i].key);
    pos += int(es[i].key.size());
  }
  return s;
}

// Two forms of an index block that leads to a single leaf: no entry at all, or one entry with the
// same child as the lower pointer.
enum class RightEdge { kLowerOnlyZeroOffset, kEntryRepeatsLower };

// Three levels: root 5 over index blocks 4 and 6; leaves 1, 2, 3.
std::string ForeignIndex(RightEdge edge) {
  // Blocks are appended in the order of their numbers, control block first, so the numbers set
  // here and in the links must match that order.
  ControlFields c;
  c.blockSize = kBs;
  c.rootBlock = 5;
  c.highestBlock = 6;
  c.firstLeaf = 1;
  c.lastLeaf = 3;
  c.levels = 3;
  std::string file(kBs, '\0');
  EncodeControl(c, reinterpret_cast<uint8_t*>(file.data()));
  // Bob and BOB are equal to the default comparison, and 9 before 3 is out of reference order.
  file += MakeBlock(true, 0, 0, 2, {{"Ann", 5}, {"Bob", 9}, {"BOB", 3}, {"Carl", 1}});
  file += MakeBlock(true, 0, 1, 3, {{"Dan", 1}, {"Eve", 2}, {"Eve", 7}});
  file += MakeBlock(true, 0, 2, 0, {{"Fay", 1}, {"Gus", 4}});
  // Separators repeat the first pair to their right: Dan 1 opens leaf 2, and Fay 1 opens leaf 3,
  // reached through block 6.
  file += MakeBlock(false, 1, 0, 6, {{"Dan", 1, 2}});
  file += MakeBlock(false, 4, 0, 0, {{"Fay", 1, 6}});
  if (edge == RightEdge::kLowerOnlyZeroOffset) {
    std::string b = MakeBlock(false, 3, 4, 0, {});
    // MakeBlock puts the key area of an empty block at 128, its end; this form needs 0 there.
    SetKeyAreaOffset(reinterpret_cast<uint8_t*>(b.data()), 0);
    file += b;
  } else {
    file += MakeBlock(false, 3, 4, 0, {{"Fay", 1, 3}});
  }
  return file;
}

class ForeignTest : public IndexTest, public ::testing::WithParamInterface<RightEdge> {};

TEST_P(ForeignTest, ReadAndEditedSoundly) {
  WriteFile("f.ndx", ForeignIndex(GetParam()));
  IndexCheckReport r = IndexCheckFile(Path("f.ndx").c_str(), nullptr);
  ASSERT_TRUE(r.ok()) << r.brokenCheck << ": " << r.message;
  // The oddities are reported beside an ok result: they are notes, not broken checks.
  EXPECT_TRUE(r.unsharedEqualKeys);
  EXPECT_TRUE(r.equalKeysOutOfOrder);
  EXPECT_EQ(r.emptyIndexBlockZeroOffset, GetParam() == RightEdge::kLowerOnlyZeroOffset);
  EXPECT_EQ(r.duplicateChildPointer, GetParam() == RightEdge::kEntryRepeatsLower);
  // Only leaf entries count, 4 + 3 + 2; the separators in the index blocks do not.
  EXPECT_EQ(r.entries, 9u);

  IndexHandle* h = Open("f.ndx");
  ASSERT_NE(h, nullptr);
  const std::vector<std::pair<std::string, int32_t>> stored = {
      {"Ann", 5}, {"Bob", 9}, {"BOB", 3}, {"Carl", 1}, {"Dan", 1}, {"Eve", 2}, {"Eve", 7}, {"Fay", 1}, {"Gus", 4}};
  EXPECT_EQ(Walk(h), stored);
  int32_t ref = 0;
  EXPECT_EQ(Find(h, "bob", &ref), INDEX_FOUND);  // the first of the run
  EXPECT_EQ(ref, 9);
  EXPECT_EQ(KeyAt(h), "Bob");
  EXPECT_EQ(Find(h, "gus", &ref), INDEX_FOUND);
  EXPECT_EQ(Find(h, "fay", &ref), INDEX_FOUND);
  // Fay is the first entry of leaf 3, so this step crosses into leaf 2 and ends on the second Eve.
  EXPECT_EQ(engine_.IndexPrev(h, &ref), 1);
  EXPECT_EQ(ref, 7);

  // Edits beside and inside the unusual blocks.
  for (const char* k : {"Fox", "Hal", "Ida", "Fab", "Gil", "Joe", "Kim", "Lou", "Max", "Ned"})
    ASSERT_EQ(Insert(h, k, 1), 1) << k;
  EXPECT_INDEX_SOUND(engine_, h);
  // The reference must match the stored pair: 2 for Eve, 4 for Gus and 1 for the others. Eve 7
  // stays.
  for (const char* k : {"Fay", "Gus", "Fox", "Hal", "Eve"}) ASSERT_EQ(Delete(h, k, k[0] == 'E' ? 2 : k[0] == 'G' ? 4 : 1), 1) << k;
  EXPECT_INDEX_SOUND(engine_, h);
  for (const char* k : {"Ida", "Fab", "Gil", "Joe", "Kim", "Lou", "Max", "Ned", "Dan", "Carl", "Ann"})
    ASSERT_EQ(Delete(h, k, k[0] == 'A' ? 5 : 1), 1) << k;
  EXPECT_INDEX_SOUND(engine_, h);
  // Of 9 + 10 entries, 5 and then 11 were deleted, which leaves three. Bob still comes before BOB,
  // as edits do not sort an existing run.
  EXPECT_EQ(Walk(h), (std::vector<std::pair<std::string, int32_t>>{{"Bob", 9}, {"BOB", 3}, {"Eve", 7}}));
  ASSERT_EQ(engine_.IndexClose(h), 1);
  r = IndexCheckFile(Path("f.ndx").c_str(), nullptr);
  EXPECT_TRUE(r.ok()) << r.brokenCheck << ": " << r.message;
  // Shrinking the tree has done away with the unusual index block in both forms.
  EXPECT_FALSE(r.emptyIndexBlockZeroOffset);
  EXPECT_FALSE(r.duplicateChildPointer);
}

TEST_P(ForeignTest, PutInOrderItHoldsTheSameEntriesInTheEnginesOwnShape) {
  const std::string foreign = ForeignIndex(GetParam());
  std::vector<uint8_t> image;
  size_t entries = 0;
  ASSERT_EQ(IndexReorderImage(reinterpret_cast<const uint8_t*>(foreign.data()), foreign.size(),
                              nullptr, &image, &entries),
            INDEX_BULK_OK);
  EXPECT_EQ(entries, 9u);
  const IndexCheckReport r = IndexCheckImage(image.data(), image.size(), nullptr);
  ASSERT_TRUE(r.ok()) << r.brokenCheck << ": " << r.message;
  // Reordering builds a new image, so the run is sorted and neither odd form of index block is
  // carried over.
  EXPECT_FALSE(r.equalKeysOutOfOrder);
  EXPECT_FALSE(r.emptyIndexBlockZeroOffset);
  EXPECT_FALSE(r.duplicateChildPointer);
  WriteFile("r.ndx", std::string(image.begin(), image.end()));
  IndexHandle* h = Open("r.ndx");
  ASSERT_NE(h, nullptr);
  // Equal keys by reference now, so that every pair is found exactly.
  EXPECT_EQ(Walk(h), (std::vector<std::pair<std::string, int32_t>>{
                         {"Ann", 5}, {"BOB", 3}, {"Bob", 9}, {"Carl", 1}, {"Dan", 1}, {"Eve", 2},
                         {"Eve", 7}, {"Fay", 1}, {"Gus", 4}}));
  // IndexFindExact takes the wanted reference in through ref, so it is set before each search.
  int32_t ref = 3;
  EXPECT_EQ(engine_.IndexFindExact(h, "bob", 3, &ref), INDEX_FOUND);
  ref = 9;
  EXPECT_EQ(engine_.IndexFindExact(h, "bob", 3, &ref), INDEX_FOUND);
  ASSERT_EQ(engine_.IndexClose(h), 1);
  // A file that is no index is refused.
  const std::string junk(100, '\x7f');
  // The image still holds the earlier result here, which shows that a refusal empties it. The
  // entry count may be left out.
  EXPECT_EQ(IndexReorderImage(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), nullptr,
                              &image),
            INDEX_REORDER_UNREADABLE);
  EXPECT_TRUE(image.empty());
}

// Both tests run once for each form of block 6.
INSTANTIATE_TEST_SUITE_P(RightEdges, ForeignTest,
                         ::testing::Values(RightEdge::kLowerOnlyZeroOffset, RightEdge::kEntryRepeatsLower));

}  // namespace
}  // namespace vnk::test
