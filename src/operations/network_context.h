// Operations in a network: the context an operation runs in for a network
// of the configuration (core/network.h), the places a scan reads for each
// zone of each network, and one outcome of a request run network by
// network.  What a command line needs to select a network by name, to
// work in it and to list across all of them, without the screen:
//
//   NetworkSet set = LoadNetworks(profile);            // core/network.h
//   std::vector<Network> all = NetworksOf(record, set);
//   size_t n = FindNetwork(all, "fsxnet");             // all.size(): none
//   Outcome o = Poll(NetworkOperationContext(fs, clock, all[n], flags, questions), request);
//   for (const NetworkOutbound& z : NetworkOutbounds(fs, all))
//     ScanOutbound(NetworkScanPlace(fs, all[z.network], z.dir), &list);
#ifndef VNK_OPERATIONS_NETWORK_CONTEXT_H_
#define VNK_OPERATIONS_NETWORK_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/network.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"
#include "outbound/scan.h"

namespace vnk {

class Clock;
class FileSystem;

// The context of an operation in `network`, at its outbound shown (its
// main outbound unless another zone's was shown last): its main address is
// the own address, its default zone the zone of its main outbound.  Its
// busy flags are judged by `flags`, and `questions` (null: nobody) is asked
// about a node whose only flags are stale, as anywhere else.
OperationContext NetworkOperationContext(FileSystem& fs, Clock& clock, const Network& network,
                                         const StaleFlagRules& flags, Questions* questions);

// Where a scan reads zone outbound `dir` of `network`: the entries of its
// main outbound are of the default zone, ArcMail names count from its main
// address.
ScanPlace NetworkScanPlace(FileSystem& fs, const Network& network, const std::string& dir);

// Every zone outbound of every network as it is on disk, network by
// network in their order, each its main outbound first, then by zone
// (ZoneOutboundsOnDisk).
struct NetworkOutbound {
  size_t network = 0;
  uint16_t zone = 0;
  std::string dir;
};
std::vector<NetworkOutbound> NetworkOutbounds(FileSystem& fs, const std::vector<Network>& all);

// The outcomes of one request run network by network, as one: their
// nodes, entries and notices in order, the nodes that got nothing told
// once at the end (4060, the nodes of every run), the follow-ups joined.
Outcome JoinOutcomes(std::vector<Outcome> outcomes);

}  // namespace vnk

#endif  // VNK_OPERATIONS_NETWORK_CONTEXT_H_
