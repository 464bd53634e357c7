// vornak nodelist: the nodelist editor's searches (an address, a sysop,
// a net) and the structure check of both indexes, as text or as JSON.  An
// address or a net is looked up in its network's nodelist; a sysop and the
// check go through the nodelist of every network (or --network's), each
// directory once.  The records are the editor's fields; a record's
// password is not printed, only whether it has one.
#include <algorithm>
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

// A bit of NodeRecord::flags and the word printed for it. Record walks the table for both output
// forms, so a new row shows up in text and JSON alike.
struct FlagName {
  uint16_t bit;
  const char* name;
};
// Row order is print order. Each bit is tested on its own, so a record with both the hub and cm
// bits set prints "hub,cm" as text and "hub","cm" in the JSON array.
constexpr FlagName kFlags[] = {
    {NODE_ZONE, "zone"}, {NODE_REGION, "region"}, {NODE_HOST, "host"},
    {NODE_HUB, "hub"},   {NODE_CM, "cm"},
};

// Appends `bytes` to `o` as a quoted string. DisplayText runs first and the escaping second, so
// any quote or backslash in the converted text is escaped too: a"b becomes "a\"b".
void JsonString(std::string& o, std::string_view bytes) {
  const std::string shown = DisplayText(bytes);
  o.push_back('"');
  for (char c : shown) {
    if (c == '"' || c == '\\') o.push_back('\\');
    o.push_back(c);
  }
  o.push_back('"');
}

// Prints one record as one line: a complete JSON object, or text columns. There is no enclosing
// JSON array, so several records come out as one object per line.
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
    // The separator goes before every name but the first, so a record with none of the listed bits
    // gives an empty array.
    bool first = true;
    for (const FlagName& f : kFlags) {
      if ((r.flags & f.bit) == 0) continue;
      if (!first) o += ',';
      first = false;
      o += std::string("\"") + f.name + "\"";
    }
    // Only the first byte of the password is looked at, to give true or false. The text form has
    // no such column.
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
  // snprintf keeps the text within the buffer and terminated, cutting it if it were longer.
  char address[32];
  snprintf(address, sizeof address, "%u:%u/%u", unsigned(r.zone), unsigned(r.net),
           unsigned(r.node));
  o = address;
  // Pads the address to 15 columns: "1:234/5" has 7 characters and gets 8 spaces. A longer address
  // is not cut, and the space added next still separates it from the sysop.
  if (o.size() < 15) o.append(15 - o.size(), ' ');
  o += ' ' + DisplayText(r.sysopName) + "  " + DisplayText(r.systemName) + "  " +
       DisplayText(r.location) + "  " + DisplayText(r.phone) + "  " +
       std::to_string(r.baudRate);
  // Flags and hub come last because they are optional, so leaving them out shifts no other column.
  // JSON writes "hub" even when it is 0.
  if (!flags.empty()) o += "  " + flags;
  if (r.hub != 0) o += "  " + FillText(StringResource(IDS_CLI_RECORD_HUB), {std::to_string(r.hub)});
  run.out.Line(o);
}

// The records of one search, or why there are none.
int Found(CliRun& run, const NodelistResult& result, const std::vector<FoundNode>& found,
          const std::string& what) {
  const bool json = run.args.Has("--json");
  // Records are printed before the result is judged. If a problem came up after some were found,
  // they are still shown, then the problem is told and the code is a failure.
  for (const FoundNode& f : found) Record(run, json, f.record);
  if (!found.empty() && !result.problem()) return CLI_EXIT_OK;
  if (found.empty() && !result.problem())
    run.Tell(FillText(LoadMessageText(MSG_CLI_NOT_IN_NODELIST), {what}));
  else
    run.Tell(what + ": " + NodelistProblemText(result));
  return CLI_EXIT_FAILED;
}

// The nodelist directories of the networks a command works in, each once.
std::vector<std::string> NodelistDirs(const CliSystem& system) {
  std::vector<std::string> dirs;
  // Keeps the order of Scope() and the first mention of each directory. Paths are compared as
  // text, so two spellings of one directory count as two.
  for (const CliNetwork* n : system.Scope())
    if (!n->nodelistDir.empty() &&
        std::find(dirs.begin(), dirs.end(), n->nodelistDir) == dirs.end())
      dirs.push_back(n->nodelistDir);
  return dirs;
}

// The nodelist of network `network`, or why it has none: false.
bool NodelistOf(CliRun& run, const CliSystem& system, size_t network, std::string* dir) {
  *dir = system.networks[network].nodelistDir;
  // `*dir` has been set by now in either case, so after a false return it is empty. `network` must
  // be a valid index into system.networks; it is not checked here.
  if (!dir->empty()) return true;
  run.Tell(FillText(StringResource(IDS_COMPILE_NETWORK_NO_NODELIST),
                    {DisplayText(system.networks[network].name)}));
  return false;
}

// Reports on each index of one directory. One that cannot be read or is damaged does not stop the
// loop, but makes the code a failure.
int Check(CliRun& run, const std::string& nodelistDir, NodelistSession& session) {
  const bool json = run.args.Has("--json");
  bool sound = true;
  for (const IndexCheckResult& r : CheckNodelistIndexes(session, run.fs, nodelistDir)) {
    sound = sound && r.sound();
    // In JSON a fault is told only inside the object, while the text form also passes the line to
    // run.Tell.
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
        // An index that was not read has no counts, so "entries", "leaves" and the other numbers
        // are left out; a consumer has to look at "read" first.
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
  // A copy, so that taking off the subcommand leaves run.args.words as it was.
  std::vector<std::string> words = run.args.words;
  if (words.empty()) return run.Usage(StringResource(IDS_CLI_NO_NODELIST_COMMAND));
  const std::string what = words.front();
  words.erase(words.begin());
  if (what != "find" && what != "sysop" && what != "net" && what != "check")
    return run.Usage(FillText(StringResource(IDS_CLI_UNKNOWN_COMMAND), {DisplayText(what)}));
  run.command += " " + what;
  // The word counts are checked before OpenSystem, so a wrong command line is refused without
  // opening anything. "find" and "sysop" take one word or more, "net" exactly one, "check" none.
  if (what == "check" && !words.empty())
    return run.Usage(FillText(StringResource(IDS_CLI_EXTRA_WORD), {DisplayText(words[0])}));
  if (what != "check" && words.empty())
    return run.Usage(StringResource(what == "sysop" ? IDS_CLI_NO_NAME : IDS_CLI_NO_ADDRESS));
  if (what == "net" && words.size() > 1)
    return run.Usage(FillText(StringResource(IDS_CLI_EXTRA_WORD), {DisplayText(words[1])}));
  CliSystem system;
  if (int code = OpenSystem(run, &system); code != CLI_EXIT_OK) return code;
  CliNodelists nodelists(run.fs);
  if (what == "check" || what == "sysop") {
    const std::vector<std::string> dirs = NodelistDirs(system);
    // No network in scope names a directory. NodelistOf is called for the message it prints about
    // the main network; `none` is not used afterwards.
    if (dirs.empty()) {
      std::string none;
      return NodelistOf(run, system, system.Main().index, &none) ? CLI_EXIT_OK : CLI_EXIT_FAILED;
    }
    if (what == "check") {
      // Every directory is checked even after a failure, and one failure decides the code.
      int code = CLI_EXIT_OK;
      for (const std::string& dir : dirs)
        if (Check(run, dir, nodelists.For(dir)) != CLI_EXIT_OK) code = CLI_EXIT_FAILED;
      return code;
    }
    std::string name;
    // A name may come as several words: John and Smith are joined to "John Smith", with no quoting
    // needed in the shell.
    for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
    // Found in any of them is found; a nodelist that cannot tell is told of.
    std::vector<FoundNode> found;
    NodelistResult result;
    for (const std::string& dir : dirs) {
      const NodelistResult each = FindSysop(nodelists.For(dir), dir, name, &found);
      // With one directory its result is passed on as it is. With several, only a problem is kept,
      // the last one if there are more, so that a later directory without one does not hide it.
      if (each.problem() || dirs.size() == 1) result = each;
    }
    return Found(run, result, found, DisplayText(name));
  }
  // An address, or a net as "Z:N" or "N" (the zone of its network's main
  // address), "@NETWORK" behind either: in its network's nodelist.
  std::vector<FoundNode> found;
  if (what == "net") {
    const std::string& text = words[0];
    // Splits "1:234@NAME" into net "1:234" and the part from "@" on. Without "@", `at` is npos and
    // substr takes the whole text.
    const size_t at = text.find('@');
    const std::string net = text.substr(0, at);
    CliNode typed;
    NetAddress parsed;
    // A "/" is refused first, since the "/0" added here is meant to be the only node part.
    if (net.find('/') != std::string::npos || !ParseAddress(net + "/0", &parsed))
      return run.Usage(FillText(StringResource(IDS_CLI_BAD_NET), {DisplayText(text)}));
    // AddressNetwork takes a node address, so the net is dressed up as one: "1:234@NAME" becomes
    // "1:234/0@NAME". Only the zone and net of the answer are used below.
    const std::string asNode = net + "/0" + (at == std::string::npos ? "" : text.substr(at));
    if (int code = AddressNetwork(run, system, asNode, &typed); code != CLI_EXIT_OK) return code;
    std::string dir;
    if (!NodelistOf(run, system, typed.network, &dir)) return CLI_EXIT_FAILED;
    const NodelistResult result =
        FindNet(nodelists.For(dir), dir, typed.address.zone, typed.address.net, &found);
    return Found(run, result, found,
                 std::to_string(typed.address.zone) + ":" + std::to_string(typed.address.net));
  }
  // All addresses are resolved before the first lookup, so a bad one ends the command before any
  // record is printed.
  std::vector<CliNode> nodes;
  for (const std::string& w : words) {
    CliNode typed;
    if (int code = AddressNetwork(run, system, w, &typed); code != CLI_EXIT_OK) return code;
    nodes.push_back(typed);
  }
  int code = CLI_EXIT_OK;
  for (const CliNode& node : nodes) {
    std::string dir;
    if (!NodelistOf(run, system, node.network, &dir)) {
      code = CLI_EXIT_FAILED;
      continue;
    }
    // `found` is shared by all rounds; without the clear, records of an earlier address could be
    // printed again under this one.
    found.clear();
    const NodelistResult result = FindNodes(nodelists.For(dir), dir, node.address, &found);
    std::string shown = FormatAddress(node.address);
    // The network is named only where there are several to tell apart and it has a name.
    if (system.networks.size() > 1 && !system.networks[node.network].name.empty())
      shown += "@" + system.networks[node.network].name;
    if (Found(run, result, found, shown) != CLI_EXIT_OK) code = CLI_EXIT_FAILED;
  }
  return code;
}

}  // namespace vnk
