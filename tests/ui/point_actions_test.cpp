// The actions on the entries of points: each changes exactly the file in
// the point's directory, under the point's busy flag there; the zone of a
// zone outbound's entries is the one compared; the files of the immediate
// flavor and the mailer's call locks.
#include <gtest/gtest.h>

#include <cstdio>

#include "ui/action_test.h"
#include "shell/commands.h"
#include "ui/files.h"
#include "ui/flavor.h"
#include "ui/poll.h"
#include "core/address.h"
#include "core/config_record.h"
#include "outbound/outbound_list.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Click;
using test::Type;

class PointActionsTest : public test::ActionTest {
 protected:
  // 250/8.2's files and the node's own packet of the same point name.
  void PutPoint() {
    Put("00FA0008.out", test::PacketBytes(250, 8));
    Put("00fa0008.pnt/00000002.out", test::PacketBytes(250, 8, std::string(100, 'm')));
    Put("00fa0008.pnt/00000002.flo", "A\n\nB\n");
    Put("00fa0008.pnt/00000003.cut", test::PacketBytes(250, 8));
  }
  Reaction ReAddress(OutboundEntry* e, const std::string& typed) {
    ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, typed), Click(DID_OK)});
    return Run(IDM_READDRESS, e);
  }
  OutboundEntry* PointEntry(uint16_t point, uint32_t type) {
    return FindEntry(program.outboundList, NetAddress{2, 250, 8, point}, type);
  }
};

TEST_F(PointActionsTest, AFlavorChangeRenamesInThePointDirectory) {
  PutPoint();
  Scan();
  auto before = Snapshot();
  EXPECT_EQ(Run(IDM_CRASH, PointEntry(2, TYPE_PACKET)), Reaction::Repaint());
  EXPECT_EQ(Run(IDM_HOLD, PointEntry(2, TYPE_ATTACH_LIST)), Reaction::Repaint());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.out", "00fa0008.pnt"}));
  EXPECT_EQ(dir.List("out/00fa0008.pnt"),
            (std::vector<std::string>{"00000002.cut", "00000002.hlo", "00000003.cut"}));
  // Exactly the two files changed: renamed, their bytes as they were.
  auto expected = before;
  expected["out/00fa0008.pnt/00000002.cut"] = expected.at("out/00fa0008.pnt/00000002.out");
  expected["out/00fa0008.pnt/00000002.hlo"] = expected.at("out/00fa0008.pnt/00000002.flo");
  expected.erase("out/00fa0008.pnt/00000002.out");
  expected.erase("out/00fa0008.pnt/00000002.flo");
  EXPECT_EQ(Snapshot(), expected);
  EXPECT_EQ(PointEntry(2, TYPE_PACKET)->typeWord, TYPE_PACKET | FlavorWord(FLAVOR_CRASH));

  // The point's busy flag in its directory stops it; the node's does not.
  Put("00FA0008.bsy", "1\n");
  EXPECT_EQ(Run(IDM_NORMAL, PointEntry(2, TYPE_PACKET)), Reaction::Repaint());
  Put("00fa0008.pnt/00000002.bsy", "1\n");
  ui.ExpectBox(MSG_NODE_BUSY);
  EXPECT_EQ(Run(IDM_CRASH, PointEntry(2, TYPE_PACKET)), Reaction::None());
  EXPECT_TRUE(Has("00fa0008.pnt/00000002.out"));
}

TEST_F(PointActionsTest, AMergeFindsItsTargetInThePointDirectoryOnly) {
  PutPoint();
  Put("00000003.out", "a stray of the outbound of the same name");
  Scan();
  // 250/8.3's crash packet given Normal: the name is free in its directory.
  EXPECT_EQ(Run(IDM_NORMAL, PointEntry(3, TYPE_PACKET)), Reaction::Repaint());
  EXPECT_EQ(dir.List("out/00fa0008.pnt"),
            (std::vector<std::string>{"00000002.flo", "00000002.out", "00000003.out"}));
  EXPECT_EQ(Get("00000003.out"), "a stray of the outbound of the same name");

  // Into the point's own packet: merged there, the node's untouched.
  Put("00fa0008.pnt/00000002.cut", test::PacketBytes(250, 8, std::string(40, 'n')));
  Scan();
  ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
  EXPECT_EQ(Run(IDM_NORMAL, Entry("00000002.cut")), Reaction::Rescan(NetAddress{2, 250, 8, 2}));
  EXPECT_FALSE(Has("00fa0008.pnt/00000002.cut"));
  EXPECT_EQ(Get("00fa0008.pnt/00000002.out").size(), test::PacketBytes(250, 8, std::string(100, 'm')).size() + 40);
  EXPECT_EQ(Get("00FA0008.out"), test::PacketBytes(250, 8));
}

TEST_F(PointActionsTest, EraseTakesTheFileOrTheLineInThePointDirectory) {
  PutPoint();
  Scan();
  program.config.options |= OPT_NO_CONFIRM;
  // The line "B": the blank line before it stays.
  OutboundEntry* b = Entry("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->address, (NetAddress{2, 250, 8, 2}));
  EXPECT_EQ(Run(IDM_ERASE, b), Reaction::Repaint());
  EXPECT_EQ(Get("00fa0008.pnt/00000002.flo"), "A\n\n");
  EXPECT_EQ(Run(IDM_ERASE, Entry("00000003.cut")), Reaction::Repaint());
  EXPECT_FALSE(Has("00fa0008.pnt/00000003.cut"));
  EXPECT_TRUE(Has("00FA0008.out"));
  EXPECT_TRUE(ui.boxes.empty());
  // No flag is left behind.
  EXPECT_EQ(dir.List("out/00fa0008.pnt"),
            (std::vector<std::string>{"00000002.flo", "00000002.out"}));
}

TEST_F(PointActionsTest, ReAddressMovesIntoAndOutOfPointDirectories) {
  PutPoint();
  Put("00FA000C.hut", test::PacketBytes(250, 12));
  Scan();
  // Out of the point directory to a node.
  EXPECT_EQ(ReAddress(PointEntry(3, TYPE_PACKET), "251/1"), Reaction::Repaint());
  EXPECT_TRUE(Has("00FB0001.cut"));
  EXPECT_FALSE(Has("00fa0008.pnt/00000003.cut"));
  EXPECT_EQ(Entry("00FB0001.cut")->pointDir, "");
  EXPECT_EQ(Entry("00FB0001.cut")->address, (NetAddress{2, 251, 1, 0}));
  // Into another point's directory, made for it; its list keeps its lines.
  EXPECT_EQ(ReAddress(Entry("00000002.flo"), "250/12.4"), Reaction::Repaint());
  EXPECT_EQ(dir.List("out/00fa000c.pnt"), std::vector<std::string>{"00000004.flo"});
  EXPECT_EQ(Get("00fa000c.pnt/00000004.flo"), "A\n\nB\n");
  EXPECT_EQ(Entry("A")->address, (NetAddress{2, 250, 12, 4}));
  // In place until the next rescan, its run's address worked out again.
  EXPECT_EQ(program.rows.RowOf(Entry("00000004.flo"))->Text(COLUMN_ADDRESS), "250/12.4");
  EXPECT_EQ(program.rows.RowOf(Entry("A"))->Text(COLUMN_ADDRESS), "");
  EXPECT_EQ(program.rows.RowOf(Entry("00000002.out"))->Text(COLUMN_ADDRESS), "250/8.2");
  // A node's file into a point directory that exists in upper case.
  dir.MakeDir("out/00FA000C.PNT");
  std::remove(dir.Path("out/00fa000c.pnt/00000004.flo").c_str());
  std::remove(dir.Path("out/00fa000c.pnt").c_str());
  Scan();
  EXPECT_EQ(ReAddress(Entry("00FA000C.hut"), "250/12.1"), Reaction::Repaint());
  EXPECT_EQ(dir.List("out/00FA000C.PNT"), std::vector<std::string>{"00000001.hut"});
  EXPECT_TRUE(ui.boxes.empty());
  // The rescan shows it as the point's.
  Scan();
  EXPECT_EQ(Entry("00000001.hut")->address, (NetAddress{2, 250, 12, 1}));
}

TEST_F(PointActionsTest, UnOrphanWritesThePointsAttachListOrPoll) {
  Put("00fa0008.pnt/00000002.su0", std::string(50, 'b'));
  Put("00fa0008.pnt/00000002.req", "FILES \r\n");
  Put("00FA0008.out", test::PacketBytes(250, 8));  // the node's: not the point's
  Scan();
  ui.QueueDialog(DLG_FLAVOR, {Click(IDC_FLAVOR_CRASH), Click(DID_OK)});
  EXPECT_EQ(Run(IDM_UNORPHAN, Entry("00000002.req")), Reaction::Rescan(NetAddress{2, 250, 8, 2}));
  EXPECT_EQ(Get("00fa0008.pnt/00000002.cut").size(), 60u);
  ui.QueueDialog(DLG_FLAVOR, {Click(DID_OK)});
  EXPECT_EQ(Run(IDM_UNORPHAN, Entry("00000002.su0")), Reaction::Rescan(NetAddress{2, 250, 8, 2}));
  EXPECT_EQ(Get("00fa0008.pnt/00000002.flo"), "#" + Out() + "/00fa0008.pnt/00000002.su0\r\n");
  EXPECT_TRUE(ui.boxes.empty());
  // Sent now: the line names it.
  ui.ExpectBox(MSG_NOT_ORPHAN);
  EXPECT_EQ(Run(IDM_UNORPHAN, Entry("00000002.su0")), Reaction::None());
}

TEST_F(PointActionsTest, TheEntriesOfAZoneOutboundCarryItsZone) {
  dir.Write("out.003/00640001.REQ", "FILES \r\n");
  dir.Write("out/00640001.out", test::PacketBytes(100, 1));  // zone 2's packet of 100/1
  SetConfigText(program.config.outboundDir, dir.Path("out.003"));
  ASSERT_TRUE(SetCurrentZone(program, dir.Path("out.003")));
  Scan();
  EXPECT_EQ(Entry("00640001.REQ")->address, (NetAddress{3, 100, 1, 0}));
  // The request of 3:100/1 is an orphan: zone 2's packet does not send it.
  ui.QueueDialog(DLG_FLAVOR, {Click(DID_OK)});
  EXPECT_EQ(Run(IDM_UNORPHAN, Entry("00640001.REQ")), Reaction::Rescan(NetAddress{3, 100, 1, 0}));
  EXPECT_EQ(dir.Read("out.003/00640001.out").size(), 60u);
  EXPECT_EQ(Entry("00640001.out")->address, (NetAddress{3, 100, 1, 0}));
  // A poll of 3:100/1 finds that packet listed.
  ui.ExpectBox(MSG_POLL_EXISTS);
  ui.QueueDialog(DLG_POLL, {Type(IDC_POLL_NODE, "3:100/1"), Click(DID_OK), Click(DID_CANCEL)});
  EXPECT_EQ(RunPollDialog(program, kClientWindow), Reaction::None());
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(PointActionsTest, ImmediateChangesToEveryFlavorAndTheMailersLockStops) {
  Put("00FA0008.iut", test::PacketBytes(250, 8));
  Put("00fa0008.pnt/00000002.ILO", "A\n");
  Scan();
  EXPECT_EQ(Run(IDM_DIRECT, Entry("00FA0008.iut")), Reaction::Repaint());
  EXPECT_EQ(Run(IDM_NORMAL, Entry("00000002.ILO")), Reaction::Repaint());
  EXPECT_TRUE(Has("00FA0008.dut"));
  EXPECT_TRUE(Has("00fa0008.pnt/00000002.flo"));
  EXPECT_TRUE(ui.boxes.empty());
  // A call in progress (.csy) makes the node busy; the lock itself can be
  // erased without its flag.
  Put("00FA0008.csy", "1\n");
  Scan();
  ui.ExpectBox(MSG_NODE_BUSY);
  EXPECT_EQ(Run(IDM_CRASH, Entry("00FA0008.dut")), Reaction::None());
  program.config.options |= OPT_NO_CONFIRM;
  EXPECT_EQ(Run(IDM_ERASE, Entry("00FA0008.csy")), Reaction::Repaint());
  EXPECT_FALSE(Has("00FA0008.csy"));
}

TEST_F(PointActionsTest, SendAndRequestForAPointWriteIntoItsDirectory) {
  dir.Write("f.zip", "x");
  ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/8.2"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_FILE, "^f.zip"), Click(IDC_FILES_ACCEPT_FILE),
                             Click(IDC_FILES_CRASH), Click(DID_OK)});
  ui.ExpectBox(MSG_MARKED_FOR_SEVERAL, MBID_YES);  // a point is a node of its own
  reaction = SendFiles(program, kContainerWindow);
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 2}));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_MARKED_FOR_SEVERAL});
  ui.boxes.clear();
  EXPECT_EQ(ui.Runs(DLG_FILES).back()->Control(IDC_FILES_NODE_LIST).items,
            (std::vector<std::string>{"2:250/8.2", "2:250/8"}));
  const std::string line = "^" + dir.Path("f.zip") + "\r\n";
  EXPECT_EQ(Get("00fa0008.pnt/00000002.clo"), line);
  EXPECT_EQ(Get("00FA0008.clo"), line);

  // A request: the point's request file and its poll, in its directory.
  ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/12.1"), Click(IDC_FILES_ACCEPT_NODE),
                             Type(IDC_FILES_FILE, "files"), Click(IDC_FILES_ACCEPT_FILE),
                             Click(DID_OK)});
  reaction = RequestFiles(program, kContainerWindow, false);
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 12, 1}));
  EXPECT_EQ(dir.List("out/00fa000c.pnt"),
            (std::vector<std::string>{"00000001.REQ", "00000001.out"}));
  EXPECT_EQ(Get("00fa000c.pnt/00000001.REQ"), "FILES\r\n");
  EXPECT_EQ(Get("00fa000c.pnt/00000001.out").size(), 60u);
  EXPECT_TRUE(ui.boxes.empty());
  // The rescan lists them as the point's.
  Scan();
  EXPECT_EQ(Entry("00000001.REQ")->address, (NetAddress{2, 250, 12, 1}));
  EXPECT_EQ(Entry("00000002.clo")->address, (NetAddress{2, 250, 8, 2}));
}

TEST_F(PointActionsTest, CleanUpsWorkInPointDirectoriesAndSpareSkippedLinesThatExist) {
  dir.Write("sent.zip", "x");
  Put("00fa0008.pnt/00000002.$$1", std::string("\x02\x00", 2));
  Put("00fa0008.pnt/00000002.flo",
      "~" + dir.Path("sent.zip") + "\n!" + dir.Path("gone.zip") + "\n\n");
  Put("00fa0008.pnt/00000003.flo", "");
  Put("00fa0008.pnt/stray.txt", "x");
  Scan();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  reaction = RunCommand(program, IDM_CLEAN_ALL);
  ASSERT_EQ(ui.boxes.size(), 2u);
  // The question names a point's files by their place in the outbound.
  EXPECT_EQ(ui.boxes[0].text,
            "ARE YOU SURE?\nThis deletes 3 files: 00fa0008.pnt/stray.txt, "
            "00fa0008.pnt/00000002.$$1, 00fa0008.pnt/00000003.flo.\nThis removes the line !" +
                dir.Path("gone.zip") + " from its attach list.");
  // The counter, the stray, the empty list and the missing line are gone;
  // the skipped line whose file exists and the blank line stay.
  EXPECT_EQ(dir.List("out/00fa0008.pnt"), std::vector<std::string>{"00000002.flo"});
  EXPECT_EQ(Get("00fa0008.pnt/00000002.flo"), "~" + dir.Path("sent.zip") + "\n\n");
}

}  // namespace
}  // namespace vnk
