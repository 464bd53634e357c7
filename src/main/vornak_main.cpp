// Vornak: the program.  It works in the directory it is started in, where
// it keeps VNK.INI.  main() reads the command line, makes the platform
// services (the disk, VNK.INI, the clock, the watch on the outbound and
// the terminal) and the program context, and runs the shell.
//
// The command line: subcommands first ("vornak <name> ...": the compiler's
// row in kSubcommands, then the outbound's and the nodelist's, cli/cli.h),
// then the options of the interactive program (shell/command_line.h).
// --help and --version need no terminal.
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "core/config_record.h"
#include "platform/clock.h"
#include "platform/directory_watch.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/terminal/terminal_ui.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "shell/command_line.h"
#include "shell/compile_command.h"
#include "shell/import_command.h"
#include "shell/startup.h"

namespace {

// A subcommand: "vornak <name> <args>..." runs `run` with the arguments
// after the name and ends with what it returns.
struct Subcommand {
  std::string_view name;
  int (*run)(const std::vector<std::string>& args);
};

// "vornak compile-nodelist ...": the nodelist compiler for cron jobs and
// scripts, on the real disk and VNK.INI here; no terminal needed.
int RunCompileNodelist(const std::vector<std::string>& args) {
  vnk::PosixFileSystem fs;
  vnk::IniProfileStore profile(fs, vnk::kProfileFileName);
  return vnk::RunCompileNodelistCommand(args, fs, profile, stdout, stderr);
}

// "vornak list ...", "vornak poll ...", ...: the outbound and the nodelist
// for scripts, on the real disk and the configuration here.
int RunCli(const std::vector<std::string>& args) {
  vnk::PosixFileSystem fs;
  vnk::SystemClock clock;
  return vnk::RunCliCommand(args, {fs, clock}, stdout, stderr);
}

constexpr std::array<Subcommand, 1> kSubcommands{{
    {vnk::COMPILE_COMMAND_NAME, RunCompileNodelist},
}};

// The program in the terminal.
int RunInteractive(const vnk::CommandLine& line) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // Nothing to show a window on: the terminal is the program's screen.
    fprintf(stderr, "%s\n", vnk::StringResource(IDS_NO_TERMINAL));
    fputc('\a', stderr);
    return vnk::EXIT_START_FAILED;
  }
  // One heap: the first scan runs on a second thread (see below), and a
  // heap of its own for that thread grows in small steps, which makes the
  // scan of a large outbound about a tenth slower; the two threads never
  // allocate at the same time for long.
  mallopt(M_ARENA_MAX, 1);
  vnk::PosixFileSystem fs;
  vnk::IniProfileStore profile(fs, vnk::kProfileFileName);
  vnk::SystemClock clock;
  std::optional<vnk::InotifyWatch> watch;
  if (line.watch) watch.emplace();
  int code;
  {
    vnk::TerminalUi ui;
    vnk::Program program({&fs, &ui, &profile, &clock, watch ? &*watch : nullptr});
    // The real disk may be read from two threads: the first scan runs
    // while the terminal starts.
    code = vnk::RunProgram(program, {.scanWhileStarting = true});
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!args.empty()) {
    for (const Subcommand& c : kSubcommands) {
      if (args.front() == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (vnk::IsCliCommand(args.front())) return RunCli(args);
  }
  const vnk::CommandLine line = vnk::ParseCommandLine(args);
  switch (line.action) {
    case vnk::CommandLine::Action::kHelp:
      fputs(vnk::HelpText().c_str(), stdout);
      return vnk::EXIT_OK;
    case vnk::CommandLine::Action::kVersion:
      fputs(vnk::VersionText().c_str(), stdout);
      return vnk::EXIT_OK;
    case vnk::CommandLine::Action::kUsageError:
      fputs(vnk::UsageErrorText(line).c_str(), stderr);
      return vnk::EXIT_USAGE;
    case vnk::CommandLine::Action::kImportBinkd: {
      // No terminal: the networks of the mailer's configuration into the
      // VNK.INI here.
      vnk::PosixFileSystem fs;
      vnk::IniProfileStore profile(fs, vnk::kProfileFileName);
      return vnk::RunImportBinkdCommand(line.importFile, fs, profile, stdout, stderr);
    }
    case vnk::CommandLine::Action::kRun:
      break;
  }
  return RunInteractive(line);
}
