#include "nodelist/compile/nodelist_compiler.h"

#include <sys/wait.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/checker.h"
#include "core/config_record.h"
#include "nodelist/compile/archive_input.h"
#include "nodelist/compile/nodelist_text.h"
#include "nodelist/install.h"
#include "nodelist/nodelist_problem.h"
#include "nodelist/lookup.h"
#include "nodelist/session.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_writer.h"
#include "nodelist/packed_text.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

// Gives the bytes of a file in the test data directory. A file that can't be read is recorded as a
// test failure under its name, but the test goes on with whatever bytes came back.
std::string Data(const std::string& name) {
  std::string bytes;
  PosixFileSystem fs;
  EXPECT_TRUE(fs.ReadAll(std::string(VNK_NODELIST_DATA) + "/" + name, &bytes)) << name;
  return bytes;
}

// A ZIP archive holding the given files, made with libarchive.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& files) {
  // The archive is built in memory, with room for 16 MiB (1 << 24 bytes); a larger one would make
  // the write checks below fail.
  std::vector<char> buffer(1 << 24);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  EXPECT_EQ(archive_write_open_memory(a, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
  for (const auto& [name, bytes] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    // The size has to be set before the header is written, since libarchive accepts no more data
    // for an entry than its header announced.
    archive_entry_set_size(e, la_int64_t(bytes.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    EXPECT_EQ(archive_write_header(a, e), ARCHIVE_OK);
    EXPECT_EQ(archive_write_data(a, bytes.data(), bytes.size()), la_ssize_t(bytes.size()));
    archive_entry_free(e);
  }
  // Closing writes the ZIP directory that ends the archive, so `used` holds the full length only
  // after this call.
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

// The lookups a test reads a compiled nodelist back through; kept here in
// one place.  Each call has a nodelist session of its own, so that the
// engine is free again between calls (the tests use it directly too).
class NodelistReader {
 public:
  NodelistReader(Program& program, const std::string& dir) : fs_(program.fs), dir_(dir) {}

  // The data reference of the address, or kNotFound.
  static constexpr int32_t kNotFound = -1;
  // Looks up the node itself, with point number 0. A status other than listed or not listed fails
  // the test, and the caller still gets kNotFound, so a broken lookup can't pass unnoticed as a
  // missing node.
  int32_t Find(uint16_t zone, uint16_t net, uint16_t node) {
    NodelistSession session_(fs_);
    NodelistResult r = session_.FindNodeAddress(dir_, NetAddress{zone, net, node, 0});
    EXPECT_TRUE(r.status == NodelistStatus::kListed || r.status == NodelistStatus::kNotListed);
    return r.status == NodelistStatus::kListed ? r.reference : kNotFound;
  }
  // The records a walk by sysop name gives, as "zone:net/node@offset".
  std::vector<std::string> WalkSysop(const std::string& name) {
    std::vector<std::string> walk;
    NodelistSession session_(fs_);
    NodeRecord r;
    std::unique_ptr<NodelistCursor> cursor;
    // Opening the cursor already fills `r` with the first record, which is why the loop below
    // describes before it advances. A name that isn't listed gives an empty walk.
    if (session_.OpenSysopCursor(dir_, name, &r, &cursor).status != NodelistStatus::kListed)
      return walk;
    do walk.push_back(Describe(r));
    while (session_.NextNodeRecord(*cursor, &r).status == NodelistStatus::kListed);
    session_.CloseNodeCursor(std::move(cursor));
    return walk;
  }
  // Every record of one address, in index order.
  std::vector<NodeRecord> Records(uint16_t zone, uint16_t net, uint16_t node) {
    std::vector<NodeRecord> records;
    NodelistSession session_(fs_);
    AddressKey key = MakeAddressKey(zone, net, node);
    NodeRecord r;
    std::unique_ptr<NodelistCursor> cursor;
    // The search key covers zone, net and node only. Longer index keys that begin with it match as
    // well, so for a node with points this returns the node followed by its points.
    if (session_.OpenAddressCursor(dir_, key.data(), ADDRESS_KEY_LENGTH, &r, &cursor).status !=
        NodelistStatus::kListed)
      return records;
    do records.push_back(r);
    while (session_.NextNodeRecord(*cursor, &r).status == NodelistStatus::kListed);
    session_.CloseNodeCursor(std::move(cursor));
    return records;
  }
  static std::string Describe(const NodeRecord& r) {
    return std::to_string(r.zone) + ":" + std::to_string(r.net) + "/" + std::to_string(r.node) +
           "@" + std::to_string(r.datOffset);
  }

 private:
  FileSystem& fs_;
  std::string dir_;
};

// Checks an index file by its path, outside any lookup session. `compare` has to be the order the
// file was built in, or a sound index would be reported as out of order.
IndexCheckReport Check(const std::string& path, IndexCompare compare) {
  return IndexCheckFile(path.c_str(), compare);
}

// The real file system, ending the process at its Nth change of the disk
// (a write, flush, rename, removal or replacement), as a crash would.
class DyingFileSystem : public PosixFileSystem {
 public:
  // `dieAt` counts from 1, so 1 ends the process at the very first change. A value above the
  // number of changes lets the work run to its end.
  explicit DyingFileSystem(int dieAt) : dieAt_(dieAt) {}

  FsStatus Rename(const std::string& from, const std::string& to) override {
    Step();
    return PosixFileSystem::Rename(from, to);
  }
  FsStatus Remove(const std::string& path) override {
    Step();
    return PosixFileSystem::Remove(path);
  }
  FsStatus ReplaceContents(const std::string& path, std::string_view bytes) override {
    Step();
    return PosixFileSystem::ReplaceContents(path, bytes);
  }
  FsStatus CreateExclusive(const std::string& path, std::string_view bytes) override {
    Step();
    return PosixFileSystem::CreateExclusive(path, bytes);
  }
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode, Sharing sharing,
                             FsStatus* status) override {
    std::unique_ptr<File> f = PosixFileSystem::Open(path, mode, sharing, status);
    if (!f || mode == OpenMode::kRead) return f;
    return std::make_unique<DyingFile>(std::move(f), this);
  }

 private:
  class DyingFile : public File {
   public:
    // The wrapper owns the real file but only borrows the file system, whose counter all its files
    // share; the file system must therefore outlive them.
    DyingFile(std::unique_ptr<File> inner, DyingFileSystem* fs) : inner_(std::move(inner)), fs_(fs) {}
    FsStatus Read(void* buf, size_t n, size_t* got) override { return inner_->Read(buf, n, got); }
    // Step is asked rather than left to exit, so that a torn write can be made first: with n =
    // 512, 256 bytes go to the file and the process then ends. On other writes Step returns false
    // and all n bytes are written.
    FsStatus Write(const void* buf, size_t n) override {
      // Half the bytes reach the file before the end comes.
      if (fs_->Step(true)) (void)inner_->Write(buf, n / 2), _exit(0);
      return inner_->Write(buf, n);
    }
    FsStatus Seek(int64_t offset) override { return inner_->Seek(offset); }
    FsStatus SeekFromEnd(int64_t offset) override { return inner_->SeekFromEnd(offset); }
    FsStatus Tell(int64_t* pos) override { return inner_->Tell(pos); }
    FsStatus Size(int64_t* size) override { return inner_->Size(size); }
    FsStatus Flush() override {
      fs_->Step();
      return inner_->Flush();
    }
    FsStatus Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<File> inner_;
    DyingFileSystem* fs_;
  };

  // Counts a change; ends the process at the chosen one (or, with `ask`,
  // says so and lets the caller end it).
  bool Step(bool ask = false) {
    // One counter runs over all kinds of change and all files, so a given `dieAt` names one point
    // in the whole compile.
    if (++steps_ != dieAt_) return false;
    if (ask) return true;
    // _exit skips destructors and exit handlers, so nothing gets a chance to tidy up, just as in a
    // crash. The exit code 0 is what the parent process takes as "cut off".
    _exit(0);
  }

  int dieAt_;
  int steps_ = 0;
};

// Fixture with one directory for input, "in", and one for compiled output, "nl". The tests rely on
// these being separate: Files() can compare the whole output directory without seeing lists or
// diffs.
class CompilerTest : public test::PlatformTest {
 protected:
  CompilerTest() {
    dir.MakeDir("in");
    dir.MakeDir("nl");
  }
  void Put(const std::string& name, const std::string& bytes) { dir.Write("in/" + name, bytes); }
  std::string In(const std::string& name) { return dir.Path("in/" + name); }

  // Compiles files named relative to "in" into "nl" and returns whether that succeeded. Diffs are
  // passed on in the given order, and an empty `points` means no point list.
  bool Compile(const std::string& list, std::vector<std::string> diffs = {},
               const std::string& points = "") {
    CompileNodelistRequest request;
    request.nodelist = In(list);
    for (const std::string& d : diffs) request.nodediffs.push_back(In(d));
    if (!points.empty()) request.pointlist = In(points);
    request.outDir = dir.Path("nl");
    // Starts from a fresh summary, so that counts and issues of an earlier compile in the same
    // test don't show up in this one.
    summary = CompileNodelistSummary();
    return CompileNodelist(fs, request, &summary);
  }
  std::vector<std::string> Issues() const {
    std::vector<std::string> lines;
    for (const CompileIssue& i : summary.issues) lines.push_back(FormatIssue(i));
    return lines;
  }
  // The three files as they are now.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    // Takes every name the directory listing gives, not a fixed three, so a stray extra file makes
    // a comparison of two snapshots fail too.
    for (const std::string& name : dir.List("nl")) files[name] = dir.Read("nl/" + name);
    return files;
  }
  // Each index needs its own key order: addresses for NODEX.NDX, sysop names for SYSOP.NDX. The
  // check reads the files by path, so no session or engine handle should be open on them.
  void ExpectIndexesSound() {
    const IndexCheckReport a = Check(dir.Path("nl/NODEX.NDX"), AddressKeyCompare);
    EXPECT_TRUE(a.ok()) << a.brokenCheck << " " << a.message;
    const IndexCheckReport s = Check(dir.Path("nl/SYSOP.NDX"), SysopKeyCompare);
    EXPECT_TRUE(s.ok()) << s.brokenCheck << " " << s.message;
  }

  CompileNodelistSummary summary;
};

TEST_F(CompilerTest, EachKindOfEntryGivesItsRecord) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  ASSERT_TRUE(Compile("NODELIST.003")) << summary.failure;
  // The 11 nodes are the 11 cases below. The down node is counted apart and gets no record, which
  // the lookup of 2:2400/104 confirms.
  EXPECT_EQ(summary.nodes, 11u);
  EXPECT_EQ(summary.down, 1u);
  EXPECT_EQ(summary.skipped, 0u);
  EXPECT_EQ(summary.crc.status, CrcStatus::kMatches);
  EXPECT_TRUE(Issues().empty());
  ExpectIndexesSound();

  NodelistReader reader(program, dir.Path("nl"));
  // The hub column shows how position in the list matters: 2400/1 stands before the hub and has
  // hub 0, the hub entry 2400/100 and the nodes 101 to 103 after it have hub 100, and the next
  // host, 2401/0, sets it back to 0.
  struct Case {
    uint16_t zone, net, node;
    const char* fields;  // DescribeNode without the offset
  } cases[] = {
      {2, 2, 0, "2:2/0 hub 0 cost 0/0 flags 0018 modem 0 baud 9600 |Anna Zed|Zone Two Hq|32-2-555-0100|Brussels Be||"},
      {2, 24, 0, "2:24/0 hub 0 cost 0/0 flags 0004 modem 0 baud 300 |Rolf Region|Region 24|-Unpublished-|Germany||"},
      {2, 2400, 0, "2:2400/0 hub 0 cost 0/0 flags 0012 modem 0 baud 33600 |Hans Host|Net 2400|49-30-555-0100|Berlin||"},
      {2, 2400, 1, "2:2400/1 hub 0 cost 0/0 flags 0000 modem 0 baud 9600 |Paul Plain|Plain Node|49-30-555-0101|Berlin||"},
      {2, 2400, 100, "2:2400/100 hub 100 cost 0/0 flags 0011 modem 0 baud 9600 |Heidi Hub|Hub Hundred|49-331-555-0100|Potsdam||"},
      {2, 2400, 101, "2:2400/101 hub 100 cost 0/0 flags 0000 modem 0 baud 2400 |Udo Under|Under Hub|49-331-555-0101|Potsdam||"},
      {2, 2400, 102, "2:2400/102 hub 100 cost 0/0 flags 0000 modem 0 baud 300 |Pia Private|Private Box|-Unpublished-|Potsdam||"},
      {2, 2400, 103, "2:2400/103 hub 100 cost 0/0 flags 0000 modem 0 baud 300 |Holger Hold|Held Box|49-331-555-0103|Potsdam||"},
      {2, 2401, 0, "2:2401/0 hub 0 cost 0/0 flags 0002 modem 0 baud 9600 |Hanna Host|Net 2401|49-40-555-0100|Hamburg||"},
      {2, 2401, 7, "2:2401/7 hub 0 cost 0/0 flags 0010 modem 0 baud 9600 |John Smith|Smith Bbs|49-40-555-0107|Hamburg||"},
      {2, 2401, 8, "2:2401/8 hub 0 cost 0/0 flags 0000 modem 0 baud 9600 |John Smith|Smith Two|49-40-555-0108|Hamburg||"},
  };
  for (const Case& c : cases) {
    std::vector<NodeRecord> records = reader.Records(c.zone, c.net, c.node);
    ASSERT_EQ(records.size(), 1u) << c.fields;
    std::string d = test::DescribeNode(records[0]);
    // The description ends in " at " and the data offset, which depends on the file layout.
    // Cutting at the last " at " removes just that, even if a text field held the same word.
    EXPECT_EQ(d.substr(0, d.rfind(" at ")), c.fields);
    EXPECT_EQ(reader.Find(c.zone, c.net, c.node), records[0].datOffset);
  }
  EXPECT_EQ(reader.Find(2, 2400, 104), NodelistReader::kNotFound);  // Down
  // Two nodes share this sysop name, and the walk must give both, in address order.
  EXPECT_EQ(reader.WalkSysop("John Smith"),
            (std::vector<std::string>{NodelistReader::Describe(reader.Records(2, 2401, 7)[0]),
                                      NodelistReader::Describe(reader.Records(2, 2401, 8)[0])}));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CompilerTest, FaultyLinesAreReportedWithTheirLineAndSkippedOrCut) {
  // 40 characters, 7 more than a system name may keep.
  const std::string longName(40, 'x');
  Put("faulty.txt",
      ";A Faulty list\r\n"
      ",1,Before_Zone,X,Y,1-2,300\r\n"                    // 2
      "Zone,3,Z,X,Zed,1-2,300\r\n"                        // 3
      ",1,Too,Few,Fields\r\n"                             // 4
      ",99999,Big,X,Y,1-2,300\r\n"                        // 5
      ",x,Bad,X,Y,1-2,300\r\n"                            // 6
      "Gate,5,Odd,X,Y,1-2,300\r\n"                        // 7
      ",2," + longName + ",X,Y,1-2,300\r\n"               // 8
      ",3,Fast,X,Y,1-2,115200\r\n"                        // 9
      ",1,Again,X,Other_Sysop,1-2,300\r\n"                // 10
      ",1,Again,X,Third_Sysop,1-2,300\r\n"                // 11
      ",4,Slow,X,Y,1-2,fast\r\n");                        // 12
  ASSERT_TRUE(Compile("faulty.txt")) << summary.failure;
  EXPECT_EQ(Issues(), (std::vector<std::string>{
                          "faulty.txt:2: entry before the first Zone line; entry skipped",
                          "faulty.txt:4: too few fields (5 of at least 7); entry skipped",
                          "faulty.txt:5: the number \"99999\" is not one from 0 to 65535; entry skipped",
                          "faulty.txt:6: the number \"x\" is not one from 0 to 65535; entry skipped",
                          "faulty.txt:7: unknown keyword \"Gate\"; entry skipped",
                          "faulty.txt:8: system name cut to 33 characters",
                          "faulty.txt:9: baud rate 115200 stored as 65400",
                          "faulty.txt:12: the baud rate is not a number; 0 stored",
                          "faulty.txt:11: duplicate of 3:3/1 (faulty.txt line 10); entry skipped",
                      }));
  EXPECT_EQ(summary.nodes, 5u);
  EXPECT_EQ(summary.skipped, 6u);
  NodelistReader reader(program, dir.Path("nl"));
  // Builds one capital X followed by 32 small ones: the text is cut to 33 characters and its first
  // letter is made a capital.
  EXPECT_EQ(reader.Records(3, 3, 2).at(0).systemName, std::string(33, 'X').replace(1, 32, 32, 'x'));
  EXPECT_EQ(reader.Records(3, 3, 3).at(0).baudRate, 65400);
  EXPECT_EQ(reader.Records(3, 3, 4).at(0).baudRate, 0);
  EXPECT_EQ(std::string(reader.Records(3, 3, 1).at(0).sysopName), "Other Sysop");
  ExpectIndexesSound();
}

TEST_F(CompilerTest, ANodediffWritesTheNewListBesideTheOldOneAndItIsCompiled) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  // The diff lies outside "in", so the request is filled by hand instead of through Compile, which
  // would put "in/" before its name. It also shows that the new list lands beside the old list and
  // not beside the diff.
  dir.Write("NODEDIFF.Z10", MakeZip({{"NODEDIFF.010", Data("testnet/NODEDIFF.010")}}));
  CompileNodelistRequest request;
  request.nodelist = In("NODELIST.003");
  request.nodediffs = {dir.Path("NODEDIFF.Z10")};
  request.outDir = dir.Path("nl");
  ASSERT_TRUE(CompileNodelist(fs, request, &summary)) << summary.failure;
  EXPECT_EQ(summary.listsWritten, std::vector<std::string>{In("NODELIST.010")});
  EXPECT_EQ(dir.Read("in/NODELIST.010"), Data("testnet/expected-NODELIST.010"));
  EXPECT_EQ(summary.listCompiled, "NODELIST.010");
  EXPECT_EQ(summary.crc.stated, 2262);
  // One node more than the 11 of the old list. Dropping 104 doesn't lower this count, as a down
  // node was not part of it; it lowers `down` from 1 to 0 instead.
  EXPECT_EQ(summary.nodes, 12u);  // 2400/1 changed, 104 gone from the list, 2401/9 new
  EXPECT_EQ(summary.down, 0u);
  NodelistReader reader(program, dir.Path("nl"));
  EXPECT_EQ(std::string(reader.Records(2, 2400, 1).at(0).phone), "49-30-555-0199");
  EXPECT_GE(reader.Find(2, 2401, 9), 0);
}

// A run killed in the middle of a rewrite leaves its hidden temporary in
// the input directory (the list a nodediff made) or the nodelist directory;
// the next compile takes those old enough, and nothing else.
TEST_F(CompilerTest, TheTemporariesAKilledRunLeftBesideItsInputAndItsOutputGo) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  Put("NODEDIFF.010", Data("testnet/NODEDIFF.010"));
  auto left = [&](const std::string& name, time_t age) {
    dir.Write(name, "half written");
    const time_t when = clock.now - age;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(dir.Path(name).c_str(), t), 0);
  };
  left("in/.vnk-NODELIST.010-k9QeZ1", 3600);
  left("nl/.vnk-.vnk-nodelist-journal-a8B7c6", 3600);
  left("nl/.vnk-NODEX.NDX-Zz0000", 60);  // a minute old: another compile may write it
  left("in/.keep", 3600);
  CompileNodelistRequest request;
  request.nodelist = In("NODELIST.003");
  request.nodediffs = {In("NODEDIFF.010")};
  request.outDir = dir.Path("nl");
  request.now = clock.now;
  ASSERT_TRUE(CompileNodelist(fs, request, &summary)) << summary.failure;
  EXPECT_FALSE(dir.Exists("in/.vnk-NODELIST.010-k9QeZ1"));
  EXPECT_FALSE(dir.Exists("nl/.vnk-.vnk-nodelist-journal-a8B7c6"));
  EXPECT_TRUE(dir.Exists("nl/.vnk-NODEX.NDX-Zz0000"));
  EXPECT_TRUE(dir.Exists("in/.keep"));
  EXPECT_EQ(dir.Read("in/NODELIST.010"), Data("testnet/expected-NODELIST.010"));
}

TEST_F(CompilerTest, SeveralNodediffsAreAppliedInTurn) {
  Put("nodelist.003", Data("testnet/NODELIST.003"));
  Put("nodediff.010", Data("testnet/NODEDIFF.010"));
  // The week after: 2:2401/9 leaves again.
  const std::string week2 = Data("testnet/expected-NODELIST.010");
  // A diff opens with the first line of the list it applies to, so the second diff has to begin
  // with the header of the list that the first one produces.
  const std::string first = week2.substr(0, week2.find("\r\n"));
  std::string body = week2.substr(first.size() + 2);
  // Cuts the list just before the line of node 9 and ends it with the Ctrl-Z byte (0x1a) again.
  body = body.substr(0, body.find(",9,Newcomer")) + "\x1a";
  // The CRC in the header covers the text after the header line, without the closing Ctrl-Z, hence
  // the size less one.
  const std::string header = ";A Testnet Nodelist for Friday, January 17, 2025 -- Day number 017 : " +
                             std::to_string(NodelistCrc16(body.substr(0, body.size() - 1)));
  // The commands account for 15 lines of the old list: D 1 drops its header, for which A 1 puts in
  // the new one, C 13 copies the next 13 lines, and the last D 1 drops node 9.
  Put("nodediff.017", first + "\r\nD 1\r\nA 1\r\n" + header + "\r\nC 13\r\nD 1\r\n\x1a");
  ASSERT_TRUE(Compile("nodelist.003", {"nodediff.010", "nodediff.017"})) << summary.failure;
  EXPECT_EQ(summary.listsWritten,
            (std::vector<std::string>{In("nodelist.010"), In("nodelist.017")}));
  EXPECT_EQ(dir.Read("in/nodelist.017"), header + "\r\n" + body);
  EXPECT_EQ(summary.listCompiled, "nodelist.017");
  EXPECT_EQ(summary.nodes, 11u);
  NodelistReader reader(program, dir.Path("nl"));
  EXPECT_EQ(reader.Find(2, 2401, 9), NodelistReader::kNotFound);
  // This phone number came with the first diff, so finding it here shows that the second was
  // applied to the result of the first.
  EXPECT_EQ(std::string(reader.Records(2, 2400, 1).at(0).phone), "49-30-555-0199");
}

TEST_F(CompilerTest, ABadNodediffOrCrcLeavesTheOldNodelistUntouched) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  ASSERT_TRUE(Compile("NODELIST.003"));
  const auto before = Files();
  std::string diff = Data("testnet/NODEDIFF.010");
  // The replacement has the same length, so only the count changes. Copying 9 lines instead of 3
  // asks for more than the old list has left.
  diff.replace(diff.find("C 3"), 3, "C 9");
  Put("NODEDIFF.010", diff);
  EXPECT_FALSE(Compile("NODELIST.003", {"NODEDIFF.010"}));
  EXPECT_EQ(summary.failure, "NODEDIFF.010:11: C 9 runs past the end of the old list (line 15)");
  // The diff fails before any new list is written, so no half-made NODELIST.010 is left for a
  // later compile to pick up.
  EXPECT_FALSE(dir.Exists("in/NODELIST.010"));

  std::string changed = Data("testnet/NODELIST.003");
  // A single changed letter leaves every field valid, so the CRC is the only thing that can refuse
  // this list.
  changed[changed.find("Paul_Plain")] = 'B';
  Put("changed.003", changed);
  EXPECT_FALSE(Compile("changed.003"));
  EXPECT_EQ(summary.failure, "changed.003: " + DescribeCrc(CheckNodelistCrc(changed)));
  EXPECT_EQ(Files(), before);
  // Asked to, it compiles all the same.
  CompileNodelistRequest request;
  request.nodelist = In("changed.003");
  request.outDir = dir.Path("nl");
  request.ignoreCrc = true;
  EXPECT_TRUE(CompileNodelist(fs, request, &summary));
  // ignoreCrc lets the compile go on but doesn't hide the result of the check.
  EXPECT_EQ(summary.crc.status, CrcStatus::kMismatch);
}

// A failure at any step of writing or installing leaves the old files as
// they were, and no hidden file behind.
TEST_F(CompilerTest, AFailedWriteOrRenameLeavesTheOldNodelistWorking) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  Put("NODELIST.010", Data("testnet/expected-NODELIST.010"));
  ASSERT_TRUE(Compile("NODELIST.003"));
  const auto before = Files();
  struct Case {
    test::FsOp op;
    std::string path;
  } cases[] = {
      {test::FsOp::kOpenWrite, ".NODEX.DAT"}, {test::FsOp::kOpenWrite, ".SYSOP.NDX"},
      {test::FsOp::kWrite, ".NODEX.NDX"},     {test::FsOp::kCreateExclusive, ".vnk-nodelist"},
      {test::FsOp::kRename, "/NODEX.DAT"},    {test::FsOp::kRename, "/SYSOP.NDX"},
      {test::FsOp::kRename, ".NODEX.DAT"},    {test::FsOp::kRename, ".SYSOP.NDX.vnk-new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs.FailOnce(c.op, c.path);
    EXPECT_FALSE(Compile("NODELIST.010"));
    EXPECT_FALSE(summary.failure.empty());
    fs.Clear();
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(dir.Read("nl/.vnk-nodelist-install"), "");
    EXPECT_FALSE(dir.Exists("nl/.NODEX.DAT.vnk-new"));
    EXPECT_FALSE(dir.Exists("nl/.NODEX.DAT.vnk-old"));
  }
  ASSERT_TRUE(Compile("NODELIST.010"));
  EXPECT_NE(Files(), before);
}

// The compile of `list` into `out` in a child killed at its change of the
// disk number `dieAt` (a write, a flush, a rename, a removal, a file made
// whole): true when it was killed, false when it ran to its end.
bool CompileKilledAt(const std::string& list, const std::string& out, int dieAt) {
  const pid_t pid = fork();
  if (pid == 0) {
    DyingFileSystem dying(dieAt);
    CompileNodelistRequest request;
    request.nodelist = list;
    request.outDir = out;
    CompileNodelistSummary ignored;
    _exit(CompileNodelist(dying, request, &ignored) ? 3 : 4);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 4) << "the compile failed at change " << dieAt;
  return WEXITSTATUS(status) != 3;
}

// The nodelist directory without what a compile cut off before its install
// began leaves (new files not yet named in a record, and a record's
// temporary): neither is the old nodelist's nor the new one's, and neither
// is read.
std::map<std::string, std::string> WithoutLeftovers(std::map<std::string, std::string> files) {
  for (auto it = files.begin(); it != files.end();)
    it = it->first.ends_with(".vnk-new") || it->first.starts_with(".vnk-.vnk-nodelist-install-")
             ? files.erase(it)
             : std::next(it);
  return files;
}

// A compile killed at each of its changes of the disk in turn leaves the
// old nodelist or the new one, never a mixture: the next lookup, opening of
// the editor's list or compile finishes or undoes what was cut off, and
// then sees exactly one of the two, sound, with the nodes of that list.
TEST_F(CompilerTest, ACompileKilledAtAnyWriteLeavesTheOldOrTheNewNodelist) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  Put("NODELIST.010", Data("testnet/expected-NODELIST.010"));
  ASSERT_TRUE(Compile("NODELIST.010"));
  const auto newer = Files();
  NodelistReader reader(program, dir.Path("nl"));
  ASSERT_NE(reader.Find(2, 2401, 9), NodelistReader::kNotFound);  // new in NODELIST.010
  ASSERT_TRUE(Compile("NODELIST.003"));
  const auto older = Files();
  ASSERT_EQ(reader.Find(2, 2401, 9), NodelistReader::kNotFound);

  enum class Next { kLookup, kEditor, kCompile };
  int cuts = 0, finished = 0, undone = 0;
  for (int dieAt = 1; dieAt < 100; ++dieAt) {
    SCOPED_TRACE(testing::Message() << "cut at change " << dieAt);
    if (!CompileKilledAt(In("NODELIST.010"), dir.Path("nl"), dieAt)) break;
    ++cuts;
    const bool recorded = dir.Exists("nl/.vnk-nodelist-install");
    const Next next = Next(dieAt % 3);
    {
      NodelistSession session(fs);
      if (next == Next::kLookup) {
        EXPECT_FALSE(session.FindNodeAddress(dir.Path("nl"), {2, 2400, 1, 0}).problem());
      } else if (next == Next::kEditor) {
        const AddressKey net = MakeAddressKey(2, 2400, 0);
        NodeRecord first;
        std::unique_ptr<NodelistCursor> cursor;
        EXPECT_TRUE(session
                        .OpenAddressCursor(dir.Path("nl"), net.data(), ADDRESS_KEY_NET_LENGTH,
                                           &first, &cursor)
                        .listed());
      } else {
        ASSERT_TRUE(Compile("NODELIST.003")) << summary.failure;
      }
    }
    const auto now = WithoutLeftovers(Files());
    ASSERT_TRUE(now == older || now == newer);
    if (recorded && next != Next::kCompile) ++(now == newer ? finished : undone);
    ExpectIndexesSound();
    EXPECT_EQ(reader.Find(2, 2401, 9) != NodelistReader::kNotFound, now == newer);
    if (now != older) {
      ASSERT_TRUE(Compile("NODELIST.003"));  // back to the old list for the next cut
    }
    ASSERT_EQ(WithoutLeftovers(Files()), older);
  }
  EXPECT_GE(cuts, 15);
  EXPECT_GE(finished, 4);  // cut between the record and the last removal, and finished
  EXPECT_EQ(undone, 0);    // the new files were whole every time
  ASSERT_TRUE(Compile("NODELIST.010"));
  EXPECT_EQ(Files(), newer);
}

// An install cut off with a new file gone or damaged is undone: only a
// whole new nodelist is put in place.  The old files come back.
TEST_F(CompilerTest, AnInstallCutOffWithANewFileNotWholeIsUndone) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  Put("NODELIST.010", Data("testnet/expected-NODELIST.010"));
  ASSERT_TRUE(Compile("NODELIST.003"));
  const auto older = Files();
  // The first change after the record was made: nothing renamed yet.
  int renameAt = 0;
  for (int dieAt = 1; renameAt == 0 && dieAt < 100; ++dieAt) {
    ASSERT_TRUE(CompileKilledAt(In("NODELIST.010"), dir.Path("nl"), dieAt));
    if (dir.Exists("nl/.vnk-nodelist-install")) renameAt = dieAt;
    ASSERT_TRUE(Compile("NODELIST.003"));
  }
  ASSERT_NE(renameAt, 0);
  for (const char* spoil : {"a new file gone", "a new index damaged"}) {
    SCOPED_TRACE(spoil);
    // Cut off with the data file moved aside and the new one not yet in its place.
    ASSERT_TRUE(CompileKilledAt(In("NODELIST.010"), dir.Path("nl"), renameAt + 1));
    ASSERT_TRUE(dir.Exists("nl/.vnk-nodelist-install"));
    ASSERT_FALSE(dir.Exists("nl/NODEX.DAT"));
    if (spoil[2] == 'n') {
      ASSERT_EQ(unlink(dir.Path("nl/.SYSOP.NDX.vnk-new").c_str()), 0);
    } else {
      std::string ndx = dir.Read("nl/.NODEX.NDX.vnk-new");
      ASSERT_GT(ndx.size(), 600u);
      ndx[600] = char(ndx[600] ^ 0x5A);
      dir.Write("nl/.NODEX.NDX.vnk-new", ndx);
    }
    NodelistSession session(fs);
    EXPECT_EQ(session.FindNodeAddress(dir.Path("nl"), {2, 2401, 9, 0}).status,
              NodelistStatus::kNotListed);
    EXPECT_EQ(Files(), older);
  }
}

// What stands under the record's name and is no record of ours is left as
// it is: no lookup uses the nodelist, and no compile puts one in place.
TEST_F(CompilerTest, WhatIsNoInstallRecordOfOursIsLeftAsItIs) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  ASSERT_TRUE(Compile("NODELIST.003"));
  dir.Write("outside", "precious");
  ASSERT_EQ(symlink(dir.Path("outside").c_str(), dir.Path("nl/.vnk-nodelist-install").c_str()), 0);
  const auto before = Files();
  NodelistSession session(fs);
  const NodelistResult r = session.FindNodeAddress(dir.Path("nl"), {2, 2400, 1, 0});
  EXPECT_EQ(r.status, NodelistStatus::kForeignFile);
  EXPECT_EQ(NodelistProblemText(r).rfind("The nodelist directory holds .vnk-nodelist-install, ", 0),
            0u);
  EXPECT_FALSE(Compile("NODELIST.003"));
  EXPECT_EQ(summary.failure, NodelistProblemText(r));
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(dir.Read("outside"), "precious");
}

TEST_F(CompilerTest, TheFilesKeepTheNamesTheDirectoryUses) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  // Two of the three files already exist under names in other case. The compile must replace them
  // under those names instead of adding NODEX.DAT and NODEX.NDX beside them; SYSOP.NDX has no
  // forerunner and gets its usual name.
  dir.Write("nl/nodex.dat", "old");
  dir.Write("nl/Nodex.Ndx", "old");
  ASSERT_TRUE(Compile("NODELIST.003"));
  EXPECT_EQ(dir.List("nl"), (std::vector<std::string>{"Nodex.Ndx", "SYSOP.NDX", "nodex.dat"}));
  EXPECT_TRUE(Check(dir.Path("nl/Nodex.Ndx"), AddressKeyCompare).ok());
}

TEST_F(CompilerTest, PointsJoinTheirBossWithEightByteKeys) {
  Put("NODELIST.003", Data("testnet/NODELIST.003"));
  Put("POINTS.003", Data("testnet/POINTS.003"));
  ASSERT_TRUE(Compile("NODELIST.003", {}, "POINTS.003")) << summary.failure;
  EXPECT_EQ(summary.points, 3u);
  EXPECT_EQ(Issues(), std::vector<std::string>{
                          "POINTS.003:8: the boss of 2:999/1.1 is not in the nodelist; entry skipped"});
  ExpectIndexesSound();
  NodelistReader reader(program, dir.Path("nl"));
  std::vector<NodeRecord> all = reader.Records(2, 2400, 1);
  ASSERT_EQ(all.size(), 3u);  // the node first, then its points by number
  EXPECT_EQ(std::string(all[0].sysopName), "Paul Plain");
  EXPECT_EQ(reader.Find(2, 2400, 1), all[0].datOffset);
  EXPECT_EQ(std::string(all[1].sysopName), "Pete Point");
  EXPECT_EQ(all[1].hub, 1);
  EXPECT_EQ(std::string(all[2].sysopName), "Petra Point");
  EXPECT_EQ(all[2].hub, 2);
  EXPECT_EQ(all[2].flags, NODE_CM);
  EXPECT_EQ(reader.WalkSysop("Sam Smith").size(), 1u);
  // The point keys carry the point behind the node.
  IndexEngine engine;
  ASSERT_EQ(engine.IndexInit(0, 0), INDEX_OK);
  IndexHandle* h = engine.IndexOpen(dir.Path("nl/NODEX.NDX").c_str(), AddressKeyCompare);
  ASSERT_NE(h, nullptr);
  AddressKey key = MakeAddressKey(2, 2400, 1);
  int32_t ref = 0;
  ASSERT_EQ(engine.IndexFind(h, key.data(), 6, &ref), INDEX_FOUND);
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) {
    uint8_t k[9] = {};
    int16_t length = 0;
    ASSERT_EQ(engine.IndexGetKeyLength(h, &length), INDEX_OK);
    ASSERT_EQ(engine.IndexGetKey(h, k, sizeof k), INDEX_OK);
    keys.push_back(std::to_string(length) + ":" + std::to_string(k[6] | (k[7] << 8)));
    (void)engine.IndexNext(h, &ref);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"6:0", "8:1", "8:2"}));
  EXPECT_EQ(engine.IndexClose(h), INDEX_OK);
  EXPECT_EQ(engine.IndexTerminate(), INDEX_OK);
}

TEST_F(CompilerTest, AnotherNetworksListIsRead) {
  Put("othernet.txt", Data("testnet/othernet.txt"));
  ASSERT_TRUE(Compile("othernet.txt")) << summary.failure;
  // This CRC result differs from a plain match but is accepted too, without ignoreCrc being set.
  EXPECT_EQ(summary.crc.status, CrcStatus::kMatchesAsCrLf);
  EXPECT_EQ(summary.nodes, 4u);
  EXPECT_TRUE(Issues().empty());
  NodelistReader reader(program, dir.Path("nl"));
  std::vector<NodeRecord> zone = reader.Records(21, 21, 0);
  ASSERT_EQ(zone.size(), 1u);
  // One record carries the zone and region flags together, so the address 21:21/0 is not listed
  // twice.
  EXPECT_EQ(zone[0].flags, NODE_ZONE | NODE_REGION | NODE_CM);
  EXPECT_EQ(std::string(reader.Records(21, 21, 1).at(0).phone), "Unpublished");
  EXPECT_GE(reader.Find(21, 3, 5), 0);
}

TEST_F(CompilerTest, AZipArchiveIsOpened) {
  // The list is the second file in the archive, so taking the first entry would fail here. The
  // summary then names the file inside, not the archive.
  dir.Write("in/NODELIST.Z03",
            MakeZip({{"README.TXT", "not this one"}, {"NODELIST.003", Data("testnet/NODELIST.003")}}));
  ASSERT_TRUE(Compile("NODELIST.Z03")) << summary.failure;
  EXPECT_EQ(summary.listCompiled, "NODELIST.003");
  EXPECT_EQ(summary.nodes, 11u);
  // Damaged archives are refused.
  std::string zip = MakeZip({{"NODELIST.003", Data("testnet/NODELIST.003")}});
  // Half of the archive is missing, including the directory at its end.
  Put("broken.zip", zip.substr(0, zip.size() / 2));
  EXPECT_FALSE(Compile("broken.zip"));
  EXPECT_NE(summary.failure.find("broken.zip: "), std::string::npos) << summary.failure;
  // A well-formed archive without entries is a different case from a damaged one and has its own
  // message.
  Put("empty.zip", MakeZip({}));
  EXPECT_FALSE(Compile("empty.zip"));
  EXPECT_EQ(summary.failure, In("empty.zip") + ": the ZIP archive holds no file");
}

// Real lists: every node compiled is found again, by address and by the
// sysop's name as the list spells it (symbols and all: 'Alexander V.
// Bondugin', 'Anton Kuznetsov(R46C)'), and both indexes pass the checker.
TEST_F(CompilerTest, RealNodelistsAreCompiledAndEveryNodeIsFoundAgain) {
  for (const char* file : {"nodelist.zip", "Z2DAILY.067"}) {
    SCOPED_TRACE(file);
    Put(file, Data(file));
    ASSERT_TRUE(Compile(file)) << summary.failure;
    EXPECT_EQ(summary.crc.status, CrcStatus::kMatches);
    ExpectIndexesSound();
    std::string name, text, error;
    ASSERT_TRUE(ReadNodelistInput(fs, In(file), &name, &text, &error));
    EXPECT_GT(summary.nodes, 1000u);
    NodelistReader reader(program, dir.Path("nl"));
    // Each entry of the list, its address taken as the list gives it, and
    // its names as spelled ("_" a blank).
    size_t entries = 0, found = 0, sysopFound = 0, symbols = 0;
    std::map<std::string, std::vector<std::string>> walks;
    uint16_t zone = 0, net = 0;
    for (std::string_view line : SplitNodelistLines(text)) {
      EntryLine e;
      std::string problem;
      if (ParseEntryLine(line, &e, &problem) != LineKind::kEntry) continue;
      const bool isNet = e.keyword == EntryKeyword::kZone || e.keyword == EntryKeyword::kRegion ||
                         e.keyword == EntryKeyword::kHost;
      if (e.keyword == EntryKeyword::kZone) zone = e.number;
      if (isNet) net = e.number;
      if (e.keyword == EntryKeyword::kDown || (e.keyword == EntryKeyword::kRegion && e.number == zone))
        continue;
      ++entries;
      const uint16_t node = isNet ? 0 : e.number;
      std::vector<NodeRecord> records = reader.Records(zone, net, node);
      if (records.empty()) continue;
      ++found;
      EXPECT_EQ(reader.Find(zone, net, node), records[0].datOffset);
      EXPECT_EQ(std::string(records[0].location),
                ReadBackText(NodelistName(e.location)).substr(0, 29));
      const std::string sysop = NodelistName(e.sysopName).substr(0, 25);
      if (sysop.empty()) continue;
      symbols += std::any_of(sysop.begin(), sysop.end(),
                             [](char c) { return c != ' ' && PackedChar(c) == ' '; });
      auto it = walks.find(sysop);
      if (it == walks.end()) it = walks.emplace(sysop, reader.WalkSysop(sysop)).first;
      for (const std::string& walked : it->second)
        if (walked == NodelistReader::Describe(records[0])) ++sysopFound;
    }
    EXPECT_EQ(entries, summary.nodes + summary.skipped);
    EXPECT_EQ(found, summary.nodes);
    EXPECT_EQ(sysopFound, summary.nodes);
    EXPECT_GT(symbols, 5u);  // names the record cannot hold as spelled
    EXPECT_TRUE(ui.boxes.empty());
  }
}

// A list read as it arrives, in pieces that end anywhere (within lines,
// within CR LF), gives exactly what it gives read whole: the same nodes,
// records, keys and findings, the context of each entry (its zone, net and
// hub) carried across the pieces, its CRC summed on a thread of its own
// when it is read whole.
TEST_F(CompilerTest, AListReadInPiecesGivesWhatItGivesReadWhole) {
  const std::string source = Data("NODELIST.122");
  const std::vector<std::string_view> real = SplitNodelistLines(source);
  std::string list;
  for (int copy = 0; copy < 8; ++copy)
    for (size_t i = copy == 0 ? 0 : 1; i < real.size(); ++i) {
      list.append(real[i]).append("\r\n");
      if (i % 997 == 0) list.append("Bogus,1,A,B,C,1-2,300\r\n");
      if (i % 1499 == 0) list.append(",77,A_system_name_far_longer_than_its_field,B,C,1-2,9600,cm\r\n");
    }
  ASSERT_GT(SplitNodelistLines(list).size(), 20000u);
  ParsedNodelist whole, byLine;
  ParseNodelistText(list, "LIST", &whole);
  CrcCheck inPieces;
  {
    NodelistTextReader reader("LIST", &byLine);
    for (size_t at = 0; at < list.size(); at += 61) reader.Add(std::string_view(list).substr(at, 61));
    reader.End();
    inPieces = reader.Crc();
  }
  EXPECT_EQ(inPieces.computed, CheckNodelistCrc(list).computed);
  ASSERT_EQ(whole.nodes.size(), byLine.nodes.size());
  for (size_t i = 0; i < whole.nodes.size(); ++i) {
    ASSERT_EQ(whole.nodes[i].address, byLine.nodes[i].address) << i;
    ASSERT_EQ(whole.nodes[i].line, byLine.nodes[i].line) << i;
    ASSERT_EQ(test::DescribeNode(whole.Record(whole.nodes[i])),
              test::DescribeNode(byLine.Record(byLine.nodes[i])));
    ASSERT_EQ(whole.SysopKey(whole.nodes[i]), byLine.SysopKey(byLine.nodes[i]));
  }
  std::vector<std::string> a, b;
  for (const CompileIssue& i : whole.issues) a.push_back(FormatIssue(i));
  for (const CompileIssue& i : byLine.issues) b.push_back(FormatIssue(i));
  EXPECT_EQ(a, b);
  EXPECT_GT(a.size(), 20u);
  EXPECT_EQ(whole.skipped, byLine.skipped);
  EXPECT_EQ(whole.down, byLine.down);
  EXPECT_GT(whole.down, 0u);
}

// The nodelist editor changes a compiled nodelist through the engine.
TEST_F(CompilerTest, ACompiledIndexTakesTheEditorsInsertionsAndDeletions) {
  Put("Z2DAILY.067", Data("Z2DAILY.067"));
  ASSERT_TRUE(Compile("Z2DAILY.067"));
  IndexEngine engine;
  ASSERT_EQ(engine.IndexInit(0, 0), INDEX_OK);
  IndexHandle* address = engine.IndexOpen(dir.Path("nl/NODEX.NDX").c_str(), AddressKeyCompare);
  IndexHandle* sysop = engine.IndexOpen(dir.Path("nl/SYSOP.NDX").c_str(), SysopKeyCompare);
  ASSERT_NE(address, nullptr);
  ASSERT_NE(sysop, nullptr);
  for (uint16_t node = 1; node < 400; ++node) {
    AddressKey key = MakeAddressKey(2, 5020, uint16_t(node * 7));
    int32_t ref = 0;
    if (engine.IndexFind(address, key.data(), 6, &ref) == INDEX_FOUND) {
      ASSERT_EQ(engine.IndexDelete(address, key.data(), 6, ref), INDEX_OK);
    } else {
      ASSERT_EQ(engine.IndexInsert(address, key.data(), 6, 900000 + node, 0), INDEX_OK);
    }
    const std::string name = MakeSysopKey("Test Sysop" + std::to_string(node % 50));
    ASSERT_EQ(engine.IndexInsert(sysop, name.data(), int16_t(name.size()), 900000 + node, 1), INDEX_OK);
  }
  const IndexCheckReport a = engine.IndexCheck(address);
  EXPECT_TRUE(a.ok()) << a.message;
  const IndexCheckReport s = engine.IndexCheck(sysop);
  EXPECT_TRUE(s.ok()) << s.message;
  EXPECT_EQ(engine.IndexTerminate(), INDEX_OK);
  ExpectIndexesSound();
}

}  // namespace
}  // namespace vnk
