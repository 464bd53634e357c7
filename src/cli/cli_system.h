// What a subcommand works on, and how it names it: the network of the
// configuration (its own address, its outbound and the outbounds of the
// other zones beside it, its nodelist), the scans of those outbounds, the
// entries a command line names, and the addresses and flavors it types.
// Internal to the command line.
#ifndef VNK_CLI_CLI_SYSTEM_H_
#define VNK_CLI_CLI_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_run.h"
#include "core/net_address.h"
#include "nodelist/session.h"
#include "operations/operation_context.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"

namespace vnk {

// The place a subcommand works in: one network's own address, its base
// outbound (the own zone's; the other zones' lie beside it) and its
// nodelist directory.  Every subcommand gets its place from OpenNetwork
// alone: choosing another network is choosing another place here.
struct CliNetwork {
  NetAddress own;
  std::string outbound;
  std::string nodelistDir;
};

// The network of the configuration in --config FILE, or in VNK.INI in the
// working directory.  Tells why there is none (no file, unreadable, no
// record in it) and gives false: the run fails.
bool OpenNetwork(CliRun& run, CliNetwork* network);

// The operations' view of one zone's outbound of the network.
OperationContext ContextOf(FileSystem& fs, Clock& clock, const CliNetwork& network,
                           const std::string& zoneDir);

// One zone's outbound and what its scan found.
struct ZoneScan {
  uint16_t zone = 0;
  std::string dir;   // as the configuration names it, with its zone extension
  std::string name;  // its last part ("outbound.001"): what the command line names it by
  std::unique_ptr<OutboundList> list = std::make_unique<OutboundList>();
  ScanStatus status = ScanStatus::kEmpty;
};

// The outbounds of the network's zones as they are on disk (the own
// zone's first), or only zone `zone`'s; each scanned.  A zone asked for
// that has no outbound, or no outbound at all, is told of: false.
// Read through `fs` (the run's disk, or a dry run's).
bool ScanZones(CliRun& run, FileSystem& fs, const CliNetwork& network,
               std::optional<uint16_t> zone, std::vector<ZoneScan>* zones);

// "<zone outbound>/<point directory>/<name>" of an entry's file (of a
// listed entry: its list's), as the command line names it.
std::string EntryFileText(const ZoneScan& zone, const OutboundEntry& entry);

// A listed entry's line as the command line shows it: a file request's
// password ("NAME !PASSWORD") as "!***", so that no listing carries it.
std::string ShownListedLine(const OutboundEntry& line);

// An entry a command line names: a file as list shows it
// ("outbound/00FA0008.out", "outbound/00fa0008.pnt/00000002.flo"), the
// same without its zone's outbound ("00FA0008.out", in whichever zone holds
// it), or a path to it (absolute, or from the working directory); the
// name in any letter case, as on disk or as list shows it.  Listed
// entries are not named so (erase --line names them).
struct NamedEntry {
  size_t zone = 0;  // its place in the zones
  OutboundEntry* entry = nullptr;
};
// Finds every text of `texts`; tells of each that names no file or more
// than one, and gives false then (nothing is to be done).
bool FindEntries(CliRun& run, std::vector<ZoneScan>& zones, const std::vector<std::string>& texts,
                 std::vector<NamedEntry>* found);

// --zone Z when given: false (a usage error told) when it is no zone.
bool ZoneOption(CliRun& run, std::optional<uint16_t>* zone);

// The addresses typed, each completed with the own zone and checked against
// the nodelist as the dialogs check them: an address the nodelist does not
// list, or cannot tell of, is refused unless `unlisted`.  An address given
// twice counts once.  Returns CLI_EXIT_OK, or the code of the refusal told.
int TakeAddresses(CliRun& run, const CliNetwork& network, NodelistSession& session,
                  const std::vector<std::string>& texts, bool unlisted,
                  std::vector<NetAddress>* addresses);

// A flavor's name (normal, crash, direct, hold, leave, immediate; any
// letter case): false when it is none.
bool ParseFlavor(std::string_view text, uint32_t* flavor);
// The name of FLAVOR_* `flavor`.
const char* FlavorName(uint32_t flavor);
// The flavor of option `option` (`fallback` when not given); false (a usage
// error told) when it is no flavor.
bool FlavorOption(CliRun& run, const char* option, uint32_t fallback, uint32_t* flavor);

// A duration: a number of seconds, or numbers each with a unit
// s, m, h, d, w ("90m", "1d12h").  False when it is none.
bool ParseDuration(std::string_view text, int64_t* seconds);

}  // namespace vnk

#endif  // VNK_CLI_CLI_SYSTEM_H_
