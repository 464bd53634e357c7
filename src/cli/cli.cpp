/*
 * Turns a subcommand name and its arguments into one call of a run function and an exit code. A
 * single table ties each name to its option rules, its usage text and its function, and the name
 * check, help and dispatch all read that table. Help is answered first, then the options are
 * parsed into the CliRun, and the function runs on that object only if parsing succeeded. Output
 * gathers text until it is flushed, and messages for the error stream go through Tell, which keeps
 * the two streams in step.
 */
#include "cli/cli.h"

#include <span>

#include "cli/cli_run.h"
#include "cli/commands.h"
#include "operations/notice_text.h"
#include "platform/display_text.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// The options of each subcommand: --config and --network first, which
// every one takes (--help and -h are looked for before the options are
// read).
constexpr OptionRule kListOptions[] = {
    {"--config", true}, {"--network", true}, {"--zone", true}, {"--filter", true},
    {"--node", true},   {"--json"},          {"--tsv"},        {"--summary"},
};
constexpr OptionRule kPollOptions[] = {
    {"--config", true}, {"--network", true}, {"--flavor", true}, {"--unlisted"}, {"--dry-run"},
};
constexpr OptionRule kSendOptions[] = {
    {"--config", true}, {"--network", true}, {"--file", false, true}, {"--flavor", true},
    {"--kill"},         {"--truncate"},      {"--unlisted"},          {"--yes"},
    {"--dry-run"},
};
constexpr OptionRule kRequestOptions[] = {
    {"--config", true}, {"--network", true}, {"--update"},
    {"--flavor", true}, {"--unlisted"},      {"--dry-run"},
};
constexpr OptionRule kFlavorOptions[] = {
    {"--config", true}, {"--network", true}, {"--to", true},
    {"--zone", true},   {"--yes"},           {"--dry-run"},
};
constexpr OptionRule kReAddressOptions[] = {
    {"--config", true}, {"--network", true}, {"--to", true}, {"--zone", true},
    {"--unlisted"},     {"--yes"},           {"--dry-run"},
};
constexpr OptionRule kEraseOptions[] = {
    {"--config", true}, {"--network", true}, {"--line", true, false, true},
    {"--zone", true},   {"--dry-run"},
};
constexpr OptionRule kUnOrphanOptions[] = {
    {"--config", true}, {"--network", true}, {"--flavor", true}, {"--zone", true}, {"--dry-run"},
};
constexpr OptionRule kCleanOptions[] = {
    {"--config", true}, {"--network", true}, {"--older-than", true},
    {"--zone", true},   {"--dry-run"},
};
constexpr OptionRule kNodelistOptions[] = {
    {"--config", true}, {"--network", true}, {"--json"},
};

// The options are a view, not a copy, so they must point at arrays that last as long as the
// program, as the constexpr ones above do.
struct Subcommand {
  const char* name;
  std::span<const OptionRule> options;
  int usage;  // IDS_CLI_USAGE_*
  int (*run)(CliRun& run);
};

// A new subcommand needs a row here: without one, IsCliCommand denies the name and RunCliCommand
// returns CLI_EXIT_USAGE for it.
constexpr Subcommand kSubcommands[] = {
    {"list", kListOptions, IDS_CLI_USAGE_LIST, RunList},
    {"poll", kPollOptions, IDS_CLI_USAGE_POLL, RunPoll},
    {"send", kSendOptions, IDS_CLI_USAGE_SEND, RunSend},
    {"request", kRequestOptions, IDS_CLI_USAGE_REQUEST, RunRequest},
    {"flavor", kFlavorOptions, IDS_CLI_USAGE_FLAVOR, RunFlavor},
    {"readdress", kReAddressOptions, IDS_CLI_USAGE_READDRESS, RunReAddress},
    {"erase", kEraseOptions, IDS_CLI_USAGE_ERASE, RunErase},
    {"unorphan", kUnOrphanOptions, IDS_CLI_USAGE_UNORPHAN, RunUnOrphan},
    {"clean", kCleanOptions, IDS_CLI_USAGE_CLEAN, RunClean},
    {"nodelist", kNodelistOptions, IDS_CLI_USAGE_NODELIST, RunNodelist},
};

// The whole name must match, case included: "list" is found, "List" and "lis" give null. The
// result points into the static table, so it stays valid.
const Subcommand* Find(std::string_view name) {
  for (const Subcommand& c : kSubcommands)
    if (name == c.name) return &c;
  return nullptr;
}

// --help or -h among the options (not behind "--").
bool AsksForHelp(const std::vector<std::string>& args) {
  // Starts at 1 because args[0] is the subcommand's name. Each later word is compared without
  // regard to the option before it, so in "list --filter -h" the "-h" still asks for help.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") return false;
    if (args[i] == "--help" || args[i] == "-h") return true;
  }
  return false;
}

}  // namespace

void Output::Flush() {
  if (!text_.empty()) fwrite(text_.data(), 1, text_.size(), file_);
  text_.clear();
  // Done even when no text was waiting, since Write may have left bytes in the stdio buffer.
  fflush(file_);
}

// Passes a block straight to the file without copying it into text_. Text gathered earlier has to
// go out first, or it would appear after the block.
void Output::Write(std::string_view block) {
  if (!text_.empty()) {
    fwrite(text_.data(), 1, text_.size(), file_);
    text_.clear();
  }
  fwrite(block.data(), 1, block.size(), file_);
}

void CliRun::Tell(std::string_view text) {
  // In the order they happened, where both streams go to one place.
  out.Flush();
  err.Line(FillText(StringResource(IDS_CLI_LINE), {command, std::string(text)}));
  // Pushed out at once, so that output written later to the other stream cannot overtake this
  // message.
  err.Flush();
}

int CliRun::Usage(std::string_view text) {
  Tell(text);
  // The first word only: "nodelist find" gives "nodelist". Without a space, find returns npos and
  // substr keeps the whole name.
  const std::string name = command.substr(0, command.find(' '));
  err.Line(FillText(StringResource(IDS_CLI_TRY_HELP), {name}));
  return CLI_EXIT_USAGE;
}

int CliRun::Failed(std::string_view text) {
  Tell(text);
  return CLI_EXIT_FAILED;
}

bool IsCliCommand(std::string_view name) { return Find(name) != nullptr; }

int RunCliCommand(const std::vector<std::string>& args, const CliServices& services, FILE* out,
                  FILE* err) {
  const Subcommand* command = args.empty() ? nullptr : Find(args[0]);
  // Nothing is printed for an empty list or an unknown name; the caller gets only the exit code,
  // and can test the name with IsCliCommand beforehand.
  if (command == nullptr) return CLI_EXIT_USAGE;
  CliRun run(services, command->name, out, err);
  if (AsksForHelp(args)) {
    run.out.Add(StringResource(command->usage));
    return CLI_EXIT_OK;
  }
  std::string error;
  // The name is dropped before parsing. An error ends here with exit code 2, before the subcommand
  // has done anything.
  if (!ParseArgs(std::vector<std::string>(args.begin() + 1, args.end()), command->options,
                 &run.args, &error))
    return run.Usage(error);
  return command->run(run);
}

}  // namespace vnk
