// Vornak: the program.  It works in the directory it is started in, where
// it keeps VNK.INI.  main() makes the platform services (the disk, VNK.INI,
// the clock and the terminal) and the program context, and runs the shell.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "core/config_record.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/terminal/terminal_ui.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "shell/compile_command.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  // "vornak compile-nodelist ...": the nodelist compiler for cron jobs and
  // scripts, on the real disk and VNK.INI here; no terminal needed.
  if (argc > 1 && std::string_view(argv[1]) == vnk::COMPILE_COMMAND_NAME) {
    vnk::PosixFileSystem fs;
    vnk::IniProfileStore profile(fs, vnk::kProfileFileName);
    return vnk::RunCompileNodelistCommand({argv + 2, argv + argc}, fs, profile, stdout, stderr);
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // Nothing to show a window on: the terminal is the program's screen.
    fprintf(stderr, "%s\n", vnk::StringResource(IDS_NO_TERMINAL));
    fputc('\a', stderr);
    return 1;
  }
  vnk::PosixFileSystem fs;
  vnk::IniProfileStore profile(fs, vnk::kProfileFileName);
  vnk::SystemClock clock;
  int code;
  {
    vnk::TerminalUi ui;
    vnk::Program program({&fs, &ui, &profile, &clock});
    code = vnk::RunProgram(program);
  }
  return code;
}
