// The queue summary: what waits for each node and point, made from a scan.
#include "outbound/queue_summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/local_time.h"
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
  Put("out/0078002D.z", "x");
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
  EXPECT_EQ(q[0].oldestSeconds, LocalSeconds(q[0].oldest));
  EXPECT_EQ(WaitingSeconds(q[0], q[0].oldestSeconds + 90), 90);
  EXPECT_EQ(WaitingSeconds(q[0], q[0].oldestSeconds - 90), 0);  // dated later than now
  EXPECT_TRUE(q[0].hasTries);
  EXPECT_EQ(q[0].tries, 5);
  EXPECT_FALSE(q[0].hasConnects);
  EXPECT_EQ(MailerTries(q[0]), 5u);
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
  EXPECT_EQ(WaitingSeconds(q[2], 1000), 0);
  EXPECT_FALSE(q[2].hasTries);
  EXPECT_TRUE(q[2].hasConnects);
  EXPECT_EQ(q[2].goodConnects, 1u);
  EXPECT_EQ(q[2].badConnects, 3u);
  EXPECT_EQ(MailerTries(q[2]), 3u);
}

// What the mailer's own files say of a node: counters (several, or cut
// short), a call lock, a hold with and without its time.
TEST_F(QueueSummaryTest, TheMailersFilesOfANodeSayItsTriesConnectsLocksAndHold) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name in out/, bytes
    bool hasTries;
    int tries;
    bool hasConnects;
    unsigned good, bad;
    uint32_t mailerTries;
    bool busy, calling, held, hasHeldUntil;
    int64_t heldUntil;
  };
  const Case cases[] = {
      {"two no-connect counters: the most",
       {{"0078002E.$$2", std::string("\x02\x00", 2)}, {"0078002E.$$7", std::string("\x07\x00", 2)}},
       true, 7, false, 0, 0, 7, false, false, false, false, 0},
      {"a counter cut short says nothing",
       {{"0078002E.$$1", "\x04"}, {"0078002E.try", "\x01\x00"}},
       false, 0, false, 0, 0, 0, false, false, false, false, 0},
      {"a negative count is no try; the connect counter's are",
       {{"0078002E.$$1", std::string("\xFF\xFF", 2)},
        {"0078002E.try", std::string("\x09\x00\x02\x00\x04" "down", 9)}},
       true, -1, true, 9, 2, 2, false, false, false, false, 0},
      {"a call lock and a hold with its time",
       {{"0078002E.csy", ""}, {"0078002E.hld", " 1767225600\n"}},
       false, 0, false, 0, 0, 0, false, true, true, true, 1767225600},
      {"a hold without a time, a busy flag",
       {{"0078002E.hld", "soon\n"}, {"0078002E.bsy", ""}},
       false, 0, false, 0, 0, 0, true, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.Path("out"));
    dir.MakeDir("out");
    for (const auto& [name, bytes] : c.files) Put("out/" + name, bytes);
    RescanOutbound(program);
    const std::vector<NodeQueue> q = SummarizeQueue(program.outboundList);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].node, (NetAddress{1, 120, 46, 0}));
    EXPECT_EQ(q[0].files, 0u);
    EXPECT_EQ(q[0].hasTries, c.hasTries);
    if (c.hasTries) {
      EXPECT_EQ(q[0].tries, c.tries);
    }
    EXPECT_EQ(q[0].hasConnects, c.hasConnects);
    EXPECT_EQ(q[0].goodConnects, c.good);
    EXPECT_EQ(q[0].badConnects, c.bad);
    EXPECT_EQ(MailerTries(q[0]), c.mailerTries);
    EXPECT_EQ(q[0].busy, c.busy);
    EXPECT_EQ(q[0].calling, c.calling);
    EXPECT_EQ(q[0].held, c.held);
    EXPECT_EQ(q[0].hasHeldUntil, c.hasHeldUntil);
    EXPECT_EQ(q[0].heldUntil, c.heldUntil);
  }
}

}  // namespace
}  // namespace vnk
