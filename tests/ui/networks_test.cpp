// A system in three networks laid out as binkd lays them out: fidonet (the
// configuration's, 2:250/7) with its main outbound "out" for zone 2 and
// zones 1 and 3 beside it, fsxnet (21:1/7) in "fsxnet", and testnet
// (2:9/9) in "testnet", which shares zone 2's number with fidonet.  Each
// file shows in its network and zone; every poll, send and request goes
// where binkd reads it; every action works inside its entry's network.
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/network.h"
#include "nodelist/nodelist_writer.h"
#include "operations/packet_header.h"
#include "platform/byte_order.h"
#include "program/networks.h"
#include "resources/vnk_rc.h"
#include "shell/commands.h"
#include "ui/action_test.h"
#include "ui/compile_dialog.h"
#include "ui/files.h"
#include "ui/node_list_dialog.h"
#include "ui/operator_questions.h"
#include "ui/poll.h"
#include "ui/zone_dialog.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Select;
using test::Type;

class NetworksTest : public test::ActionTest {
 protected:
  NetworksTest() {
    dir.MakeDir("out.001");
    dir.MakeDir("fsxnet");
    dir.MakeDir("testnet");
    dir.MakeDir("nlfsx");
    std::vector<test::NodelistEntry> fsxNodes = {test::Node(21, 1, 100, "Fsx Hub"),
                                                 test::Node(21, 1, 200, "Fsx Node")};
    EXPECT_TRUE(test::WriteNodelist(dir.Path("nlfsx"), fsxNodes));
    Network& fido = program.networks.networks[0];
    fido.name = "fidonet";
    fido.aliases = {"fido"};
    fido.defaultZone = 2;
    Network fsx;
    fsx.name = "fsxnet";
    fsx.addresses = {{21, 1, 7, 0}};
    fsx.outboundDir = dir.Path("fsxnet");
    fsx.defaultZone = 21;
    fsx.nodelistDir = dir.Path("nlfsx");
    Network test;
    test.name = "testnet";
    test.addresses = {{2, 9, 9, 0}};
    test.outboundDir = dir.Path("testnet");
    test.defaultZone = 2;
    program.networks.networks.push_back(fsx);
    program.networks.networks.push_back(test);
    program.networks.stored = true;
  }
  void Show(size_t network, const std::string& zoneDir) {
    ShowZoneOutbound(program, network, zoneDir);
    CarryOut(program, Reaction::Rescan().Retitled());
  }
  // The rows as "address|type|name".
  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    for (const auto& r : ui.list.Rows())
      rows.push_back(r[COLUMN_ADDRESS] + "|" + r[COLUMN_TYPE] + "|" + r[COLUMN_NAME]);
    return rows;
  }
  // Zone, net and node of a packet header's origin and destination.
  static std::string Header(const std::string& packet) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(packet.data());
    if (packet.size() < 58) return "short";
    return std::to_string(GetU16(h + PKT_ORIG_ZONE)) + ":" +
           std::to_string(GetU16(h + PKT_ORIG_NET)) + "/" +
           std::to_string(GetU16(h + PKT_ORIG_NODE)) + " -> " +
           std::to_string(GetU16(h + PKT_DEST_ZONE)) + ":" +
           std::to_string(GetU16(h + PKT_DEST_NET)) + "/" +
           std::to_string(GetU16(h + PKT_DEST_NODE));
  }
  void Poll(const std::string& node, std::vector<test::Step> before = {}) {
    std::vector<test::Step> steps = {Type(IDC_POLL_NODE, node), Click(IDC_POLL_CRASH)};
    steps.insert(steps.end(), before.begin(), before.end());
    steps.push_back(Click(DID_OK));
    ui.QueueDialog(DLG_POLL, steps);
    CarryOut(program, RunPollDialog(program, kClientWindow));
  }
};

TEST_F(NetworksTest, EveryFileShowsInItsNetworkAndZone) {
  dir.Write("out/00FA0008.out", test::PacketBytes(250, 8));
  dir.Write("out.001/00660191.pnt/00000001.out", test::PacketBytes(102, 401));
  dir.Write("fsxnet/000100C8.cut", test::PacketBytes(1, 200));
  dir.Write("fsxnet.016/00010005.flo", "");
  dir.Write("testnet/00FA0008.hut", test::PacketBytes(250, 8));
  ASSERT_TRUE(SaveSettings(program));
  Scan();

  // Every network's zones on disk, each network's main outbound first.
  ui.QueueDialog(DLG_ZONE, {Call([&](Dialog& d) {
                              std::vector<std::string> lines;
                              for (int i = 0; i < d.ListCount(IDC_ZONE_LIST); ++i)
                                lines.push_back(d.ListItemText(IDC_ZONE_LIST, i));
                              EXPECT_EQ(lines, (std::vector<std::string>{
                                                   "fidonet 2          " + dir.Path("out"),
                                                   "fidonet 1          " + dir.Path("out.001"),
                                                   "fidonet 3          " + dir.Path("out.003"),
                                                   "fsxnet 21          " + dir.Path("fsxnet"),
                                                   "fsxnet 22          " + dir.Path("fsxnet.016"),
                                                   "testnet 2          " + dir.Path("testnet"),
                                               }));
                            }),
                            Select(IDC_ZONE_LIST, {3}), Click(DID_OK)});
  CarryOut(program, RunZoneDialog(program, kContainerWindow));
  EXPECT_EQ(program.networks.current, 1u);
  EXPECT_EQ(program.currentZone, 21);
  EXPECT_EQ(ui.list.title,
            "Local Address: 21:1/7@fsxnet\nOutbound Zone: fsxnet 21  Dir: " + dir.Path("fsxnet"));
  EXPECT_EQ(ui.frameTitle, "Vornak 1.0.0 - fsxnet 21");
  EXPECT_EQ(Shown(), std::vector<std::string>{"1/200|Poll Crsh|000100C8.cut"});
  EXPECT_EQ(Entry("000100C8.cut")->address, (NetAddress{21, 1, 200, 0}));
  // Saved: the networks entry names the network shown; the record keeps
  // the first network's outbound for an older reader.
  EXPECT_EQ(LoadNetworks(profile).current, 1u);
  ConfigRecord stored;
  ASSERT_TRUE(LoadConfig(profile, &stored));
  EXPECT_EQ(ConfigText(stored.outboundDir), dir.Path("out"));

  Show(2, dir.Path("testnet"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"250/8|Poll Hold|00FA0008.hut"});
  EXPECT_EQ(Entry("00FA0008.hut")->address, (NetAddress{2, 250, 8, 0}));
  EXPECT_EQ(ui.list.title,
            "Local Address: 2:9/9@testnet\nOutbound Zone: testnet 2  Dir: " + dir.Path("testnet"));

  Show(1, dir.Path("fsxnet.016"));
  EXPECT_EQ(program.currentZone, 22);
  EXPECT_EQ(Entry("00010005.flo")->address, (NetAddress{22, 1, 5, 0}));

  Show(0, dir.Path("out.001"));
  EXPECT_EQ(program.currentZone, 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"102/401.1|Poll Norm|00000001.out"});
  EXPECT_EQ(ui.list.title, "Local Address: 2:250/7@fidonet\nOutbound Zone: fidonet 1  Dir: " +
                               dir.Path("out.001"));
  ASSERT_TRUE(LoadConfig(profile, &stored));
  EXPECT_EQ(ConfigText(stored.outboundDir), dir.Path("out.001"));
  EXPECT_EQ(LoadNetworks(profile).current, 0u);
}

TEST_F(NetworksTest, PollsGoIntoTheNetworkOfTheAddressFromItsOwnAddress) {
  Scan();
  // fsxnet's zone, listed in fsxnet's nodelist: no question.
  Poll("21:1/200");
  // A point of fsxnet's: its poll in its point directory in fsxnet's outbound.
  Poll("21:1/200.5");
  // Not in fsxnet's nodelist (fidonet's lists 2:250/12, which says nothing).
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  Poll("21:1/300");
  // Zone 1 has an outbound of fidonet's.
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  Poll("1:102/401");
  // Zone 2 is fidonet's and testnet's: asked once, then remembered; testnet
  // has no nodelist, so nothing is looked up.
  ui.QueueDialog(DLG_NETWORK_CHOICE, {Call([&](Dialog& d) {
                                        EXPECT_EQ(d.ListItemText(IDC_CHOICE_LIST, 0),
                                                  "fidonet (" + dir.Path("out") + ")");
                                        EXPECT_EQ(d.ListItemText(IDC_CHOICE_LIST, 1),
                                                  "testnet (" + dir.Path("testnet") + ")");
                                      }),
                                      Select(IDC_CHOICE_LIST, {1}), Click(DID_OK)});
  Poll("2:250/12");
  Poll("2:250/8");
  // The domain decides without a question.
  Poll("2:250/8@fido");
  ui.ExpectBox(MSG_UNKNOWN_NETWORK);
  ui.QueueDialog(DLG_POLL,
                 {Type(IDC_POLL_NODE, "2:250/8@nowhere"), Click(DID_OK), Click(DID_CANCEL)});
  CarryOut(program, RunPollDialog(program, kClientWindow));

  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{MSG_NODE_NOT_FOUND_KEEP, MSG_NODE_NOT_FOUND_KEEP,
                                           MSG_UNKNOWN_NETWORK}));
  EXPECT_EQ(ui.boxes.back().text, "No network is named nowhere");
  EXPECT_EQ(ui.Runs(DLG_NETWORK_CHOICE).size(), 1u);
  // Each poll in its network's outbound, from that network's own address.
  EXPECT_EQ(Header(dir.Read("fsxnet/000100C8.cut")), "21:1/7 -> 21:1/200");
  EXPECT_EQ(Header(dir.Read("fsxnet/0001012C.cut")), "21:1/7 -> 21:1/300");
  EXPECT_EQ(Header(dir.Read("fsxnet/000100c8.pnt/00000005.cut")), "21:1/7 -> 21:1/200");
  EXPECT_EQ(Header(dir.Read("out.001/00660191.cut")), "2:250/7 -> 1:102/401");
  EXPECT_EQ(Header(dir.Read("testnet/00FA000C.cut")), "2:9/9 -> 2:250/12");
  EXPECT_EQ(Header(dir.Read("testnet/00FA0008.cut")), "2:9/9 -> 2:250/8");
  EXPECT_EQ(Header(dir.Read("out/00FA0008.cut")), "2:250/7 -> 2:250/8");
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.cut"});
}

// A list of nodes of two networks in one poll: each poll in its own
// network's outbound, the nodes shown with their networks, one summary.
TEST_F(NetworksTest, APollOfSeveralNodesWritesEachInItsNetwork) {
  Scan();
  ui.QueueDialog(DLG_POLL, {Type(IDC_POLL_NODE, "21:1/200"), Click(IDC_POLL_ACCEPT),
                            Type(IDC_POLL_NODE, "2:250/8@fidonet"), Click(IDC_POLL_ACCEPT),
                            Call([](Dialog& d) {
                              EXPECT_EQ(d.ListItemText(IDC_POLL_NODE_LIST, 0), "21:1/200@fsxnet");
                              EXPECT_EQ(d.ListItemText(IDC_POLL_NODE_LIST, 1), "2:250/8@fidonet");
                            }),
                            Click(IDC_POLL_CRASH), Click(DID_OK)});
  ui.ExpectBox(MSG_POLL_SUMMARY);
  CarryOut(program, RunPollDialog(program, kClientWindow));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_POLL_SUMMARY});
  EXPECT_EQ(ui.boxes.back().text, "Polls written for 2 of 2 nodes");
  EXPECT_EQ(Header(dir.Read("fsxnet/000100C8.cut")), "21:1/7 -> 21:1/200");
  EXPECT_EQ(Header(dir.Read("out/00FA0008.cut")), "2:250/7 -> 2:250/8");
  EXPECT_EQ(dir.List("fsxnet"), std::vector<std::string>{"000100C8.cut"});
}

TEST_F(NetworksTest, SendsAndRequestsWriteEachNodesListInItsNetworkUnderItsFlag) {
  dir.Write("send/a.txt", "a");
  Scan();
  // fsxnet's 21:1/100 is busy: its flag lies in fsxnet's outbound.  A flag
  // of that name in fidonet's outbound is another node's.
  dir.Write("fsxnet/00010064.bsy", "");
  dir.Write("out/000100C8.bsy", "");
  ui.QueueDialog(
      DLG_FILES,
      {Type(IDC_FILES_NODE, "21:1/200"), Click(IDC_FILES_ACCEPT_NODE),
       Type(IDC_FILES_NODE, "21:1/100"), Click(IDC_FILES_ACCEPT_NODE),
       Type(IDC_FILES_NODE, "2:250/8@fidonet"), Click(IDC_FILES_ACCEPT_NODE),
       Type(IDC_FILES_NODE, "2:250/8@testnet"), Click(IDC_FILES_ACCEPT_NODE),
       Type(IDC_FILES_FILE, "send/a.txt"), Click(IDC_FILES_ACCEPT_FILE), Call([&](Dialog& d) {
         std::vector<std::string> nodes;
         for (int i = 0; i < d.ListCount(IDC_FILES_NODE_LIST); ++i)
           nodes.push_back(d.ListItemText(IDC_FILES_NODE_LIST, i));
         EXPECT_EQ(nodes, (std::vector<std::string>{"21:1/200@fsxnet", "21:1/100@fsxnet",
                                                    "2:250/8@fidonet", "2:250/8@testnet"}));
       }),
       Click(DID_OK)});
  ui.ExpectBox(MSG_NODE_BUSY);
  ui.ExpectBox(MSG_NODES_GOT_NOTHING);
  CarryOut(program, SendFiles(program, kContainerWindow));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].title, "VNK Send Files - 21:1/100");
  // One summary for the request, whatever networks it went into.
  EXPECT_NE(ui.boxes[1].text.find("21:1/100"), std::string::npos) << ui.boxes[1].text;
  const std::string line = dir.Path("send/a.txt") + "\r\n";
  EXPECT_EQ(dir.Read("fsxnet/000100C8.flo"), line);
  EXPECT_FALSE(dir.Exists("fsxnet/00010064.flo"));
  EXPECT_EQ(dir.Read("out/00FA0008.flo"), line);
  EXPECT_EQ(dir.Read("testnet/00FA0008.flo"), line);
  EXPECT_EQ(dir.List("fsxnet"),
            (std::vector<std::string>{"00010064.bsy", "000100C8.flo"}));  // no flag left

  // A request of fsxnet's gets its poll there, from fsxnet's address.
  ui.boxes.clear();
  ui.QueueDialog(DLG_FILES,
                 {Type(IDC_FILES_NODE, "21:1/200"), Click(IDC_FILES_ACCEPT_NODE),
                  Type(IDC_FILES_FILE, "files.lst"), Click(IDC_FILES_ACCEPT_FILE), Click(DID_OK)});
  CarryOut(program, RequestFiles(program, kContainerWindow, false));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dir.Read("fsxnet/000100C8.REQ").rfind("FILES.LST", 0), 0u);
  EXPECT_EQ(Header(dir.Read("fsxnet/000100C8.out")), "21:1/7 -> 21:1/200");
  // The list shown (fidonet's) shows its own node's new list.
  const std::vector<std::string> rows = {
      "1/200|NodeBusy|000100C8.bsy", "250/8|FiAt Norm|00FA0008.flo", "||" + dir.Path("send/a.txt")};
  EXPECT_EQ(Shown(), rows);
}

TEST_F(NetworksTest, AFileIsReAddressedWithinItsNetworkOnly) {
  dir.Write("fsxnet/000100C8.out", test::PacketBytes(1, 200));
  const std::string packet = dir.Read("fsxnet/000100C8.out");
  Show(1, dir.Path("fsxnet"));

  // Into fidonet (the domain, or a zone only other networks hold): refused.
  for (const char* to : {"21:1/100@fidonet", "2:250/8"}) {
    ui.boxes.clear();
    ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, to), Click(DID_OK), Click(DID_CANCEL)});
    if (std::string(to) == "2:250/8")
      ui.QueueDialog(DLG_NETWORK_CHOICE, {Select(IDC_CHOICE_LIST, {0}), Click(DID_OK)});
    ui.ExpectBox(MSG_OTHER_NETWORK);
    Run(IDM_READDRESS, Entry("000100C8.out"));
    ASSERT_EQ(ui.boxes.size(), 1u) << to;
    EXPECT_EQ(ui.boxes[0].title, "ReAddress Error");
    EXPECT_EQ(ui.boxes[0].text.substr(0, ui.boxes[0].text.find(':', 10)),
              std::string(to) == "2:250/8" ? "2:250/8@fidonet is in network fidonet"
                                           : "21:1/100@fidonet is in network fidonet")
        << to;
    EXPECT_EQ(dir.Read("fsxnet/000100C8.out"), packet) << to;
  }

  // Within fsxnet, also typed without a zone: renamed there under fsxnet's
  // flags, the header naming the new node.  A flag of that name in
  // fidonet's outbound is another node's.
  dir.Write("out/00010064.bsy", "");
  ui.boxes.clear();
  ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "1/100"), Click(DID_OK)});
  Run(IDM_READDRESS, Entry("000100C8.out"));
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_FALSE(dir.Exists("fsxnet/000100C8.out"));
  EXPECT_EQ(Header(dir.Read("fsxnet/00010064.out")), "2:250/7 -> 21:1/100");  // its origin stays
  EXPECT_EQ(Shown(), std::vector<std::string>{"1/100|Poll Norm|00010064.out"});

  // fsxnet's own flag holds it back.
  dir.Write("fsxnet/000100C8.bsy", "");
  ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "21:1/200"), Click(DID_OK)});
  ui.ExpectBox(MSG_NODE_BUSY);
  Run(IDM_READDRESS, Entry("00010064.out"));
  EXPECT_TRUE(dir.Exists("fsxnet/00010064.out"));
}

// The actions on the rows of another network's outbound: a flavor change
// there, an ArcMail bundle named from that network's own address
// un-orphaned for its node, an erase; each under that network's flags.
TEST_F(NetworksTest, EveryActionOnARowWorksInItsNetwork) {
  dir.Write("fsxnet/000100C8.out", test::PacketBytes(1, 200, "x"));
  // 21:1/7 less 21:1/200: net 0, node 7 - 200 = 0xFF3F.  (From fidonet's
  // 2:250/7 the same name would be 250/200.)
  dir.Write("fsxnet/0000FF3F.mo0", "bundle");
  dir.Write("fsxnet/000100C8.hut", test::PacketBytes(1, 200));
  Show(1, dir.Path("fsxnet"));
  EXPECT_EQ(Entry("0000FF3F.mo0")->address, (NetAddress{21, 1, 200, 0}));

  Run(IDM_CRASH, Entry("000100C8.out"));
  EXPECT_FALSE(dir.Exists("fsxnet/000100C8.out"));
  EXPECT_TRUE(dir.Exists("fsxnet/000100C8.cut"));

  ui.QueueDialog(DLG_FLAVOR, {Click(IDC_FLAVOR_CRASH), Click(DID_OK)});
  Run(IDM_UNORPHAN, Entry("0000FF3F.mo0"));
  EXPECT_EQ(dir.Read("fsxnet/000100C8.clo"), "#" + dir.Path("fsxnet/0000FF3F.mo0") + "\r\n");

  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  Run(IDM_ERASE, Entry("000100C8.hut"));
  EXPECT_FALSE(dir.Exists("fsxnet/000100C8.hut"));
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{});
  EXPECT_EQ(dir.List("fsxnet"),
            (std::vector<std::string>{"0000FF3F.mo0", "000100C8.clo", "000100C8.cut"}));
}

// A busy flag in another network's outbound is judged by the
// configuration's rules, and the operator is asked about it, as in the
// network shown: a flag of a process that is gone is offered for removal;
// with "never by age" an old flag of a running mailer keeps its node busy.
TEST_F(NetworksTest, AFlagInAnotherNetworkIsJudgedAndAskedAboutAsInTheFirst) {
  OperatorQuestions questions{program};
  program.questions = &questions;
  const auto flag = [&](const std::string& name, pid_t process) {
    dir.Write(name, std::to_string(process) + "\n");
    const time_t when = clock.now - 3 * 3600;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(utimes(dir.Path(name).c_str(), t), 0);
  };
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  int status = 0;
  waitpid(gone, &status, 0);
  flag("fsxnet/000100c8.bsy", gone);
  Scan();
  ui.ExpectBox(MSG_STALE_FLAG_QUESTION, MBID_YES);
  Poll("21:1/200");
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_STALE_FLAG_QUESTION});
  EXPECT_EQ(dir.List("fsxnet"), std::vector<std::string>{"000100C8.cut"});

  program.staleFlagMinutes = 0;
  flag("fsxnet/00010064.bsy", getppid());
  ui.boxes.clear();
  ui.ExpectBox(MSG_NODE_BUSY);
  Poll("21:1/100");
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_NODE_BUSY});
  EXPECT_EQ(dir.List("fsxnet"), (std::vector<std::string>{"00010064.bsy", "000100C8.cut"}));
  program.questions = nullptr;
}

TEST_F(NetworksTest, TheNodelistEditorAndCompilerWorkOnTheNetworkShown) {
  Show(1, dir.Path("fsxnet"));
  ui.QueueDialog(DLG_NODELIST, {Click(IDC_NL_QUIT)});
  CarryOut(program, RunCommand(program, IDM_NODELIST));
  ASSERT_EQ(ui.Runs(DLG_NODELIST).size(), 1u);
  const test::DialogRun& editor = *ui.Runs(DLG_NODELIST)[0];
  EXPECT_EQ(editor.title, "Vornak Nodelist Editor - fsxnet");
  // Its net list is fsxnet's own net, from fsxnet's nodelist.
  EXPECT_EQ(editor.Control(IDC_NL_ZONE).text, "21");
  EXPECT_EQ(editor.Control(IDC_NL_NET_LIST).items.size(), 2u);

  ui.QueueDialog(DLG_COMPILE_NODELIST, {Click(DID_CANCEL)});
  CarryOut(program, RunCommand(program, IDM_COMPILE_NODELIST));
  EXPECT_EQ(ui.Runs(DLG_COMPILE_NODELIST)[0]->Control(IDC_CNL_OUT_DIR).text, dir.Path("nlfsx"));

  // A network without a nodelist has nothing to edit.
  Show(2, dir.Path("testnet"));
  ui.ExpectBox(MSG_NO_NETWORK_NODELIST);
  CarryOut(program, RunCommand(program, IDM_NODELIST));
  EXPECT_EQ(ui.boxes.back().text, "Network testnet has no nodelist directory");
  EXPECT_EQ(ui.Runs(DLG_NODELIST).size(), 1u);
}

}  // namespace
}  // namespace vnk
