/*
 * Keeps the set of networks: turns it into the profile entry's text and back, joins it with the
 * configuration record, and decides which network an address belongs to. LoadNetworks reads the
 * entry through DecodeNetworks, which checks each network with NetworkProblem; NetworksOf then
 * lays the record's values over the first network, and callers work on that complete list.
 * StoreFirstNetwork followed by SaveNetworks is the way back for the entry. A network is passed
 * around as an index into the list, with the list's size standing for "not found".
 */
#include "core/network.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/address.h"
#include "platform/hex.h"
#include "platform/profile.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// A directory as a value: absolute, one line, no control character.
bool IsDirectoryValue(std::string_view dir) {
  if (dir.empty() || dir.front() != '/') return false;
  for (char c : dir)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// An own address: zone, net and node given, the zone not 0.
bool OwnAddress(std::string_view text, NetAddress* address) {
  // The colon is looked for separately because ParseAddress also takes an address typed without
  // its zone.
  return text.find(':') != std::string_view::npos && ParseAddress(text, address) &&
         address->zone != 0;
}

std::string Line(int number, int why, std::string_view value) {
  return NetworkText(IDS_WHY_LINE, {std::to_string(number), StringResource(why), value});
}

}  // namespace

// Without addresses it refers to a static 0:0/0, so the reference holds in both cases; otherwise
// it points into `addresses` and lasts only until that vector changes.
const NetAddress& Network::Main() const {
  static constexpr NetAddress kNone{};
  return addresses.empty() ? kNone : addresses.front();
}

bool Network::Named(std::string_view domain) const {
  // Without this an empty domain would match a first network that has no name.
  if (domain.empty()) return false;
  if (EqualsNoCase(name, domain)) return true;
  for (const std::string& a : aliases)
    if (EqualsNoCase(a, domain)) return true;
  return false;
}

std::string NetworkText(int id, std::initializer_list<std::string_view> args) {
  std::string_view format = StringResource(id);
  std::string text;
  auto arg = args.begin();
  for (size_t at = 0; at < format.size(); ++at) {
    // Replaced text is not scanned again, so a "%s" inside an argument stays as it is. Once the
    // arguments run out, further "%s" are copied unchanged.
    if (format[at] == '%' && at + 1 < format.size() && format[at + 1] == 's' && arg != args.end()) {
      text += *arg++;
      ++at;
    } else {
      text += format[at];
    }
  }
  return text;
}

bool ParseZone(std::string_view text, uint16_t* zone) {
  // Five digits at most keep the sum within 99999, far from overflowing 32 bits; 65536 to 99999
  // are then refused below. *zone is written only on success, which DecodeNetworks relies on.
  if (text.empty() || text.size() > 5) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v == 0 || v > 0xFFFF) return false;
  *zone = uint16_t(v);
  return true;
}

bool IsNetworkName(std::string_view name) {
  if (name.empty() || name.size() > NETWORK_NAME_MAX) return false;
  return std::all_of(name.begin(), name.end(), NameChar);
}

std::string EncodeNetworks(const NetworkSet& set) {
  std::string out(kNetworksHeader);
  out += '\n';
  // Index 0 needs no line, since a missing "current" means the first network. The line has to come
  // before the first "network" line, the only place DecodeNetworks takes it.
  if (set.current != 0 && set.current < set.networks.size())
    out += "current " + set.networks[set.current].name + "\n";
  for (const Network& n : set.networks) {
    // The first network's directories are the record's: one the record
    // holds in a form this layout does not take (relative) is left to it.
    const bool first = &n == &set.networks.front();
    auto directory = [&](const char* key, const std::string& dir) {
      // An empty directory gets no line, because decoding refuses a directory keyword without a
      // value.
      if (dir.empty() || (first && !IsDirectoryValue(dir))) return;
      out += key;
      out += dir;
      out += '\n';
    };
    out += n.name.empty() ? std::string("network\n") : "network " + n.name + "\n";
    for (const std::string& a : n.aliases) out += "alias " + a + "\n";
    for (const NetAddress& a : n.addresses) out += "address " + FormatAddressWithPoint(a) + "\n";
    directory("outbound ", n.outboundDir);
    if (n.defaultZone != 0) out += "zone " + std::to_string(n.defaultZone) + "\n";
    directory("nodelist ", n.nodelistDir);
    directory("shown ", n.shownDir);
  }
  return out;
}

// Reads line by line into a local set and moves it into *set only after every check has passed, so
// a failure leaves *set as it was. The first line must be the header; each later item belongs to
// the latest "network" line. A last line without its LF is taken too, but an empty line is
// refused.
bool DecodeNetworks(std::string_view text, NetworkSet* set, std::string* problem) {
  NetworkSet read;
  // A new NetworkSet starts with one network, which would otherwise stand before those read.
  read.networks.clear();
  read.stored = true;
  std::string current;
  int currentLine = 0;
  int number = 0;
  bool header = false;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++number;
    if (!header) {
      if (line != kNetworksHeader) {
        *problem = Line(number, IDS_WHY_LAYOUT, line);
        return false;
      }
      header = true;
      continue;
    }
    const size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (key == "network") {
      if (!value.empty() && !IsNetworkName(value)) {
        *problem = Line(number, IDS_WHY_NOT_UNDERSTOOD, line);
        return false;
      }
      read.networks.emplace_back().name = std::string(value);
      continue;
    }
    // Taken once and only ahead of the networks; a "current" further down falls through to the
    // "not understood" case. The name is kept with its line number and looked up at the end, when
    // the networks are known.
    if (key == "current" && read.networks.empty()) {
      if (!current.empty() || !IsNetworkName(value)) {
        *problem = Line(number, IDS_WHY_NOT_UNDERSTOOD, line);
        return false;
      }
      current = std::string(value);
      currentLine = number;
      continue;
    }
    if (read.networks.empty()) {
      *problem = Line(number, IDS_WHY_NO_NETWORK_LINE, line);
      return false;
    }
    Network& n = read.networks.back();
    NetAddress address;
    // Each branch tests keyword and value together, so a bad value ends in the last branch like an
    // unknown keyword. Outbound, zone, nodelist and shown also require their field to be unset,
    // which refuses a second one. ParseZone stores the zone itself from within the condition,
    // hence its empty body.
    if (key == "alias" && IsNetworkName(value)) {
      n.aliases.emplace_back(value);
    } else if (key == "address" && OwnAddress(value, &address)) {
      if (std::find(n.addresses.begin(), n.addresses.end(), address) != n.addresses.end()) {
        *problem = Line(number, IDS_WHY_ADDRESS_TWICE, value);
        return false;
      }
      n.addresses.push_back(address);
    } else if (key == "outbound" && n.outboundDir.empty() && IsDirectoryValue(value)) {
      n.outboundDir = std::string(value);
    } else if (key == "zone" && n.defaultZone == 0 && ParseZone(value, &n.defaultZone)) {
    } else if (key == "nodelist" && n.nodelistDir.empty() && IsDirectoryValue(value)) {
      n.nodelistDir = std::string(value);
    } else if (key == "shown" && n.shownDir.empty() && IsDirectoryValue(value)) {
      n.shownDir = std::string(value);
    } else {
      *problem = Line(number, IDS_WHY_NOT_UNDERSTOOD, line);
      return false;
    }
  }
  if (!header || read.networks.empty()) {
    *problem = StringResource(IDS_WHY_EMPTY);
    return false;
  }
  // Each network whole; the first may leave its address and outbound to
  // the record.
  for (size_t i = 0; i < read.networks.size(); ++i) {
    std::vector<Network> probe = read.networks;
    if (i == 0 && probe[0].addresses.empty()) probe[0].addresses.push_back(NetAddress{1, 1, 1, 0});
    if (i == 0 && probe[0].outboundDir.empty())
      probe[0].outboundDir = BaseOutbound(probe[0].shownDir);
    if (i == 0 && probe[0].outboundDir.empty())
      probe[0].outboundDir = std::string("/");  // = "/": GCC 12's false -Wrestrict (bug 105651)
    const std::string wrong = NetworkProblem(probe, i);
    if (!wrong.empty()) {
      *problem = read.networks[i].name.empty()
                     ? NetworkText(IDS_WHY_OF_FIRST, {wrong})
                     : NetworkText(IDS_WHY_OF_NETWORK, {read.networks[i].name, wrong});
      return false;
    }
  }
  if (!current.empty()) {
    // An alias is accepted here as well as a name, in any letter case.
    read.current = FindNetwork(read.networks, current);
    if (read.current >= read.networks.size()) {
      *problem = Line(currentLine, IDS_WHY_CURRENT, current);
      return false;
    }
  }
  *set = std::move(read);
  return true;
}

// There are three outcomes: an entry that decodes is returned; one that is held but cannot be
// queried, or does not decode, gives a broken set with its problem; no entry gives the default set
// with `stored` false.
NetworkSet LoadNetworks(ProfileStore& profile) {
  NetworkSet set;
  std::string value;
  std::string problem;
  if (profile.Query(kProfileApplication, kNetworksKey, &value)) {
    if (DecodeNetworks(value, &set, &problem)) return set;
  } else if (profile.Holds(kProfileApplication, kNetworksKey)) {
    problem = StringResource(IDS_WHY_NOT_HEX);
  } else {
    return set;
  }
  set = NetworkSet();
  set.stored = true;
  set.broken = true;
  set.problem = problem;
  return set;
}

FsStatus SaveNetworks(ProfileStore& profile, const NetworkSet& set) {
  // A broken set holds only a default network, so writing it would lose the networks still in the
  // profile's entry.
  if (set.broken) return FsStatus(FsCode::kIoError, EINVAL);
  return profile.Write(kProfileApplication, kNetworksKey, EncodeNetworks(set));
}

std::vector<Network> NetworksOf(const ConfigRecord& record, const NetworkSet& set) {
  std::vector<Network> all = set.networks;
  if (all.empty()) all.emplace_back();
  Network& first = all[0];
  // What the record holds wins; where it holds nothing (no record yet) the
  // entry's stands.
  const NetAddress main = record.ownAddress;
  // With 2:5020/1 in the record and 1:1/1, 2:5020/1, 2:5020/7 in the entry, the result is
  // 2:5020/1, 2:5020/7: the entry's first address is dropped and the record's is not listed twice.
  // An all-zero record address is used only when the entry has none, so the first network always
  // ends up with an address.
  if (main.zone != 0 || main.net != 0 || main.node != 0 || first.addresses.empty()) {
    std::vector<NetAddress> addresses{main};
    // The entry's main address gives way to the record's; the others follow.
    for (size_t i = 1; i < first.addresses.size(); ++i)
      if (!(first.addresses[i] == main)) addresses.push_back(first.addresses[i]);
    first.addresses = std::move(addresses);
  }
  const std::string shown = ConfigText(record.outboundDir);
  // The record holds the outbound shown, which may be another zone's, so the main one is derived
  // from it. shownDir stays empty when both are the same. If the record has none, the entry's pair
  // is kept together.
  if (!shown.empty() || first.outboundDir.empty()) {
    first.outboundDir = BaseOutbound(shown);
    first.shownDir = shown == first.outboundDir ? std::string() : shown;
  }
  const std::string nodelist = ConfigText(record.nodelistDir);
  if (!nodelist.empty()) first.nodelistDir = nodelist;
  // Has to follow the merging of addresses above, since Main() is by then the record's address
  // where it has one.
  if (first.defaultZone == 0) first.defaultZone = first.Main().zone;
  return all;
}

// Writes the same network to both places. The record gets Shown(), not the main outbound, because
// NetworksOf derives the main one from it again.
void StoreFirstNetwork(const Network& first, ConfigRecord* record, NetworkSet* set) {
  if (set->networks.empty()) set->networks.emplace_back();
  record->ownAddress = first.Main();
  SetConfigText(record->outboundDir, first.Shown());
  SetConfigText(record->nodelistDir, first.nodelistDir);
  set->networks[0] = first;
}

// Gives the first problem found, so mending one may bring up the next. `index` must be within
// `all`. DecodeNetworks runs it for each network read, which makes a rule added here also decide
// whether stored entries can still be read.
std::string NetworkProblem(const std::vector<Network>& all, size_t index) {
  const Network& n = all[index];
  // Only a first network that stands alone may go without a name; adding a second makes the first
  // need one.
  if (n.name.empty() && (index != 0 || all.size() > 1)) return StringResource(IDS_WHY_NO_NAME);
  if (!n.name.empty() && !IsNetworkName(n.name)) return NetworkText(IDS_WHY_BAD_NAME, {n.name});
  for (const std::string& a : n.aliases)
    if (!IsNetworkName(a)) return NetworkText(IDS_WHY_BAD_NAME, {a});
  if (n.addresses.empty()) return StringResource(IDS_WHY_NO_ADDRESS);
  for (const NetAddress& a : n.addresses)
    if (a.zone == 0) return StringResource(IDS_WHY_ADDRESS_ZONE);
  if (!IsDirectoryValue(n.outboundDir)) return StringResource(IDS_WHY_OUTBOUND_PATH);
  // Other zones' outbounds are the main one's name with a dot and the zone behind it, so a main
  // outbound with such an extension would pass for one of them.
  bool hasDot = false;
  (void)OutboundExtension(n.outboundDir, &hasDot);
  if (hasDot) return StringResource(IDS_WHY_OUTBOUND_DOT);
  if (!n.nodelistDir.empty() && !IsDirectoryValue(n.nodelistDir))
    return StringResource(IDS_WHY_NODELIST_PATH);
  if (!n.shownDir.empty() && BaseOutbound(n.shownDir) != n.outboundDir)
    return StringResource(IDS_WHY_SHOWN);
  // Names and outbounds of two networks never meet.
  std::vector<std::string_view> names;
  // The network's own names are compared in pairs first, then with the other networks; "fsxnet"
  // with an alias "FSXNET" is already refused in the first step.
  if (!n.name.empty()) names.push_back(n.name);
  for (const std::string& a : n.aliases) names.push_back(a);
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      if (EqualsNoCase(names[i], names[j])) return NetworkText(IDS_WHY_NAME_TWICE, {names[i]});
  for (size_t other = 0; other < all.size(); ++other) {
    if (other == index) continue;
    for (std::string_view name : names)
      if (all[other].Named(name)) return NetworkText(IDS_WHY_NAME_TAKEN, {name});
    // An empty outbound of another network is passed over: while decoding, the first may still
    // lack the one its record supplies. The paths are compared as text, letter case included.
    if (!all[other].outboundDir.empty() && all[other].outboundDir == n.outboundDir)
      return StringResource(IDS_WHY_OUTBOUND_TAKEN);
  }
  return std::string();
}

size_t FindNetwork(const std::vector<Network>& all, std::string_view domain) {
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].Named(domain)) return i;
  return all.size();
}

// *all and *current are set even when the result is false; *problem is written only then.
bool LoadAllNetworks(ProfileStore& profile, std::vector<Network>* all, size_t* current,
                     std::string* problem) {
  const NetworkSet set = LoadNetworks(profile);
  ConfigRecord record;
  (void)LoadConfig(profile, &record);  // none yet: the entry's first network stands
  *all = NetworksOf(record, set);
  if (current != nullptr) *current = set.current;
  if (!set.broken) return true;
  *problem = NetworkText(IDS_NETWORKS_UNREADABLE, {profile.Location(), set.problem});
  return false;
}

size_t SelectNetwork(const std::vector<Network>& all, std::string_view name,
                     std::string* problem) {
  const size_t n = FindNetwork(all, name);
  if (n < all.size()) return n;
  std::string names;
  for (const Network& each : all) {
    // A first network without a name cannot be selected, so it is left out of the names offered.
    if (each.name.empty()) continue;
    if (!names.empty()) names += ", ";
    names += each.name;
  }
  *problem = NetworkText(IDS_NO_NETWORK_NAMED, {name, names});
  return n;
}

std::string FormatNetworkAddress(const NetAddress& address, const Network& network) {
  std::string text = FormatAddressWithPoint(address);
  if (!network.name.empty()) {
    text += '@';
    text += network.name;
  }
  return text;
}

// "1:2/3@fsxnet" gives the address and "fsxnet". "1:2/3@" fails, since an empty name is no network
// name, and so does a second '@'. *domain is set only on success.
bool ParseNetworkAddress(std::string_view text, NetAddress* address, std::string* domain) {
  const size_t at = text.find('@');
  std::string_view name;
  if (at != std::string_view::npos) {
    name = text.substr(at + 1);
    text = text.substr(0, at);
    if (!IsNetworkName(name)) return false;
  }
  if (!ParseAddress(text, address)) return false;
  domain->assign(name);
  return true;
}

bool NetworkHoldsZone(FileSystem& fs, const Network& network, uint16_t zone) {
  // Zone 0 means none was given; without this test it would match a network whose default zone is
  // not set.
  if (zone == 0) return false;
  if (zone == network.defaultZone) return true;
  for (const NetAddress& a : network.addresses)
    if (a.zone == zone) return true;
  if (network.outboundDir.empty()) return false;
  // The disk is asked last, after the zones known in memory.
  return fs.DirectoryExists(ZoneOutboundName(network.outboundDir, zone, network.defaultZone));
}

NetworkMatch MatchNetwork(FileSystem& fs, const std::vector<Network>& all,
                          const NetAddress& address, std::string_view domain, size_t current,
                          size_t preferred) {
  NetworkMatch match;
  if (!domain.empty()) {
    // A typed domain decides alone: whether that network holds the zone is not checked. For an
    // unknown one `network` is all.size(), so look at `kind` before using it as an index.
    match.network = FindNetwork(all, domain);
    if (match.network >= all.size()) match.kind = NetworkMatch::Kind::kUnknownDomain;
    return match;
  }
  match.network = current;
  // With one network, or no zone to go by, `current` stands and the disk is not touched.
  if (address.zone == 0 || all.size() < 2) return match;
  // The default SIZE_MAX fails the first test, which also keeps the index within `all`.
  if (preferred < all.size() && NetworkHoldsZone(fs, all[preferred], address.zone)) {
    match.network = preferred;
    return match;
  }
  for (size_t i = 0; i < all.size(); ++i)
    if (NetworkHoldsZone(fs, all[i], address.zone)) match.candidates.push_back(i);
  // With no candidate the result stays `current` and kFound, so kFound does not prove that the
  // network holds the zone. With several, `network` also stays `current`, and the caller has to
  // choose from `candidates`.
  if (match.candidates.size() == 1) match.network = match.candidates.front();
  if (match.candidates.size() > 1) match.kind = NetworkMatch::Kind::kAmbiguous;
  return match;
}

std::vector<ZoneDir> ZoneOutboundsOnDisk(FileSystem& fs, const std::string& mainOutbound,
                                         uint16_t defaultZone) {
  std::vector<ZoneDir> found;
  for (std::string& dir : ZoneOutbounds(fs, mainOutbound)) {
    bool hasDot = false;
    const std::string zone = OutboundExtension(dir, &hasDot);
    // The extension is read as hexadecimal, so ".00a" is zone 10; a directory without one is the
    // main outbound and gets the default zone. `dir` is moved away last, after its extension was
    // taken.
    found.push_back({hasDot ? LeadingHex16(zone) : defaultZone, std::move(dir)});
  }
  return found;
}

}  // namespace vnk
