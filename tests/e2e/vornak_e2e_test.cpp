// Vornak itself under tmux, on the demo system that vnk_make_fixture writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actions/packet_walk.h"

#include "e2e/tmux_driver.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

namespace vnk::e2e {
namespace {

class VornakTest : public ::testing::Test {
 protected:
  // Writes the demo system (with or without VNK.INI), then runs `before`
  // (files of the test's own), and starts Vornak in it.
  void Start(bool withConfig = true, const std::function<void()>& before = {}) {
    std::string cmd = std::string(VNK_MAKE_FIXTURE) + " " + ShellQuote(dir_.path());
    if (!withConfig) cmd += " --no-config";
    cmd += " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    if (before) before();
    TmuxOptions options;
    options.workingDirectory = dir_.path();
    options.env = {{"HELP", VNK_HELP_DIR}};
    session_ = std::make_unique<TmuxSession>(ShellQuote(VNK_PROGRAM), options);
    ASSERT_TRUE(session_->started());
  }
  TmuxSession& s() { return *session_; }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  // The screen row (1-based) that shows `text`, or 0.
  int RowOf(const std::string& text) {
    std::istringstream lines(s().Screen());
    std::string line;
    for (int row = 1; std::getline(lines, line); ++row)
      if (line.find(text) != std::string::npos) return row;
    return 0;
  }
  // Opens the pop-up on the row of `name` and picks the item `down` places
  // below the first ("Re-Address").
  void PopupOn(const std::string& name, int down) {
    ASSERT_TRUE(s().WaitForText(name)) << s().Screen();
    int row = RowOf(name);
    ASSERT_GT(row, 0);
    s().DoubleClick(60, row);
    ASSERT_TRUE(s().WaitForText("Un-orphan")) << s().Screen();
    for (int i = 0; i < down; ++i) s().Key("Down");
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForTextGone("Un-orphan")) << s().Screen();
  }
  void ExitWith(int code) {
    s().Key("M-x");
    EXPECT_EQ(s().WaitForExit(), code) << s().Screen() << s().Stderr();
  }

  test::TempDir dir_;
  PosixFileSystem fs_;
  IniProfileStore profile_{fs_, dir_.Path("VNK.INI")};
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(VornakTest, ShowsTheTitleAndTheRowsAndExitsWithZero) {
  Start();
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText("Outbound Zone: 2  Dir: " + Path("outbound"))) << s().Screen();
  for (const char* text : {"File Name/Path", "NodeBusy", "00FA0008.bsy", "FiAt Crsh",
                           "Missing", "00FA0008.$$1 (2 Tries)", "FILES !SECRET"})
    EXPECT_TRUE(s().WaitForText(text)) << text << "\n" << s().Screen();
  ExitWith(0);
  // The terminal is not the size stored (80 by 24): its size is saved.
  std::string value;
  ASSERT_TRUE(profile_.Query("VNK", "VNK_CONFIG", &value));
  ASSERT_EQ(value.size(), 619u);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(value.data());
  EXPECT_EQ(GetI32(b + 8), 120);  // cx
  EXPECT_EQ(GetI32(b + 4), 40);   // cy
}

TEST_F(VornakTest, AltFTogglesTheBusyFlagsOutOfTheList) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  s().Key("M-f");
  ASSERT_TRUE(s().WaitForText("Busy (.BSY)")) << s().Screen();
  s().Key("Space");  // the first box has the focus
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("VNK File Filtering")) << s().Screen();
  EXPECT_TRUE(s().WaitForTextGone("00FA0008.bsy")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA0008.clo")) << s().Screen();
  ExitWith(0);
}

TEST_F(VornakTest, AltZSwitchesToAZoneOutbound) {
  Start();
  ASSERT_TRUE(s().WaitForText("Outbound Zone: 2")) << s().Screen() << s().Stderr();
  s().Key("M-z");
  ASSERT_TRUE(s().WaitForText(Path("outbound.001"))) << s().Screen();
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Outbound Zone: 1  Dir: " + Path("outbound.001"))) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00010001.flo")) << s().Screen();
  ExitWith(0);
}

TEST_F(VornakTest, F1OnTheListShowsTheListsHelp) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  s().Key("F1");
  ASSERT_TRUE(s().WaitForText("Outbound list: the main window")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Outbound list: the main window")) << s().Screen();
  ExitWith(0);
}

TEST_F(VornakTest, EnterOnARowOpensThePopUp) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Re-Address")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Un-orphan")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Re-Address")) << s().Screen();
  ExitWith(0);
}

TEST_F(VornakTest, WithoutAProfileTheConfigurationComesFirstAndCancelEndsWithOne) {
  Start(/*withConfig=*/false);
  ASSERT_TRUE(s().WaitForText("VNK Configuration")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText("Network Address")) << s().Screen();
  EXPECT_FALSE(s().Screen().find("Local Address") != std::string::npos) << s().Screen();
  s().Key("Escape");
  EXPECT_EQ(s().WaitForExit(), 1) << s().Screen() << s().Stderr();
  EXPECT_FALSE(std::filesystem::exists(Path("VNK.INI")));
}

TEST_F(VornakTest, AFirstRunAcceptedShowsTheOutbound) {
  Start(/*withConfig=*/false);
  ASSERT_TRUE(s().WaitForText("VNK Configuration")) << s().Screen() << s().Stderr();
  s().Type("2:250/7");
  s().Key("Tab");
  s().Key("Tab");
  s().Key("Tab");
  s().Type(Path("nodelist"));
  s().Key("Tab");
  s().Type(Path("outbound"));
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen();
  ExitWith(0);
  EXPECT_TRUE(std::filesystem::exists(Path("VNK.INI")));
}

TEST_F(VornakTest, CrashRenamesAPacketMergesIntoACrashPacketAndAltPWritesAPoll) {
  const std::string first = test::TestData("packets/9e9f2d64.pkt");
  const std::string second = test::TestData("packets/wwiv-0e7c5b69.pkt");
  Start(true, [&] { dir_.Write("outbound/00FA0014.out", first); });
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();

  // A normal packet made Crash: renamed on disk, its row shows the new type.
  PopupOn("00FA0014.out", 1);
  ASSERT_TRUE(s().WaitForText("00FA0014.cut")) << s().Screen();
  const int row = RowOf("00FA0014.cut");
  std::istringstream lines(s().Screen());
  std::string line;
  for (int i = 0; i < row; ++i) std::getline(lines, line);
  EXPECT_NE(line.find("Poll Crsh"), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA0014.out")));
  EXPECT_EQ(dir_.Read("outbound/00FA0014.cut"), first);

  // Another normal packet made Crash: merged into the crash packet on Yes.
  dir_.Write("outbound/00FA0014.out", second);
  s().Key("M-l");
  PopupOn("00FA0014.out", 1);
  ASSERT_TRUE(s().WaitForText("New type exists, merge into it?")) << s().Screen();
  s().Key("Enter");  // Yes has the focus
  ASSERT_TRUE(s().WaitForTextGone("New type exists")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA0014.out")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA0014.out")));
  const std::string merged = dir_.Read("outbound/00FA0014.cut");
  EXPECT_EQ(merged, first.substr(0, first.size() - 2) + second.substr(58));
  std::vector<test::PackedMessage> all, a, b;
  ASSERT_TRUE(test::WalkPacket(merged, &all));
  ASSERT_TRUE(test::WalkPacket(first, &a));
  ASSERT_TRUE(test::WalkPacket(second, &b));
  ASSERT_EQ(all.size(), a.size() + b.size());
  EXPECT_EQ(all.front().bytes, a.front().bytes);
  EXPECT_EQ(all.back().bytes, b.back().bytes);
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00fa0014.bsy")));

  // Alt+P: a normal poll for 250/21, shown by the rescan that follows.
  s().Key("M-p");
  ASSERT_TRUE(s().WaitForText("VNK Generate Poll")) << s().Screen();
  s().Type("250/21");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("VNK Generate Poll")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("00FA0015.out")) << s().Screen();
  EXPECT_EQ(dir_.Read("outbound/00FA0015.out").size(), 60u);
  ExitWith(0);
}

}  // namespace
}  // namespace vnk::e2e
