// The command line of the terminal program.
//
//   vornak [--no-watch]     run in the terminal
//   vornak --import-binkd FILE
//                           read the networks of binkd's configuration
//                           into VNK.INI, no terminal (shell/import_command.h)
//   vornak --help           print the usage and the options, exit 0
//   vornak --version        print the version, exit 0
//
// Options are looked up in one table (kOptions in command_line.cpp): a new
// option is a row there.  Anything else is a usage error: one line on
// standard error, exit code 2.  Subcommands ("vornak <name> ...") are
// main()'s business; this parses the options of the interactive program.
#ifndef VNK_SHELL_COMMAND_LINE_H_
#define VNK_SHELL_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace vnk {

// Exit codes of the program.
inline constexpr int EXIT_OK = 0;           // a normal end, --help, --version
inline constexpr int EXIT_START_FAILED = 1;  // no terminal, a first run cancelled, ...
inline constexpr int EXIT_USAGE = 2;        // an option the program does not know

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kImportBinkd, kUsageError };
  Action action = Action::kRun;
  // --no-watch: the list does not follow the outbound.
  bool watch = true;
  // kImportBinkd: the file.
  std::string importFile;
  // kUsageError: the argument refused (or the option whose value is missing).
  std::string refused;
  bool valueMissing = false;
};

// Parses the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What the program prints: --help (usage line and options), --version,
// and the line of a usage error (the argument refused, then the usage
// line).  Each ends with a newline.
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const CommandLine& line);

}  // namespace vnk

#endif  // VNK_SHELL_COMMAND_LINE_H_
