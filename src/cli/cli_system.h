// What a subcommand works on, and how it names it: the networks of the
// configuration (each with its own address, its outbound and the outbounds
// of its other zones beside it, its nodelist), the one --network chooses,
// the scans of those outbounds, the entries a command line names, and the
// addresses and flavors it types.  Internal to the command line.
#ifndef VNK_CLI_CLI_SYSTEM_H_
#define VNK_CLI_CLI_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_run.h"
#include "core/net_address.h"
#include "core/network.h"
#include "nodelist/session.h"
#include "operations/operation_context.h"
#include "outbound/busy_flag.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"

namespace vnk {

// One network a subcommand works in: its own address, its main outbound
// (its default zone's; the other zones' lie beside it) and its nodelist
// directory, as the configuration describes it (core/network.h).
struct CliNetwork {
  size_t index = 0;       // its place among the configuration's networks
  std::string name;       // empty: a first network without a name
  NetAddress own;         // its main address
  std::string outbound;   // its main outbound
  uint16_t baseZone = 0;  // the zone of its main outbound
  std::string nodelistDir;  // empty: none, its addresses are taken unchecked
  Network network;
  StaleFlagRules flags;   // the configuration's: what makes a busy flag stale
};

// Every network of the configuration, and the one --network NAME names.
struct CliSystem {
  std::vector<Network> all;
  std::vector<CliNetwork> networks;  // one for each of `all`
  size_t selected = SIZE_MAX;        // --network's; SIZE_MAX: not given

  bool Selected() const { return selected < networks.size(); }
  // The networks a command works in: --network's, else every one.
  std::vector<const CliNetwork*> Scope() const;
  // The network of a command that works in one: --network's, else the first.
  const CliNetwork& Main() const { return networks[Selected() ? selected : 0]; }
  // An address as the output lines show it: "2:250/8", with "@<name>"
  // behind it in a system of several networks.
  std::string Shown(const NetAddress& address, size_t network) const;
};

// The networks of the configuration in --config FILE, or in VNK.INI in the
// working directory, and --network's.  Tells why there are none (no file,
// unreadable, no record in it: CLI_EXIT_FAILED), a --network NAME no
// network has (CLI_EXIT_USAGE), or a networks entry that cannot be read
// (CLI_EXIT_FAILED with --network; without it the first network alone is
// used, after a line that says so).  CLI_EXIT_OK when the run may go on.
int OpenSystem(CliRun& run, CliSystem* system);

// The operations' view of one zone's outbound of a network: its own
// address, its default zone, the configuration's rules for stale flags;
// nobody to ask about them (a node whose only flags are stale is busy,
// and its notice names them).
OperationContext ContextOf(FileSystem& fs, Clock& clock, const CliNetwork& network,
                           const std::string& zoneDir);

// An address typed, with its network.
struct CliNode {
  size_t network = 0;
  NetAddress address;

  bool operator==(const CliNode&) const = default;
};

// The network of an address typed as zone:net/node.point[@domain]: the
// network of the domain; without one --network's, else the network whose
// zones hold it (MatchNetwork), else the first.  Its zone, when none was
// typed, is that of the network's main address.  Refused with a usage
// error told (CLI_EXIT_USAGE): no address, a domain no network has, a
// domain other than --network's, a zone two networks share.  With
// `preferred` a network's index, an address without a domain whose zone
// that network holds (or that has no zone) is that network's.
int AddressNetwork(CliRun& run, const CliSystem& system, std::string_view text, CliNode* node,
                   size_t preferred = SIZE_MAX);

// One session for each nodelist directory a run reads.
class CliNodelists {
 public:
  explicit CliNodelists(FileSystem& fs) : fs_(fs) {}
  NodelistSession& For(const std::string& dir);

 private:
  FileSystem& fs_;
  std::map<std::string, std::unique_ptr<NodelistSession>> sessions_;
};

// One zone's outbound and what its scan found.
struct ZoneScan {
  size_t network = 0;  // its network's index
  uint16_t zone = 0;
  std::string dir;   // as the configuration names it, with its zone extension
  std::string name;  // its last part ("outbound.001"): what the command line names it by
  std::unique_ptr<OutboundList> list = std::make_unique<OutboundList>();
  ScanStatus status = ScanStatus::kEmpty;
};

// The outbounds of the zones of `networks` as they are on disk (network by
// network, each its main outbound first), or only zone `zone`'s; each
// scanned (with its busy flags judged when `judgeFlags`).  A zone asked
// for that has no outbound, or no outbound at all, is told of: false.
// Read through `fs` (the run's disk, or a dry run's).
bool ScanZones(CliRun& run, FileSystem& fs, const std::vector<const CliNetwork*>& networks,
               std::optional<uint16_t> zone, std::vector<ZoneScan>* zones,
               bool judgeFlags = false);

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

// The addresses typed, each in its network (AddressNetwork) and checked
// against that network's nodelist as the dialogs check them: an address
// the nodelist does not list, or cannot tell of, is refused unless
// `unlisted`; a network without a nodelist takes it as typed.  An address
// given twice counts once.  Returns CLI_EXIT_OK, or the code of the
// refusal told.
int TakeAddresses(CliRun& run, const CliSystem& system, CliNodelists& nodelists,
                  const std::vector<std::string>& texts, bool unlisted,
                  std::vector<CliNode>* nodes, size_t preferred = SIZE_MAX);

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
