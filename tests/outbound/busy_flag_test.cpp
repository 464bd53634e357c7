#include "outbound/busy_flag.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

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

// Another program makes a flag of the node in another letter case between
// our look and our create: neither saw the other's, so ours goes back.
TEST(BusyFlagTest, AFlagMadeBesideOursInAnotherCaseMakesTheNodeBusy) {
  for (const char* theirs : {"00FA0007.BSY", "00fa0007.csy"}) {
    TempDir dir;
    FaultyFileSystem fs;
    fs.onCall = [&](FsOp op, const std::string& path) {
      // Ours is past the look for other names: written whole under its
      // hidden name and about to go into place.
      if (op == FsOp::kCreateRename &&
          path.find("00fa0007.bsy") != std::string::npos && !dir.Exists(theirs))
        dir.Write(theirs, "4711\n");
    };
    BusyFlag flag;
    EXPECT_EQ(flag.Take(fs, dir.path(), 250, 7).code(), FsCode::kBusy) << theirs;
    EXPECT_FALSE(flag.held());
    fs.onCall = nullptr;
    EXPECT_EQ(dir.List(), std::vector<std::string>{theirs});
    EXPECT_EQ(dir.Read(theirs), "4711\n");
  }
}

// A flag never exists without our id in it: a run killed at any step of
// taking it leaves no flag or a whole one, which names a process that is
// gone.
TEST(BusyFlagTest, AFlagIsWholeWheneverTheProcessEnds) {
  // The steps of the create, then the second look, with ours in place.
  class DyingFileSystem : public PosixFileSystem {
   public:
    explicit DyingFileSystem(int killAt) : left_(killAt) {
      SetStepHook([this](FsStep, const std::string&) {
        Tick();
        return FsStatus();
      });
    }
    std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& dir) override {
      if (looks_++ > 0) Tick();
      return PosixFileSystem::OpenDirectory(dir);
    }

   private:
    void Tick() {
      if (--left_ == 0) raise(SIGKILL);
    }
    int looks_ = 0;
    int left_;
  };
  std::vector<bool> flagLeft;  // by kill point
  for (int killAt = 1;; ++killAt) {
    TempDir dir;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DyingFileSystem dying(killAt);
      BusyFlag flag;
      (void)flag.Take(dying, dir.path(), 250, 7);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) break;
    ASSERT_TRUE(WIFSIGNALED(status)) << killAt;
    flagLeft.push_back(dir.Exists("00fa0007.bsy"));
    if (!flagLeft.back()) continue;
    EXPECT_EQ(dir.Read("00fa0007.bsy"), std::to_string(child) + "\n") << killAt;
    NodeFlag judged;
    PosixFileSystem fs;
    ASSERT_TRUE(JudgeFlagAt(fs, dir.Path("00fa0007.bsy"), time(nullptr), StaleFlagRules{},
                            &judged));
    EXPECT_TRUE(judged.verdict.processGone) << killAt;
  }
  // Killed at a step of the create nothing is left; at the look after it,
  // our whole flag.
  std::vector<bool> expected(flagLeft.size(), false);
  ASSERT_GE(expected.size(), 4u);
  expected.back() = true;
  EXPECT_EQ(flagLeft, expected);
}

// A process that has ended (a child of ours, waited for), one that runs.
int64_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(BusyFlagTest, AFlagIsStaleWhenItsProcessIsGoneOrItIsOlderThanTheLimit) {
  const int64_t now = 1766400000;
  const int64_t gone = EndedProcess();
  const int64_t runs = int64_t(getppid());
  StaleFlagRules rules;  // an hour
  rules.ownProcess = CurrentProcessId();
  rules.runStart = now - 600;
  StaleFlagRules never = rules;
  never.limitSeconds = 0;
  struct Case {
    const char* what;
    std::string contents;
    int64_t age;
    const StaleFlagRules* rules;
    bool processGone, old;
  } cases[] = {
      {"its process runs", std::to_string(runs) + "\n", 60, &rules, false, false},
      {"its process is gone", std::to_string(gone) + "\n", 60, &rules, true, false},
      {"binkd's, gone and old", std::to_string(gone) + "\n", 3 * 3600, &rules, true, true},
      {"no id, old", "", 3601, &rules, false, true},
      {"no id, an hour", "", 3600, &rules, false, false},
      {"no id, old, no limit", "", 400 * 86400, &never, false, false},
      {"running, old", " " + std::to_string(runs) + "\r\n", 7200, &rules, false, true},
      {"ours from this run, old", std::to_string(rules.ownProcess) + "\n", 599, &rules, false,
       false},
      {"ours from an earlier run", std::to_string(rules.ownProcess) + "\n", 601, &rules, true,
       false},
      {"not an id", "4711 mailer\n", 60, &rules, false, false},
  };
  for (const Case& c : cases) {
    const FlagVerdict v = JudgeFlag(c.contents, true, now - c.age, now, *c.rules);
    EXPECT_EQ(v.processGone, c.processGone) << c.what;
    EXPECT_EQ(v.old, c.old) << c.what;
    EXPECT_EQ(v.stale(), c.processGone || c.old) << c.what;
  }
  // The note the operator reads.
  EXPECT_EQ(StaleFlagNote(1234, true, 3 * 60 + 59), "stale: process 1234 gone, 3 h");
  EXPECT_EQ(StaleFlagNote(1234, true, 5), "stale: process 1234 gone, 5 min");
  EXPECT_EQ(StaleFlagNote(0, false, 3 * 24 * 60), "stale: 3 d");
}

}  // namespace
}  // namespace vnk
