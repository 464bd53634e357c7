/*
 * Changes the flavor of outbound entries through the menu commands and checks the renamed files,
 * the rows of the list and the error boxes. A test puts files into the outbound, calls Scan to
 * load them, and hands the entries found by name to Run. The difference between what the scan saw
 * and what is on disk now matters, so some tests add or remove files after Scan. Where a command
 * is refused, snapshots from before and after show that nothing changed.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/action_test.h"
#include "outbound/outbound_list.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::FsOp;

constexpr const char* kFlavor = "Flavor Change Error";

class FlavorTest : public test::ActionTest {};

TEST_F(FlavorTest, EveryFlavorRenamesToItsExtensionInPlace) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0008.flo", "A\r\nB\r\n");
  Put("00FA000C.bsy", "1\n");
  Scan();
  // The two pointers are used through all the renames below, so a flavor change has to alter the
  // entry in place and not replace it.
  OutboundEntry* packet = Entry("00FA0008.out");
  OutboundEntry* list = Entry("00FA0008.flo");
  struct Step {
    int command;
    const char* packetName;
    const char* packetType;
    const char* listName;
    const char* listType;
  } steps[] = {
      {IDM_CRASH, "00FA0008.cut", "Poll Crsh", "00FA0008.clo", "FiAt Crsh"},
      {IDM_DIRECT, "00FA0008.dut", "Poll Drec", "00FA0008.dlo", "FiAt Drec"},
      {IDM_HOLD, "00FA0008.hut", "Poll Hold", "00FA0008.hlo", "FiAt Hold"},
      {IDM_LEAVE, "00FA0008.not", "Poll Leav", "00FA0008.nfo", "FiAt Leav"},
      {IDM_IMMEDIATE, "00FA0008.iut", "Poll Immd", "00FA0008.ilo", "FiAt Immd"},
      {IDM_NORMAL, "00FA0008.out", "Poll Norm", "00FA0008.flo", "FiAt Norm"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.packetName);
    EXPECT_EQ(Run(s.command, packet), Reaction::Repaint());
    EXPECT_EQ(Run(s.command, list), Reaction::Repaint());
    EXPECT_EQ(dir.List("out"), (std::vector<std::string>{s.listName, s.packetName, "00FA000C.bsy"}));
    EXPECT_EQ(Get(s.packetName), test::PacketBytes(250, 8));
    EXPECT_EQ(Get(s.listName), "A\r\nB\r\n");
    // The rows show the new names and types; the list's lines stay beneath it.
    auto rows = ui.list.Rows();
    // Five rows: the list, its lines A and B, the packet at index 3, and the busy flag of node 12.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][COLUMN_TYPE], s.listType);
    EXPECT_EQ(rows[3][COLUMN_TYPE], s.packetType);
    EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], s.listName);
    EXPECT_EQ(ui.list.Rows()[1][COLUMN_NAME], "A");
    EXPECT_EQ(ui.list.Rows()[3][COLUMN_NAME], s.packetName);
    EXPECT_EQ(FlavorOf(packet->typeWord), FlavorOf(list->typeWord));
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(program.outboundList.CheckLinks());
  // The search by address must return the same object, so the links of the list survived six
  // renames.
  EXPECT_EQ(FindEntryExact(program.outboundList, 2, 250, 8, TYPE_PACKET), packet);

  ui.ExpectBox(MSG_SAME_FLAVOR);
  // The last row of the table left the packet normal, so asking for normal again is an error and
  // causes no repaint.
  EXPECT_EQ(Run(IDM_NORMAL, packet), Reaction::None());
  ExpectBoxes({{MSG_SAME_FLAVOR, kFlavor, MB_OK | MB_ERROR}});
}

TEST_F(FlavorTest, AnUpperCaseExtensionEndsInTheLowerCaseOneOfTheNewFlavor) {
  Put("00FA0008.OUT", test::PacketBytes(250, 8));
  Scan();
  ui.ExpectBox(MSG_SAME_FLAVOR);
  // ".OUT" already counts as normal whatever its letter case, so this command is refused and does
  // not rename the file to lower case.
  EXPECT_EQ(Run(IDM_NORMAL, Entry("00FA0008.OUT")), Reaction::None());
  EXPECT_EQ(Run(IDM_HOLD, Entry("00FA0008.OUT")), Reaction::Repaint());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.hut"});
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_TYPE], "Poll Hold");
}

// Flags, requests, other files and the lines beneath a list or request have no flavor. They all
// get the same box, and the outbound stays untouched.
TEST_F(FlavorTest, WhatHasNoFlavorIsRefused) {
  Put("00FA0008.bsy", "1\n");
  Put("00FA0008.REQ", "FILES \r\n");
  Put("0000FFFF.su0", "b");
  Put("00FA0008.flo", "A\r\n");
  // The length is given because the string contains a zero byte, where a plain literal would end.
  Put("00FA0008.$$1", std::string("\x01\x00", 2));
  Put("TK000001.TIC", "x");
  Scan();
  const auto before = Snapshot();
  for (const char* name : {"00FA0008.bsy", "00FA0008.REQ", "0000FFFF.su0", "A", "FILES ",
                           "00FA0008.$$1", "TK000001.TIC"}) {
    ui.boxes.clear();
    ui.ExpectBox(MSG_NOT_BUNDLE_OR_LIST);
    EXPECT_EQ(Run(IDM_CRASH, Entry(name)), Reaction::None()) << name;
    ExpectBoxes({{MSG_NOT_BUNDLE_OR_LIST, kFlavor, MB_OK | MB_ERROR}});
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FlavorTest, ARenameThatFailsWithoutAListedTargetSays4016) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  // The target is created after the scan, so it is on disk but not in the list, and its other
  // letter case must still block the rename.
  Put("00fa0008.CUT", "appeared since the scan");
  const auto before = Snapshot();
  ui.ExpectBox(MSG_RENAME_BUNDLE_FAILED);
  EXPECT_EQ(Run(IDM_CRASH, Entry("00FA0008.out")), Reaction::None());
  ExpectBoxes({{MSG_RENAME_BUNDLE_FAILED, kFlavor, MB_OK | MB_ERROR}});
  EXPECT_EQ(Snapshot(), before);

  // Listed, but the rename failed for another reason: no merge is offered.
  Scan();
  std::remove(dir.Path("out/00fa0008.CUT").c_str());
  Put("00FA0008.hut", test::PacketBytes(250, 8));
  Scan();
  // The normal name is taken by a listed entry, which is the state in which a merge could be
  // offered. The forced error makes the rename fail for another reason, and both files must stay.
  fs.FailOnce(FsOp::kRename, "00FA0008.hut");
  ui.boxes.clear();
  ui.ExpectBox(MSG_RENAME_BUNDLE_FAILED);
  EXPECT_EQ(Run(IDM_NORMAL, Entry("00FA0008.hut")), Reaction::None());
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.hut", "00FA0008.out"}));
}

TEST_F(FlavorTest, ABusyNodeIsNotRenamed) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  // The flag is in another letter case than the packet and has to be recognised as belonging to
  // the same node.
  Put("00fa0008.CSY", "");
  Scan();
  const auto before = Snapshot();
  ui.ExpectBox(MSG_NODE_BUSY);
  EXPECT_EQ(Run(IDM_CRASH, Entry("00FA0008.out")), Reaction::None());
  ExpectBoxes({{MSG_NODE_BUSY, kFlavor, MB_OK | MB_ERROR}});
  EXPECT_EQ(Snapshot(), before);
  // The entry in memory must keep its name too, or it would no longer match the file on disk.
  EXPECT_EQ(Entry("00FA0008.out")->name, "00FA0008.out");
}

TEST_F(FlavorTest, OtherCommandsAndNoEntryDoNothing) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  EXPECT_EQ(RunEntryCommand(program, IDM_RESCAN, Entry("00FA0008.out")), Reaction::None());
  // The command is a valid flavor change, so it is the null entry alone that makes it do nothing.
  EXPECT_EQ(RunEntryCommand(program, IDM_CRASH, nullptr), Reaction::None());
  EXPECT_TRUE(Has("00FA0008.out"));
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace vnk
