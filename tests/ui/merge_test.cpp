// The merge of a flavor change: two packets into one, two attach lists into
// one, with sizes worked out by hand, real packets walked
// message by message, and a fault at every read, write, flush, rename and
// delete.
#include <gtest/gtest.h>

#include <cstdio>

#include "ui/action_test.h"
#include "ui/flavor.h"
#include "operations/packet_walk.h"
#include "outbound/list_text.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::FsOp;

// The title tells which step is speaking: the question and the busy flag's boxes carry the flavor
// change's title, a failure inside the merge carries kMerge.
constexpr const char* kFlavor = "Flavor Change Error";
constexpr const char* kMerge = "Merge File Error";
const Box kMergeQuestion{MSG_MERGE_INTO, kFlavor, MB_YESNO | MB_ICONQUESTION};

// In these tests a flavor change finds its new name taken, so the source is to be joined into the
// file there, the target, and then erased. Packets are checked by size, by byte ranges and by
// walking their messages. Where nothing may change, a Snapshot taken before the command is
// compared with one taken after it.
class MergeTest : public test::ActionTest {
 protected:
  // The source 00FA0008.out made Crash, merging into 00FA0008.cut on Yes.
  Reaction CrashIt(int answer = MBID_YES) {
    // Only the question is queued here. A test that expects a further box queues both itself.
    ui.ExpectBox(MSG_MERGE_INTO, answer);
    return Run(IDM_CRASH, Entry("00FA0008.out"));
  }
  // A packet that cannot be walked is recorded as a failure, but the test goes on with the
  // messages found so far, so callers also compare counts.
  std::vector<test::PackedMessage> Messages(const std::string& packet) {
    std::vector<test::PackedMessage> m;
    EXPECT_TRUE(test::WalkPacket(packet, &m));
    return m;
  }
};

TEST_F(MergeTest, APacketOf300JoinsOneOf1000In1240Bytes) {
  const std::string target = test::PacketOfSize(250, 8, 1000);
  const std::string source = test::PacketOfSize(250, 8, 300);
  Put("00FA0008.cut", target);
  Put("00FA0008.out", source);
  Scan();
  EXPECT_EQ(CrashIt(), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  ExpectBoxes({kMergeQuestion});
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.cut"});
  const std::string merged = Get("00FA0008.cut");
  // The target loses its closing word of 2 bytes and the source its header of 58: 998 + 242 =
  // 1240.
  ASSERT_EQ(merged.size(), 1000u - 2 + 300 - 58);
  EXPECT_EQ(merged.substr(0, 998), target.substr(0, 998));
  // Everything after the source's header is taken over unchanged, and its closing word now closes
  // the merged packet.
  EXPECT_EQ(merged.substr(998), source.substr(58));
  EXPECT_EQ(merged.substr(merged.size() - 3), std::string(3, '\0'));  // text NUL, one zero word
  auto m = Messages(merged);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].bytes, Messages(target)[0].bytes);
  EXPECT_EQ(m[1].bytes, Messages(source)[0].bytes);
  // Rescanned: one row, its new size.
  ASSERT_EQ(ui.list.Count(), 1u);
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_SIZE], "   1240");
}

TEST_F(MergeTest, NoLeavesBothFilesAndTheList) {
  Put("00FA0008.cut", test::PacketOfSize(250, 8, 1000));
  Put("00FA0008.out", test::PacketOfSize(250, 8, 300));
  Scan();
  // Files and rows are both kept for comparison, as No must neither touch the disk nor redraw the
  // list differently.
  const auto before = Snapshot();
  const auto rows = Rows();
  EXPECT_EQ(CrashIt(MBID_NO), Reaction::None());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Rows(), rows);
}

TEST_F(MergeTest, TheFlagIsGivenBackWhileTheOperatorAnswers) {
  Put("00FA0008.cut", test::PacketOfSize(250, 8, 1000));
  Put("00FA0008.out", test::PacketOfSize(250, 8, 300));
  Scan();
  const auto before = Snapshot();
  // The mailer takes the node while the question is up.
  fs.FailNth(FsOp::kCreateWhole, ".bsy", 2, FsStatus(FsCode::kExists));
  ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
  ui.ExpectBox(MSG_NODE_BUSY);
  EXPECT_EQ(Run(IDM_CRASH, Entry("00FA0008.out")), Reaction::None());
  ExpectBoxes({kMergeQuestion, {MSG_NODE_BUSY, kFlavor, MB_OK | MB_ERROR}});
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(fs.Calls(FsOp::kRemove), 1);  // the first flag, before the question
}

// A packet of 60 bytes has no message to add, so the source is simply erased. The target is found
// whatever its letter case and keeps its own spelling.
TEST_F(MergeTest, AnEmptyPollChangesNoFileAndIsErased) {
  const std::string target = test::PacketOfSize(250, 8, 1000);
  Put("00fa0008.CUT", target);  // the target in another letter case
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  EXPECT_EQ(CrashIt(), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00fa0008.CUT"});
  EXPECT_EQ(Get("00fa0008.CUT"), target);
  // Equal bytes alone could also come from a rewrite with the same contents. The count shows that
  // none was begun.
  EXPECT_EQ(fs.Calls(FsOp::kReplaceContents), 0);
}

TEST_F(MergeTest, TheSourceIsMergedByItsSizeNowNotTheScans) {
  const std::string target = test::PacketOfSize(250, 8, 1000);
  const std::string grown = test::PacketOfSize(250, 8, 300);
  Put("00FA0008.cut", target);
  Put("00FA0008.out", test::PacketBytes(250, 8));  // 60 bytes at the scan
  Scan();
  // The packet grows from 60 to 300 bytes behind the scan's back. A merge that trusted the scanned
  // size would take it for an empty poll and erase it with its message.
  Put("00FA0008.out", grown);
  CrashIt();
  EXPECT_EQ(Get("00FA0008.cut").size(), 1240u);
  EXPECT_EQ(Messages(Get("00FA0008.cut")).size(), 2u);
  EXPECT_FALSE(Has("00FA0008.out"));
}

TEST_F(MergeTest, APacketWithoutItsClosingWordIsNotMergedNorDamaged) {
  const std::string good = test::PacketOfSize(250, 8, 300);
  // Cut short inside the last message's text: no closing word at its end.
  std::string cut = good.substr(0, good.size() - 3);
  struct Case {
    std::string target, source;
    int message;
  } cases[] = {
      {cut, good, MSG_MERGE_OUTPUT_DAMAGED},
      {good, cut, MSG_MERGE_INPUT_DAMAGED},
      {good.substr(0, 40) + std::string(2, '\0'), good, MSG_MERGE_OUTPUT_DAMAGED},  // shorter than a header
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    Put("00FA0008.cut", c.target);
    Put("00FA0008.out", c.source);
    Scan();
    const auto before = Snapshot();
    ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
    ui.ExpectBox(c.message);
    EXPECT_EQ(Run(IDM_CRASH, Entry("00FA0008.out")), Reaction::None());
    ExpectBoxes({kMergeQuestion, {c.message, kMerge, MB_OK | MB_ERROR}});
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(MergeTest, RealPacketsKeepEveryMessageInOrder) {
  // Each of the three packets serves once as target and once as source.
  const char* pairs[][2] = {{"9e9f2d64.pkt", "9ea2cd64.pkt"},
                            {"wwiv-0e7c5b69.pkt", "9e9f2d64.pkt"},
                            {"9ea2cd64.pkt", "wwiv-0e7c5b69.pkt"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " + " + pair[1]);
    const std::string target = test::TestData(std::string("packets/") + pair[0]);
    const std::string source = test::TestData(std::string("packets/") + pair[1]);
    // Anything up to 60 bytes would be an empty poll, and the comparison of messages below would
    // prove nothing.
    ASSERT_GT(target.size(), 60u);
    ASSERT_GT(source.size(), 60u);
    ui.boxes.clear();
    Put("00FA0008.cut", target);
    Put("00FA0008.out", source);
    Scan();
    CrashIt();
    const std::string merged = Get("00FA0008.cut");
    EXPECT_FALSE(Has("00FA0008.out"));
    EXPECT_EQ(merged.size(), target.size() - 2 + source.size() - 58);
    EXPECT_EQ(merged.substr(0, 58), target.substr(0, 58));  // the target's header
    // The order to keep is all of the target's messages first, then all of the source's.
    auto expected = Messages(target);
    for (auto& m : Messages(source)) expected.push_back(m);
    auto got = Messages(merged);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bytes, expected[i].bytes) << i;
      EXPECT_EQ(got[i].subject, expected[i].subject) << i;
      EXPECT_EQ(got[i].text, expected[i].text) << i;
    }
  }
}

TEST_F(MergeTest, AttachListsJoinLineByLineAndNeverRunTwoLinesTogether) {
  struct Case {
    // The joined bytes are worked out by hand. A line end is added only where the target's last
    // line lacks one, and other line ends stay as they were. In the last case a 0x1A byte ends the
    // text: the source's and the tail after it are dropped, and the new line goes in before the
    // target's.
    std::string target, source, merged;
  } cases[] = {
      {"A\r\nB\r\n", "B\r\nC\n", "A\r\nB\r\nB\r\nC\n"},  // order and duplicates kept
      {"A\r\nB", "C\r\n", "A\r\nB\r\nC\r\n"},           // the target's last line ends now
      {"A\r", "C\r\n", "A\r\nC\r\n"},  // a lone CR gets its LF
      {"", "C", "C"},
      {"A\r\n\x1a", "C\r\n\x1a tail", "A\r\nC\r\n\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + "+" + c.source);
    ui.boxes.clear();
    Put("00FA0008.dlo", c.target);
    Put("00FA0008.flo", c.source);
    Scan();
    ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
    EXPECT_EQ(Run(IDM_DIRECT, Entry("00FA0008.flo")), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
    EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.dlo"});
    EXPECT_EQ(Get("00FA0008.dlo"), c.merged);
    std::vector<std::string> names;
    for (const auto& row : ui.list.Rows()) names.push_back(row[COLUMN_NAME]);
    EXPECT_EQ(names.front(), "00FA0008.dlo");
    // One row for the list and one for each line: the first case has four lines and so five rows,
    // with the duplicate "B" shown twice.
    EXPECT_EQ(names.size(), 1 + SplitListText(c.merged).lines.size());
  }
}

// Runs every fault against a pair of packets and a pair of lists. Apart from a flag that cannot be
// removed at the end, each fault must leave the directory exactly as it was.
TEST_F(MergeTest, AFaultAnywhereLeavesBothFilesAsTheyWere) {
  enum Side { kSource, kTarget, kFlag };
  struct Case {
    FsOp op;
    // Which file the fault strikes; together with the operation it picks out one step of the
    // merge.
    Side side;
    std::vector<Box> boxes;  // after the question
  } cases[] = {
      {FsOp::kOpenRead, kSource, {{MSG_MERGE_INPUT_OPEN, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kRead, kSource, {{MSG_MERGE_INPUT_READ, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kOpenRead, kTarget, {{MSG_MERGE_OUTPUT_OPEN, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kRead, kTarget, {{MSG_MERGE_OUTPUT_READ, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kReplaceContents, kTarget, {{MSG_MERGE_WRITE_FAILED, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kReplaceWrite, kTarget, {{MSG_MERGE_WRITE_FAILED, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kReplaceSync, kTarget, {{MSG_MERGE_WRITE_FAILED, kMerge, MB_OK | MB_ERROR}}},
      {FsOp::kReplaceRename, kTarget, {{MSG_MERGE_WRITE_FAILED, kMerge, MB_OK | MB_ERROR}}},
      // The source cannot be erased: the target is put back.
      {FsOp::kRemove, kSource, {{MSG_ERASE_FAILED, "Erase File Error", MB_OK | MB_ERROR}}},
      // The merge is done, but the node's flag cannot be removed at the end.
      {FsOp::kRemove, kFlag, {{MSG_BUSY_FLAG_LEFT, kFlavor, MB_OK | MB_ERROR}}},
  };
  struct Kind {
    const char* source;
    const char* target;
    std::string sourceBytes, targetBytes, merged;
  } kinds[] = {
      {"00FA0008.out", "00FA0008.cut", test::PacketOfSize(250, 8, 300),
       test::PacketOfSize(250, 8, 1000), ""},
      {"00FA0008.flo", "00FA0008.clo", "C:\\C\r\n", "A\r\nB\n", "A\r\nB\nC:\\C\r\n"},
  };
  Kind& packets = kinds[0];
  // Derived from the pair's own bytes: 998 from the target and 242 from the source.
  packets.merged = packets.targetBytes.substr(0, 998) + packets.sourceBytes.substr(58);
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      const char* path = c.side == kSource ? k.source : c.side == kTarget ? k.target : ".bsy";
      SCOPED_TRACE(std::string(path) + " op " + std::to_string(int(c.op)));
      // The flag case leaves a .bsy file behind. Unless it is removed here, the next kind would
      // find its node busy from the first case on.
      for (const std::string& name : dir.List("out")) std::remove(dir.Path("out/" + name).c_str());
      Put(k.target, k.targetBytes);
      Put(k.source, k.sourceBytes);
      Scan();
      const auto before = Snapshot();
      ui.boxes.clear();
      // The flag is taken twice: for the rename, and for the merge.
      fs.FailNth(c.op, path, c.side == kFlag ? 2 : 1);
      ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
      for (const Box& b : c.boxes) ui.ExpectBox(b.id);
      Run(IDM_CRASH, Entry(k.source));
      std::vector<Box> all = {kMergeQuestion};
      all.insert(all.end(), c.boxes.begin(), c.boxes.end());
      ExpectBoxes(all);
      auto after = Snapshot();
      if (c.side == kFlag) {
        // The merge is done; only the flag stayed, as the box said.
        EXPECT_EQ(after.erase("out/00fa0008.bsy"), 1u);
        EXPECT_EQ(after["out/" + std::string(k.target)], k.merged);
        auto done = before;
        done.erase("out/" + std::string(k.source));
        done["out/" + std::string(k.target)] = k.merged;
        EXPECT_EQ(after, done);
      } else {
        // The snapshot covers the whole directory, so this also catches a temporary file or a busy
        // flag left behind.
        EXPECT_EQ(after, before);
      }
      // Drops the fault and its count so that neither reaches into the next case.
      fs.Clear();
    }
  }
}

// Two faults in a row: the source cannot be erased after the merge, and the write that would
// restore the target fails as well. The target has changed by then, so the command asks for a
// rescan although it failed.
TEST_F(MergeTest, WhenEvenPuttingTheTargetBackFailsTheOperatorIsTold) {
  Put("00FA0008.cut", test::PacketOfSize(250, 8, 1000));
  Put("00FA0008.out", test::PacketOfSize(250, 8, 300));
  Scan();
  fs.FailOnce(FsOp::kRemove, "00FA0008.out");
  fs.FailNth(FsOp::kReplaceRename, "00FA0008.cut", 2);  // the second write: the undo
  ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
  ui.ExpectBox(MSG_ERASE_FAILED);
  ui.ExpectBox(MSG_MERGE_UNDO_FAILED);
  EXPECT_EQ(Run(IDM_CRASH, Entry("00FA0008.out")), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  ExpectBoxes({kMergeQuestion,
               {MSG_ERASE_FAILED, "Erase File Error", MB_OK | MB_ERROR},
               {MSG_MERGE_UNDO_FAILED, kMerge, MB_OK | MB_ERROR}});
  // 1240 bytes is the merged size, 998 + 242, so the failed undo left the complete joined packet
  // and not a half-written one.
  EXPECT_EQ(Get("00FA0008.cut").size(), 1240u);  // nothing is lost: both hold the source's mail
  EXPECT_TRUE(Has("00FA0008.out"));
}

}  // namespace
}  // namespace vnk
