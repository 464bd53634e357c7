// The subcommands that change the outbound: each checks its command line
// as the dialog checks what the operator types, then runs the dialog's
// operation (src/operations) for each node or entry in turn and prints
// what came of it (cli/cli_report.h).  Termination waits while they run
// (platform/termination.h), so that no busy flag is left behind.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_report.h"
#include "cli/cli_system.h"
#include "cli/commands.h"
#include "cli/dry_run_file_system.h"
#include "core/address.h"
#include "operations/change_journal.h"
#include "operations/cleanup.h"
#include "operations/erase.h"
#include "operations/files.h"
#include "operations/flavor.h"
#include "operations/notice_text.h"
#include "operations/poll.h"
#include "operations/readdress.h"
#include "operations/unorphan.h"
#include "outbound/flow_line.h"
#include "platform/clock.h"
#include "platform/display_text.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/termination.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

std::string Message(int id, std::initializer_list<std::string_view> parts) {
  return FillText(LoadMessageText(id), parts);
}

// The disk a changing command works on: the real one, or with --dry-run
// one that keeps every change in memory.
class ChangeDisk {
 public:
  explicit ChangeDisk(CliRun& run)
      : dry_(run.fs, int64_t(run.clock.Now())),
        fs_(run.dryRun() ? static_cast<FileSystem&>(dry_) : run.fs) {}
  FileSystem& fs() { return fs_; }

 private:
  DryRunFileSystem dry_;
  FileSystem& fs_;
};

// What every change of a command runs under: its disk, termination
// waiting, and the report of what it did.
struct Change {
  explicit Change(CliRun& run) : disk(run), report(run) {}
  FileSystem& fs() { return disk.fs(); }
  ChangeDisk disk;
  TerminationHeld held;
  OutcomeReport report;
};

// A merge or re-address an earlier run left unfinished in any zone's
// outbound of `networks` is finished or undone first, as at the screen's
// start.
void FinishEarlierChanges(CliRun& run, FileSystem& fs,
                          const std::vector<const CliNetwork*>& networks, OutcomeReport* report) {
  for (const CliNetwork* network : networks) {
    for (const std::string& dir : ZoneOutbounds(fs, network->outbound)) {
      Outcome recovered;
      (void)RecoverUnfinished(ContextOf(fs, run.clock, *network, dir), &recovered);
      report->Notices(recovered, std::string_view());
    }
  }
}

// Ends a changing command: every line out before termination may come.
int Finish(CliRun& run, int code) {
  run.out.Flush();
  run.err.Flush();
  return code;
}

ZoneScan* ZoneOf(std::vector<ZoneScan>& zones, size_t network, uint16_t zone) {
  for (ZoneScan& z : zones)
    if (z.network == network && z.zone == zone) return &z;
  return nullptr;
}

// ---- Nodes: poll, send, request ---------------------------------------------------

// The addresses of a node command: the words given, each in its network,
// checked.
int NodeAddresses(CliRun& run, const CliSystem& system, const std::vector<std::string>& texts,
                  std::vector<CliNode>* nodes) {
  if (texts.empty()) return run.Usage(StringResource(IDS_CLI_NO_ADDRESS));
  CliNodelists nodelists(run.fs);
  return TakeAddresses(run, system, nodelists, texts, run.args.Has("--unlisted"), nodes);
}

// The networks of `nodes`, in the configuration's order.
std::vector<const CliNetwork*> NetworksOf(const CliSystem& system,
                                          const std::vector<CliNode>& nodes) {
  std::vector<const CliNetwork*> of;
  for (const CliNetwork& n : system.networks)
    if (std::any_of(nodes.begin(), nodes.end(),
                    [&](const CliNode& node) { return node.network == n.index; }))
      of.push_back(&n);
  return of;
}

// Runs `operate` for each node in turn, in its network's outbound, on the
// run's disk (a dry run's: `prepare` gets it first), while termination
// waits, and prints what came of each; the exit code.
int EachNode(CliRun& run, const CliSystem& system, const std::vector<CliNode>& nodes,
             const std::function<void(FileSystem& fs)>& prepare,
             const std::function<Outcome(const OperationContext&, const CliNode&)>& operate) {
  Change change(run);
  OutcomeReport& report = change.report;
  FinishEarlierChanges(run, change.fs(), NetworksOf(system, nodes), &report);
  if (prepare) prepare(change.fs());
  for (const CliNode& node : nodes) {
    const CliNetwork& network = system.networks[node.network];
    const Outcome outcome =
        operate(ContextOf(change.fs(), run.clock, network, network.outbound), node);
    const std::string shown = system.Shown(node.address, node.network);
    report.Notices(outcome, shown);
    // No node's outcome: the request was refused whole (a wildcard that
    // matches nothing any more).
    report.Item(outcome.nodes.empty() ? ItemStatus::kFailed : outcome.nodes.at(0).status, shown);
  }
  return Finish(run, report.ExitCode());
}

}  // namespace

int RunPoll(CliRun& run) {
  uint32_t flavor = FLAVOR_NORMAL;
  if (!FlavorOption(run, "--flavor", FLAVOR_NORMAL, &flavor)) return CLI_EXIT_USAGE;
  if (run.args.words.empty()) return run.Usage(StringResource(IDS_CLI_NO_ADDRESS));
  CliSystem system;
  if (int code = OpenSystem(run, &system); code != CLI_EXIT_OK) return code;
  std::vector<CliNode> nodes;
  if (int code = NodeAddresses(run, system, run.args.words, &nodes); code != CLI_EXIT_OK)
    return code;
  // What the last scan lists of each node's zone: a poll listed there is
  // one that exists.
  std::vector<ZoneScan> zones;
  OutboundList none;
  return EachNode(
      run, system, nodes,
      [&](FileSystem& fs) {
        std::vector<const CliNetwork*> scanned;
        for (const CliNetwork* n : NetworksOf(system, nodes))
          if (!ZoneOutbounds(fs, n->outbound).empty()) scanned.push_back(n);
        if (!scanned.empty()) (void)ScanZones(run, fs, scanned, std::nullopt, &zones);
      },
      [&](const OperationContext& context, const CliNode& node) {
        const ZoneScan* zone = ZoneOf(zones, node.network, node.address.zone);
        PollRequest request;
        request.flavor = flavor;
        request.nodes.push_back(
            PollTargetOf(zone != nullptr ? *zone->list : none, node.address, flavor));
        return Poll(context, request);
      });
}

namespace {

// The files to send as typed: "^" or "#" in front (or --kill, --truncate
// for all) kills or truncates a file once sent; each must be there and be
// readable, or match a file when it holds a wildcard.
int SentFiles(CliRun& run, FileSystem& fs, std::vector<SentFile>* files) {
  const std::vector<std::string> typed = run.args.Values("--file");
  if (typed.empty()) return run.Usage(StringResource(IDS_CLI_NO_FILE));
  if (run.args.Has("--kill") && run.args.Has("--truncate"))
    return run.Usage(FillText(StringResource(IDS_CLI_EXCLUSIVE), {"--kill", "--truncate"}));
  const char all = run.args.Has("--kill") ? '^' : run.args.Has("--truncate") ? '#' : ' ';
  int code = CLI_EXIT_OK;
  for (std::string name : typed) {
    char prefix = all;
    if (!name.empty() && (name.front() == '^' || name.front() == '#')) {
      prefix = name.front();
      name.erase(0, 1);
    }
    if (name.empty()) return run.Usage(StringResource(IDS_CLI_NO_FILE));
    const std::string path = AbsolutePath(name);
    const std::vector<std::string> matching = FilesMatching(fs, path);
    if (matching.empty()) {
      FileInfo info;
      if (fs.GetInfo(path, &info) && info.kind != FileKind::kRegular)  // a directory, a FIFO
        run.Tell(Message(MSG_CLI_UNREADABLE_FILE,
                         {DisplayText(name), FsStatus(FsCode::kNotRegularFile).Describe()}));
      else
        run.Tell(LoadMessageText(MSG_FILE_NOT_FOUND) + std::string(": ") + DisplayText(name));
      code = CLI_EXIT_FAILED;
      continue;
    }
    bool readable = true;
    for (const std::string& file : matching) {
      FsStatus st;
      if (!fs.Open(file, OpenMode::kRead, Sharing::kDenyNone, &st)) {
        run.Tell(Message(MSG_CLI_UNREADABLE_FILE, {DisplayText(file), st.Describe()}));
        readable = false;
      }
    }
    if (!readable) {
      code = CLI_EXIT_FAILED;
      continue;
    }
    const bool twice = std::any_of(files->begin(), files->end(),
                                   [&](const SentFile& f) { return f.path == path; });
    if (!twice) files->push_back(SentFile{path, prefix});
  }
  return code;
}

}  // namespace

int RunSend(CliRun& run) {
  uint32_t flavor = FLAVOR_NORMAL;
  if (!FlavorOption(run, "--flavor", FLAVOR_NORMAL, &flavor)) return CLI_EXIT_USAGE;
  if (run.args.words.empty()) return run.Usage(StringResource(IDS_CLI_NO_ADDRESS));
  CliSystem system;
  if (int code = OpenSystem(run, &system); code != CLI_EXIT_OK) return code;
  std::vector<SentFile> files;
  if (int code = SentFiles(run, run.fs, &files); code != CLI_EXIT_OK) return code;
  std::vector<CliNode> nodes;
  if (int code = NodeAddresses(run, system, run.args.words, &nodes); code != CLI_EXIT_OK)
    return code;
  // A file killed or truncated once the first node has it may reach no
  // other: the dialog asks, the command line wants --yes.
  if (nodes.size() > 1 && !run.args.Has("--yes")) {
    std::vector<std::string> marked;
    for (const SentFile& f : files)
      if (f.prefix == '^' || f.prefix == '#') marked.push_back(f.prefix + f.path);
    if (!marked.empty()) {
      run.Tell(NotWithoutYes(MSG_MARKED_FOR_SEVERAL, FirstNames(marked)));
      return CLI_EXIT_FAILED;
    }
  }
  return EachNode(run, system, nodes, nullptr,
                  [&](const OperationContext& context, const CliNode& node) {
                    SendRequest request;
                    request.flavor = flavor;
                    request.nodes.push_back(node.address);
                    request.files = files;
                    return WriteAttachLists(context, request);
                  });
}

int RunRequest(CliRun& run) {
  uint32_t flavor = FLAVOR_NORMAL;
  if (!FlavorOption(run, "--flavor", FLAVOR_NORMAL, &flavor)) return CLI_EXIT_USAGE;
  const bool update = run.args.Has("--update");
  // The addresses first, then the names.
  std::vector<std::string> addresses, names;
  for (const std::string& word : run.args.words) {
    NetAddress a;
    std::string domain;
    if (names.empty() && ParseNetworkAddress(word, &a, &domain))
      addresses.push_back(word);
    else
      names.push_back(word);
  }
  if (addresses.empty()) return run.Usage(StringResource(IDS_CLI_NO_ADDRESS));
  if (names.empty()) return run.Usage(StringResource(IDS_CLI_NO_FILE));
  CliSystem system;
  if (int code = OpenSystem(run, &system); code != CLI_EXIT_OK) return code;
  std::vector<RequestedFile> files;
  int refused = CLI_EXIT_OK;
  for (std::string word : names) {
    RequestedFile f;
    if (update) {
      // An update asks for a newer copy unless "<" asks for an older one.
      if (!word.empty() && (word.front() == '<' || word.front() == '>')) {
        f.prefix = word.front() == '<' ? '-' : '+';
        word.erase(0, 1);
      }
      f.localPath = AbsolutePath(word);
      const size_t slash = word.rfind('/');
      f.name = ToUpperAscii(slash == std::string::npos ? word : word.substr(slash + 1));
      if (f.name.empty()) return run.Usage(StringResource(IDS_CLI_NO_FILE));
      if (FilesMatching(run.fs, f.localPath).empty()) {
        run.Tell(LoadMessageText(MSG_FILE_NOT_FOUND) + std::string(": ") + DisplayText(word));
        refused = CLI_EXIT_FAILED;
        continue;
      }
    } else {
      const size_t bang = word.find('!');
      f.name = ToUpperAscii(word.substr(0, bang));
      if (bang != std::string::npos) f.password = ToUpperAscii(word.substr(bang + 1));
      if (f.name.empty()) return run.Usage(StringResource(IDS_CLI_NO_FILE));
    }
    if (int fault = RequestFieldFault(f.name, f.password); fault != 0)
      return run.Usage(LoadMessageText(fault) + std::string(": ") + DisplayText(f.name));
    const bool twice = std::any_of(files.begin(), files.end(), [&](const RequestedFile& g) {
      return EqualsNoCase(g.name, f.name);
    });
    if (!twice) files.push_back(std::move(f));
  }
  if (refused != CLI_EXIT_OK) return refused;
  std::vector<CliNode> nodes;
  if (int code = NodeAddresses(run, system, addresses, &nodes); code != CLI_EXIT_OK) return code;
  return EachNode(run, system, nodes, nullptr,
                  [&](const OperationContext& context, const CliNode& node) {
                    FileRequest request;
                    request.flavor = flavor;
                    request.update = update;
                    request.nodes.push_back(node.address);
                    request.files = files;
                    return WriteRequests(context, request);
                  });
}

// ---- Entries: flavor, readdress, erase, unorphan ---------------------------------------

namespace {

// What an entry command works on: the networks, their zones scanned (or
// --network's), and the entries its words name.
struct EntryWork {
  CliSystem system;
  std::vector<ZoneScan> zones;
  std::vector<NamedEntry> entries;

  ZoneScan& ZoneOf(const NamedEntry& e) { return zones[e.zone]; }
  size_t NetworkOf(const NamedEntry& e) const { return zones[e.zone].network; }
  OperationContext Context(CliRun& run, FileSystem& fs, const NamedEntry& e) {
    return ContextOf(fs, run.clock, system.networks[NetworkOf(e)], zones[e.zone].dir);
  }
  std::string Name(const NamedEntry& e) { return EntryFileText(zones[e.zone], *e.entry); }
};

// Finishes what earlier runs left, scans the zones (all, or --zone's) and
// finds the entries named.  CLI_EXIT_OK, or the code of what was told.
int FindWork(CliRun& run, FileSystem& fs, OutcomeReport* report, EntryWork* work) {
  std::optional<uint16_t> zone;
  if (!ZoneOption(run, &zone)) return CLI_EXIT_USAGE;
  FinishEarlierChanges(run, fs, work->system.Scope(), report);
  if (!ScanZones(run, fs, work->system.Scope(), zone, &work->zones)) return CLI_EXIT_FAILED;
  if (!FindEntries(run, work->zones, run.args.words, &work->entries)) return CLI_EXIT_FAILED;
  return CLI_EXIT_OK;
}

}  // namespace

int RunFlavor(CliRun& run) {
  if (!run.args.Has("--to")) return run.Usage(StringResource(IDS_CLI_NO_FLAVOR));
  uint32_t flavor = FLAVOR_NORMAL;
  if (!FlavorOption(run, "--to", FLAVOR_NORMAL, &flavor)) return CLI_EXIT_USAGE;
  if (run.args.words.empty()) return run.Usage(StringResource(IDS_CLI_NO_ENTRY));
  EntryWork work;
  if (int code = OpenSystem(run, &work.system); code != CLI_EXIT_OK) return code;
  Change change(run);
  OutcomeReport& report = change.report;
  if (int code = FindWork(run, change.fs(), &report, &work); code != CLI_EXIT_OK)
    return Finish(run, code);
  CliAnswers answers(run, report, run.args.Has("--yes"));
  for (const NamedEntry& e : work.entries) {
    const std::string name = work.Name(e);
    FlavorRequest request;
    request.flavor = flavor;
    request.items.push_back(FlavorItemOf(*work.ZoneOf(e).list, *e.entry, flavor));
    answers.About(name);
    const Outcome outcome = ChangeFlavor(work.Context(run, change.fs(), e), request, answers);
    report.Notices(outcome, name);
    const EntryOutcome& o = outcome.entries.at(0);
    // The file it became, named as the entry is.
    auto beside = [&](std::string_view fileName) {
      std::string text = work.ZoneOf(e).name + "/";
      if (!e.entry->pointDir.empty()) text += std::string(e.entry->pointDir) + "/";
      return DisplayText(text + std::string(fileName));
    };
    std::string became;
    if (o.status == ItemStatus::kDone && o.change == EntryOutcome::Change::kRenamed)
      became = beside(o.name);
    else if (o.status == ItemStatus::kDone && request.items[0].target)
      became = FillText(StringResource(IDS_CLI_MERGED_INTO),
                        {beside(request.items[0].target->name)});
    report.Item(o.status, DisplayText(name), became);
  }
  return Finish(run, report.ExitCode());
}

int RunReAddress(CliRun& run) {
  if (!run.args.Has("--to")) return run.Usage(StringResource(IDS_CLI_NO_ADDRESS));
  if (run.args.words.empty()) return run.Usage(StringResource(IDS_CLI_NO_ENTRY));
  EntryWork work;
  if (int code = OpenSystem(run, &work.system); code != CLI_EXIT_OK) return code;
  const std::string toText = run.args.Value("--to");
  NetAddress parsed;
  std::string domain;
  if (!ParseNetworkAddress(toText, &parsed, &domain))
    return run.Usage(FillText(StringResource(IDS_CLI_BAD_ADDRESS), {DisplayText(toText)}));
  Change change(run);
  OutcomeReport& report = change.report;
  if (int code = FindWork(run, change.fs(), &report, &work); code != CLI_EXIT_OK)
    return Finish(run, code);
  // The address each entry goes to, in the entry's own network (a zone
  // that network holds is its, an address without a zone too): a packet's
  // passwords and routing belong to its network, so nothing goes into
  // another.  Checked once per network.
  std::map<size_t, CliNode> to;
  CliNodelists nodelists(run.fs);
  for (const NamedEntry& e : work.entries) {
    const size_t network = work.NetworkOf(e);
    if (to.count(network) != 0) continue;
    CliNode typed;
    if (int code = AddressNetwork(run, work.system, toText, &typed, network); code != CLI_EXIT_OK)
      return Finish(run, code);
    if (typed.network != network) {
      const Network& other = work.system.all[typed.network];
      run.Tell(FillText(LoadMessageText(MSG_OTHER_NETWORK),
                        {FormatNetworkAddress(typed.address, other), other.name}));
      return Finish(run, CLI_EXIT_FAILED);
    }
    std::vector<CliNode> taken;
    if (int code = TakeAddresses(run, work.system, nodelists, {toText},
                                 run.args.Has("--unlisted"), &taken, network);
        code != CLI_EXIT_OK)
      return Finish(run, code);
    to[network] = taken.at(0);
  }
  // What no re-address takes is refused before anything changes.
  for (const NamedEntry& e : work.entries) {
    if (std::optional<Notice> refused = ReAddressRefusal(RefOf(*e.entry))) {
      Outcome told;
      told.notices.push_back(*refused);
      report.Notices(told, DisplayText(work.Name(e)));
    }
  }
  if (report.ExitCode() != CLI_EXIT_OK) return Finish(run, CLI_EXIT_FAILED);
  CliAnswers answers(run, report, run.args.Has("--yes"));
  for (const NamedEntry& e : work.entries) {
    const std::string name = DisplayText(work.Name(e));
    const CliNode& target = to.at(work.NetworkOf(e));
    const std::string toShown = work.system.Shown(target.address, target.network);
    ReAddressRequest request;
    request.entries.push_back(RefOf(*e.entry));
    request.to = target.address;
    // A bundle's attach list keeps naming its old name: the dialog warns.
    if (ReAddressUnsynchs(request.entries[0]) && !run.args.Has("--yes")) {
      run.Tell(NotWithoutYes(MSG_READDRESS_UNSYNCH, name));
      report.Failed();
      report.Item(ItemStatus::kSkipped, name);
      continue;
    }
    answers.About(name);
    const Outcome outcome = ReAddress(work.Context(run, change.fs(), e), request, answers);
    report.Notices(outcome, name);
    const EntryOutcome& o = outcome.entries.at(0);
    report.Item(o.status, name, o.status == ItemStatus::kDone ? toShown : std::string());
  }
  return Finish(run, report.ExitCode());
}

namespace {

// The listed entries of `list` that `text` names: the line as read, as
// list shows it, or (an attach list's) its path without the prefix.
std::vector<OutboundEntry*> LinesNamed(OutboundEntry* list, const std::string& text) {
  std::vector<OutboundEntry*> lines;
  const bool request = TypeBits(list->typeWord) == TYPE_REQUEST;
  for (OutboundEntry* e = list->next; e != nullptr && IsListedEntry(*e); e = e->next) {
    if (e->parent != list) continue;
    const std::string_view line = e->listedPath;
    if (line == text || DisplayText(ShownListedLine(*e)) == text ||
        (!request && FlowLinePath(line) == text))
      lines.push_back(e);
  }
  return lines;
}

}  // namespace

int RunErase(CliRun& run) {
  if (run.args.words.empty()) return run.Usage(StringResource(IDS_CLI_NO_ENTRY));
  EntryWork work;
  if (int code = OpenSystem(run, &work.system); code != CLI_EXIT_OK) return code;
  Change change(run);
  OutcomeReport& report = change.report;
  if (int code = FindWork(run, change.fs(), &report, &work); code != CLI_EXIT_OK)
    return Finish(run, code);
  // What goes: each file, or with --line those lines of each list.
  struct Target {
    const NamedEntry* file;
    OutboundEntry* entry;
    std::string shown;
  };
  std::vector<Target> targets;
  const std::vector<std::string> lines = run.args.Values("--line");
  bool refused = false;
  for (const NamedEntry& e : work.entries) {
    const std::string name = DisplayText(work.Name(e));
    if (lines.empty()) {
      targets.push_back({&e, e.entry, name});
      continue;
    }
    const uint32_t type = TypeBits(e.entry->typeWord);
    if (type != TYPE_ATTACH_LIST && type != TYPE_REQUEST) {
      run.Tell(Message(MSG_CLI_NOT_A_LIST, {name}));
      refused = true;
      continue;
    }
    for (const std::string& text : lines) {
      const std::vector<OutboundEntry*> named = LinesNamed(e.entry, text);
      if (named.empty()) {
        run.Tell(Message(MSG_CLI_NO_LINE, {name, DisplayText(text)}));
        refused = true;
      }
      for (OutboundEntry* line : named) {
        const bool twice = std::any_of(targets.begin(), targets.end(),
                                       [&](const Target& t) { return t.entry == line; });
        if (!twice)
          targets.push_back({&e, line, name + ": " + DisplayText(ShownListedLine(*line))});
      }
    }
  }
  if (refused) return Finish(run, CLI_EXIT_FAILED);
  for (const Target& t : targets) {
    EraseRequest request;
    request.entries.push_back(RefOf(*t.entry));
    const Outcome outcome = EraseEntries(work.Context(run, change.fs(), *t.file), request);
    report.Notices(outcome, t.shown);
    report.Item(outcome.entries.at(0).status, t.shown);
  }
  return Finish(run, report.ExitCode());
}

int RunUnOrphan(CliRun& run) {
  uint32_t flavor = FLAVOR_NORMAL;
  if (!FlavorOption(run, "--flavor", FLAVOR_NORMAL, &flavor)) return CLI_EXIT_USAGE;
  if (run.args.words.empty()) return run.Usage(StringResource(IDS_CLI_NO_ENTRY));
  EntryWork work;
  if (int code = OpenSystem(run, &work.system); code != CLI_EXIT_OK) return code;
  Change change(run);
  OutcomeReport& report = change.report;
  if (int code = FindWork(run, change.fs(), &report, &work); code != CLI_EXIT_OK)
    return Finish(run, code);
  // What is no orphan is refused before anything changes.
  std::vector<UnOrphanItem> items;
  for (const NamedEntry& e : work.entries) {
    items.push_back(UnOrphanItemOf(*work.ZoneOf(e).list, *e.entry));
    if (std::optional<Notice> refused = UnOrphanRefusal(items.back())) {
      refused->severity = Severity::kError;  // for the exit code: nothing was done
      Outcome told;
      told.notices.push_back(*refused);
      report.Notices(told, DisplayText(work.Name(e)));
    }
  }
  if (report.ExitCode() != CLI_EXIT_OK) return Finish(run, CLI_EXIT_FAILED);
  for (size_t i = 0; i < work.entries.size(); ++i) {
    const NamedEntry& e = work.entries[i];
    const std::string name = DisplayText(work.Name(e));
    UnOrphanRequest request;
    request.flavor = flavor;
    request.items.push_back(items[i]);
    const Outcome outcome = UnOrphan(work.Context(run, change.fs(), e), request);
    report.Notices(outcome, name);
    report.Item(outcome.entries.at(0).status, name);
  }
  return Finish(run, report.ExitCode());
}

// ---- Clean-ups ----------------------------------------------------------------------

namespace {

// The classes of the clean-ups, as the command line names them.  A class
// is a row here ("all" is every class of the rows above it: the screen's
// five and the stale busy flags, which only flags stale by the
// configuration's rules qualify for).
struct CleanClass {
  const char* name;
  unsigned classes;
};
constexpr CleanClass kCleanClasses[] = {
    {"counters", CLEAN_NO_CONNECT},
    {"bundles", CLEAN_TRUNC_ARCMAIL},
    {"other", CLEAN_OTHER},
    {"missing", CLEAN_MISSING},
    {"empty-lists", CLEAN_EMPTY_FIAT},
    {"stale-flags", CLEAN_STALE_FLAGS},
    {"all", CLEAN_ALL | CLEAN_STALE_FLAGS},
};

std::string CleanClassNames() {
  std::string names;
  for (const CleanClass& c : kCleanClasses) {
    if (!names.empty()) names += ", ";
    names += c.name;
  }
  return names;
}

}  // namespace

int RunClean(CliRun& run) {
  if (run.args.words.empty())
    return run.Usage(FillText(StringResource(IDS_CLI_NO_CLASS), {CleanClassNames()}));
  unsigned classes = 0;
  for (const std::string& word : run.args.words) {
    const CleanClass* found = nullptr;
    for (const CleanClass& c : kCleanClasses)
      if (word == c.name) found = &c;
    if (found == nullptr)
      return run.Usage(
          FillText(StringResource(IDS_CLI_BAD_CLASS), {DisplayText(word), CleanClassNames()}));
    classes |= found->classes;
  }
  int64_t olderThan = -1;
  if (run.args.Has("--older-than") && !ParseDuration(run.args.Value("--older-than"), &olderThan))
    return run.Usage(
        FillText(StringResource(IDS_CLI_BAD_DURATION), {DisplayText(run.args.Value("--older-than"))}));
  std::optional<uint16_t> zone;
  if (!ZoneOption(run, &zone)) return CLI_EXIT_USAGE;
  CliSystem system;
  if (int code = OpenSystem(run, &system); code != CLI_EXIT_OK) return code;
  Change change(run);
  OutcomeReport& report = change.report;
  FinishEarlierChanges(run, change.fs(), system.Scope(), &report);
  // Busy flags are judged by the configuration's rules: only a stale one
  // is a candidate, and it is judged again before it goes.
  std::vector<ZoneScan> zones;
  if (!ScanZones(run, change.fs(), system.Scope(), zone, &zones,
                 (classes & CLEAN_STALE_FLAGS) != 0))
    return Finish(run, CLI_EXIT_FAILED);
  // A file older than the limit; a line as old as its list.
  const int64_t before = int64_t(run.clock.Now()) - olderThan;
  auto oldEnough = [&](const OutboundEntry& e) {
    return olderThan < 0 || LocalSeconds(e.lastWrite) <= before;
  };
  for (ZoneScan& z : zones) {
    std::vector<OutboundEntry*> entries;
    const CleanupRequest request = MakeCleanupRequest(*z.list, classes, &entries, oldEnough);
    if (PlanCleanup(request).empty()) continue;
    const Outcome outcome =
        Cleanup(ContextOf(change.fs(), run.clock, system.networks[z.network], z.dir), request);
    report.Notices(outcome, std::string_view());
    for (const EntryOutcome& o : outcome.entries) {
      const OutboundEntry& e = *entries.at(o.entry);
      std::string shown = DisplayText(EntryFileText(z, e));
      if (IsListedEntry(e)) shown += ": " + DisplayText(ShownListedLine(e));
      report.Item(o.status, shown);
    }
  }
  return Finish(run, report.ExitCode());
}

}  // namespace vnk
