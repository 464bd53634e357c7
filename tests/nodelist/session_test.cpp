// The session beside other programs: one engine for many lookups, files
// that are only read, locks of other programs, a damaged index, faults of
// the file system, a nodelist that changes or moves.
#include "nodelist/session.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "btree/error_codes.h"
#include "nodelist/lookup.h"
#include "nodelist/nodelist_check.h"
#include "nodelist/node_update.h"
#include "ui/address_check.h"
#include "nodelist/lookup_fixture.h"
#include "nodelist/nodelist_problem.h"
#include "platform/byte_order.h"
#include "support/lock_holder.h"

namespace vnk {
namespace {

using test::LookupTest;
using S = NodelistStatus;

const char* const kNodelistFiles[] = {"NODEX.NDX", "SYSOP.NDX", "NODEX.DAT"};

using test::LockHolder;

// A file as a change would show: its bytes, size and times to the nanosecond.
std::string Fingerprint(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  std::string bytes;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return std::to_string(st.st_size) + " m" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " c" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec) + " " + std::to_string(std::hash<std::string>{}(bytes));
}

class SessionTest : public LookupTest {
 protected:
  std::vector<std::string> Fingerprints() const {
    std::vector<std::string> all;
    for (const char* f : kNodelistFiles) all.push_back(Fingerprint(dir.Path("nl/") + f));
    return all;
  }
  // Sets the entry count of the first leaf of NODEX.NDX (or of the leaf
  // after it) to a value no block can hold.
  void DamageLeaf(bool second) {
    std::string bytes = dir.Read("nl/NODEX.NDX");
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    uint32_t leaf = GetU32(b + 10);  // firstLeaf
    if (second) leaf = GetU32(b + size_t(leaf) * 512 + 8);  // its nextBlock
    ASSERT_GT(leaf, 0u);
    PutU16(b + size_t(leaf) * 512 + 12, 0x7FFF);
    dir.Write("nl/NODEX.NDX", bytes);
  }
};

TEST_F(SessionTest, ALookupWhileACursorIsOpenGivesTheRightAnswer) {
  Write();
  AddressKey key = MakeAddressKey(2, 250, 0);
  NodeRecord r, s;
  std::unique_ptr<NodelistCursor> net;
  ASSERT_EQ(Session().OpenAddressCursor(Nl(), key.data(), ADDRESS_KEY_NET_LENGTH, &r, &net).status,
            S::kListed);
  std::unique_ptr<NodelistCursor> sysop;
  ASSERT_EQ(Session().OpenSysopCursor(Nl(), "John Smith", &s, &sysop).status, S::kListed);
  // Unlisted addresses are not listed (once, reference 0 read as "listed").
  EXPECT_EQ(Find(2, 250, 500).status, S::kNotListed);
  EXPECT_EQ(Find(9, 9, 9).status, S::kNotListed);
  EXPECT_EQ(Find(3, 5, 20).reference, FirstOffset(3, 5, 20));
  ui.QueueAnswer(MBID_NO);
  NetAddress a;
  EXPECT_FALSE(AcceptOperatorAddress(Session(), ui, cfg, "2:250/500", &a));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{4036});
  // The cursors go on where they were.
  std::vector<std::string> walk = {test::Line(r)};
  while (Session().NextNodeRecord(*net, &r).listed()) walk.push_back(test::Line(r));
  EXPECT_EQ(walk, ExpectedNet(2, 250));
  Session().CloseNodeCursor(std::move(net));
  Session().CloseNodeCursor(std::move(sysop));
}

TEST_F(SessionTest, TwoSessionsOnTwoDirectoriesWorkAtOnce) {
  // A second nodelist that lists 9:9/9 twice and nothing of the first.
  dir.MakeDir("other");
  std::vector<test::NodelistEntry> other = {test::Node(9, 9, 9, "Nina Nine"),
                                            test::Node(9, 9, 9, "Otto Nine")};
  ASSERT_TRUE(test::WriteNodelist(dir.Path("other"), other));
  Write();
  NodelistSession second(fs, options);
  ASSERT_EQ(Session().EngineStatus().status, S::kListed);
  ASSERT_EQ(second.EngineStatus().status, S::kListed);
  // A cursor open in each, and lookups in both while they are.
  AddressKey net = MakeAddressKey(2, 250, 0), nine = MakeAddressKey(9, 9, 9);
  NodeRecord r, o;
  std::unique_ptr<NodelistCursor> first, other9;
  ASSERT_EQ(Session().OpenAddressCursor(Nl(), net.data(), ADDRESS_KEY_NET_LENGTH, &r, &first).status,
            S::kListed);
  ASSERT_EQ(second.OpenAddressCursor(dir.Path("other"), nine.data(), ADDRESS_KEY_LENGTH, &o, &other9)
                .status,
            S::kListed);
  EXPECT_EQ(second.FindNodeAddress(dir.Path("other"), {2, 250, 7, 0}).status, S::kNotListed);
  EXPECT_EQ(Find(9, 9, 9).status, S::kNotListed);
  EXPECT_EQ(Find(2, 250, 7).reference, FirstOffset(2, 250, 7));
  std::vector<std::string> walk = {test::Line(r)}, walk9 = {test::Line(o)};
  for (bool more = true, more9 = true; more || more9;) {
    if (more && (more = Session().NextNodeRecord(*first, &r).listed())) walk.push_back(test::Line(r));
    if (more9 && (more9 = second.NextNodeRecord(*other9, &o).listed())) walk9.push_back(test::Line(o));
  }
  EXPECT_EQ(walk, ExpectedNet(2, 250));
  EXPECT_EQ(walk9, (std::vector<std::string>{"9:9/9 Nina Nine @0", "9:9/9 Otto Nine @" +
                                                 std::to_string(other[1].record.datOffset)}));
  second.CloseNodeCursor(std::move(other9));
  Session().CloseNodeCursor(std::move(first));
  // A change through one is seen by the other once it looks again.
  options.recheckAfter = std::chrono::milliseconds(0);
  NodelistSession watcher(fs, options);
  EXPECT_EQ(watcher.FindNodeAddress(dir.Path("other"), {9, 9, 10, 0}).status, S::kNotListed);
  NodeRecord added = other[0].record;
  added.node = 10;
  ASSERT_EQ(second.AddNodeRecord(dir.Path("other"), &added, DuplicateSysop::kAdd).status,
            NodelistUpdateStatus::kDone);
  EXPECT_EQ(watcher.FindNodeAddress(dir.Path("other"), {9, 9, 10, 0}).reference, added.datOffset);
  EXPECT_EQ(WalkNet(1, 101), ExpectedNet(1, 101));
}

TEST_F(SessionTest, LookupsLeaveTheNodelistFilesAsTheyWere) {
  Write();
  for (const char* f : kNodelistFiles) dir.SetTime(std::string("nl/") + f, 2001, 2, 3, 4, 5);
  const std::vector<std::string> before = Fingerprints();
  EXPECT_EQ(Find(2, 250, 7).status, S::kListed);
  EXPECT_EQ(Find(2, 250, 500).status, S::kNotListed);
  EXPECT_EQ(WalkNet(2, 250), ExpectedNet(2, 250));
  EXPECT_EQ(WalkSysop("Smith"), ExpectedSysops("Smith"));
  NetAddress a;
  EXPECT_TRUE(AcceptOperatorAddress(Session(), ui, cfg, "250/7", &a));
  // Between calls the one nodelist file open is NODEX.DAT, read-only, kept
  // for the next cursor; the session's end closes it.
  EXPECT_EQ(test::OpenFilesIn(Nl()), (std::vector<std::string>{"NODEX.DAT read-only"}));
  EndSession();
  EXPECT_EQ(test::OpenFilesIn(Nl()), std::vector<std::string>{});
  EXPECT_EQ(Fingerprints(), before);
}

TEST_F(SessionTest, CursorsShareOneOpenDataFileLookedAtAsTheIndexesAre) {
  Write();
  options.recheckAfter = std::chrono::hours(1);
  ASSERT_EQ(WalkAddress(2, 250, 7).size(), 3u);  // listed three times
  ASSERT_EQ(WalkSysop("Jones"), ExpectedSysops("Jones"));  // both indexes read
  const int opens = fs.Calls(test::FsOp::kOpenRead);
  const int looks = fs.Calls(test::FsOp::kGetInfo);
  // Within the time it is trusted, a cursor neither opens nor looks at it.
  EXPECT_EQ(WalkNet(1, 100), ExpectedNet(1, 100));
  EXPECT_EQ(WalkSysop("Smith"), ExpectedSysops("Smith"));
  EXPECT_EQ(fs.Calls(test::FsOp::kOpenRead), opens);
  EXPECT_EQ(fs.Calls(test::FsOp::kGetInfo), looks);
  // A data file that cannot be read is let go: the next cursor opens it
  // anew, and a nodelist put in place since is read from its new file.
  fs.FailOnce(test::FsOp::kRead, "NODEX.DAT");
  EXPECT_EQ(WalkNetResult(2, 250).end.status, S::kDataReadFailed);
  EXPECT_EQ(test::OpenFilesIn(Nl()), std::vector<std::string>{});
  EXPECT_EQ(WalkNet(2, 250), ExpectedNet(2, 250));
  EXPECT_EQ(fs.Calls(test::FsOp::kOpenRead), opens + 1);
}

// In a child process that gave up root: looks up in `nl` and says by its
// exit code what went wrong (0: nothing).
enum ChildExit { kChildOk = 0, kNoUnprivilegedUser = 10, kStillWritable, kWrongAnswer };

int LookUpAsAnotherUser(const std::string& nl, const NetAddress& listed, int32_t reference) {
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
    return kNoUnprivilegedUser;
  if (geteuid() == 0) return kNoUnprivilegedUser;
  if (access(nl.c_str(), W_OK) == 0 || access((nl + "/NODEX.NDX").c_str(), W_OK) == 0)
    return kStillWritable;
  PosixFileSystem real;
  NodelistSession session(real);
  const NodelistResult found = session.FindNodeAddress(nl, listed);
  if (found.status != S::kListed || found.reference != reference) return kWrongAnswer;
  if (session.FindNodeAddress(nl, {9, 9, 9, 0}).status != S::kNotListed) return kWrongAnswer + 1;
  NodeRecord r;
  std::unique_ptr<NodelistCursor> cursor;
  if (session.OpenSysopCursor(nl, "John Smith", &r, &cursor).status != S::kListed)
    return kWrongAnswer + 2;
  if (session.NextNodeRecord(*cursor, &r).status != S::kListed) return kWrongAnswer + 3;
  return kChildOk;
}

TEST_F(SessionTest, ALookupWorksOnANodelistTheUserCannotWrite) {
  Write();
  const int32_t reference = FirstOffset(2, 250, 7);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  for (const char* f : kNodelistFiles) ASSERT_EQ(chmod((Nl() + "/" + f).c_str(), 0444), 0);
  ASSERT_EQ(chmod(Nl().c_str(), 0555), 0);
  const std::vector<std::string> before = Fingerprints();
  const pid_t pid = fork();
  if (pid == 0) _exit(LookUpAsAnotherUser(Nl(), {2, 250, 7, 0}, reference));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(chmod(Nl().c_str(), 0755), 0);  // so that the directory can be removed
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoUnprivilegedUser)
    GTEST_SKIP() << "running as root, and uid/gid 65534 cannot be taken (setgid/setuid failed)";
  EXPECT_EQ(WEXITSTATUS(status), kChildOk)
      << "11: the nodelist was still writable; 12..15: a lookup went wrong";
  EXPECT_EQ(Fingerprints(), before);
}

TEST_F(SessionTest, AnotherProgramsSharedLockIsNoObstacleItsExclusiveLockIsABusyIndex) {
  Write();
  struct Case {
    const char* file;
    int lock;
    NodelistStatus status;
  } cases[] = {
      {"NODEX.NDX", LOCK_SH, S::kListed},
      {"NODEX.NDX", LOCK_EX, S::kIndexBusy},
      {"SYSOP.NDX", LOCK_SH, S::kListed},
      {"SYSOP.NDX", LOCK_EX, S::kIndexBusy},
  };
  for (const Case& c : cases) {
    EndSession();  // a session that has not read the index yet
    LockHolder other(Nl() + "/" + c.file, c.lock);
    ASSERT_TRUE(other.locked()) << c.file;
    const bool sysop = std::string(c.file) == "SYSOP.NDX";
    const NodelistResult r = sysop ? WalkSysopResult("John Smith").end : Find(2, 250, 7);
    const NodelistStatus expected = sysop && c.status == S::kListed ? S::kNotListed : c.status;
    EXPECT_EQ(r.status, expected) << c.file << " " << c.lock;  // a walk ends with kNotListed
    EXPECT_EQ(r.index, sysop ? NodelistIndex::kSysop : NodelistIndex::kAddress);
  }
  // The operator is told, and may keep the address.
  EndSession();
  LockHolder writer(Nl() + "/NODEX.NDX", LOCK_EX);
  ui.QueueAnswer(MBID_OK);
  ui.QueueAnswer(MBID_YES);
  NetAddress a;
  EXPECT_TRUE(AcceptOperatorAddress(Session(), ui, cfg, "2:250/7", &a));
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{0, 4035}));
  EXPECT_EQ(BoxTexts().front(),
            "The nodelist index NODEX.NDX is being changed by another program; try again when it is done");
}

TEST_F(SessionTest, ADamagedBlockIsADamagedIndexNotAnUnlistedNode) {
  Write();
  DamageLeaf(false);
  const NodelistResult r = Find(1, 100, 1);  // in the first leaf
  EXPECT_EQ(r.status, S::kDamaged);
  EXPECT_EQ(r.engineCode, INDEX_ERROR_DAMAGED);
  EXPECT_EQ(r.engineSite, INDEX_SITE_DESCEND);
  EXPECT_EQ(WalkNetResult(1, 100).end.status, S::kDamaged);
  ui.QueueAnswer(MBID_OK);
  ui.QueueAnswer(MBID_NO);
  NetAddress a;
  EXPECT_FALSE(AcceptOperatorAddress(Session(), ui, cfg, "1:100/1", &a));
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{0, 4035}));
  EXPECT_EQ(BoxTexts().front(),
            "The nodelist index NODEX.NDX is damaged (index engine error 20 at site 20)");

  // A walk that steps into a damaged leaf ends with the damage.
  Write();
  DamageLeaf(true);
  const test::WalkResult walk = WalkNetResult(1, 100);
  EXPECT_FALSE(walk.lines.empty());
  EXPECT_LT(walk.lines.size(), ExpectedNet(1, 100).size());
  EXPECT_EQ(walk.end.status, S::kDamaged);
  EXPECT_EQ(walk.end.engineCode, INDEX_ERROR_DAMAGED);
  EXPECT_EQ(walk.end.engineSite, INDEX_SITE_CURSOR_DATA_REF);  // reading the entry stepped to
}

TEST_F(SessionTest, FaultsOfTheFileSystemReachTheIndexFiles) {
  Write();
  fs.Fail(test::FsOp::kOpenRead, "NODEX.NDX");
  EXPECT_EQ(Find(2, 250, 7).status, S::kNoIndex);
  fs.Clear();
  fs.FailOnce(test::FsOp::kRead, "SYSOP.NDX");  // reading the index whole
  const int readsBefore = fs.Calls(test::FsOp::kRead);
  EXPECT_EQ(WalkSysopResult("John Smith").end.status, S::kNoIndex);
  EXPECT_GT(fs.Calls(test::FsOp::kRead), readsBefore);
  EXPECT_EQ(WalkSysop("John Smith"), ExpectedSysops("Smith, John"));  // the fault has passed
  EXPECT_EQ(Find(2, 250, 7).status, S::kListed);
}

TEST_F(SessionTest, BetweenChecksALookupReadsNoFile) {
  Write();
  options.recheckAfter = std::chrono::hours(1);
  ASSERT_EQ(Find(2, 250, 7).status, S::kListed);
  auto calls = [&] {
    int n = 0;
    for (test::FsOp op : {test::FsOp::kSearch, test::FsOp::kGetInfo, test::FsOp::kFileExists,
                          test::FsOp::kOpenRead, test::FsOp::kRead, test::FsOp::kSeek})
      n += fs.Calls(op);
    return n;
  };
  const int before = calls();
  for (uint16_t node = 0; node < 200; ++node)
    EXPECT_EQ(Find(2, 250, node).status, node <= 120 ? S::kListed : S::kNotListed);
  EXPECT_EQ(calls(), before);
}

TEST_F(SessionTest, AChangedOrMovedNodelistIsSeenAtTheNextCheck) {
  // A second nodelist that lists 9:9/9 and not 2:250/7, and one in
  // another directory.
  dir.MakeDir("new");
  dir.MakeDir("other");
  std::vector<test::NodelistEntry> changed = {test::Node(9, 9, 9, "New Node")};
  ASSERT_TRUE(test::WriteNodelist(dir.Path("new"), changed));
  ASSERT_TRUE(test::WriteNodelist(dir.Path("other"), changed));
  Write();
  options.recheckAfter = std::chrono::milliseconds(0);
  EXPECT_EQ(Find(2, 250, 7).status, S::kListed);
  EXPECT_EQ(Session().FindNodeAddress(dir.Path("other"), {9, 9, 9, 0}).status, S::kListed);
  EXPECT_EQ(Find(9, 9, 9).status, S::kNotListed);  // back in "nl"
  // A compiler puts the new files in place.
  for (const char* f : kNodelistFiles)
    std::filesystem::rename(dir.Path("new/") + f, Nl() + "/" + f);
  EXPECT_EQ(Find(2, 250, 7).status, S::kNotListed);
  EXPECT_EQ(Find(9, 9, 9).status, S::kListed);
  EXPECT_EQ(WalkSysop("New Node").size(), 1u);
}

// The record the session gives for `address`, ready to be changed.
NodeRecord RecordAt(NodelistSession& session, const std::string& dir, uint16_t zone, uint16_t net,
                    uint16_t node) {
  const AddressKey key = MakeAddressKey(zone, net, node);
  NodeRecord r;
  std::unique_ptr<NodelistCursor> cursor;
  EXPECT_TRUE(session.OpenAddressCursor(dir, key.data(), ADDRESS_KEY_LENGTH, &r, &cursor).listed());
  session.CloseNodeCursor(std::move(cursor));
  return r;
}

// After its own change the session reads no index again: what the change
// wrote is laid over what it had read.  An index another program changed
// in the meantime is read again, so that both changes are seen.
TEST_F(SessionTest, TheLookupsAfterAChangeSeeItWithoutReadingTheIndexesAgain) {
  Write();
  options.recheckAfter = std::chrono::hours(1);
  ASSERT_TRUE(Find(2, 250, 7).listed());
  ASSERT_FALSE(WalkSysop("John Smith").empty());

  // (The first try changes nothing: the name is another node's.)
  NodeRecord added = test::Node(2, 250, 300, "John Smith");
  ASSERT_EQ(Session().AddNodeRecord(Nl(), &added, DuplicateSysop::kAsk).status,
            NodelistUpdateStatus::kAskDuplicate);
  ASSERT_TRUE(Session().AddNodeRecord(Nl(), &added, DuplicateSysop::kAdd).done());
  NodeRecord updated = RecordAt(Session(), Nl(), 2, 250, 8);
  snprintf(updated.location, sizeof updated.location, "Elsewhere");
  ASSERT_TRUE(Session().UpdateNodeRecord(Nl(), &updated, DuplicateSysop::kAsk).done());
  const NodeRecord deleted = RecordAt(Session(), Nl(), 2, 250, 9);
  ASSERT_TRUE(Session().DeleteNodeRecord(Nl(), deleted).done());

  fs.Fail(test::FsOp::kOpenRead, ".NDX");  // no index can be read from now on
  EXPECT_EQ(Find(2, 250, 300).reference, added.datOffset);
  EXPECT_EQ(Find(2, 250, 8).reference, updated.datOffset);
  EXPECT_EQ(Find(2, 250, 9).status, S::kNotListed);
  EXPECT_EQ(Find(2, 250, 10).reference, FirstOffset(2, 250, 10));
  const std::vector<std::string> smiths = WalkSysop("John Smith");
  EXPECT_EQ(smiths.size(), ExpectedSysops("Smith, John").size() + 1);
  EXPECT_EQ(std::count(smiths.begin(), smiths.end(),
                       "2:250/300 John Smith @" + std::to_string(added.datOffset)),
            1);
  fs.Clear();

  // Another program adds a node; then this session (which trusts what it
  // read for an hour) adds one, in another part of both indexes.
  NodeRecord theirs = test::Node(1, 100, 301, "Aaron Abbot");
  {
    NodelistSession other(fs);
    ASSERT_TRUE(other.AddNodeRecord(Nl(), &theirs, DuplicateSysop::kAdd).done());
  }
  NodeRecord ours = test::Node(3, 5, 302, "Zeno Zylstra");
  ASSERT_TRUE(Session().AddNodeRecord(Nl(), &ours, DuplicateSysop::kAdd).done());
  EXPECT_EQ(Find(1, 100, 301).reference, theirs.datOffset);
  EXPECT_EQ(Find(3, 5, 302).reference, ours.datOffset);
  EXPECT_EQ(WalkSysop("Aaron Abbot").size(), 1u);
  EXPECT_EQ(WalkSysop("Zeno Zylstra").size(), 1u);
}

// The whole check reads both indexes as they are, writes nothing, and
// names what is damaged and what cannot be read.
TEST_F(SessionTest, TheNodelistCheckChecksBothIndexesWholeAndWritesNothing) {
  Write();
  NodelistCheck check = CheckNodelist(fs, Nl());
  EXPECT_TRUE(check.sound());
  EXPECT_EQ(check.address.entries, nodes.size());
  EXPECT_EQ(check.sysop.entries, nodes.size());
  DamageLeaf(true);
  const std::vector<std::string> before = Fingerprints();
  check = CheckNodelist(fs, Nl());
  EXPECT_EQ(check.status, S::kListed);
  EXPECT_FALSE(check.sound());
  EXPECT_EQ(check.address.brokenCheck, INDEX_CHECK_ENTRY_COUNT);
  EXPECT_TRUE(check.sysop.ok());
  EXPECT_EQ(Fingerprints(), before);
  {
    LockHolder writer(Nl() + "/SYSOP.NDX", LOCK_EX);
    ASSERT_TRUE(writer.locked());
    check = CheckNodelist(fs, Nl());
    EXPECT_EQ(check.status, S::kIndexBusy);
    EXPECT_EQ(check.index, NodelistIndex::kSysop);
  }
  std::filesystem::remove(Nl() + "/SYSOP.NDX");
  check = CheckNodelist(fs, Nl());
  EXPECT_EQ(check.status, S::kNoIndex);
  EXPECT_EQ(check.index, NodelistIndex::kSysop);
}

}  // namespace
}  // namespace vnk
