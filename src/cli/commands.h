// The subcommands, each run on a parsed command line.  Internal to the
// command line: cli.cpp holds the table that names them, their options and
// their usage texts.
#ifndef VNK_CLI_COMMANDS_H_
#define VNK_CLI_COMMANDS_H_

#include "cli/cli_run.h"

namespace vnk {

int RunList(CliRun& run);
int RunPoll(CliRun& run);
int RunSend(CliRun& run);
int RunRequest(CliRun& run);
int RunFlavor(CliRun& run);
int RunReAddress(CliRun& run);
int RunErase(CliRun& run);
int RunUnOrphan(CliRun& run);
int RunClean(CliRun& run);
int RunNodelist(CliRun& run);

}  // namespace vnk

#endif  // VNK_CLI_COMMANDS_H_
