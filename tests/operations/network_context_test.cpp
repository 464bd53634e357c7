// A script in three networks, with no program and no screen: the networks
// as VNK.INI holds them beside the record, one chosen by its name or an
// alias, the outbound of every zone of every network read into rows that
// name their network, and a poll made in a network chosen by name written
// into that network's outbound from its own address.
#include "operations/network_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/network.h"
#include "operations/operation_test.h"
#include "operations/packet_header.h"
#include "operations/poll.h"
#include "outbound/scan.h"
#include "platform/byte_order.h"

namespace vnk {
namespace {

class NetworkContextTest : public test::OperationTest {
 protected:
  NetworkContextTest() {
    dir.MakeDir("fsxnet");
    dir.MakeDir("testnet");
    record.ownAddress = own;
    SetConfigText(record.outboundDir, Out());
    const std::string entry = std::string(kNetworksHeader) +
                              "\n"
                              "network fidonet\nalias fido\naddress 2:250/7\n"
                              "outbound " + Out() + "\nzone 2\n"
                              "network fsxnet\naddress 21:1/7\n"
                              "outbound " + dir.Path("fsxnet") + "\nzone 21\n"
                              "network testnet\naddress 2:9/9\n"
                              "outbound " + dir.Path("testnet") + "\nzone 2\n";
    NetworkSet set;
    std::string problem;
    EXPECT_TRUE(DecodeNetworks(entry, &set, &problem)) << problem;
    all = NetworksOf(record, set);
  }

  // "network address name" for every entry of every zone outbound of every
  // network, as a list across all networks shows them.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const NetworkOutbound& z : NetworkOutbounds(fs, all)) {
      OutboundList zone;
      EXPECT_NE(ScanOutbound(NetworkScanPlace(fs, all[z.network], z.dir), &zone),
                ScanStatus::kNotDirectory)
          << z.dir;
      for (const OutboundEntry* e = zone.front(); e != nullptr; e = e->next)
        rows.push_back(all[z.network].name + " " +
                       FormatNetworkAddress(e->address, all[z.network]) + " " +
                       std::string(e->name));
    }
    return rows;
  }

  ConfigRecord record;
  std::vector<Network> all;
};

TEST_F(NetworkContextTest, AListAcrossEveryNetworkNamesTheNetworkOfEachRow) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  dir.Write("out.003/00660191.pnt/00000001.out", test::PacketBytes(102, 401));
  dir.Write("fsxnet/000100C8.cut", test::PacketBytes(1, 200));
  dir.Write("testnet/00FA0008.hut", test::PacketBytes(250, 8));
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "fidonet 2:250/8@fidonet 00FA0008.out",
                        "fidonet 3:102/401.1@fidonet 00000001.out",
                        "fsxnet 21:1/200@fsxnet 000100C8.cut",
                        "testnet 2:250/8@testnet 00FA0008.hut",
                    }));
}

TEST_F(NetworkContextTest, APollInANetworkChosenByNameGoesIntoItsOutboundFromItsAddress) {
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(FindNetwork(all, "FIDO"), 0u);
  EXPECT_EQ(FindNetwork(all, "fsxnet"), 1u);
  EXPECT_EQ(FindNetwork(all, "TestNet"), 2u);
  EXPECT_EQ(FindNetwork(all, "fsx"), all.size());

  const size_t n = FindNetwork(all, "testnet");
  PollRequest request;
  request.flavor = FLAVOR_CRASH;
  request.nodes.push_back({{2, 250, 8, 0}, false});
  const Outcome outcome = Poll(NetworkOperationContext(fs, clock, all[n], StaleFlagRules{}, nullptr), request);
  EXPECT_EQ(Notices(outcome), std::vector<int>{});

  EXPECT_FALSE(Has("00FA0008.cut"));
  ASSERT_TRUE(dir.Exists("testnet/00FA0008.cut"));
  const std::string poll = dir.Read("testnet/00FA0008.cut");
  ASSERT_EQ(poll.size(), 60u);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(poll.data());
  EXPECT_EQ((NetAddress{GetU16(h + PKT_ORIG_ZONE), GetU16(h + PKT_ORIG_NET),
                        GetU16(h + PKT_ORIG_NODE), 0}),
            (NetAddress{2, 9, 9, 0}));
  EXPECT_EQ((NetAddress{GetU16(h + PKT_DEST_ZONE), GetU16(h + PKT_DEST_NET),
                        GetU16(h + PKT_DEST_NODE), 0}),
            (NetAddress{2, 250, 8, 0}));
  EXPECT_EQ(Flags(), std::vector<std::string>{});
  EXPECT_EQ(Rows(), std::vector<std::string>{"testnet 2:250/8@testnet 00FA0008.cut"});
}

}  // namespace
}  // namespace vnk
