// The command line's subcommands: the outbound and the nodelist from
// scripts and cron, without a terminal.
//
//   vornak list      [--zone Z] [--filter KINDS] [--node ADDR] [--json | --tsv] [--summary]
//   vornak poll      ADDR... [--flavor F]
//   vornak send      ADDR... --file PATH... [--flavor F] [--kill | --truncate]
//   vornak request   ADDR... NAME[!PASSWORD]... [--update] [--flavor F]
//   vornak flavor    --to F ENTRY...
//   vornak readdress --to ADDR ENTRY...
//   vornak erase     ENTRY... [--line LINE]...
//   vornak unorphan  [--flavor F] ENTRY...
//   vornak clean     CLASS... [--older-than DURATION]
//   vornak nodelist  find ADDR... | sysop NAME | net Z:N | check  [--json]
//
// Every subcommand takes --help and --config FILE (VNK.INI in the working
// directory by default, as the screen program); those that change files
// take --dry-run.  Each runs the operations the screen's dialogs run
// (src/operations), on the outbound, own address and nodelist of the
// configuration, with the same busy flags, and prints one line per
// outcome on standard output and the reasons, the resources' texts, on
// standard error.  vornak(1) documents each one, its output and its fields.
#ifndef VNK_CLI_CLI_H_
#define VNK_CLI_CLI_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vnk {

class Clock;
class FileSystem;

// Exit codes.
inline constexpr int CLI_EXIT_OK = 0;
inline constexpr int CLI_EXIT_FAILED = 1;  // something failed or was refused
inline constexpr int CLI_EXIT_USAGE = 2;   // the command line is wrong: nothing was done
inline constexpr int CLI_EXIT_BUSY = 3;    // some nodes were busy; nothing changed for them

struct CliServices {
  FileSystem& fs;
  Clock& clock;
};

// True when `name` is a subcommand of this table.
bool IsCliCommand(std::string_view name);

// Runs "vornak <args>...": args[0] is the subcommand's name.  Prints to
// `out` and `err`; returns the exit code.
int RunCliCommand(const std::vector<std::string>& args, const CliServices& services, FILE* out,
                  FILE* err);

}  // namespace vnk

#endif  // VNK_CLI_CLI_H_
