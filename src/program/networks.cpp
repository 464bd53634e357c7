/*
 * Keeps the network and zone shown in step with the saved settings, and picks the operation
 * context, nodelist session and wording that belong to a network. Network 0 takes its directories
 * from the configuration record, the others from the networks list. A switch therefore first
 * stores the new directory in one of the two, then saves, and derives the current zone last.
 */
#include "program/networks.h"

#include <cstdio>
#include <memory>

#include "core/address.h"
#include "nodelist/session.h"
#include "operations/network_context.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

OperationContext OperationsFor(Program& program, size_t network) {
  const std::vector<Network> all = program.Networks();
  // An index past the end falls back to network 0, which is read without a check, so Networks()
  // must return at least one.
  if (network >= all.size()) network = 0;
  OperationContext context = NetworkOperationContext(program.fs, program.clock, all[network],
                                                     program.FlagRules(), program.questions);
  if (network == program.networks.current) context.outboundDir = program.OutboundDir();
  return context;
}

NodelistSession& NodelistOf(Program& program, size_t network) {
  if (network == 0 || network >= program.networks.networks.size()) return program.nodelist;
  return NodelistSessionFor(program, program.networks.networks[network].nodelistDir);
}

NodelistSession& NodelistSessionFor(Program& program, const std::string& dir) {
  // The directory decides, not the network, so networks naming the same directory share one
  // session.
  if (dir == ConfigText(program.config.nodelistDir)) return program.nodelist;
  // The session is made at the first request and owned by the map entry; the reference returned is
  // good for as long as that entry keeps it.
  std::unique_ptr<NodelistSession>& session = program.otherNodelists[dir];
  if (!session) session = std::make_unique<NodelistSession>(program.fs);
  return *session;
}

bool SaveNetworkSettings(Program& program) {
  if (program.networks.broken) return false;
  // Works on a copy, so the list in memory stays as it is and only the stored flag changes, after
  // a successful write.
  NetworkSet set = program.networks;
  set.networks = program.Networks();
  const FsStatus status = SaveNetworks(program.profile, set);
  if (!status) {
    ReportSaveFailure(program, status);
    return false;
  }
  program.networks.stored = true;
  return true;
}

void LoadNetworkSettings(Program& program) {
  program.networks = LoadNetworks(program.profile);
  program.zoneChoices.clear();
  if (!program.networks.broken) return;
  ShowMessageWith(program, HWND_DESKTOP, StringResource(IDS_NETWORKS_TITLE),
                  MSG_NETWORKS_UNREADABLE, MB_OK | MB_WARNING,
                  {program.profile.Location(), program.networks.problem});
}

void ShowZoneOutbound(Program& program, size_t network, const std::string& dir) {
  if (network >= program.networks.networks.size()) network = 0;
  program.networks.current = network;
  if (network == 0) {
    SetConfigText(program.config.outboundDir, dir);
    (void)SaveSettings(program);
  } else {
    Network& shown = program.networks.networks[network];
    // An empty shownDir stands for the network's own outboundDir: with outboundDir "/out", showing
    // "/out" stores nothing, while "/out.002" is stored in full.
    shown.shownDir = dir == shown.outboundDir ? std::string() : dir;
  }
  // Network 0 is written here only when a networks entry is already stored. A failed save does not
  // stop the switch.
  if (network != 0 || program.networks.stored) (void)SaveNetworkSettings(program);
  // Must come after the directory and the current network are set, because OutboundDir() is asked
  // for the new state.
  SetCurrentZone(program, program.OutboundDir());
}

std::string FrameTitle(const Program& program) {
  const std::string product = StringResource(IDS_WINDOW_TITLE);
  const Network shown = program.CurrentNetwork();
  if (shown.name.empty()) return product;
  char title[200];
  snprintf(title, sizeof title, StringResource(IDS_WINDOW_TITLE_NETWORK), product.c_str(),
           shown.name.c_str(), unsigned(program.currentZone));
  return title;
}

std::string NetworkAddressText(const Program& program, const NetAddress& address, size_t network) {
  const std::vector<Network> all = program.Networks();
  return all.size() > 1 && network < all.size() ? FormatNetworkAddress(address, all[network])
                                                : FormatAddressWithPoint(address);
}

std::string NetworkZoneText(const Network& network, uint16_t zone) {
  if (network.name.empty()) return std::to_string(zone);
  return network.name + " " + std::to_string(zone);
}

}  // namespace vnk
