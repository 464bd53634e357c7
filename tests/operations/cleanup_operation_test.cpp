// The clean-up as an operation: what each entry came to, passes that find
// what an earlier removal made a candidate, a busy node told of once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/cleanup.h"
#include "operations/operation_test.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

class CleanupOperationTest : public test::OperationTest {};

TEST_F(CleanupOperationTest, EveryClassGoesAndAListEmptiedByTheRunGoesToo) {
  Put("00FA0008.$$1", std::string("\x01\x00", 2));
  Put("0000FFFF.su0", "");
  Put("README.txt", "x");
  Put("00FA000C.flo", "/nowhere/a\r\n/nowhere/b\r\n");
  Put("00FA000D.out", test::PacketBytes(250, 13));
  Scan();
  std::vector<OutboundEntry*> entries;
  const CleanupRequest request = MakeCleanupRequest(list, CLEAN_ALL, &entries);
  // What it will do, known before: the list emptied by the run counts.
  const CleanupPlan plan = PlanCleanup(request);
  EXPECT_EQ(plan.files.size(), 4u);
  EXPECT_EQ(plan.lines.size(), 2u);
  const Outcome outcome = Cleanup(Context(), request);
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA000D.out"});
  ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_CLEANUP_DONE});
  EXPECT_EQ(outcome.notices[0].severity, Severity::kInformation);
  EXPECT_EQ(outcome.notices[0].detail, "Files removed: 4\nLines removed: 2");
  ASSERT_EQ(outcome.entries.size(), entries.size());
  for (const EntryOutcome& e : outcome.entries) {
    EXPECT_EQ(e.status, ItemStatus::kDone) << entries[e.entry]->name;
    EXPECT_EQ(e.change, EntryOutcome::Change::kRemoved);
  }
  EXPECT_EQ(outcome.followUp.kind, FollowUp::Kind::kRepaint);
  EXPECT_TRUE(Flags().empty());
}

TEST_F(CleanupOperationTest, ABusyNodeIsToldOfOnceAndItsEntriesStay) {
  Put("00FA000C.flo", "/nowhere/a\r\n/nowhere/b\r\n/nowhere/c\r\n");
  Put("00fa000c.bsy", "4711\n");
  Put("00FA0008.$$1", std::string("\x01\x00", 2));
  Scan();
  const auto before = Get("00FA000C.flo");
  const Outcome outcome = Cleanup(Context(), MakeCleanupRequest(list, CLEAN_ALL));
  EXPECT_EQ(Get("00FA000C.flo"), before);
  EXPECT_FALSE(Has("00FA0008.$$1"));
  ASSERT_EQ(Notices(outcome), (std::vector<int>{MSG_NODE_BUSY, MSG_CLEANUP_DONE}));
  EXPECT_EQ(outcome.notices[0].titleNode, "2:250/12");
  EXPECT_EQ(outcome.notices[1].detail,
            "Files removed: 1\nLines removed: 0\nNodes skipped as busy: 2:250/12");
  ASSERT_EQ(outcome.nodes.size(), 1u);
  EXPECT_EQ(outcome.nodes[0].status, ItemStatus::kBusy);
  int busy = 0;
  for (const EntryOutcome& e : outcome.entries) busy += e.status == ItemStatus::kBusy;
  EXPECT_EQ(busy, 1);  // the first line; its list and the other lines are spared with it
}

}  // namespace
}  // namespace vnk
