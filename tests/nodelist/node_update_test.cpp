// Adding, changing and deleting nodes: the checks of a record, what each
// change leaves in NODEX.DAT and both indexes (walked leaf by leaf and
// checked by the structure checker after every step), a seeded run of
// thousands of changes on a nodelist laid out as an independent compiler
// lays it out against a model of both indexes, a failure injected at every
// call of the file system, and a child process killed at every write.
#include "nodelist/node_update.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "btree/checker.h"
#include "btree/format.h"
#include "nodelist/compile/nodelist_compiler.h"
#include "nodelist/journal.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_problem.h"
#include "nodelist/nodelist_writer.h"
#include "nodelist/session.h"
#include "platform/byte_order.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::DescribeNode;
using test::FsOp;
using test::Node;
using test::NodelistEntry;
using Entry = std::pair<std::string, int32_t>;  // key as text, reference
using Status = NodelistUpdateStatus;

// Sysop keys are compared in lower case throughout these tests, because an index may hold them in
// another case. The cast is needed: std::tolower is undefined for a negative char.
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "z:n/n.p" of an address key of 6 or 8 bytes.
std::string AddressText(const std::string& key) {
  // The zero fill gives a 6-byte key the point 0. The key of 2:250/7 becomes "2:250/7.0" whether
  // it is stored in 6 bytes or in 8 with a zero point, so both forms compare equal.
  uint8_t b[8] = {};
  std::copy_n(key.begin(), std::min<size_t>(key.size(), 8), b);
  return std::to_string(GetU16(b)) + ":" + std::to_string(GetU16(b + 2)) + "/" +
         std::to_string(GetU16(b + 4)) + "." + std::to_string(GetU16(b + 6));
}

// Every entry of an index file, leaf by leaf from firstLeaf, sorted: what
// the index holds whatever its shape.
std::vector<Entry> LeafEntries(const std::string& bytes, bool address) {
  using namespace btree;
  std::vector<Entry> out;
  const auto* f = reinterpret_cast<const uint8_t*>(bytes.data());
  const ControlFields c = DecodeControl(f);
  // Block 0 holds the control fields, so a next block of 0 can mark the end of the chain. The
  // limit on entries ends the walk if a chain of filled leaves loops back on itself.
  for (uint32_t n = c.firstLeaf; n != 0 && out.size() < 1000000;) {
    // Blocks are numbered from the start of the file, so block 3 of an index with 512-byte blocks
    // begins at byte 1536. Both factors are widened first so that the product is not formed in 32
    // bits.
    const uint8_t* b = f + size_t(n) * size_t(c.blockSize);
    for (int i = 0; i < EntryCount(b); ++i) {
      const std::string key(reinterpret_cast<const char*>(KeyAt(b, i)), size_t(KeyLengthAt(b, i)));
      out.push_back({address ? AddressText(key) : Lower(key), DataRefAt(b, i)});
    }
    n = NextBlock(b);
  }
  // Entries with equal keys may stand in a different order in differently shaped indexes. Sorting
  // by key and then reference removes that difference, and Model::Expected sorts in the same way.
  std::sort(out.begin(), out.end());
  return out;
}

// What both indexes hold, without their shape. Comparison is element by element, so both sides
// must have been sorted first; duplicates count, since the vectors keep them.
struct Contents {
  std::vector<Entry> address, sysop;
  bool operator==(const Contents&) const = default;
};

// GoogleTest finds this function by its name and the argument's namespace, and uses it to print
// both sides when a comparison of Contents fails.
void PrintTo(const Contents& c, std::ostream* os) {
  *os << "\n  NODEX.NDX:";
  for (const Entry& e : c.address) *os << " " << e.first << "@" << e.second;
  *os << "\n  SYSOP.NDX:";
  for (const Entry& e : c.sysop) *os << " " << e.first << "@" << e.second;
}

// A record as it reads back from its laid-out bytes (the packed names come
// back with capitalised words).
NodeRecord AsStored(const NodeRecord& r) {
  // A round trip in memory, without a file. The offset is no part of the stored bytes, so it is
  // copied over by hand; without that DescribeNode would differ for equal records.
  uint8_t laid[DAT_RECORD_MAX_SIZE];
  uint16_t length = 0;
  BuildDatRecord(r, laid, &length);
  NodeRecord back;
  EXPECT_TRUE(DecodeDatRecord(laid, length, &back));
  back.datOffset = r.datOffset;
  return back;
}

// Lower-cased like the keys from LeafEntries, so the result can be compared with them directly.
std::string SysopKeyOf(const std::string& name) { return Lower(MakeSysopKey(name)); }

// NODEX.DAT only grows by whole records, so this length predicts both the file's size after a
// change and the offset of the next record.
uint16_t RecordLength(const NodeRecord& r) {
  uint8_t buffer[DAT_RECORD_MAX_SIZE];
  uint16_t length = 0;
  BuildDatRecord(r, buffer, &length);
  return length;
}

class NodeUpdateTest : public test::PlatformTest {
 protected:
  NodeUpdateTest() { dir.MakeDir("nl"); }

  std::string Nl() const { return dir.Path("nl"); }
  std::string File(const char* name) const { return dir.Read(std::string("nl/") + name); }

  // The session is dropped before the files are replaced, so the next Session() starts on the new
  // ones. The writer sets the datOffset of the records in nodes, which callers use afterwards to
  // find them; hence the pointer.
  void Write(std::vector<NodelistEntry>* nodes, const test::NodelistWriterOptions& options = {}) {
    session_.reset();
    ASSERT_TRUE(test::WriteNodelist(Nl(), *nodes, options));
  }

  NodelistSession& Session() {
    if (!session_) {
      NodelistSessionOptions options;
      options.forceToDisk = false;
      options.recheckAfter = recheckAfter_;
      session_.emplace(fs, options);
    }
    return *session_;
  }
  void EndSession() { session_.reset(); }

  // Reads the files themselves and not through the session, so the result shows what was written
  // and not what the session believes.
  Contents Now() const {
    return {LeafEntries(File("NODEX.NDX"), true), LeafEntries(File("SYSOP.NDX"), false)};
  }
  // Both indexes pass the structure checker; no journal is left (one cut
  // to nothing whose removal failed describes nothing).
  void ExpectSound() const {
    // The address index is checked with the order that includes the point, and the sysop index
    // with its own. EXPECT lets both reports appear when both indexes are broken.
    const std::string ndx = File("NODEX.NDX"), sysop = File("SYSOP.NDX");
    const IndexCheckReport a = IndexCheckImage(reinterpret_cast<const uint8_t*>(ndx.data()),
                                               ndx.size(), AddressPointOrder);
    EXPECT_TRUE(a.ok()) << a.brokenCheck << ": " << a.message;
    const IndexCheckReport s = IndexCheckImage(reinterpret_cast<const uint8_t*>(sysop.data()),
                                               sysop.size(), SysopKeyOrder);
    EXPECT_TRUE(s.ok()) << s.brokenCheck << ": " << s.message;
    EXPECT_EQ(dir.Read(std::string("nl/") + NODELIST_JOURNAL), "");
  }
  // The record at `offset` of NODEX.DAT as it is on disk.
  NodeRecord StoredAt(int32_t offset) const {
    const std::string dat = File("NODEX.DAT");
    NodeRecord r;
    // The decoder gets everything from the offset to the end of the file and finds the record's
    // length in its fixed part. The offset must lie within the file.
    EXPECT_TRUE(DecodeDatRecord(reinterpret_cast<const uint8_t*>(dat.data()) + offset,
                                dat.size() - size_t(offset), &r));
    // Update and delete recognise the index entries of a record by this offset, so a record
    // without it could not be changed.
    r.datOffset = offset;
    return r;
  }
  NodelistResult Find(uint16_t zone, uint16_t net, uint16_t node) {
    return Session().FindNodeAddress(Nl(), {zone, net, node, 0});
  }
  // The references come out in ascending order, because Now() sorts equal keys by reference.
  // Expected lists must therefore name the older copy first.
  std::vector<int32_t> SysopRefs(const std::string& name) {
    std::vector<int32_t> refs;
    for (const Entry& e : Now().sysop)
      if (e.first == SysopKeyOf(name)) refs.push_back(e.second);
    return refs;
  }

  // The class and struct keywords declare Model and RunCounts in the enclosing namespace, where
  // they are defined further down; the fixture needs no more than their names here.
  void RunChanges(class Model& model, std::mt19937& random, int steps,
                  const std::vector<std::string>& names, uint16_t zone,
                  const std::vector<uint16_t>& nets, struct RunCounts* counts);

  std::optional<NodelistSession> session_;
  // 0: the session looks at the files at every lookup.  Longer: only its
  // own changes change what it looks up.
  std::chrono::milliseconds recheckAfter_{0};
};

// Two nodes share the sysop John Smith, so the duplicate cases have something to meet. RunChange
// relies on the order: 2:250/7 is the first record, at offset 0, and 2:250/8 follows it directly.
std::vector<NodelistEntry> SmallNodelist() {
  return {Node(2, 250, 7, "John Smith"), Node(2, 250, 8, "Mary Jones"),
          Node(2, 250, 9, "John Smith"), Node(2, 251, 1, "Ann Lee")};
}

TEST_F(NodeUpdateTest, ARecordIsCheckedInOrderAndTheFirstFaultIsReported) {
  struct Case {
    uint16_t node, flags, baud;
    const char *sysop, *phone;
    NodeFault fault;
    const char* text;
  } cases[] = {
      {7, 0, 2400, "A B", "1", NodeFault::kNone, ""},
      {0, NODE_HOST, 2400, "A B", "1", NodeFault::kNone, ""},  // a host may be node 0
      {0, NODE_HUB, 2400, "A B", "1", NodeFault::kNodeRequired, "A node number is required"},
      {0, 0, 0, "", "", NodeFault::kNodeRequired, "A node number is required"},
      {7, 0, 0, "", "", NodeFault::kSysopRequired, "Name of SysOp is required"},
      {7, 0, 0, "A B", "", NodeFault::kPhoneRequired, "The system phone number is required"},
      {7, 0, 0, "A B", "1", NodeFault::kBaudTooLow, "Modem baud rate >=300 is required"},
      {7, 0, 200, "A B", "1", NodeFault::kBaudTooLow, "Modem baud rate >=300 is required"},
      {7, 0, 1000, "A B", "1", NodeFault::kBaudNotMultiple,
       "Modem baud rate must be a multiple of 300 "},
  };
  for (const Case& c : cases) {
    NodeRecord r = Node(2, 250, c.node, c.sysop);
    r.flags = c.flags;
    r.baudRate = c.baud;
    snprintf(r.phone, sizeof r.phone, "%s", c.phone);
    EXPECT_EQ(CheckNodeRecord(r), c.fault) << c.text;
    EXPECT_EQ(NodeFaultText(c.fault), c.text);
  }
}

TEST_F(NodeUpdateTest, AddUpdateAndDeleteThroughTheEditorsOperations) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  Write(&nodes);
  const NetAddress own{2, 250, 0, 0};
  FixedAnswers no(false), yes(true);
  size_t datSize = File("NODEX.DAT").size();

  // An address that is listed: nothing is written.
  NodeRecord dup = Node(2, 250, 8, "Zed Zulu");
  NodelistUpdateResult r = AddNode(Session(), Nl(), own, &dup, no);
  EXPECT_EQ(r.status, NodelistUpdateStatus::kNodeExists);
  EXPECT_EQ(NodelistUpdateText(r), "Node number already exists");
  EXPECT_EQ(File("NODEX.DAT").size(), datSize);
  // An invalid record: its first fault, nothing written.
  NodeRecord blank = Node(2, 250, 30, "");
  EXPECT_EQ(AddNode(Session(), Nl(), own, &blank, no).fault, NodeFault::kSysopRequired);
  EXPECT_EQ(File("NODEX.DAT").size(), datSize);

  // A new sysop: no question; zone and net 0 become the own ones.
  NodeRecord fresh = Node(0, 0, 20, "Zed Zulu");
  EXPECT_TRUE(AddNode(Session(), Nl(), own, &fresh, no).done());
  EXPECT_EQ(no.asked(), 0);
  EXPECT_EQ(fresh.zone, 2);
  EXPECT_EQ(fresh.net, 250);
  EXPECT_EQ(fresh.datOffset, int32_t(datSize));
  datSize += RecordLength(fresh);
  EXPECT_EQ(File("NODEX.DAT").size(), datSize);
  EXPECT_EQ(DescribeNode(StoredAt(fresh.datOffset)), DescribeNode(AsStored(fresh)));
  EXPECT_EQ(Find(2, 250, 20).reference, fresh.datOffset);
  ExpectSound();

  // A second node of that sysop asks; No leaves it findable by address only.
  NodeRecord second = Node(2, 250, 21, "zed zulu");
  EXPECT_TRUE(AddNode(Session(), Nl(), own, &second, no).done());
  EXPECT_EQ(no.asked(), 1);
  EXPECT_EQ(Find(2, 250, 21).reference, second.datOffset);
  EXPECT_EQ(SysopRefs("Zed Zulu"), std::vector<int32_t>{fresh.datOffset});
  // Yes gives the name a second entry.
  NodeRecord third = Node(2, 250, 22, "Zed Zulu");
  EXPECT_TRUE(AddNode(Session(), Nl(), own, &third, yes).done());
  EXPECT_EQ(yes.asked(), 1);
  EXPECT_EQ(SysopRefs("Zed Zulu"), (std::vector<int32_t>{fresh.datOffset, third.datOffset}));
  datSize = File("NODEX.DAT").size();

  // An update that keeps the name re-points its entry and asks nothing.
  NodeRecord changed = fresh;
  snprintf(changed.location, sizeof changed.location, "Elsewhere");
  EXPECT_TRUE(UpdateNode(Session(), Nl(), &changed, yes).done());
  EXPECT_EQ(yes.asked(), 1);
  EXPECT_EQ(changed.datOffset, int32_t(datSize));
  datSize += RecordLength(changed);
  EXPECT_EQ(File("NODEX.DAT").size(), datSize);
  EXPECT_EQ(SysopRefs("Zed Zulu"), (std::vector<int32_t>{third.datOffset, changed.datOffset}));
  EXPECT_EQ(Find(2, 250, 20).reference, changed.datOffset);

  // A new name: the old name's entry of this record goes, the new one
  // points at the new copy, and no question for a name nobody has.
  NodeRecord renamed = changed;
  snprintf(renamed.sysopName, sizeof renamed.sysopName, "Yan Young");
  EXPECT_TRUE(UpdateNode(Session(), Nl(), &renamed, yes).done());
  EXPECT_EQ(yes.asked(), 1);
  EXPECT_EQ(SysopRefs("Zed Zulu"), std::vector<int32_t>{third.datOffset});
  EXPECT_EQ(SysopRefs("Yan Young"), std::vector<int32_t>{renamed.datOffset});
  // The old offset is stale now: a change of it is refused, nothing moves.
  const Contents before = Now();
  r = UpdateNode(Session(), Nl(), &changed, yes);
  EXPECT_EQ(r.status, NodelistUpdateStatus::kNotListed);
  EXPECT_EQ(NodelistUpdateText(r),
            "The node is no longer in the nodelist as it was listed; list it again");
  EXPECT_EQ(Now(), before);

  // A delete takes both entries away and leaves the bytes.
  datSize = File("NODEX.DAT").size();
  EXPECT_TRUE(DeleteNode(Session(), Nl(), renamed).done());
  EXPECT_EQ(Find(2, 250, 20).status, NodelistStatus::kNotListed);
  EXPECT_TRUE(SysopRefs("Yan Young").empty());
  EXPECT_EQ(File("NODEX.DAT").size(), datSize);
  EXPECT_EQ(DescribeNode(StoredAt(renamed.datOffset)), DescribeNode(AsStored(renamed)));
  // Deleting it again changes nothing and says why.
  EXPECT_EQ(DeleteNode(Session(), Nl(), renamed).status, NodelistUpdateStatus::kNotListed);
  ExpectSound();
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(NodeUpdateTest, ARecordOtherSoftwareWroteInAFormThisProgramCannotStoreIsNotRewritten) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  // A phone of 45 bytes: the editor shows 39 of them.
  NodeRecord longPhone = nodes[1].record;
  uint8_t laid[DAT_RECORD_MAX_SIZE];
  uint16_t length = 0;
  BuildDatRecord(longPhone, laid, &length);
  // The record is rebuilt in three pieces: the fixed part, the longer phone, then password and
  // packed names taken from behind the old phone. The phone length byte must be changed to 45 as
  // well, or the later pieces would be looked for in the wrong place.
  std::string bytes(reinterpret_cast<char*>(laid), DAT_FIXED_SIZE);
  const std::string phone(45, '5');
  bytes[DAT_PHONE_LENGTH] = char(phone.size());
  bytes += phone;
  bytes.append(reinterpret_cast<char*>(laid) + DAT_FIXED_SIZE + laid[DAT_PHONE_LENGTH],
               length - DAT_FIXED_SIZE - laid[DAT_PHONE_LENGTH]);
  nodes[1].datBytes = bytes;
  Write(&nodes);
  const Contents before = Now();
  const std::string dat = File("NODEX.DAT");
  NodeRecord shown = StoredAt(nodes[1].record.datOffset);
  snprintf(shown.location, sizeof shown.location, "Elsewhere");
  // Rewriting the record from its 39 visible digits would lose the other six, so the update is
  // refused, even though only the location was edited.
  EXPECT_EQ(Session().UpdateNodeRecord(Nl(), &shown, DuplicateSysop::kAsk).status,
            Status::kForeignRecord);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(File("NODEX.DAT"), dat);
}

TEST_F(NodeUpdateTest, ADamagedIndexIsNeitherChangedNorRebuilt) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  Write(&nodes);
  std::string ndx = File("NODEX.NDX");
  // XOR with a value other than 0 changes the byte whatever it was, so the check word cannot match
  // by chance.
  ndx[btree::CONTROL_CHECK_WORD] = char(ndx[btree::CONTROL_CHECK_WORD] ^ 0x5A);
  dir.Write("nl/NODEX.NDX", ndx);
  const std::string dat = File("NODEX.DAT"), sysop = File("SYSOP.NDX");
  NodeRecord r = Node(2, 250, 40, "Zed Zulu");
  const NodelistUpdateResult res = Session().AddNodeRecord(Nl(), &r, DuplicateSysop::kAsk);
  EXPECT_EQ(res.status, Status::kIndexUnsound);
  EXPECT_EQ(res.index, NodelistIndex::kAddress);
  // A result of 0 from rfind with start 0 means that the text begins with these words; the detail
  // in the brackets is left open.
  EXPECT_EQ(NodelistUpdateText(res).rfind("The nodelist index NODEX.NDX fails its structure check (", 0), 0u)
      << NodelistUpdateText(res);
  // One unsound index stops the whole change: the sound sysop index and the data file must stay as
  // they were too.
  EXPECT_EQ(File("NODEX.NDX"), ndx);
  EXPECT_EQ(File("SYSOP.NDX"), sysop);
  EXPECT_EQ(File("NODEX.DAT"), dat);
}

TEST_F(NodeUpdateTest, AJournalThatDescribesNoUnfinishedChangeOfTheseFilesIsDroppedUntouched) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  Write(&nodes);
  PosixFileSystem real;
  auto begin = [&] {
    JournalFileState files[NODELIST_FILE_COUNT];
    const char* names[] = {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"};
    for (int i = 0; i < NODELIST_FILE_COUNT; ++i) {
      FileInfo info;
      ASSERT_TRUE(real.GetInfo(dir.Path(std::string("nl/") + names[i]), &info));
      files[i] = {names[i], info.device, info.inode, 0, 0};  // "cut everything"
    }
    NodelistJournal journal(real, Nl(), false);
    ASSERT_TRUE(journal.Begin(files));
  };
  const std::string journalPath = std::string("nl/") + NODELIST_JOURNAL;
  struct Case {
    const char* what;
    std::function<void()> after;
  } cases[] = {
      // The nodelist was compiled anew: other files under the names.
      {"other files", [&] { dir.Write("nl/NODEX.NDX.new", File("NODEX.NDX"));
                            ASSERT_EQ(std::rename(dir.Path("nl/NODEX.NDX.new").c_str(),
                                                  dir.Path("nl/NODEX.NDX").c_str()), 0); }},
      // Cut to nothing: the end of a change that committed.
      {"cut", [&] { dir.Write(journalPath, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin();
    c.after();
    const Contents before = Now();
    const std::string dat = File("NODEX.DAT");
    EXPECT_EQ(RecoverNodelistJournal(real, Nl(), false), JournalRecovery::kDiscarded);
    EXPECT_FALSE(dir.Exists(journalPath));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(File("NODEX.DAT"), dat);
  }
  EXPECT_EQ(RecoverNodelistJournal(real, Nl(), false), JournalRecovery::kNone);
}

// Blocks shown to the journal ahead of their writes are saved at once and
// forced to the disk once, before the first write: nothing is overwritten
// before what it held is on the disk.  When that forcing fails the write is
// refused, and so is every later one; an undo puts back what was saved.
TEST_F(NodeUpdateTest, TheJournalForcesWhatWasShownAheadBeforeTheFirstWriteItGuards) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  Write(&nodes);
  const std::string ndx = File("NODEX.NDX"), sysop = File("SYSOP.NDX");
  const std::string a = Nl() + "/NODEX.NDX", b = Nl() + "/SYSOP.NDX";
  for (const bool flushFails : {false, true}) {
    SCOPED_TRACE(flushFails ? "the forcing fails" : "the forcing succeeds");
    {
      JournalFileState files[NODELIST_FILE_COUNT];
      const char* names[] = {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"};
      for (int i = 0; i < NODELIST_FILE_COUNT; ++i) {
        FileInfo info;
        ASSERT_TRUE(fs.GetInfo(Nl() + "/" + names[i], &info));
        files[i] = {names[i], info.device, info.inode, info.size, info.size};
      }
      NodelistJournal journal(fs, Nl(), true);
      ASSERT_TRUE(journal.Begin(files));
      LockedOpenResult opened;
      std::unique_ptr<vnk::File> fa = fs.OpenLocked(a, OpenMode::kReadWrite, FileLock::kExclusive, &opened);
      std::unique_ptr<vnk::File> fb = fs.OpenLocked(b, OpenMode::kReadWrite, FileLock::kExclusive, &opened);
      ASSERT_TRUE(fa && fb);
      const int flushes = fs.Calls(FsOp::kFlush);
      ASSERT_TRUE(journal.BeforeWrites(a, *fa, {{0, 512}, {512, 512}}));
      ASSERT_TRUE(journal.BeforeWrites(b, *fb, {{512, 512}}));
      EXPECT_EQ(fs.Calls(FsOp::kFlush), flushes);
      EXPECT_EQ(journal.savedBytes(), 3u * 512);
      if (flushFails) fs.FailOnce(FsOp::kFlush, NODELIST_JOURNAL);
      EXPECT_EQ(journal.BeforeWrite(a, *fa, 512, 512), !flushFails);
      EXPECT_EQ(fs.Calls(FsOp::kFlush), flushes + 1);
      EXPECT_EQ(journal.BeforeWrite(b, *fb, 512, 512), !flushFails);
      EXPECT_EQ(fs.Calls(FsOp::kFlush), flushes + 1);  // saved and forced already
      if (!flushFails) {
        const std::string zeros(512, '\0');
        ASSERT_TRUE(fa->WriteAt(512, zeros.data(), zeros.size()));
        ASSERT_TRUE(fb->WriteAt(512, zeros.data(), zeros.size()));
      }
    }
    EXPECT_EQ(RecoverNodelistJournal(fs, Nl(), true), JournalRecovery::kRestored);
    EXPECT_EQ(File("NODEX.NDX"), ndx);
    EXPECT_EQ(File("SYSOP.NDX"), sysop);
  }
}

// Whatever else stands under the journal's name is neither followed, read
// as a journal, cut nor removed: the nodelist is not used while it is there.
TEST_F(NodeUpdateTest, WhatIsNoJournalOfOursUnderItsNameIsLeftAsItIsAndReported) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  Write(&nodes);
  dir.MakeDir("outside");
  const std::string journal = Nl() + "/" + NODELIST_JOURNAL;
  const std::string outside = dir.Path("outside/precious");
  std::string header;  // the first bytes of a real journal
  {
    PosixFileSystem real;
    JournalFileState files[NODELIST_FILE_COUNT];
    const char* names[] = {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"};
    for (int i = 0; i < NODELIST_FILE_COUNT; ++i) files[i] = {names[i], 1, 2, 3, 3};
    NodelistJournal j(real, dir.Path("outside"), false);
    ASSERT_TRUE(j.Begin(files));
    header = dir.Read(std::string("outside/") + NODELIST_JOURNAL).substr(0, 20);
    ASSERT_EQ(unlink(dir.Path(std::string("outside/") + NODELIST_JOURNAL).c_str()), 0);
  }
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to a file outside", [&] { ASSERT_EQ(symlink(outside.c_str(), journal.c_str()), 0); }},
      {"a link leading nowhere",
       [&] { ASSERT_EQ(symlink(dir.Path("outside/none").c_str(), journal.c_str()), 0); }},
      {"a directory", [&] { ASSERT_EQ(mkdir(journal.c_str(), 0755), 0); }},
      {"another program's file", [&] { dir.Write(std::string("nl/") + NODELIST_JOURNAL, "notes"); }},
      {"a header cut short", [&] { dir.Write(std::string("nl/") + NODELIST_JOURNAL, header); }},
  };
  const Contents before = Now();
  const std::string dat = File("NODEX.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("outside/precious", "precious bytes");
    c.make();
    struct stat made;
    ASSERT_EQ(lstat(journal.c_str(), &made), 0);
    const NodelistResult found = Find(2, 250, 7);
    EXPECT_EQ(found.status, NodelistStatus::kForeignFile);
    EXPECT_EQ(NodelistProblemText(found),
              "The nodelist directory holds .vnk-nodelist-journal, which is no file of this "
              "program (a link, a directory or another program's file); it is left as it is, "
              "and the nodelist is not used until it is removed");
    NodeRecord r = Node(2, 250, 40, "Zed Zulu");
    const NodelistUpdateResult added = Session().AddNodeRecord(Nl(), &r, DuplicateSysop::kAdd);
    EXPECT_EQ(added.status, Status::kForeignFile);
    EXPECT_EQ(NodelistUpdateText(added), NodelistProblemText(found));
    EndSession();
    // Everything as it was, the thing under the name too.
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(File("NODEX.DAT"), dat);
    EXPECT_EQ(dir.Read("outside/precious"), "precious bytes");
    EXPECT_FALSE(dir.Exists("outside/none"));
    struct stat now;
    ASSERT_EQ(lstat(journal.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, made.st_ino);
    EXPECT_EQ(now.st_mode, made.st_mode);
    if (S_ISDIR(now.st_mode))
      ASSERT_EQ(rmdir(journal.c_str()), 0);
    else
      ASSERT_EQ(unlink(journal.c_str()), 0);
  }
  // Once it is gone, the nodelist is used again.
  EXPECT_TRUE(Find(2, 250, 7).listed());
}

// ---- The seeded run against a model ------------------------------------------------

class Model {
 public:
  // A record may have an address entry and no sysop key: that is how a declined duplicate is
  // modelled. With points in the list, several records can share zone, net and node.
  struct Record {
    std::string address;            // "z:n/n.p"
    std::vector<std::string> keys;  // sysop keys, lower case
  };
  void Add(int32_t ref, Record r) { live_[ref] = std::move(r); }
  void Remove(int32_t ref) { live_.erase(ref); }
  // Adding a node is refused only for the node's own address. With 2:250/7.2 listed and 2:250/7.0
  // not, 2:250/7 is still free.
  bool Listed(const std::string& nodeAddress) const {  // "z:n/n" itself, not one of its points
    for (const auto& [ref, r] : live_)
      if (r.address == nodeAddress + ".0") return true;
    return false;
  }
  // The record at except does not count as a holder of the key, so an update does not collide with
  // itself. Offsets are not negative, so -1 excludes nothing.
  bool Taken(const std::string& key, int32_t except) const {
    for (const auto& [ref, r] : live_)
      if (ref != except && std::count(r.keys.begin(), r.keys.end(), key) > 0) return true;
    return false;
  }
  const std::map<int32_t, Record>& live() const { return live_; }
  Contents Expected() const {
    Contents c;
    for (const auto& [ref, r] : live_) {
      c.address.push_back({r.address, ref});
      for (const std::string& k : r.keys) c.sysop.push_back({k, ref});
    }
    std::sort(c.address.begin(), c.address.end());
    std::sort(c.sysop.begin(), c.sysop.end());
    return c;
  }

 private:
  // Keyed by offset in NODEX.DAT. Each change appends at the end, so a new record cannot take the
  // key of an old one.
  std::map<int32_t, Record> live_;
};

// Ten names for far more nodes make duplicates frequent. "Smith" stands beside "John Smith", so a
// name of one word is covered as well.
const char* const kNames[] = {"John Smith", "Mary Jones", "Ann Lee",  "Bob Stone", "Carl Berg",
                              "Dora Hahn",  "Eve Marsh",  "Finn Ode", "Gus Prior", "Smith"};

// Runs `steps` random changes (3 adds, 4 updates, 2 deletes and 1 change of
// a record no longer listed in 10) against `model`, checking after each
// that both indexes hold exactly what the model says and are sound.
struct RunCounts {
  // These count how often the rare paths were taken; the tests set lower bounds, so a run that
  // missed them does not pass unnoticed.
  int asked = 0, stale = 0, points = 0;
};

void NodeUpdateTest::RunChanges(Model& model, std::mt19937& random, int steps,
                                const std::vector<std::string>& names, uint16_t zone,
                                const std::vector<uint16_t>& nets, RunCounts* counts) {
  auto pick = [&](int n) { return int(random() % uint32_t(n)); };
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(step);
    const size_t datSize = File("NODEX.DAT").size();
    std::string touched;  // "z:n/n" of the node the step changed
    const int what = pick(10);  // 3 adds, 4 updates, 2 deletes, 1 stale change in 10
    DuplicateSysop answer = pick(2) != 0 ? DuplicateSysop::kAdd : DuplicateSysop::kSkip;
    std::vector<int32_t> refs;
    for (const auto& [ref, r] : model.live()) refs.push_back(ref);
    if (what < 3 || refs.empty()) {
      NodeRecord r = Node(zone, nets[size_t(pick(int(nets.size())))], uint16_t(1 + pick(250)), names[size_t(pick(int(names.size())))]);
      const std::string at = std::to_string(r.zone) + ":" + std::to_string(r.net) + "/" +
                             std::to_string(r.node);
      const std::string key = SysopKeyOf(r.sysopName);
      touched = at;
      NodelistUpdateResult res = Session().AddNodeRecord(Nl(), &r, DuplicateSysop::kAsk);
      if (model.Listed(at)) {
        ASSERT_EQ(res.status, Status::kNodeExists);
        ASSERT_EQ(File("NODEX.DAT").size(), datSize);
      } else {
        const bool taken = model.Taken(key, -1);
        if (taken) {
          ASSERT_EQ(res.status, Status::kAskDuplicate);
          ++counts->asked;
          res = Session().AddNodeRecord(Nl(), &r, answer);
        }
        ASSERT_TRUE(res.done()) << NodelistUpdateText(res);
        ASSERT_EQ(r.datOffset, int32_t(datSize));
        ASSERT_EQ(File("NODEX.DAT").size(), datSize + RecordLength(r));
        Model::Record m{at + ".0", {}};
        if (!taken || answer == DuplicateSysop::kAdd) m.keys.push_back(key);
        model.Add(r.datOffset, m);
        ASSERT_EQ(Find(r.zone, r.net, r.node).reference, r.datOffset);
      }
    } else if (what < 7) {
      const int32_t old = refs[size_t(pick(int(refs.size())))];
      NodeRecord r = StoredAt(old);
      const int how = pick(4);
      if (how == 0) snprintf(r.sysopName, sizeof r.sysopName, "%s", names[size_t(pick(int(names.size())))].c_str());
      if (how == 1) for (char* c = r.sysopName; *c; ++c) *c = char(std::toupper(*c));  // case only
      snprintf(r.location, sizeof r.location, "Step %d", step);
      const std::string key = SysopKeyOf(r.sysopName);
      const Model::Record was = model.live().at(old);
      touched = was.address.substr(0, was.address.find('.'));
      const bool keeps = std::count(was.keys.begin(), was.keys.end(), key) > 0;
      const bool taken = !keeps && model.Taken(key, old);
      NodelistUpdateResult res = Session().UpdateNodeRecord(Nl(), &r, DuplicateSysop::kAsk);
      if (was.address.substr(was.address.find('.')) != ".0") ++counts->points;
      if (taken) {
        ASSERT_EQ(res.status, Status::kAskDuplicate) << NodelistUpdateText(res);
        ++counts->asked;
        res = Session().UpdateNodeRecord(Nl(), &r, answer);
      }
      ASSERT_TRUE(res.done()) << NodelistUpdateText(res);
      ASSERT_EQ(r.datOffset, int32_t(datSize));
      ASSERT_EQ(File("NODEX.DAT").size(), datSize + RecordLength(r));
      Model::Record m{was.address, {}};
      if (keeps || !taken || answer == DuplicateSysop::kAdd) m.keys.push_back(key);
      model.Remove(old);
      model.Add(r.datOffset, m);
    } else if (what < 9) {  // deletes
      const int32_t old = refs[size_t(pick(int(refs.size())))];
      const NodeRecord r = StoredAt(old);
      touched = model.live().at(old).address.substr(0, model.live().at(old).address.find('.'));
      ASSERT_TRUE(Session().DeleteNodeRecord(Nl(), r).done());
      ASSERT_EQ(File("NODEX.DAT").size(), datSize);
      model.Remove(old);
    } else {
      // A record no index refers to any more: refused, nothing changes.
      NodeRecord r = StoredAt(0);
      if (model.live().count(0) != 0) continue;
      ++counts->stale;
      ASSERT_EQ(Session().UpdateNodeRecord(Nl(), &r, DuplicateSysop::kAdd).status, Status::kNotListed);
      ASSERT_EQ(Session().DeleteNodeRecord(Nl(), r).status, Status::kNotListed);
    }
    ASSERT_EQ(Now(), model.Expected());
    ExpectSound();
    // The session's lookups agree for the node of the step, when the model
    // lists it at most once.
    if (!touched.empty()) {
      std::vector<int32_t> refs;
      for (const auto& [ref, m] : model.live())
        if (m.address.substr(0, m.address.find('.')) == touched) refs.push_back(ref);
      const size_t colon = touched.find(':'), slash = touched.find('/');
      const NodelistResult found = Find(uint16_t(std::stoi(touched.substr(0, colon))),
                                        uint16_t(std::stoi(touched.substr(colon + 1, slash))),
                                        uint16_t(std::stoi(touched.substr(slash + 1))));
      if (refs.empty()) {
        EXPECT_EQ(found.status, NodelistStatus::kNotListed) << touched;
      } else if (refs.size() == 1) {
        EXPECT_EQ(found.reference, refs[0]) << touched;
      }
    }
    if (HasFailure()) return;
  }
}

TEST_F(NodeUpdateTest, ThousandsOfChangesOnAForeignNodelistKeepBothIndexesExact) {
  recheckAfter_ = std::chrono::hours(1);  // the session sees its own changes only
  std::mt19937 random(20261222);
  auto pick = [&](int n) { return int(random() % uint32_t(n)); };
  std::vector<NodelistEntry> nodes;
  for (int i = 0; i < 160; ++i) {
    NodelistEntry e(Node(2, uint16_t(250 + pick(3)), uint16_t(1 + i), kNames[pick(10)]));
    if (i % 9 == 0) e.inSysopIndex = false;  // declined as a duplicate once
    nodes.push_back(e);
    if (i % 7 == 0) {  // a point: an 8-byte key equal to its node's
      NodelistEntry p = e;
      p.point = uint16_t(1 + pick(3));
      nodes.push_back(p);
    }
  }
  test::NodelistWriterOptions options;
  options.foreignLayout = true;
  options.addressKeysWithPoint = true;
  options.sysopKeyCase = test::SysopKeyCase::kUpper;
  options.blockSize = 128;
  options.foreignLeafEntries = 5;
  Write(&nodes, options);
  // The fixture is what it claims to be.
  const IndexCheckReport foreign =
      IndexCheckFile(dir.Path("nl/SYSOP.NDX").c_str(), SysopKeyOrder);
  ASSERT_TRUE(foreign.ok()) << foreign.message;
  EXPECT_TRUE(foreign.unsharedEqualKeys);
  EXPECT_TRUE(foreign.equalKeysOutOfOrder);
  EXPECT_TRUE(foreign.emptyIndexBlockZeroOffset);
  EXPECT_TRUE(IndexCheckFile(dir.Path("nl/NODEX.NDX").c_str(), AddressKeyCompare)
                  .equalKeysOutOfOrder);

  Model model;
  for (const NodelistEntry& e : nodes) {
    Model::Record r;
    r.address = AddressText(std::string(reinterpret_cast<const char*>(
                                            MakeAddressKey(e.record.zone, e.record.net, e.record.node).data()),
                                        6) +
                            std::string(1, char(e.point & 0xFF)) + std::string(1, char(e.point >> 8)));
    if (e.inSysopIndex) r.keys.push_back(SysopKeyOf(e.record.sysopName));
    model.Add(e.record.datOffset, r);
  }
  ASSERT_EQ(Now(), model.Expected());

  RunCounts counts;
  const std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  RunChanges(model, random, 2000, names, 2, {250, 251, 252}, &counts);
  const int asked = counts.asked, stale = counts.stale, points = counts.points;
  EXPECT_GT(asked, 100);
  EXPECT_GT(stale, 10);
  EXPECT_GT(points, 5);
}

// The real nodelist of 2 May 2014 (zone 2, 2,687 entries), compiled, then
// its indexes laid out as an independent compiler lays them out (512-byte
// blocks): a hundred and more changes keep both exact.
TEST_F(NodeUpdateTest, ChangesOnARealNodelistLaidOutByAnotherCompilerKeepBothIndexesExact) {
  recheckAfter_ = std::chrono::hours(1);  // the session sees its own changes only
  dir.MakeDir("compiled");
  CompileNodelistRequest request;
  request.nodelist = std::string(VNK_NODELIST_DATA) + "/NODELIST.122";
  request.outDir = dir.Path("compiled");
  CompileNodelistSummary summary;
  ASSERT_TRUE(CompileNodelist(fs, request, &summary)) << summary.failure;
  // Its records, in NODEX.DAT order, as they were written.
  const std::string dat = dir.Read("compiled/NODEX.DAT");
  std::vector<NodelistEntry> nodes;
  std::vector<std::string> names;
  for (size_t at = 0; at + DAT_FIXED_SIZE <= dat.size();) {
    const auto* b = reinterpret_cast<const uint8_t*>(dat.data()) + at;
    const size_t length = DAT_FIXED_SIZE + b[DAT_PHONE_LENGTH] + b[DAT_PASSWORD_LENGTH] +
                          b[DAT_PACKED_LENGTH];
    NodelistEntry e;
    ASSERT_TRUE(DecodeDatRecord(b, dat.size() - at, &e.record));
    e.datBytes = dat.substr(at, length);
    if (names.size() < 40 && e.record.sysopName[0] != '\0') names.push_back(e.record.sysopName);
    nodes.push_back(e);
    at += length;
  }
  ASSERT_GT(nodes.size(), 2000u);
  test::NodelistWriterOptions options;
  options.foreignLayout = true;
  options.foreignSeed = 122;
  Write(&nodes, options);
  ASSERT_EQ(File("NODEX.DAT"), dat);
  const IndexCheckReport foreign = IndexCheckFile(dir.Path("nl/SYSOP.NDX").c_str(), SysopKeyOrder);
  ASSERT_TRUE(foreign.ok()) << foreign.message;
  EXPECT_TRUE(foreign.emptyIndexBlockZeroOffset);
  EXPECT_TRUE(foreign.unsharedEqualKeys);

  Model model;
  for (const NodelistEntry& e : nodes) {
    const AddressKey key = MakeAddressKey(e.record.zone, e.record.net, e.record.node);
    Model::Record r{AddressText(std::string(reinterpret_cast<const char*>(key.data()), key.size())), {}};
    if (e.record.sysopName[0] != '\0') r.keys.push_back(SysopKeyOf(e.record.sysopName));
    model.Add(e.record.datOffset, r);
  }
  ASSERT_EQ(Now(), model.Expected());
  std::mt19937 random(20140502);
  RunCounts counts;
  RunChanges(model, random, 120, names, 2, {5020, 5030, 463}, &counts);
  EXPECT_GT(counts.asked, 5);
}

// A name the editor shows as the record reads it back ('Alexander V
// Bondugin') and the operator leaves as it is keeps the key the list gave
// it: the node is still found by its name as the list spells it.  A new
// name gets a key of its own.
TEST_F(NodeUpdateTest, ANameLeftAsItWasKeepsItsSpellingInTheSysopIndex) {
  CompileNodelistRequest request;
  request.nodelist = std::string(VNK_NODELIST_DATA) + "/NODELIST.122";
  request.outDir = Nl();
  CompileNodelistSummary summary;
  ASSERT_TRUE(CompileNodelist(fs, request, &summary)) << summary.failure;
  auto byName = [&](const std::string& name) {
    std::vector<std::string> walk;
    NodeRecord r;
    std::unique_ptr<NodelistCursor> cursor;
    if (!Session().OpenSysopCursor(Nl(), name, &r, &cursor).listed()) return walk;
    do walk.push_back(std::to_string(r.node) + "@" + std::to_string(r.datOffset));
    while (Session().NextNodeRecord(*cursor, &r).listed());
    Session().CloseNodeCursor(std::move(cursor));
    return walk;
  };
  auto keysOf = [&](int32_t ref) {
    std::vector<std::string> keys;
    for (const std::string& bytes : {File("SYSOP.NDX")}) {
      using namespace btree;
      const auto* f = reinterpret_cast<const uint8_t*>(bytes.data());
      const ControlFields c = DecodeControl(f);
      for (uint32_t n = c.firstLeaf; n != 0;) {
        const uint8_t* b = f + size_t(n) * size_t(c.blockSize);
        for (int i = 0; i < EntryCount(b); ++i)
          if (DataRefAt(b, i) == ref)
            keys.emplace_back(reinterpret_cast<const char*>(KeyAt(b, i)), size_t(KeyLengthAt(b, i)));
        n = NextBlock(b);
      }
    }
    return keys;
  };
  const std::vector<std::string> before = byName("Alexander V. Bondugin");
  ASSERT_EQ(before.size(), 1u);
  NodeRecord r;
  std::unique_ptr<NodelistCursor> cursor;
  ASSERT_TRUE(Session().OpenSysopCursor(Nl(), "Alexander V. Bondugin", &r, &cursor).listed());
  Session().CloseNodeCursor(std::move(cursor));
  EXPECT_STREQ(r.sysopName, "Alexander V  Bondugin");
  EXPECT_EQ(keysOf(r.datOffset), std::vector<std::string>{"Bondugin, Alexander V."});

  snprintf(r.location, sizeof r.location, "Perm Krai");
  ASSERT_TRUE(Session().UpdateNodeRecord(Nl(), &r, DuplicateSysop::kAsk).done());
  EXPECT_EQ(byName("Alexander V. Bondugin"),
            std::vector<std::string>{"48@" + std::to_string(r.datOffset)});
  EXPECT_EQ(keysOf(r.datOffset), std::vector<std::string>{"Bondugin, Alexander V."});

  snprintf(r.sysopName, sizeof r.sysopName, "Alexander Bondugin");
  ASSERT_TRUE(Session().UpdateNodeRecord(Nl(), &r, DuplicateSysop::kAsk).done());
  EXPECT_EQ(keysOf(r.datOffset), std::vector<std::string>{"Bondugin, Alexander"});
  EXPECT_TRUE(byName("Alexander V. Bondugin").empty());
  ExpectSound();
}

// The old copy's SYSOP.NDX entry is found under whatever key it was given:
// the key this program forms (in any letter case), one formed from the
// name as the list spells it (with a symbol the record cannot hold), and
// one another program formed otherwise.  An update to another name and a
// delete both take it away.
TEST_F(NodeUpdateTest, TheOldCopysSysopEntryIsFoundUnderAnyKeyItWasGiven) {
  struct Case {
    const char *name, *key;
  } cases[] = {
      {"John Smith", "Smith, John"},
      {"John Smith", "SMITH, JOHN"},
      {"Alexander V. Bondugin", "Bondugin, Alexander V."},
      {"John Smith", "John Smith"},
  };
  for (const Case& c : cases) {
    for (const bool remove : {false, true}) {
      SCOPED_TRACE(std::string(c.key) + (remove ? ", deleted" : ", renamed"));
      std::vector<NodelistEntry> nodes = SmallNodelist();
      nodes[0].record = Node(2, 250, 7, c.name);
      Write(&nodes);
      // SYSOP.NDX again: the record's entry under the case's key.
      ASSERT_TRUE(test::WriteEmptyIndex(Nl() + "/SYSOP.NDX"));
      {
        IndexEngine engine;
        ASSERT_EQ(engine.IndexInit(0, 0), 1);
        IndexHandle* h = engine.IndexOpen((Nl() + "/SYSOP.NDX").c_str(), SysopKeyOrder);
        ASSERT_NE(h, nullptr);
        for (size_t i = 0; i < nodes.size(); ++i) {
          const std::string key = i == 0 ? c.key : MakeSysopKey(nodes[i].record.sysopName);
          ASSERT_EQ(engine.IndexInsert(h, key.data(), int16_t(key.size()), nodes[i].record.datOffset, 1), 1);
        }
        ASSERT_EQ(engine.IndexTerminate(), 1);
      }
      const int32_t old = nodes[0].record.datOffset;
      NodeRecord r = StoredAt(old);
      if (remove) {
        ASSERT_TRUE(Session().DeleteNodeRecord(Nl(), r).done());
      } else {
        snprintf(r.sysopName, sizeof r.sysopName, "Quinn Rowe");
        ASSERT_TRUE(Session().UpdateNodeRecord(Nl(), &r, DuplicateSysop::kAsk).done());
      }
      std::vector<Entry> expected;
      for (size_t i = 1; i < nodes.size(); ++i)
        expected.push_back({SysopKeyOf(nodes[i].record.sysopName), nodes[i].record.datOffset});
      if (!remove) expected.push_back({"rowe, quinn", r.datOffset});
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Now().sysop, expected);
      ExpectSound();
    }
  }
}

// An index another program rewrote since the session's last change is
// looked at whole again before the next one: what the session knows of its
// shape holds for the file only in the state that change left it in.
TEST_F(NodeUpdateTest, AnIndexRewrittenSinceTheSessionsLastChangeIsLookedAtWholeAgain) {
  std::vector<NodelistEntry> nodes;
  for (uint16_t n = 1; n <= 40; ++n) nodes.push_back(Node(2, 250, n, n % 2 ? "John Smith" : "Ann Lee"));
  Write(&nodes);
  NodeRecord first = StoredAt(nodes[0].record.datOffset);
  snprintf(first.location, sizeof first.location, "Elsewhere");
  ASSERT_TRUE(Session().UpdateNodeRecord(Nl(), &first, DuplicateSysop::kAsk).done());
  // Another program writes the nodelist again in its own layout: runs of
  // equal keys out of reference order.
  test::NodelistWriterOptions foreign;
  foreign.foreignLayout = true;
  ASSERT_TRUE(test::WriteNodelist(Nl(), nodes, foreign));
  ASSERT_TRUE(IndexCheckFile(dir.Path("nl/SYSOP.NDX").c_str(), SysopKeyOrder).equalKeysOutOfOrder);

  NodeRecord second = StoredAt(nodes[1].record.datOffset);
  snprintf(second.location, sizeof second.location, "Elsewhere");
  ASSERT_TRUE(Session().UpdateNodeRecord(Nl(), &second, DuplicateSysop::kAsk).done());
  const IndexCheckReport sysop = IndexCheckFile(dir.Path("nl/SYSOP.NDX").c_str(), SysopKeyOrder);
  EXPECT_TRUE(sysop.ok()) << sysop.message;
  EXPECT_FALSE(sysop.equalKeysOutOfOrder);
  EXPECT_EQ(sysop.entries, nodes.size());
  EXPECT_EQ(Find(2, 250, 2).reference, second.datOffset);
  ExpectSound();
}


// ---- Failures injected at every call ---------------------------------------------------

// The three changes of the failure and crash tests, on the small nodelist.
NodelistUpdateResult RunChange(NodelistSession& s, const std::string& nl, int which) {
  switch (which) {
    case 0: {  // a second node of a sysop, the duplicate taken
      NodeRecord r = Node(2, 250, 30, "John Smith");
      return s.AddNodeRecord(nl, &r, DuplicateSysop::kAdd);
    }
    case 1: {  // a new name for 2:250/8
      NodeRecord r = Node(2, 250, 8, "Ann Lee");
      // The second record starts where the first ends. The offset is worked out in memory, so it
      // adds no file system call to those being counted.
      r.datOffset = RecordLength(Node(2, 250, 7, "John Smith"));
      return s.UpdateNodeRecord(nl, &r, DuplicateSysop::kAdd);
    }
    default: {
      // 2:250/7 stays at offset 0 through the two other changes, so this delete also works when
      // the three run one after another.
      NodeRecord r = Node(2, 250, 7, "John Smith");
      r.datOffset = 0;
      return s.DeleteNodeRecord(nl, r);
    }
  }
}

TEST_F(NodeUpdateTest, AFailureAtAnyCallLeavesTheNodelistAsItWasOrAsTheChangeMadeIt) {
  const char* kFiles[] = {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"};
  const FsOp kOps[] = {FsOp::kOpenRead, FsOp::kOpenWrite, FsOp::kRead,   FsOp::kWrite,
                       FsOp::kSize,     FsOp::kSeek,      FsOp::kFlush,  FsOp::kClose,
                       FsOp::kTruncate, FsOp::kGetInfo,   FsOp::kRemove, FsOp::kReplaceContents,
                       FsOp::kReplaceWrite, FsOp::kReplaceSync, FsOp::kReplaceRename, FsOp::kSearch};
  // Each change is tried on the program's own layout and on the foreign one, because what may be
  // left after a failure differs between them.
  for (bool foreign : {false, true}) {
    for (int which = 0; which < 3; ++which) {
      SCOPED_TRACE(testing::Message() << "change " << which << (foreign ? " foreign" : ""));
      std::vector<NodelistEntry> nodes = SmallNodelist();
      test::NodelistWriterOptions options;
      options.foreignLayout = foreign;
      options.foreignLeafEntries = 1;
      Write(&nodes, options);
      std::map<std::string, std::string> before, after;
      for (const char* f : kFiles) before[f] = File(f);
      const Contents contentsBefore = Now();
      // The change done without a failure, counting the calls it makes.
      int calls[int(FsOp::kCount)];
      // The counters run on through the test, so the calls of one change are the difference
      // between two readings. The session is new here, as in each attempt below, so the calls that
      // open it are included.
      for (FsOp op : kOps) calls[int(op)] = fs.Calls(op);
      ASSERT_TRUE(RunChange(Session(), Nl(), which).done());
      for (FsOp op : kOps) calls[int(op)] = fs.Calls(op) - calls[int(op)];
      EndSession();
      for (const char* f : kFiles) after[f] = File(f);
      const Contents contentsAfter = Now();
      int failures = 0;
      for (FsOp op : kOps) {
        for (int n = 1; n <= calls[int(op)]; ++n) {
          SCOPED_TRACE(testing::Message() << "op " << int(op) << " call " << n);
          for (const char* f : kFiles) dir.Write(std::string("nl/") + f, before[f]);
          // The empty name stands for each file, so n counts the calls of this kind whatever file
          // they go to.
          fs.FailNth(op, "", n);
          const NodelistUpdateResult r = RunChange(Session(), Nl(), which);
          // Injection ends before the recovery below, which has to work on a file system that no
          // longer fails.
          fs.Clear();
          EndSession();
          if (!r.done()) {
            ++failures;
            EXPECT_FALSE(NodelistUpdateText(r).empty());
            // A failed undo is done at the next look at the nodelist.
            if (!r.undone) (void)Session().EngineStatus(), (void)Find(2, 250, 7);
            EndSession();
          }
          const Contents now = Now();
          if (r.done()) {
            // A change may report success in spite of the failed call; then it must have been made
            // in full.
            EXPECT_EQ(now, contentsAfter);
          } else if (foreign) {
            EXPECT_EQ(now, contentsBefore);  // perhaps put in order, never changed
          } else {
            // On the program's own layout an undone change is held to more than equal entries: the
            // three files must match byte for byte.
            for (const char* f : kFiles) EXPECT_EQ(File(f), before[f]) << f;
          }
          ExpectSound();
          if (HasFailure()) return;
        }
      }
      // Guards the loop itself: without enough refused changes the checks above would have proved
      // little.
      EXPECT_GT(failures, 10);
    }
  }
}

// ---- A child killed at every write -------------------------------------------------------

TEST_F(NodeUpdateTest, AChildKilledAtAnyWriteLeavesANodelistInOneOfItsStates) {
  std::vector<NodelistEntry> nodes = SmallNodelist();
  test::NodelistWriterOptions options;
  options.foreignLayout = true;
  options.foreignLeafEntries = 1;
  Write(&nodes, options);
  const char* kFiles[] = {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"};
  std::map<std::string, std::string> start;
  for (const char* f : kFiles) start[f] = File(f);
  // The states the three changes pass through, done without a kill.
  std::vector<Contents> states = {Now()};
  for (int which = 0; which < 3; ++which) {
    ASSERT_TRUE(RunChange(Session(), Nl(), which).done());
    states.push_back(Now());
  }
  EndSession();

  std::set<size_t> seen;
  int kills = 0;
  // The n-th round kills the child at its n-th write. The loop ends when a child gets through, so
  // 5000 is only a ceiling.
  for (int n = 1; n < 5000; ++n) {
    for (const char* f : kFiles) dir.Write(std::string("nl/") + f, start[f]);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child uses a file system and a session of its own and none of the fixture's, whose
      // objects it holds only as copies.
      test::FaultyFileSystem childFs;
      int writes = 0;
      childFs.onCall = [&](FsOp op, const std::string&) {
        // Operations that alter a directory or a length count as writes too. SIGKILL cannot be
        // caught and runs no destructors, so the child gets no chance to undo or tidy up.
        if ((op == FsOp::kWrite || op == FsOp::kTruncate || op == FsOp::kReplaceWrite ||
             op == FsOp::kReplaceRename || op == FsOp::kRemove) &&
            ++writes == n)
          raise(SIGKILL);
      };
      NodelistSessionOptions childOptions;
      // A killed process does not lose what the kernel has already taken, so the test does not
      // depend on forcing data to disk.
      childOptions.forceToDisk = false;
      int failed = 0;
      {
        // The inner block ends the session before _exit, which would skip its destructor; whatever
        // closing it writes is counted and can be hit as well.
        NodelistSession s(childFs, childOptions);
        for (int which = 0; which < 3; ++which) failed += RunChange(s, Nl(), which).done() ? 0 : 1;
      }
      // _exit keeps the child from running the exit handlers and flushing the output buffers it
      // inherited from the parent.
      _exit(failed == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means that n was larger than the number of writes. The three changes are then
    // complete, and each earlier write has had its kill.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(Now(), states.back());
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++kills;
    SCOPED_TRACE(testing::Message() << "killed at write " << n);
    // The next look at the nodelist puts back what the change left half done.
    ASSERT_TRUE(Session().EngineStatus().listed());
    (void)Find(2, 250, 7);
    EndSession();
    ExpectSound();
    const Contents now = Now();
    // A half-made change would match none of the four states. The position found is kept to see
    // how many of them the kills led to.
    const auto at = std::find(states.begin(), states.end(), now);
    ASSERT_NE(at, states.end());
    seen.insert(size_t(at - states.begin()));
    // Every entry points at a whole record of its address.
    const std::string dat = File("NODEX.DAT");
    for (const Entry& e : now.address) {
      NodeRecord r;
      const auto* b = reinterpret_cast<const uint8_t*>(dat.data()) + e.second;
      ASSERT_TRUE(DecodeDatRecord(b, dat.size() - size_t(e.second), &r));
      ASSERT_LE(size_t(e.second) + DAT_FIXED_SIZE + b[DAT_PHONE_LENGTH] + b[DAT_PASSWORD_LENGTH] +
                    b[DAT_PACKED_LENGTH],
                dat.size());
      // The record holds zone, net and node but no point, so the point is cut off the key's text
      // before comparing.
      EXPECT_EQ(e.first.substr(0, e.first.find('.')),
                std::to_string(r.zone) + ":" + std::to_string(r.net) + "/" + std::to_string(r.node));
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(kills, 20);
  // The last state is left by a kill only if it comes after the third change is complete, so three
  // of the four states are enough.
  EXPECT_GE(seen.size(), states.size() - 1);  // each change was caught half done
}

}  // namespace
}  // namespace vnk
