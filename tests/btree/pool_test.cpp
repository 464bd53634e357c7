// The buffer pool and the operations that size it.
#include <gtest/gtest.h>

#include "btree/format.h"
#include "btree/pool.h"
#include "index_test_util.h"

namespace vnk::test {
namespace {

using namespace btree;

TEST(PoolSizeTest, InitDefaultsAndLimits) {
  IndexEngine engine;
  // A count of 0 gives the default of 5, while 2 and 3 lie below the minimum and are raised to 4.
  // A block size of 0 or 20 becomes 512.
  struct Case {
    int16_t buffers, blockSize, wantBuffers, wantBlockSize;
  } cases[] = {{0, 0, 5, 512}, {2, 20, 4, 512}, {8, 1024, 8, 1024}, {3, 0, 4, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buffers << " buffers of " << c.blockSize);
    ASSERT_EQ(engine.IndexInit(c.buffers, c.blockSize), 1);
    EXPECT_EQ(engine.IndexBufferCount(), c.wantBuffers);
    // The query records itself as the last operation, so this check has to come before the next
    // query.
    EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_BUFFER_COUNT);
    EXPECT_EQ(engine.IndexBlockSize(), c.wantBlockSize);
    EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_BLOCK_SIZE);
    // One engine serves every case, since a second init is refused until the pool has been
    // terminated.
    EXPECT_EQ(engine.IndexTerminate(), 1);
    EXPECT_EQ(engine.IndexBufferCount(), 0);
    EXPECT_EQ(engine.IndexBlockSize(), 0);
  }
}

TEST(PoolSizeTest, SecondInitFailsAndKeepsThePool) {
  IndexEngine engine;
  ASSERT_EQ(engine.IndexInit(6, 0), 1);
  EXPECT_INDEX_FAIL(engine, engine.IndexInit(9, 1024), INDEX_ERROR_POOL_EXISTS, INDEX_SITE_POOL_SIZE);
  EXPECT_EQ(engine.IndexBufferCount(), 6);
  EXPECT_EQ(engine.IndexBlockSize(), 512);
  EXPECT_EQ(engine.IndexTerminate(), 1);
}

TEST(PoolSizeTest, AddAndRemoveBuffers) {
  IndexEngine engine;
  EXPECT_EQ(engine.IndexAddBuffers(3), 0);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_NO_POOL);
  EXPECT_EQ(engine.IndexErrorSite(), INDEX_SITE_POOL_SIZE);
  EXPECT_EQ(engine.IndexRemoveBuffers(3), 0);
  EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_REMOVE_BUFFERS);
  ASSERT_EQ(engine.IndexInit(0, 0), 1);
  // Init with 0 gave 5 buffers, so a request to drop 10 takes just one. At 4 nothing more can go
  // and the result is 0; adding 3 then makes 7.
  EXPECT_EQ(engine.IndexRemoveBuffers(10), 1);  // at least 4 remain
  EXPECT_EQ(engine.IndexBufferCount(), 4);
  EXPECT_EQ(engine.IndexRemoveBuffers(1), 0);
  EXPECT_EQ(engine.IndexAddBuffers(3), 3);
  EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_ADD_BUFFERS);
  EXPECT_EQ(engine.IndexBufferCount(), 7);
  EXPECT_EQ(engine.IndexTerminate(), 1);
}

TEST(TerminateTest, WithoutInit) {
  IndexEngine engine;
  EXPECT_INDEX_FAIL(engine, engine.IndexTerminate(), INDEX_ERROR_NO_POOL, INDEX_SITE_TERMINATE);
  EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_TERMINATE);
  EXPECT_EQ(engine.IndexOpen("x", nullptr), nullptr);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_NO_POOL);
  EXPECT_EQ(engine.IndexErrorSite(), INDEX_SITE_OPEN);
}

// The pool on its own, over a file of four 64-byte blocks.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blocks 1 to 3 carry their own digit at offset 20, so '1' is at byte 84, '2' at 148 and '3'
    // at 212. That byte tells a test which block it got.
    std::string bytes(4 * 64, '\0');
    bytes[0] = 64;
    for (int n = 1; n < 4; ++n) bytes[size_t(n * 64 + 20)] = char('0' + n);
    dir_.Write("p.ndx", bytes);
    // With just two buffers, fewer than the engine's minimum of 4, a third block is enough to
    // force reuse or run the pool dry.
    pool_ = BlockPool::Create(64, 2);
    ASSERT_NE(pool_, nullptr);
    file_ = pool_->AttachFile(dir_.Path("p.ndx").c_str(), access_, IndexFileMode::kUpdate);
    ASSERT_NE(file_, nullptr);
  }
  // The detach must return 1, so a test that leaves a block pinned fails here unless it detached
  // the file itself and cleared file_.
  void TearDown() override {
    if (file_ != nullptr) {
      EXPECT_EQ(pool_->DetachFile(file_), 1);
    }
    EXPECT_EQ(BlockPool::Free(pool_), 1);
  }
  TempDir dir_;
  PosixIndexFileAccess access_;
  BlockPool* pool_ = nullptr;
  PoolFile* file_ = nullptr;
};

TEST_F(PoolTest, PinnedBuffersAreNeverReused) {
  uint8_t* a = pool_->GetBlock(file_, 1);
  uint8_t* b = pool_->GetBlock(file_, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a[20], '1');
  EXPECT_EQ(pool_->GetBlock(file_, 3), nullptr);
  EXPECT_EQ(pool_->error(), POOL_ERROR_NO_BUFFER);
  // The second hold on block 1 counts separately: three successful gets need three releases,
  // although two of them returned the same pointer.
  uint8_t* again = pool_->GetBlock(file_, 1);  // held already: no buffer needed
  EXPECT_EQ(again, a);
  EXPECT_EQ(pool_->ReleaseUnchanged(file_, again), 1);
  EXPECT_EQ(pool_->ReleaseUnchanged(file_, a), 1);
  EXPECT_EQ(pool_->ReleaseUnchanged(file_, b), 1);
}

TEST_F(PoolTest, DirtyBlockIsWrittenBeforeItsBufferIsReused) {
  uint8_t* a = pool_->GetBlock(file_, 1);
  a[21] = 'x';
  ASSERT_EQ(pool_->ReleaseBlock(file_, a, 0), 1);
  EXPECT_EQ(dir_.Read("p.ndx")[64 + 21], '\0');  // lazily
  // Blocks 2 and 3 need both buffers, so block 1 must leave memory. Had its change been dropped,
  // the next get would find '\0' at offset 21.
  for (uint32_t n : {2u, 3u}) ASSERT_EQ(pool_->ReleaseUnchanged(file_, pool_->GetBlock(file_, n)), 1);
  // The buffer went to block 3: block 1 was written to the file's access,
  // which hands it to the file at the next sync.
  uint8_t* back = pool_->GetBlock(file_, 1);
  EXPECT_EQ(back[21], 'x');
  EXPECT_EQ(pool_->ReleaseUnchanged(file_, back), 1);
  ASSERT_EQ(pool_->FlushFile(file_), 1);
  EXPECT_EQ(dir_.Read("p.ndx")[64 + 21], 'x');
}

TEST_F(PoolTest, DetachWithAPinnedBlockStillClosesTheFile) {
  uint8_t* a = pool_->GetBlock(file_, 1);
  ASSERT_NE(a, nullptr);
  // The result is -1 for the block still held, yet the file is detached, as the refused get below
  // shows. Clearing file_ keeps TearDown from detaching it twice.
  EXPECT_EQ(pool_->DetachFile(file_), -1);
  EXPECT_EQ(pool_->error(), POOL_ERROR_PINNED);
  EXPECT_EQ(pool_->GetBlock(file_, 1), nullptr);
  EXPECT_EQ(pool_->error(), POOL_ERROR_NOT_ATTACHED);
  file_ = nullptr;
}

TEST_F(PoolTest, AttachRefusesLargerBlocks) {
  dir_.Write("big.ndx", EmptyIndexBytes(1024));
  EXPECT_EQ(pool_->AttachFile(dir_.Path("big.ndx").c_str(), access_, IndexFileMode::kUpdate), nullptr);
  EXPECT_EQ(pool_->error(), POOL_ERROR_BLOCK_SIZE);
}

TEST_F(PoolTest, NewBlockIsZeroAndAppendedOnlyWhenWritten) {
  // The file ends after block 3, at 4 * 64 = 256 bytes; block 4 takes it to 320 and block 5 to
  // 384.
  uint8_t* n = pool_->NewBlock(file_, 4);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n[20], 0);
  EXPECT_EQ(dir_.Read("p.ndx").size(), 256u);
  ASSERT_EQ(pool_->ReleaseBlock(file_, n, RELEASE_WRITE_NOW), 1);
  EXPECT_EQ(dir_.Read("p.ndx").size(), 320u);
  // Written through to the access only: the file grows at the next flush,
  // and meanwhile the block reads back from the access.
  n = pool_->NewBlock(file_, 5);
  ASSERT_NE(n, nullptr);
  n[20] = '5';
  ASSERT_EQ(pool_->ReleaseBlock(file_, n, RELEASE_WRITE_THROUGH), 1);
  EXPECT_EQ(dir_.Read("p.ndx").size(), 320u);
  // Both buffers go to other blocks first, so block 5 has to come back through the access and not
  // from a buffer still holding it.
  for (uint32_t b : {1u, 2u}) ASSERT_EQ(pool_->ReleaseUnchanged(file_, pool_->GetBlock(file_, b)), 1);
  uint8_t* back = pool_->GetBlock(file_, 5);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[20], '5');
  EXPECT_EQ(pool_->ReleaseUnchanged(file_, back), 1);
  ASSERT_EQ(pool_->FlushFile(file_), 1);
  EXPECT_EQ(dir_.Read("p.ndx").size(), 384u);
  EXPECT_EQ(dir_.Read("p.ndx")[5 * 64 + 20], '5');
}

}  // namespace
}  // namespace vnk::test
