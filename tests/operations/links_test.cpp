// An outbound full of symbolic links, to files and directories outside it,
// to nothing and round in loops, scanned, acted on with every operation and
// cleaned up: not a byte outside it changes, no link is followed by a
// write, and each refusal names the link.  Run as root and again as an
// unprivileged user (nobody), who sees the same.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/questions.h"
#include "operations/cleanup.h"
#include "operations/erase.h"
#include "operations/files.h"
#include "operations/flavor.h"
#include "operations/operation_test.h"
#include "operations/poll.h"
#include "operations/readdress.h"
#include "operations/unorphan.h"
#include "outbound/scan.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

namespace stdfs = std::filesystem;

// Every name under `root` with what it is: a file's bytes, a link's target,
// a directory.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::vector<stdfs::path> dirs{root};
  while (!dirs.empty()) {
    const stdfs::path at = dirs.back();
    dirs.pop_back();
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(at)) {
      const std::string name = e.path().lexically_relative(root).string();
      const stdfs::file_status st = e.symlink_status();
      if (stdfs::is_symlink(st)) {
        tree[name] = "link to " + stdfs::read_symlink(e.path()).string();
      } else if (stdfs::is_directory(st)) {
        tree[name] = "directory";
        dirs.push_back(e.path());
      } else {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        tree[name] = bytes.str();
      }
    }
  }
  return tree;
}

// The outbound "out" and the tree "outside" its links lead into.
void MakeTree(const std::string& root) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    stdfs::create_directories(stdfs::path(root + "/" + name).parent_path());
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  };
  auto link = [&](const std::string& target, const std::string& name) {
    stdfs::create_symlink(target, root + "/" + name);
  };
  const std::string outside = root + "/outside/";
  write("outside/list.flo", outside + "file\r\n/nowhere/gone\r\n");
  write("outside/req", "FILES \r\n");
  write("outside/packet.pkt", test::PacketBytes(250, 10, "outside"));
  write("outside/bundle.su0", "bundle");
  write("outside/file", "x");
  write("outside/points/00000005.out", test::PacketBytes(250, 11));
  write("out/00FA000E.out", test::PacketBytes(250, 14, "mine"));
  write("out/00FA000F.out", test::PacketBytes(250, 15, "mine"));
  link(outside + "list.flo", "out/00FA0007.flo");
  link(outside + "none.flo", "out/00F00460.flo");  // 240/1120, leading nowhere
  link(outside + "req", "out/00FA0009.REQ");
  link(outside + "packet.pkt", "out/00FA000A.out");
  link(outside + "packet.pkt", "out/00FA000E.cut");  // a merge target
  link(outside + "points", "out/00fa000b.pnt");      // 250/11's points
  link("00FA000C.dlo", "out/00FA000C.flo");          // a loop
  link("00FA000C.flo", "out/00FA000C.dlo");
  link(outside + "bundle.su0", "out/0000FFF8.su0");  // a bundle for 250/15
  link(outside + "file", "out/README");
  link(outside + "file", "out/00FA0010.bsy");  // a flag that is a link
  link(outside, "out/elsewhere");
}

std::vector<int> Notices(const Outcome& outcome) {
  std::vector<int> ids;
  for (const Notice& n : outcome.notices) ids.push_back(n.message);
  return ids;
}

// The link-refusal notice of an outcome, naming `name` (a path ending so).
void ExpectRefused(const Outcome& outcome, const std::string& name, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(outcome.notices.empty());
  bool named = false;
  for (const Notice& n : outcome.notices) {
    if (n.message != MSG_LINK_REFUSED) continue;
    ASSERT_TRUE(n.failure.has_value());
    EXPECT_EQ(n.failure->status.code(), FsCode::kLink);
    const std::string& path = n.failure->path;
    named = named || (path.size() >= name.size() &&
                      path.compare(path.size() - name.size(), name.size(), name) == 0);
  }
  EXPECT_TRUE(named) << "no refusal names " << name << ": " << testing::PrintToString(Notices(outcome));
}

// Scans the outbound of `root`, runs every operation on it and cleans it
// up, checking each outcome.
void ActOnTheTree(const std::string& root) {
  PosixFileSystem fs;
  test::StillClock clock;
  const NetAddress own{2, 250, 7, 0};
  const std::string out = root + "/out";
  FixedAnswers yes(true);
  OperationContext context{fs, clock, out, own, StaleFlagRules{}, &yes};
  OutboundList list;
  ScanPlace place{fs, out, own};
  place.now = clock.Now();
  auto scan = [&] { ASSERT_EQ(ScanOutbound(place, &list), ScanStatus::kListed); };
  auto entry = [&](const std::string& name) -> const OutboundEntry& {
    for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next)
      if ((IsListedEntry(*e) ? e->listedPath : e->name) == name) return *e;
    ADD_FAILURE() << "no entry " << name;
    static const OutboundEntry none;
    return none;
  };
  scan();
  EXPECT_EQ(entry("00FA0007.flo").link, LinkKind::kLink);
  EXPECT_EQ(entry("00F00460.flo").link, LinkKind::kDangling);
  EXPECT_EQ(entry("00FA000C.flo").link, LinkKind::kDangling);
  EXPECT_EQ(entry("00fa000b.pnt").link, LinkKind::kLink);  // shown, never read

  // Erasing a line of a list that is a link.
  ExpectRefused(EraseEntries(context, {{RefOf(entry("/nowhere/gone"))}}), "out/00FA0007.flo",
                "erase a line");
  // Flavor changes: of a link, and a merge into one.
  for (const char* name : {"00FA0007.flo", "00FA000A.out", "00F00460.flo"}) {
    FlavorRequest request{FLAVOR_CRASH, {FlavorItemOf(list, entry(name), FLAVOR_CRASH)}};
    ExpectRefused(ChangeFlavor(context, request, yes), std::string("out/") + name, name);
  }
  FlavorRequest merge{FLAVOR_CRASH, {FlavorItemOf(list, entry("00FA000E.out"), FLAVOR_CRASH)}};
  ExpectRefused(ChangeFlavor(context, merge, yes), "out/00FA000E.cut", "merge into a link");
  // Sends and requests into lists that are links, a point directory that
  // is one, and a loop.
  const NetAddress listLink{2, 250, 7, 0}, dangling{2, 240, 1120, 0}, point{2, 250, 11, 5},
      loop{2, 250, 12, 0}, requestLink{2, 250, 9, 0};
  const std::string file = root + "/outside/file";
  const std::pair<NetAddress, const char*> sends[] = {{listLink, "out/00FA0007.flo"},
                                                      {dangling, "out/00F00460.flo"},
                                                      {point, "out/00fa000b.pnt"},
                                                      {loop, "out/00FA000C.flo"}};
  for (const auto& [node, link] : sends) {
    SendRequest send{FLAVOR_NORMAL, {node}, {{file, ' '}}};
    const Outcome sent = WriteAttachLists(context, send);
    ExpectRefused(sent, link, "send");
    EXPECT_EQ(sent.nodes.at(0).status, ItemStatus::kFailed);
  }
  for (bool update : {false, true}) {
    FileRequest request{FLAVOR_NORMAL, update, {requestLink, point}, {{"FILES", "", file, '+'}}};
    const Outcome asked = WriteRequests(context, request);
    ExpectRefused(asked, "out/00FA0009.REQ", "request");
    ExpectRefused(asked, "out/00fa000b.pnt", "request to a point");
  }
  // Re-address: a link, and into a point directory that is one.
  ExpectRefused(ReAddress(context, {{RefOf(entry("00FA000A.out"))}, {2, 250, 20, 0}}, yes),
                "out/00FA000A.out", "re-address a link");
  ExpectRefused(ReAddress(context, {{RefOf(entry("00FA000F.out"))}, point}, yes),
                "out/00fa000b.pnt", "re-address into a linked point directory");
  // Un-orphan: a bundle and a request that are links.
  for (const char* name : {"0000FFF8.su0", "00FA0009.REQ"}) {
    UnOrphanRequest request{FLAVOR_CRASH, {UnOrphanItemOf(list, entry(name))}};
    ExpectRefused(UnOrphan(context, request), std::string("out/") + name, name);
  }
  // A poll into the linked point directory; one beside a dangling list is
  // a file of the outbound itself.
  ExpectRefused(Poll(context, {FLAVOR_NORMAL, {PollTargetOf(list, point, FLAVOR_NORMAL)}}),
                "out/00fa000b.pnt", "poll a point");
  EXPECT_EQ(Notices(Poll(context, {FLAVOR_NORMAL, {PollTargetOf(list, dangling, FLAVOR_NORMAL)}})),
            std::vector<int>{});
  // Every clean-up: no link is a candidate, nor a list that is one, so
  // nothing qualifies.
  const Outcome cleaned =
      Cleanup(context, MakeCleanupRequest(list, CLEAN_ALL | CLEAN_STALE_FLAGS));
  EXPECT_EQ(Notices(cleaned), std::vector<int>{MSG_CLEANUP_NOTHING});
  // Erasing a link removes the link, never what it names.
  EXPECT_EQ(Notices(EraseEntries(context, {{RefOf(entry("README"))}})), std::vector<int>{});
  scan();
}

class LinksTest : public test::OperationTest {};

TEST_F(LinksTest, NothingOutsideTheOutboundChangesWhateverIsDoneThroughItsLinks) {
  const std::string root = dir.Path("tree");
  MakeTree(root);
  const auto before = Tree(root);
  ActOnTheTree(root);
  auto after = Tree(root);
  // What the run did in the outbound itself: a poll beside the dangling
  // list, and the link README gone.
  EXPECT_EQ(after.count("out/00F00460.out"), 1u);
  after.erase("out/00F00460.out");
  EXPECT_EQ(after.count("out/README"), 0u);
  auto expected = before;
  expected.erase("out/README");
  EXPECT_EQ(after, expected);
}

// As an unprivileged user, the same: the scenario runs in a child that has
// given up root as setpriv does (the groups cleared, the group and user
// nobody's), on a tree whose outbound nobody owns; the outside stays
// root's.
TEST_F(LinksTest, AnUnprivilegedUserSeesTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "runs as nobody only when started as root";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const std::string root = dir.Path("tree");
  MakeTree(root);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  for (const stdfs::directory_entry& e : stdfs::directory_iterator(root + "/out"))
    ASSERT_EQ(lchown(e.path().c_str(), uid, gid), 0);
  ASSERT_EQ(lchown((root + "/out").c_str(), uid, gid), 0);
  const auto before = Tree(root);

  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0 || geteuid() != uid)
      _exit(2);
    ActOnTheTree(root);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto after = Tree(root);
  EXPECT_EQ(after.count("out/00F00460.out"), 1u);
  after.erase("out/00F00460.out");
  auto expected = before;
  expected.erase("out/README");
  EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace vnk
