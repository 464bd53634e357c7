// The subcommands that change the outbound, each run as a process on the
// demo system: what it prints on both streams, its exit code, and every
// byte of the tree afterwards.  Each case runs with --dry-run first, which
// must print the same lines ("would" for "done") and give the same code
// with not a byte changed; then for real.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "cli/cli_test_support.h"

namespace vnk::test {
namespace {

namespace fs = std::filesystem;

// How one path of the tree ends up.
struct Change {
  // A kGone path must be absent, a kBytes path must hold exactly the given bytes, and a kMovedFrom
  // path must hold what another path held before the run. A kNewOfSize path is checked by size
  // alone, since its contents depend on when the test runs.
  enum Kind { kGone, kBytes, kMovedFrom, kNewOfSize };
  Kind kind;
  std::string path;
  // The kBytes text goes through Rooted before it is compared, except for the literal "<hut for
  // 21>", which the test replaces with a packet built from the snapshot. For kMovedFrom this is a
  // key of the snapshot taken before the run.
  std::string what;  // kBytes: the bytes ($ROOT); kMovedFrom: the old path's bytes
  size_t size = 0;   // kNewOfSize: a new file of this size (a poll: dated now)
};
Change Gone(std::string path) { return {Change::kGone, std::move(path), "", 0}; }
// The bytes are compared whole, so a row that appends to a list must also give the lines already
// there, with their \r\n ends.
Change Bytes(std::string path, std::string bytes) {
  return {Change::kBytes, std::move(path), std::move(bytes), 0};
}
// The new path comes first and the old one second. This says nothing about the old path vanishing:
// a row for a rename also needs a Gone for it, as the "flavor" row has.
Change MovedFrom(std::string path, std::string from) {
  return {Change::kMovedFrom, std::move(path), std::move(from), 0};
}
Change NewOfSize(std::string path, size_t size) { return {Change::kNewOfSize, std::move(path), "", size}; }

// Rows fill this by position, so the order of the members matters. The setup comes last and has a
// default so that a row without one can leave it out.
struct ChangeCase {
  const char* name;
  std::vector<std::string> args;
  // The same code is expected of the dry run and of the real one. In the table a busy node gives 3
  // even when another address of the same command was done, as in "send past a busy node".
  int code;
  std::string out;  // exactly ($ROOT)
  // Only the real run is held to this; the dry run's standard error is shown only if its exit code
  // is wrong.
  std::string err;  // a line standard error holds ($ROOT); empty: it is empty
  // Paths are relative to the root of the tree. Whatever is not listed must stay as it was, so an
  // empty list means the command may change nothing.
  std::vector<Change> changes;
  // Called before the first snapshot, so what it writes, removes or dates belongs to the starting
  // state and needs no Change.
  std::function<void(TempDir&)> setup = nullptr;
};

// The name is the net and the node in hex: 00FA is 250 and 0008 is 8, so this lifts the busy flag
// of 2:250/8. Rows that work on that node's lists need it, or they would end as "busy" with code
// 3.
void FreeTheBusyNode(TempDir& dir) { fs::remove(dir.Path("outbound/00FA0008.bsy")); }

// A packet of net 250 with its header naming `node` (a type-2 packet:
// the destination's node at offset 2; its net and zone stay).
std::string PacketFor(std::string packet, uint8_t node) {
  // The node is a 16-bit number with its low byte first: 21 gives 0x15 at offset 2 and 0 at offset
  // 3. A uint8_t limits this helper to nodes up to 255, and the packet must be at least four bytes
  // long, because the indexing is not checked.
  packet[2] = char(node);
  packet[3] = 0;
  return packet;
}

// The lines with "done " in front of a line made "would ".
std::string Would(const std::string& lines) {
  std::string out;
  size_t start = 0;
  while (start < lines.size()) {
    const size_t end = lines.find('\n', start);
    // The newline stays with its line, so the pieces join up to the same text. When there is no
    // further newline, the count is npos and substr takes all that is left.
    std::string line = lines.substr(start, end == std::string::npos ? end : end - start + 1);
    // Four characters are replaced, so the blank after "done" stays. Only the start of a line
    // counts, and "busy" and "skipped" lines pass unchanged: "busy 2:250/8\ndone 2:250/12\n"
    // becomes "busy 2:250/8\nwould 2:250/12\n".
    if (line.rfind("done ", 0) == 0) line.replace(0, 4, "would");
    out += line;
    // Without this stop, npos + 1 would wrap to 0 and the loop would start over from the first
    // line.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The "flavor merged" row expects these lines after the one of the .flo list, in this order.
// "clean missing" expects the first two to remain with their marks and the GONE.TXT line to go.
const std::string kClo =
    "^$ROOT/files/NEWS.ZIP\r\n#$ROOT/files/nodediff.a22\r\n$ROOT/files/GONE.TXT\r\n";
// The blank after NODELIST.ZIP and the two blanks before the plus sign are deliberate: commands
// that add, move or erase lines must keep the others byte for byte. The password line is erased by
// its masked form, "FILES !***".
const std::string kReq = "FILES !SECRET\r\nNODELIST.ZIP \r\nNEWS.ZIP  +67A1B2C3\r\n";

// Expected names follow from the address: 250/12 is 00FA000C, 250/99 is 00FA0063, and point 2 of
// 250/8 is 00000002 in the directory 00fa0008.pnt. Zone 2 uses "outbound" and zone 1
// "outbound.001". The first letter of the extension carries the flavor, as in .cut for crash and
// .iut for immediate, while a normal poll ends in .out and a normal list in .flo.
std::vector<ChangeCase> Cases() {
  return {
      {"poll", {"poll", "250/12", "--flavor", "crash"}, 0, "done 2:250/12\n", "",
       {NewOfSize("outbound/00FA000C.cut", 60)}},
      {"poll of a point", {"poll", "250/8.2", "--flavor", "immediate"}, 0, "done 2:250/8.2\n", "",
       {NewOfSize("outbound/00fa0008.pnt/00000002.iut", 60)}},
      {"poll of a node the nodelist lacks", {"poll", "250/99", "--unlisted"}, 0,
       "done 2:250/99\n", "", {NewOfSize("outbound/00FA0063.out", 60)}},
      {"poll of a busy node", {"poll", "250/8", "--flavor", "direct"}, 3, "busy 2:250/8\n",
       "vornak poll: 2:250/8: Node is busy, try again later", {}},
      {"poll that exists", {"poll", "1:1/1", "250/20"}, 0, "skipped 1:1/1\ndone 2:250/20\n",
       "vornak poll: 1:1/1: Poll of requested type already exists",
       {NewOfSize("outbound/00FA0014.out", 60)}},
      {"send", {"send", "250/12", "--flavor", "crash", "--file", "files/NEWS.ZIP", "#files/nodediff.a22"},
       0, "done 2:250/12\n", "",
       {Bytes("outbound/00FA000C.clo", "$ROOT/files/NEWS.ZIP\r\n#$ROOT/files/nodediff.a22\r\n")}},
      {"send to two zones", {"send", "250/20", "1:1/1", "--file", "files/TK000001.TIC"}, 0,
       "done 2:250/20\ndone 1:1/1\n", "",
       {Bytes("outbound/00FA0014.flo", "$ROOT/files/TK000001.TIC\r\n"),
        Bytes("outbound.001/00010001.flo",
              "$ROOT/files/NEWS.ZIP\r\n$ROOT/files/TK000001.TIC\r\n")}},
      {"send past a busy node", {"send", "250/8", "250/12", "--file", "files/*.ZIP"}, 3,
       "busy 2:250/8\ndone 2:250/12\n", "vornak send: 2:250/8: Node is busy, try again later",
       {Bytes("outbound/00FA000C.flo", "$ROOT/files/NEWS.ZIP\r\n")}},
      {"send a kill file to two nodes", {"send", "250/12", "250/20", "--kill", "--yes", "--file", "files/NEWS.ZIP"},
       0, "done 2:250/12\ndone 2:250/20\n", "",
       {Bytes("outbound/00FA000C.flo", "^$ROOT/files/NEWS.ZIP\r\n"),
        Bytes("outbound/00FA0014.flo", "^$ROOT/files/NEWS.ZIP\r\n")}},
      {"request", {"request", "250/12", "nodelist.zip!pw"}, 0, "done 2:250/12\n", "",
       {Bytes("outbound/00FA000C.REQ", kReq + "NODELIST.ZIP !PW\r\n")}},
      {"request with its poll", {"request", "250/20", "--flavor", "crash", "news.zip"}, 0,
       "done 2:250/20\n", "",
       {Bytes("outbound/00FA0014.REQ", "NEWS.ZIP\r\n"), NewOfSize("outbound/00FA0014.cut", 60)}},
      {"update request", {"request", "250/20", "--update", "files/NEWS.ZIP"}, 0,
       "done 2:250/20\n", "",
       {Bytes("outbound/00FA0014.REQ", "NEWS.ZIP +1700000000\r\n"),
        NewOfSize("outbound/00FA0014.out", 60)},
       [](TempDir& dir) {
         // The second entry is the modification time. The row expects this very number in the
         // request line, "+1700000000", so the file's date has to be fixed rather than left to
         // when the tree was made.
         const struct timeval at[2] = {{1700000000, 0}, {1700000000, 0}};
         utimes(dir.Path("files/NEWS.ZIP").c_str(), at);
       }},
      {"request of a busy node", {"request", "250/8", "news.zip"}, 3, "busy 2:250/8\n",
       "vornak request: 2:250/8: Node is busy, try again later", {}},
      {"flavor", {"flavor", "--to", "crash", "00FA000C.hut"}, 0,
       "done outbound/00FA000C.hut -> outbound/00FA000C.cut\n", "",
       {Gone("outbound/00FA000C.hut"), MovedFrom("outbound/00FA000C.cut", "outbound/00FA000C.hut")}},
      {"flavor of a busy node's packet", {"flavor", "--to", "hold", "outbound/00FA0008.out"}, 3,
       "busy outbound/00FA0008.out\n",
       "vornak flavor: outbound/00FA0008.out: Node is busy, try again later", {}},
      {"flavor onto a list that exists", {"flavor", "--to", "normal", "00FA0008.clo"}, 1,
       "skipped outbound/00FA0008.clo\n",
       "vornak flavor: outbound/00FA0008.clo: New type exists, merge into it? -- answered No: "
       "--yes answers Yes",
       {}, FreeTheBusyNode},
      {"flavor merged", {"flavor", "--to", "normal", "$ROOT/outbound/00FA0008.clo", "--yes"}, 0,
       "done outbound/00FA0008.clo -> outbound/00FA0008.flo (merged)\n", "",
       {Gone("outbound/00FA0008.clo"),
        Bytes("outbound/00FA0008.flo", "$ROOT/files/TK000001.TIC\r\n" + kClo)},
       FreeTheBusyNode},
      {"readdress", {"readdress", "--to", "250/21", "00fa000c.HUT"}, 0,
       "done outbound/00FA000C.hut -> 2:250/21\n", "",
       {Gone("outbound/00FA000C.hut"), Bytes("outbound/00FA0015.hut", "<hut for 21>")}},
      {"readdress into another zone", {"readdress", "--to", "1:1/3", "--unlisted", "00FA000C.REQ"},
       0, "done outbound/00FA000C.REQ -> 1:1/3\n", "",
       {Gone("outbound/00FA000C.REQ"), Bytes("outbound.001/00010003.REQ", kReq)}},
      {"readdress of a busy node's packet", {"readdress", "--to", "250/21", "00FA0008.out"}, 3,
       "busy outbound/00FA0008.out\n",
       "vornak readdress: outbound/00FA0008.out: Node is busy, try again later", {}},
      {"readdress to a busy node", {"readdress", "--to", "250/8", "00FA000C.hut"}, 3,
       "busy outbound/00FA000C.hut\n",
       "vornak readdress: outbound/00FA000C.hut: Node is busy, try again later", {}},
      {"readdress of a bundle a list names", {"readdress", "--to", "250/21", "0000FFF3.su0"}, 1,
       "skipped outbound/0000FFF3.su0\n",
       "vornak readdress: outbound/0000FFF3.su0: Re-address will unsynch parent attach list -- "
       "answered No: --yes answers Yes",
       {}},
      {"erase", {"erase", "README.txt", "outbound/00fa0016.log", "00fa0008.pnt/00000002.out"}, 0,
       "done outbound/README.txt\ndone outbound/00fa0016.log\n"
       "done outbound/00fa0008.pnt/00000002.out\n",
       "",
       {Gone("outbound/README.txt"), Gone("outbound/00fa0016.log"),
        Gone("outbound/00fa0008.pnt/00000002.out")}},
      {"erase lines", {"erase", "00FA000C.REQ", "--line", "FILES !***", "--line", "NEWS.ZIP  +67A1B2C3"},
       0, "done outbound/00FA000C.REQ: FILES !***\ndone outbound/00FA000C.REQ: NEWS.ZIP  +67A1B2C3\n",
       "", {Bytes("outbound/00FA000C.REQ", "NODELIST.ZIP \r\n")}},
      {"erase by the name as list shows it", {"erase", "00fa0031.OUT\\x1b[2J"}, 0,
       "done outbound/00FA0031.out\\x1b[2J\n", "", {Gone("outbound/00FA0031.out\x1b[2J")},
       [](TempDir& dir) { dir.Write("outbound/00FA0031.out\x1b[2J", ""); }},
      {"erase of a busy node's list", {"erase", "00FA0008.flo"}, 3, "busy outbound/00FA0008.flo\n",
       "vornak erase: outbound/00FA0008.flo: Node is busy, try again later", {}},
      {"unorphan", {"unorphan", "--flavor", "crash", "FFFF0006.we2"}, 0,
       "done outbound/FFFF0006.we2\n", "",
       {Bytes("outbound/00FB0001.clo", "#$ROOT/outbound/FFFF0006.we2\r\n")}},
      {"unorphan to a busy node", {"unorphan", "FFFF0006.we2"}, 3, "busy outbound/FFFF0006.we2\n",
       "vornak unorphan: outbound/FFFF0006.we2: Node is busy, try again later", {},
       [](TempDir& dir) { dir.Write("outbound/00FB0001.bsy", ""); }},
      {"clean counters", {"clean", "counters"}, 3,
       "busy outbound/00FA0008.$$1\ndone outbound/00FA000C.$$3\n",
       "vornak clean: 2:250/8: Node is busy, try again later", {Gone("outbound/00FA000C.$$3")}},
      {"clean of one zone", {"clean", "bundles", "other", "--zone", "2"}, 0,
       "done outbound/README.txt\ndone outbound/00fa0016.log\ndone outbound/0000FFF3.mo1\n", "",
       {Gone("outbound/README.txt"), Gone("outbound/00fa0016.log"), Gone("outbound/0000FFF3.mo1")}},
      {"clean of what is old", {"clean", "other", "--older-than", "2d"}, 0,
       "done outbound/README.txt\n", "", {Gone("outbound/README.txt")},
       [](TempDir& dir) {
         // Ages are counted back from the present, so the row does not depend on the day it runs.
         const time_t now = time(nullptr);
         // Three days is 259200 seconds, well past the 172800 of "2d", so a slow run cannot move
         // the file across the limit.
         struct timeval old[2] = {{now - 3 * 86400, 0}, {now - 3 * 86400, 0}};
         utimes(dir.Path("outbound/README.txt").c_str(), old);
         // A null time means now. The log is also of the kind "other", since the row without an
         // age limit removes it, so it shows that a young file is spared.
         utimes(dir.Path("outbound/00fa0016.log").c_str(), nullptr);
       }},
      {"clean missing", {"clean", "missing"}, 0, "done outbound/00FA0008.clo: $ROOT/files/GONE.TXT\n",
       "", {Bytes("outbound/00FA0008.clo", "^$ROOT/files/NEWS.ZIP\r\n#$ROOT/files/nodediff.a22\r\n")},
       FreeTheBusyNode},
  };
}

// CliTest brings the tree and the means to run the program, and WithParamInterface brings the row.
// GoogleTest makes a new fixture object for each row.
class ChangeTest : public CliTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, PrintsWhatItDidAndChangesExactlyThat) {
  const ChangeCase& c = GetParam();
  // This must come before the snapshot, or the setup's own files would count as changes made by
  // the command.
  if (c.setup) c.setup(dir());
  std::vector<std::string> args;
  // The $ROOT in an argument is filled in here because the root is not known when the table is
  // built; "flavor merged" uses it to name a list by its full path.
  for (const std::string& a : c.args) args.push_back(Rooted(a));
  const Tree before = Snapshot(root());

  std::vector<std::string> dry = args;
  dry.push_back("--dry-run");
  // The dry run leaves nothing behind if it is right, so the real run can start from the same
  // snapshot without the tree being made again.
  const Ran tried = Run(dry);
  EXPECT_EQ(tried.code, c.code) << tried.err;
  // Rooted comes first and Would second, so the expected text is the real run's output with only
  // the leading words changed.
  EXPECT_EQ(tried.out, Would(Rooted(c.out)));
  EXPECT_EQ(TreeDiff(before, Snapshot(root())), "") << "--dry-run changed files";

  const Ran ran = Run(args);
  EXPECT_EQ(ran.code, c.code) << ran.err;
  EXPECT_EQ(ran.out, Rooted(c.out));
  // An empty expectation demands silence. Otherwise the newlines put around the expected text make
  // it match a whole line and never a part of one; the one put before the output lets the first
  // line match too. Other lines may stand beside it.
  if (c.err.empty())
    EXPECT_EQ(ran.err, "");
  else
    EXPECT_NE(("\n" + ran.err).find("\n" + Rooted(c.err) + "\n"), std::string::npos) << ran.err;

  // Starting from the full old tree and applying only the listed changes makes each unlisted
  // change show up as a difference.
  Tree expected = before;
  // Not const, because files checked by size alone are taken out of it before the trees are
  // compared.
  Tree after = Snapshot(root());
  for (const Change& change : c.changes) {
    switch (change.kind) {
      // Erasing a key that is not there does nothing, so a Gone path should be one the tree holds
      // at the start.
      case Change::kGone: expected.erase(change.path); break;
      case Change::kBytes:
        // The moved packet is the old one with its header naming the new node, and its bytes are
        // known only once the snapshot exists. Node 21 is hex 15, which agrees with the file name
        // 00FA0015.hut.
        expected[change.path] = change.what == "<hut for 21>"
                                    ? PacketFor(before.at("outbound/00FA000C.hut"), 21)
                                    : Rooted(change.what);
        break;
      // Read from `before` and not from `expected`, so it does not matter that the row has already
      // listed the old path as Gone. The at() throws if the old path was never in the tree.
      case Change::kMovedFrom: expected[change.path] = before.at(change.what); break;
      case Change::kNewOfSize:
        // If the file is missing, the [] adds an empty entry, and its size of 0 fails the check.
        EXPECT_EQ(after[change.path].size(), change.size) << change.path;
        // Removed from this side only, so the kind suits just paths that did not exist before: an
        // old one would remain in `expected` and show as a difference.
        after.erase(change.path);
        break;
    }
  }
  EXPECT_EQ(TreeDiff(expected, after), "");
  // Compares the maps themselves, so the result does not rest on the text of TreeDiff alone.
  EXPECT_TRUE(expected == after);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChangeCase. It makes a failure show the row's name.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The last argument turns each row's name into the test's name, which must be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(Subcommands, ChangeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                           std::string name;
                           // A test name may hold only letters, digits and underscores, so "poll
                           // of a point" becomes "poll_of_a_point". Two rows whose names differ
                           // only in blanks or punctuation would collide.
                           for (char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// ---- What is refused: nothing changes, one line says why -----------------------------

struct RefusedCase {
  std::vector<std::string> args;
  // In these rows 2 is for a command line that is wrong in itself, such as an unknown option or a
  // missing value, and 1 is for a well-formed one that the tree, the nodelist or an unanswered
  // question stops.
  int code;
  std::string err;  // the first line of standard error ($ROOT)
  // A row that needs `out` but no setup has to write nullptr here, because the members are filled
  // by position.
  std::function<void(TempDir&)> setup = nullptr;
  // Compared as it stands, without Rooted, so it cannot use $ROOT. Left empty, it demands that
  // standard output is empty.
  std::string out = "";  // refused by the operation itself: its line
};

// All the rows run in one test on one tree, so what a setup adds, such as files/fifo or
// outbound/00010001.out, is still there for the rows after it. A new row should allow for that.
TEST_F(CliTest, WhatIsRefusedChangesNothingAndSaysWhy) {
  const RefusedCase cases[] = {
      {{"poll"}, 2, "vornak poll: no address given"},
      {{"poll", "25x/1"}, 2, "vornak poll: not an address: 25x/1 (zone:net/node.point)"},
      {{"poll", "250/99"}, 1,
       "vornak poll: 2:250/99 is not in the nodelist: not taken without --unlisted"},
      {{"poll", "250/12", "--flavor", "fast"}, 2,
       "vornak poll: not a flavor: fast (normal, crash, direct, hold, leave, immediate)"},
      {{"poll", "250/12", "--bogus"}, 2, "vornak poll: unknown option --bogus"},
      {{"poll", "250/12", "--flavor"}, 2, "vornak poll: --flavor needs a value"},
      {{"send", "250/12", "--file", "files/NONE.ZIP"}, 1,
       "vornak send: Unable to find the requested file: files/NONE.ZIP"},
      {{"send", "250/12", "--file", "files/fifo"}, 1,
       "vornak send: Unable to read the file to send: files/fifo: Not a regular file",
       [](TempDir& dir) { mkfifo(dir.Path("files/fifo").c_str(), 0644); }},
      {{"send", "250/12", "--file", "files/*.none"}, 1,
       "vornak send: Unable to find the requested file: files/*.none"},
      {{"send", "250/12", "250/20", "--file", "^files/NEWS.ZIP"}, 1,
       "vornak send: ^$ROOT/files/NEWS.ZIP: A file marked \"^\" or \"#\" is deleted or truncated "
       "once the first node has it: the other nodes may get nothing. Queue it for every node "
       "anyway? -- answered No: --yes answers Yes"},
      {{"send", "250/12", "--file", "files/NEWS.ZIP", "--kill", "--truncate"}, 2,
       "vornak send: --kill and --truncate cannot be given together"},
      {{"send", "250/12"}, 2, "vornak send: no file given"},
      {{"request", "250/12"}, 2, "vornak request: no file given"},
      {{"request", "250/12", "bad name"}, 2,
       "vornak request: A requested file name cannot hold a blank: BAD NAME"},
      {{"request", "250/12", "--update", "files/NONE.ZIP"}, 1,
       "vornak request: Unable to find the requested file: files/NONE.ZIP"},
      {{"flavor", "00FA000C.hut"}, 2, "vornak flavor: no flavor given (--to)"},
      {{"flavor", "--to", "crash", "NOPE.out"}, 1,
       "vornak flavor: No such file in the outbound: NOPE.out"},
      {{"flavor", "--to", "crash", "README.txt"}, 1,
       "vornak flavor: outbound/README.txt: The file is not a bundle or file list", nullptr,
       "skipped outbound/README.txt\n"},
      {{"erase", "00010001.out"}, 1,
       "vornak erase: 00010001.out names more than one file: outbound/00010001.out, "
       "outbound.001/00010001.out; name the one meant with its directory",
       [](TempDir& dir) { dir.Write("outbound/00010001.out", "x"); }},
      {{"erase", "00FA000C.REQ", "--line", "NOPE"}, 1,
       "vornak erase: outbound/00FA000C.REQ holds no line NOPE"},
      {{"erase", "README.txt", "--line", "x"}, 1,
       "vornak erase: Not an attach list or a file request: outbound/README.txt"},
      {{"readdress", "--to", "250/99", "00FA000C.hut"}, 1,
       "vornak readdress: 2:250/99 is not in the nodelist: not taken without --unlisted"},
      {{"readdress", "--to", "250/21", "README.txt"}, 1,
       "vornak readdress: outbound/README.txt: Can't re-address that file type"},
      {{"unorphan", "0000FFF3.su0"}, 1,
       "vornak unorphan: outbound/0000FFF3.su0: Selected file is not an orphan"},
      {{"clean"}, 2,
       "vornak clean: no clean-up given (counters, bundles, other, missing, empty-lists, "
       "stale-flags, all)"},
      {{"clean", "stale"}, 2,
       "vornak clean: unknown clean-up stale (counters, bundles, other, missing, empty-lists, "
       "stale-flags, all)"},
      {{"clean", "counters", "--older-than", "soon"}, 2,
       "vornak clean: not a duration: soon (seconds, or numbers with s, m, h, d or w: 90m, "
       "1d12h)"},
      {{"clean", "counters", "--zone", "9"}, 1,
       "vornak clean: No outbound of zone 9 beside $ROOT/outbound"},
      {{"list", "--json", "--tsv"}, 2, "vornak list: --json and --tsv cannot be given together"},
      {{"list", "--filter", "packet,mail"}, 2,
       "vornak list: unknown kind mail (kinds: busy,call-busy,held,attach-list,attached-file,"
       "bundle,tick,packet,request,requested-file,no-connect,tries,bad-zone,other)"},
      {{"list", "--config", "nothere.ini"}, 1,
       "vornak list: No configuration in $ROOT/nothere.ini: start vornak there once, or give "
       "--config FILE"},
      {{"list", "--config", "files"}, 1,
       "vornak list: Unable to read the configuration $ROOT/files: Not a regular file"},
      {{"nodelist", "lookup"}, 2,
       "vornak nodelist: unknown nodelist command lookup (find, sysop, net, check)"},
      {{"nodelist", "find", "250/99"}, 1, "vornak nodelist find: Not in the nodelist: 2:250/99"},
  };
  // The checks are EXPECTs, so a row that fails does not keep the later ones from running.
  for (const RefusedCase& c : cases) {
    if (c.setup) c.setup(dir());
    // Taken anew for each row, after its setup, so files added for this row or an earlier one do
    // not count as changes.
    const Tree before = Snapshot(root());
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Rooted(a));
    const Ran ran = Run(args);
    // Names the row in a failure message. The size is tested because rows such as {"poll"} and
    // {"clean"} have no second word.
    const std::string what = args.front() + " " + (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(ran.code, c.code) << what << "\n" << ran.err;
    // Only the first line is compared, so more text may follow it. If there is no newline, find
    // gives npos and the whole output is taken.
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), Rooted(c.err)) << what;
    EXPECT_EQ(ran.out, c.out) << what;
    EXPECT_EQ(TreeDiff(before, Snapshot(root())), "") << what;
  }
}

}  // namespace
}  // namespace vnk::test
