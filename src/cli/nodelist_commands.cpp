// vornak nodelist: the nodelist editor's searches (an address, a sysop,
// a net) and the structure check of both indexes, on the nodelist of the
// configuration, as text or as JSON.  The records are the editor's fields;
// a record's password is not printed, only whether it has one.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_system.h"
#include "cli/commands.h"
#include "core/address.h"
#include "nodelist/lookup.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_check.h"
#include "nodelist/nodelist_problem.h"
#include "operations/notice_text.h"
#include "platform/display_text.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

struct FlagName {
  uint16_t bit;
  const char* name;
};
constexpr FlagName kFlags[] = {
    {NODE_ZONE, "zone"}, {NODE_REGION, "region"}, {NODE_HOST, "host"},
    {NODE_HUB, "hub"},   {NODE_CM, "cm"},
};

void JsonString(std::string& o, std::string_view bytes) {
  const std::string shown = DisplayText(bytes);
  o.push_back('"');
  for (char c : shown) {
    if (c == '"' || c == '\\') o.push_back('\\');
    o.push_back(c);
  }
  o.push_back('"');
}

void Record(CliRun& run, bool json, const NodeRecord& r) {
  std::string o;
  if (json) {
    o = "{\"zone\":" + std::to_string(r.zone) + ",\"net\":" + std::to_string(r.net) +
        ",\"node\":" + std::to_string(r.node) + ",\"hub\":" + std::to_string(r.hub) +
        ",\"sysop\":";
    JsonString(o, r.sysopName);
    o += ",\"system\":";
    JsonString(o, r.systemName);
    o += ",\"location\":";
    JsonString(o, r.location);
    o += ",\"phone\":";
    JsonString(o, r.phone);
    o += ",\"baud\":" + std::to_string(r.baudRate) + ",\"modem\":" + std::to_string(r.modemType) +
         ",\"callCost\":" + std::to_string(r.callCost) +
         ",\"userCost\":" + std::to_string(r.userCost) + ",\"flags\":[";
    bool first = true;
    for (const FlagName& f : kFlags) {
      if ((r.flags & f.bit) == 0) continue;
      if (!first) o += ',';
      first = false;
      o += std::string("\"") + f.name + "\"";
    }
    o += std::string("],\"password\":") + (r.password[0] != '\0' ? "true" : "false") + "}";
    run.out.Line(o);
    return;
  }
  std::string flags;
  for (const FlagName& f : kFlags) {
    if ((r.flags & f.bit) == 0) continue;
    if (!flags.empty()) flags += ',';
    flags += f.name;
  }
  char address[32];
  snprintf(address, sizeof address, "%u:%u/%u", unsigned(r.zone), unsigned(r.net),
           unsigned(r.node));
  o = address;
  if (o.size() < 15) o.append(15 - o.size(), ' ');
  o += ' ' + DisplayText(r.sysopName) + "  " + DisplayText(r.systemName) + "  " +
       DisplayText(r.location) + "  " + DisplayText(r.phone) + "  " +
       std::to_string(r.baudRate);
  if (!flags.empty()) o += "  " + flags;
  if (r.hub != 0) o += "  " + FillText(StringResource(IDS_CLI_RECORD_HUB), {std::to_string(r.hub)});
  run.out.Line(o);
}

// The records of one search, or why there are none.
int Found(CliRun& run, const NodelistResult& result, const std::vector<FoundNode>& found,
          const std::string& what) {
  const bool json = run.args.Has("--json");
  for (const FoundNode& f : found) Record(run, json, f.record);
  if (!found.empty() && !result.problem()) return CLI_EXIT_OK;
  if (found.empty() && !result.problem())
    run.Tell(FillText(LoadMessageText(MSG_CLI_NOT_IN_NODELIST), {what}));
  else
    run.Tell(what + ": " + NodelistProblemText(result));
  return CLI_EXIT_FAILED;
}

// "Z:N", or "N" in the own zone.
bool ParseNet(std::string_view text, uint16_t ownZone, uint16_t* zone, uint16_t* net) {
  NetAddress a;
  const size_t colon = text.find(':');
  const std::string withNode = std::string(text) + "/0";
  if (!ParseAddress(withNode, &a) || text.find('/') != std::string_view::npos) return false;
  if (colon == std::string_view::npos) a.zone = ownZone;
  *zone = a.zone;
  *net = a.net;
  return *zone != 0;
}

int Check(CliRun& run, const CliNetwork& network, NodelistSession& session) {
  const bool json = run.args.Has("--json");
  bool sound = true;
  for (const IndexCheckResult& r : CheckNodelistIndexes(session, run.fs, network.nodelistDir)) {
    sound = sound && r.sound();
    if (json) {
      std::string o = std::string("{\"index\":\"") + r.name + "\",\"path\":";
      JsonString(o, r.path);
      o += std::string(",\"read\":") + (r.read ? "true" : "false");
      if (r.read) {
        const IndexCheckReport& c = r.report;
        o += std::string(",\"sound\":") + (c.ok() ? "true" : "false") +
             ",\"entries\":" + std::to_string(c.entries) + ",\"leaves\":" +
             std::to_string(c.leaves) + ",\"indexBlocks\":" + std::to_string(c.indexBlocks) +
             ",\"freeBlocks\":" + std::to_string(c.freeBlocks) +
             ",\"levels\":" + std::to_string(c.levels) + ",\"check\":" +
             std::to_string(c.brokenCheck) + ",\"message\":";
        JsonString(o, c.message);
      } else {
        o += ",\"sound\":false,\"message\":";
        JsonString(o, r.failure.Describe());
      }
      run.out.Line(o + "}");
      continue;
    }
    const std::string path = DisplayText(r.path);
    if (!r.read) {
      const std::string line = FillText(LoadMessageText(MSG_CLI_INDEX_UNREADABLE),
                                        {path, r.opened == LockedOpenResult::kBusy
                                                   ? std::string(StringResource(IDS_CLI_INDEX_BUSY))
                                                   : r.failure.Describe()});
      run.out.Line(line);
      run.Tell(line);
      continue;
    }
    const IndexCheckReport& c = r.report;
    if (c.ok()) {
      run.out.Line(FillText(StringResource(IDS_CLI_INDEX_SOUND),
                            {path, std::to_string(c.entries), std::to_string(c.leaves),
                             std::to_string(c.indexBlocks), std::to_string(c.levels)}));
    } else {
      const std::string line =
          FillText(LoadMessageText(MSG_CLI_INDEX_DAMAGED),
                   {path, std::to_string(c.brokenCheck), std::to_string(c.block), c.message});
      run.out.Line(line);
      run.Tell(line);
    }
  }
  return sound ? CLI_EXIT_OK : CLI_EXIT_FAILED;
}

}  // namespace

int RunNodelist(CliRun& run) {
  std::vector<std::string> words = run.args.words;
  if (words.empty()) return run.Usage(StringResource(IDS_CLI_NO_NODELIST_COMMAND));
  const std::string what = words.front();
  words.erase(words.begin());
  if (what != "find" && what != "sysop" && what != "net" && what != "check")
    return run.Usage(FillText(StringResource(IDS_CLI_UNKNOWN_COMMAND), {DisplayText(what)}));
  run.command += " " + what;
  if (what == "check" && !words.empty())
    return run.Usage(FillText(StringResource(IDS_CLI_EXTRA_WORD), {DisplayText(words[0])}));
  if (what != "check" && words.empty())
    return run.Usage(StringResource(what == "sysop" ? IDS_CLI_NO_NAME : IDS_CLI_NO_ADDRESS));
  if (what == "net" && words.size() > 1)
    return run.Usage(FillText(StringResource(IDS_CLI_EXTRA_WORD), {DisplayText(words[1])}));
  CliNetwork network;
  if (!OpenNetwork(run, &network)) return CLI_EXIT_FAILED;
  NodelistSession session(run.fs);
  if (what == "check") return Check(run, network, session);
  std::vector<FoundNode> found;
  if (what == "sysop") {
    std::string name;
    for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
    const NodelistResult result = FindSysop(session, network.nodelistDir, name, &found);
    return Found(run, result, found, DisplayText(name));
  }
  if (what == "net") {
    uint16_t zone = 0, net = 0;
    if (!ParseNet(words[0], network.own.zone, &zone, &net))
      return run.Usage(FillText(StringResource(IDS_CLI_BAD_NET), {DisplayText(words[0])}));
    const NodelistResult result = FindNet(session, network.nodelistDir, zone, net, &found);
    return Found(run, result, found, std::to_string(zone) + ":" + std::to_string(net));
  }
  std::vector<NetAddress> addresses;
  for (const std::string& w : words) {
    NetAddress a;
    if (!ParseAddress(w, &a))
      return run.Usage(FillText(StringResource(IDS_CLI_BAD_ADDRESS), {DisplayText(w)}));
    if (a.zone == 0) a.zone = network.own.zone;
    addresses.push_back(a);
  }
  int code = CLI_EXIT_OK;
  for (const NetAddress& a : addresses) {
    found.clear();
    const NodelistResult result = FindNodes(session, network.nodelistDir, a, &found);
    if (Found(run, result, found, FormatAddress(a)) != CLI_EXIT_OK) code = CLI_EXIT_FAILED;
  }
  return code;
}

}  // namespace vnk
