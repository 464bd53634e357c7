// The engine over the platform file system: updates and their faults, what
// a read-only open reads and refuses, one file under several spellings.
#include "nodelist/index_file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include <string>

#include "btree/btree.h"
#include "btree/checker.h"
#include "btree/error_codes.h"
#include "nodelist/nodelist_writer.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::FsOp;

// An engine over the platform access, for one test.
class IndexFileAccessTest : public test::PlatformTest {
 protected:
  IndexFileAccessTest() {
    EXPECT_EQ(engine.IndexInit(0, 0), INDEX_OK);
    EXPECT_TRUE(test::WriteEmptyIndex(dir.Path("a.ndx")));
  }
  ~IndexFileAccessTest() override { EXPECT_EQ(engine.IndexTerminate(), INDEX_OK); }
  std::string A() const { return dir.Path("a.ndx"); }
  IndexResult Insert(IndexHandle* h, int i) {
    const std::string key = "key" + std::to_string(1000 + i);
    return engine.IndexInsert(h, key.data(), int16_t(key.size()), i, 0);
  }

  PlatformIndexFileAccess access{fs};
  IndexEngine engine{access};
};

TEST_F(IndexFileAccessTest, UpdatesGoThroughThePlatformFileSystemWithItsFaults) {
  IndexHandle* h = engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_UPDATE);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Insert(h, i), INDEX_OK) << i;
  fs.Fail(FsOp::kWrite, "a.ndx");
  const int writes = fs.Calls(FsOp::kWrite);
  EXPECT_EQ(engine.IndexClose(h), INDEX_FAIL);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_FLUSH);
  EXPECT_EQ(engine.IndexErrorSite(), INDEX_SITE_FLUSH);
  EXPECT_GT(fs.Calls(FsOp::kWrite), writes);
  fs.Clear();
  EXPECT_EQ(engine.IndexClose(h), INDEX_OK);  // the handle stayed open; now everything is written
  const IndexCheckReport report = IndexCheckFile(A().c_str(), nullptr);
  EXPECT_TRUE(report.ok()) << report.message;
  EXPECT_EQ(report.entries, 200u);

  // A failing read of the block size, a failing open: the open fails.
  fs.Fail(FsOp::kRead, "a.ndx");
  EXPECT_EQ(engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_UPDATE), nullptr);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_OPEN);  // the block size at the start of the file
  fs.Clear();
  fs.Fail(FsOp::kOpenWrite, "a.ndx");
  EXPECT_EQ(engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_UPDATE), nullptr);
  EXPECT_EQ(access.LastOpenResult(), LockedOpenResult::kFailed);
  fs.Clear();
  ASSERT_EQ(unlink(A().c_str()), 0);
  EXPECT_EQ(engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_READ_ONLY), nullptr);
  EXPECT_EQ(access.LastOpenResult(), LockedOpenResult::kMissing);
}

TEST_F(IndexFileAccessTest, AReadOnlyOpenReadsTheFileOnceAndRefusesEveryChange) {
  IndexHandle* w = engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_UPDATE);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Insert(w, i), INDEX_OK);
  ASSERT_EQ(engine.IndexClose(w), INDEX_OK);
  dir.SetTime("a.ndx", 2001, 2, 3, 4, 5);
  const std::string bytes = dir.Read("a.ndx");
  struct stat before;
  ASSERT_EQ(stat(A().c_str(), &before), 0);

  IndexHandle* r = engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(access.SnapshotsRead(), 1u);
  EXPECT_TRUE(access.LastSnapshot().described);
  EXPECT_EQ(access.LastSnapshot().file.size, bytes.size());
  EXPECT_EQ(access.LastSnapshot().file.lastWriteNanoseconds,
            int64_t(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec);
  // Reads are served from what was read: the file is not opened again.
  const int opens = fs.Calls(FsOp::kOpenRead), reads = fs.Calls(FsOp::kRead);
  int32_t ref = 0;
  EXPECT_EQ(engine.IndexFind(r, "key1017", 7, &ref), INDEX_FOUND);
  EXPECT_EQ(ref, 17);
  EXPECT_EQ(fs.Calls(FsOp::kOpenRead), opens);
  EXPECT_EQ(fs.Calls(FsOp::kRead), reads);

  EXPECT_EQ(engine.IndexInsert(r, "new", 3, 1, 1), INDEX_FAIL);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_READ_ONLY);
  EXPECT_EQ(engine.IndexErrorSite(), INDEX_SITE_CHECK_HANDLE);
  EXPECT_EQ(engine.IndexDelete(r, "key1017", 7, 17), INDEX_FAIL);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_READ_ONLY);
  EXPECT_EQ(engine.IndexReplace(r, "key1017", 7, 17, "key1017", 7, 18, 1), INDEX_FAIL);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_READ_ONLY);
  // A file open read-only here is not opened for update meanwhile.
  EXPECT_EQ(engine.IndexOpen(A().c_str(), nullptr, INDEX_OPEN_UPDATE), nullptr);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_READ_ONLY);
  EXPECT_EQ(engine.IndexErrorSite(), INDEX_SITE_OPEN);
  EXPECT_EQ(engine.IndexFlush(r), INDEX_OK);
  EXPECT_EQ(engine.IndexClose(r), INDEX_OK);

  struct stat after;
  ASSERT_EQ(stat(A().c_str(), &after), 0);
  EXPECT_EQ(dir.Read("a.ndx"), bytes);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

TEST_F(IndexFileAccessTest, OneFileUnderSeveralSpellingsIsOpenOnce) {
  dir.MakeDir("sub");
  ASSERT_EQ(symlink(A().c_str(), dir.Path("sub/link.ndx").c_str()), 0);
  const std::string spellings[] = {A(), dir.path() + "//a.ndx", dir.path() + "/./a.ndx",
                                   dir.Path("sub/../a.ndx"), dir.Path("sub/link.ndx")};
  // For update: each open shares the first one's file and its lock (no
  // conflict with ourselves), and sees what the others wrote.
  std::vector<IndexHandle*> handles;
  for (const std::string& path : spellings) {
    handles.push_back(engine.IndexOpen(path.c_str(), nullptr, INDEX_OPEN_UPDATE));
    ASSERT_NE(handles.back(), nullptr) << path;
    ASSERT_EQ(Insert(handles.back(), int(handles.size())), INDEX_OK) << path;
  }
  int32_t ref = 0;
  EXPECT_EQ(engine.IndexFind(handles.front(), "key1005", 7, &ref), INDEX_FOUND);
  EXPECT_EQ(ref, 5);
  // A read-only handle on a file open for update reads what was written.
  IndexHandle* reader = engine.IndexOpen(dir.Path("sub/link.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(engine.IndexFind(reader, "key1003", 7, &ref), INDEX_FOUND);
  EXPECT_EQ(access.SnapshotsRead(), 0u);
  EXPECT_EQ(engine.IndexInsert(reader, "x", 1, 1, 1), INDEX_FAIL);
  EXPECT_EQ(engine.IndexErrorCode(), INDEX_ERROR_READ_ONLY);
  EXPECT_EQ(engine.IndexClose(reader), INDEX_OK);
  for (IndexHandle* h : handles) EXPECT_EQ(engine.IndexClose(h), INDEX_OK);
  const IndexCheckReport report = IndexCheckFile(A().c_str(), nullptr);
  EXPECT_TRUE(report.ok()) << report.message;
  EXPECT_EQ(report.entries, 5u);

  // Read-only: one read of the file serves every spelling.
  for (const std::string& path : spellings)
    handles.push_back(engine.IndexOpen(path.c_str(), nullptr, INDEX_OPEN_READ_ONLY));
  for (size_t i = 5; i < handles.size(); ++i) EXPECT_NE(handles[i], nullptr);
  EXPECT_EQ(access.SnapshotsRead(), 1u);
  for (size_t i = 5; i < handles.size(); ++i) EXPECT_EQ(engine.IndexClose(handles[i]), INDEX_OK);
}

}  // namespace
}  // namespace vnk
