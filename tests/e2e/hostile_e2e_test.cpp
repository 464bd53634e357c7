// Vornak under tmux on a large outbound: a rescan shows how far it is in
// the title row, and Alt+X ends the program in the middle of it; the same
// for the first scan, at start-up.  The program is started with
// VNK_HOLD_PROGRESS, so that each scan waits at its first progress and the
// test never depends on how fast this machine reads a directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "e2e/tmux_driver.h"
#include "support/temp_dir.h"

namespace vnk::e2e {
namespace {

class LargeOutboundTest : public ::testing::Test {
 protected:
  // The demo system with 100,000 more files in the own zone's outbound:
  // enough for a rescan of a few seconds in this build.
  void Start(bool waitForList = true) {
    const std::string cmd = std::string(VNK_MAKE_FIXTURE) + " " + ShellQuote(dir_.path()) +
                            " --bulk 100000 >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TmuxOptions options;
    options.workingDirectory = dir_.path();
    // Every scan waits at its first progress for a key: a scan of this
    // size can be over before the test has looked.
    options.env = {{"HELP", VNK_HELP_DIR}, {"VNK_HOLD_PROGRESS", "1"}};
    session_ = std::make_unique<TmuxSession>(ShellQuote(VNK_PROGRAM), options);
    ASSERT_TRUE(session_->started());
    if (!waitForList) return;
    ASSERT_TRUE(s().WaitForText("Reading the outbound: ", 60000)) << s().Screen() << s().Stderr();
    s().Type(" ");  // lets the first scan go on
    ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7", 60000)) << s().Screen() << s().Stderr();
  }
  TmuxSession& s() { return *session_; }

  test::TempDir dir_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(LargeOutboundTest, ALongRescanShowsItsProgressAndAltXEndsIt) {
  Start();
  s().Key("M-l");
  ASSERT_TRUE(s().WaitForText("Reading the outbound: ", 30000)) << s().Screen();
  s().Key("M-x");
  EXPECT_EQ(s().WaitForExit(), 0) << s().Screen() << s().Stderr();
}

// The first scan, made while the terminal starts, shows its progress too,
// and Alt+X in the middle of it ends the program before any list is shown.
TEST_F(LargeOutboundTest, TheFirstScanShowsItsProgressAndAltXEndsIt) {
  Start(/*waitForList=*/false);
  ASSERT_TRUE(s().WaitForText("Reading the outbound: ", 30000)) << s().Screen() << s().Stderr();
  s().Key("M-x");
  EXPECT_EQ(s().WaitForExit(), 0) << s().Screen() << s().Stderr();
}

}  // namespace
}  // namespace vnk::e2e
