// Start-up and shutdown.
#ifndef VNK_SHELL_STARTUP_H_
#define VNK_SHELL_STARTUP_H_

namespace vnk {

struct Program;

struct StartOptions {
  // The first scan of the outbound VNK.INI names runs on a second thread
  // while the main window is made (the terminal's start waits for answers
  // from the terminal).  Only for a file system that may be used from two
  // threads at once, as the real one may.
  bool scanWhileStarting = false;
};

// Runs the program on its context: creates the main window (loading the
// configuration, asking for it on a first run), initialises help, scans the
// outbound (and, beside it, removes the temporaries killed rewrites left in
// the outbound and the nodelist directory: operations/temporaries.h) and
// runs the message loop until Exit.  The operations' questions are asked
// with the operator's boxes (ui/operator_questions.h) for as long.  Returns the exit code: 0
// after a normal end, 1 after a failed start.  The exit routine runs once
// on every path.
int RunProgram(Program& program, const StartOptions& options = {});

// The exit routine: saves the window position (unless on a first run),
// ends help and destroys the main window.  Runs once per RunProgram, and
// also when the object that holds it ends first.
class ExitRoutine {
 public:
  explicit ExitRoutine(Program& program) : program_(program) {}
  ~ExitRoutine() { Run(); }
  ExitRoutine(const ExitRoutine&) = delete;
  ExitRoutine& operator=(const ExitRoutine&) = delete;
  void Run();

 private:
  Program& program_;
  bool done_ = false;
};

}  // namespace vnk

#endif  // VNK_SHELL_STARTUP_H_
