#include "operations/poll.h"
#include "ui/poll.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "ui/action_test.h"
#include "operations/packet_header.h"
#include "ui/readdress.h"
#include "ui/unorphan.h"
#include "ui/help.h"
#include "ui/run_dialog.h"
#include "platform/byte_order.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::Call;
using test::Click;
using test::Type;

// Local time for one test: the zone "XST-2" is two hours ahead of UTC.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

class PollTest : public test::ActionTest {
 protected:
  // Runs the poll dialog with these steps; its reaction is carried out.
  int Poll(std::vector<test::Step> steps) {
    ui.QueueDialog(DLG_POLL, std::move(steps));
    reaction = RunPollDialog(program, kClientWindow);
    CarryOut(program, reaction);
    return ui.dialogs.back().result;
  }
  uint16_t Word(const std::string& bytes, size_t at) const {
    return GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
  }
};

TEST_F(PollTest, ThePacketHoldsEveryHeaderFieldAtTheLocalTime) {
  ScopedTimeZone tz("XST-2");
  clock.now = 1767614589;  // 2026-01-05 12:03:09 UTC, 14:03:09 local
  EXPECT_EQ(WritePollPacket(fs, clock, {2, 250, 7, 5}, TYPE_PACKET | FlavorWord(FLAVOR_CRASH),
                            {3, 0x1234, 0xabcd, 9}, Out()),
            PollResult::kWritten);
  // A point's poll is named by the point (the caller gives its directory);
  // the header names the node.
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00000009.cut"});
  std::string p = Get("00000009.cut");
  ASSERT_EQ(p.size(), PKT_POLL_SIZE);
  struct Field {
    size_t offset;
    uint16_t value;
  } fields[] = {{PKT_ORIG_NODE, 7},     {PKT_DEST_NODE, 0xabcd}, {PKT_YEAR, 2026},
                {PKT_MONTH, 0},         {PKT_DAY, 5},            {PKT_HOUR, 14},
                {PKT_MINUTE, 3},        {PKT_SECOND, 9},         {PKT_BAUD, 0},
                {PKT_TYPE, 2},          {PKT_ORIG_NET, 250},     {PKT_DEST_NET, 0x1234},
                {PKT_ORIG_ZONE, 2},     {PKT_DEST_ZONE, 3},      {PKT_HEADER_SIZE, 0}};
  for (const Field& f : fields) EXPECT_EQ(Word(p, f.offset), f.value) << f.offset;
  EXPECT_EQ(uint8_t(p[PKT_PRODUCT_CODE]), 0xFF);
  EXPECT_EQ(p[PKT_SERIAL], 0);
  EXPECT_EQ(p.substr(PKT_PASSWORD, PKT_PASSWORD_SIZE), std::string(8, '\0'));
  EXPECT_EQ(p.substr(PKT_FILL, PKT_FILL_SIZE), std::string(20, '\0'));
  // The exact bytes, once, for the fields' order.
  EXPECT_EQ(p.substr(0, 26), test::Bytes({7, 0, 0xcd, 0xab, 0xea, 0x07, 0, 0, 5, 0, 14, 0, 3, 0,
                                          9, 0, 0, 0, 2, 0, 250, 0, 0x34, 0x12, 0xff, 0}));
}

TEST_F(PollTest, APollNeverReplacesAPacketInAnyLetterCase) {
  Put("00fa0008.OUT", "mail");
  FsStatus st;
  EXPECT_EQ(WritePollPacket(fs, clock, program.config.ownAddress, TYPE_PACKET, {2, 250, 8, 0},
                            Out(), &st),
            PollResult::kExists);
  EXPECT_EQ(st.code(), FsCode::kExists);
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00fa0008.OUT"});
  EXPECT_EQ(Get("00fa0008.OUT"), "mail");
  // A directory of that name is no poll: the poll could not be written.
  dir.MakeDir("out/00FA0009.out");
  EXPECT_EQ(WritePollPacket(fs, clock, program.config.ownAddress, TYPE_PACKET, {2, 250, 9, 0},
                            Out(), &st),
            PollResult::kFailed);
  EXPECT_EQ(st.code(), FsCode::kNotRegularFile);
  std::filesystem::remove(dir.Path("out/00FA0009.out"));
  // A word that is no packet of a flavor writes nothing.
  EXPECT_EQ(WritePollPacket(fs, clock, program.config.ownAddress, TYPE_ATTACH_LIST,
                            {2, 250, 9, 0}, Out()),
            PollResult::kFailed);
  EXPECT_EQ(dir.List("out").size(), 1u);
}

TEST_F(PollTest, TheDialogWritesThePollOfTheChosenFlavorAndRescansAtTheNode) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  EXPECT_EQ(Poll({Call([](Dialog& d) {
                    EXPECT_TRUE(d.GetCheck(IDC_POLL_NORMAL));
                    EXPECT_EQ(d.FocusId(), IDC_POLL_NODE);
                  }),
                  Type(IDC_POLL_NODE, "250/8"), Click(IDC_POLL_CRASH), Click(DID_OK)}),
            DID_OK);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.cut", "00FA0008.out"}));
  std::string p = Get("00FA0008.cut");
  ASSERT_EQ(p.size(), 60u);
  EXPECT_EQ(Word(p, PKT_DEST_NODE), 8);
  EXPECT_EQ(Word(p, PKT_DEST_ZONE), 2);
  auto rows = ui.list.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][COLUMN_TYPE], "Poll Crsh");
  EXPECT_EQ(rows[1][COLUMN_SIZE], "     60");
  EXPECT_EQ(rows[1][COLUMN_NAME], "00FA0008.cut");
  EXPECT_EQ(ui.list.picked, ui.list.At(0));

  // A point's immediate poll: in its point directory, made for it, under
  // the point's flag there; the node's packets are not the point's.
  EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "250/8.1"), Click(IDC_POLL_IMMEDIATE), Click(DID_OK)}),
            DID_OK);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 1}));
  EXPECT_EQ(dir.List("out/00fa0008.pnt"), std::vector<std::string>{"00000001.iut"});
  p = Get("00fa0008.pnt/00000001.iut");
  ASSERT_EQ(p.size(), 60u);
  EXPECT_EQ(Word(p, PKT_DEST_NET), 250);  // the header names the node
  EXPECT_EQ(Word(p, PKT_DEST_NODE), 8);
  rows = ui.list.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][COLUMN_ADDRESS], "250/8.1");
  EXPECT_EQ(rows[2][COLUMN_NAME], "00000001.iut");
  EXPECT_EQ(rows[2][COLUMN_TYPE], "Poll Immd");
  EXPECT_EQ(ui.list.picked, ui.list.At(2));
  // Again: that point's immediate packet is listed now.
  ui.ExpectBox(MSG_POLL_EXISTS);
  Poll({Type(IDC_POLL_NODE, "250/8.1"), Click(IDC_POLL_IMMEDIATE), Click(DID_OK),
        Click(DID_CANCEL)});
  // The point is busy: its flag in its directory.
  ui.boxes.clear();
  Put("00fa0008.pnt/00000002.bsy", "1\n");
  ui.ExpectBox(MSG_NODE_BUSY);
  Poll({Type(IDC_POLL_NODE, "250/8.2"), Click(DID_OK), Click(DID_CANCEL)});
  EXPECT_FALSE(Has("00fa0008.pnt/00000002.out"));
  EXPECT_EQ(ui.Runs(DLG_POLL)[0]->owner, kClientWindow);
  EXPECT_EQ(ui.Runs(DLG_POLL)[0]->Control(IDC_POLL_NODE).limit, int(NETWORK_ADDRESS_TEXT_MAX));
}

TEST_F(PollTest, EachRefusalKeepsTheDialogOpen) {
  Put("00FA0008.cut", test::PacketBytes(250, 8));  // listed: a crash packet of 250/8
  Put("00fa000c.out", test::PacketBytes(250, 12));
  Scan();
  ui.list.picked = nullptr;
  dir.Write("out/00fa0014.hut", "appeared since the scan");
  struct Case {
    std::string node;
    int flavorButton;
    std::vector<std::pair<int, int>> boxes;  // id, answer
    uint32_t style;
    int focus = IDC_POLL_NODE;
  } cases[] = {
      {"", IDC_POLL_NORMAL, {}, 0, DID_OK},  // nothing at all happens
      {"250-8", IDC_POLL_NORMAL, {{MSG_INVALID_NODE, MBID_OK}}, MB_OK | MB_ERROR},
      {"250/99", IDC_POLL_NORMAL, {{MSG_NODE_NOT_FOUND_KEEP, MBID_NO}}, MB_YESNO | MB_ICONQUESTION},
      // Normal: any packet of the node counts; another flavor only its own.
      {"250/8", IDC_POLL_NORMAL, {{MSG_POLL_EXISTS, MBID_OK}}, MB_OK | MB_INFORMATION},
      {"250/8", IDC_POLL_CRASH, {{MSG_POLL_EXISTS, MBID_OK}}, MB_OK | MB_INFORMATION},
      {"2:250/12", IDC_POLL_NORMAL, {{MSG_POLL_EXISTS, MBID_OK}}, MB_OK | MB_INFORMATION},
      // Not listed, but on disk in another letter case.
      {"250/20", IDC_POLL_HOLD, {{MSG_NODE_NOT_FOUND_KEEP, MBID_YES}, {MSG_POLL_EXISTS, MBID_OK}},
       MB_OK | MB_INFORMATION},
  };
  auto before = Snapshot();
  for (const Case& c : cases) {
    ui.boxes.clear();
    for (auto [id, answer] : c.boxes) ui.ExpectBox(id, answer);
    EXPECT_EQ(Poll({Type(IDC_POLL_NODE, c.node), Click(c.flavorButton), Click(DID_OK),
                    Call([&](Dialog& d) { EXPECT_EQ(d.FocusId(), c.focus) << c.node; }),
                    Click(DID_CANCEL)}),
              DID_CANCEL)
        << c.node;
    ASSERT_EQ(ui.boxes.size(), c.boxes.size()) << c.node;
    if (!c.boxes.empty()) {
      EXPECT_EQ(ui.boxes.back().style, c.style) << c.node;
      EXPECT_EQ(ui.boxes.back().title, "YO! Vornak sez...") << c.node;
    }
    EXPECT_EQ(reaction, Reaction::None()) << c.node;
    EXPECT_EQ(Snapshot(), before) << c.node;
  }
}

TEST_F(PollTest, ANodeOfAnotherZoneIsPolledInItsOwnOutbound) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "3:100/1"), Click(IDC_POLL_LEAVE), Click(DID_OK)}), DID_OK);
  EXPECT_EQ(dir.List("out.003"), std::vector<std::string>{"00640001.not"});
  EXPECT_EQ(Word(dir.Read("out.003/00640001.not"), PKT_DEST_ZONE), 3);
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.out"});
  // The first poll of a zone whose outbound does not exist yet makes it.
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "4:1/1"), Click(DID_OK)}), DID_OK);
  EXPECT_EQ(dir.List("out.004"), std::vector<std::string>{"00010001.out"});
  EXPECT_EQ(Word(dir.Read("out.004/00010001.out"), PKT_DEST_ZONE), 4);
}

TEST_F(PollTest, ABusyNodeIsRefusedAndAFailedWriteIsReported) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  auto before = Snapshot();
  for (const char* flag : {"00FA000C.BSY", "00fa000c.csy"}) {
    Put(flag, "1\n");
    before = Snapshot();
    ui.boxes.clear();
    ui.ExpectBox(MSG_NODE_BUSY);
    EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "250/12"), Click(DID_OK), Click(DID_CANCEL)}), DID_CANCEL);
    ExpectBoxes({{MSG_NODE_BUSY, "", MB_OK | MB_ERROR}});
    EXPECT_EQ(Snapshot(), before) << flag;
    std::remove(dir.Path("out/" + std::string(flag)).c_str());
  }
  before = Snapshot();
  for (test::FsOp op :
       {test::FsOp::kCreateExclusive, test::FsOp::kCreateWrite, test::FsOp::kCreateSync}) {
    fs.FailOnce(op, "000C.out");
    ui.boxes.clear();
    ui.ExpectBox(MSG_POLL_CREATE_FAILED);
    EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "250/12"), Click(DID_OK), Click(DID_CANCEL)}), DID_CANCEL);
    ExpectBoxes({{MSG_POLL_CREATE_FAILED, "", MB_OK | MB_ERROR}});
    EXPECT_EQ(Snapshot(), before) << int(op);  // no flag, no half a poll
  }
  // The flag cannot be created, or not removed.
  fs.FailOnce(test::FsOp::kCreateExclusive, ".bsy");
  ui.boxes.clear();
  ui.ExpectBox(MSG_BUSY_FLAG_FAILED);
  EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "250/12"), Click(DID_OK), Click(DID_CANCEL)}), DID_CANCEL);
  EXPECT_EQ(Snapshot(), before);
  fs.FailOnce(test::FsOp::kRemove, ".bsy");
  ui.boxes.clear();
  ui.ExpectBox(MSG_BUSY_FLAG_LEFT);
  EXPECT_EQ(Poll({Type(IDC_POLL_NODE, "250/12"), Click(DID_OK)}), DID_OK);
  ExpectBoxes({{MSG_BUSY_FLAG_LEFT, "", MB_OK | MB_ERROR}});
  EXPECT_TRUE(Has("00FA000C.out"));
  EXPECT_TRUE(Has("00fa000c.bsy"));  // left, and said so
}

// The three dialogs of the actions route F1 and their Help buttons.
TEST_F(PollTest, F1InTheActionDialogsShowsTheirPanels) {
  dir.Write("VNK.HLP", ".panel 7010 x\n");
  InitHelp(program);
  ASSERT_TRUE(program.help.helpEnabled);
  using test::Help;
  const HelpRequest k = HelpRequest::kPanel;
  using P = std::pair<HelpRequest, int>;

  EXPECT_EQ(Poll({Help(IDC_POLL_NODE), Help(IDC_POLL_NORMAL), Help(IDC_POLL_CRASH),
                  Help(IDC_POLL_DIRECT), Help(IDC_POLL_HOLD), Help(IDC_POLL_LEAVE),
                  Help(IDC_POLL_IMMEDIATE), Click(9999), Click(DID_CANCEL)}),
            DID_CANCEL);
  EXPECT_EQ(ui.helpShown, (std::vector<P>{{k, 7020}, {k, 7030}, {k, 7040}, {k, 7050}, {k, 7060},
                                          {k, 7070}, {k, 12520}, {k, 7010}}));

  ui.helpShown.clear();
  NetAddress address{2, 250, 8, 0};
  DialogNetAddr netAddr(program, &address);
  ui.QueueDialog(DLG_NETADDR, {Help(IDC_ADDR_FIELD), Click(DID_CANCEL)});
  EXPECT_EQ(RunDialog(program, kContainerWindow, DLG_NETADDR, netAddr), DID_CANCEL);
  EXPECT_EQ(ui.helpShown, (std::vector<P>{{k, 4020}}));

  ui.helpShown.clear();
  uint32_t word = 0;
  DialogFlavor flavor(program, &word);
  ui.QueueDialog(DLG_FLAVOR, {Help(IDC_FLAVOR_NORMAL), Help(IDC_FLAVOR_CRASH),
                              Help(IDC_FLAVOR_DIRECT), Help(IDC_FLAVOR_HOLD),
                              Help(IDC_FLAVOR_LEAVE), Help(IDC_FLAVOR_IMMEDIATE), Click(9999),
                              Click(DID_CANCEL)});
  EXPECT_EQ(RunDialog(program, kContainerWindow, DLG_FLAVOR, flavor), DID_CANCEL);
  EXPECT_EQ(ui.helpShown, (std::vector<P>{{k, 9020}, {k, 9030}, {k, 9040}, {k, 9050}, {k, 9060},
                                          {k, 12530}, {k, 9010}}));
  EXPECT_EQ(word, 0u);
  EXPECT_TRUE(ui.boxes.empty());
  DestroyHelp(program);
}

}  // namespace
}  // namespace vnk
