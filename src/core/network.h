// Networks: the FidoNet-technology networks a system is in at once, each
// with its own addresses, outbound tree and nodelist.  A network is what
// the mailer calls a domain: binkd's "domain fsxnet /var/spool/ftn/fsxnet
// 21" names it, its main outbound (the directory of its default zone) and
// that zone; the outbound of each other zone z of it lies beside the main
// outbound as "<main>.zzz" (core/address.h: ZoneOutboundName).
//
// The first network is the one the configuration record describes (its
// main address, its outbound shown and its nodelist directory are the
// record's, core/config_record.h).  Everything else, the further networks
// and what the first has beyond the record (its name, aliases, further
// addresses and default zone), is kept in the profile beside the record,
// under application "VNK", key "VNK_NETWORKS", as text:
//
//   vornak networks 1               the first line: the layout and its version
//   current <name>                  the network shown (optional; the first when absent)
//   network [<name>]                starts a network; the first may have no name
//   alias <name>                    another name of it (binkd's alias-for), any number
//   address <z:n/f[.p]>             an own address, the first the main one; one or more
//   outbound <dir>                  its main outbound, absolute
//   zone <z>                        its default zone, 1..65535
//   nodelist <dir>                  its nodelist directory (optional)
//   shown <dir>                     the zone outbound of it shown last (optional)
//
// One item a line, lines end with LF, the keyword and its value apart by
// one blank; a value is the rest of the line as it stands (a directory may
// hold blanks).  Networks are named by letters, digits and "._-", matched
// without regard to case, each name and alias once.  The first network's
// main address, outbound and nodelist are written too, but the record's
// win when there is one: an older reader changes only the record.  A value
// that breaks any rule makes the whole entry unreadable: it is reported
// with its line, only the first network is used, and nothing writes over
// the entry until it is mended or removed.
#ifndef VNK_CORE_NETWORK_H_
#define VNK_CORE_NETWORK_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_record.h"
#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

class ProfileStore;

inline constexpr const char* kNetworksKey = "VNK_NETWORKS";
inline constexpr std::string_view kNetworksHeader = "vornak networks 1";
// The longest network name, and the longest address typed with one
// ("65535:65535/65535.65535@" and a name).
inline constexpr size_t NETWORK_NAME_MAX = 32;
inline constexpr size_t NETWORK_ADDRESS_TEXT_MAX = 24 + NETWORK_NAME_MAX;

struct Network {
  std::string name;                   // the mailer's domain; empty only for a first network alone
  std::vector<std::string> aliases;   // other names of the domain
  std::vector<NetAddress> addresses;  // own addresses, the first the main one
  std::string outboundDir;            // the main outbound: its default zone's
  uint16_t defaultZone = 0;
  std::string nodelistDir;  // empty: no nodelist
  std::string shownDir;     // the zone outbound shown last; empty: the main one

  const NetAddress& Main() const;
  // Answers to the name or one of the aliases (letter case aside).
  bool Named(std::string_view domain) const;
  // The outbound shown for it: shownDir, else the main outbound.
  const std::string& Shown() const { return shownDir.empty() ? outboundDir : shownDir; }
};

// The networks of the profile and what their entry said.
struct NetworkSet {
  // [0] is the first network.  Complete only through NetworksOf (its main
  // address, outbound, shown outbound and nodelist are the record's).
  std::vector<Network> networks{1};
  size_t current = 0;  // the network shown
  // The profile holds an entry (readable or not).
  bool stored = false;
  // The entry could not be read: `problem` says why (with its line); the
  // set is then the first network alone and is never saved.
  bool broken = false;
  std::string problem;
};

// The text of string `id` with each "%s" in turn replaced by the next of
// `args` (why a network or a line is not taken).
std::string NetworkText(int id, std::initializer_list<std::string_view> args = {});

// A network name: 1 to NETWORK_NAME_MAX letters, digits and "._-".
bool IsNetworkName(std::string_view name);
// A zone number as typed: decimal, 1..65535.
bool ParseZone(std::string_view text, uint16_t* zone);

// The text of the entry, and back.  Decode fills *set (stored = true) or
// gives false with why in *problem ("line 4: ...").
std::string EncodeNetworks(const NetworkSet& set);
bool DecodeNetworks(std::string_view text, NetworkSet* set, std::string* problem);

// Reads the entry from `profile`: none gives the first network alone
// (stored false); an entry that cannot be read the same, broken, with its
// problem.  Nothing is reported.
NetworkSet LoadNetworks(ProfileStore& profile);
// Writes the entry.  Refuses (kIoError, EINVAL) a broken set: what the
// profile holds under it is never written over.  Other failures are the
// profile's, with the system's reason.
FsStatus SaveNetworks(ProfileStore& profile, const NetworkSet& set);

// The networks complete: the first with the record's main address (its
// further addresses behind it), outbound (the base of the one shown),
// shown outbound and nodelist directory; its default zone is the main
// address's unless the entry gives one.
std::vector<Network> NetworksOf(const ConfigRecord& record, const NetworkSet& set);
// Stores `first` into the record and the set's first network.  The
// record's outbound becomes `first.Shown()`.
void StoreFirstNetwork(const Network& first, ConfigRecord* record, NetworkSet* set);

// What is wrong with network `index` of `all` (its name, addresses,
// outbound, zone, the names of the others), or empty.  Directories are
// checked for their form only.
std::string NetworkProblem(const std::vector<Network>& all, size_t index);

// The index of the network named `domain` (a name or an alias, letter case
// aside), or all.size().
size_t FindNetwork(const std::vector<Network>& all, std::string_view domain);

// For a command line, which shows nothing: every network of `profile`
// complete (its record and the entry beside it, NetworksOf) into *all,
// the network shown last into *current (may be null).  False when the
// entry cannot be read, with why in *problem (IDS_NETWORKS_UNREADABLE:
// VNK.INI and the line); *all is then the first network alone.
[[nodiscard]] bool LoadAllNetworks(ProfileStore& profile, std::vector<Network>* all,
                                   size_t* current, std::string* problem);
// The index of network `name` of `all` (--network NAME: a name or an
// alias, letter case aside), or all.size() with why in *problem ("no
// network is named NAME (the networks: fidonet, fsxnet)").
size_t SelectNetwork(const std::vector<Network>& all, std::string_view name,
                     std::string* problem);

// "zone:net/node.point" (point when not 0) and "@name" behind it when the
// network has a name.
std::string FormatNetworkAddress(const NetAddress& address, const Network& network);

// Parses an address as the operator types it anywhere: [zone ":"] net "/"
// node ["." point] ["@" domain].  *domain gets the domain (empty when none
// was typed).  False when the address part is no address (ParseAddress) or
// the domain is not a network name.
bool ParseNetworkAddress(std::string_view text, NetAddress* address, std::string* domain);

// Whether network `network` holds zone `zone`: its default zone, the zone
// of one of its addresses, or a zone whose outbound exists beside its main
// outbound.
bool NetworkHoldsZone(FileSystem& fs, const Network& network, uint16_t zone);

// Which network an address typed belongs to.
struct NetworkMatch {
  enum class Kind {
    kFound,          // `network` is it
    kAmbiguous,      // no domain typed, and every network of `candidates` holds the zone
    kUnknownDomain,  // the domain typed names no network
  };
  Kind kind = Kind::kFound;
  size_t network = 0;
  std::vector<size_t> candidates;
};
// The network of an address typed with `domain` (empty: none typed): the
// network of that name; without one, the network that holds its zone
// (NetworkHoldsZone), else `current` (also for zone 0).  When `preferred`
// is a network index and that network holds the zone, it is the one, with
// no question.
NetworkMatch MatchNetwork(FileSystem& fs, const std::vector<Network>& all,
                          const NetAddress& address, std::string_view domain, size_t current,
                          size_t preferred = SIZE_MAX);

// The zone outbounds of a network as they are on disk: its main outbound
// first (when it exists) with its default zone, then every directory
// beside it named "<main>.<hex>", by zone.
struct ZoneDir {
  uint16_t zone = 0;
  std::string path;
};
std::vector<ZoneDir> ZoneOutboundsOnDisk(FileSystem& fs, const std::string& mainOutbound,
                                         uint16_t defaultZone);

}  // namespace vnk

#endif  // VNK_CORE_NETWORK_H_
