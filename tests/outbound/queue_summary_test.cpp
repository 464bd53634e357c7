// The queue summary: what waits for each node and point, made from a scan.
#include "outbound/queue_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/reaction.h"
#include "support/outbound_test.h"

namespace vnk {
namespace {

class QueueSummaryTest : public test::OutboundTest {};

TEST_F(QueueSummaryTest, EachNodeAndPointHasWhatWaitsByFlavorItsOldestItsTriesAndItsFlags) {
  // 120/45 (own address's node, 0078002D): packets, an attach list naming
  // a file that is there and one that is not, a request, a counter, a flag.
  Put("out/0078002D.cut", std::string(300, 'c'));
  Put("out/0078002D.out", std::string(100, 'o'), 1994, 11, 20, 8, 0);  // the oldest
  Put("files/a.zip", std::string(1000, 'a'), 1990, 1, 1, 0, 0);  // its own time does not count
  Put("out/0078002D.hlo", dir.Path("files/a.zip") + "\r\n" + dir.Path("files/gone.zip") + "\r\n",
      1994, 11, 21, 9, 0);
  Put("out/0078002D.REQ", std::string(20, 'r'));
  Put("out/0078002D.$$5", std::string("\x05\x00", 2));
  Put("out/0078002D.bsy", "");
  // Its point 3, and 120/46 with a connect counter and a bundle no list
  // names (not sent: it waits for nothing).
  Put("out/0078002D.pnt/00000003.dut", std::string(80, 'd'));
  Put("out/0078002E.try", std::string("\x01\x00\x03\x00\x00", 5));
  Put("out/0000FFFF.su0", std::string(500, 'b'));
  // Files of no node.
  Put("out/readme.txt", "x");
  Put("out/TK000001.TIC", "Area X\r\n");
  RescanOutbound(program);

  const std::vector<NodeQueue> q = SummarizeQueue(program.outboundList);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].node, (NetAddress{1, 120, 45, 0}));
  EXPECT_EQ(q[0].files, 4u);
  EXPECT_EQ(q[0].bytes, 1420u);
  EXPECT_EQ(q[0].bytesByFlavor[QUEUE_CRASH], 300u);
  EXPECT_EQ(q[0].bytesByFlavor[QUEUE_NORMAL], 100u);
  EXPECT_EQ(q[0].bytesByFlavor[QUEUE_HOLD], 1000u);
  EXPECT_EQ(q[0].bytesByFlavor[QUEUE_REQUEST], 20u);
  EXPECT_EQ(q[0].filesByFlavor[QUEUE_HOLD], 1u);
  EXPECT_EQ(q[0].oldest.day, 20);
  EXPECT_EQ(q[0].oldest.hour, 8);
  EXPECT_EQ(q[0].tries, 5u);
  EXPECT_TRUE(q[0].busy);
  EXPECT_FALSE(q[0].calling);
  EXPECT_EQ(q[0].first->name, "0078002D.bsy");

  EXPECT_EQ(q[1].node, (NetAddress{1, 120, 45, 3}));
  EXPECT_EQ(q[1].files, 1u);
  EXPECT_EQ(q[1].bytesByFlavor[QUEUE_DIRECT], 80u);
  EXPECT_FALSE(q[1].busy);

  EXPECT_EQ(q[2].node, (NetAddress{1, 120, 46, 0}));
  EXPECT_EQ(q[2].files, 0u);
  EXPECT_EQ(q[2].bytes, 0u);
  EXPECT_TRUE(q[2].oldest.IsZero());
  EXPECT_EQ(q[2].tries, 3u);
}

TEST(LocalClock, DifferencesAreTheTimeBetweenInAnyMonthAndYear) {
  struct Case {
    FileDateTime later, earlier;
    int64_t seconds;
  } cases[] = {
      {{2025, 12, 22, 10, 40, 0}, {2025, 12, 20, 8, 0, 0}, 2 * 86400 + 2 * 3600 + 40 * 60},
      {{2024, 3, 1, 0, 0, 0}, {2024, 2, 28, 0, 0, 0}, 2 * 86400},  // a leap year
      {{2023, 3, 1, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}, 86400},
      {{2026, 1, 1, 0, 0, 5}, {2025, 12, 31, 23, 59, 59}, 6},
      {{2000, 3, 1, 0, 0, 0}, {1900, 3, 1, 0, 0, 0}, 36525LL * 86400},  // 2000 leaps, 1900 not
  };
  for (const Case& c : cases)
    EXPECT_EQ(LocalClockSeconds(c.later) - LocalClockSeconds(c.earlier), c.seconds)
        << c.later.year << "-" << int(c.later.month);
  EXPECT_EQ(LocalClockSeconds(FileDateTime{}), 0);
}

}  // namespace
}  // namespace vnk
