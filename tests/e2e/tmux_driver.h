// Drives a terminal program under tmux for end-to-end tests.
//
// Each session runs its own tmux server (a socket name unique to the
// process and the session), so tests can run in parallel.  The program runs
// with LANG=C.UTF-8 and TERM=tmux-256color; its standard error goes to a
// file; when it ends the pane prints "EXITED:<code>" and stays open.  A
// program still running after 10 minutes gets SIGTERM.
//
// Never sleep a fixed time: after each key that changes something, wait for
// its effect on the screen (WaitForText) or in a file the program writes
// (WaitForLine).  Send Alt as "M-x".
//
//   TmuxSession s("/path/to/program", {.env = {{"VNK_EVENT_LOG", log}}});
//   ASSERT_TRUE(s.WaitForText("Local Address")) << s.Screen();
//   s.Key("M-x");
//   EXPECT_EQ(s.WaitForExit(), 0) << s.Stderr();
#ifndef VNK_TESTS_E2E_TMUX_DRIVER_H_
#define VNK_TESTS_E2E_TMUX_DRIVER_H_

#include <string>
#include <utility>
#include <vector>

namespace vnk::e2e {

struct TmuxOptions {
  int columns = 120;
  int rows = 40;
  // Variables set for the program (besides LANG and TERM).
  std::vector<std::pair<std::string, std::string>> env;
  // The program's working directory; empty: the test's.
  std::string workingDirectory;
};

class TmuxSession {
 public:
  // Starts `command` (a shell command line: the program and its arguments,
  // quoted by the caller).  The sanitizer variables ASAN_OPTIONS,
  // UBSAN_OPTIONS and LSAN_OPTIONS of the test pass on to the program.
  explicit TmuxSession(const std::string& command, const TmuxOptions& options = {});
  // Ends the program (if it still runs) and the server.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // One key by its tmux name ("Enter", "Escape", "Tab", "BTab", "F1",
  // "Down", "NPage", "M-x", "Space", ...).
  void Key(const std::string& key) const;
  // Text typed as it stands.
  void Type(const std::string& text) const;
  // A left click, or a double click, at a cell (1-based column and row),
  // sent as SGR mouse reports.
  void Click(int column, int row) const;
  void DoubleClick(int column, int row) const;
  // Resizes the terminal.
  void Resize(int columns, int rows) const;

  // The screen as text, one line per row.
  std::string Screen() const;
  // The same with the escape sequences of colours and attributes kept.
  std::string ScreenWithAttributes() const;
  // Waits (polling every 50 ms) until the screen shows `text`; false on timeout.
  bool WaitForText(const std::string& text, int timeoutMs = 15000) const;
  bool WaitForTextGone(const std::string& text, int timeoutMs = 15000) const;
  // Waits until the program has ended and returns its exit code, or -1 on
  // timeout.
  int WaitForExit(int timeoutMs = 30000) const;
  // The program's standard error so far.
  std::string Stderr() const;
  // The program's process id, or 0 (for signals sent to it).
  int ProgramPid() const;

 private:
  std::string Tmux(const std::string& args) const;

  std::string socket_;
  std::string dir_;  // holds the program's standard error
  bool started_ = false;
};

// The lines of a file (none when it does not exist).
std::vector<std::string> ReadLines(const std::string& path);
// Waits until the file holds the line `line`; false on timeout.
bool WaitForLine(const std::string& path, const std::string& line, int timeoutMs = 15000);
// The file's lines from the first one equal to `from` on (empty when none is).
std::vector<std::string> LinesAfter(const std::string& path, const std::string& from);
// `s` quoted for the shell.
std::string ShellQuote(const std::string& s);

}  // namespace vnk::e2e

#endif  // VNK_TESTS_E2E_TMUX_DRIVER_H_
