/*
 * Turns the arguments into a CommandLine by looking them up in kOptions from left to right and
 * letting the row found write its change. The first argument that is unknown or lacks its value
 * ends the parsing. The text functions build their answers from the string table and leave the
 * printing to the caller.
 */
#include "shell/command_line.h"

#include <cstdio>

#include "platform/display_text.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

struct Option {
  const char* name;
  // The lambdas capture nothing, so they convert to this plain pointer and the table can be
  // constexpr.
  void (*apply)(CommandLine* line, const std::string& value);
  bool takesValue = false;
};

// Every option, in the order --help lists them.
constexpr Option kOptions[] = {
    {"--no-watch", [](CommandLine* l, const std::string&) { l->watch = false; }},
    {"--import-binkd",
     [](CommandLine* l, const std::string& file) {
       l->action = CommandLine::Action::kImportBinkd;
       l->importFile = file;
     },
     true},
    {"--help", [](CommandLine* l, const std::string&) { l->action = CommandLine::Action::kHelp; }},
    {"-h", [](CommandLine* l, const std::string&) { l->action = CommandLine::Action::kHelp; }},
    {"--version",
     [](CommandLine* l, const std::string&) { l->action = CommandLine::Action::kVersion; }},
};

// The string resource is itself the format and must hold one %s. Results beyond 511 characters are
// cut.
std::string Formatted(int stringId, const std::string& arg) {
  char buf[512];
  snprintf(buf, sizeof buf, StringResource(stringId), arg.c_str());
  return buf;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const Option* found = nullptr;
    for (const Option& o : kOptions)
      if (arg == o.name) found = &o;
    if (found == nullptr || (found->takesValue && (i + 1 >= args.size() || args[i + 1].empty()))) {
      line.action = CommandLine::Action::kUsageError;
      line.refused = arg;
      line.valueMissing = found != nullptr;
      return line;
    }
    // Steps over the value, so it is not looked up as an option, even if it starts with dashes.
    const std::string value = found->takesValue ? args[++i] : std::string();
    // --help and --version win over the options beside them.
    CommandLine::Action before = line.action;
    found->apply(&line, value);
    // Of "--help --version" the first wins. A refused argument after them still gives the usage
    // error, since that returns above.
    if (before != CommandLine::Action::kRun && before != CommandLine::Action::kImportBinkd)
      line.action = before;
  }
  return line;
}

std::string HelpText() {
  return std::string(StringResource(IDS_USAGE)) + "\n" + StringResource(IDS_HELP_TEXT) + "\n";
}

std::string VersionText() { return Formatted(IDS_VERSION_TEXT, StringResource(IDS_VERSION)) + "\n"; }

std::string UsageErrorText(const CommandLine& line) {
  // The text speaks of the import because --import-binkd is the one row that takes a value.
  if (line.valueMissing)
    return Formatted(IDS_IMPORT_FAILED, StringResource(IDS_IMPORT_NEEDS_FILE)) + ". " +
           StringResource(IDS_USAGE) + "\n";
  return Formatted(IDS_UNKNOWN_OPTION, DisplayText(line.refused)) + ". " +
         StringResource(IDS_USAGE) + "\n";
}

}  // namespace vnk
