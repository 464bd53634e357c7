/*
 * Turns the program's arguments into a CommandLine and builds the help, version and usage-error
 * texts from the string table. Parsing goes left to right and stops at the first argument that
 * matches no table row. Nothing is printed here: the texts are returned as strings.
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
  void (*apply)(CommandLine* line);
};

// Every option, in the order --help lists them.
constexpr Option kOptions[] = {
    {"--no-watch", [](CommandLine* l) { l->watch = false; }},
    {"--help", [](CommandLine* l) { l->action = CommandLine::Action::kHelp; }},
    {"-h", [](CommandLine* l) { l->action = CommandLine::Action::kHelp; }},
    {"--version", [](CommandLine* l) { l->action = CommandLine::Action::kVersion; }},
};

// The string must take exactly one %s argument. A result longer than 511 characters is cut to fit
// the buffer.
std::string Formatted(int stringId, const std::string& arg) {
  char buf[512];
  snprintf(buf, sizeof buf, StringResource(stringId), arg.c_str());
  return buf;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& arg : args) {
    const Option* found = nullptr;
    for (const Option& o : kOptions)
      if (arg == o.name) found = &o;
    if (found == nullptr) {
      // This replaces an action set earlier, so "--help --bogus" is a usage error.
      line.action = CommandLine::Action::kUsageError;
      line.refused = arg;
      return line;
    }
    // --help and --version win over the options beside them.
    CommandLine::Action before = line.action;
    found->apply(&line);
    // The first action stays: "--help --version" gives kHelp, while a --no-watch after --help
    // still clears watch.
    if (before != CommandLine::Action::kRun) line.action = before;
  }
  return line;
}

std::string HelpText() {
  return std::string(StringResource(IDS_USAGE)) + "\n" + StringResource(IDS_HELP_TEXT) + "\n";
}

std::string VersionText() { return Formatted(IDS_VERSION_TEXT, StringResource(IDS_VERSION)) + "\n"; }

std::string UsageErrorText(const CommandLine& line) {
  return Formatted(IDS_UNKNOWN_OPTION, DisplayText(line.refused)) + ". " +
         StringResource(IDS_USAGE) + "\n";
}

}  // namespace vnk
