#include "core/network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/address.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

// Three networks laid out as binkd lays them out: fidonet's main outbound
// serves zone 2, its zone 1 beside it; fsxnet in zone 21; testnet shares
// zone 2's number with fidonet.
class NetworkTest : public test::PlatformTest {
 protected:
  NetworkTest() {
    dir.MakeDir("outb");
    dir.MakeDir("outb.001");
    dir.MakeDir("fsxnet");
    dir.MakeDir("testnet");
    fido.name = "fidonet";
    fido.aliases = {"fido", "fidonet.org"};
    fido.addresses = {{2, 5020, 999, 0}, {2, 5020, 999, 1}};
    fido.outboundDir = dir.Path("outb");
    fido.defaultZone = 2;
    fido.nodelistDir = dir.Path("nl/fido");
    fido.shownDir = dir.Path("outb.001");
    fsx.name = "fsxnet";
    fsx.addresses = {{21, 1, 100, 0}};
    fsx.outboundDir = dir.Path("fsxnet");
    fsx.defaultZone = 21;
    test.name = "testnet";
    test.addresses = {{2, 9, 9, 0}};
    test.outboundDir = dir.Path("testnet");
    test.defaultZone = 2;
    test.nodelistDir = dir.Path("nl/test");
    set.networks = {fido, fsx, test};
    set.current = 1;
  }
  // The first network as the record describes it.
  ConfigRecord RecordOf(const Network& n) {
    ConfigRecord r;
    r.ownAddress = n.Main();
    SetConfigText(r.outboundDir, n.Shown());
    SetConfigText(r.nodelistDir, n.nodelistDir);
    return r;
  }

  Network fido, fsx, test;
  NetworkSet set;
};

void ExpectSame(const Network& got, const Network& want) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.aliases, want.aliases) << want.name;
  EXPECT_EQ(got.addresses, want.addresses) << want.name;
  EXPECT_EQ(got.outboundDir, want.outboundDir) << want.name;
  EXPECT_EQ(got.defaultZone, want.defaultZone) << want.name;
  EXPECT_EQ(got.nodelistDir, want.nodelistDir) << want.name;
  EXPECT_EQ(got.shownDir, want.shownDir) << want.name;
}

TEST_F(NetworkTest, NetworksRoundTripThroughTheProfileBesideTheRecord) {
  ConfigRecord record = RecordOf(fido);
  ASSERT_TRUE(SaveConfig(profile, record));
  ASSERT_TRUE(SaveNetworks(profile, set));

  const NetworkSet loaded = LoadNetworks(profile);
  EXPECT_TRUE(loaded.stored);
  EXPECT_FALSE(loaded.broken) << loaded.problem;
  EXPECT_EQ(loaded.current, 1u);
  const std::vector<Network> all = NetworksOf(record, loaded);
  ASSERT_EQ(all.size(), 3u);
  ExpectSame(all[0], fido);
  ExpectSame(all[1], fsx);
  ExpectSame(all[2], test);

  // An older reader knows only the record: it finds the first network there.
  ConfigRecord older;
  ASSERT_TRUE(LoadConfig(profile, &older));
  EXPECT_EQ(older.ownAddress, (NetAddress{2, 5020, 999, 0}));
  EXPECT_EQ(ConfigText(older.outboundDir), dir.Path("outb.001"));
  EXPECT_EQ(ConfigText(older.nodelistDir), dir.Path("nl/fido"));

  // What that reader changes in the record wins over the entry's copy; the
  // first network keeps the rest.
  older.ownAddress = {2, 5020, 1000, 0};
  SetConfigText(older.outboundDir, dir.Path("outb"));
  SetConfigText(older.nodelistDir, dir.Path("nl/other"));
  const Network first = NetworksOf(older, LoadNetworks(profile))[0];
  EXPECT_EQ(first.name, "fidonet");
  EXPECT_EQ(first.addresses, (std::vector<NetAddress>{{2, 5020, 1000, 0}, {2, 5020, 999, 1}}));
  EXPECT_EQ(first.outboundDir, dir.Path("outb"));
  EXPECT_EQ(first.shownDir, "");
  EXPECT_EQ(first.nodelistDir, dir.Path("nl/other"));
  EXPECT_EQ(first.defaultZone, 2);

  // A relative outbound an older reader put into the record is the
  // record's alone: the entry saved beside it still reads.
  SetConfigText(older.outboundDir, "outb");
  NetworkSet again = LoadNetworks(profile);
  again.networks = NetworksOf(older, again);
  ASSERT_TRUE(SaveNetworks(profile, again));
  const NetworkSet reread = LoadNetworks(profile);
  EXPECT_FALSE(reread.broken) << reread.problem;
  EXPECT_EQ(NetworksOf(older, reread)[0].outboundDir, "outb");
}

TEST_F(NetworkTest, WithoutAnEntryTheFirstNetworkIsTheRecordAlone) {
  ConfigRecord record = RecordOf(fido);
  const NetworkSet none = LoadNetworks(profile);
  EXPECT_FALSE(none.stored);
  EXPECT_FALSE(none.broken);
  const std::vector<Network> all = NetworksOf(record, none);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "");
  EXPECT_EQ(all[0].addresses, std::vector<NetAddress>{fido.Main()});
  EXPECT_EQ(all[0].outboundDir, dir.Path("outb"));
  EXPECT_EQ(all[0].shownDir, dir.Path("outb.001"));
  EXPECT_EQ(all[0].defaultZone, 2);  // the main address's
}

TEST_F(NetworkTest, AnEntryThatBreaksARuleIsNamedAndNeverWrittenOver) {
  const std::string head = "vornak networks 1\n";
  const std::string fsxBlock = "network fsxnet\naddress 21:1/100\noutbound /f\nzone 21\n";
  struct Case {
    std::string text;
    std::string problem;
  } cases[] = {
      {"vornak networks 2\nnetwork\n",
       "line 1: not a list of networks of this version: \"vornak networks 2\""},
      {head + "network\naddres 2:5020/1\n", "line 3: not understood: \"addres 2:5020/1\""},
      {head + "zone 2\n", "line 2: belongs to no network: \"zone 2\""},
      {head + "network x\naddress 2:5020/1\naddress 2:5020/1\n",
       "line 4: an address given twice: \"2:5020/1\""},
      {head + "network\naddress 5020/1\n", "line 3: not understood: \"address 5020/1\""},
      {head + "network\nzone 0\n", "line 3: not understood: \"zone 0\""},
      {head + "network\noutbound relative/out\n",
       "line 3: not understood: \"outbound relative/out\""},
      {head + "network fido net\n", "line 2: not understood: \"network fido net\""},
      {head + "current nope\nnetwork a\n" + fsxBlock, "line 2: names no network: \"nope\""},
      {head + "network\n" + fsxBlock, "the first network: it has no name"},
      {head + "network a\n" + "network fsxnet\naddress 21:1/100\nzone 21\n",
       "network fsxnet: its main outbound is not an absolute path"},
      {head + "network a\nalias fsxnet\n" + fsxBlock,
       "network a: the name fsxnet is another network's"},
      {head + "network a\n" + "network b\naddress 2:1/1\noutbound /o.x\nzone 2\n",
       "network b: its main outbound's name holds a \".\": the zone outbounds are named from it"},
      {head, "it holds no network"},
  };
  for (const Case& c : cases) {
    NetworkSet read;
    std::string problem;
    EXPECT_FALSE(DecodeNetworks(c.text, &read, &problem)) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }

  // In the profile: reported broken, the first network alone, and the entry
  // left as it is by every save.
  ASSERT_TRUE(profile.Write("VNK", "VNK_NETWORKS", cases[1].text));
  dir.Write("VNK.INI", dir.Read("VNK.INI") + "VNK_GARBLED=zz\n");
  const std::string before = dir.Read("VNK.INI");
  NetworkSet loaded = LoadNetworks(profile);
  EXPECT_TRUE(loaded.broken);
  EXPECT_TRUE(loaded.stored);
  EXPECT_EQ(loaded.problem, cases[1].problem);
  EXPECT_EQ(loaded.networks.size(), 1u);
  const FsStatus saved = SaveNetworks(profile, loaded);
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(dir.Read("VNK.INI"), before);

  // A value that is not even hex bytes is broken too.
  dir.Write("VNK.INI", "[VNK]\nVNK_NETWORKS=not hex\n");
  loaded = LoadNetworks(profile);
  EXPECT_TRUE(loaded.broken);
  EXPECT_EQ(loaded.problem, "its value is not hex bytes");
}

// What a command line's --network NAME finds: every network of VNK.INI
// complete, one chosen by a name or an alias; a name of none, or an entry
// that cannot be read, said in one line.
TEST_F(NetworkTest, ACommandLineSelectsANetworkOfTheProfileByName) {
  ASSERT_TRUE(SaveConfig(profile, RecordOf(fido)));
  ASSERT_TRUE(SaveNetworks(profile, set));
  std::vector<Network> all;
  size_t current = 0;
  std::string problem;
  ASSERT_TRUE(LoadAllNetworks(profile, &all, &current, &problem)) << problem;
  ASSERT_EQ(all.size(), 3u);
  ExpectSame(all[0], fido);
  EXPECT_EQ(current, 1u);
  EXPECT_EQ(SelectNetwork(all, "FIDONET.ORG", &problem), 0u);
  EXPECT_EQ(SelectNetwork(all, "testnet", &problem), 2u);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(SelectNetwork(all, "fsx", &problem), 3u);
  EXPECT_EQ(problem, "no network is named fsx (the networks: fidonet, fsxnet, testnet)");

  ASSERT_TRUE(profile.Write("VNK", "VNK_NETWORKS", "vornak networks 1\nzone 2\n"));
  EXPECT_FALSE(LoadAllNetworks(profile, &all, nullptr, &problem));
  EXPECT_EQ(problem, "the networks in " + profile.Location() +
                         " cannot be read (line 2: belongs to no network: \"zone 2\"); mend "
                         "their line VNK_NETWORKS or remove it");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].outboundDir, dir.Path("outb"));
}

TEST_F(NetworkTest, AnAddressBelongsToTheNetworkOfItsDomainElseOfItsZone) {
  const std::vector<Network> all = set.networks;
  struct Case {
    const char* text;
    NetworkMatch::Kind kind;
    size_t network;                  // kFound
    std::vector<size_t> candidates;  // kAmbiguous
    size_t preferred = SIZE_MAX;
  } cases[] = {
      {"21:1/200", NetworkMatch::Kind::kFound, 1, {}},          // fsxnet's default zone
      {"1:2/3", NetworkMatch::Kind::kFound, 0, {}},             // fidonet's zone 1 outbound
      {"3:1/1", NetworkMatch::Kind::kFound, 1, {}},             // no network's: the one shown
      {"1/1", NetworkMatch::Kind::kFound, 1, {}},               // no zone: the one shown
      {"2:5020/1", NetworkMatch::Kind::kAmbiguous, 0, {0, 2}},  // two networks in zone 2
      {"2:5020/1", NetworkMatch::Kind::kFound, 2, {}, 2},  // ... but the entry's network holds it
      {"21:1/1", NetworkMatch::Kind::kFound, 1, {}, 0},    // fsxnet's even from fidonet
      {"2:5020/1@testnet", NetworkMatch::Kind::kFound, 2, {}},
      {"2:5020/1.5@FIDO", NetworkMatch::Kind::kFound, 0, {}},     // an alias, in capitals
      {"21:1/1@fidonet.org", NetworkMatch::Kind::kFound, 0, {}},  // the domain wins over the zone
      {"2:5020/1@nowhere", NetworkMatch::Kind::kUnknownDomain, 0, {}},
  };
  for (const Case& c : cases) {
    NetAddress a;
    std::string domain;
    ASSERT_TRUE(ParseNetworkAddress(c.text, &a, &domain)) << c.text;
    const NetworkMatch m = MatchNetwork(fs, all, a, domain, 1, c.preferred);
    EXPECT_EQ(m.kind, c.kind) << c.text;
    if (c.kind == NetworkMatch::Kind::kFound) {
      EXPECT_EQ(m.network, c.network) << c.text;
    }
    if (c.kind == NetworkMatch::Kind::kAmbiguous) {
      EXPECT_EQ(m.candidates, c.candidates) << c.text;
    }
  }
  NetAddress a;
  std::string domain;
  for (const char* bad :
       {"2:5020/1@", "2:5020/1@fido net", "2:5020/1@a@b", "x@fidonet", "2:5020@fidonet"})
    EXPECT_FALSE(ParseNetworkAddress(bad, &a, &domain)) << bad;
  ASSERT_TRUE(ParseNetworkAddress("2:5020/1.5@fido", &a, &domain));
  EXPECT_EQ(a, (NetAddress{2, 5020, 1, 5}));
  EXPECT_EQ(domain, "fido");
}

TEST_F(NetworkTest, ZoneOutboundsOnDiskComeMainFirstThenByZone) {
  dir.MakeDir("outb.015");
  dir.MakeDir("outb.003");
  dir.MakeDir("outb.old");    // no zone
  dir.Write("outb.004", "");  // a file, not an outbound
  const std::vector<ZoneDir> zones = ZoneOutboundsOnDisk(fs, dir.Path("outb"), 2);
  ASSERT_EQ(zones.size(), 4u);
  EXPECT_EQ(zones[0].path, dir.Path("outb"));
  EXPECT_EQ(zones[0].zone, 2);
  EXPECT_EQ(zones[1].path, dir.Path("outb.001"));
  EXPECT_EQ(zones[2].path, dir.Path("outb.003"));
  EXPECT_EQ(zones[3].path, dir.Path("outb.015"));
  EXPECT_EQ(zones[3].zone, 21);
  EXPECT_TRUE(ZoneOutboundsOnDisk(fs, dir.Path("missing"), 5).empty());

  // A dot in a parent directory is no zone; zones in either letter case
  // come by number.
  for (const char* d : {"a.b/out", "a.b/out.00B", "a.b/out.00a", "a.b/out.002"}) dir.MakeDir(d);
  std::vector<std::string> paths;
  for (const ZoneDir& z : ZoneOutboundsOnDisk(fs, dir.Path("a.b/out"), 1))
    paths.push_back(z.path.substr(dir.Path("a.b/").size()) + " " + std::to_string(z.zone));
  EXPECT_EQ(paths, (std::vector<std::string>{"out 1", "out.002 2", "out.00a 10", "out.00B 11"}));
}

}  // namespace
}  // namespace vnk
