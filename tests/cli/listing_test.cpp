// vornak list and vornak nodelist as processes on the demo system, every
// subcommand's --help, and a run killed by SIGTERM while it holds busy
// flags.
#include <signal.h>
#include <sys/inotify.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/cli_test_support.h"

namespace vnk::test {
namespace {

namespace fs = std::filesystem;

// Splits at newlines. The newline that ends the last line adds no empty entry, so the size is the
// number of lines printed; empty lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so a row with one field too many or a trailing blank does not match.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(CliTest, ListPrintsEveryRowOfEveryZoneWithItsFieldsAndChangesNothing) {
  // A list with a line longer than any path, and a name that would move
  // the cursor.
  dir().Write("outbound/00FA0030.flo", "/" + std::string(70000, 'a') + "\r\n");
  dir().Write("outbound/00FA0031.out\x1b[2J", "");
  // Taken after the two files above are written, so they belong to the starting state and only
  // what the runs change can show up in the comparison at the end.
  const Tree before = Snapshot(root());
  const Ran json = Run({"list", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  const std::vector<std::string> rows = Lines(json.out);
  // These rows must be present, in any order and among others. They are raw strings: the two
  // backslashes in NODELIST.ZIP\\x20 are both in the output, as JSON's form of the text \x20.
  // $ROOT and $CLO are filled in below, while the $$1 of a file name stays as it is.
  const char* expected[] = {
      R"({"zone":2,"address":"2:250/8","type":"attach-list","flavor":"crash","time":"2026-12-21T22:15:00","size":$CLO,"state":"found","file":"outbound/00FA0008.clo","path":"$ROOT/outbound/00FA0008.clo","network":null})",
      R"({"zone":2,"address":"2:250/8","type":"attached-file","flavor":"crash","time":"2026-12-01T09:30:00","size":18231,"state":"found","file":"outbound/00FA0008.clo","line":"^$ROOT/files/NEWS.ZIP","path":"$ROOT/files/NEWS.ZIP","network":null})",
      R"({"zone":2,"address":"2:250/8","type":"attached-file","flavor":"crash","time":null,"size":null,"state":"missing","file":"outbound/00FA0008.clo","line":"$ROOT/files/GONE.TXT","path":"$ROOT/files/GONE.TXT","network":null})",
      R"({"zone":2,"address":"2:250/8","type":"no-connect","flavor":null,"time":"2026-12-21T22:15:00","size":2,"state":"found","file":"outbound/00FA0008.$$1","path":"$ROOT/outbound/00FA0008.$$1","tries":2,"network":null})",
      R"({"zone":2,"address":"2:250/8.2","type":"packet","flavor":"normal","time":"2026-12-21T22:15:00","size":240,"state":"found","file":"outbound/00fa0008.pnt/00000002.out","path":"$ROOT/outbound/00fa0008.pnt/00000002.out","network":null})",
      R"({"zone":2,"address":"2:250/12","type":"requested-file","flavor":null,"time":null,"size":null,"state":"found","file":"outbound/00FA000C.REQ","line":"FILES !***","network":null})",
      R"({"zone":2,"address":"2:250/12","type":"requested-file","flavor":null,"time":null,"size":null,"state":"found","file":"outbound/00FA000C.REQ","line":"NODELIST.ZIP\\x20","network":null})",
      R"({"zone":2,"address":"2:250/12","type":"tries","flavor":null,"time":"2026-12-21T22:15:00","size":23,"state":"found","file":"outbound/00fa000c.try","path":"$ROOT/outbound/00fa000c.try","good":2,"bad":5,"comment":"connection refused","network":null})",
      R"({"zone":2,"address":null,"type":"other","flavor":null,"time":"2026-12-21T22:15:00","size":19,"state":"found","file":"outbound/README.txt","path":"$ROOT/outbound/README.txt","network":null})",
      R"({"zone":1,"address":"1:1/2","type":"attach-list","flavor":"hold","time":"2026-12-20T07:03:00","size":0,"state":"found","file":"outbound.001/00010002.hlo","path":"$ROOT/outbound.001/00010002.hlo","network":null})",
  };
  for (std::string row : expected) {
    row = Rooted(row);
    // The list holds absolute paths, so its size changes with the length of the temporary
    // directory's name and has to be read from the file itself.
    if (size_t at = row.find("$CLO"); at != std::string::npos)
      row.replace(at, 4, std::to_string(dir().Read("outbound/00FA0008.clo").size()));
    EXPECT_TRUE(Holds(rows, row)) << row << "\n" << json.out;
  }
  // Each is set by at least one row. The overlong line has to show up twice: in a row that says
  // the list has a cut line, and in a row for the cut line itself.
  bool cut = false, lineCut = false, escaped = false;
  for (const std::string& row : rows) {
    EXPECT_EQ(row.rfind("{\"zone\":", 0), 0u) << row;
    EXPECT_EQ(row.back(), '}') << row;
    cut |= row.find(R"("state":"has-cut-line","file":"outbound/00FA0030.flo")") != std::string::npos;
    lineCut |= row.find(R"("state":"line-cut","file":"outbound/00FA0030.flo")") != std::string::npos;
    // The escape character has to come out as the visible text \x1b, its backslash doubled by
    // JSON, and not as the raw byte.
    escaped |= row.find(R"("file":"outbound/00FA0031.out\\x1b[2J")") != std::string::npos;
  }
  EXPECT_TRUE(cut && lineCut);
  EXPECT_TRUE(escaped) << json.out;

  // The same rows as text and as TSV (under its line of names).
  const Ran text = Run({"list"});
  const Ran tsv = Run({"list", "--tsv"});
  EXPECT_EQ(Lines(text.out).size(), rows.size());
  ASSERT_EQ(Lines(tsv.out).size(), rows.size() + 1);
  EXPECT_EQ(Lines(tsv.out)[0], "zone\taddress\ttype\tflavor\ttime\tsize\tstate\tfile\tline\tnote\tnetwork");
  // Empty fields keep their tabs: the two tabs after "tries" enclose the missing flavor, the two
  // after the file name the missing line, and the tab at the end comes before an empty network.
  EXPECT_TRUE(Holds(Lines(tsv.out), "2\t2:250/12\ttries\t\t2026-12-21T22:15:00\t23\tfound\t"
                                    "outbound/00fa000c.try\t\t(2 good, 5 bad) connection refused\t"))
      << tsv.out;
  EXPECT_TRUE(Holds(Lines(text.out),
                    Rooted("                                                 Missing    "
                           "$ROOT/files/GONE.TXT")))
      << text.out;
  EXPECT_TRUE(Holds(Lines(text.out),
                    "2:250/12        NoConnect 2026-12-21T22:15:00          2  "
                    "outbound/00FA000C.$$3 (7 Tries)"))
      << text.out;
  // One comparison covers all three runs, JSON, text and TSV.
  EXPECT_EQ(TreeDiff(before, Snapshot(root())), "");
}

TEST_F(CliTest, ListShowsOnlyTheZoneKindsAndNodeAsked) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // the "file" of each row, in order
  };
  // A name comes back once for each row that carries it: an attach list has a row of its own and
  // one for each file it names, and a request file one for each line. So 00010001.flo stands twice
  // in zone 1 and 00FA000C.REQ three times.
  const Case cases[] = {
      {{"--zone", "1"},
       {"outbound.001/00010001.flo", "outbound.001/00010001.flo", "outbound.001/00010001.out",
        "outbound.001/00010002.bsy", "outbound.001/00010002.hlo"}},
      {{"--node", "250/8.2", "--filter", "attach-list,packet"},
       {"outbound/00fa0008.pnt/00000002.flo", "outbound/00fa0008.pnt/00000002.out"}},
      {{"--filter", "requested-file"},
       {"outbound/00FA000C.REQ", "outbound/00FA000C.REQ", "outbound/00FA000C.REQ"}},
      {{"--node", "1:1/2"}, {"outbound.001/00010002.bsy", "outbound.001/00010002.hlo"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"list", "--tsv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = Run(args);
    EXPECT_EQ(ran.code, 0) << ran.err;
    std::vector<std::string> files;
    for (const std::string& line : Lines(ran.out)) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
      // Counted from 0, field 7 is the file column. The line of column names is skipped by its
      // first field. getline drops an empty last field, so a row with no network gives 10 fields
      // instead of 11, which is still enough here.
      if (fields.size() > 7 && fields[0] != "zone") files.push_back(fields[7]);
    }
    EXPECT_EQ(files, c.files) << c.args[0] << " " << c.args[1];
  }
}

TEST_F(CliTest, TheSummaryAddsUpWhatWaitsForEachNode) {
  // 250/8: its packets (.out 472, .cut 60), the files its lists name that
  // are there (NEWS.ZIP 18231, nodediff.a22 4410, TK000001.TIC 27), not
  // the missing one, nor the lists, the flag or the counter.
  const Ran ran = Run({"list", "--summary", "--json", "--node", "250/8"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  // The age depends on the clock, so the expected row is split around it: head ends just before
  // the number and tail starts just after it. The sums are 472 + 60 + 18231 + 4410 + 27 = 23200
  // bytes in all, with 472 + 27 = 499 normal and 60 + 18231 + 4410 = 22701 crash.
  const std::string head =
      R"({"zone":2,"address":"2:250/8","files":5,"bytes":23200,"oldest":"2026-12-21T22:15:00","age":)";
  const std::string tail =
      R"(,"flavors":{"normal":{"files":2,"bytes":499},"crash":{"files":3,"bytes":22701}},"busy":true,"tries":2,"good":null,"bad":null,"heldUntil":null,"network":null})"
      "\n";
  ASSERT_EQ(ran.out.rfind(head, 0), 0u) << ran.out;
  // Guards the subtraction in the next check, which would wrap around if the output were shorter
  // than tail.
  ASSERT_GE(ran.out.size(), head.size() + tail.size());
  EXPECT_EQ(ran.out.substr(ran.out.size() - tail.size()), tail);
  struct tm oldest = {};
  // The year counts from 1900 and the month from 0, so this is 2026-12-21 22:15 in local time. The
  // -1 lets mktime find out by itself whether daylight saving time applies.
  oldest.tm_year = 126, oldest.tm_mon = 11, oldest.tm_mday = 21, oldest.tm_hour = 22,
  oldest.tm_min = 15, oldest.tm_isdst = -1;
  // stol stops at the comma that begins tail. The five seconds below allow for the time between
  // the program's look at the clock and this one.
  const long age = std::stol(ran.out.substr(head.size()));
  EXPECT_NEAR(double(age), double(time(nullptr) - mktime(&oldest)), 5.0);

  // 250/12: its hold packet and its request (which has no flavor).
  const Ran text = Run({"list", "--summary", "--zone", "2"});
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 5u) << text.out;
  // The hold packet has 2108 of the 2159 bytes; the other 51 are the request's, which appear in
  // the total but under no flavor. The age in parentheses is left out, between this check and the
  // next.
  EXPECT_EQ(lines[2].rfind("2:250/12       files 2  bytes 2159  oldest 2026-12-21T22:15:00 (", 0), 0u)
      << text.out;
  // The 7 tries match the no-connect file 00FA000C.$$3 in the plain list, and 2/5 are the good and
  // bad counts of 00fa000c.try.
  const std::string end = ")  hold:1/2108  tries 7  connects 2/5";
  EXPECT_EQ(lines[2].substr(lines[2].size() - end.size()), end) << text.out;
}

// Only Other files, ".z" files and ticks no list names belong to no node:
// a packet of 0:0/0 (in an outbound of zone 0) is that node's, in its row
// and in the summary.
TEST_F(CliTest, APacketOfNodeZeroIsThatNodesInItsRowAndSummary) {
  dir().Write("outbound.000/00000000.out", std::string(40, 'p'));
  const Ran rows = Run({"list", "--json", "--filter", "packet"});
  ASSERT_EQ(rows.code, 0) << rows.err;
  EXPECT_NE(rows.out.find(R"({"zone":0,"address":"0:0/0","type":"packet","flavor":"normal",)"),
            std::string::npos)
      << rows.out;
  const Ran summary = Run({"list", "--summary", "--tsv"});
  ASSERT_EQ(summary.code, 0) << summary.err;
  bool found = false;
  // The columns are zone, address, number of files and bytes: one packet of 40 bytes.
  for (const std::string& line : Lines(summary.out))
    found |= line.rfind("0\t0:0/0\t1\t40\t", 0) == 0;
  EXPECT_TRUE(found) << summary.out;
}

// A flag the screen marks stale is marked so in every form of the list;
// a flag of a live program is not.
TEST_F(CliTest, AStaleFlagSaysWhyInEveryFormAndALiveOneSaysNothing) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // The child must be reaped as well as ended: until then it remains a zombie whose process id
  // still exists, and the flag would not name a process that is gone.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  dir().Write("outbound/00FA000C.bsy", std::to_string(gone) + "\n");
  // Three hours and one minute, so that the age is past the full third hour and reads "3 h"
  // however the clock ticks during the test.
  const time_t then = time(nullptr) - 3 * 3600 - 60;
  const struct timespec at[2] = {{then, 0}, {then, 0}};
  // Has to follow the write above, which sets the file's time to now.
  ASSERT_EQ(utimensat(AT_FDCWD, Path("outbound/00FA000C.bsy").c_str(), at, 0), 0);
  const std::string why = "stale: process " + std::to_string(gone) + " gone, 3 h";

  const Ran text = Run({"list", "--filter", "busy"});
  ASSERT_EQ(text.code, 0) << text.err;
  bool stale = false, live = false;
  for (const std::string& line : Lines(text.out)) {
    // The reason must end the line in parentheses, which are the 2 characters added to its length.
    // The size is compared first so that the subtraction cannot wrap around.
    if (line.find("00FA000C.bsy") != std::string::npos)
      stale = line.size() > why.size() + 2 &&
              line.compare(line.size() - why.size() - 2, std::string::npos, "(" + why + ")") == 0;
    // live starts as false, so a missing row for the live flag fails the test just as a wrongly
    // marked one does.
    if (line.find("00FA0008.bsy") != std::string::npos)
      live = line.find("stale") == std::string::npos;
  }
  EXPECT_TRUE(stale && live) << text.out;
  const Ran json = Run({"list", "--json", "--filter", "busy"});
  EXPECT_NE(json.out.find("\"stale\":\"" + why + "\""), std::string::npos) << json.out;
  for (const std::string& line : Lines(json.out)) {
    if (line.find("00FA0008.bsy") != std::string::npos) {
      EXPECT_EQ(line.find("\"stale\""), std::string::npos) << line;
    }
  }
  const Ran tsv = Run({"list", "--tsv", "--filter", "busy"});
  EXPECT_NE(tsv.out.find("\t(" + why + ")\t"), std::string::npos) << tsv.out;
}

// A name that is a symbolic link says so and where it leads, as its row on
// the screen does.
TEST_F(CliTest, ALinkSaysWhereItLeadsInEveryForm) {
  dir().Write("elsewhere.txt", "x");
  ASSERT_EQ(symlink(Path("elsewhere.txt").c_str(), Path("outbound/00FA0030.flo").c_str()), 0);
  // symlink does not look at its target, so a link that leads nowhere can be made directly.
  ASSERT_EQ(symlink("/nonexistent", Path("outbound/00FA0032.hut").c_str()), 0);
  const Ran text = Run({"list"});
  ASSERT_EQ(text.code, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  // True if some line both contains the name and ends with the tail, so text printed after the
  // closing parenthesis fails the check.
  auto ends = [&](const std::string& name, const std::string& tail) {
    for (const std::string& l : lines)
      if (l.find(name) != std::string::npos && l.size() >= tail.size() &&
          l.compare(l.size() - tail.size(), std::string::npos, tail) == 0)
        return true;
    return false;
  };
  EXPECT_TRUE(ends("00FA0030.flo", "00FA0030.flo (Link -> " + Path("elsewhere.txt") + ")")) << text.out;
  EXPECT_TRUE(ends("00FA0032.hut", "00FA0032.hut (Dead link -> /nonexistent)")) << text.out;
  const Ran json = Run({"list", "--json"});
  EXPECT_NE(json.out.find("\"link\":\"" + Path("elsewhere.txt") + "\""), std::string::npos);
  EXPECT_NE(json.out.find("\"deadLink\":\"/nonexistent\""), std::string::npos) << json.out;
  const Ran tsv = Run({"list", "--tsv"});
  EXPECT_NE(tsv.out.find("\t(Dead link -> /nonexistent)\t"), std::string::npos) << tsv.out;
}

TEST_F(CliTest, NodelistFindsWhatTheEditorShowsAndChecksBothIndexes) {
  // 250/12 has no zone and is found in zone 2. The answers come in the order of the arguments, not
  // sorted by zone.
  Ran ran = Run({"nodelist", "find", "250/12", "1:1/2", "--json"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out,
            R"({"zone":2,"net":250,"node":12,"hub":0,"sysop":"Mary Jones","system":"Mary Jones'S Bbs","location":"Testville","phone":"1-555-0100","baud":9600,"modem":0,"callCost":0,"userCost":0,"flags":[],"password":false})"
            "\n"
            R"({"zone":1,"net":1,"node":2,"hub":0,"sysop":"John Smith","system":"John Smith'S Bbs","location":"Testville","phone":"1-555-0100","baud":9600,"modem":0,"callCost":0,"userCost":0,"flags":[],"password":false})"
            "\n");
  // Two arguments make up one name, and the search returns matches from both zones.
  ran = Run({"nodelist", "sysop", "John", "Smith"});
  EXPECT_EQ(ran.out,
            "2:250/8         John Smith  John Smith'S Bbs  Testville  1-555-0100  9600\n"
            "1:1/2           John Smith  John Smith'S Bbs  Testville  1-555-0100  9600\n");
  ran = Run({"nodelist", "net", "2:250"});
  EXPECT_EQ(Lines(ran.out).size(), 6u) << ran.out;
  EXPECT_EQ(Lines(ran.out).at(0),
            "2:250/0         Net Coordinator  Net Coordinator'S Bbs  Testville  1-555-0100  9600  host");

  ran = Run({"nodelist", "check"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, Rooted("$ROOT/nodelist/NODEX.NDX: sound: 48 entries, 2 leaves, 1 index blocks, 2 levels\n"
                            "$ROOT/nodelist/SYSOP.NDX: sound: 48 entries, 2 leaves, 1 index blocks, 2 levels\n"));
  // A key of SYSOP.NDX's first leaf out of its place.
  std::string sysop = dir().Read("nodelist/SYSOP.NDX");
  // Overwriting one letter keeps the file's length and structure, so the order of the keys is what
  // breaks: a key that began with C now begins with Z, ahead of smaller ones.
  const size_t key = sysop.find("Coordinator");
  ASSERT_NE(key, std::string::npos);
  sysop[key] = 'Z';
  dir().Write("nodelist/SYSOP.NDX", sysop);
  ran = Run({"nodelist", "check"});
  EXPECT_EQ(ran.code, 1);
  const std::vector<std::string> lines = Lines(ran.out);
  ASSERT_EQ(lines.size(), 2u) << ran.out;
  EXPECT_EQ(lines[1].rfind(Rooted("$ROOT/nodelist/SYSOP.NDX is damaged: check 1"), 0), 0u) << ran.out;
  // The damage is reported twice, as a line of the result and as the error message. The other
  // index still gets its own line, which is why two lines are expected above.
  EXPECT_EQ(ran.err, "vornak nodelist check: " + lines[1] + "\n");
}

TEST_F(CliTest, EverySubcommandSaysHowItIsUsed) {
  for (const char* name : {"list", "poll", "send", "request", "flavor", "readdress", "erase",
                           "unorphan", "clean", "nodelist"}) {
    const Ran ran = Run({name, "--help"});
    EXPECT_EQ(ran.code, 0) << name;
    // The blank after the name makes sure the usage is that of this very subcommand and not of one
    // whose name merely begins the same way.
    EXPECT_EQ(ran.out.rfind(std::string("usage: vornak ") + name + " ", 0), 0u) << ran.out;
    EXPECT_NE(ran.out.find("--config FILE"), std::string::npos) << name;
    EXPECT_EQ(ran.err, "");
  }
}

// A run killed while it holds busy flags gives every one back: the flags
// it takes appear one after another while it writes the lists of many
// nodes; it is sent SIGTERM the moment the first is seen.
TEST_F(CliTest, ARunKilledWhileItHoldsAFlagLeavesNoFlagAndNoHalfDoneNode) {
  std::vector<std::string> args = {"send", "--unlisted", "--flavor", "crash"};
  // With this many nodes the run is still busy when the signal arrives.
  for (int node = 1; node <= 800; ++node) args.push_back("300/" + std::to_string(node));
  args.push_back("--file");
  args.push_back("files/NEWS.ZIP");
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Set before the program starts: the kernel queues events from here on, so a flag made before
  // the first read is not missed. A flag renamed into place counts like one created there.
  ASSERT_GE(inotify_add_watch(watch, Path("outbound").c_str(), IN_CREATE | IN_MOVED_TO), 0);
  const int pid = Start(args);
  bool seen = false;
  alignas(inotify_event) char events[4096];
  while (!seen) {
    const ssize_t got = read(watch, events, sizeof events);
    ASSERT_GT(got, 0);
    // One read can return several events, each followed by a name of its own length, so the step
    // is the fixed part plus len. The buffer is aligned for the cast.
    for (char* p = events; p < events + got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      const std::string name = e->len > 0 ? e->name : "";
      // Twelve characters are eight digits and ".bsy", as in 012C0001.bsy.
      if (name.size() == 12 && name.substr(8) == ".bsy") seen = true;
      p += sizeof(inotify_event) + e->len;
    }
  }
  kill(pid, SIGTERM);
  const Ran ran = Wait(pid);
  close(watch);
  // The process has to end by the signal itself; an exit with a code, even after a proper
  // clean-up, would leave signal at 0.
  EXPECT_EQ(ran.signal, SIGTERM) << "exit code " << ran.code;

  // No flag of its own is left; each node has its line once or nothing,
  // and the nodes it says are done are exactly those with their line.
  std::set<std::string> done, written;
  for (const std::string& line : Lines(ran.out)) done.insert(line);
  for (const auto& e : fs::directory_iterator(Path("outbound"))) {
    const std::string name = e.path().filename().string();
    if (name != "00FA0008.bsy") {  // the demo's own
      EXPECT_NE(name.substr(name.size() > 4 ? name.size() - 4 : 0), ".bsy") << name << " left";
    }
    // 012C is net 300 in hexadecimal, so only files for the nodes of this run are looked at.
    if (name.rfind("012C", 0) != 0) continue;
    EXPECT_EQ(name.substr(8), ".clo") << name;
    EXPECT_EQ(dir().Read("outbound/" + name), Path("files/NEWS.ZIP") + "\r\n") << name;
    // The last four digits are the node in hexadecimal: 012C000A.clo gives 10 and so "done
    // 2:300/10", the line the program prints for it.
    written.insert("done 2:300/" + std::to_string(std::stoi(name.substr(4, 4), nullptr, 16)));
  }
  EXPECT_EQ(done, written);
  // Without this, a run stopped before its first node would pass, as two empty sets are equal.
  EXPECT_FALSE(written.empty());
}

}  // namespace
}  // namespace vnk::test
