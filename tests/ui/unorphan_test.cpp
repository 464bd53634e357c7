/*
 * Runs the un-orphan command on bundles and file requests that nothing sends yet, and checks the
 * attach list or poll it makes for them. Each test puts files into the outbound, scans so that the
 * list has entries, queues the answers to the flavor dialog and then runs the command on one
 * entry. Success asks for a rescan that names the node; refusals, cancels and failures must give
 * Reaction::None() and leave the outbound as the snapshot had it.
 */
#include "ui/unorphan.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/action_test.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::Call;
using test::Click;
using test::FsOp;

// Entries are looked up by name in the scanned list, so a file has to be put and scanned before a
// test can run the command on it.
class UnOrphanTest : public test::ActionTest {
 protected:
  // Un-orphans, choosing `flavorButton` in the flavor dialog (0: Cancel).
  Reaction UnOrphan(OutboundEntry* e, int flavorButton) {
    // 0 is no button of the dialog but this helper's sign for Cancel. The steps are queued before
    // Run(), as the dialog runs inside it.
    if (flavorButton == 0) {
      ui.QueueDialog(DLG_FLAVOR, {Click(DID_CANCEL)});
    } else {
      ui.QueueDialog(DLG_FLAVOR, {Click(flavorButton), Click(DID_OK)});
    }
    return Run(IDM_UNORPHAN, e);
  }
  // The full path, because that is how a bundle is written in an attach list and how its row there
  // is named.
  std::string Bundle() const { return Out() + "/0000FFFF.su0"; }
};

TEST_F(UnOrphanTest, ABundleGetsALineInANewListOfTheChosenFlavor) {
  // The name holds differences from the own address, net 0000 and node FFFF: 7 - 8 is -1, or
  // 0xFFFF in 16 bits. The list made for it is named after the address itself, 250 = 0x00FA and 8
  // = 0x0008.
  Put("0000FFFF.su0", std::string(500, 'b'));  // 250/8
  Scan();
  EXPECT_EQ(UnOrphan(Entry("0000FFFF.su0"), IDC_FLAVOR_CRASH),
            Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"0000FFFF.su0", "00FA0008.clo"}));
  EXPECT_EQ(Get("00FA0008.clo"), Bundle() + "\r\n");
  // The rescan shows the bundle sent by the list, with its size.
  auto rows = ui.list.Rows();
  // Three rows for two files: the list, the line inside it, and the bundle as a file of its own.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][COLUMN_NAME], "00FA0008.clo");
  EXPECT_EQ(rows[1][COLUMN_NAME], Bundle());
  EXPECT_EQ(rows[1][COLUMN_SIZE], "    500");
  EXPECT_EQ(ui.Runs(DLG_FLAVOR)[0]->owner, kContainerWindow);

  // Now something sends it.
  ui.ExpectBox(MSG_NOT_ORPHAN);
  // The entry is looked up again, because the rescan has filled the list anew. The line just
  // written now makes the bundle no orphan.
  EXPECT_EQ(Run(IDM_UNORPHAN, Entry("0000FFFF.su0")), Reaction::None());
  ExpectBoxes({{MSG_NOT_ORPHAN, "", MB_OK}});
}

TEST_F(UnOrphanTest, TheLineIsAppendedToTheListInWhateverCaseItExists) {
  Put("0000FFFF.su0", "b");
  Put("00fa0008.FLO", "C:\\OTHER.ZIP\r\n#C:\\LAST.TXT");  // no line end on its last line
  Scan();
  // Queued directly rather than through UnOrphan(), which would click a flavor and so hide which
  // one is preset.
  ui.QueueDialog(DLG_FLAVOR, {Call([](Dialog& d) { EXPECT_TRUE(d.GetCheck(IDC_FLAVOR_NORMAL)); }),
                              Click(DID_OK)});  // Normal, as it starts
  EXPECT_EQ(Run(IDM_UNORPHAN, Entry("0000FFFF.su0")), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"0000FFFF.su0", "00fa0008.FLO"}));
  // A line end goes in before the new line; without it, the last entry and the bundle's path would
  // run together into one name.
  EXPECT_EQ(Get("00fa0008.FLO"), "C:\\OTHER.ZIP\r\n#C:\\LAST.TXT\r\n" + Bundle() + "\r\n");
}

TEST_F(UnOrphanTest, ARequestGetsAPollOfTheChosenFlavor) {
  Put("00FA000C.REQ", "FILES \r\n");
  Scan();
  EXPECT_EQ(UnOrphan(Entry("00FA000C.REQ"), IDC_FLAVOR_HOLD),
            Reaction::Rescan(NetAddress{2, 250, 12, 0}));
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA000C.REQ", "00FA000C.hut"}));
  EXPECT_EQ(Get("00FA000C.hut").size(), 60u);
  EXPECT_EQ(Get("00FA000C.REQ"), "FILES \r\n");
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_TYPE], "Poll Hold");

  // A poll of that name that is on disk already will do.
  Put("00FA0014.REQ", "X \r\n");
  Scan();
  // Put after the scan, so the program's list does not know this poll. The command must find it on
  // disk, in its other case, and neither overwrite it nor add a second one.
  Put("00fa0014.DUT", "not listed yet");
  EXPECT_EQ(UnOrphan(Entry("00FA0014.REQ"), IDC_FLAVOR_DIRECT),
            Reaction::Rescan(NetAddress{2, 250, 20, 0}));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Get("00fa0014.DUT"), "not listed yet");
  EXPECT_FALSE(Has("00FA0014.dut"));
}

TEST_F(UnOrphanTest, WhatIsNoOrphanIsRefused) {
  Put("0000FFF3.su0", "");                         // 250/20, truncated
  Put("0000FFFF.su0", "b");                        // 250/8, named in its list
  Put("00FA0008.dlo", Bundle() + "\r\n");
  Put("00FA000C.REQ", "FILES \r\n");               // 250/12 has a hold packet
  Put("00FA000C.hut", test::PacketBytes(250, 12));
  Put("00FB0001.REQ", "FILES \r\n");               // 251/1 has an attach list
  Put("00FB0001.nfo", "");
  Scan();
  // The last entry, "FILES " with its blank, is a line inside a request and not a file; it is
  // refused like the packet and the attach list.
  struct Case {
    std::string entry;
    int message;
  } cases[] = {
      {"0000FFF3.su0", MSG_TRUNCATED_NOT_ORPHAN}, {"0000FFFF.su0", MSG_NOT_ORPHAN},
      {"00FA000C.REQ", MSG_NOT_ORPHAN},           {"00FB0001.REQ", MSG_NOT_ORPHAN},
      {"00FA000C.hut", MSG_UNORPHAN_INVALID},     {"00FA0008.dlo", MSG_UNORPHAN_INVALID},
      {"FILES ", MSG_UNORPHAN_INVALID},
  };
  const auto before = Snapshot();
  for (const Case& c : cases) {
    ui.boxes.clear();
    ui.ExpectBox(c.message);
    EXPECT_EQ(Run(IDM_UNORPHAN, Entry(c.entry)), Reaction::None()) << c.entry;
    ExpectBoxes({{c.message, "", MB_OK}});
  }
  // The refusals come before any question: no flavor dialog was opened in the seven rounds.
  EXPECT_TRUE(ui.Runs(DLG_FLAVOR).empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(UnOrphanTest, CancelBusyAndFailuresChangeNothing) {
  Put("0000FFFF.su0", "b");
  Put("00FA0008.hlo", "A\r\n");  // exists: the hold list is appended to
  Put("00FA000C.REQ", "FILES \r\n");
  Scan();
  const auto before = Snapshot();
  EXPECT_EQ(UnOrphan(Entry("0000FFFF.su0"), 0), Reaction::None());
  EXPECT_EQ(Snapshot(), before);

  // The operations follow from what exists. The .hlo is there, so it is read and replaced, while
  // .clo and .cut are new and are created. The last case fails the busy flag, which must leave no
  // poll behind.
  struct Case {
    std::string entry;
    int button;
    FsOp op;
    std::string path;
    int message;
  } cases[] = {
      {"0000FFFF.su0", IDC_FLAVOR_HOLD, FsOp::kOpenRead, ".hlo", MSG_OPEN_FAILED},
      {"0000FFFF.su0", IDC_FLAVOR_HOLD, FsOp::kRead, ".hlo", MSG_OPEN_FAILED},
      {"0000FFFF.su0", IDC_FLAVOR_HOLD, FsOp::kReplaceRename, ".hlo", MSG_WRITE_FAILED},
      {"0000FFFF.su0", IDC_FLAVOR_HOLD, FsOp::kReplaceWrite, ".hlo", MSG_WRITE_FAILED},
      {"0000FFFF.su0", IDC_FLAVOR_CRASH, FsOp::kCreateWrite, ".clo", MSG_WRITE_FAILED},
      {"00FA000C.REQ", IDC_FLAVOR_CRASH, FsOp::kCreateWrite, ".cut", MSG_POLL_CREATE_FAILED},
      {"00FA000C.REQ", IDC_FLAVOR_CRASH, FsOp::kCreateWhole, ".bsy", MSG_BUSY_FLAG_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(int(c.op)));
    ui.boxes.clear();
    fs.FailOnce(c.op, c.path);
    ui.ExpectBox(c.message);
    EXPECT_EQ(UnOrphan(Entry(c.entry), c.button), Reaction::None());
    ExpectBoxes({{c.message, "", MB_OK | MB_ERROR}});
    // Also shows that no busy flag or half-written file is left over from the failed attempt.
    EXPECT_EQ(Snapshot(), before);
    // Drops a failure that was not used up, so that it cannot strike in the next round.
    fs.Clear();
  }

  for (const char* flag : {"00FA0008.BSY", "00fa000c.Csy"}) {
    // Process 1 is running, so the flag counts as held and not as stale, and the answer is the
    // busy message.
    Put(flag, "1\n");
    const auto busy = Snapshot();
    ui.boxes.clear();
    ui.ExpectBox(MSG_NODE_BUSY);
    // Character 7 is the last digit of the node: '8' belongs to the bundle for 250/8, 'c' to the
    // request for 250/12. Each flag must block the entry of its own node.
    EXPECT_EQ(UnOrphan(Entry(flag[7] == '8' ? "0000FFFF.su0" : "00FA000C.REQ"), IDC_FLAVOR_HOLD),
              Reaction::None());
    ExpectBoxes({{MSG_NODE_BUSY, "", MB_OK | MB_ERROR}});
    EXPECT_EQ(Snapshot(), busy) << flag;
    // Removed so that the second round meets only its own flag.
    std::remove(dir.Path("out/" + std::string(flag)).c_str());
  }
}

}  // namespace
}  // namespace vnk
