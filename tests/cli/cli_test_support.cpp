/*
 * Builds a demo system in a temporary directory, runs the program there as a child process and
 * records directory contents, so that a test can compare them before and after. A run goes through
 * Start, which forks and sends the output to two files in that directory, then Wait, which
 * collects the exit status, reads both files and removes them, so they do not show up in a later
 * Snapshot. The two names are fixed, so a second Start before Wait would overwrite the first run's
 * output.
 */
#include "cli/cli_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vnk::test {

namespace fs = std::filesystem;

Tree Snapshot(const std::string& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    // Asked before the other kinds, because is_directory and is_regular_file follow a link and
    // would describe its target.
    if (it->is_symlink()) {
      tree[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[rel] = "<dir>";
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      tree[rel] = bytes.str();
    } else {
      tree[rel] = "<other>";
    }
  }
  return tree;
}

std::string TreeDiff(const Tree& before, const Tree& after) {
  std::string diff;
  for (const auto& [path, bytes] : before) {
    auto it = after.find(path);
    if (it == after.end())
      diff += "  gone: " + path + "\n";
    else if (it->second != bytes)
      diff += "  changed: " + path + "\n";
  }
  for (const auto& [path, bytes] : after)
    if (before.count(path) == 0) diff += "  new: " + path + "\n";
  return diff;
}

CliTest::CliTest() {
  const std::string cmd = std::string(VNK_MAKE_FIXTURE) + " '" + dir_.path() + "' >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  // The demo's flag is a stale one; here 2:250/8 is busy by a live
  // program (this one), made now, so that no run takes it for stale.
  dir_.Write("outbound/00FA0008.bsy", std::to_string(getpid()) + "\n");
}

int CliTest::Start(const std::vector<std::string>& args) {
  ++runs_;
  const std::string out = Path(".run.out"), err = Path(".run.err");
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || chdir(dir_.path().c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(VNK_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VNK_PROGRAM, argv.data());
    // Reached only when execv fails. _exit keeps the child from running the test program's exit
    // handlers or flushing its copied buffers; the 127 arrives in Ran.code.
    _exit(127);
  }
  return pid;
}

Ran CliTest::Wait(int pid) {
  Ran ran;
  int status = 0;
  // A failed fork gives -1, which waitpid would take to mean any child; it is skipped, and code
  // stays -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) ran.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
  }
  ran.out = dir_.Read(".run.out");
  ran.err = dir_.Read(".run.err");
  std::error_code ignored;
  fs::remove(Path(".run.out"), ignored);
  fs::remove(Path(".run.err"), ignored);
  return ran;
}

Ran CliTest::Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

std::string CliTest::Rooted(std::string text) const {
  for (size_t at = text.find("$ROOT"); at != std::string::npos; at = text.find("$ROOT", at))
    text.replace(at, 5, dir_.path());
  return text;
}

}  // namespace vnk::test
