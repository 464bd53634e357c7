// The command line in a system of three networks, as processes: the demo
// system's own network is fidonet (2:250/7, its outbound "outbound" for
// zone 2 and "outbound.001" beside it, its nodelist), fsxnet (alias fsx,
// 21:1/7) has its outbound "fsxnet" and a nodelist of its own, and testnet
// (2:9/9, no nodelist) shares zone 2 with fidonet.  --network NAME, an
// address's @domain or its zone choose where each command works; a zone
// two networks share is never guessed.  And the clean-up of stale busy
// flags, which removes only flags stale by the configuration's rules.
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "cli/cli_test_support.h"
#include "core/config_record.h"
#include "core/network.h"
#include "nodelist/nodelist_writer.h"
#include "operations/packet_header.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace vnk::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The part of the tree under `top`.
Tree Under(const Tree& tree, const std::string& top) {
  Tree part;
  for (const auto& [path, bytes] : tree)
    if (path == top || path.rfind(top + "/", 0) == 0) part[path] = bytes;
  return part;
}

class CliNetworksTest : public CliTest {
 protected:
  CliNetworksTest() {
    dir().MakeDir("fsxnet");
    dir().MakeDir("testnet");
    dir().MakeDir("nlfsx");
    std::vector<NodelistEntry> nodes = {Node(21, 1, 100, "Fsx Hub"), Node(21, 1, 200, "Fsx Node")};
    EXPECT_TRUE(WriteNodelist(Path("nlfsx"), nodes));
    NetworkSet set;
    set.networks[0].name = "fidonet";
    set.networks[0].aliases = {"fido"};
    set.networks[0].addresses = {{2, 250, 7, 0}};
    set.networks[0].outboundDir = Path("outbound");
    set.networks[0].defaultZone = 2;
    Network fsx;
    fsx.name = "fsxnet";
    fsx.aliases = {"fsx"};
    fsx.addresses = {{21, 1, 7, 0}};
    fsx.outboundDir = Path("fsxnet");
    fsx.defaultZone = 21;
    fsx.nodelistDir = Path("nlfsx");
    Network test;
    test.name = "testnet";
    test.addresses = {{2, 9, 9, 0}};
    test.outboundDir = Path("testnet");
    test.defaultZone = 2;
    set.networks.push_back(fsx);
    set.networks.push_back(test);
    EXPECT_TRUE(SaveNetworks(profile_, set));
  }
  // Origin and destination of a packet's header, "21:1/7 -> 21:1/100".
  std::string Header(const std::string& name) {
    const std::string packet = dir().Read(name);
    if (packet.size() < 58) return "short";
    const auto* h = reinterpret_cast<const uint8_t*>(packet.data());
    auto at = [&](size_t zone, size_t net, size_t node) {
      return std::to_string(GetU16(h + zone)) + ":" + std::to_string(GetU16(h + net)) + "/" +
             std::to_string(GetU16(h + node));
    };
    return at(PKT_ORIG_ZONE, PKT_ORIG_NET, PKT_ORIG_NODE) + " -> " +
           at(PKT_DEST_ZONE, PKT_DEST_NET, PKT_DEST_NODE);
  }
  // A flag holding process id `process`, last written `age` seconds ago.
  void Flag(const std::string& name, long process, time_t age) {
    dir().Write(name, std::to_string(process) + "\n");
    const time_t when = time(nullptr) - age;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(utimes(Path(name).c_str(), t), 0);
  }
  // The id of a process that has ended.
  static long GoneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
  }

  PosixFileSystem fs_;
  IniProfileStore profile_{fs_, Path("VNK.INI")};
};

TEST_F(CliNetworksTest, NetworkChoosesTheOutboundAndNodelistOfPollsSendsAndLists) {
  const Tree before = Snapshot(root());
  // fsxnet's by name, by its alias in another case, by the domain typed,
  // by a zone only fsxnet holds; 1/100 without a zone is in fsxnet's 21.
  Ran ran = Run({"poll", "--network", "fsxnet", "1/100"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done 21:1/100@fsxnet\n");
  ran = Run({"send", "--network", "FSX", "1/200", "--file", "files/NEWS.ZIP"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done 21:1/200@fsxnet\n");
  ran = Run({"poll", "21:1/200@fsxnet", "--flavor", "crash"});
  EXPECT_EQ(ran.out, "done 21:1/200@fsxnet\n") << ran.err;
  ran = Run({"request", "21:1/100", "files.zip"});
  EXPECT_EQ(ran.out, "done 21:1/100@fsxnet\n") << ran.err;
  EXPECT_EQ(dir().List("fsxnet"), (std::vector<std::string>{"00010064.REQ", "00010064.out",
                                                            "000100C8.cut", "000100C8.flo"}));
  EXPECT_EQ(Header("fsxnet/00010064.out"), "21:1/7 -> 21:1/100");
  EXPECT_EQ(Header("fsxnet/000100C8.cut"), "21:1/7 -> 21:1/200");
  EXPECT_EQ(dir().Read("fsxnet/000100C8.flo"), Path("files/NEWS.ZIP") + "\r\n");
  // Checked against fsxnet's nodelist, which lacks 21:1/300; testnet has
  // none, so its addresses are taken as typed.
  ran = Run({"poll", "--network", "fsxnet", "21:1/300"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err, "vornak poll: 21:1/300@fsxnet is not in the nodelist: not taken without "
                     "--unlisted\n");
  ran = Run({"poll", "2:250/99@testnet"});
  EXPECT_EQ(ran.out, "done 2:250/99@testnet\n") << ran.err;
  EXPECT_EQ(Header("testnet/00FA0063.out"), "2:9/9 -> 2:250/99");
  // Nothing of it went into fidonet's outbounds.
  const Tree after = Snapshot(root());
  EXPECT_EQ(TreeDiff(Under(before, "outbound"), Under(after, "outbound")), "");
  EXPECT_EQ(TreeDiff(Under(before, "outbound.001"), Under(after, "outbound.001")), "");

  // fsxnet's rows alone, each naming its network.
  ran = Run({"list", "--network", "fsxnet", "--json", "--filter", "packet"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  const std::vector<std::string> rows = Lines(ran.out);
  ASSERT_EQ(rows.size(), 2u) << ran.out;
  EXPECT_EQ(rows[0].rfind(R"({"zone":21,"address":"21:1/100","type":"packet")", 0), 0u) << rows[0];
  EXPECT_NE(rows[0].find(R"("file":"fsxnet/00010064.out")"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[0].substr(rows[0].size() - 20), R"(,"network":"fsxnet"})");

  // The nodelist of an address's network; the check goes through both.
  ran = Run({"nodelist", "find", "21:1/100", "--json"});
  EXPECT_EQ(ran.out.rfind(R"({"zone":21,"net":1,"node":100,)", 0), 0u) << ran.out << ran.err;
  ran = Run({"nodelist", "net", "1@fsx"});
  EXPECT_EQ(Lines(ran.out).size(), 2u) << ran.out << ran.err;
  ran = Run({"nodelist", "check"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(Lines(ran.out).size(), 4u) << ran.out;
  EXPECT_NE(ran.out.find(Path("nlfsx/NODEX.NDX") + ": sound"), std::string::npos) << ran.out;

  ran = Run({"list", "--network", "nowhere"});
  EXPECT_EQ(ran.code, 2);
  EXPECT_EQ(Lines(ran.err).at(0),
            "vornak list: no network is named nowhere (the networks: fidonet, fsxnet, testnet)");
}

TEST_F(CliNetworksTest, ListShowsEveryNetworksZonesAndNamesTheNetworkOfEachRowAndNode) {
  dir().Write("fsxnet/000100C8.cut", std::string(60, '\0'));
  dir().Write("fsxnet.016/00010005.flo", "");
  dir().Write("testnet/00FA000C.hut", std::string(80, '\0'));
  Ran ran = Run({"list", "--tsv"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  // zone, address, file and network of each row, network by network.
  std::vector<std::string> rows;
  for (const std::string& line : Lines(ran.out)) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
    ASSERT_EQ(f.size(), 11u) << line;
    rows.push_back(f[0] + " " + f[1] + " " + f[7] + " " + f[10]);
  }
  ASSERT_GT(rows.size(), 4u);
  EXPECT_EQ(rows[0], "zone address file network");
  EXPECT_NE(std::find(rows.begin(), rows.end(), "2 2:250/8 outbound/00FA0008.out fidonet"),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "1 1:1/1 outbound.001/00010001.out fidonet"),
            rows.end());
  EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
            (std::vector<std::string>{"21 21:1/200 fsxnet/000100C8.cut fsxnet",
                                      "22 22:1/5 fsxnet.016/00010005.flo fsxnet",
                                      "2 2:250/12 testnet/00FA000C.hut testnet"}));

  // The summary names each node's network; the text form in its address.
  ran = Run({"list", "--summary", "--json", "--filter", "packet"});
  EXPECT_NE(ran.out.find(R"({"zone":21,"address":"21:1/200","files":1,"bytes":60,)"),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find(R"("heldUntil":null,"network":"testnet"})"), std::string::npos);
  ran = Run({"list", "--summary", "--node", "21:1/200"});
  EXPECT_EQ(ran.out.rfind("21:1/200@fsxnet        files 1  bytes 60  oldest ", 0), 0u) << ran.out;
  // --zone in every network that has it.
  ran = Run({"list", "--tsv", "--zone", "2", "--filter", "packet"});
  EXPECT_NE(ran.out.find("testnet/00FA000C.hut"), std::string::npos);
  EXPECT_NE(ran.out.find("outbound/00FA0008.out"), std::string::npos);
  EXPECT_EQ(ran.out.find("fsxnet"), std::string::npos);
}

TEST_F(CliNetworksTest, AZoneTwoNetworksShareIsRefusedUntilTheDomainOrNetworkSaysWhich) {
  dir().Write("testnet/00FA000C.out", std::string(60, '\0'));
  struct Refused {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Refused cases[] = {
      {{"poll", "2:250/12"}, 2,
       "vornak poll: 2:250/12: zone 2 is in more than one network (fidonet, testnet): give the "
       "address with @NETWORK or --network NAME"},
      {{"send", "1:1/1", "2:250/20", "--file", "files/NEWS.ZIP"}, 2,
       "vornak send: 2:250/20: zone 2 is in more than one network (fidonet, testnet): give the "
       "address with @NETWORK or --network NAME"},
      {{"list", "--node", "2:250/12"}, 2,
       "vornak list: 2:250/12: zone 2 is in more than one network (fidonet, testnet): give the "
       "address with @NETWORK or --network NAME"},
      {{"poll", "--network", "fsxnet", "2:250/12@fidonet"}, 2,
       "vornak poll: 2:250/12@fidonet is not an address of network fsxnet (--network)"},
      {{"poll", "2:250/12@nowhere"}, 2,
       "vornak poll: no network is named nowhere (the networks: fidonet, fsxnet, testnet)"},
      {{"erase", "00FA000C.out"}, 1,
       "vornak erase: 00FA000C.out names more than one file: outbound/00FA000C.out, "
       "testnet/00FA000C.out; name the one meant with its directory"},
      {{"readdress", "--to", "21:1/100@fsxnet", "outbound/00FA000C.hut"}, 1,
       "vornak readdress: 21:1/100@fsxnet is in network fsxnet: a packet's passwords and "
       "routing belong to its own network, so nothing is re-addressed into another"},
      {{"readdress", "--to", "21:1/100", "outbound/00FA000C.hut"}, 1,
       "vornak readdress: 21:1/100@fsxnet is in network fsxnet: a packet's passwords and "
       "routing belong to its own network, so nothing is re-addressed into another"},
  };
  dir().Write("outbound/00FA000C.out", std::string(60, '\0'));
  for (const Refused& c : cases) {
    const Tree before = Snapshot(root());
    const Ran ran = Run(c.args);
    EXPECT_EQ(ran.code, c.code) << c.args[0] << " " << c.args[1] << "\n" << ran.err;
    EXPECT_EQ(Lines(ran.err).at(0), c.err);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(TreeDiff(before, Snapshot(root())), "") << c.args[0];
  }
  // Said which, it goes there; without a zone an address is the first
  // network's.
  Ran ran = Run({"poll", "2:250/12@testnet", "--flavor", "crash"});
  EXPECT_EQ(ran.out, "done 2:250/12@testnet\n") << ran.err;
  EXPECT_EQ(Header("testnet/00FA000C.cut"), "2:9/9 -> 2:250/12");
  ran = Run({"poll", "--network", "fidonet", "2:250/12", "--flavor", "crash"});
  EXPECT_EQ(ran.out, "done 2:250/12@fidonet\n") << ran.err;
  ran = Run({"poll", "250/20", "--flavor", "direct"});
  EXPECT_EQ(ran.out, "done 2:250/20@fidonet\n") << ran.err;
  EXPECT_EQ(Header("outbound/00FA000C.cut"), "2:250/7 -> 2:250/12");
  EXPECT_TRUE(dir().Exists("outbound/00FA0014.dut"));
  ran = Run({"erase", "--network", "testnet", "00FA000C.out"});
  EXPECT_EQ(ran.out, "done testnet/00FA000C.out\n") << ran.err;
  EXPECT_TRUE(dir().Exists("outbound/00FA000C.out"));
  // A re-address stays in its entry's network: 250/21 is fidonet's there.
  ran = Run({"readdress", "--to", "250/21", "outbound/00FA000C.hut"});
  EXPECT_EQ(ran.out, "done outbound/00FA000C.hut -> 2:250/21@fidonet\n") << ran.err;
  EXPECT_TRUE(dir().Exists("outbound/00FA0015.hut"));
}

// A networks entry that cannot be read: a command given --network fails;
// one without works in the first network, after a line that says so.
TEST_F(CliNetworksTest, ABrokenNetworksEntryLeavesTheFirstNetworkAlone) {
  ASSERT_TRUE(profile_.Write("VNK", "VNK_NETWORKS", "vornak networks 1\nnetwork fsxnet\nzone x\n"));
  const Tree before = Snapshot(root());
  Ran ran = Run({"poll", "--network", "fsxnet", "1/100"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(Lines(ran.err).at(0).rfind("vornak poll: the networks in " + Path("VNK.INI") +
                                           " cannot be read (line 3: ",
                                       0),
            0u)
      << ran.err;
  EXPECT_EQ(TreeDiff(before, Snapshot(root())), "");
  ran = Run({"poll", "250/20", "--flavor", "crash"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done 2:250/20\n");
  EXPECT_EQ(Lines(ran.err).size(), 1u) << ran.err;
  EXPECT_TRUE(dir().Exists("outbound/00FA0014.cut"));
}

TEST_F(CliNetworksTest, CleanStaleFlagsRemovesOnlyFlagsStaleByTheConfigurationsRules) {
  // outbound/00FA0008.bsy is the test's own, live and new.
  const long gone = GoneProcess();
  Flag("outbound/00fa000c.bsy", gone, 60);             // its process gone
  Flag("outbound/00fa0014.csy", getpid(), 3 * 3600);  // live, but old
  Flag("fsxnet/00010064.bsy", gone, 10);              // another network's
  // outbound.001/00010002.bsy names no process and has the demo's old date.
  ASSERT_TRUE(SaveStaleFlagMinutes(profile_, 0));       // never stale by its age
  const Tree before = Snapshot(root());

  Ran ran = Run({"clean", "stale-flags", "--network", "fidonet", "--dry-run"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "would outbound/00fa000c.bsy\n");
  EXPECT_EQ(TreeDiff(before, Snapshot(root())), "");
  // Old enough for --older-than it must be as well.
  ran = Run({"clean", "stale-flags", "--older-than", "1h"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(TreeDiff(before, Snapshot(root())), "");
  ran = Run({"clean", "stale-flags"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "done outbound/00fa000c.bsy\ndone fsxnet/00010064.bsy\n");
  EXPECT_EQ(ran.err, "");
  Tree expected = before;
  expected.erase("outbound/00fa000c.bsy");
  expected.erase("fsxnet/00010064.bsy");
  EXPECT_EQ(TreeDiff(expected, Snapshot(root())), "");

  // By the default rules, an hour: the old flags go too, the new live one
  // stays; "all" takes them as well.
  ASSERT_TRUE(SaveStaleFlagMinutes(profile_, DEFAULT_STALE_FLAG_MINUTES));
  ran = Run({"clean", "stale-flags", "all", "--zone", "1"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("done outbound.001/00010002.bsy\n"), std::string::npos) << ran.out;
  ran = Run({"clean", "stale-flags"});
  EXPECT_EQ(ran.out, "done outbound/00fa0014.csy\n") << ran.err;
  EXPECT_TRUE(dir().Exists("outbound/00FA0008.bsy"));
  EXPECT_EQ(Run({"clean", "stale-flags"}).out, "");
}

}  // namespace
}  // namespace vnk::test
