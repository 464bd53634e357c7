// Operations on many entries at once, node by node: each node's flag taken
// once for all its entries, busy nodes skipped whole, what went wrong kept
// with its entry, merges answered in advance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "operations/batch.h"
#include "operations/operation_test.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::FsOp;

// Runs the batch operations on an outbound of real files and compares what each entry came to with
// what is left on disk. A test first writes files with Put, then calls Scan, because Entry and Ref
// look names up in the scanned list. It then builds a request, hands it to one of the Many
// functions and reads the outcome. The fs object they work through counts calls, can make a chosen
// one fail, and reports them to onCall, which lets a test look at the flags while a batch runs.
class BatchTest : public test::OperationTest {
 protected:
  // Keeps the order of the outcome's items, which is the order of the request, so one comparison
  // covers both the statuses and their places.
  std::vector<ItemStatus> Statuses(const BatchOutcome& outcome) const {
    std::vector<ItemStatus> s;
    for (const BatchItem& item : outcome.items) s.push_back(item.outcome.status);
    return s;
  }
  // Entry(n) is dereferenced unchecked, so Scan must have run and each name must be in the
  // outbound.
  FlavorRequest Crash(const std::vector<std::string>& names) {
    FlavorRequest request;
    request.flavor = FLAVOR_CRASH;
    for (const std::string& n : names)
      request.items.push_back(FlavorItemOf(list, *Entry(n), FLAVOR_CRASH));
    // Linked only once all items are in, since an item may merge into a file that another item of
    // the same request is yet to make.
    LinkMergeTargets(&request);
    return request;
  }
};

TEST_F(BatchTest, EachNodeStaysUnderOneFlagForAllItsEntriesAndABusyNodeIsSkippedWhole) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0008.flo", "/files/a.zip\r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Put("00FA000C.hlo", "/files/b.zip\r\n");
  // Upper-case extension on purpose: the flag must be found whatever its case.
  Put("00fa000c.BSY", "4242\n");  // the mailer has 250/12
  Put("00FA0014.out", test::PacketBytes(250, 20));
  Scan();
  // At every rename the flag of the file's node stands.
  int renames = 0;
  // The first eight characters of a file name give its node, so a rename of 00FA0008.out looks for
  // out/00fa0008.bsy.
  fs.onCall = [&](FsOp op, const std::string& path) {
    if (op != FsOp::kRename) return;
    ++renames;
    const std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(dir.Exists("out/" + ToLowerAscii(file.substr(0, 8)) + ".bsy")) << file;
  };
  const BatchOutcome outcome = ChangeFlavorMany(
      Context(), Crash({"00FA0008.out", "00FA0008.flo", "00FA000C.out", "00FA000C.hlo",
                        "00FA0014.out"}),
      false);
  // The lambda holds this test's locals by reference, so it is taken off before they go out of
  // scope.
  fs.onCall = nullptr;
  EXPECT_EQ(Statuses(outcome),
            (std::vector<ItemStatus>{ItemStatus::kDone, ItemStatus::kDone, ItemStatus::kBusy,
                                     ItemStatus::kBusy, ItemStatus::kDone}));
  for (const char* name : {"00FA0008.cut", "00FA0008.clo", "00FA000C.out", "00FA000C.hlo",
                           "00FA0014.cut"})
    EXPECT_TRUE(Has(name)) << name;
  // Two for 250/8 and one for 250/20. Without the count, the check in the hook would pass even if
  // it had never run.
  EXPECT_EQ(renames, 3);
  // One flag made for each node that was free; the busy node's is the
  // mailer's, untouched, and the node is named once.
  EXPECT_EQ(fs.Calls(FsOp::kCreateExclusive), 2);
  EXPECT_EQ(outcome.busyNodes, (std::vector<NetAddress>{{2, 250, 12, 0}}));
  EXPECT_EQ(Get("00fa000c.BSY"), "4242\n");
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(outcome.items[2].told.empty());  // busy is told once, by its node
  EXPECT_EQ(outcome.followUp.kind, FollowUp::Kind::kRescan);
}

// A mailer that takes a node's flag the moment Vornak removes it: a batch
// that gave the flag back between two entries of the node would change the
// node's files while the mailer has it.
TEST_F(BatchTest, TheMailerGetsTheFlagOnlyOnceTheNodeIsDone) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0008.flo", "/files/a.zip\r\n");
  Put("00FA0008.req", "NODELIST\r\n");
  Scan();
  bool mailerHasIt = false;
  // Once the flag of 250/8 is removed, any rename or new flag fails the test. A batch working
  // entry by entry would trip here at its second entry. The flag of the target, 250/9, must also
  // be made before that point.
  fs.onCall = [&](FsOp op, const std::string& path) {
    if (op == FsOp::kRename || op == FsOp::kCreateExclusive) {
      EXPECT_FALSE(mailerHasIt) << path;
      if (mailerHasIt) return;
    }
    if (op == FsOp::kRemove && path.find("00fa0008.bsy") != std::string::npos) mailerHasIt = true;
  };
  ReAddressRequest request{{Ref("00FA0008.out"), Ref("00FA0008.flo"), Ref("00FA0008.req")},
                           {2, 250, 9, 0}};
  const BatchOutcome outcome = ReAddressMany(Context(), request);
  fs.onCall = nullptr;
  EXPECT_EQ(outcome.Count(ItemStatus::kDone), 3u);
  // Proves the hook saw the flag being removed; otherwise its expectations would have held for
  // nothing.
  EXPECT_TRUE(mailerHasIt);
  // The whole directory is compared, so a flag left behind for either node would show up as well.
  EXPECT_EQ(dir.List("out"),
            (std::vector<std::string>{"00FA0009.flo", "00FA0009.out", "00FA0009.req"}));
}

TEST_F(BatchTest, MergesAreJoinedOrLeftAsAnsweredBeforeTheBatch) {
  const std::string a = test::PackedMessageBytes(250, 8, "one", "first");
  const std::string b = test::PackedMessageBytes(250, 8, "two", "second");
  const std::string c = test::PackedMessageBytes(250, 8, "three", "third");
  for (bool mergeAll : {true, false}) {
    SCOPED_TRACE(mergeAll);
    // The first round leaves merged packets behind, so the second must start from an empty
    // directory.
    std::filesystem::remove_all(Out());
    dir.MakeDir("out");
    // A crash packet the scan saw, and two that both become crash: the
    // second joins what the first's rename makes.
    Put("00FA0008.cut", test::PacketBytes(250, 8, a));
    Put("00FA0009.out", test::PacketBytes(250, 9, b));
    Put("00FA0009.hut", test::PacketBytes(250, 9, c));
    Put("00FA0008.out", test::PacketBytes(250, 8, b));
    Scan();
    FlavorRequest request = Crash({"00FA0008.out", "00FA0009.out", "00FA0009.hut"});
    // Item 0 meets the 00FA0008.cut already there. Item 1 finds no 00FA0009.cut and is a plain
    // rename, but item 2 then needs the file item 1 makes. The answer is known before any file has
    // changed.
    EXPECT_EQ(MergesNeeded(request), (std::vector<size_t>{0, 2}));
    const BatchOutcome outcome = ChangeFlavorMany(Context(), request, mergeAll);
    std::vector<test::PackedMessage> m8, m9;
    // A merged file must still walk as one packet; the message counts below mean nothing if it
    // does not.
    ASSERT_TRUE(test::WalkPacket(Get("00FA0008.cut"), &m8));
    ASSERT_TRUE(test::WalkPacket(Get("00FA0009.cut"), &m9));
    if (mergeAll) {
      EXPECT_EQ(Statuses(outcome), (std::vector<ItemStatus>(3, ItemStatus::kDone)));
      EXPECT_EQ(m8.size(), 2u);
      EXPECT_EQ(m9.size(), 2u);
      EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.cut", "00FA0009.cut"}));
    } else {
      // Refusing merges does not hold up item 1, which needs none; the two skipped packets keep
      // their old names.
      EXPECT_EQ(Statuses(outcome), (std::vector<ItemStatus>{ItemStatus::kSkipped,
                                                            ItemStatus::kDone,
                                                            ItemStatus::kSkipped}));
      EXPECT_EQ(m8.size(), 1u);
      EXPECT_EQ(m9.size(), 1u);
      EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.cut", "00FA0008.out",
                                                           "00FA0009.cut", "00FA0009.hut"}));
    }
    EXPECT_TRUE(Flags().empty());
  }
}

TEST_F(BatchTest, AnEraseTakesALinesListWithItAndKeepsWhatFailedWithItsReason) {
  Put("00FA0008.flo", "/files/a.zip\r\n/files/b.zip\r\n");
  Put("00FA0009.flo", "/files/c.zip\r\n/files/d.zip\r\n/files/e.zip\r\n");
  Put("00FA000A.out", test::PacketBytes(250, 10));
  Scan();
  fs.Fail(FsOp::kRemove, "00FA000A.out");
  // Two cases in one request: a line together with the list that holds it, and the first and third
  // lines of a list that stays. The line a.zip still counts as done although its whole list goes.
  EraseRequest request{{Ref("/files/a.zip"), Ref("00FA0008.flo"), Ref("/files/c.zip"),
                        Ref("/files/e.zip"), Ref("00FA000A.out")}};
  const BatchOutcome outcome = EraseMany(Context(), request);
  EXPECT_EQ(Statuses(outcome),
            (std::vector<ItemStatus>{ItemStatus::kDone, ItemStatus::kDone, ItemStatus::kDone,
                                     ItemStatus::kDone, ItemStatus::kFailed}));
  EXPECT_FALSE(Has("00FA0008.flo"));
  // Taking out c.zip moves e.zip from third place to second, yet the right line must go and d.zip
  // stay.
  EXPECT_EQ(Get("00FA0009.flo"), "/files/d.zip\r\n");
  EXPECT_TRUE(Has("00FA000A.out"));
  // Asserted, not expected, because the lines below index into told.
  ASSERT_EQ(outcome.items[4].told.size(), 1u);
  EXPECT_EQ(outcome.items[4].told[0].message, MSG_ERASE_FAILED);
  ASSERT_TRUE(outcome.items[4].told[0].failure.has_value());
  EXPECT_EQ(outcome.items[4].told[0].failure->op, FileOp::kRemove);
  EXPECT_TRUE(Flags().empty());
}

TEST_F(BatchTest, AFlagThatCannotBeMadeFailsEachEntryOfItsNodeOnly) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0008.hut", test::PacketBytes(250, 8));
  Put("00FA0009.out", test::PacketBytes(250, 9));
  Scan();
  // Only the flag of 250/8 fails, so 250/9 shows that the batch carries on with the next node.
  fs.Fail(FsOp::kCreateExclusive, "00fa0008.bsy");
  const BatchOutcome outcome =
      ChangeFlavorMany(Context(), Crash({"00FA0008.out", "00FA0008.hut", "00FA0009.out"}), true);
  EXPECT_EQ(Statuses(outcome), (std::vector<ItemStatus>{ItemStatus::kFailed, ItemStatus::kFailed,
                                                        ItemStatus::kDone}));
  // Unlike a busy node, which is told of once for the node, a flag that failed is told with each
  // entry.
  for (size_t i : {0u, 1u}) {
    ASSERT_EQ(outcome.items[i].told.size(), 1u);
    EXPECT_EQ(outcome.items[i].told[0].message, MSG_BUSY_FLAG_FAILED);
  }
  // Failing to make a flag is not the same as finding one, so the node is not listed as busy.
  EXPECT_TRUE(outcome.busyNodes.empty());
  EXPECT_TRUE(Has("00FA0008.out") && Has("00FA0008.hut") && Has("00FA0009.cut"));
}

TEST_F(BatchTest, AReAddressAndAnUnOrphanOfManyGoNodeByNode) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0009.hut", test::PacketBytes(250, 9));
  Put("00FA000A.flo", "x\r\n");
  Put("0000FFFE.su0", "bundle one");  // 250/9's bundles, no list names them
  Put("0000FFFE.mo0", "bundle two");
  Scan();
  // Re-addressed to a node that is busy: the node named once, each kept.
  Put("00fa0014.bsy", "4242\n");
  // The sources, 250/8 and 250/9, are free; the flag of the target 250/20 (hex 14) alone stops
  // both. It was written after the scan, so the operation has to look for it itself.
  ReAddressRequest toBusy{{Ref("00FA0008.out"), Ref("00FA0009.hut")}, {2, 250, 20, 0}};
  BatchOutcome outcome = ReAddressMany(Context(), toBusy);
  EXPECT_EQ(Statuses(outcome), (std::vector<ItemStatus>(2, ItemStatus::kBusy)));
  EXPECT_EQ(outcome.busyNodes, (std::vector<NetAddress>{{2, 250, 20, 0}}));
  // To a free node; the list is refused by its type, with the reason.
  ReAddressRequest request{{Ref("00FA0008.out"), Ref("00FA0009.hut"), Ref("x")},
                           {2, 250, 30, 0}};
  // The same entries can be used without a new scan because the busy batch moved nothing.
  outcome = ReAddressMany(Context(), request);
  EXPECT_EQ(Statuses(outcome), (std::vector<ItemStatus>{ItemStatus::kDone, ItemStatus::kDone,
                                                        ItemStatus::kSkipped}));
  // Node 30 is hex 1E; the extension, and with it the flavor, is kept.
  EXPECT_TRUE(Has("00FA001E.out") && Has("00FA001E.hut"));
  ASSERT_EQ(outcome.items[2].told.size(), 1u);
  EXPECT_EQ(outcome.items[2].told[0].message, MSG_CANT_READDRESS);

  UnOrphanRequest orphans;
  orphans.flavor = FLAVOR_CRASH;
  for (const char* name : {"0000FFFE.su0", "0000FFFE.mo0"})
    orphans.items.push_back(UnOrphanItemOf(list, *Entry(name)));
  outcome = UnOrphanMany(Context(), orphans);
  EXPECT_EQ(Statuses(outcome), (std::vector<ItemStatus>(2, ItemStatus::kDone)));
  const std::string clo = Get("00FA0009.clo");
  // Both bundles must be in the one crash list, so the second must not replace the first. Searched
  // for, not compared whole, since a path may stand before the name.
  EXPECT_NE(clo.find("0000FFFE.su0\r\n"), std::string::npos) << clo;
  EXPECT_NE(clo.find("0000FFFE.mo0\r\n"), std::string::npos) << clo;
  EXPECT_EQ(Flags(), std::vector<std::string>{"00fa0014.bsy"});  // the mailer's
}

}  // namespace
}  // namespace vnk
