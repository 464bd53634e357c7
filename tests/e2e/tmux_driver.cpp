/*
 * Runs a program in a private, detached tmux server, feeds it keys and mouse input and reads back
 * its screen, error output and exit status. The constructor builds a shell command line and starts
 * the server; the later calls reach that server through the socket name kept in socket_. Input
 * takes effect asynchronously, so tests follow it with one of the waiting functions, which poll
 * the screen or the program's log file. The destructor stops the server and deletes the directory
 * with the error output, so Stderr is of use only while the session exists.
 */
#include "e2e/tmux_driver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vnk::e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPoll = std::chrono::milliseconds(50);

// Runs a shell command and returns its standard output.
std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // This is a wait status and not a plain exit code: on Linux, exit code 1 arrives as 256. Compare
  // it with zero only.
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// Tests the condition before the deadline, so it is checked at least once even with a timeout of
// 0, and once more after the last sleep.
template <typename Pred>
bool Poll(int timeoutMs, Pred pred) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (pred()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

// Builds an SGR mouse report for the left button, a press ending in "M" and a release ending in
// "m". Columns and rows count from 1: column 40, row 12 gives "<0;40;12M" and "<0;40;12m" after
// the escape prefix.
std::string SgrClick(int column, int row) {
  std::string pos = std::to_string(column) + ";" + std::to_string(row);
  return "\x1b[<0;" + pos + "M" + "\x1b[<0;" + pos + "m";
}

}  // namespace

// Inside single quotes the shell treats everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

TmuxSession::TmuxSession(const std::string& command, const TmuxOptions& options) {
  static std::atomic<int> counter{0};
  auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  // The pid separates test processes running in parallel, and the counter separates sessions
  // within one process. A shared name would make two sessions talk to the same server.
  socket_ = "vnk-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
            std::to_string(now % 1000000007);
  char dirTemplate[] = "/tmp/vnk-e2e-XXXXXX";
  if (mkdtemp(dirTemplate) == nullptr) return;
  dir_ = dirTemplate;

  std::string env = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color";
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env += " " + std::string(name) + "=" + ShellQuote(v);
  // Appended last, so a caller's value replaces an earlier one of the same name. Only the value is
  // quoted; the name must be a plain variable name.
  for (const auto& [k, v] : options.env) env += " " + k + "=" + ShellQuote(v);
  // The command goes in unquoted and may carry arguments. The EXITED marker is printed even if cd
  // fails, and the sleep after it keeps the pane open so that WaitForExit can read it.
  std::string inner;
  if (!options.workingDirectory.empty()) inner += "cd " + ShellQuote(options.workingDirectory) + " && ";
  // Bounded, so that a test that dies without its destructor leaves nothing
  // running for long: the program gets SIGTERM after 10 minutes, the pane
  // ends 10 minutes later.
  inner += env + " timeout --foreground 600 " + command + " 2>" + ShellQuote(dir_ + "/stderr") +
           "; echo EXITED:$?; sleep 600";

  int status = 0;
  // The whole inner command is quoted once more to pass as a single argument. An empty
  // configuration file keeps the user's tmux settings out of the tests.
  Run("tmux -L " + ShellQuote(socket_) + " -f /dev/null new-session -d -s e2e -x " +
          std::to_string(options.columns) + " -y " + std::to_string(options.rows) + " " + ShellQuote(inner) +
          " 2>&1",
      &status);
  started_ = status == 0;
}

TmuxSession::~TmuxSession() {
  if (started_) Run("tmux -L " + ShellQuote(socket_) + " kill-server 2>/dev/null");
  if (!dir_.empty()) {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// Error output is discarded, so a failed call shows up as an empty string.
std::string TmuxSession::Tmux(const std::string& args) const {
  return Run("tmux -L " + ShellQuote(socket_) + " " + args + " 2>/dev/null");
}

// tmux interprets key names here, such as "M-x" or "Escape". Type passes -l instead, so
// Type("Enter") would type five letters.
void TmuxSession::Key(const std::string& key) const { Tmux("send-keys -t e2e " + ShellQuote(key)); }

void TmuxSession::Type(const std::string& text) const { Tmux("send-keys -t e2e -l " + ShellQuote(text)); }

void TmuxSession::Click(int column, int row) const { Type(SgrClick(column, row)); }

// Both clicks go out in one call so that they arrive close enough together to count as a double
// click.
void TmuxSession::DoubleClick(int column, int row) const { Type(SgrClick(column, row) + SgrClick(column, row)); }

void TmuxSession::Resize(int columns, int rows) const {
  Tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::Screen() const { return Tmux("capture-pane -p -t e2e"); }

std::string TmuxSession::ScreenWithAttributes() const { return Tmux("capture-pane -p -e -t e2e"); }

bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) const {
  return Poll(timeoutMs, [&] { return Screen().find(text) != std::string::npos; });
}

bool TmuxSession::WaitForTextGone(const std::string& text, int timeoutMs) const {
  return Poll(timeoutMs, [&] { return Screen().find(text) == std::string::npos; });
}

// Returns -1 if the marker doesn't appear in time. A program stopped by the time limit yields 124,
// the status timeout itself reports.
int TmuxSession::WaitForExit(int timeoutMs) const {
  int code = -1;
  Poll(timeoutMs, [&] {
    // The pane's history too: the marker may have scrolled.
    std::string all = Tmux("capture-pane -p -J -S - -t e2e");
    size_t at = all.rfind("EXITED:");
    if (at == std::string::npos) return false;
    code = std::atoi(all.c_str() + at + 7);
    return true;
  });
  return code;
}

std::string TmuxSession::Stderr() const {
  std::ifstream in(dir_ + "/stderr");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns 0 if the shell has no child. If timeout has no child at that moment, the result is the
// pid of timeout.
int TmuxSession::ProgramPid() const {
  // The pane runs a shell, which runs timeout, which runs the program.
  std::string shell = Tmux("display-message -p -t e2e '#{pane_pid}'");
  int pid = std::atoi(shell.c_str());
  if (pid <= 0) return 0;
  for (int level = 0; level < 2; ++level) {
    int child = std::atoi(Run("pgrep -P " + std::to_string(pid) + " | head -1").c_str());
    if (child <= 0) return level == 0 ? 0 : pid;
    pid = child;
  }
  return pid;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Compares entire lines and searches the file from its start, so a line logged earlier also
// satisfies the wait. A file that doesn't exist yet just reads as empty.
bool WaitForLine(const std::string& path, const std::string& line, int timeoutMs) {
  return Poll(timeoutMs, [&] {
    std::vector<std::string> lines = ReadLines(path);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  });
}

// Starts at the first match and includes it: after "dialog result 2", index 0 is that line itself
// and index 1 the one following it. Without a match the result is empty.
std::vector<std::string> LinesAfter(const std::string& path, const std::string& from) {
  std::vector<std::string> lines = ReadLines(path);
  auto it = std::find(lines.begin(), lines.end(), from);
  if (it == lines.end()) return {};
  return std::vector<std::string>(it, lines.end());
}

}  // namespace vnk::e2e
