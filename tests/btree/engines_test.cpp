// Several engines in one process: each has its own pool, handles and error
// report, and none sees the others' handles; on threads of their own they
// run at the same time.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "index_test_util.h"
#include "model_harness.h"

namespace vnk::test {
namespace {

TEST(EnginesTest, EachKeepsItsOwnPoolHandlesAndErrors) {
  TempDir dir;
  dir.Write("a.ndx", EmptyIndexBytes(512));
  dir.Write("b.ndx", EmptyIndexBytes(1024));
  IndexEngine a, b;
  ASSERT_EQ(a.IndexInit(0, 0), 1);
  ASSERT_EQ(b.IndexInit(8, 1024), 1);  // a pool while the other has one
  EXPECT_EQ(a.IndexBufferCount(), 5);
  EXPECT_EQ(b.IndexBufferCount(), 8);
  IndexHandle* ha = a.IndexOpen(dir.Path("a.ndx").c_str(), nullptr);
  IndexHandle* hb = b.IndexOpen(dir.Path("b.ndx").c_str(), nullptr);
  ASSERT_NE(ha, nullptr);
  ASSERT_NE(hb, nullptr);
  ASSERT_EQ(a.IndexInsert(ha, "alpha", 5, 1, 0), 1);
  ASSERT_EQ(b.IndexInsert(hb, "beta", 4, 2, 0), 1);
  // A handle is valid only with its own engine; the failure is that
  // engine's alone.
  int32_t ref = 0;
  EXPECT_INDEX_FAIL(b, b.IndexFind(ha, "alpha", 5, &ref), INDEX_ERROR_HANDLE_NOT_OPEN,
                    INDEX_SITE_CHECK_HANDLE);
  EXPECT_EQ(b.IndexLastOperation(), INDEX_OP_FIND);
  EXPECT_EQ(a.IndexErrorCode(), INDEX_ERROR_NONE);
  EXPECT_EQ(a.IndexLastOperation(), INDEX_OP_INSERT);
  // The same file for update in two engines: the second is kept out as
  // another program would be.
  EXPECT_EQ(b.IndexOpen(dir.Path("a.ndx").c_str(), nullptr), nullptr);
  EXPECT_EQ(b.IndexErrorCode(), INDEX_ERROR_OPEN);
  // One ends; the other goes on.
  EXPECT_EQ(a.IndexTerminate(), 1);
  EXPECT_EQ(a.IndexBufferCount(), 0);
  EXPECT_EQ(b.IndexFind(hb, "beta", 4, &ref), INDEX_FOUND);
  EXPECT_EQ(ref, 2);
  // Now the file is free for it.
  IndexHandle* again = b.IndexOpen(dir.Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(b.IndexFind(again, "alpha", 5, &ref), INDEX_FOUND);
  EXPECT_EQ(ref, 1);
  EXPECT_EQ(b.IndexTerminate(), 1);
}

TEST(EnginesTest, AnEngineEndedWithOpenHandlesWritesThemAndFreesEverything) {
  TempDir dir;
  dir.Write("a.ndx", EmptyIndexBytes(512));
  {
    IndexEngine engine;
    ASSERT_EQ(engine.IndexInit(0, 0), 1);
    IndexHandle* h = engine.IndexOpen(dir.Path("a.ndx").c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 200; ++i) {
      const std::string key = "key" + std::to_string(1000 + i);
      ASSERT_EQ(engine.IndexInsert(h, key.data(), int16_t(key.size()), i, 0), 1);
    }
  }  // the leak checker watches the rest
  const IndexCheckReport r = IndexCheckFile(dir.Path("a.ndx").c_str(), nullptr);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.entries, 200u);
}

TEST(EnginesTest, AnEngineThatCannotWriteWhenItEndsDropsItsChanges) {
  TempDir dir;
  dir.Write("a.ndx", EmptyIndexBytes(512));
  FailingFileAccess access;
  {
    IndexEngine engine(access);
    ASSERT_EQ(engine.IndexInit(0, 0), 1);
    IndexHandle* h = engine.IndexOpen(dir.Path("a.ndx").c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(engine.IndexInsert(h, "key", 3, 1, 0), 1);
    access.Arm(FailingFileAccess::Kind::kWrite, 1, true);
  }
  EXPECT_TRUE(access.fired());
  // The new block reached the file as zeros when it was allocated; the
  // entry and the new control block did not.
  EXPECT_EQ(dir.Read("a.ndx"), EmptyIndexBytes(512) + std::string(512, '\0'));
}

TEST(EnginesTest, ModelRunsOnThreadsAtOnceAgreeEach) {
  TempDir dir;
  constexpr int kThreads = 4;
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ModelRun run;
      run.seed = 100 + uint32_t(i);
      run.blockSize = i % 2 == 0 ? 64 : 128;
      run.distinctKeys = 50 + 40 * i;
      run.operations = 1500;
      run.checkEvery = 4;
      run.path = dir.Path("model" + std::to_string(i) + ".ndx");
      errors[size_t(i)] = RunModel(run);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(errors[size_t(i)], "") << "thread " << i;
}

}  // namespace
}  // namespace vnk::test
