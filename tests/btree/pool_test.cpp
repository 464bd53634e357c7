// The buffer pool and the operations that size it.
#include <gtest/gtest.h>

#include "btree/format.h"
#include "btree/pool.h"
#include "index_test_util.h"

namespace vnk::test {
namespace {

using namespace btree;

// A buffer count of 0 selects the default of 5, while 2 and 3 are raised to the minimum of 4. A
// block size of 0 or the too small 20 becomes 512, and 1024 is taken as given.
TEST(PoolSizeTest, InitDefaultsAndLimits) {
  struct Case {
    int16_t buffers, blockSize, wantBuffers, wantBlockSize;
  } cases[] = {{0, 0, 5, 512}, {2, 20, 4, 512}, {8, 1024, 8, 1024}, {3, 0, 4, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buffers << " buffers of " << c.blockSize);
    ASSERT_EQ(IndexInit(c.buffers, c.blockSize), 1);
    EXPECT_EQ(IndexBufferCount(), c.wantBuffers);
    // The size queries record themselves as the last operation too, so this has to be checked
    // before the next call.
    EXPECT_EQ(IndexLastOperation, INDEX_OP_BUFFER_COUNT);
    EXPECT_EQ(IndexBlockSize(), c.wantBlockSize);
    EXPECT_EQ(IndexLastOperation, INDEX_OP_BLOCK_SIZE);
    EXPECT_EQ(IndexTerminate(), 1);
    EXPECT_EQ(IndexBufferCount(), 0);
    EXPECT_EQ(IndexBlockSize(), 0);
  }
}

// The refused call asks for other sizes than the first, so a pool that had been resized or
// replaced would show in the two queries.
TEST(PoolSizeTest, SecondInitFailsAndKeepsThePool) {
  ASSERT_EQ(IndexInit(6, 0), 1);
  EXPECT_INDEX_FAIL(IndexInit(9, 1024), INDEX_ERROR_POOL_EXISTS, INDEX_SITE_POOL_SIZE);
  EXPECT_EQ(IndexBufferCount(), 6);
  EXPECT_EQ(IndexBlockSize(), 512);
  EXPECT_EQ(IndexTerminate(), 1);
}

TEST(PoolSizeTest, AddAndRemoveBuffers) {
  EXPECT_EQ(IndexAddBuffers(3), 0);
  EXPECT_EQ(IndexErrorCode, INDEX_ERROR_NO_POOL);
  EXPECT_EQ(IndexErrorSite, INDEX_SITE_POOL_SIZE);
  EXPECT_EQ(IndexRemoveBuffers(3), 0);
  EXPECT_EQ(IndexLastOperation, INDEX_OP_REMOVE_BUFFERS);
  ASSERT_EQ(IndexInit(0, 0), 1);
  // The return value is the number removed, not the number asked for: from 5 buffers only 1 can go
  // before the minimum of 4 is reached, so the next removal returns 0. Adding 3 then gives 7.
  EXPECT_EQ(IndexRemoveBuffers(10), 1);  // at least 4 remain
  EXPECT_EQ(IndexBufferCount(), 4);
  EXPECT_EQ(IndexRemoveBuffers(1), 0);
  EXPECT_EQ(IndexAddBuffers(3), 3);
  EXPECT_EQ(IndexLastOperation, INDEX_OP_ADD_BUFFERS);
  EXPECT_EQ(IndexBufferCount(), 7);
  EXPECT_EQ(IndexTerminate(), 1);
}

TEST(TerminateTest, WithoutInit) {
  EXPECT_INDEX_FAIL(IndexTerminate(), INDEX_ERROR_NO_POOL, INDEX_SITE_TERMINATE);
  EXPECT_EQ(IndexLastOperation, INDEX_OP_TERMINATE);
  EXPECT_EQ(IndexOpen("x", nullptr), nullptr);
  EXPECT_EQ(IndexErrorCode, INDEX_ERROR_NO_POOL);
  EXPECT_EQ(IndexErrorSite, INDEX_SITE_OPEN);
}

// The pool on its own, over a file of four 64-byte blocks.
class PoolTest : public ::testing::Test {
 protected:
  // Byte 0 is set to 64, the block size used here. Blocks 1 to 3 carry their own digit at offset
  // 20, so block 1 has '1' at file byte 84 and a test can tell which block it was given.
  void SetUp() override {
    std::string bytes(4 * 64, '\0');
    bytes[0] = 64;
    for (int n = 1; n < 4; ++n) bytes[size_t(n * 64 + 20)] = char('0' + n);
    dir_.Write("p.ndx", bytes);
    // Two buffers are the fewest that let one block stay pinned while another moves, and a third
    // block already forces a reuse or a refusal.
    pool_ = CreatePool(64, 2);
    ASSERT_NE(pool_, nullptr);
    file_ = AttachFile(dir_.Path("p.ndx").c_str(), pool_, IndexFileMode::kUpdate);
    ASSERT_NE(file_, nullptr);
  }
  // A test that detaches the file itself must set file_ to null, or it would be detached twice.
  // The pool goes last because the file is attached to it.
  void TearDown() override {
    if (file_ != nullptr) {
      EXPECT_EQ(DetachFile(file_), 1);
    }
    EXPECT_EQ(FreePool(pool_), 1);
  }
  TempDir dir_;
  BlockPool* pool_ = nullptr;
  PoolFile* file_ = nullptr;
};

// Blocks 1 and 2 pin both buffers, so block 3 finds none. The second get of block 1 returns the
// same address but counts as a pin of its own, which is why three releases follow.
TEST_F(PoolTest, PinnedBuffersAreNeverReused) {
  uint8_t* a = GetBlock(file_, 1);
  uint8_t* b = GetBlock(file_, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a[20], '1');
  EXPECT_EQ(GetBlock(file_, 3), nullptr);
  EXPECT_EQ(PoolError, POOL_ERROR_NO_BUFFER);
  uint8_t* again = GetBlock(file_, 1);  // held already: no buffer needed
  EXPECT_EQ(again, a);
  EXPECT_EQ(ReleaseUnchanged(file_, again), 1);
  EXPECT_EQ(ReleaseUnchanged(file_, a), 1);
  EXPECT_EQ(ReleaseUnchanged(file_, b), 1);
}

TEST_F(PoolTest, DirtyBlockIsWrittenBeforeItsBufferIsReused) {
  uint8_t* a = GetBlock(file_, 1);
  a[21] = 'x';
  // The last argument 0 leaves the write for later; NewBlockIsZeroAndAppendedOnlyWhenWritten
  // passes 1 and sees the file grow at once.
  ASSERT_EQ(ReleaseBlock(file_, a, 0), 1);
  EXPECT_EQ(dir_.Read("p.ndx")[64 + 21], '\0');  // lazily
  for (uint32_t n : {2u, 3u}) ASSERT_EQ(ReleaseUnchanged(file_, GetBlock(file_, n)), 1);
  // The buffer went to block 3: block 1 was written to the file's access,
  // which hands it to the file at the next sync.
  uint8_t* back = GetBlock(file_, 1);
  EXPECT_EQ(back[21], 'x');
  EXPECT_EQ(ReleaseUnchanged(file_, back), 1);
  ASSERT_EQ(FlushFile(file_), 1);
  EXPECT_EQ(dir_.Read("p.ndx")[64 + 21], 'x');
}

// The result is -1 because block 1 is still pinned, yet the file is detached all the same: the
// next get fails as not attached.
TEST_F(PoolTest, DetachWithAPinnedBlockStillClosesTheFile) {
  uint8_t* a = GetBlock(file_, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(DetachFile(file_), -1);
  EXPECT_EQ(PoolError, POOL_ERROR_PINNED);
  EXPECT_EQ(GetBlock(file_, 1), nullptr);
  EXPECT_EQ(PoolError, POOL_ERROR_NOT_ATTACHED);
  file_ = nullptr;
}

TEST_F(PoolTest, AttachRefusesLargerBlocks) {
  dir_.Write("big.ndx", EmptyIndexBytes(1024));
  EXPECT_EQ(AttachFile(dir_.Path("big.ndx").c_str(), pool_, IndexFileMode::kUpdate), nullptr);
  EXPECT_EQ(PoolError, POOL_ERROR_BLOCK_SIZE);
}

TEST_F(PoolTest, NewBlockIsZeroAndAppendedOnlyWhenWritten) {
  // The file holds blocks 0 to 3, so 4 is the first number past its end. Releasing it takes the
  // size from 4 * 64 = 256 to 5 * 64 = 320 bytes.
  uint8_t* n = NewBlock(file_, 4);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n[20], 0);
  EXPECT_EQ(dir_.Read("p.ndx").size(), 256u);
  ASSERT_EQ(ReleaseBlock(file_, n, 1), 1);
  EXPECT_EQ(dir_.Read("p.ndx").size(), 320u);
}

}  // namespace
}  // namespace vnk::test
