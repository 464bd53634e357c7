// The operations on entries of the outbound (erase, flavor change and
// merge, re-address, un-orphan), run from a plain context: outcomes per
// entry and per node, notices, and the bytes on disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/questions.h"
#include "operations/erase.h"
#include "operations/flavor.h"
#include "operations/operation_test.h"
#include "operations/readdress.h"
#include "operations/unorphan.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::FsOp;
using Change = EntryOutcome::Change;

// Drives the outbound operations directly, with no user interface between, against small outbounds
// built file by file. A test puts files in place, scans them into the list, builds its request
// from entries of that list, runs one operation and then checks both the returned outcome and the
// directory. The scan has to come before the request, because references and items are looked up
// in the scanned list. File names carry the address in hex, so 00FA0008 is net 250, node 8, and a
// list's lines are entries in their own right, beside whole files.
class EntryOperationsTest : public test::OperationTest {};

TEST_F(EntryOperationsTest, AnEraseOfSeveralEntriesSaysWhatLeftTheOutbound) {
  Put("00FA0008.flo", "A\r\nB\r\nC\r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  // "B" is a line inside a list and the other reference is a whole file, so one request covers
  // both kinds of removal: the list is rewritten without the line, while the packet file is
  // deleted.
  const Outcome outcome = EraseEntries(Context(), {{Ref("B"), Ref("00FA000C.out")}});
  EXPECT_EQ(Get("00FA0008.flo"), "A\r\nC\r\n");
  EXPECT_FALSE(Has("00FA000C.out"));
  ASSERT_EQ(outcome.entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Outcomes come back in request order, and `entry` is the index into that request.
    EXPECT_EQ(outcome.entries[i].entry, i);
    EXPECT_EQ(outcome.entries[i].status, ItemStatus::kDone);
    EXPECT_EQ(outcome.entries[i].change, Change::kRemoved);
  }
  EXPECT_EQ(outcome.followUp.kind, FollowUp::Kind::kRepaint);
  EXPECT_TRUE(outcome.notices.empty());
  EXPECT_TRUE(Flags().empty());
}

// A request names its entries by value: a script may scan again (the
// list's memory then holds other names) before it runs the request.
TEST_F(EntryOperationsTest, ARequestStillNamesItsEntriesAfterTheNextScan) {
  Put("00FA0008.flo", "A\r\nB\r\nC\r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  const EraseRequest request{{Ref("B"), Ref("00FA000C.out")}};
  // The new list has the same shape as the old one and a lower address, so a request that leaned
  // on list positions or reused memory could hit "Y" or 250/2's packet instead. The checks below
  // that both new files are intact would catch that.
  Put("00FA0001.flo", "X\r\nY\r\nZ\r\n");
  Put("00FA0002.out", test::PacketBytes(250, 2));
  Scan();
  const Outcome outcome = EraseEntries(Context(), request);
  EXPECT_EQ(Get("00FA0008.flo"), "A\r\nC\r\n");
  EXPECT_FALSE(Has("00FA000C.out"));
  EXPECT_EQ(Get("00FA0001.flo"), "X\r\nY\r\nZ\r\n");
  EXPECT_TRUE(Has("00FA0002.out"));
  ASSERT_EQ(outcome.entries.size(), 2u);
  EXPECT_EQ(outcome.entries[0].status, ItemStatus::kDone);
  EXPECT_EQ(outcome.entries[1].status, ItemStatus::kDone);
}

TEST_F(EntryOperationsTest, ABusyNodeIsToldOfByItsNodeAndTheOthersGoOn) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00fa0008.CSY", "");  // the mailer calls 250/8
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  const Outcome outcome = EraseEntries(Context(), {{Ref("00FA0008.out"), Ref("00FA000C.out")}});
  EXPECT_TRUE(Has("00FA0008.out"));
  EXPECT_FALSE(Has("00FA000C.out"));
  ASSERT_EQ(outcome.entries.size(), 2u);
  EXPECT_EQ(outcome.entries[0].status, ItemStatus::kBusy);
  EXPECT_EQ(outcome.entries[1].status, ItemStatus::kDone);
  // Only the node that was held up is reported; 250/12, whose packet went, gets no node outcome.
  ASSERT_EQ(outcome.nodes.size(), 1u);
  EXPECT_EQ(outcome.nodes[0].node, (NetAddress{2, 250, 8, 0}));
  EXPECT_EQ(outcome.nodes[0].status, ItemStatus::kBusy);
  ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_NODE_BUSY});
  EXPECT_EQ(outcome.notices[0].title, IDS_ERASE_ERROR_TITLE);
  // A busy node is no failed file operation, so the notice carries no path or error.
  EXPECT_FALSE(outcome.notices[0].failure);
}

TEST_F(EntryOperationsTest, AFailedFileOperationCarriesTheFileTheOperationAndTheReason) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0008.hut", test::PacketBytes(250, 8));
  Scan();
  // Each row arms one fault and lists what the notice must then say. `message` does double duty:
  // it is the expected notice and also selects which operation the loop runs.
  struct Case {
    const char* what;
    FsOp op;
    const char* part;
    int message;
    FileOp fileOp;
    const char* path;    // the file named, below the outbound
    const char* target;  // a rename's new name, or ""
    int error;
  } cases[] = {
      {"erase", FsOp::kRemove, ".out", MSG_ERASE_FAILED, FileOp::kRemove, "00FA0008.out", "",
       EACCES},
      {"flag", FsOp::kCreateWhole, ".bsy", MSG_BUSY_FLAG_FAILED, FileOp::kTakeFlag,
       "00fa0008.bsy", "", ENOSPC},
      {"flavor", FsOp::kRename, ".out", MSG_RENAME_BUNDLE_FAILED, FileOp::kRename, "00FA0008.out",
       "00FA0008.cut", EACCES},
      {"re-address", FsOp::kMakeDirectory, ".pnt", MSG_RENAME_FAILED, FileOp::kMakeDirectory,
       "00fa000c.pnt", "", EACCES},
  };
  // Taken once for all rows: each failed operation must leave the files as they were, which also
  // gives the next row the same starting point.
  const auto before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call passes no error code, so a row's `error` has to match what the fake file system
    // reports for that kind of operation: ENOSPC for creating a file whole, EACCES for the others.
    fs.FailOnce(c.op, c.part);
    FixedAnswers no;
    const Outcome outcome =
        c.message == MSG_RENAME_BUNDLE_FAILED
            ? ChangeFlavor(Context(), {FLAVOR_CRASH, {FlavorItemOf(list, *Entry("00FA0008.out"),
                                                                   FLAVOR_CRASH)}},
                           no)
        : c.message == MSG_RENAME_FAILED
            ? ReAddress(Context(), {{Ref("00FA0008.out")}, {2, 250, 12, 1}})
            : EraseEntries(Context(), {{Ref("00FA0008.out")}});
    // Disarms the fault before the checks, so one that was never hit cannot leak into the next
    // row.
    fs.Clear();
    ASSERT_EQ(Notices(outcome), std::vector<int>{c.message});
    const std::optional<FileFailure>& failure = outcome.notices[0].failure;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->op, c.fileOp);
    EXPECT_EQ(failure->path, Out() + "/" + c.path);
    EXPECT_EQ(failure->target, *c.target ? Out() + "/" + c.target : "");
    EXPECT_EQ(failure->status.osError(), c.error);
    ASSERT_EQ(outcome.entries.size(), 1u);
    EXPECT_EQ(outcome.entries[0].status, ItemStatus::kFailed);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(EntryOperationsTest, AFlavorChangeRenamesInPlace) {
  Put("00FA0008.flo", "A\r\n");
  Scan();
  FixedAnswers no;
  const Outcome outcome =
      ChangeFlavor(Context(), {FLAVOR_HOLD, {FlavorItemOf(list, *Entry("00FA0008.flo"), FLAVOR_HOLD)}}, no);
  // The exact listing shows two things at once: the old name is gone, and no busy flag stayed
  // behind.
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.hlo"});
  ASSERT_EQ(outcome.entries.size(), 1u);
  EXPECT_EQ(outcome.entries[0].change, Change::kRenamed);
  EXPECT_EQ(outcome.entries[0].name, "00FA0008.hlo");
  EXPECT_EQ(outcome.entries[0].typeWord, TYPE_ATTACH_LIST | FlavorWord(FLAVOR_HOLD));
  EXPECT_EQ(outcome.followUp.kind, FollowUp::Kind::kRepaint);
  // No .hlo existed for the node, so there was nothing to merge with and no question to put.
  EXPECT_EQ(no.asked(), 0);
}

// Answers the merge question as told, and notes the busy flags there are
// while it waits.
class WatchingAnswers : public Questions {
 public:
  WatchingAnswers(std::function<std::vector<std::string>()> flags, bool yes)
      : flags_(std::move(flags)), yes_(yes) {}
  // Reads the flags at the moment of the question, since by the time the operation returns they
  // would be gone either way.
  bool Ask(Question question) override {
    EXPECT_EQ(question, Question::kMergeIntoExisting);
    flagsWhileAsked = flags_();
    ++asked;
    return yes_;
  }
  // The starting value is deliberately not empty: a test that expects no flags fails if the
  // question was never put.
  std::vector<std::string> flagsWhileAsked{"not asked"};
  int asked = 0;

 private:
  std::function<std::vector<std::string>()> flags_;
  bool yes_;
};

class MergeOperationTest : public test::OperationTest {
 protected:
  // Changes 250/8's .out to crash, which collides with a .cut if there is one. The pointer handed
  // out through `asked` is good only until the next call, which replaces `answers_`.
  Outcome CrashIt(bool yes, WatchingAnswers** asked = nullptr) {
    answers_ = std::make_unique<WatchingAnswers>([this] { return Flags(); }, yes);
    if (asked != nullptr) *asked = answers_.get();
    return ChangeFlavor(
        Context(), {FLAVOR_CRASH, {FlavorItemOf(list, *Entry("00FA0008.out"), FLAVOR_CRASH)}},
        *answers_);
  }
  std::unique_ptr<WatchingAnswers> answers_;
};

TEST_F(MergeOperationTest, TheQuestionWaitsWithNoFlagHeldAndYesJoinsTheFiles) {
  const std::string target = test::PacketOfSize(250, 8, 1000);
  const std::string source = test::PacketOfSize(250, 8, 300);
  Put("00FA0008.cut", target);
  Put("00FA0008.out", source);
  Scan();
  {
    // Declining must change nothing, so the same scanned list still serves for the second attempt
    // below.
    const auto before = Snapshot();
    WatchingAnswers* no = nullptr;
    const Outcome declined = CrashIt(false, &no);
    EXPECT_EQ(no->asked, 1);
    EXPECT_TRUE(no->flagsWhileAsked.empty());
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(declined.entries.size(), 1u);
    EXPECT_EQ(declined.entries[0].status, ItemStatus::kSkipped);
    EXPECT_EQ(declined.followUp.kind, FollowUp::Kind::kNone);
  }
  WatchingAnswers* yes = nullptr;
  const Outcome merged = CrashIt(true, &yes);
  EXPECT_TRUE(yes->flagsWhileAsked.empty());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.cut"});
  // A packet is a 58-byte header, its messages and a two-byte terminator. The join drops the
  // target's terminator (1000 - 2 = 998) and the source's header, leaving 998 + 242 = 1240 bytes
  // with one header and one terminator.
  EXPECT_EQ(Get("00FA0008.cut"), target.substr(0, 998) + source.substr(58));
  ASSERT_EQ(merged.entries.size(), 1u);
  EXPECT_EQ(merged.entries[0].change, Change::kRemoved);
  // The surviving file's contents changed too, so repainting the old list is not enough, unlike
  // after a plain rename.
  EXPECT_EQ(merged.followUp.kind, FollowUp::Kind::kRescan);
  EXPECT_EQ(merged.followUp.node, (NetAddress{2, 250, 8, 0}));
  EXPECT_TRUE(merged.notices.empty());
}

TEST_F(MergeOperationTest, MismatchedTypesAreRefused) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0008.flo", "A\r\n");
  Scan();
  const auto before = Snapshot();
  // Filled in through the pointer; the merge itself returns only the status.
  Outcome outcome;
  EXPECT_EQ(MergeEntries(Context(), Ref("00FA0008.flo"), Ref("00FA0008.out"), 0, &outcome),
            ItemStatus::kFailed);
  ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_MERGE_MISMATCH});
  EXPECT_EQ(outcome.notices[0].title, IDS_INTERNAL_ERROR_TITLE);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(EntryOperationsTest, AReAddressTakesBothFlagsAndNamesTheBusyNode) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00fa000c.bsy", "4711\n");  // 250/12 is busy
  Scan();
  const auto before = Snapshot();
  // The source node is free and only the destination is flagged, so the one node reported must be
  // the destination.
  Outcome outcome = ReAddress(Context(), {{Ref("00FA0008.out")}, {2, 250, 12, 0}});
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(outcome.nodes.size(), 1u);
  EXPECT_EQ(outcome.nodes[0].node, (NetAddress{2, 250, 12, 0}));
  EXPECT_EQ(outcome.nodes[0].status, ItemStatus::kBusy);
  EXPECT_EQ(Notices(outcome), std::vector<int>{MSG_NODE_BUSY});

  // To a point of 250/12: its directory, its name; the zone stays.
  outcome = ReAddress(Context(), {{Ref("00FA0008.out")}, {9, 250, 12, 1}});
  // 250/12 is still flagged here, yet the move to its point goes through. The point number alone,
  // in eight hex digits, names the file, and the packet's bytes are not rewritten for the new
  // address.
  EXPECT_EQ(dir.Read("out/00fa000c.pnt/00000001.out"), test::PacketBytes(250, 8));
  ASSERT_EQ(outcome.entries.size(), 1u);
  EXPECT_EQ(outcome.entries[0].change, Change::kReAddressed);
  EXPECT_EQ(outcome.entries[0].name, "00000001.out");
  // Zone 9 was asked for, but the entry keeps zone 2.
  EXPECT_EQ(outcome.entries[0].address, (NetAddress{2, 250, 12, 1}));
  EXPECT_EQ(outcome.entries[0].pointDir, "00fa000c.pnt");
  EXPECT_EQ(Flags(), std::vector<std::string>{"00fa000c.bsy"});  // the mailer's, left as it was
}

TEST_F(EntryOperationsTest, AnOrphanIsQueuedAndWhatIsSentAlreadyIsRefused) {
  // The name holds own address minus destination in 16-bit hex: net difference 0 and node
  // difference FFFF, which is -1, so node 8 follows from an own node of 7.
  Put("0000FFFF.su0", "bundle");  // 250/8's ArcMail
  Put("00FA000C.REQ", "FILES \r\n");
  Put("00FA000D.REQ", "FILES \r\n");
  // This packet already gives 250/13 something to be sent with, so its request is no orphan.
  Put("00FA000D.out", test::PacketBytes(250, 13));
  Scan();
  const std::vector<UnOrphanItem> items = {UnOrphanItemOf(list, *Entry("0000FFFF.su0")),
                                           UnOrphanItemOf(list, *Entry("00FA000C.REQ")),
                                           UnOrphanItemOf(list, *Entry("00FA000D.REQ"))};
  const Outcome outcome = UnOrphan(Context(), {FLAVOR_CRASH, items});
  EXPECT_EQ(Get("00FA0008.clo"), Out() + "/0000FFFF.su0\r\n");
  // 60 bytes are a bare header (58) and terminator (2): a packet without messages, enough to get
  // the request's node called.
  EXPECT_EQ(Get("00FA000C.cut").size(), 60u);
  EXPECT_FALSE(Has("00FA000D.cut"));
  ASSERT_EQ(outcome.entries.size(), 3u);
  EXPECT_EQ(outcome.entries[0].status, ItemStatus::kDone);
  EXPECT_EQ(outcome.entries[1].status, ItemStatus::kDone);
  EXPECT_EQ(outcome.entries[2].status, ItemStatus::kSkipped);
  EXPECT_EQ(Notices(outcome), std::vector<int>{MSG_NOT_ORPHAN});
  // Two nodes were changed, and the follow-up names that of the first item.
  EXPECT_EQ(outcome.followUp.node, (NetAddress{2, 250, 8, 0}));
  EXPECT_TRUE(Flags().empty());
}

}  // namespace
}  // namespace vnk
