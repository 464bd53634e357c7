/*
 * Exercises the per-node flag file through BusyFlag: Take creates it, Release or the destructor
 * removes it, and the tests then look at the directory to see what is left on disk. Plain runs use
 * real files in a temporary directory, while FaultyFileSystem makes a chosen operation fail for
 * the error paths. A refused Take leaves held() false and adds no file.
 */
#include "outbound/busy_flag.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace vnk {
namespace {

using test::FaultyFileSystem;
using test::FsOp;
using test::TempDir;

std::string OurFlag() { return std::to_string(CurrentProcessId()) + "\n"; }

TEST(BusyFlagTest, TheFlagIsTheMailersNameHoldsOurIdAndGoesWithTheGuard) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00FA0007.flo", "list\r\n");
  {
    BusyFlag flag;
    ASSERT_TRUE(flag.Take(fs, dir.path(), 250, 7));
    EXPECT_TRUE(flag.held());
    EXPECT_EQ(flag.path(), dir.Path("00fa0007.bsy"));
    EXPECT_EQ(dir.Read("00fa0007.bsy"), OurFlag());

    BusyFlag second;
    // The file already holds this process's own id, yet the second guard is refused: a flag cannot
    // be taken twice even within one process.
    EXPECT_EQ(second.Take(fs, dir.path(), 250, 7).code(), FsCode::kBusy);
    EXPECT_FALSE(second.held());
  }
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.flo"}));

  // A point: the caller names the .pnt directory and 0/point.
  dir.MakeDir("00fa0007.pnt");
  BusyFlag point;
  ASSERT_TRUE(point.Take(fs, dir.Path("00fa0007.pnt"), 0, 0x1c));
  EXPECT_EQ(dir.List("00fa0007.pnt"), (std::vector<std::string>{"0000001c.bsy"}));
  ASSERT_TRUE(point.Release());
  EXPECT_FALSE(point.held());
  EXPECT_TRUE(dir.List("00fa0007.pnt").empty());
}

TEST(BusyFlagTest, AFlagOrCallLockInAnyCaseMakesTheNodeBusyAndChangesNothing) {
  for (const char* existing :
       {"00fa0007.bsy", "00FA0007.BSY", "00Fa0007.bSy", "00fa0007.csy", "00FA0007.CSY"}) {
    TempDir dir;
    PosixFileSystem fs;
    dir.Write(existing, "4711\n");
    BusyFlag flag;
    // 0xFA is 250, so the stem looked for is 00fa0007; case is ignored there as well as in the
    // extension.
    FsStatus st = flag.Take(fs, dir.path(), 0xFA, 7);
    EXPECT_EQ(st.code(), FsCode::kBusy) << existing;
    EXPECT_FALSE(flag.held());
    EXPECT_EQ(dir.List(), (std::vector<std::string>{existing}));
    EXPECT_EQ(dir.Read(existing), "4711\n");
  }
}

// An action that fails half-way under the flag.
FsStatus RenameUnderFlag(FileSystem& fs, const TempDir& dir) {
  BusyFlag flag;
  if (FsStatus st = flag.Take(fs, dir.path(), 250, 7); !st) return st;
  // Returning early destroys the guard, which deletes the flag, while the rename's own status
  // still reaches the caller.
  if (FsStatus st = fs.Rename(dir.Path("00FA0007.out"), dir.Path("00FA0007.cut")); !st)
    return st;
  // Releasing by hand hands back the status of the delete, which a destructor has no way to
  // return.
  return flag.Release();
}

TEST(BusyFlagTest, TheFlagIsGoneAfterAFailingActionAndNoneIsLeftByAFailedTake) {
  TempDir dir;
  FaultyFileSystem fs;
  dir.Write("00FA0007.out", "packet");
  fs.Fail(FsOp::kRename, "00FA0007");
  EXPECT_EQ(RenameUnderFlag(fs, dir).osError(), EACCES);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.out"}));
  fs.Clear();

  // The flag cannot be written: an I/O error with the system's reason.
  fs.Fail(FsOp::kCreateWrite, ".bsy");
  FsStatus st = RenameUnderFlag(fs, dir);
  EXPECT_EQ(st.code(), FsCode::kIoError);
  EXPECT_EQ(st.osError(), ENOSPC);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.out"}));
  fs.Clear();

  BusyFlag flag;
  // A directory that does not exist gives kIoError rather than kBusy, so a caller can tell it from
  // a node in use.
  st = flag.Take(fs, dir.Path("missing"), 250, 7);
  EXPECT_EQ(st.code(), FsCode::kIoError);
  EXPECT_EQ(st.osError(), ENOENT);
  EXPECT_FALSE(flag.held());
}

TEST(BusyFlagTest, ReleaseReportsAFlagItCannotDeleteAndSparesOneThatIsNotOurs) {
  TempDir dir;
  FaultyFileSystem fs;
  {
    BusyFlag flag;
    ASSERT_TRUE(flag.Take(fs, dir.path(), 250, 7));
    // Only the first delete fails. A second try by the destructor would succeed, and the flag read
    // after this block would be gone.
    fs.FailOnce(FsOp::kRemove, ".bsy");
    FsStatus st = flag.Release();
    EXPECT_EQ(st.code(), FsCode::kIoError);
    EXPECT_EQ(st.osError(), EACCES);
    EXPECT_FALSE(flag.held());  // the destructor does not try again
  }
  EXPECT_EQ(dir.Read("00fa0007.bsy"), OurFlag());
  // The leftover has to go first, or the Take in the next block would find the node busy.
  ASSERT_TRUE(fs.Remove(dir.Path("00fa0007.bsy")));

  {
    BusyFlag flag;
    ASSERT_TRUE(flag.Take(fs, dir.path(), 250, 7));
    // The mailer removed ours as stale and took the node itself.
    dir.Write("00fa0007.bsy", "99999999\n");
  }
  EXPECT_EQ(dir.Read("00fa0007.bsy"), "99999999\n");
}

}  // namespace
}  // namespace vnk
