// The nodelist compiler from the outside: its dialog opened from the Misc
// menu of Vornak under tmux on the demo system, and `vornak
// compile-nodelist` run as a process without a terminal, as cron runs it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/tmux_driver.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace vnk::e2e {
namespace {

class CompileNodelistTest : public ::testing::Test {
 protected:
  CompileNodelistTest() {
    // The demo system: its VNK.INI names the nodelist directory "nodelist".
    const std::string cmd =
        std::string(VNK_MAKE_FIXTURE) + " " + ShellQuote(dir_.path()) + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string list;
    PosixFileSystem fs;
    EXPECT_TRUE(fs.ReadAll(std::string(VNK_NODELIST_DATA) + "/testnet/NODELIST.003", &list));
    dir_.Write("NODELIST.003", list);
    before_ = dir_.Read("nodelist/NODEX.DAT");
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

  // What a run of the program without a terminal gave.
  struct Ran {
    int code = -1;
    std::string out, err;
  };
  // Runs Vornak with `args` in the demo directory: in a session of its
  // own (no controlling terminal), standard input from /dev/null, the
  // output into files.
  Ran RunProgram(const std::vector<std::string>& args) {
    Ran ran;
    const std::string out = Path("run.out"), err = Path("run.err");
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
      _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      ran.code = WEXITSTATUS(status);
    ran.out = dir_.Read("run.out");
    ran.err = dir_.Read("run.err");
    return ran;
  }

  test::TempDir dir_;
  std::string before_;
};

TEST_F(CompileNodelistTest, TheMiscMenuOpensTheDialogThatCompilesAndSummarises) {
  TmuxOptions options;
  options.workingDirectory = dir_.path();
  options.env = {{"HELP", VNK_HELP_DIR}};
  TmuxSession s(ShellQuote(VNK_PROGRAM), options);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForText("Local Address: 2:250/7")) << s.Screen() << s.Stderr();
  s.Key("M-m");
  ASSERT_TRUE(s.WaitForText("Compile Nodelist...")) << s.Screen();
  s.Key("n");
  ASSERT_TRUE(s.WaitForText("VNK Compile Nodelist")) << s.Screen();
  EXPECT_TRUE(s.WaitForText(Path("nodelist"))) << s.Screen();  // the output directory
  s.Type(Path("NODELIST.003"));
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForText("Nodelist compiled")) << s.Screen() << s.Stderr();
  EXPECT_TRUE(s.WaitForText("0 points, 1 down, 0 skipped; CRC 52459 matches"))
      << s.Screen();
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone("Nodelist compiled")) << s.Screen();
  EXPECT_TRUE(s.WaitForTextGone("VNK Compile Nodelist")) << s.Screen();
  EXPECT_TRUE(s.WaitForText("00FA0008.bsy")) << s.Screen();  // the list as it was
  s.Key("M-x");
  EXPECT_EQ(s.WaitForExit(), 0) << s.Screen() << s.Stderr();
  EXPECT_NE(dir_.Read("nodelist/NODEX.DAT"), before_);
}

TEST_F(CompileNodelistTest, TheCommandRunsWithoutATerminal) {
  Ran ran = RunProgram({"compile-nodelist", "NODELIST.003"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out.rfind("Compiled NODELIST.003 into " + Path("nodelist") +
                              ": 11 nodes, 0 points, 1 down, 0 skipped; CRC 52459 matches; ",
                          0),
            0u)
      << ran.out;
  EXPECT_EQ(ran.out.back(), '\n');
  EXPECT_EQ(ran.out.find('\n'), ran.out.size() - 1) << "one line";
  EXPECT_NE(dir_.Read("nodelist/NODEX.DAT"), before_);

  ran = RunProgram({"compile-nodelist", "--out", "nowhere", "NODELIST.003"});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err, "vornak compile-nodelist: the nodelist directory nowhere does not exist\n");
  EXPECT_EQ(ran.out, "");

  ran = RunProgram({"compile-nodelist", "--help"});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.out.rfind("usage: vornak compile-nodelist ", 0), 0u) << ran.out;

  ran = RunProgram({"compile-nodelist"});
  EXPECT_EQ(ran.code, 2);
  EXPECT_EQ(ran.err, "vornak compile-nodelist: no nodelist given (see --help)\n");
}

}  // namespace
}  // namespace vnk::e2e
