/*
 * Exercises the POSIX file system layer and the INI profile store built on it against real files
 * in a fresh temporary directory. Most tests set up files, make one call, then compare the
 * returned code, the file contents and the full directory listing, so a leftover temporary shows
 * up as an extra name. Errors at a chosen step come from a faulty file system, while crashes are
 * played by a forked child whose step hook ends the process. The hook runs before its step, which
 * is what fixes the expected state after each death.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/profile.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace vnk {
namespace {

using test::TempDir;

// Sorts the names because a directory yields them in no promised order, and the callers compare
// with literal lists. A null search gives an empty list here, so a missing directory and a search
// without matches look the same; a test that must tell them apart calls Search itself.
std::vector<std::string> SearchNames(FileSystem& fs, const std::string& dir,
                                     std::string_view pattern, SearchKind kind) {
  std::vector<std::string> names;
  auto s = fs.Search(dir, pattern, kind);
  if (!s) return names;
  FileInfo info;
  while (s->Next(&info)) names.push_back(info.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The source exists in each row, and the target name is taken in the same or another letter case.
// With 00FA0007.CLO present, a plain rename to 00FA0007.clo would succeed on a case-sensitive disk
// and leave two lists, so the refusal has to come from a comparison that ignores case.
TEST(FileSystemTest, RenameNeverReplacesAFileOfTheNameInAnyCase) {
  // Two crash lists for one node are what a rename onto another case makes.
  struct Case {
    const char* existing;  // holds "other"
    const char* to;
  } cases[] = {
      {"00FA0007.clo", "00FA0007.clo"},
      {"00FA0007.CLO", "00FA0007.clo"},
      {"00fa0007.Clo", "00FA0007.clo"},
  };
  for (const Case& c : cases) {
    // A new directory for each row keeps the count of names below exact.
    TempDir dir;
    PosixFileSystem fs;
    dir.Write("00FA0007.flo", "mine");
    dir.Write(c.existing, "other");
    FsStatus st = fs.Rename(dir.Path("00FA0007.flo"), dir.Path(c.to));
    EXPECT_EQ(st.code(), FsCode::kExists) << c.existing << ": " << st.Describe();
    EXPECT_EQ(st.osError(), EEXIST);
    EXPECT_EQ(dir.Read("00FA0007.flo"), "mine");
    EXPECT_EQ(dir.Read(c.existing), "other");
    // Two names are the untouched source and the file that was in the way.
    EXPECT_EQ(dir.List().size(), 2u) << c.existing;
  }
}

TEST(FileSystemTest, RenameMovesTheFileAndMayChangeOnlyTheCase) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00fa0007.flo", "list");
  // The source is itself a match for the target once case is ignored. The check for a taken name
  // must leave out the file being renamed, or a change of case alone would be refused as kExists.
  ASSERT_TRUE(fs.Rename(dir.Path("00fa0007.flo"), dir.Path("00FA0007.FLO")));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.FLO"}));
  ASSERT_TRUE(fs.Rename(dir.Path("00FA0007.FLO"), dir.Path("00FA0007.hlo")));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.hlo"}));
  EXPECT_EQ(dir.Read("00FA0007.hlo"), "list");
  EXPECT_EQ(fs.Rename(dir.Path("gone.out"), dir.Path("x.out")).code(), FsCode::kNotFound);
}

TEST(FileSystemTest, SearchReportsOrdinaryFilesOrDirectoriesOnly) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("0078002D.OUT", "x");
  dir.Write("readme", "x");
  dir.Write(".hidden.flo", "x");
  dir.MakeDir("out.002");
  dir.MakeDir("out.old");

  // The pattern *.* also takes "readme", which has no dot. The file .hidden.flo is left out
  // although it would fit the pattern, so names with a leading dot are dropped apart from the
  // matching.
  EXPECT_EQ(SearchNames(fs, dir.path(), "*.*", SearchKind::kFiles),
            (std::vector<std::string>{"0078002D.OUT", "readme"}));
  EXPECT_EQ(SearchNames(fs, dir.path(), "*.out", SearchKind::kFiles),
            (std::vector<std::string>{"0078002D.OUT"}));
  EXPECT_EQ(SearchNames(fs, dir.path(), "out.*", SearchKind::kDirectories),
            (std::vector<std::string>{"out.002", "out.old"}));
  // Made only now, so that the last search shows hidden directories are skipped like hidden files.
  dir.MakeDir(".hidden.pnt");
  EXPECT_EQ(SearchNames(fs, dir.path(), "*.*", SearchKind::kFilesAndDirectories),
            (std::vector<std::string>{"0078002D.OUT", "out.002", "out.old", "readme"}));
  // Asked without the helper: a directory that can't be opened gives a null search, not one that
  // ends at once.
  EXPECT_EQ(fs.Search(dir.Path("missing"), "*.*", SearchKind::kFiles), nullptr);
}

// *.* stands for any name, with or without a dot, but that holds for the whole pattern only: out.*
// still wants the dot and so does not match OUT. A question mark takes exactly one character, so
// it fails on the empty name. In a*b*c against axxbyyc the stars take "xx" and "yy".
TEST(FileSystemTest, WildcardsIgnoreCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},        {"*.flo", "00FA0007.FLO", true},
      {"*.flo", "00FA0007.flow", false}, {"00fa????.*", "00FA0007.out", true},
      {"out.*", "OUT", false},        {"out*", "OUT", true},
      {"?", "", false},               {"a*b*c", "axxbyyc", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Here *.* has no special meaning: README has no dot and fails, while WildcardMatch accepts it.
// Swapping one function for the other therefore changes more than the treatment of case.
TEST(FileSystemTest, WildcardsInExactCaseKeepTheLetterCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", false},         {"*.flo", "00FA0007.FLO", false},
      {"*.FLO", "00FA0007.FLO", true},  {"00FA????.*", "00FA0007.out", true},
      {"00fa????.*", "00FA0007.out", false}, {"a*b*c", "axxbyyc", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatchExactCase(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileSystemTest, DirectoryExistsOnlyForDirectories) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("plain", "x");
  dir.MakeDir("sub");
  EXPECT_TRUE(fs.DirectoryExists(dir.Path("sub")));
  EXPECT_FALSE(fs.DirectoryExists(dir.Path("plain")));
  EXPECT_FALSE(fs.DirectoryExists(dir.Path("none")));
  // The empty path must not be taken for the current directory.
  EXPECT_FALSE(fs.DirectoryExists(""));
}

TEST(FileSystemTest, ReplaceContentsIsWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("list.flo", "old line\r\n");
  ASSERT_TRUE(fs.ReplaceContents(dir.Path("list.flo"), "new\r\n"));
  EXPECT_EQ(dir.Read("list.flo"), "new\r\n");
  // A target that does not exist is created, and empty contents still make a file, of zero bytes.
  // The listing that follows would also show a temporary left by either of the two calls.
  ASSERT_TRUE(fs.ReplaceContents(dir.Path("fresh.flo"), ""));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"fresh.flo", "list.flo"}));
  // Only the file itself is created on demand. A missing parent directory is an error and is not
  // made.
  EXPECT_EQ(fs.ReplaceContents(dir.Path("missing/x.flo"), "y").code(), FsCode::kNotFound);
  dir.MakeDir("sub.flo");
  EXPECT_EQ(fs.ReplaceContents(dir.Path("sub.flo"), "y").code(), FsCode::kNotRegularFile);
}

TEST(FileSystemTest, ReplaceContentsKeepsPermissionsAndWritesNothingThroughALink) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("real/00FA0007.flo", "old\r\n");
  // 0640 is neither the common default of 0644 nor the 0600 of a private temporary, so permissions
  // that were merely defaulted would be noticed.
  ASSERT_EQ(chmod(dir.Path("real/00FA0007.flo").c_str(), 0640), 0);
  // The link text is relative, so it counts from the directory the link lies in, not from the
  // directory the tests run in. ResolveLinks has to take that into account below.
  ASSERT_EQ(symlink("real/00FA0007.flo", dir.Path("00FA0007.flo").c_str()), 0);
  ASSERT_EQ(symlink("real/none.flo", dir.Path("00FA0008.flo").c_str()), 0);

  // A link, to a file or to nothing, is refused and stays as it is; the
  // file it names is not written, and a link to nothing makes nothing.
  for (const char* name : {"00FA0007.flo", "00FA0008.flo"}) {
    EXPECT_EQ(fs.ReplaceContents(dir.Path(name), "new\r\n").code(), FsCode::kLink) << name;
    struct stat link;
    // lstat looks at the link itself; stat would follow it, and would fail for the one that leads
    // nowhere.
    ASSERT_EQ(lstat(dir.Path(name).c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
  }
  EXPECT_EQ(dir.Read("real/00FA0007.flo"), "old\r\n");
  EXPECT_EQ(dir.List("real"), (std::vector<std::string>{"00FA0007.flo"}));

  // A caller that means the file a link names (the profile) resolves it:
  // that file is replaced with its permissions, and the link stays.
  std::string target;
  ASSERT_TRUE(fs.ResolveLinks(dir.Path("00FA0007.flo"), &target));
  ASSERT_TRUE(fs.ReplaceContents(target, "new\r\n"));
  struct stat real;
  ASSERT_EQ(stat(dir.Path("real/00FA0007.flo").c_str(), &real), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits with setuid, setgid
  // and sticky.
  EXPECT_EQ(real.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("real/00FA0007.flo"), "new\r\n");
  EXPECT_EQ(dir.List("real"), (std::vector<std::string>{"00FA0007.flo"}));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.flo", "00FA0008.flo", "real"}));
}

// Each row breaks one step and names the system error the faulty file system reports for it. An
// error, unlike a crash, leaves the program running, so ReplaceContents must also remove its
// temporary: the listing has to show the list alone.
TEST(FileSystemTest, AFailingStepOfReplaceContentsLeavesTheOldFileAlone) {
  struct Case {
    test::FsOp op;
    int osError;
  } cases[] = {
      {test::FsOp::kReplaceWrite, ENOSPC},
      {test::FsOp::kReplaceSync, EIO},
      {test::FsOp::kReplaceRename, EACCES},
  };
  for (const Case& c : cases) {
    TempDir dir;
    test::FaultyFileSystem fs;
    dir.Write("00FA0007.flo", "old\r\n");
    fs.Fail(c.op, "00FA0007");
    FsStatus st = fs.ReplaceContents(dir.Path("00FA0007.flo"), "new\r\n");
    // The code is kIoError for all three rows, EACCES included; what went wrong in detail is found
    // in osError.
    EXPECT_EQ(st.code(), FsCode::kIoError) << int(c.op);
    EXPECT_EQ(st.osError(), c.osError) << int(c.op);
    EXPECT_EQ(dir.Read("00FA0007.flo"), "old\r\n");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.flo"})) << int(c.op);
  }
}

// A child process rewrites an attach list and dies at one step; what it
// leaves must never look like another outbound object to a scan.
TEST(FileSystemTest, AReplaceCutShortByACrashLeavesNothingAScanSees) {
  // The rows follow the order of the steps: write, sync, rename, sync of the directory. A death at
  // kReplaceRename comes before the rename, so the old text and the temporary are both there. A
  // death at kReplaceSyncDir comes after it, so the new text is in place and the temporary has
  // become the list.
  struct Case {
    FsStep step;
    const char* contents;  // of the list afterwards
    bool temporaryLeft;
  } cases[] = {
      {FsStep::kReplaceWrite, "old\r\n", true},
      {FsStep::kReplaceSync, "old\r\n", true},
      {FsStep::kReplaceRename, "old\r\n", true},
      {FsStep::kReplaceSyncDir, "new\r\n", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("00FA0007.flo", "old\r\n");
    // The step must end a whole process, so it runs in a child while the parent looks at what is
    // left on disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem fs;
      fs.SetStepHook([&](FsStep step, const std::string&) {
        // _exit runs no destructors, so no clean-up code gets a chance, as in a real crash. Status
        // 0 is given only here.
        if (step == c.step) _exit(0);
        // A default FsStatus means success and lets the operation go on to its next step.
        return FsStatus();
      });
      static_cast<void>(fs.ReplaceContents(dir.Path("00FA0007.flo"), "new\r\n"));
      // Reached only if the hook never saw the wanted step. The parent then finds status 1 and
      // fails, instead of judging a replace that ran to its end.
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << int(c.step);

    PosixFileSystem fs;
    EXPECT_EQ(dir.Read("00FA0007.flo"), c.contents) << int(c.step);
    // The scan must show the list alone even when a temporary lies beside it, which works because
    // the temporary's name begins with a dot. The raw listing below does show both.
    EXPECT_EQ(SearchNames(fs, dir.path(), "*.*", SearchKind::kFiles),
              (std::vector<std::string>{"00FA0007.flo"}))
        << int(c.step);
    std::vector<std::string> all = dir.List();
    ASSERT_EQ(all.size(), c.temporaryLeft ? 2u : 1u) << int(c.step);
    if (c.temporaryLeft) {
      // The temporary comes first because '.' sorts before '0'. rfind with position 0 can match
      // only at the start, so this tests the prefix and leaves the varying end of the name open.
      EXPECT_EQ(all[0].rfind(".vnk-00FA0007.flo-", 0), 0u) << all[0];
    }
  }
}

TEST(FileSystemTest, CreateExclusiveRefusesANameThatExistsInAnyCase) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00FA0007.OUT", "theirs");
  // The second name differs from the existing file only in case. An exclusive open by the system
  // would let it through on a case-sensitive disk and create a twin.
  for (const char* name : {"00FA0007.OUT", "00fa0007.out"}) {
    FsStatus st = fs.CreateExclusive(dir.Path(name), "mine");
    EXPECT_EQ(st.code(), FsCode::kExists) << name;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"00FA0007.OUT"})) << name;
    EXPECT_EQ(dir.Read("00FA0007.OUT"), "theirs");
  }
  // The same base name with another extension is free.
  ASSERT_TRUE(fs.CreateExclusive(dir.Path("00fa0007.cut"), "poll"));
  EXPECT_EQ(dir.Read("00fa0007.cut"), "poll");
  EXPECT_EQ(fs.CreateExclusive(dir.Path("none/x.cut"), "").code(), FsCode::kNotFound);
}

TEST(FileSystemTest, ACreateThatCannotBeWrittenLeavesNoFile) {
  TempDir dir;
  test::FaultyFileSystem fs;
  fs.Fail(test::FsOp::kCreateWrite, "00fa0007");
  FsStatus st = fs.CreateExclusive(dir.Path("00fa0007.cut"), "poll");
  EXPECT_EQ(st.code(), FsCode::kIoError);
  EXPECT_EQ(st.osError(), ENOSPC);
  // The text is the C library's own message for ENOSPC.
  EXPECT_EQ(st.Describe(), "No space left on device");
  // Neither the new name nor a temporary may remain after the error.
  EXPECT_TRUE(dir.List().empty());
}

// A poll cut short by a crash never leaves a file of its name, only a
// hidden temporary; a name taken meanwhile is never replaced.
TEST(FileSystemTest, ACreateAppearsWholeOrNotAtAll) {
  // All three deaths come before the file gets its final name, so each leaves one hidden temporary
  // and nothing called 00fa0007.cut.
  for (FsStep step : {FsStep::kCreateWrite, FsStep::kCreateSync, FsStep::kCreateRename}) {
    TempDir dir;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem fs;
      fs.SetStepHook([&](FsStep at, const std::string&) {
        if (at == step) _exit(0);
        return FsStatus();
      });
      static_cast<void>(fs.CreateExclusive(dir.Path("00fa0007.cut"), "poll"));
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << int(step);
    const std::vector<std::string> all = dir.List();
    ASSERT_EQ(all.size(), 1u) << int(step);
    EXPECT_EQ(all[0].rfind(".vnk-00fa0007.cut-", 0), 0u) << all[0];
  }

  TempDir dir;
  PosixFileSystem fs;
  // The rival file appears after the temporary has been written and just before it gets its name.
  // A check made only at the start of the call would have found the name free, so the last step
  // itself has to refuse a taken name.
  fs.SetStepHook([&](FsStep at, const std::string&) {
    if (at == FsStep::kCreateRename) dir.Write("00fa0007.cut", "theirs");  // the mailer's, just now
    return FsStatus();
  });
  EXPECT_EQ(fs.CreateExclusive(dir.Path("00fa0007.cut"), "poll").code(), FsCode::kExists);
  // One name in the listing means that the temporary was removed when the last step was refused.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"00fa0007.cut"});
  EXPECT_EQ(dir.Read("00fa0007.cut"), "theirs");
}


// A link of the new file's name (leading anywhere or nowhere) is neither
// replaced nor written through.
TEST(FileSystemTest, ACreateNeverGoesThroughALink) {
  TempDir dir;
  dir.MakeDir("out");
  dir.Write("out/file", "outside");
  ASSERT_EQ(symlink(dir.Path("out/file").c_str(), dir.Path("to-file").c_str()), 0);
  // This link leads to a file that does not exist. A test that follows links would call the name
  // free, and an ordinary creating open would make out/none.
  ASSERT_EQ(symlink(dir.Path("out/none").c_str(), dir.Path("to-none").c_str()), 0);
  PosixFileSystem fs;
  // TO-NONE joins two conditions: the name is taken only in another letter case, and only by a
  // link that leads nowhere.
  for (const char* name : {"to-file", "TO-NONE"})
    EXPECT_EQ(fs.CreateExclusive(dir.Path(name), "mine").code(), FsCode::kExists) << name;
  EXPECT_EQ(dir.Read("out/file"), "outside");
  EXPECT_FALSE(dir.Exists("out/none"));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"out", "to-file", "to-none"}));
}

// Opens that refuse links, and what a link is said to be.
TEST(FileSystemTest, ALinkIsDescribedAsOneAndNotOpenedWhereLinksAreRefused) {
  TempDir dir;
  dir.Write("file", "bytes");
  ASSERT_EQ(symlink(dir.Path("file").c_str(), dir.Path("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("none").c_str(), dir.Path("dangling").c_str()), 0);
  PosixFileSystem fs;
  FileInfo info;
  // GetLinkInfo describes the link and not what it leads to, so it succeeds for the dangling one
  // too, and the kind is kOther although the target is a regular file.
  ASSERT_TRUE(fs.GetLinkInfo(dir.Path("link"), &info));
  EXPECT_TRUE(info.isLink);
  EXPECT_EQ(info.kind, FileKind::kOther);
  ASSERT_TRUE(fs.GetLinkInfo(dir.Path("dangling"), &info));
  EXPECT_TRUE(info.isLink);
  ASSERT_TRUE(fs.GetLinkInfo(dir.Path("file"), &info));
  EXPECT_FALSE(info.isLink);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  EXPECT_EQ(fs.GetLinkInfo(dir.Path("none"), &info).code(), FsCode::kNotFound);

  // Starts at the value for success, so a call that forgot to set it would fail the check in the
  // loop.
  LockedOpenResult r = LockedOpenResult::kOpened;
  for (const char* name : {"link", "dangling"}) {
    // With Links::kRefuse the dangling link gives kNotRegularFile too, not a result for a missing
    // file: what counts is the link, not its target.
    EXPECT_EQ(fs.OpenLocked(dir.Path(name), OpenMode::kReadWrite, FileLock::kShared, &r, nullptr,
                            Links::kRefuse),
              nullptr);
    EXPECT_EQ(r, LockedOpenResult::kNotRegularFile) << name;
  }
  // Without the last argument links are followed, so the same name opens.
  EXPECT_NE(fs.OpenLocked(dir.Path("link"), OpenMode::kRead, FileLock::kShared, &r), nullptr);
  EXPECT_NE(fs.OpenLocked(dir.Path("file"), OpenMode::kRead, FileLock::kShared, &r, nullptr, Links::kRefuse),
            nullptr);
  EXPECT_EQ(fs.OpenLocked(dir.path(), OpenMode::kRead, FileLock::kShared, &r), nullptr);
  EXPECT_EQ(r, LockedOpenResult::kNotRegularFile);
}

// A list swapped for a FIFO must neither hang the program nor be read.
TEST(FileSystemTest, OpeningSomethingOtherThanAFileNeitherBlocksNorSucceeds) {
  TempDir dir;
  PosixFileSystem fs;
  // Opening a FIFO normally waits until the other end is opened as well, and nobody opens it here.
  ASSERT_EQ(mkfifo(dir.Path("00FA0007.flo").c_str(), 0644), 0);
  dir.MakeDir("00FA0007.pnt");
  alarm(10);  // a blocking open ends the test run instead of hanging it
  for (const char* name : {"00FA0007.flo", "00FA0007.pnt"}) {
    // The modes fail in different ways if unguarded. On Linux a read-write open of a FIFO succeeds
    // at once, so avoiding the wait is not enough: the type has to be checked as well.
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kAppend, OpenMode::kReadWrite}) {
      FsStatus st;
      EXPECT_EQ(fs.Open(dir.Path(name), mode, Sharing::kDenyNone, &st), nullptr) << name;
      EXPECT_EQ(st.code(), FsCode::kNotRegularFile) << name << " " << int(mode);
    }
    std::string bytes;
    EXPECT_EQ(fs.ReadAll(dir.Path(name), &bytes).code(), FsCode::kNotRegularFile) << name;
  }
  EXPECT_EQ(fs.ReplaceContents(dir.Path("00FA0007.flo"), "x").code(), FsCode::kNotRegularFile);
  // Cancels the timer, which would otherwise kill the process during some later test.
  alarm(0);

  FileInfo info;
  ASSERT_TRUE(fs.GetInfo(dir.Path("00FA0007.flo"), &info));
  EXPECT_EQ(info.kind, FileKind::kOther);
  ASSERT_TRUE(fs.GetInfo(dir.Path("00FA0007.pnt"), &info));
  EXPECT_EQ(info.kind, FileKind::kDirectory);
  EXPECT_EQ(fs.GetInfo(dir.Path("none"), &info).code(), FsCode::kNotFound);
}

TEST(FileSystemTest, ReadAllStopsAtItsLimit) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00FA0007.bsy", "1234567890");
  // Holds old text so that the next check can show the output is emptied on failure, not left as
  // it was or filled with the first nine bytes.
  std::string bytes = "stale";
  EXPECT_EQ(fs.ReadAll(dir.Path("00FA0007.bsy"), &bytes, 9).code(), FsCode::kTooLarge);
  EXPECT_EQ(bytes, "");
  // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
  ASSERT_TRUE(fs.ReadAll(dir.Path("00FA0007.bsy"), &bytes, 10));
  EXPECT_EQ(bytes, "1234567890");
  EXPECT_EQ(fs.ReadAll(dir.Path("none"), &bytes).code(), FsCode::kNotFound);
}

TEST(FileSystemTest, FindNameNoCasePrefersTheExactName) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("00fa0007.flo", "lower");
  dir.Write("NODEX.dat", "x");
  std::string found;
  ASSERT_TRUE(fs.FindNameNoCase(dir.path(), "00FA0007.FLO", &found));
  // The result is the name as it stands on the disk, not as it was asked for, so a caller can open
  // it on a case-sensitive disk.
  EXPECT_EQ(found, "00fa0007.flo");
  ASSERT_TRUE(fs.FindNameNoCase(dir.path(), "NODEX.DAT", &found));
  EXPECT_EQ(found, "NODEX.dat");
  EXPECT_FALSE(fs.FindNameNoCase(dir.path(), "SYSOP.NDX", &found));
}

// A link in another letter case is in the way as much as a file: a new
// list of the name would be its twin.
TEST(FileSystemTest, FindNameNoCaseFindsLinksAlsoOnesThatLeadNowhere) {
  TempDir dir;
  PosixFileSystem fs;
  ASSERT_EQ(symlink(dir.Path("none").c_str(), dir.Path("00F00460.FLO").c_str()), 0);
  // The link names itself, so following it fails with an error other than "not found". The lookup
  // has to go by the names in the directory and not by whether they can be opened.
  ASSERT_EQ(symlink("00FA0008.REQ", dir.Path("00FA0008.REQ").c_str()), 0);  // a loop
  std::string found;
  for (const char* name : {"00f00460.flo", "00F00460.FLO"}) {
    ASSERT_TRUE(fs.FindNameNoCase(dir.path(), name, &found)) << name;
    EXPECT_EQ(found, "00F00460.FLO");
  }
  ASSERT_TRUE(fs.FindNameNoCase(dir.path(), "00fa0008.req", &found));
  EXPECT_EQ(found, "00FA0008.REQ");
}

// What a reader of a directory says of each name: links followed and told
// apart, one that leads nowhere or round in a loop still a name.
TEST(FileSystemTest, ADirectoryReaderSaysWhichNamesAreLinks) {
  TempDir dir;
  dir.Write("out/file", "12345");
  dir.MakeDir("out/dir");
  dir.Write("elsewhere/list", "abc");
  ASSERT_EQ(symlink(dir.Path("elsewhere/list").c_str(), dir.Path("out/to-file").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("elsewhere").c_str(), dir.Path("out/to-dir").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("none").c_str(), dir.Path("out/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop-b", dir.Path("out/loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.Path("out/loop-b").c_str()), 0);
  PosixFileSystem fs;
  auto reader = fs.OpenDirectory(dir.Path("out"));
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> names;
  // A view does not own its characters, so each name is copied into a string before the next call.
  std::string_view name;
  while (reader->NextName(&name)) names.emplace_back(name);
  std::sort(names.begin(), names.end());
  // The entries "." and ".." are not reported, while links are listed whether or not they lead
  // anywhere.
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "dir", "file", "loop-a", "loop-b",
                                             "to-dir", "to-file"}));
  // Kind and size describe the target, and the link field tells how it was reached: to-file has
  // size 3 from "abc", not the length of the path stored in the link. With no target to describe,
  // a dangling link and a loop both give kOther and kDangling.
  struct Case {
    const char* name;
    FileKind kind;
    LinkKind link;
    uint64_t size;  // of a file
  } cases[] = {
      {"file", FileKind::kRegular, LinkKind::kNone, 5},
      {"dir", FileKind::kDirectory, LinkKind::kNone, 0},
      {"to-file", FileKind::kRegular, LinkKind::kLink, 3},
      {"to-dir", FileKind::kDirectory, LinkKind::kLink, 0},
      {"dangling", FileKind::kOther, LinkKind::kDangling, 0},
      {"loop-a", FileKind::kOther, LinkKind::kDangling, 0},
  };
  for (const Case& c : cases) {
    FileStatus st;
    ASSERT_TRUE(reader->StatName(c.name, &st)) << c.name;
    EXPECT_EQ(st.kind, c.kind) << c.name;
    EXPECT_EQ(st.link, c.link) << c.name;
    // The size of a directory depends on the disk format, so only regular files are compared.
    if (c.kind == FileKind::kRegular) { EXPECT_EQ(st.size, c.size) << c.name; }
  }
  FileStatus st;
  EXPECT_EQ(reader->StatName("gone", &st).code(), FsCode::kNotFound);
  std::string target;
  ASSERT_TRUE(fs.ReadLink(dir.Path("out/dangling"), &target));
  // ReadLink gives the stored text and does not care that nothing exists there.
  EXPECT_EQ(target, dir.Path("none"));
  EXPECT_EQ(fs.ReadLink(dir.Path("out/file"), &target).code(), FsCode::kNotRegularFile);
}

// A stale flag is removed only while it is the file judged: one the mailer
// put in its place, or touched, stays; a link is never removed.
TEST(FileSystemTest, RemoveIfSameRemovesOnlyTheFileJudged) {
  TempDir dir;
  PosixFileSystem fs;
  // Takes the identity with GetLinkInfo, so for a link it is the link's own device, inode and
  // time.
  auto judged = [&](const char* name, FileInfo* info) {
    ASSERT_TRUE(fs.GetLinkInfo(dir.Path(name), info));
  };
  FileInfo a;
  dir.Write("a.bsy", "1\n");
  judged("a.bsy", &a);
  EXPECT_TRUE(fs.RemoveIfSame(dir.Path("a.bsy"), a.device, a.inode, a.lastWriteSeconds));
  EXPECT_FALSE(dir.Exists("a.bsy"));
  EXPECT_EQ(fs.RemoveIfSame(dir.Path("a.bsy"), a.device, a.inode, a.lastWriteSeconds).code(),
            FsCode::kNotFound);

  // Replaced by another file of the name, or touched since: kept.
  FileInfo b;
  dir.Write("b.bsy", "2\n");
  judged("b.bsy", &b);
  // Both files exist at once, so the second must have another inode. The two write times may well
  // fall in the same second, which is why the time alone can't tell that the file was exchanged.
  dir.Write("b.tmp", "3\n");
  ASSERT_EQ(rename(dir.Path("b.tmp").c_str(), dir.Path("b.bsy").c_str()), 0);
  EXPECT_EQ(fs.RemoveIfSame(dir.Path("b.bsy"), b.device, b.inode, b.lastWriteSeconds).code(),
            FsCode::kBusy);
  EXPECT_EQ(dir.Read("b.bsy"), "3\n");
  FileInfo c;
  dir.Write("c.bsy", "4\n");
  judged("c.bsy", &c);
  // The inode stays the same here and only the time changes, so this is the case the time
  // comparison is for.
  dir.SetTime("c.bsy", 2001, 3, 5, 9, 7);
  EXPECT_EQ(fs.RemoveIfSame(dir.Path("c.bsy"), c.device, c.inode, c.lastWriteSeconds).code(),
            FsCode::kBusy);
  EXPECT_EQ(dir.Read("c.bsy"), "4\n");

  FileInfo d;
  dir.Write("target", "x");
  ASSERT_EQ(symlink(dir.Path("target").c_str(), dir.Path("d.bsy").c_str()), 0);
  judged("d.bsy", &d);
  // Device, inode and time all match the link, and it is refused all the same: the type is a
  // condition of its own.
  EXPECT_EQ(fs.RemoveIfSame(dir.Path("d.bsy"), d.device, d.inode, d.lastWriteSeconds).code(),
            FsCode::kLink);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"b.bsy", "c.bsy", "d.bsy", "target"}));
}

// Only our own temporaries go, once old enough and held by no writer.
TEST(FileSystemTest, OnlyAbandonedTemporariesOfOursAreRemoved) {
  TempDir dir;
  PosixFileSystem fs;
  const time_t now = time(nullptr);
  auto age = [&](const char* name, time_t seconds) {
    // Both access and modification time are set. AT_SYMLINK_NOFOLLOW ages a link itself and leaves
    // the file it names alone.
    struct timespec t[2] = {{now - seconds, 0}, {now - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.Path(name).c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
  };
  // The cutoff is a point in time, not an age. Files aged by the constant plus 60 seconds lie a
  // minute before it, and those written now lie well after it.
  const int64_t before = int64_t(now) - TEMPORARY_ABANDONED_AFTER_SECONDS;
  // A name of ours is ".vnk-", a name that is not empty, "-" and six letters or digits. In
  // .vnk-.vnk-nodelist-journal-Xy9Z00 the inner name is .vnk-nodelist-journal. That file itself
  // stays because its last dash is followed by "journal", seven letters; "install" has seven too.
  // A new fixed name ending in a dash and six letters would be taken for a temporary.
  struct Case {
    const char* name;
    bool old;
    bool gone;
  } cases[] = {
      {".vnk-00FA0007.flo-a1B2c3", true, true},
      {".vnk-.vnk-nodelist-journal-Xy9Z00", true, true},
      {".vnk-00FA0007.flo-a1B2c4", false, false},    // written now
      {".vnk-nodelist-journal", true, false},        // the nodelist's own
      {".vnk-nodelist-install", true, false},
      {".vnk-00FA0007.flo-a1B2c", true, false},      // five letters
      {".vnk--a1B2c3", true, false},                  // no name
      {".vnk-00FA0007.flo-a1B.c3", true, false},
      {".other-00FA0007.flo-a1B2c3", true, false},
      {"vnk-00FA0007.flo-a1B2c3", true, false},      // not hidden
      {".NODEX.DAT.vnk-new", true, false},
      {".vornak-journal", true, false},              // an unfinished change's
      {".vornak-hidden.00FA0007.flo", true, false},
      {".vornak-staged.00FA0007.out", true, false},
  };
  for (const Case& c : cases) {
    dir.Write(c.name, "x");
    if (c.old) age(c.name, TEMPORARY_ABANDONED_AFTER_SECONDS + 60);
  }
  // One a writer still holds, one that is a link, one that is a directory.
  dir.Write(".vnk-big.dat-HELD00", "x");
  // An hour must stay longer than TEMPORARY_ABANDONED_AFTER_SECONDS, since the second pass below
  // expects this file to be old enough.
  age(".vnk-big.dat-HELD00", 3600);
  const int held = open(dir.Path(".vnk-big.dat-HELD00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // flock belongs to the open file, not to the process, so this lock also stops an attempt through
  // another descriptor in the same process.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  dir.Write("outside", "precious");
  ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path(".vnk-link.flo-LINK00").c_str()), 0);
  age(".vnk-link.flo-LINK00", 3600);
  dir.MakeDir(".vnk-dir-DIR000");

  std::vector<std::string> removed;
  ASSERT_TRUE(fs.RemoveAbandonedTemporaries(dir.path(), before, &removed));
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{".vnk-.vnk-nodelist-journal-Xy9Z00",
                                               ".vnk-00FA0007.flo-a1B2c3"}));
  for (const Case& c : cases) EXPECT_EQ(dir.Exists(c.name), !c.gone) << c.name;
  EXPECT_TRUE(dir.Exists(".vnk-big.dat-HELD00"));
  EXPECT_TRUE(dir.Exists(".vnk-dir-DIR000"));
  EXPECT_EQ(dir.Read("outside"), "precious");
  struct stat link;
  EXPECT_EQ(lstat(dir.Path(".vnk-link.flo-LINK00").c_str(), &link), 0);
  // Closing the only descriptor gives up the lock, which is the one thing that kept the file
  // through the first pass.
  close(held);
  ASSERT_TRUE(fs.RemoveAbandonedTemporaries(dir.path(), before, &removed));
  // The vector still held two names from the first pass, so the call starts its list afresh and
  // does not append.
  EXPECT_EQ(removed, std::vector<std::string>{".vnk-big.dat-HELD00"});
  EXPECT_EQ(fs.RemoveAbandonedTemporaries(dir.Path("none"), before).code(), FsCode::kNotFound);
}

// A rewrite killed before its rename leaves its temporary, locked while it
// wrote: the clean-up takes it once it is old, never while it is written.
TEST(FileSystemTest, ATemporaryIsHeldWhileItIsWrittenAndAbandonedWhenItsWriterIsKilled) {
  TempDir dir;
  dir.Write("00FA0007.flo", "old\r\n");
  // The pipes put the two processes in step: the child reports on "ready" that its temporary is
  // written, then waits on "go" until the parent has tried the clean-up.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixFileSystem writer;
    writer.SetStepHook([&](FsStep step, const std::string&) {
      if (step == FsStep::kReplaceSync) {  // written, not yet in place
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        (void)!read(go[0], &c, 1);
        // SIGKILL can't be caught, so the writer has no chance to remove its file. The kernel
        // closes its descriptors, and with them goes the lock.
        raise(SIGKILL);
      }
      return FsStatus();
    });
    (void)writer.ReplaceContents(dir.Path("00FA0007.flo"), "new\r\n");
    _exit(1);
  }
  char c = 0;
  // Waits until the temporary exists; a clean-up run earlier would find nothing and prove nothing.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  PosixFileSystem fs;
  // A cutoff an hour ahead makes even a file written this moment count as old, so only the lock
  // can protect it.
  const int64_t everything = int64_t(time(nullptr)) + 3600;  // however young
  std::vector<std::string> removed;
  ASSERT_TRUE(fs.RemoveAbandonedTemporaries(dir.path(), everything, &removed));
  EXPECT_TRUE(removed.empty());  // its writer is at work
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  // The lock is sure to be gone only when the child has ended, so the second clean-up must come
  // after this wait.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left = dir.List();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(IsTemporaryName(left[0])) << left[0];
  ASSERT_TRUE(fs.RemoveAbandonedTemporaries(dir.path(), everything, &removed));
  EXPECT_EQ(removed, std::vector<std::string>{left[0]});
  EXPECT_EQ(dir.List(), std::vector<std::string>{"00FA0007.flo"});
  EXPECT_EQ(dir.Read("00FA0007.flo"), "old\r\n");
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST(FileSystemTest, FileInfoCarriesSizeAndLocalTime) {
  TempDir dir;
  PosixFileSystem fs;
  dir.Write("f", "12345");
  // The time is set and read back as local time, so the expected values hold in whatever zone the
  // tests run.
  dir.SetTime("f", 2001, 3, 5, 9, 7, 30);
  FileInfo info;
  ASSERT_TRUE(fs.GetInfo(dir.Path("f"), &info));
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.lastWrite.year, 2001);
  EXPECT_EQ(info.lastWrite.month, 3);
  EXPECT_EQ(info.lastWrite.day, 5);
  EXPECT_EQ(info.lastWrite.hour, 9);
  EXPECT_EQ(info.lastWrite.minute, 7);
  EXPECT_EQ(info.name, "f");
}

TEST(FileSystemTest, OpenModes) {
  TempDir dir;
  PosixFileSystem fs;
  EXPECT_EQ(fs.Open(dir.Path("none"), OpenMode::kRead), nullptr);
  {
    // kAppend creates a missing file, which kRead above does not. The block closes the file before
    // it is opened again, and the second open has to add to the first line and not cut it off.
    auto f = fs.Open(dir.Path("a.flo"), OpenMode::kAppend);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Write("one\r\n", 5));
  }
  {
    auto f = fs.Open(dir.Path("a.flo"), OpenMode::kAppend);
    ASSERT_TRUE(f->Write("two\r\n", 5));
  }
  EXPECT_EQ(dir.Read("a.flo"), "one\r\ntwo\r\n");
  // kCreateNew refuses a name that exists, and the contents don't matter.
  EXPECT_EQ(fs.Open(dir.Path("a.flo"), OpenMode::kCreateNew), nullptr);
  // Kept open to the end of the test, because the refusal below depends on it. It applies between
  // two opens of the same process as well.
  auto locked = fs.Open(dir.Path("a.flo"), OpenMode::kReadWrite, Sharing::kDenyWrite);
  ASSERT_NE(locked, nullptr);
  FsStatus st;
  EXPECT_EQ(fs.Open(dir.Path("a.flo"), OpenMode::kReadWrite, Sharing::kDenyWrite, &st), nullptr);
  EXPECT_EQ(st.code(), FsCode::kBusy);
}

TEST(ProfileTest, ValuesRoundTripEveryByteAndKeepOtherValues) {
  TempDir dir;
  PosixFileSystem fs;
  IniProfileStore store(fs, dir.Path("VNK.INI"));
  std::string value;
  EXPECT_FALSE(store.Query("VNK", "VNK_CONFIG", &value));

  // The 256 bytes include NUL, line ends, '=' and brackets, which would break a text file of lines
  // if stored as they are. The store writes values as hex digits for that reason.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
  ASSERT_TRUE(store.Write("VNK", "VNK_CONFIG", bytes));
  ASSERT_TRUE(store.Write("OTHER", "KEY", "x"));
  ASSERT_TRUE(store.Write("VNK", "SECOND", "y"));
  ASSERT_TRUE(store.Query("VNK", "VNK_CONFIG", &value));
  EXPECT_EQ(value, bytes);

  // A shorter value must replace the long one completely. In the file it becomes 73686f7274, two
  // digits for each of the five letters.
  ASSERT_TRUE(store.Write("VNK", "VNK_CONFIG", "short"));
  ASSERT_TRUE(store.Query("VNK", "VNK_CONFIG", &value));
  EXPECT_EQ(value, "short");
  ASSERT_TRUE(store.Query("OTHER", "KEY", &value));
  EXPECT_EQ(value, "x");
  ASSERT_TRUE(store.Query("VNK", "SECOND", &value));
  EXPECT_EQ(value, "y");
  // One line per value: the file stays readable.
  EXPECT_NE(dir.Read("VNK.INI").find("[VNK]\nVNK_CONFIG=73686f7274\n"), std::string::npos);
}

TEST(ProfileTest, AProfileThatCannotBeReadIsNotOverwritten) {
  TempDir dir;
  test::FaultyFileSystem fs;
  dir.Write("VNK.INI", "[VNK]\nVNK_CONFIG=78\n[OTHER]\nKEY=79\n");
  IniProfileStore store(fs, dir.Path("VNK.INI"));
  // Write has to read the file first to keep the other values. If a failed read were taken for an
  // empty profile, the rewrite would drop KEY of [OTHER], so the error has to end the call before
  // anything is written.
  fs.Fail(test::FsOp::kRead, "VNK.INI");
  EXPECT_FALSE(store.Write("VNK", "VNK_CONFIG", "z"));
  EXPECT_EQ(dir.Read("VNK.INI"), "[VNK]\nVNK_CONFIG=78\n[OTHER]\nKEY=79\n");
}

TEST(ProfileTest, ALineThatIsNotHexIsNoValue) {
  TempDir dir;
  PosixFileSystem fs;
  // The section and key are found, but 'z' is no hex digit, so Query reports no value instead of
  // returning the raw text.
  dir.Write("VNK.INI", "[VNK]\nVNK_CONFIG=zz\n");
  IniProfileStore store(fs, dir.Path("VNK.INI"));
  std::string value;
  EXPECT_FALSE(store.Query("VNK", "VNK_CONFIG", &value));
}

}  // namespace
}  // namespace vnk
