// Start-up and shutdown.
#ifndef VNK_SHELL_PROGRAM_H_
#define VNK_SHELL_PROGRAM_H_

namespace vnk {

// Runs the program on the installed platform: creates the main window
// (loading the configuration, asking for it on a first run), initialises
// help, scans the outbound and runs the message loop until Exit.  Returns
// the exit code: 0 after a normal end, 1 after a failed start.  The exit
// routine (saving the window position, ending help) runs on every path.
int RunProgram();

// The exit routine: saves the window position (unless on a first run),
// ends help and destroys the main window.  Runs once.
void ExitRoutine();

}  // namespace vnk

#endif  // VNK_SHELL_PROGRAM_H_
