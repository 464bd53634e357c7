// Damaged files: bytes flipped in a valid index are refused at open or
// reported by the operations; nothing crashes, reads or writes out of
// bounds, or walks forever.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "btree/format.h"
#include "index_test_util.h"

namespace vnk::test {
namespace {

using namespace btree;

constexpr int kBlockSize = 128;

std::string Key(int i) { return std::string(size_t(1 + i % 9), char('a' + i % 4)) + std::to_string(i % 150); }

class CorruptionTest : public ::testing::Test {
 protected:
  // A valid index of several levels with free blocks, as bytes.
  std::string Build() {
    dir_.Write("v.ndx", EmptyIndexBytes(kBlockSize));
    EXPECT_EQ(engine_.IndexInit(0, 0), 1);
    IndexHandle* h = engine_.IndexOpen(dir_.Path("v.ndx").c_str(), nullptr);
    for (int i = 0; i < 400; ++i) {
      const std::string k = Key((i * 53) % 400);
      EXPECT_EQ(engine_.IndexInsert(h, k.data(), int16_t(k.size()), (i * 53) % 400, 1), 1);
    }
    for (int i = 0; i < 400; i += 4) {
      const std::string k = Key(i);
      EXPECT_EQ(engine_.IndexDelete(h, k.data(), int16_t(k.size()), i), 1);
    }
    EXPECT_EQ(engine_.IndexTerminate(), 1);
    EXPECT_TRUE(IndexCheckFile(dir_.Path("v.ndx").c_str(), nullptr).ok());
    return dir_.Read("v.ndx");
  }

  // Runs searches, walks and edits on the file; every result must be one
  // the operations can give, and every walk must end.
  void Exercise(const std::string& bytes, std::mt19937& rng) {
    dir_.Write("c.ndx", bytes);
    ASSERT_EQ(engine_.IndexInit(4, 0), 1);
    IndexHandle* h = engine_.IndexOpen(dir_.Path("c.ndx").c_str(), nullptr);
    if (h == nullptr) {
      EXPECT_TRUE(engine_.IndexErrorCode() == INDEX_ERROR_CHECK_WORD || engine_.IndexErrorCode() == INDEX_ERROR_DAMAGED ||
                  engine_.IndexErrorCode() == INDEX_ERROR_OPEN || engine_.IndexErrorCode() == INDEX_ERROR_BLOCK_SIZE)
          << engine_.IndexErrorCode();
      ++refusedAtOpen_;
      EXPECT_EQ(engine_.IndexTerminate(), 1);
      return;
    }
    const long bound = long(bytes.size() / kBlockSize) * (kBlockSize / 8) + 10;
    auto walk = [&](bool forward) {
      int32_t ref = 0;
      long steps = 0;
      int16_t r;
      while ((r = forward ? engine_.IndexNext(h, &ref) : engine_.IndexPrev(h, &ref)) == 1) ASSERT_LT(++steps, bound);
      if (r == INDEX_FAIL) Note();
      else EXPECT_EQ(r, forward ? INDEX_AFTER_LAST : INDEX_BEFORE_FIRST);
    };
    walk(true);
    walk(false);
    for (int i = 0; i < 40; ++i) {
      const int n = std::uniform_int_distribution<int>(0, 399)(rng);
      const std::string k = Key(n);
      int32_t ref = 0;
      const int16_t f = engine_.IndexFind(h, k.data(), int16_t(k.size()), &ref);
      if (f == INDEX_FAIL) Note(); else EXPECT_TRUE(f == INDEX_FOUND || f == INDEX_OTHER_KEY || f == INDEX_AFTER_LAST);
      const int16_t d = engine_.IndexDelete(h, k.data(), int16_t(k.size()), n);
      if (d == INDEX_FAIL) Note(); else EXPECT_EQ(d, 1);
      const int16_t s = engine_.IndexInsert(h, k.data(), int16_t(k.size()), n + 1000, i % 2);
      if (s == INDEX_FAIL) Note(); else EXPECT_EQ(s, 1);
      const int16_t p = engine_.IndexReplace(h, k.data(), int16_t(k.size()), n + 1000, "zz", 2, n, 1);
      if (p == INDEX_FAIL) Note(); else EXPECT_EQ(p, 1);
    }
    (void)engine_.IndexCheck(h);  // must not crash on whatever is left
    EXPECT_EQ(engine_.IndexTerminate(), 1);
    (void)IndexCheckFile(dir_.Path("c.ndx").c_str(), nullptr);
  }

  void Note() {
    static const std::set<int16_t> codes = {
        INDEX_ERROR_GET_BLOCK, INDEX_ERROR_NEW_BLOCK, INDEX_ERROR_CURSOR_INDEX, INDEX_ERROR_EQUAL_KEY,
        INDEX_ERROR_PAIR_PRESENT, INDEX_ERROR_EMPTY, INDEX_ERROR_DAMAGED, INDEX_ERROR_PAIR_ABSENT,
        INDEX_ERROR_NO_MEMORY};
    EXPECT_TRUE(codes.count(engine_.IndexErrorCode())) << "code " << engine_.IndexErrorCode();
    EXPECT_NE(engine_.IndexErrorSite(), 0);
    if (engine_.IndexErrorCode() == INDEX_ERROR_DAMAGED) damageSites_.insert(engine_.IndexErrorSite());
  }

  TempDir dir_;
  int refusedAtOpen_ = 0;
  IndexEngine engine_;
  std::set<int16_t> damageSites_;
};

TEST_F(CorruptionTest, FlippedBytesAreRefusedOrReported) {
  const std::string valid = Build();
  std::mt19937 rng(7);
  for (int trial = 0; trial < 500; ++trial) {
    SCOPED_TRACE(trial);
    std::string bytes = valid;
    const int flips = std::uniform_int_distribution<int>(1, 4)(rng);
    const bool control = trial % 8 == 0;
    for (int i = 0; i < flips; ++i) {
      const size_t at = control ? std::uniform_int_distribution<size_t>(2, 23)(rng)
                                : std::uniform_int_distribution<size_t>(kBlockSize, bytes.size() - 1)(rng);
      bytes[at] = char(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(rng)));
    }
    if (control && trial % 16 == 0)  // a control block damaged behind a right check word
      PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + CONTROL_CHECK_WORD,
             ComputeCheckWord(reinterpret_cast<const uint8_t*>(bytes.data())));
    Exercise(bytes, rng);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(refusedAtOpen_, 0);
  EXPECT_GT(damageSites_.size(), 5u);
}

TEST_F(CorruptionTest, DamageOfEachKindIsReportedWhereItIsMet) {
  const std::string valid = Build();
  const ControlFields c = DecodeControl(reinterpret_cast<const uint8_t*>(valid.data()));
  ASSERT_GE(c.levels, 3);
  auto block = [&](std::string& bytes, uint32_t n) {
    return reinterpret_cast<uint8_t*>(bytes.data()) + size_t(n) * kBlockSize;
  };
  auto open = [&](const std::string& bytes) {
    dir_.Write("d.ndx", bytes);
    EXPECT_EQ(engine_.IndexInit(4, 0), 1);
    return engine_.IndexOpen(dir_.Path("d.ndx").c_str(), nullptr);
  };
  int32_t ref = 0;
  {  // a child beyond the end of the file
    std::string bytes = valid;
    SetLowerBlock(block(bytes, c.rootBlock), c.highestBlock + 5);
    IndexHandle* h = open(bytes);
    EXPECT_INDEX_FAIL(engine_, engine_.IndexFind(h, "a", 1, &ref), INDEX_ERROR_DAMAGED, INDEX_SITE_DESCEND);
    // The insertion meets it where it reads the child: choosing the child's
    // own child (an index level below the root).
    ASSERT_GE(c.levels, 3);
    EXPECT_INDEX_FAIL(engine_, engine_.IndexInsert(h, "a", 1, 1, 1), INDEX_ERROR_DAMAGED, INDEX_SITE_CHOOSE_CHILD);
    EXPECT_EQ(engine_.IndexTerminate(), 1);
  }
  {  // a key that would reach past its block
    std::string bytes = valid;
    PutI16(EntryAt(block(bytes, c.firstLeaf), 0) + ENTRY_KEY_LENGTH, 300);
    IndexHandle* h = open(bytes);
    EXPECT_INDEX_FAIL(engine_, engine_.IndexNext(h, &ref), INDEX_ERROR_DAMAGED, INDEX_SITE_CURSOR_DATA_REF);
    EXPECT_EQ(engine_.IndexTerminate(), 1);
  }
  {  // leaf links that run in a circle
    std::string bytes = valid;
    const uint32_t second = NextBlock(block(bytes, c.firstLeaf));
    SetNextBlock(block(bytes, second), c.firstLeaf);
    IndexHandle* h = open(bytes);
    int16_t r;
    long steps = 0;
    while ((r = engine_.IndexNext(h, &ref)) == 1) ASSERT_LT(++steps, 100000);
    EXPECT_EQ(r, INDEX_FAIL);
    EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_DAMAGED);
    EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_STEP_FORWARD);
    EXPECT_EQ(engine_.IndexTerminate(), 1);
  }
  {  // a control block that names more blocks than the file holds: new
     // blocks would land far behind the end of the file
    std::string bytes = valid;
    ControlFields d = c;
    d.highestBlock = c.highestBlock + 100000;
    EncodeControl(d, reinterpret_cast<uint8_t*>(bytes.data()));
    EXPECT_EQ(open(bytes), nullptr);
    EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_DAMAGED);
    EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_READ_CONTROL);
    EXPECT_EQ(dir_.Read("d.ndx").size(), bytes.size());
    EXPECT_EQ(engine_.IndexTerminate(), 1);
  }
  {  // a free chain that leads into the tree
    std::string bytes = valid;
    ControlFields d = c;
    d.freeList = c.firstLeaf;
    EncodeControl(d, reinterpret_cast<uint8_t*>(bytes.data()));
    IndexHandle* h = open(bytes);
    IndexResult r{1};
    for (int i = 0; i < 400 && r == 1; ++i) r = engine_.IndexInsert(h, "new", 3, i, 1);
    EXPECT_INDEX_FAIL(engine_, r, INDEX_ERROR_DAMAGED, INDEX_SITE_ALLOCATE_BLOCK);
    EXPECT_EQ(engine_.IndexTerminate(), 1);
  }
  {  // an index block on the way down that is a free block
    std::string bytes = valid;
    SetLowerBlock(block(bytes, c.rootBlock), 0);
    IndexHandle* h = open(bytes);
    EXPECT_INDEX_FAIL(engine_, engine_.IndexInsert(h, "a", 1, 1, 1), INDEX_ERROR_DAMAGED, INDEX_SITE_INSERT_INTO_BLOCK);
    EXPECT_INDEX_FAIL(engine_, engine_.IndexDelete(h, "a", 1, 1), INDEX_ERROR_DAMAGED, INDEX_SITE_DELETE_ROOT);
    EXPECT_EQ(engine_.IndexTerminate(), 1);
  }
}

// The check of a change looks where the change reached: damage in the leaf
// it changed (or in its links and bounds) is found there; the same damage
// in a leaf it did not reach only the whole check finds.
TEST_F(CorruptionTest, TheCheckOfAChangeFindsDamageWhereTheChangeReached) {
  const std::string valid = Build();
  const ControlFields c = DecodeControl(reinterpret_cast<const uint8_t*>(valid.data()));
  auto block = [&](std::string& bytes, uint32_t n) {
    return reinterpret_cast<uint8_t*>(bytes.data()) + size_t(n) * kBlockSize;
  };
  std::string copy = valid;
  std::vector<uint32_t> leaves;
  for (uint32_t n = c.firstLeaf; n != 0; n = NextBlock(block(copy, n))) leaves.push_back(n);
  ASSERT_GT(leaves.size(), 10u);
  const uint32_t changed = leaves[leaves.size() / 2], elsewhere = leaves[3];
  struct Damage {
    const char* what;
    int16_t check;
    void (*apply)(uint8_t* leaf);
  };
  const Damage damages[] = {
      {"its last key sorts before its first", INDEX_CHECK_ORDER_IN_BLOCK,
       [](uint8_t* b) { b[KeyOffsetAt(b, EntryCount(b) - 1)] = 1; }},
      {"its first key below the separator above it", INDEX_CHECK_ORDER_ACROSS_BLOCKS,
       [](uint8_t* b) { b[KeyOffsetAt(b, 0)] = 1; }},
      {"its next link leads back to its left neighbour", INDEX_CHECK_LEVEL_CHAIN,
       [](uint8_t* b) { SetNextBlock(b, PrevBlock(b)); }},
  };
  for (const Damage& d : damages) {
    for (const uint32_t damaged : {changed, elsewhere}) {
      SCOPED_TRACE(std::string(d.what) + (damaged == changed ? " (changed)" : " (elsewhere)"));
      std::string bytes = valid;
      d.apply(block(bytes, damaged));
      // The change: the reference of the middle entry of one leaf.
      const uint8_t* b = block(bytes, changed);
      const int middle = EntryCount(b) / 2;
      const std::string key(reinterpret_cast<const char*>(KeyAt(b, middle)), size_t(KeyLengthAt(b, middle)));
      const int32_t ref = DataRefAt(b, middle);
      dir_.Write("d.ndx", bytes);
      ASSERT_EQ(engine_.IndexInit(0, 0), 1);
      IndexHandle* h = engine_.IndexOpen(dir_.Path("d.ndx").c_str(), nullptr);
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(engine_.IndexReplace(h, key.data(), int16_t(key.size()), ref, key.data(),
                                     int16_t(key.size()), ref + 1000, 1),
                1);
      const IndexCheckReport whole = engine_.IndexCheck(h);
      const IndexCheckReport changes = engine_.IndexCheckChanges(h);
      EXPECT_EQ(whole.brokenCheck, d.check) << whole.message;
      EXPECT_EQ(changes.brokenCheck, damaged == changed ? d.check : int16_t(INDEX_CHECK_OK)) << changes.message;
      EXPECT_EQ(engine_.IndexTerminate(), 1);
    }
  }
  // Undamaged, a change passes both.
  dir_.Write("d.ndx", valid);
  ASSERT_EQ(engine_.IndexInit(0, 0), 1);
  IndexHandle* h = engine_.IndexOpen(dir_.Path("d.ndx").c_str(), nullptr);
  ASSERT_EQ(engine_.IndexInsert(h, "zzz", 3, 7, 1), 1);
  EXPECT_TRUE(engine_.IndexCheckChanges(h).ok());
  EXPECT_INDEX_SOUND(engine_, h);
  EXPECT_EQ(engine_.IndexTerminate(), 1);
}

}  // namespace
}  // namespace vnk::test
