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
  // Clicks the `nth` (0-based) place where the screen shows `text`.
  void ClickText(const std::string& text, int nth = 0) {
    std::istringstream lines(s().Screen());
    std::string line;
    for (int row = 1; std::getline(lines, line); ++row) {
      for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
        if (nth-- == 0) {
          // The column counts characters, not the bytes of the frame's
          // UTF-8 box drawing.
          int column = 1;
          for (size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
          s().Click(column + 1, row);
          return;
        }
      }
    }
    ADD_FAILURE() << "no " << text << " on the screen\n" << s().Screen();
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

TEST_F(VornakTest, APointsRowsStandUnderItsNode) {
  Start();
  ASSERT_TRUE(s().WaitForText("250/8.2")) << s().Screen() << s().Stderr();
  std::string screen = s().Screen();
  size_t node = screen.find("00FA0008.$$1");
  size_t point = screen.find("250/8.2");
  size_t next = screen.find("250/12");
  ASSERT_NE(node, std::string::npos) << screen;
  ASSERT_NE(next, std::string::npos) << screen;
  EXPECT_LT(node, point) << screen;
  EXPECT_LT(point, next) << screen;
  EXPECT_NE(screen.find("00000002.flo"), std::string::npos) << screen;
  EXPECT_NE(screen.find("~" + Path("files/nodediff.a22")), std::string::npos) << screen;
  EXPECT_NE(screen.find("00fa000c.try (2 good, 5 bad) connection refused"), std::string::npos)
      << screen;

  // Crash on the point's packet: renamed inside the point directory.
  PopupOn("00000002.out", 1);
  ASSERT_TRUE(s().WaitForText("00000002.cut")) << s().Screen();
  std::istringstream lines(s().Screen());
  std::string line;
  for (int i = 0; i < RowOf("00000002.cut"); ++i) std::getline(lines, line);
  EXPECT_NE(line.find("Poll Crsh"), std::string::npos) << line;
  EXPECT_TRUE(std::filesystem::exists(Path("outbound/00fa0008.pnt/00000002.cut")));
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00fa0008.pnt/00000002.out")));
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00000002.cut")));
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00fa0008.pnt/00000002.bsy")));
  ExitWith(0);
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

TEST_F(VornakTest, AltSQueuesAFileForTwoNodesAndAlt1RemovesTheNoConnectCounters) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA000C.$$3")) << s().Screen() << s().Stderr();
  s().Key("M-s");
  ASSERT_TRUE(s().WaitForText("VNK Send Files")) << s().Screen();
  // Each node: typed, then Tab to its Accept button and Enter.
  for (const char* node : {"250/12", "250/20"}) {
    s().Type(node);
    s().Key("Tab");
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForText(std::string("2:") + node)) << s().Screen();
  }
  s().Key("Tab");  // Accept
  s().Key("Tab");  // the node list
  s().Key("Tab");  // the file field
  const std::string file = Path("files/NEWS.ZIP");
  s().Type(file);
  s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(Path("files/NEWS.Z"))) << s().Screen();  // as wide as the list
  // From the file field: Accept, Files Dialog, the file list, the
  // priorities; the right arrow checks Crash.
  ClickText("( ) Crash");
  ASSERT_TRUE(s().WaitForText("(•) Crash")) << s().Screen();
  ClickText(" OK ");
  ASSERT_TRUE(s().WaitForTextGone("VNK Send Files")) << s().Screen();
  // The rescan shows both new lists, each with its line beneath.
  for (const char* list : {"00FA000C.clo", "00FA0014.clo"}) {
    ASSERT_TRUE(s().WaitForText(list)) << list << "\n" << s().Screen();
    std::istringstream lines(s().Screen());
    std::string line;
    for (int i = 0; i <= RowOf(list); ++i) std::getline(lines, line);
    EXPECT_NE(line.find(file), std::string::npos) << line;
  }
  EXPECT_EQ(dir_.Read("outbound/00FA000C.clo"), file + "\r\n");
  EXPECT_EQ(dir_.Read("outbound/00FA0014.clo"), file + "\r\n");

  // Alt+1: 250/8 is busy (its flag is in the outbound): its counter stays.
  s().Key("M-1");
  ASSERT_TRUE(s().WaitForText("ARE YOU SURE?")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Node is busy, try again later")) << s().Screen();
  s().Key("Enter");
  // The boxes may hide rows: the list counts once they are gone.
  ASSERT_TRUE(s().WaitForTextGone("Node is busy")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA000C.$$3")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA0008.$$1")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA000C.$$3")));
  EXPECT_TRUE(std::filesystem::exists(Path("outbound/00FA0008.$$1")));
  // The mailer is done with 250/8: after a rescan its counter goes too.
  std::filesystem::remove(Path("outbound/00FA0008.bsy"));
  s().Key("M-l");
  ASSERT_TRUE(s().WaitForTextGone("00FA0008.bsy")) << s().Screen();
  s().Key("M-1");
  ASSERT_TRUE(s().WaitForText("ARE YOU SURE?")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("ARE YOU SURE?")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA0008.$$1")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA0008.$$1")));
  EXPECT_TRUE(s().WaitForText("00FA0008.clo")) << s().Screen();
  ExitWith(0);
}

TEST_F(VornakTest, TheFilesDialogButtonPicksFilesAndAsksHowToHandleThem) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA0015.z")) << s().Screen() << s().Stderr();
  s().Key("M-s");
  ASSERT_TRUE(s().WaitForText("VNK Send Files")) << s().Screen();
  s().Type("250/21");
  s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("2:250/21")) << s().Screen();
  // Accept, the node list, the file field, Accept, Files Dialog.
  for (int i = 0; i < 5; ++i) s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("VNK Multiple File Selection")) << s().Screen();
  s().Key("Down");   // files/
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("NEWS.ZIP")) << s().Screen();
  s().Key("Down");   // NEWS.ZIP
  s().Key("Space");
  s().Key("Down");
  s().Key("Down");   // nodediff.a22
  s().Key("Space");
  s().Key("Enter");  // on a file: takes the selection
  ASSERT_TRUE(s().WaitForText("File Handling")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("VNK Multiple File Selection")) << s().Screen();
  s().Key("Down");  // Kill Sent
  ASSERT_TRUE(s().WaitForText("(•) Kill Sent")) << s().Screen();
  s().Key("Enter");  // OK, the default button
  ASSERT_TRUE(s().WaitForTextGone("File Handling")) << s().Screen();
  const std::string news = Path("files/NEWS.ZIP"), diff = Path("files/nodediff.a22");
  // The files dialog is back, its list showing both (as far as it is wide).
  ASSERT_TRUE(s().WaitForText(Path("files/nodedi"))) << s().Screen();
  EXPECT_TRUE(s().WaitForText(Path("files/NEWS.Z"))) << s().Screen();
  ClickText(" OK ");
  ASSERT_TRUE(s().WaitForTextGone("VNK Send Files")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("00FA0015.flo")) << s().Screen();
  EXPECT_EQ(dir_.Read("outbound/00FA0015.flo"), "^" + news + "\r\n^" + diff + "\r\n");
  ExitWith(0);
}

}  // namespace
}  // namespace vnk::e2e
