// Vornak: the program.  It reads no command line; it works in the
// directory it is started in, where it keeps VNK.INI.
#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/terminal/terminal_ui.h"
#include "core/config_record.h"
#include "shell/program.h"

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // Nothing to show a window on: the terminal is the program's screen.
    fputs("Vornak needs a terminal to run in\n", stdout);
    fputc('\a', stdout);
    return 1;
  }
  vnk::PosixFileSystem fs;
  vnk::IniProfileStore profile(fs, vnk::kProfileFileName);
  int code;
  {
    vnk::TerminalUi ui;
    vnk::InstallPlatform({&fs, &ui, &profile});
    code = vnk::RunProgram();
    vnk::InstallPlatform({});
  }
  return code;
}
