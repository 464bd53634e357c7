// The operations on nodes (polls, file sends and requests), for several
// nodes at once from a plain context: each node's outcome, the notices
// naming the nodes, the bytes written.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/files.h"
#include "operations/operation_test.h"
#include "operations/poll.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::FsOp;

// Holds the lookup the tests share. Outcomes are looked up by node address, so a test does not
// depend on where a node stands in the outcome.
class NodeOperationsTest : public test::OperationTest {
 protected:
  // Returns the status of the first outcome for the node. A node without one fails the test
  // through ADD_FAILURE, so the kSkipped returned then cannot pass for a real skip, even where
  // kSkipped is expected.
  ItemStatus StatusOf(const Outcome& outcome, const NetAddress& node) {
    for (const NodeOutcome& n : outcome.nodes)
      if (n.node == node) return n.status;
    ADD_FAILURE() << "no outcome for node " << node.net << "/" << node.node;
    return ItemStatus::kSkipped;
  }
};

// File names carry net and node as four hex digits each: net 250 is 00FA, and nodes 8, 12 and 13
// are 0008, 000C and 000D.
const NetAddress k8{2, 250, 8, 0}, k12{2, 250, 12, 0}, k13{2, 250, 13, 0};

// Six nodes in one request cover a new poll, a busy node, a poll already there, and a zone
// outbound that exists, can be made or cannot. One node's trouble must not stop those after it.
TEST_F(NodeOperationsTest, APollOfSeveralNodesSaysWhatHappenedAtEach) {
  Put("00fa000c.bsy", "4711\n");                    // 250/12 is busy
  Put("00FA000D.cut", test::PacketBytes(250, 13));  // 250/13 has one
  // The poll targets below are taken from the list, so the flag and the existing poll have to be
  // on disk before this scan.
  Scan();
  // out.003 exists; out.001 and out.004 do not, and out.004 cannot be made.
  const NetAddress zone3{3, 100, 1, 0}, zone1{1, 1, 1, 0}, zone4{4, 1, 1, 0};
  // The set-group-ID bit with rwxr-x--- differs from what a plain mkdir would usually give, so the
  // check on out.001 shows that the mode was taken over. It must be set before the poll makes that
  // directory.
  chmod(Out().c_str(), 02750);  // the zone outbounds made get the outbound's permissions
  fs.Fail(FsOp::kMakeDirectory, "out.004");
  PollRequest request{FLAVOR_CRASH,
                      {PollTargetOf(list, k8, FLAVOR_CRASH), PollTargetOf(list, k12, FLAVOR_CRASH),
                       PollTargetOf(list, k13, FLAVOR_CRASH), PollTargetOf(list, zone3, FLAVOR_CRASH),
                       PollTargetOf(list, zone1, FLAVOR_CRASH),
                       PollTargetOf(list, zone4, FLAVOR_CRASH)}};
  const Outcome outcome = Poll(Context(), request);
  EXPECT_EQ(StatusOf(outcome, k8), ItemStatus::kDone);
  EXPECT_EQ(StatusOf(outcome, k12), ItemStatus::kBusy);
  EXPECT_EQ(StatusOf(outcome, k13), ItemStatus::kSkipped);
  EXPECT_EQ(StatusOf(outcome, zone3), ItemStatus::kDone);
  EXPECT_EQ(StatusOf(outcome, zone1), ItemStatus::kDone);
  EXPECT_EQ(StatusOf(outcome, zone4), ItemStatus::kFailed);
  // A poll is a packet without messages: a 58-byte header and the 2-byte closing zero word make
  // 60.
  EXPECT_EQ(Get("00FA0008.cut").size(), 60u);
  // 3:100/1 gives 0064 for net 100 and 0001 for the node, in the directory of zone 3.
  EXPECT_EQ(dir.Read("out.003/00640001.cut").size(), 60u);
  EXPECT_EQ(dir.Read("out.001/00010001.cut").size(), 60u);
  struct stat made;
  // lstat does not follow a symbolic link, so the check below holds only for a real directory.
  ASSERT_EQ(lstat(dir.Path("out.001").c_str(), &made), 0);
  EXPECT_TRUE(S_ISDIR(made.st_mode));
  // The mask drops the file type bits and keeps the permissions with the set-ID and sticky bits.
  EXPECT_EQ(made.st_mode & 07777, 02750u);
  EXPECT_FALSE(dir.Exists("out.004"));
  EXPECT_FALSE(Has("00FA000C.cut"));
  // Notices follow the order of the request: 250/12, 250/13, then zone 4. The nodes that were done
  // add none, and the indexes used below rest on this order.
  EXPECT_EQ(Notices(outcome), (std::vector<int>{MSG_NODE_BUSY, MSG_POLL_EXISTS, MSG_NO_OUTBOUND}));
  ASSERT_TRUE(outcome.notices[2].failure);
  EXPECT_EQ(outcome.notices[2].failure->path, dir.Path("out.004"));
  EXPECT_EQ(outcome.notices[2].failure->op, FileOp::kMakeDirectory);
  EXPECT_EQ(outcome.notices[1].severity, Severity::kInformation);
  EXPECT_EQ(outcome.followUp.kind, FollowUp::Kind::kRescan);
  EXPECT_EQ(outcome.followUp.node, k8);
  // The operation gives back the flags it took and leaves the mailer's own flag standing.
  EXPECT_EQ(Flags(), std::vector<std::string>{"00fa000c.bsy"});
}

// The busy node stands second of four, so the two nodes after it show that the send went on.
TEST_F(NodeOperationsTest, ASendGoesOnPastABusyNodeAndNamesIt) {
  Put("00FA0008.clo", "OLD\r\n");
  Put("00fa000c.CSY", "");  // the mailer calls 250/12
  dir.Write("f.bin", "x");
  const NetAddress zone4{4, 1, 1, 0};  // out.004 does not exist yet
  SendRequest request{FLAVOR_CRASH, {k8, k12, k13, zone4}, {{dir.Path("f.bin"), '^'}}};
  const Outcome outcome = WriteAttachLists(Context(), request);
  // The new line is appended after the old one, with the item's '^' put directly before the path.
  EXPECT_EQ(Get("00FA0008.clo"), "OLD\r\n^" + dir.Path("f.bin") + "\r\n");
  EXPECT_EQ(Get("00FA000D.clo"), "^" + dir.Path("f.bin") + "\r\n");
  // No failure is set here, so the send makes the missing zone outbound itself.
  EXPECT_EQ(dir.Read("out.004/00010001.clo"), "^" + dir.Path("f.bin") + "\r\n");
  EXPECT_EQ(StatusOf(outcome, zone4), ItemStatus::kDone);
  EXPECT_FALSE(Has("00FA000C.clo"));
  EXPECT_EQ(StatusOf(outcome, k8), ItemStatus::kDone);
  EXPECT_EQ(StatusOf(outcome, k12), ItemStatus::kBusy);
  EXPECT_EQ(StatusOf(outcome, k13), ItemStatus::kDone);
  ASSERT_EQ(Notices(outcome), (std::vector<int>{MSG_NODE_BUSY, MSG_NODES_GOT_NOTHING}));
  EXPECT_EQ(outcome.notices[0].title, IDS_SEND_FILES_TITLE);
  EXPECT_EQ(outcome.notices[0].titleNode, "2:250/12");
  EXPECT_EQ(outcome.notices[1].detail, "2:250/12");
  EXPECT_EQ(outcome.notices[1].severity, Severity::kWarning);
  EXPECT_EQ(outcome.followUp.node, k8);
  // Flags() looks for the exact extension ".bsy", so the .CSY file put above is not reported; only
  // a busy flag left behind by the send would be.
  EXPECT_TRUE(Flags().empty());
}

// The middle node's request file cannot be read. The nodes on either side must still get theirs,
// and the old file must keep its bytes.
TEST_F(NodeOperationsTest, ARequestBringsAPollAndAListThatCannotBeReadIsNamed) {
  Put("00FA000C.REQ", "OLD \r\n");
  fs.Fail(FsOp::kRead, "00FA000C.REQ");
  const NetAddress zone4{4, 1, 1, 0};  // out.004 does not exist yet
  FileRequest request{FLAVOR_NORMAL, false, {k8, k12, zone4}, {{"FILES", "SECRET", "", ' '}}};
  const Outcome outcome = WriteRequests(Context(), request);
  // The password follows the name after a blank and a '!', so FILES with SECRET becomes "FILES
  // !SECRET".
  EXPECT_EQ(Get("00FA0008.REQ"), "FILES !SECRET\r\n");
  EXPECT_EQ(Get("00FA0008.out").size(), 60u);  // a new request file brings its poll
  EXPECT_EQ(dir.List("out.004"), (std::vector<std::string>{"00010001.REQ", "00010001.out"}));
  EXPECT_EQ(StatusOf(outcome, zone4), ItemStatus::kDone);
  EXPECT_EQ(Get("00FA000C.REQ"), "OLD \r\n");
  EXPECT_EQ(StatusOf(outcome, k12), ItemStatus::kFailed);
  ASSERT_EQ(Notices(outcome), (std::vector<int>{MSG_OPEN_FAILED, MSG_NODES_GOT_NOTHING}));
  const std::optional<FileFailure>& failure = outcome.notices[0].failure;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->op, FileOp::kRead);
  EXPECT_EQ(failure->path, Out() + "/00FA000C.REQ");
  EXPECT_EQ(failure->status.Describe(), "Input/output error");
  EXPECT_EQ(outcome.notices[0].title, IDS_REQUEST_FILES_TITLE);
}

// Each call lacks one half of a request: the first has a file but no node, the second a node but
// no file. The empty outbound shows that no flag was left either.
TEST_F(NodeOperationsTest, NoNodeOrNoFileIsRefusedBeforeAnythingIsWritten) {
  EXPECT_EQ(Notices(WriteAttachLists(Context(), {FLAVOR_NORMAL, {}, {{"/x", ' '}}})),
            std::vector<int>{MSG_NO_NODES});
  EXPECT_EQ(Notices(WriteRequests(Context(), {FLAVOR_NORMAL, true, {k8}, {}})),
            std::vector<int>{MSG_NO_FILES});
  EXPECT_TRUE(dir.List("out").empty());
}

// What no mailer or request processor reads as meant is never written: a
// wildcard that matches no file (or stands in a directory), a requested
// name or password with a blank.  The request is refused as a whole.
TEST_F(NodeOperationsTest, AWildcardOrABlankThatWouldBreakALineIsRefusedWhole) {
  dir.Write("files/a.bin", "a");
  const std::string a = dir.Path("files/a.bin");
  // A case fills either the send or the request and leaves the other empty; the loop tells them
  // apart by whether the send has nodes.
  struct Case {
    SendRequest send;
    FileRequest request;
    int message;
    std::string detail;
  } cases[] = {
      {{FLAVOR_NORMAL, {k8}, {{a, ' '}, {dir.Path("files/*.zip"), '^'}}}, {}, MSG_FILE_NOT_FOUND,
       dir.Path("files/*.zip")},
      {{FLAVOR_NORMAL, {k8}, {{dir.Path("*/a.bin"), ' '}}}, {}, MSG_FILE_NOT_FOUND,
       dir.Path("*/a.bin")},
      {{}, {FLAVOR_NORMAL, false, {k8}, {{"FILES", "", "", ' '}, {"READ ME.TXT", "", "", ' '}}},
       MSG_REQUEST_NAME_BLANK, "READ ME.TXT"},
      {{}, {FLAVOR_NORMAL, false, {k8}, {{"FILES", "PASS\tWORD", "", ' '}}},
       MSG_REQUEST_PASSWORD_BLANK, "FILES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    const Outcome outcome = c.send.nodes.empty() ? WriteRequests(Context(), c.request)
                                                 : WriteAttachLists(Context(), c.send);
    ASSERT_EQ(Notices(outcome), std::vector<int>{c.message});
    EXPECT_EQ(outcome.notices[0].detail, c.detail);
    // No node has an outcome, so the refusal came before any node was handled. In the first case
    // even the valid a.bin gets no line.
    EXPECT_TRUE(outcome.nodes.empty());
    EXPECT_TRUE(dir.List("out").empty());
  }
  // Matched, the wildcard is its files in name order, each once.
  dir.Write("files/c.bin", "c");
  // The capital B tests the order by byte value: B.bin sorts before a.bin.
  dir.Write("files/B.bin", "b");
  // c.bin is named first with a blank and then matched again by the wildcard. It keeps its first
  // place and its lack of a prefix, and the wildcard adds only B.bin and a.bin with '#'.
  const Outcome sent = WriteAttachLists(
      Context(), {FLAVOR_HOLD, {k8}, {{dir.Path("files/c.bin"), ' '}, {dir.Path("files/*.bin"), '#'}}});
  EXPECT_TRUE(sent.notices.empty());
  EXPECT_EQ(Get("00FA0008.hlo"), dir.Path("files/c.bin") + "\r\n#" + dir.Path("files/B.bin") +
                                     "\r\n#" + a + "\r\n");
  // A file whose name holds a "*" (as the file chooser gives it) is itself.
  dir.Write("files/x*y.dat", "1");
  // Read as a wildcard, x*y.dat would match this file too, so a second line in the list would show
  // that the name had been expanded.
  dir.Write("files/xzy.dat", "2");
  EXPECT_TRUE(
      WriteAttachLists(Context(), {FLAVOR_CRASH, {k8}, {{dir.Path("files/x*y.dat"), ' '}}})
          .notices.empty());
  // The crash flavor writes to a .clo file, so the .hlo lines from the send above cannot mix with
  // this result.
  EXPECT_EQ(Get("00FA0008.clo"), dir.Path("files/x*y.dat") + "\r\n");
}

}  // namespace
}  // namespace vnk
