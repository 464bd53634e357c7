// How files are opened: read-only handles that refuse every change, handles
// that changed nothing and write nothing, one file under several paths, and
// the locks of other programs.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "index_test_util.h"
#include "support/lock_holder.h"

namespace vnk::test {
namespace {

// The bytes and the last-write time of a file, to the nanosecond.
std::string Stamp(const std::string& path, const std::string& bytes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " + bytes;
}

class OpenModeTest : public IndexTest {
 protected:
  // An index of 300 keys in several levels, with a last-write time long ago.
  void Fill(const std::string& name) {
    IndexHandle* h = Create(name);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(Insert(h, "key" + std::to_string(1000 + i), i), 1);
    ASSERT_EQ(engine_.IndexClose(h), 1);
    dir_.SetTime(name, 2001, 2, 3, 4, 5);
  }
  std::string StampOf(const std::string& name) const { return Stamp(Path(name), FileBytes(name)); }
};

TEST_F(OpenModeTest, AHandleThatChangedNothingWritesNothing) {
  Fill("a.ndx");
  const std::string before = StampOf("a.ndx");
  for (IndexOpenMode mode : {INDEX_OPEN_UPDATE, INDEX_OPEN_READ_ONLY}) {
    IndexHandle* h = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, mode);
    ASSERT_NE(h, nullptr);
    int32_t ref = 0;
    EXPECT_EQ(Find(h, "key1150", &ref), INDEX_FOUND);
    EXPECT_EQ(engine_.IndexNext(h, &ref), 1);
    EXPECT_EQ(KeyAt(h), "key1151");
    EXPECT_EQ(engine_.IndexFlush(h), 1);
    EXPECT_EQ(StampOf("a.ndx"), before) << mode;
    EXPECT_EQ(engine_.IndexClose(h), 1);
    EXPECT_EQ(StampOf("a.ndx"), before) << mode;
  }
  // A handle left open at IndexTerminate writes nothing either.
  EXPECT_NE(Open("a.ndx"), nullptr);
  ASSERT_EQ(engine_.IndexTerminate(), 1);
  EXPECT_EQ(StampOf("a.ndx"), before);
  ASSERT_EQ(engine_.IndexInit(0, 0), 1);
  // A change is written, block 0 with it.
  IndexHandle* h = Open("a.ndx");
  ASSERT_EQ(Insert(h, "new", 1), 1);
  ASSERT_EQ(engine_.IndexClose(h), 1);
  EXPECT_NE(StampOf("a.ndx"), before);
  EXPECT_TRUE(IndexCheckFile(Path("a.ndx").c_str(), nullptr).ok());
}

TEST_F(OpenModeTest, AReadOnlyHandleRefusesEveryChange) {
  Fill("a.ndx");
  const std::string before = StampOf("a.ndx");
  IndexHandle* r = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(r, nullptr);
  EXPECT_INDEX_FAIL(engine_, Insert(r, "new", 1), INDEX_ERROR_READ_ONLY, INDEX_SITE_CHECK_HANDLE);
  EXPECT_INDEX_FAIL(engine_, Delete(r, "key1000", 0), INDEX_ERROR_READ_ONLY, INDEX_SITE_CHECK_HANDLE);
  EXPECT_INDEX_FAIL(engine_, engine_.IndexReplace(r, "key1000", 7, 0, "key1000", 7, 5, 1), INDEX_ERROR_READ_ONLY,
                    INDEX_SITE_CHECK_HANDLE);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_REPLACE);
  // The file is not opened for update while it is open read-only here.
  EXPECT_EQ(Open("a.ndx"), nullptr);
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_READ_ONLY);
  EXPECT_EQ(engine_.IndexErrorSite(), INDEX_SITE_OPEN);
  IndexHandle* second = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(Walk(second).size(), 300u);
  EXPECT_EQ(engine_.IndexClose(second), 1);
  EXPECT_EQ(engine_.IndexClose(r), 1);
  EXPECT_EQ(StampOf("a.ndx"), before);

  // Read-only beside update handles: it reads what they wrote, and changes nothing.
  IndexHandle* w = Open("a.ndx");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Insert(w, "key0999", 99), 1);
  r = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(r, nullptr);
  int32_t ref = 0;
  EXPECT_EQ(Find(r, "key0999", &ref), INDEX_FOUND);
  EXPECT_EQ(ref, 99);
  EXPECT_INDEX_FAIL(engine_, Insert(r, "other", 1), INDEX_ERROR_READ_ONLY, INDEX_SITE_CHECK_HANDLE);
  EXPECT_EQ(engine_.IndexClose(r), 1);
  EXPECT_EQ(engine_.IndexClose(w), 1);
}

TEST_F(OpenModeTest, ADiscardedHandleWritesNothingMoreAndLetsTheFileGo) {
  Fill("a.ndx");
  const std::string before = StampOf("a.ndx");
  // A pool large enough to hold every changed block.
  ASSERT_EQ(engine_.IndexTerminate(), 1);
  ASSERT_EQ(engine_.IndexInit(64, 0), 1);
  IndexHandle* h = Open("a.ndx");
  ASSERT_NE(h, nullptr);
  // While a second handle is open on the file, nothing may be dropped under it.
  IndexHandle* other = Open("a.ndx");
  ASSERT_NE(other, nullptr);
  EXPECT_INDEX_FAIL(engine_, engine_.IndexDiscard(h), INDEX_ERROR_SHARED, INDEX_SITE_CLOSE_HANDLE);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_DISCARD);
  ASSERT_EQ(engine_.IndexClose(other), 1);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Delete(h, "key" + std::to_string(1100 + i), 100 + i), 1);
  EXPECT_EQ(Walk(h).size(), 260u);
  // Nothing was written yet: the file stays as it was.
  ASSERT_EQ(engine_.IndexDiscard(h), 1);
  EXPECT_EQ(StampOf("a.ndx"), before);
  EXPECT_INDEX_FAIL(engine_, engine_.IndexDiscard(h), INDEX_ERROR_HANDLE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  // The lock is gone and nothing of the dropped changes comes back.
  IndexHandle* again = Open("a.ndx");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Walk(again).size(), 300u);
  EXPECT_EQ(engine_.IndexClose(again), 1);
  EXPECT_EQ(StampOf("a.ndx"), before);
}

TEST_F(OpenModeTest, OneFileUnderAnotherPathIsTheSameFile) {
  Fill("a.ndx");
  dir_.MakeDir("sub");
  ASSERT_EQ(symlink(Path("a.ndx").c_str(), Path("sub/b.ndx").c_str()), 0);
  // Without sharing, the second open would meet the first one's lock.
  IndexHandle* first = Open("a.ndx");
  ASSERT_NE(first, nullptr);
  for (const std::string& path : {Path("sub/b.ndx"), Path("") + "//a.ndx", Path("sub/../a.ndx")}) {
    IndexHandle* h = engine_.IndexOpen(path.c_str(), nullptr);
    ASSERT_NE(h, nullptr) << path;
    ASSERT_EQ(Insert(h, "via " + path, 7), 1) << path;
    int32_t ref = 0;
    EXPECT_EQ(Find(first, "via " + path, &ref), INDEX_FOUND) << path;
    EXPECT_EQ(engine_.IndexClose(h), 1);
  }
  EXPECT_EQ(engine_.IndexClose(first), 1);
  const IndexCheckReport report = IndexCheckFile(Path("a.ndx").c_str(), nullptr);
  EXPECT_TRUE(report.ok()) << report.message;
  EXPECT_EQ(report.entries, 303u);
}

TEST_F(OpenModeTest, AHandleLikeAnotherSharesItsFileModeAndOrder) {
  Fill("a.ndx");
  const std::string before = StampOf("a.ndx");
  IndexHandle* reader = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(reader, nullptr);
  IndexHandle* like = engine_.IndexOpenLike(reader);
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_OPEN);
  // A cursor of its own, on the same file, read-only too.
  int32_t ref = 0;
  ASSERT_EQ(Find(reader, "KEY1100", &ref), INDEX_FOUND);  // the order folds letters
  EXPECT_EQ(engine_.IndexNext(like, &ref), 1);
  EXPECT_EQ(KeyAt(like), "key1000");
  EXPECT_EQ(KeyAt(reader), "key1100");
  EXPECT_INDEX_FAIL(engine_, Insert(like, "new", 1), INDEX_ERROR_READ_ONLY, INDEX_SITE_CHECK_HANDLE);
  // The file stays open for the one left, and nothing is written.
  EXPECT_EQ(engine_.IndexClose(reader), 1);
  EXPECT_EQ(Find(like, "key1299", &ref), INDEX_FOUND);
  EXPECT_EQ(engine_.IndexClose(like), 1);
  EXPECT_EQ(StampOf("a.ndx"), before);
  // Only a handle open in this engine has a like.
  const IndexOpenResult closed = engine_.IndexOpenLike(like);
  EXPECT_EQ(closed.handle, nullptr);
  EXPECT_EQ(closed.code, INDEX_ERROR_HANDLE_NOT_OPEN);
  EXPECT_EQ(closed.site, INDEX_SITE_CHECK_HANDLE);
}

using test::LockHolder;

TEST_F(OpenModeTest, OtherProgramsLocks) {
  Fill("a.ndx");
  struct Case {
    int lock;
    bool readOnlyOpens, updateOpens;
  } cases[] = {{LOCK_SH, true, false}, {LOCK_EX, false, false}};
  for (const Case& c : cases) {
    LockHolder other(Path("a.ndx"), c.lock);
    ASSERT_TRUE(other.locked());
    IndexHandle* r = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
    EXPECT_EQ(r != nullptr, c.readOnlyOpens) << c.lock;
    if (r != nullptr) {
      EXPECT_EQ(engine_.IndexClose(r), 1);
    } else {
      EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_OPEN);
    }
    IndexHandle* w = Open("a.ndx");
    EXPECT_EQ(w != nullptr, c.updateOpens) << c.lock;
    EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_OPEN);
  }
  // While we read, another reader may read too, and a writer may not write.
  IndexHandle* r = engine_.IndexOpen(Path("a.ndx").c_str(), nullptr, INDEX_OPEN_READ_ONLY);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(LockHolder(Path("a.ndx"), LOCK_SH).locked());
  EXPECT_FALSE(LockHolder(Path("a.ndx"), LOCK_EX).locked());
  EXPECT_EQ(engine_.IndexClose(r), 1);
}

}  // namespace
}  // namespace vnk::test
