#include "ui/readdress.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <tuple>

#include "ui/action_test.h"
#include "operations/packet_header.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::Call;
using test::Click;
using test::FsOp;
using test::Type;

constexpr const char* kError = "ReAddress Error";

class ReAddressTest : public test::ActionTest {
 protected:
  // Re-addresses with `typed` in the address dialog, then OK.
  Reaction ReAddress(OutboundEntry* e, const std::string& typed) {
    ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, typed), Click(DID_OK)});
    return Run(IDM_READDRESS, e);
  }
  size_t IndexOf(const OutboundEntry* e) const {
    size_t i = 0;
    for (const OutboundEntry* x = program.outboundList.front(); x != e; x = x->next) ++i;
    return i;
  }
};

TEST_F(ReAddressTest, APacketTakesTheNewNodesHexNameAndKeepsItsPlace) {
  Put("00FA0065.out", test::PacketBytes(250, 101));
  Put("00FA0066.hut", test::PacketBytes(250, 102));
  Scan();
  OutboundEntry* e = Entry("00FA0065.out");
  EXPECT_EQ(ReAddress(e, "2:250/7"), Reaction::Repaint());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0007.out", "00FA0066.hut"}));
  EXPECT_EQ(Get("00FA0007.out"), test::PacketBytes(250, 7));  // its header names the new node
  EXPECT_EQ(e->name, "00FA0007.out");
  EXPECT_EQ(e->address, (NetAddress{2, 250, 7, 0}));
  EXPECT_EQ(IndexOf(e), 0u);
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_ADDRESS], "250/7");
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], "00FA0007.out");
  EXPECT_TRUE(program.outboundList.CheckLinks());
  const test::DialogRun* run = ui.Runs(DLG_NETADDR)[0];
  EXPECT_EQ(run->owner, kContainerWindow);
  EXPECT_EQ(run->Control(IDC_ADDR_FIELD).limit, int(NETWORK_ADDRESS_TEXT_MAX));
}

TEST_F(ReAddressTest, ABundleIsNamedByTheWrappedDifferenceAfterTheWarning) {
  Put("0000FFFF.su0", std::string(100, 'a'));  // for 250/8: 250-250, 7-8
  Scan();
  ui.ExpectBox(MSG_READDRESS_UNSYNCH, MBID_CANCEL);
  EXPECT_EQ(Run(IDM_READDRESS, Entry("0000FFFF.su0")), Reaction::None());
  EXPECT_TRUE(Has("0000FFFF.su0"));
  EXPECT_TRUE(ui.Runs(DLG_NETADDR).empty());

  ui.boxes.clear();
  ui.ExpectBox(MSG_READDRESS_UNSYNCH, MBID_OK);
  EXPECT_EQ(ReAddress(Entry("0000FFFF.su0"), "251/1"), Reaction::Repaint());
  ExpectBoxes({{MSG_READDRESS_UNSYNCH, "ReAddress Warning", MB_OKCANCEL | MB_WARNING}});
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"FFFF0006.su0"});  // 250-251, 7-1
  EXPECT_EQ(Entry("FFFF0006.su0")->address, (NetAddress{2, 251, 1, 0}));
}

TEST_F(ReAddressTest, AnotherZonesAddressMovesTheFileIntoThatZonesOutbound) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA0009.flo", "A\r\n");
  Scan();
  EXPECT_EQ(ReAddress(Entry("00FA0008.out"), "3:100/1"), Reaction::Repaint());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0009.flo"});
  EXPECT_EQ(dir.List("out.003"), std::vector<std::string>{"00640001.out"});
  EXPECT_EQ(PacketDestination(dir.Read("out.003/00640001.out")), (NetAddress{3, 100, 1, 0}));
  ASSERT_EQ(ui.list.Count(), 2u);  // the list and its line: the packet left the outbound shown
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], "00FA0009.flo");

  // A zone whose outbound does not exist yet gets it, made with the
  // outbound's permissions; a point goes into its directory there.
  chmod(Out().c_str(), 02750);
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  EXPECT_EQ(ReAddress(Entry("00FA0009.flo"), "1:102/401.3"), Reaction::Repaint());
  EXPECT_EQ(dir.Read("out.001/00660191.pnt/00000003.flo"), "A\r\n");
  struct stat made;
  ASSERT_EQ(lstat(dir.Path("out.001").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 02750u);
  EXPECT_TRUE(dir.List("out").empty());
  EXPECT_EQ(ui.list.Count(), 0u);

  // The next scan of either zone shows them there.
  for (const auto& [zoneDir, name, address] :
       {std::tuple{"out.003", "00640001.out", NetAddress{3, 100, 1, 0}},
        std::tuple{"out.001", "00000003.flo", NetAddress{1, 102, 401, 3}}}) {
    OutboundList zone;
    ASSERT_EQ(ScanOutbound(ScanPlace{fs, dir.Path(zoneDir), program.config.ownAddress}, &zone),
              ScanStatus::kListed);
    ASSERT_NE(zone.front(), nullptr) << zoneDir;
    EXPECT_EQ(zone.front()->name, name);
    EXPECT_EQ(zone.front()->address, address);
  }
}

TEST_F(ReAddressTest, AListsLinesAndARequestsLinesTakeTheNewAddress) {
  Put("00FA0008.clo", "A\r\nB\r\n");
  Put("00FA000C.REQ", "FILES \r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  EXPECT_EQ(ReAddress(Entry("00FA0008.clo"), "251/1"), Reaction::Repaint());
  EXPECT_EQ(ReAddress(Entry("00FA000C.REQ"), "250/8"), Reaction::Repaint());
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.REQ", "00FA000C.out",
                                                       "00FB0001.clo"}));
  for (const char* name : {"00FB0001.clo", "A", "B"})
    EXPECT_EQ(Entry(name)->address, (NetAddress{2, 251, 1, 0})) << name;
  for (const char* name : {"00FA0008.REQ", "FILES "})
    EXPECT_EQ(Entry(name)->address, (NetAddress{2, 250, 8, 0})) << name;
  // Rows in their old places, the shown addresses worked out again.
  std::vector<std::string> shown;
  for (const auto& row : ui.list.Rows()) shown.push_back(row[COLUMN_ADDRESS]);
  EXPECT_EQ(shown, (std::vector<std::string>{"251/1", "", "", "250/12", "250/8", ""}));
}

TEST_F(ReAddressTest, OtherTypesAreRefused) {
  Put("00FA0008.bsy", "1\n");
  Put("00FA0008.flo", "A\r\n");
  Put("00FA0008.$$1", std::string("\x02\x00", 2));
  Put("README.txt", "x");
  Scan();
  for (const char* name : {"00FA0008.bsy", "A", "00FA0008.$$1", "README.txt"}) {
    ui.boxes.clear();
    ui.ExpectBox(MSG_CANT_READDRESS);
    EXPECT_EQ(Run(IDM_READDRESS, Entry(name)), Reaction::None()) << name;
    ExpectBoxes({{MSG_CANT_READDRESS, kError, MB_OK | MB_ERROR}});
  }
  EXPECT_TRUE(ui.Runs(DLG_NETADDR).empty());
}

TEST_F(ReAddressTest, TheDialogKeepsAskingUntilAnAddressPassesOrCancel) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  ui.ExpectBox(MSG_INVALID_NODE);
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_NO);
  ui.QueueDialog(DLG_NETADDR,
                 {Type(IDC_ADDR_FIELD, "250-9"), Click(DID_OK),
                  Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), IDC_ADDR_FIELD); }),
                  Type(IDC_ADDR_FIELD, "250/99"), Click(DID_OK),
                  Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), IDC_ADDR_FIELD); }),
                  Click(DID_CANCEL)});
  EXPECT_EQ(Run(IDM_READDRESS, Entry("00FA0008.out")), Reaction::None());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.out"});

  ui.boxes.clear();
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  EXPECT_EQ(ReAddress(Entry("00FA0008.out"), "250/99.3"), Reaction::Repaint());
  // A point's file goes into its point directory, made for it.
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00fa0063.pnt"});
  EXPECT_EQ(dir.List("out/00fa0063.pnt"), std::vector<std::string>{"00000003.out"});
  EXPECT_EQ(Entry("00000003.out")->address, (NetAddress{2, 250, 99, 3}));
  EXPECT_EQ(Entry("00000003.out")->pointDir, "00fa0063.pnt");
}

TEST_F(ReAddressTest, ANameThatExistsInAnyCaseIsOfferedTheMergeAndNeverReplaced) {
  const std::string source = test::PacketBytes(250, 12, test::PackedMessageBytes(250, 12, "s", "one"));
  const std::string target = test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "t", "two"));
  Put("00FA000C.out", source);
  Put("00fa0008.OUT", target);
  Put("00FA000C.REQ", "A\r\n");
  Put("00fa0008.req", "B\r\n");
  Scan();
  const auto before = Snapshot();
  const Box question{MSG_MERGE_INTO, "ReAddress Warning", MB_YESNO | MB_ICONQUESTION};
  ui.ExpectBox(MSG_MERGE_INTO, MBID_NO);
  EXPECT_EQ(ReAddress(Entry("00FA000C.out"), "250/8"), Reaction::None());
  ExpectBoxes({question});
  EXPECT_EQ(Snapshot(), before);

  // A request is not joined, and never replaced.
  ui.boxes.clear();
  ui.ExpectBox(MSG_RENAME_FAILED);
  EXPECT_EQ(ReAddress(Entry("00FA000C.REQ"), "250/8"), Reaction::None());
  ExpectBoxes({{MSG_RENAME_FAILED, kError, MB_OK | MB_ERROR}});
  EXPECT_EQ(Snapshot(), before);

  // A failed rename changes nothing.
  fs.FailOnce(FsOp::kRename, "00FA000C.out");
  ui.boxes.clear();
  ui.ExpectBox(MSG_RENAME_FAILED);
  EXPECT_EQ(ReAddress(Entry("00FA000C.out"), "251/1"), Reaction::None());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Entry("00FA000C.out")->address.node, 12);

  // Yes: joined into the packet that has the name, whose header stays.
  ui.boxes.clear();
  ui.ExpectBox(MSG_MERGE_INTO, MBID_YES);
  EXPECT_EQ(ReAddress(Entry("00FA000C.out"), "250/8"), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  ExpectBoxes({question});
  EXPECT_FALSE(Has("00FA000C.out"));
  EXPECT_EQ(Get("00fa0008.OUT"), target.substr(0, target.size() - 2) + source.substr(58));
  for (const auto& row : ui.list.Rows()) EXPECT_NE(row[COLUMN_NAME], "00FA000C.out");  // read again
  EXPECT_EQ(ui.list.Count(), 5u);
}

TEST_F(ReAddressTest, BothNodesFlagsAreTakenAndGivenBack) {
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  for (const char* flag : {"00FA000C.BSY", "00fb0001.csy"}) {  // the old node's, the new one's
    SCOPED_TRACE(flag);
    Put(flag, "1\n");
    const auto before = Snapshot();
    ui.boxes.clear();
    ui.ExpectBox(MSG_NODE_BUSY);
    EXPECT_EQ(ReAddress(Entry("00FA000C.out"), "251/1"), Reaction::None());
    ExpectBoxes({{MSG_NODE_BUSY, kError, MB_OK | MB_ERROR}});
    EXPECT_EQ(Snapshot(), before);
    std::remove(dir.Path("out/" + std::string(flag)).c_str());
  }
  ui.boxes.clear();
  EXPECT_EQ(ReAddress(Entry("00FA000C.out"), "251/1"), Reaction::Repaint());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FB0001.out"});
  // The second refusal had taken the old node's flag, and given it back;
  // then both flags, the journal of the change and the packet under its
  // new name with its new header.
  EXPECT_EQ(fs.Calls(FsOp::kCreateExclusive), 1 + 2 + 2);
}

}  // namespace
}  // namespace vnk
