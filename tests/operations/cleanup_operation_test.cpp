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
  const Outcome outcome = Cleanup(Context(), request);
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA000D.out"});
  EXPECT_TRUE(outcome.notices.empty());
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
  ASSERT_EQ(Notices(outcome), std::vector<int>{MSG_NODE_BUSY});
  EXPECT_EQ(outcome.notices[0].titleNode, "2:250/12");
  ASSERT_EQ(outcome.nodes.size(), 1u);
  EXPECT_EQ(outcome.nodes[0].status, ItemStatus::kBusy);
  int busy = 0;
  for (const EntryOutcome& e : outcome.entries) busy += e.status == ItemStatus::kBusy;
  EXPECT_EQ(busy, 1);  // the first line; its list and the other lines are spared with it
}

}  // namespace
}  // namespace vnk
