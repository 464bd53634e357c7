/*
 * Turns the configuration and the typed arguments into the networks, zone scans, entries,
 * addresses, flavors and durations a subcommand works with. OpenSystem comes first: it fills the
 * CliSystem that AddressNetwork, TakeAddresses and Scope read. Scope's networks go to ScanZones,
 * whose scans FindEntries then searches for the typed names. A network's index is its place in
 * both `all` and `networks`, and is what scans and nodes carry to name it. Refusals are told
 * through the CliRun, and the caller gets an exit code or false.
 */
#include "cli/cli_system.h"

#include <algorithm>
#include <filesystem>

#include "core/address.h"
#include "core/config_record.h"
#include "core/entry_types.h"
#include "nodelist/lookup.h"
#include "nodelist/nodelist_problem.h"
#include "operations/network_context.h"
#include "operations/notice_text.h"
#include "platform/clock.h"
#include "platform/display_text.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

std::string Message(int id, std::initializer_list<std::string_view> parts) {
  return FillText(LoadMessageText(id), parts);
}

std::string LastPart(const std::string& dir) {
  // Trailing slashes go first, or the last part would be empty: "out/outbound.001/" gives
  // "outbound.001".
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const size_t slash = d.find_last_of('/');
  return slash == std::string::npos ? d : d.substr(slash + 1);
}

// Makes paths comparable as text: absolute, with "." and ".." folded and no trailing slash. The
// folding is purely lexical, so symbolic links are not resolved.
std::string Normal(std::string_view path) {
  std::string p = std::filesystem::path(AbsolutePath(path)).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::vector<std::string> Parts(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    // On the last part `slash` is npos, and substr cuts the oversized length to what remains.
    // Empty parts are kept: "a//b" gives "a", "" and "b".
    parts.emplace_back(text.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// How a typed name stands to one on disk.
enum class Match { kNone, kExact, kAlike };
Match NameMatch(std::string_view typed, std::string_view onDisk) {
  if (typed == onDisk) return Match::kExact;
  // A name that does not display plainly can also be typed the way the listings show it. That
  // counts as alike, not exact, so a file really named that way wins.
  if (EqualsNoCase(typed, onDisk) ||
      (!IsPlainDisplayText(onDisk) && EqualsNoCase(DisplayText(onDisk), typed)))
    return Match::kAlike;
  return Match::kNone;
}
// A pair is only as good as its weaker half: exact with alike is alike, and none on either side is
// none.
Match Both(Match a, Match b) {
  if (a == Match::kNone || b == Match::kNone) return Match::kNone;
  return a == Match::kExact && b == Match::kExact ? Match::kExact : Match::kAlike;
}

// How `parts` (a point directory or none, and a name) name the entry.
Match EntryMatch(const std::vector<std::string>& parts, const OutboundEntry& e) {
  // A bare name is compared without regard to the point directory, so "00000002.flo" also matches
  // inside one. Two parts need an entry that has a point directory; three or more match nothing.
  if (parts.size() == 1) return NameMatch(parts[0], e.name);
  if (parts.size() == 2 && !e.pointDir.empty())
    return Both(NameMatch(parts[0], e.pointDir), NameMatch(parts[1], e.name));
  return Match::kNone;
}

}  // namespace

std::vector<const CliNetwork*> CliSystem::Scope() const {
  // The pointers lead into `networks`, so they hold only while that vector is left unchanged.
  std::vector<const CliNetwork*> scope;
  for (const CliNetwork& n : networks)
    if (!Selected() || n.index == selected) scope.push_back(&n);
  return scope;
}

std::string CliSystem::Shown(const NetAddress& address, size_t network) const {
  if (networks.size() < 2 || network >= all.size()) return FormatAddressWithPoint(address);
  return FormatNetworkAddress(address, all[network]);
}

int OpenSystem(CliRun& run, CliSystem* system) {
  const std::string path =
      run.args.Has("--config") ? run.args.Value("--config") : std::string(kProfileFileName);
  IniProfileStore profile(run.fs, path);
  std::string reason;
  if (profile.Unusable(&reason)) {
    run.Tell(Message(MSG_CLI_CONFIG_UNUSABLE, {DisplayText(profile.Location()), reason}));
    return CLI_EXIT_FAILED;
  }
  ConfigRecord config;
  if (!LoadConfig(profile, &config)) {
    run.Tell(Message(MSG_CLI_NO_CONFIG, {DisplayText(profile.Location())}));
    return CLI_EXIT_FAILED;
  }
  // A networks entry that cannot be read leaves the first network, the
  // record's: a command that names none works there, after saying so.
  std::string why;
  if (!LoadAllNetworks(profile, &system->all, nullptr, &why)) {
    if (run.args.Has("--network")) return run.Failed(DisplayText(why));
    run.Tell(DisplayText(why));
  }
  // The result of the load is ignored, so the limit must start from a usable default.
  uint32_t minutes = DEFAULT_STALE_FLAG_MINUTES;
  (void)LoadStaleFlagMinutes(profile, &minutes);
  StaleFlagRules flags;
  // Widened before multiplying, because a large number of minutes times 60 would not fit in 32
  // bits.
  flags.limitSeconds = int64_t(minutes) * 60;
  flags.ownProcess = CurrentProcessId();
  flags.runStart = int64_t(run.clock.Now());
  system->networks.clear();
  // Built in the order of `all`, one for one, so that one index serves both vectors.
  for (size_t i = 0; i < system->all.size(); ++i) {
    const Network& n = system->all[i];
    system->networks.push_back(
        CliNetwork{i, n.name, n.Main(), n.outboundDir, n.defaultZone, n.nodelistDir, n, flags});
  }
  if (run.args.Has("--network")) {
    // Has to follow the loop above: Selected() compares the index with networks.size() and would
    // be false while that is empty. An index out of range means that no network was found, and
    // `why` then goes into the usage error.
    system->selected = SelectNetwork(system->all, run.args.Value("--network"), &why);
    if (!system->Selected()) return run.Usage(DisplayText(why));
  }
  return CLI_EXIT_OK;
}

OperationContext ContextOf(FileSystem& fs, Clock& clock, const CliNetwork& network,
                           const std::string& zoneDir) {
  OperationContext context =
      NetworkOperationContext(fs, clock, network.network, network.flags, nullptr);
  // The context is built for the network as a whole, then pointed at the one zone's directory.
  context.outboundDir = zoneDir;
  return context;
}

int AddressNetwork(CliRun& run, const CliSystem& system, std::string_view text, CliNode* node,
                   size_t preferred) {
  NetAddress address;
  std::string domain, why;
  if (!ParseNetworkAddress(text, &address, &domain))
    return run.Usage(FillText(StringResource(IDS_CLI_BAD_ADDRESS), {DisplayText(text)}));
  // The choice runs from the most explicit to the least: the typed domain, then --network, then
  // the zone's match. *node is written only at the end, so a refusal leaves it as it was.
  size_t network = 0;
  if (!domain.empty()) {
    network = SelectNetwork(system.all, domain, &why);
    if (network >= system.all.size()) return run.Usage(DisplayText(why));
    if (system.Selected() && network != system.selected)
      return run.Usage(FillText(StringResource(IDS_CLI_NOT_OF_NETWORK),
                                {DisplayText(text), system.all[system.selected].name}));
  } else if (system.Selected()) {
    network = system.selected;
  } else {
    // The default `preferred`, SIZE_MAX, is out of range and makes the first network the current
    // one.
    const size_t current = preferred < system.all.size() ? preferred : 0;
    const NetworkMatch match =
        MatchNetwork(run.fs, system.all, address, domain, current, preferred);
    if (match.kind == NetworkMatch::Kind::kAmbiguous) {
      std::vector<std::string> names;
      for (size_t n : match.candidates) names.push_back(system.all[n].name);
      return run.Usage(FillText(StringResource(IDS_CLI_AMBIGUOUS_ZONE),
                                {DisplayText(text), std::to_string(address.zone),
                                 FirstNames(names)}));
    }
    network = match.network < system.all.size() ? match.network : 0;
  }
  // Filled in last because it depends on the network chosen: "250/8" becomes 2:250/8 where the
  // main address is in zone 2.
  if (address.zone == 0) address.zone = system.all[network].Main().zone;
  node->network = network;
  node->address = address;
  return CLI_EXIT_OK;
}

// A session is made at the first request for a directory and reused after that. The key is the
// directory's text, so two spellings of one directory get two sessions. The reference stays good
// as long as this object lives.
NodelistSession& CliNodelists::For(const std::string& dir) {
  std::unique_ptr<NodelistSession>& session = sessions_[dir];
  if (!session) session = std::make_unique<NodelistSession>(fs_);
  return *session;
}

bool ScanZones(CliRun& run, FileSystem& fs, const std::vector<const CliNetwork*>& networks,
               std::optional<uint16_t> zone, std::vector<ZoneScan>* zones, bool judgeFlags) {
  // Runs parallel to *zones: of[i] is the network of (*zones)[i]. That holds only if the caller
  // passes *zones empty. Directories are all gathered before the first scan, so nothing is scanned
  // when none is found.
  std::vector<const CliNetwork*> of;
  for (const CliNetwork* n : networks) {
    for (ZoneDir& d : ZoneOutboundsOnDisk(fs, n->outbound, n->baseZone)) {
      if (zone && d.zone != *zone) continue;
      ZoneScan z;
      z.network = n->index;
      z.zone = d.zone;
      // Taken before the path is moved out on the next line.
      z.name = LastPart(d.path);
      z.dir = std::move(d.path);
      zones->push_back(std::move(z));
      of.push_back(n);
    }
  }
  if (zones->empty()) {
    std::vector<std::string> outbounds;
    for (const CliNetwork* n : networks) outbounds.push_back(DisplayText(n->outbound));
    const std::string where = FirstNames(outbounds);
    if (zone)
      run.Tell(Message(MSG_CLI_NO_ZONE, {std::to_string(*zone), where}));
    else
      run.Tell(Message(MSG_CLI_NO_OUTBOUND, {where}));
    return false;
  }
  for (size_t i = 0; i < zones->size(); ++i) {
    ZoneScan& z = (*zones)[i];
    ScanPlace place = NetworkScanPlace(fs, of[i]->network, z.dir);
    // Without judgeFlags the place keeps the time and flag rules NetworkScanPlace gave it.
    if (judgeFlags) {
      place.now = int64_t(run.clock.Now());
      place.flags = of[i]->flags;
    }
    // A scan's result is only recorded here; the function still returns true, so callers look at
    // each zone's status.
    z.status = ScanOutbound(place, z.list.get());
  }
  return true;
}

std::string EntryFileText(const ZoneScan& zone, const OutboundEntry& entry) {
  // A listed entry is a line inside a list file, so the file to name is its parent.
  const OutboundEntry& file =
      IsListedEntry(entry) && entry.parent != nullptr ? *entry.parent : entry;
  std::string text = zone.name;
  text += '/';
  if (!file.pointDir.empty()) {
    text.append(file.pointDir);
    text += '/';
  }
  text.append(file.name);
  return text;
}

std::string ShownListedLine(const OutboundEntry& line) {
  std::string shown(line.listedPath);
  if (TypeBits(line.typeWord) != TYPE_REQUESTED_FILE) return shown;
  // "NAME !PASSWORD [+T]": each word behind the name that starts with "!".
  size_t i = shown.find_first_of(" \t");
  // Starts at the first blank, so a name that itself begins with "!" is kept. "FILES !ABC +5"
  // becomes "FILES !*** +5"; the mask has a fixed length and does not show how long the word was.
  while (i != std::string::npos) {
    const size_t word = shown.find_first_not_of(" \t", i);
    if (word == std::string::npos) break;
    if (shown[word] == '!') {
      const size_t end = shown.find_first_of(" \t", word);
      shown.replace(word, (end == std::string::npos ? shown.size() : end) - word, "!***");
    }
    // Searching from the start of the word, not its old end, stays right after the replacement has
    // changed the length.
    i = shown.find_first_of(" \t", word);
  }
  return shown;
}

// Each text is turned into candidate part lists per zone, and these are compared with the zone's
// unlisted entries. The entries found point into the lists the zones own, so `zones` must outlive
// *found.
bool FindEntries(CliRun& run, std::vector<ZoneScan>& zones, const std::vector<std::string>& texts,
                 std::vector<NamedEntry>* found) {
  bool all = true;
  std::vector<std::string> zoneDirs;
  for (const ZoneScan& z : zones) zoneDirs.push_back(Normal(z.dir));
  for (const std::string& text : texts) {
    // Each zone's parts of the text: a path into its outbound, or the
    // text with or without the zone's outbound in front.
    std::vector<std::vector<std::vector<std::string>>> forms(zones.size());
    const std::string normal = Normal(text);
    bool inside = false;
    for (size_t z = 0; z < zones.size(); ++z) {
      const std::string& dir = zoneDirs[z];
      // The slash test keeps "outbound.001/x" from passing as a path inside "outbound". The length
      // test asks for at least one character behind the slash.
      if (normal.size() > dir.size() + 1 && normal.compare(0, dir.size(), dir) == 0 &&
          normal[dir.size()] == '/') {
        forms[z].push_back(Parts(std::string_view(normal).substr(dir.size() + 1)));
        inside = true;
      }
    }
    // Only a text that is no path into any of the zones is read as a listed or bare name.
    if (!inside) {
      const std::vector<std::string> parts = Parts(text);
      for (size_t z = 0; z < zones.size(); ++z) {
        forms[z].push_back(parts);
        // Both readings are kept, since the first part may be a point directory as well as the
        // zone's outbound. "outbound/00FA0008.out" is tried whole and as "00FA0008.out".
        if (parts.size() >= 2 && NameMatch(parts[0], zones[z].name) != Match::kNone)
          forms[z].emplace_back(parts.begin() + 1, parts.end());
      }
    }
    std::vector<NamedEntry> exact, alike;
    for (size_t z = 0; z < zones.size(); ++z) {
      for (OutboundEntry* e = zones[z].list->front(); e != nullptr; e = e->next) {
        if (IsListedEntry(*e)) continue;
        Match best = Match::kNone;
        for (const auto& parts : forms[z]) {
          const Match m = EntryMatch(parts, *e);
          // Exact replaces whatever came before, while alike only replaces none, so the order of
          // the forms does not matter.
          if (m == Match::kExact || (m == Match::kAlike && best == Match::kNone)) best = m;
        }
        if (best == Match::kExact) exact.push_back({z, e});
        if (best == Match::kAlike) alike.push_back({z, e});
      }
    }
    // Exact matches in any zone push out the alike ones. With "A.out" and "a.out" both on disk,
    // typing "a.out" names one file and is not ambiguous.
    const std::vector<NamedEntry>& named = exact.empty() ? alike : exact;
    if (named.size() == 1) {
      found->push_back(named[0]);
      continue;
    }
    // The loop goes on after a miss, so one run tells of every text that fails.
    all = false;
    if (named.empty()) {
      run.Tell(Message(MSG_CLI_NO_ENTRY, {DisplayText(text)}));
      continue;
    }
    std::vector<std::string> names;
    for (const NamedEntry& n : named) names.push_back(EntryFileText(zones[n.zone], *n.entry));
    run.Tell(Message(MSG_CLI_AMBIGUOUS, {DisplayText(text), FirstNames(names)}));
  }
  return all;
}

bool ZoneOption(CliRun& run, std::optional<uint16_t>* zone) {
  if (!run.args.Has("--zone")) return true;
  const std::string text = run.args.Value("--zone");
  uint32_t value = 0;
  for (char c : text) {
    // The size is tested before the next digit is added, so the value cannot wrap round in 32 bits
    // however many digits are typed. 0x10000 marks a refusal.
    if (c < '0' || c > '9' || value > 0xFFFF) {
      value = 0x10000;
      break;
    }
    value = value * 10 + uint32_t(c - '0');
  }
  // Catches an empty text and "0", which leave 0, and a last digit that goes over, as in "65536".
  if (value == 0 || value > 0xFFFF) {
    run.Usage(FillText(StringResource(IDS_CLI_BAD_ZONE), {DisplayText(text)}));
    return false;
  }
  *zone = uint16_t(value);
  return true;
}

int TakeAddresses(CliRun& run, const CliSystem& system, CliNodelists& nodelists,
                  const std::vector<std::string>& texts, bool unlisted,
                  std::vector<CliNode>* nodes, size_t preferred) {
  int code = CLI_EXIT_OK;
  for (const std::string& text : texts) {
    CliNode node;
    // A usage error ends the run of texts at once, whereas an unlisted address below is told of
    // and the rest are still checked. Either way *nodes may already hold earlier addresses.
    if (int refused = AddressNetwork(run, system, text, &node, preferred); refused != CLI_EXIT_OK)
      return refused;
    const CliNetwork& network = system.networks[node.network];
    // No nodelist to ask: the address is taken as typed, as the dialogs take it.
    if (!network.nodelistDir.empty()) {
      // The domain has done its work in choosing the network, so the text is cut at "@" before the
      // check.
      const AddressCheck check =
          CheckOperatorAddress(nodelists.For(network.nodelistDir), network.nodelistDir,
                               network.own.zone, std::string_view(text).substr(0, text.find('@')));
      if (check.found == AddressFound::kRefused)
        return run.Usage(FillText(StringResource(IDS_CLI_BAD_ADDRESS), {DisplayText(text)}));
      // The check's address replaces the parsed one even when `unlisted` lets an unconfirmed
      // address through.
      node.address = check.address;
      const std::string shown = system.Shown(check.address, node.network);
      if (!unlisted && check.found == AddressFound::kNotListed) {
        run.Tell(Message(MSG_CLI_NOT_LISTED, {shown}));
        code = CLI_EXIT_FAILED;
        continue;
      }
      if (!unlisted && check.found == AddressFound::kProblem) {
        run.Tell(Message(MSG_CLI_NODELIST_PROBLEM, {shown, NodelistProblemText(check.lookup)}));
        code = CLI_EXIT_FAILED;
        continue;
      }
    }
    // Compared after the check has settled the address, so two spellings of one node in the same
    // network count once.
    if (std::find(nodes->begin(), nodes->end(), node) == nodes->end()) nodes->push_back(node);
  }
  return code;
}

namespace {

struct FlavorNameRow {
  const char* name;
  uint32_t flavor;
};
// Read in both directions: ParseFlavor goes from name to value, FlavorName from value to name.
constexpr FlavorNameRow kFlavorNames[] = {
    {"normal", FLAVOR_NORMAL}, {"crash", FLAVOR_CRASH}, {"direct", FLAVOR_DIRECT},
    {"hold", FLAVOR_HOLD},     {"leave", FLAVOR_LEAVE}, {"immediate", FLAVOR_IMMEDIATE},
};

}  // namespace

// *flavor is left alone when no name matches.
bool ParseFlavor(std::string_view text, uint32_t* flavor) {
  for (const FlavorNameRow& row : kFlavorNames) {
    if (EqualsNoCase(text, row.name)) {
      *flavor = row.flavor;
      return true;
    }
  }
  return false;
}

const char* FlavorName(uint32_t flavor) {
  for (const FlavorNameRow& row : kFlavorNames)
    if (row.flavor == flavor) return row.name;
  // A value that is not in the table is shown as "normal".
  return "normal";
}

bool FlavorOption(CliRun& run, const char* option, uint32_t fallback, uint32_t* flavor) {
  *flavor = fallback;
  if (!run.args.Has(option)) return true;
  const std::string text = run.args.Value(option);
  if (ParseFlavor(text, flavor)) return true;
  run.Usage(FillText(StringResource(IDS_CLI_BAD_FLAVOR), {DisplayText(text)}));
  return false;
}

// Adds up number and unit pairs: "1d12h" is 86400 + 12 * 3600 = 129600. Units may come in any
// order or repeat, and a single number without one is seconds. *seconds is written only on
// success.
bool ParseDuration(std::string_view text, int64_t* seconds) {
  if (text.empty()) return false;
  int64_t total = 0;
  size_t i = 0;
  bool unitless = true;
  while (i < text.size()) {
    int64_t number = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      // Tested before each further digit, which keeps the multiplication by ten within 64 bits.
      if (number > (int64_t(1) << 40)) return false;
      number = number * 10 + (text[i] - '0');
    }
    // Refuses a unit with no number before it, such as "h" or the second "d" of "1dd".
    if (digits == 0) return false;
    int64_t unit = 1;
    if (i < text.size()) {
      switch (text[i]) {
        case 's': unit = 1; break;
        case 'm': unit = 60; break;
        case 'h': unit = 3600; break;
        case 'd': unit = 86400; break;
        case 'w': unit = 7 * 86400; break;
        default: return false;
      }
      ++i;
      // Once a unit has been seen, a bare number at the end is refused.
      unitless = false;
    } else if (!unitless) {
      return false;  // "1d12": the last number needs its unit
    }
    total += number * unit;
  }
  *seconds = total;
  return true;
}

}  // namespace vnk
