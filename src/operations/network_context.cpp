#include "operations/network_context.h"

#include <optional>
#include <utility>

#include "resources/vnk_rc.h"

namespace vnk {

OperationContext NetworkOperationContext(FileSystem& fs, Clock& clock, const Network& network,
                                         const StaleFlagRules& flags, Questions* questions) {
  OperationContext context{fs, clock, network.Shown(), network.Main(), flags, questions};
  context.baseZone = network.defaultZone;
  return context;
}

ScanPlace NetworkScanPlace(FileSystem& fs, const Network& network, const std::string& dir) {
  NetAddress base = network.Main();
  base.zone = network.defaultZone;
  return ScanPlace{fs, dir, base};
}

std::vector<NetworkOutbound> NetworkOutbounds(FileSystem& fs, const std::vector<Network>& all) {
  std::vector<NetworkOutbound> out;
  for (size_t i = 0; i < all.size(); ++i)
    for (ZoneDir& z : ZoneOutboundsOnDisk(fs, all[i].outboundDir, all[i].defaultZone))
      out.push_back({i, z.zone, std::move(z.path)});
  return out;
}

Outcome JoinOutcomes(std::vector<Outcome> outcomes) {
  Outcome joined;
  std::optional<Notice> gotNothing;
  for (Outcome& o : outcomes) {
    for (EntryOutcome& e : o.entries) joined.entries.push_back(std::move(e));
    for (NodeOutcome& n : o.nodes) joined.nodes.push_back(std::move(n));
    for (Notice& n : o.notices) {
      if (n.message != MSG_NODES_GOT_NOTHING) {
        joined.notices.push_back(std::move(n));
      } else if (!gotNothing) {
        gotNothing = std::move(n);
      } else {
        gotNothing->detail += ", " + n.detail;
      }
    }
    if (o.followUp.kind != FollowUp::Kind::kNone)
      joined.followUp.And(o.followUp.kind, o.followUp.node);
  }
  if (gotNothing) joined.notices.push_back(std::move(*gotNothing));
  return joined;
}

}  // namespace vnk
