// Insertion, deletion and replacement at the edges: what is refused, when
// blocks shift, split and merge, and where cursors end.
#include <gtest/gtest.h>

#include <cstring>

#include "btree/block_edit.h"
#include "btree/format.h"
#include "index_test_util.h"

namespace vnk::test {
namespace {

using namespace btree;

// Six-byte address keys as the nodelist stores them: zone, net, node.
std::string Address(int zone, int net, int node) {
  // Within one test only the node varies, and it stays below 256, so two keys differ in a single
  // byte and a bytewise comparison sorts them by node, whichever byte order PutU16 uses.
  std::string k(6, '\0');
  PutU16(reinterpret_cast<uint8_t*>(k.data()), uint16_t(zone));
  PutU16(reinterpret_cast<uint8_t*>(k.data()) + 2, uint16_t(net));
  PutU16(reinterpret_cast<uint8_t*>(k.data()) + 4, uint16_t(node));
  return k;
}

// The shared prefix decides first and the length only when it is equal, so "ab" sorts before
// "abc". memcmp takes zero bytes as data, which the addresses need.
int16_t BinaryCompare(const uint8_t* a, int16_t la, const uint8_t* b, int16_t lb) {
  const int c = std::memcmp(a, b, size_t(std::min(la, lb)));
  if (c != 0) return c < 0 ? -1 : 1;
  return la == lb ? 0 : la < lb ? -1 : 1;
}

// These tests look at the file's own bytes, so a flush must come before each look. Control does
// one itself; BlockOf does not, and its callers run Control or IndexFlush first.
class EditTest : public IndexTest {
 protected:
  // EXPECT is used because ASSERT needs a function returning void; after a failed flush the
  // control block, at the start of the file, is decoded all the same.
  ControlFields Control(IndexHandle* h, const std::string& name) {
    EXPECT_EQ(engine_.IndexFlush(h), 1);
    return DecodeControl(reinterpret_cast<const uint8_t*>(FileBytes(name).data()));
  }
  // Block 0 is the control block, so tree blocks start at 1. The size passed must be the one the
  // index was created with, or the slice covers parts of two blocks.
  std::string BlockOf(const std::string& name, uint32_t n, int bs = 512) {
    return FileBytes(name).substr(size_t(n) * size_t(bs), size_t(bs));
  }
};

TEST_F(EditTest, RefusalsChangeNothing) {
  IndexHandle* h = Create("r.ndx");
  ASSERT_EQ(Insert(h, "bob", 5), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  const std::string before = FileBytes("r.ndx");
  EXPECT_INDEX_FAIL(engine_, Insert(h, "bob", 5), INDEX_ERROR_PAIR_PRESENT, INDEX_SITE_INSERT_INTO_BLOCK);
  // The default comparison takes BOB as equal to bob, and the last argument of 0 forbids equal
  // keys, so the new reference 6 does not help.
  EXPECT_INDEX_FAIL(engine_, Insert(h, "BOB", 6, 0), INDEX_ERROR_EQUAL_KEY, INDEX_SITE_INSERT_INTO_BLOCK);
  EXPECT_INDEX_FAIL(engine_, Delete(h, "bob", 6), INDEX_ERROR_PAIR_ABSENT, INDEX_SITE_DELETE_FROM_BLOCK);
  ASSERT_EQ(Insert(h, "cat", 1), 1);
  // A replace needs its old pair present and its new one absent: (cat, 1) is stored already, (bob,
  // 9) is not there to replace, and (cat, 2) meets an equal key with the flag at 0.
  EXPECT_INDEX_FAIL(engine_, engine_.IndexReplace(h, "bob", 3, 5, "cat", 3, 1, 1), INDEX_ERROR_PAIR_PRESENT,
                    INDEX_SITE_INSERT_INTO_BLOCK);
  EXPECT_INDEX_FAIL(engine_, engine_.IndexReplace(h, "bob", 3, 9, "dog", 3, 1, 1), INDEX_ERROR_PAIR_ABSENT,
                    INDEX_SITE_DESCEND);
  EXPECT_INDEX_FAIL(engine_, engine_.IndexReplace(h, "bob", 3, 5, "cat", 3, 2, 0), INDEX_ERROR_EQUAL_KEY,
                    INDEX_SITE_INSERT_INTO_BLOCK);
  ASSERT_EQ(Delete(h, "cat", 1), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  // The comparison includes the control block, and it also shows that bob kept reference 5 through
  // the three refused replaces.
  EXPECT_EQ(FileBytes("r.ndx"), before);
}

TEST_F(EditTest, KeyLengthLimit) {
  IndexHandle* h = Create("l.ndx", 128);
  // Leaves a known code and site behind, against which the refusals of overlong keys are checked.
  EXPECT_INDEX_FAIL(engine_, Delete(h, "x", 1), INDEX_ERROR_EMPTY, INDEX_SITE_DELETE_EMPTY);
  // Too long a key notes no failure of its own: the one before stays.
  const IndexResult tooLong = Insert(h, std::string(101, 'a'), 1);
  EXPECT_EQ(tooLong.value, INDEX_FAIL);
  EXPECT_EQ(tooLong.code, 0);
  EXPECT_EQ(tooLong.site, 0);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_EMPTY);
  EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_DELETE_EMPTY);
  EXPECT_EQ(engine_.IndexReplace(h, "a", 1, 1, std::string(101, 'b').c_str(), 101, 1, 1), INDEX_FAIL);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_EMPTY);
  // With a 100-byte key a leaf takes 16 + 8 + 100 = 124 of its 128 bytes, so the second such key
  // cannot share it.
  EXPECT_EQ(Insert(h, std::string(100, 'a'), 1), 1);
  EXPECT_EQ(Insert(h, std::string(100, 'b'), 1), 1);  // splits: an index entry holds it
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST_F(EditTest, EqualKeyInTheNeighbouringLeafIsNotNoticed) {
  IndexHandle* h = Create("n.ndx", 512, BinaryCompare);
  // References go in steps of ten, which leaves room for a pair just before or just after a stored
  // one.
  for (int i = 0; i < 36; ++i) ASSERT_EQ(Insert(h, Address(2, 100, i), 10 * i, 0), 1);
  ASSERT_EQ(Control(h, "n.ndx").levels, 2);
  // The first key of the right leaf, with a smaller reference: its place is
  // the end of the left leaf, whose last key differs.
  const ControlFields c = Control(h, "n.ndx");
  const std::string right = BlockOf("n.ndx", c.lastLeaf);
  const auto* r = reinterpret_cast<const uint8_t*>(right.data());
  const std::string key(reinterpret_cast<const char*>(btree::KeyAt(r, 0)), size_t(KeyLengthAt(r, 0)));
  EXPECT_EQ(Insert(h, key, DataRefAt(r, 0) - 1, 0), 1);
  // One above the stored reference sorts behind the right leaf's first pair, so this insertion
  // ends in the leaf that holds the equal key and is refused.
  EXPECT_INDEX_FAIL(engine_, Insert(h, key, DataRefAt(r, 0) + 1, 0), INDEX_ERROR_EQUAL_KEY,
                    INDEX_SITE_INSERT_INTO_BLOCK);
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST_F(EditTest, LeafOf35AddressesThenARootSplit) {
  IndexHandle* h = Create("a.ndx", 512, BinaryCompare);
  // An address takes 8 bytes of entry and 6 of key: 16 + 35 * 14 = 506. One more would need 520 of
  // 512 bytes.
  for (int i = 0; i < 35; ++i) ASSERT_EQ(Insert(h, Address(2, 100, i), i), 1);
  ControlFields c = Control(h, "a.ndx");
  EXPECT_EQ(c.highestBlock, 1u);
  const std::string leaf = BlockOf("a.ndx", 1);
  EXPECT_EQ(UsedBytes(reinterpret_cast<const uint8_t*>(leaf.data()), 512), 506);
  ASSERT_EQ(Insert(h, Address(2, 100, 35), 35), 1);
  c = Control(h, "a.ndx");
  EXPECT_EQ(c.levels, 2);
  // The split adds two blocks, a right leaf and a root. The old leaf stays block 1 and becomes the
  // root's lower block, so one entry is enough for two children.
  EXPECT_EQ(c.highestBlock, 3u);
  const std::string root = BlockOf("a.ndx", c.rootBlock);
  const auto* r = reinterpret_cast<const uint8_t*>(root.data());
  EXPECT_EQ(LowerBlock(r), 1u);
  ASSERT_EQ(EntryCount(r), 1);
  const std::string right = BlockOf("a.ndx", ChildAt(r, 0));
  const auto* l = reinterpret_cast<const uint8_t*>(right.data());
  EXPECT_EQ(std::memcmp(btree::KeyAt(r, 0), btree::KeyAt(l, 0), 6), 0);  // the new leaf's first pair
  EXPECT_EQ(DataRefAt(r, 0), DataRefAt(l, 0));
  EXPECT_EQ(c.firstLeaf, 1u);
  EXPECT_EQ(c.lastLeaf, ChildAt(r, 0));
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST_F(EditTest, EqualKeysTakeEightBytesEach) {
  IndexHandle* h = Create("q.ndx");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Insert(h, "Smith, John", i), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  const std::string leaf = BlockOf("q.ndx", 1);
  // Header, ten entries of 8 bytes and a single shared copy of the 11-byte key make 107 bytes; ten
  // copies would make 206.
  EXPECT_EQ(UsedBytes(reinterpret_cast<const uint8_t*>(leaf.data()), 512), 16 + 80 + 11);
}

TEST_F(EditTest, CursorsStayOnTheirEntriesThroughShiftsAndSplits) {
  IndexHandle* writer = Create("c.ndx", 128, BinaryCompare);
  std::vector<IndexHandle*> readers;
  std::vector<int> at;
  for (int i = 0; i < 200; ++i) {
    // 37 and 200 have no common factor, so each number from 0 to 199 comes once, in scattered
    // order, and blocks shift and split all over the tree.
    ASSERT_EQ(Insert(writer, Address(1, 1, (i * 37) % 200), (i * 37) % 200), 1);
    if (i % 25 == 0) {  // a reader resting on an entry inserted so far
      readers.push_back(Open("c.ndx", BinaryCompare));
      int32_t ref = 0;
      ASSERT_EQ(engine_.IndexFind(readers.back(), Address(1, 1, (i * 37) % 200).data(), 6, &ref), INDEX_FOUND);
      at.push_back(ref);
    }
  }
  // A leaf holds at most (128 - 16) / 14 = 8 addresses, so 200 of them need at least 25 leaves,
  // more than one root block can point at.
  EXPECT_GE(Control(writer, "c.ndx").levels, 3);
  for (size_t i = 0; i < readers.size(); ++i) {
    std::string key = KeyAt(readers[i]);
    EXPECT_EQ(key, Address(1, 1, at[i]));
    int32_t ref = 0;
    // The readers rest on multiples of 25 up to 175, none on the last key, 199, so each has a next
    // entry. A step there and back tests the position as well as the key.
    ASSERT_EQ(engine_.IndexNext(readers[i], &ref), 1);
    ASSERT_EQ(engine_.IndexPrev(readers[i], &ref), 1);
    EXPECT_EQ(ref, at[i]);
  }
  EXPECT_INDEX_SOUND(engine_, writer);
}

TEST_F(EditTest, DeletionMovesCursorsAndShrinksTheTree) {
  IndexHandle* h = Create("d.ndx", 512, BinaryCompare);
  // A second handle on the same index, whose cursor must follow deletions made through h.
  IndexHandle* c = Open("d.ndx", BinaryCompare);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Insert(h, Address(1, 2, i), i), 1);
  ASSERT_EQ(Control(h, "d.ndx").levels, 2);
  const ControlFields before = Control(h, "d.ndx");
  // A cursor on the last entry of the left leaf goes to entry 0 of the
  // next leaf when its entry is deleted.
  const std::string leftLeaf = BlockOf("d.ndx", before.firstLeaf);
  // Keys went in from 0 upwards, so in the first leaf an entry's index is also its node number and
  // its reference.
  const int lastLeft = EntryCount(reinterpret_cast<const uint8_t*>(leftLeaf.data())) - 1;
  int32_t ref = 0;
  ASSERT_EQ(engine_.IndexFind(c, Address(1, 2, lastLeft).data(), 6, &ref), INDEX_FOUND);
  ASSERT_EQ(Delete(h, Address(1, 2, lastLeft), lastLeft), 1);
  EXPECT_EQ(KeyAt(c), Address(1, 2, lastLeft + 1));
  // Deleting a leaf's first entry leaves the separator; all is still found.
  ASSERT_EQ(Delete(h, Address(1, 2, lastLeft + 1), lastLeft + 1), 1);
  EXPECT_EQ(KeyAt(c), Address(1, 2, lastLeft + 2));
  for (int i = 0; i < 40; ++i) {
    if (i != lastLeft && i != lastLeft + 1) {
      EXPECT_EQ(engine_.IndexFind(h, Address(1, 2, i).data(), 6, &ref), INDEX_FOUND);
    }
  }
  // Emptying down to one leaf merges the leaves and removes the root level.
  for (int i = 0; i < 30; ++i) {
    if (i != lastLeft && i != lastLeft + 1) {
      ASSERT_EQ(Delete(h, Address(1, 2, i), i), 1);
    }
  }
  // The ten entries left, 30 to 39, take 16 + 10 * 14 = 156 bytes. They fit one leaf, which is
  // then root, first leaf and last leaf at once.
  ControlFields after = Control(h, "d.ndx");
  EXPECT_EQ(after.levels, 1);
  EXPECT_EQ(after.firstLeaf, after.rootBlock);
  EXPECT_EQ(after.lastLeaf, after.rootBlock);
  EXPECT_INDEX_SOUND(engine_, h);
  // Entry 39 is deleted last, so the cursor keeps its entry through nine deletions and then finds
  // none to move on to.
  ASSERT_EQ(engine_.IndexFind(c, Address(1, 2, 39).data(), 6, &ref), INDEX_FOUND);
  for (int i = 30; i < 40; ++i) ASSERT_EQ(Delete(h, Address(1, 2, i), i), 1);
  EXPECT_EQ(c->cursorState, -3);  // after the last entry
  after = Control(h, "d.ndx");
  // An empty index has no root, no leaf and no levels; the blocks it used are on the free list.
  EXPECT_EQ(after.rootBlock, 0u);
  EXPECT_EQ(after.levels, 0);
  EXPECT_EQ(after.firstLeaf, 0u);
  EXPECT_NE(after.freeList, 0u);
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST_F(EditTest, UnderflowMark) {
  // 25 six-byte keys use 366 bytes, below the mark of 372: the leaf is
  // merged with its neighbour when both fit below the mark.
  IndexHandle* h = Create("u.ndx", 512, BinaryCompare);
  for (int i = 0; i < 36; ++i) ASSERT_EQ(Insert(h, Address(3, 3, i), i), 1);
  ControlFields c = Control(h, "u.ndx");
  ASSERT_EQ(c.levels, 2);
  int deleted = 0;
  // Control flushes on each turn, so the level count read from the file is current.
  while (Control(h, "u.ndx").levels == 2) {
    ASSERT_EQ(Delete(h, Address(3, 3, 35 - deleted), 35 - deleted), 1);
    ++deleted;
  }
  // With 26 keys a merged leaf would take 16 + 26 * 14 = 380 bytes, above the mark; the eleventh
  // deletion brings it down to 366.
  EXPECT_EQ(36 - deleted, 25);  // merged once both leaves held 25 or fewer
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST_F(EditTest, ReplaceWithinOneLeafTouchesNoOtherBlock) {
  IndexHandle* h = Create("p.ndx", 128);
  // Ten keys with four references each: key5 has 5, 15, 25 and 35.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Insert(h, "key" + std::to_string(i % 10), i), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  const std::string before = FileBytes("p.ndx");
  int32_t ref = 0;
  ASSERT_EQ(Find(h, "key5", &ref), INDEX_FOUND);
  // The new reference lies above all forty stored ones, so the pair is not yet present. The
  // replace is expected to succeed with the flag at 0 although other pairs keep the same key.
  ASSERT_EQ(engine_.IndexReplace(h, "key5", 4, ref, "key5", 4, ref + 1000, 0), 1);
  ASSERT_EQ(engine_.IndexFlush(h), 1);
  const std::string after = FileBytes("p.ndx");
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  // The count starts at 1 to leave out the control block.
  for (size_t n = 1; n < before.size() / 128; ++n)
    changed += before.substr(n * 128, 128) != after.substr(n * 128, 128);
  EXPECT_EQ(changed, 1);
  EXPECT_INDEX_SOUND(engine_, h);
}

TEST_F(EditTest, ReplaceByItselfStepsTheCursor) {
  IndexHandle* h = Create("s.ndx");
  ASSERT_EQ(Insert(h, "a", 1), 1);
  ASSERT_EQ(Insert(h, "b", 2), 1);
  int32_t ref = 0;
  ASSERT_EQ(Find(h, "a", &ref), INDEX_FOUND);
  // The cursor moves on as it does after a deletion, even though the same pair comes back in front
  // of it.
  ASSERT_EQ(engine_.IndexReplace(h, "a", 1, 1, "a", 1, 1, 0), 1);
  EXPECT_EQ(KeyAt(h), "b");
  ASSERT_EQ(Find(h, "a", &ref), INDEX_FOUND);
  ASSERT_EQ(engine_.IndexReplace(h, "a", 1, 1, "c", 1, 3, 0), 1);  // the cursor follows to "b"
  EXPECT_EQ(KeyAt(h), "b");
  EXPECT_INDEX_SOUND(engine_, h);
}

}  // namespace
}  // namespace vnk::test
