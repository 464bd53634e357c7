// The scan against files that are not what they seem: a list swapped for a
// FIFO between the search and the open, names of devices and FIFOs in an
// attach list, lines longer than any path, a list of 100 MB without a line
// end under a memory limit, an outbound that is a file, and the progress of
// a long scan.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "outbound/list_reader.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/reaction.h"
#include "support/outbound_test.h"

namespace vnk {
namespace {

// States() follows next from the front of the program's list, so its result stands in list order
// and can be held against the rows that Column() returns.
class HostileScanTest : public test::OutboundTest {
 protected:
  std::vector<ListedState> States() const {
    std::vector<ListedState> states;
    for (const OutboundEntry* e = program.outboundList.front(); e != nullptr; e = e->next)
      states.push_back(e->state);
    return states;
  }
};

// Puts a FIFO where `path` was: what a process swapping the file does.
void SwapInFifo(const std::string& path) {
  // The old name has to go first, since mkfifo fails with EEXIST on a name that is taken. A
  // failing ASSERT leaves just this helper, not the scan that called it.
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

// Opening a FIFO for reading normally waits until some writer opens it, so a scan that trusted its
// directory search would hang here. Each round swaps one kind of file the scan opens, and its row
// must stay, marked unreadable, with no message box.
TEST_F(HostileScanTest, AListSwappedForAFifoBeforeItsOpenIsUnreadableAndNeverWaitedFor) {
  dir.Write("out/00000001.REQ", "FILES\n");
  dir.Write("out/00000001.FLO", "/nowhere\n");
  dir.Write("out/00000001.$$1", "\x03");
  // The length is given because the contents hold zero bytes; a plain literal would end at the
  // first of them and leave the file empty.
  dir.Write("out/00000001.try", std::string("\0\1\0\2\0", 5));
  dir.Write("out/00000001.hld", "1700000000\n");
  // This is zone 1, net 0, node 1, the node that 00000001 names: 0000 is the net and 0001 the
  // node.
  program.config.ownAddress = {1, 0, 1, 0};
  for (const char* swapped :
       {"00000001.REQ", "00000001.FLO", "00000001.$$1", "00000001.try", "00000001.hld"}) {
    SCOPED_TRACE(swapped);
    // The swap runs when the scan is about to open the name, after the search has already seen a
    // regular file there. A FIFO placed before the rescan would not test that gap.
    fs.BeforeOpen(swapped, SwapInFifo);
    RescanOutbound(program);  // with a blocking open this never returns
    const OutboundEntry* e = program.outboundList.front();
    while (e != nullptr && e->name != swapped) e = e->next;
    // The walk ends at null when the name has no row, so this must stop the test before e is used.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->state, ListedState::kUnreadable);
    EXPECT_EQ(program.rows.RowOf(e)->Text(COLUMN_SIZE), "Unreadable");
    EXPECT_TRUE(ui.boxes.empty());
    // The FIFO is removed before the write, which would otherwise open the FIFO itself instead of
    // making a file. With a regular file back in place, the next round again has one swapped name.
    // The new contents don't matter, as a round looks at its own swapped entry alone.
    std::remove(dir.Path(std::string("out/") + swapped).c_str());
    dir.Write(std::string("out/") + swapped, "x\n");
  }
}

// A listed path that exists but is a device, a FIFO or a directory must be told apart from one
// that doesn't exist, and must not be opened to find out its size.
TEST_F(HostileScanTest, NamesThatAreNotFilesShowSoAndAreNotMissing) {
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  dir.MakeDir("adir");
  dir.Write("file", "12345");
  // The ^ and # in front of two paths are not part of the names. Left on, they would make both
  // paths Missing instead of Not a file.
  const std::string list = "/dev/zero\n^" + fifo + "\n/dev/tty\n/proc/self/mem\n#" +
                           dir.Path("adir") + "\n" + dir.Path("file") + "\n/nowhere\n";
  dir.Write("out/0078002D.FLO", list);
  RescanOutbound(program);
  char listSize[16];
  // The size is worked out here because the list contains the temporary directory's path, whose
  // length varies. The column is seven wide and right-aligned, as in the row of the five-byte
  // file.
  snprintf(listSize, sizeof listSize, "%7zu", list.size());
  EXPECT_EQ(Column(COLUMN_SIZE),
            (std::vector<std::string>{listSize, "Not a file", "Not a file", "Not a file",
                                      "Not a file", "Missing", "      5", "Missing"}));
  // The list itself comes first and counts as read: bad names in it mark their own rows, not the
  // list.
  EXPECT_EQ(States(), (std::vector<ListedState>{
                          ListedState::kRead, ListedState::kNotAFile, ListedState::kNotAFile,
                          ListedState::kNotAFile, ListedState::kNotAFile, ListedState::kMissing,
                          ListedState::kRead, ListedState::kMissing}));
}

// A name of the outbound that is a symbolic link says so and where it
// leads; a point directory that is a link is one row, never read.
TEST_F(HostileScanTest, LinksShowWhatTheyAreAndAPointDirectoryThatIsOneIsNotRead) {
  Put("elsewhere/list", "/nowhere/x\n");
  Put("elsewhere/points/00000001.out", std::string(60, '\0'));
  // symlink stores the target as text and doesn't check it, which is how the dead links below can
  // be made.
  auto link = [&](const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), dir.Path(name).c_str()), 0) << name;
  };
  link(dir.Path("elsewhere/list"), "out/0078002D.FLO");
  link(dir.Path("elsewhere/none"), "out/0078002E.flo");
  // A relative target is resolved from the link's own directory, so this name leads back to
  // itself. The row shows the target as written and calls the link dead, just like one whose
  // target is missing.
  link("0078002F.out", "out/0078002F.out");  // round in a loop
  link(dir.Path("elsewhere/points"), "out/0078002d.pnt");
  link(dir.Path("elsewhere"), "out/elsewhere");  // a directory: nothing
  RescanOutbound(program);
  // The linked list is still read, so its one line has a row, Missing. The packet behind the
  // linked point directory has none, and neither has the link to a plain directory.
  EXPECT_EQ(Column(COLUMN_SIZE),
            (std::vector<std::string>{"Link", "Link", "Missing", "Dead link", "Dead link"}));
  // The linked point directory comes first because it is an Other file, and those sort ahead of
  // the files of nodes.
  EXPECT_EQ(Column(COLUMN_NAME),
            (std::vector<std::string>{"0078002d.pnt -> " + dir.Path("elsewhere/points"),
                                      "0078002D.FLO -> " + dir.Path("elsewhere/list"),
                                      "/nowhere/x",
                                      "0078002E.flo -> " + dir.Path("elsewhere/none"),
                                      "0078002F.out -> 0078002F.out"}));
  EXPECT_EQ(Column(COLUMN_TYPE),
            (std::vector<std::string>{"Other", "FiAt Norm", "", "FiAt Norm", "Poll Norm"}));
  EXPECT_EQ(Entry("0078002d.pnt")->link, LinkKind::kLink);
  EXPECT_TRUE(ui.boxes.empty());
}

// A flag says in its row why it is stale, and only a stale one does.
TEST_F(HostileScanTest, AStaleFlagSaysWhyInItsRow) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  // The child must be collected before its id is used: until then it is a zombie and its id still
  // counts as a process.
  ASSERT_EQ(waitpid(child, &status, 0), child);  // gone
  // The time is set after the write, because writing would bring it back to the present. Ages
  // count back from the test's clock.
  auto flag = [&](const std::string& name, const std::string& contents, time_t age) {
    dir.Write("out/" + name, contents);
    const time_t when = clock.now - age;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(dir.Path("out/" + name).c_str(), t), 0);
  };
  // 3 * 3600 + 300 seconds is 3 h 5 min and shows as 3 h: the note rounds down to whole hours, and
  // to whole days for the .csy flag below.
  flag("00780030.bsy", std::to_string(child) + "\n", 3 * 3600 + 300);
  flag("00780031.bsy", std::to_string(getppid()) + "\n", 600);  // the mailer at work
  // An empty flag names no process to look for, so its age alone can make it stale.
  flag("00780032.csy", "", 2 * 86400 + 60);
  flag("00780033.bsy", std::to_string(getpid()) + "\n", 0);  // this run's own
  RescanOutbound(program);
  EXPECT_EQ(Column(COLUMN_NAME),
            (std::vector<std::string>{
                "00780030.bsy (stale: process " + std::to_string(child) + " gone, 3 h)",
                "00780031.bsy", "00780032.csy (stale: 2 d)", "00780033.bsy"}));
  // Without the age limit the empty flag loses its note, while the one whose process is gone stays
  // stale for that reason alone.
  program.staleFlagMinutes = 0;  // never by age
  RescanOutbound(program);
  EXPECT_EQ(Column(COLUMN_NAME)[2], "00780032.csy");
  EXPECT_EQ(Entry("00780030.bsy")->staleFlag, STALE_FLAG_PROCESS_GONE);
}

TEST_F(HostileScanTest, ALineLongerThanAnyPathIsShownCutAndItsListMarked) {
  // The overlong lines stand between or before normal ones, to show that the rest of a cut line is
  // dropped up to its line end and not taken for a new line.
  const std::string longLine(LIST_LINE_LIMIT + 1000, 'p');
  dir.Write("out/0078002D.FLO", "/nowhere/a\r\n" + longLine + "\r\n/nowhere/b");
  dir.Write("out/0078002D.REQ", std::string(LIST_LINE_LIMIT + 1, 'r') + "\nNEWS");
  RescanOutbound(program);
  // Four rows for the .FLO (itself and three lines) and three for the .REQ (itself and two), so
  // the cut lines are rows 2 and 5.
  ASSERT_EQ(ui.list.Count(), 7u);
  EXPECT_EQ(Column(COLUMN_SIZE)[2], "Line cut");
  EXPECT_EQ(Column(COLUMN_SIZE)[3], "Missing");
  EXPECT_EQ(Column(COLUMN_SIZE)[5], "Line cut");
  EXPECT_EQ(States(), (std::vector<ListedState>{
                          ListedState::kHasCutLine, ListedState::kMissing, ListedState::kLineCut,
                          ListedState::kMissing, ListedState::kHasCutLine, ListedState::kLineCut,
                          ListedState::kRead}));
  const OutboundEntry* cut = program.outboundList.front()->next->next;
  EXPECT_EQ(cut->listedPath, longLine.substr(0, LIST_LINE_LIMIT));
  // Writing this list back would lose the part of the line that was cut off, so a list with a cut
  // line must be refused.
  EXPECT_FALSE(ListCanBeRewritten(*cut->parent));
  EXPECT_EQ(Column(COLUMN_NAME)[6], "NEWS");
}

// The reader's line rules, a cut line's line end included.
TEST(ListReaderTest, LinesTheirEndsAndCuts) {
  test::TempDir dir;
  PosixFileSystem fs;
  // A lone CR at the end of the file ends a line but doesn't make an empty one, and \x1A ends the
  // list, so "c" is not returned. A line of three times the limit gives one cut line, not three.
  // The literal is split after \x1A because the hex escape would take in the c.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // content "|" line end, "+" when cut
  } cases[] = {
      {"a\r\nb\nc", {"a|\r\n", "b|\n", "c|"}},
      {"a\r", {"a|\r"}},
      {"a\n\r", {"a|\n"}},
      {"a\n\nb\x1A" "c\n", {"a|\n", "|\n", "b|"}},
      {"", {}},
      {std::string(LIST_LINE_LIMIT, 'x') + "\r\n", {std::string(LIST_LINE_LIMIT, 'x') + "|\r\n"}},
      {std::string(LIST_LINE_LIMIT + 1, 'x') + "\r\ny",
       {std::string(LIST_LINE_LIMIT, 'x') + "|\r\n+", "y|"}},
      {std::string(3 * LIST_LINE_LIMIT, 'x'), {std::string(LIST_LINE_LIMIT, 'x') + "|+"}},
  };
  for (const Case& c : cases) {
    dir.Write("list", c.bytes);
    std::vector<std::string> got;
    ASSERT_TRUE(ReadListLines(fs, dir.Path("list"), [&](const ListReadLine& l) {
      got.push_back(std::string(l.content) + "|" + std::string(l.lineEnd) + (l.cut ? "+" : ""));
    }));
    EXPECT_EQ(got, c.lines);
  }
  // Failure comes back as a code and not as an empty list, which is what an empty file gives. The
  // FIFO is refused at once although it has no writer.
  EXPECT_EQ(ReadListLines(fs, dir.Path("nothing"), [](const ListReadLine&) {}).code(),
            FsCode::kNotFound);
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
  EXPECT_EQ(ReadListLines(fs, dir.Path("fifo"), [](const ListReadLine&) {}).code(),
            FsCode::kNotRegularFile);
}

// The address space this process uses now (the sanitizers reserve much of
// it up front).
rlim_t AddressSpaceInUse() {
  // The first number in statm is the total size of the address space in pages, the same quantity
  // that RLIMIT_AS limits.
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

TEST_F(HostileScanTest, AHundredMegabyteListWithoutALineEndIsReadInBoundedMemory) {
  // Sparse: a hundred megabytes of zero bytes, one line without an end.
  const std::string list = dir.Path("out/0078002D.FLO");
  int fd = open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(100) << 20), 0);
  close(fd);
  PosixFileSystem real;
  ScanPlace place{real, dir.Path("out"), program.config.ownAddress};
  OutboundList entries;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The limit is set in a child because lowering the hard limit can't be undone without privileges
  // and would bind the tests that follow.
  if (child == 0) {
    // Room for 32 MB more than now: a list read whole needs 100 MB at least.
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + (rlim_t(32) << 20);
    // Exit code 3 means the limit could not be set, 1 a wrong result. _exit skips the exit
    // handlers and buffered output the child inherited.
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    const ScanStatus st = ScanOutbound(place, &entries);
    const OutboundEntry* e = entries.front();
    // Both entries are the list and its single cut line. The size is tested before e->next is
    // followed, so a short list gives a failure, not a crash.
    const bool ok = st == ScanStatus::kListed && entries.size() == 2 &&
                    e->state == ListedState::kHasCutLine && e->next->state == ListedState::kLineCut &&
                    e->next->listedPath.size() == LIST_LINE_LIMIT;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the scan died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(HostileScanTest, AnOutboundThatIsAFileGetsOneClearMessage) {
  dir.Write("outfile.flo", "not a directory");
  // The path exists, so a check for existence alone would let it through; it must be a directory.
  SetConfigText(program.config.outboundDir, dir.Path("outfile.flo"));
  ui.ExpectBox(4012);
  RescanOutbound(program);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to find outbound path");
  EXPECT_TRUE(program.outboundList.empty());
}

TEST_F(HostileScanTest, ALongScanReportsItsProgressAndStopsWhenTold) {
  for (int i = 0; i < 20; ++i) {
    char name[32];
    snprintf(name, sizeof name, "out/%08X.OUT", i);
    dir.Write(name, "p");
  }
  std::vector<std::pair<size_t, size_t>> calls;
  ScanPlace place = program.OutboundPlace();
  place.progressStep = 8;
  place.progress = [&](size_t done, size_t total) {
    calls.emplace_back(done, total);
    return true;
  };
  OutboundList entries;
  EXPECT_EQ(ScanOutbound(place, &entries), ScanStatus::kListed);
  // There are two passes of 20 files, each reporting at 8 and 16. The search doesn't know its
  // total yet and passes 0; the reading pass knows it is 20. No closing call follows for the last
  // four files.
  EXPECT_EQ(calls, (std::vector<std::pair<size_t, size_t>>{{8, 0}, {16, 0}, {8, 20}, {16, 20}}));
  // Stopping at call 1 ends the search, and at call 3 the reading pass, whose first call is the
  // third.
  for (size_t stopAt : {size_t(1), size_t(3)}) {
    calls.clear();
    place.progress = [&](size_t done, size_t total) {
      calls.emplace_back(done, total);
      return calls.size() < stopAt;
    };
    EXPECT_EQ(ScanOutbound(place, &entries), ScanStatus::kStopped);
    EXPECT_EQ(calls.size(), stopAt);
    // The list held 20 entries from the scan before, so a stopped scan leaves neither the old
    // entries nor a part of the new ones.
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(HostileScanTest, TheRescanShowsItsProgressThroughTheInterface) {
  // One file more than the step, 4097, gives exactly one report in each pass.
  for (size_t i = 0; i < SCAN_PROGRESS_STEP + 1; ++i) {
    char name[32];
    snprintf(name, sizeof name, "out/%08zX.OUT", i);
    dir.Write(name, "");
  }
  RescanOutbound(program);
  EXPECT_EQ(ui.progress, (std::vector<std::string>{
                             "Reading the outbound: 4096 files",
                             "Reading lists and counters: 4096 of 4097 entries"}));
  EXPECT_EQ(ui.progressEnded, 1);
  EXPECT_EQ(ui.list.Count(), SCAN_PROGRESS_STEP + 1);
  // Told to stop (Alt+X, the terminal gone): no list, no box.
  ui.progress.clear();
  // The stop comes in the search, so there is one message. The rows of the rescan before must go
  // too.
  ui.stopProgressAfter = 1;
  RescanOutbound(program);
  EXPECT_EQ(ui.progress.size(), 1u);
  EXPECT_EQ(ui.list.Count(), 0u);
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace vnk
