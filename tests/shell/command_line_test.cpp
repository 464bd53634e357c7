/*
 * Feeds argument lists to ParseCommandLine and checks the action, the watch flag and the refused
 * argument that come back, then the texts printed for them. The lists hold the arguments without
 * the program's name. A refused line carries the offending argument along, and UsageErrorText
 * builds its message from that.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace vnk {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsFromTheTable) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool watch;
    // The argument the parser objected to, empty when it accepted the line.
    std::string refused;
  } cases[] = {
      {{}, Action::kRun, true, ""},
      {{"--no-watch"}, Action::kRun, false, ""},
      {{"--help"}, Action::kHelp, true, ""},
      {{"-h"}, Action::kHelp, true, ""},
      {{"--version"}, Action::kVersion, true, ""},
      // --help and --version win over what stands beside them.
      {{"--no-watch", "--help"}, Action::kHelp, false, ""},
      {{"--version", "--help"}, Action::kVersion, true, ""},
      // Anything else is refused, the first one named.
      {{"--bogus"}, Action::kUsageError, true, "--bogus"},
      {{"--help", "extra"}, Action::kUsageError, true, "extra"},
      {{"--no-watch=1"}, Action::kUsageError, true, "--no-watch=1"},
      {{"-"}, Action::kUsageError, true, "-"},
      // --import-binkd takes the file that follows it; without one it is refused.
      {{"--import-binkd", "/etc/binkd/binkd.cfg"}, Action::kImportBinkd, true, ""},
      {{"--import-binkd"}, Action::kUsageError, true, "--import-binkd"},
      {{"--import-binkd", ""}, Action::kUsageError, true, "--import-binkd"},
      {{"--import-binkd", "a.cfg", "--help"}, Action::kHelp, true, ""},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    // front() on an empty vector is undefined, and the first case has no arguments.
    std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.watch, c.watch) << shown;
    EXPECT_EQ(line.refused, c.refused) << shown;
    // The one case with this action has two arguments, so args[1] exists.
    if (line.action == Action::kImportBinkd) {
      EXPECT_EQ(line.importFile, c.args[1]);
    }
  }
}

TEST(CommandLine, TextsItPrints) {
  EXPECT_EQ(VersionText(), "vornak 1.0.0\n");
  const std::string help = HelpText();
  // rfind(text, 0) can match at position 0 alone, which makes it a prefix test.
  EXPECT_EQ(help.rfind("Usage: vornak [--no-watch] [--import-binkd FILE] [--help] [--version]\n", 0), 0u) << help;
  for (const char* option :
       {"--no-watch", "--import-binkd", "--help", "--version", "VNK.INI", "compile-nodelist", "man vornak"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.back(), '\n');
  // The argument holds a real escape byte; the expected message spells it as the four characters
  // \x1b.
  CommandLine bad = ParseCommandLine({"--b\x1b[2Jogus"});
  // One line on standard error; the argument shown as it cannot act on the terminal.
  EXPECT_EQ(UsageErrorText(bad),
            "vornak: unrecognised option '--b\\x1b[2Jogus'. Usage: vornak [--no-watch] [--import-binkd FILE] [--help] [--version]\n");
  EXPECT_EQ(UsageErrorText(ParseCommandLine({"--import-binkd"})),
            "vornak --import-binkd: --import-binkd needs the configuration file binkd reads. "
            "Usage: vornak [--no-watch] [--import-binkd FILE] [--help] [--version]\n");
}

}  // namespace
}  // namespace vnk
