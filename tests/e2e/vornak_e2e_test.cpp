// Vornak itself under tmux, on the demo system that vnk_make_fixture writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/wait.h>

#include "operations/packet_walk.h"

#include "e2e/tmux_driver.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "core/network.h"
#include "support/temp_dir.h"

namespace vnk::e2e {
namespace {

// How Vornak is started for a test.
struct Launch {
  bool withConfig = true;        // the demo's VNK.INI
  std::string args;              // after the program, as typed
  int columns = 120;
  int rows = 40;
  bool asNobody = false;         // run as an unprivileged user (root ignores permission bits)
  bool hangupIgnored = false;    // started with SIGHUP ignored, as nohup does
  bool leakCheck = true;         // LeakSanitizer's check at exit (it takes seconds)
  std::vector<std::pair<std::string, std::string>> env;  // more variables (TERM=vt100)
  std::function<void()> before;  // writes the test's own files before the start
};

class VornakTest : public ::testing::Test {
 protected:
  ~VornakTest() override { chmod(dir_.path().c_str(), 0700); }
  // Writes the demo system (with or without VNK.INI), then runs `before`
  // (files of the test's own), and starts Vornak in it.
  void Start(bool withConfig = true, const std::function<void()>& before = {}) {
    Launch l;
    l.withConfig = withConfig;
    l.before = before;
    Start(l);
  }
  void Start(const Launch& l) {
    std::string cmd = std::string(VNK_MAKE_FIXTURE) + " " + ShellQuote(dir_.path());
    if (!l.withConfig) cmd += " --no-config";
    cmd += " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    if (l.before) l.before();
    TmuxOptions options;
    options.workingDirectory = dir_.path();
    options.columns = l.columns;
    options.rows = l.rows;
    options.env = {{"HELP", VNK_HELP_DIR}};
    for (const auto& e : l.env) options.env.push_back(e);
    if (!l.leakCheck) {
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.env.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"});
    }
    std::string program = ShellQuote(VNK_PROGRAM) + (l.args.empty() ? "" : " " + l.args);
    if (l.asNobody) {
      if (geteuid() == 0) {
        // The directory stays root's: another user cannot write in it.
        chmod(dir_.path().c_str(), 0755);
        program = "setpriv --reuid=65534 --regid=65534 --clear-groups " + program;
      } else {
        chmod(dir_.path().c_str(), 0555);  // given back when the test ends
      }
    }
    if (l.hangupIgnored) program = "sh -c " + ShellQuote("trap '' HUP; exec " + program);
    session_ = std::make_unique<TmuxSession>(program, options);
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
  // Alt+S with `nodes` accepted, each typed, then Tab to its Accept button
  // and Enter; the focus ends on the file field.
  void OpenSendFilesFor(std::initializer_list<const char*> nodes) {
    s().Key("M-s");
    ASSERT_TRUE(s().WaitForText("VNK Send Files")) << s().Screen();
    for (const char* node : nodes) {
      s().Type(node);
      s().Key("Tab");
      s().Key("Enter");
      ASSERT_TRUE(s().WaitForText(std::string("2:") + node)) << s().Screen();
    }
    s().Key("Tab");  // Accept
    s().Key("Tab");  // the node list
    s().Key("Tab");  // the file field
  }
  void ExitWith(int code) {
    s().Key("M-x");
    EXPECT_EQ(s().WaitForExit(), code) << s().Screen() << s().Stderr();
  }
  // The own address stored in VNK.INI.
  std::string StoredAddress() {
    std::string value;
    if (!profile_.Query("VNK", "VNK_CONFIG", &value) || value.size() != 619u) return "none";
    const uint8_t* b = reinterpret_cast<const uint8_t*>(value.data());
    return std::to_string(GetU16(b + 36)) + ":" + std::to_string(GetU16(b + 38)) + "/" +
           std::to_string(GetU16(b + 40)) + "." + std::to_string(GetU16(b + 42));
  }
  // Polls `get` every 50 ms until it gives `want` (the screen after a box
  // closes is drawn over a few writes); what it gave last.
  template <typename Get>
  std::string Eventually(Get get, const std::string& want, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got = get();
    while (got != want && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      got = get();
    }
    return got;
  }
  // The configuration dialog's title bar with its colours.
  std::string TitleLine() {
    std::string screen = s().ScreenWithAttributes();
    size_t at = screen.find("VNK Configuration");
    if (at == std::string::npos) return std::string();
    size_t start = screen.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return screen.substr(start, screen.find('\n', at) - start);
  }
  // Alt+C: the dialog opens with the focus on the address field, its text
  // selected.
  void OpenConfigAtAddress() {
    s().Key("M-c");
    ASSERT_TRUE(s().WaitForText("VNK Configuration")) << s().Screen();
  }

  // Starts the program with `l` and types a node number the configuration
  // refuses: its error box stands over the dialog.  *pid is the program's.
  void StartWithABoxOverADialog(const Launch& l, int* pid) {
    Start(l);
    ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
    OpenConfigAtAddress();
    s().Type("x");
    s().Key("Enter");
    ASSERT_TRUE(s().WaitForText("Invalid node number")) << s().Screen();
    *pid = s().ProgramPid();
    ASSERT_GT(*pid, 0);
  }

  test::TempDir dir_;
  PosixFileSystem fs_;
  IniProfileStore profile_{fs_, dir_.Path("VNK.INI")};
  std::unique_ptr<TmuxSession> session_;
};

// Runs the program without a terminal; its standard output, standard error
// and exit code.
struct Result {
  std::string out, err;
  int code = -1;
};
Result RunWithoutTerminal(const std::string& args) {
  test::TempDir tmp;
  std::string cmd = ShellQuote(VNK_PROGRAM) + " " + args + " </dev/null >" +
                    ShellQuote(tmp.Path("out")) + " 2>" + ShellQuote(tmp.Path("err"));
  int status = std::system(cmd.c_str());
  Result r;
  r.out = tmp.Read("out");
  r.err = tmp.Read("err");
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST_F(VornakTest, ShowsTheTitleAndTheRowsAndExitsWithZero) {
  Start();
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText("Outbound Zone: 2  Dir: " + Path("outbound"))) << s().Screen();
  // The key hints on the bottom row, in full words at this width.
  EXPECT_TRUE(s().WaitForText(" F1 Help  F10 Menu  Enter Actions  / Search  Space Mark  F3 Queue  "
                              "Alt+F Filter  Alt+Z Zone  Alt+L Rescan  Alt+X Exit"))
      << s().Screen();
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

// A second network beside the demo's: Alt+Z lists every network's zones,
// switches to fsxnet's, and a file sent there to a node of fsxnet shows in
// its row.
TEST_F(VornakTest, AltZSwitchesToAnotherNetworkWhereASentFileShows) {
  Start(true, [&] {
    dir_.Write("fsxnet/000100C8.hut", std::string(60, '\0'));
    dir_.Write("send/fsx.txt", "for fsxnet");
    NetworkSet set;
    set.networks[0].name = "fidonet";
    Network fsx;
    fsx.name = "fsxnet";
    fsx.addresses = {{21, 1, 7, 0}};
    fsx.outboundDir = Path("fsxnet");
    fsx.defaultZone = 21;
    set.networks.push_back(fsx);
    ASSERT_TRUE(SaveNetworks(profile_, set));
  });
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7@fidonet")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText("Outbound Zone: fidonet 2")) << s().Screen();
  s().Key("M-z");
  ASSERT_TRUE(s().WaitForText("fsxnet 21")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("fidonet 1")) << s().Screen();
  s().Key("Down");
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Outbound Zone: fsxnet 21  Dir: " + Path("fsxnet"))) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Local Address: 21:1/7@fsxnet")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("000100C8.hut")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("fsxnet 21")) << s().Screen();  // the window's title

  s().Key("M-s");
  ASSERT_TRUE(s().WaitForText("VNK Send Files")) << s().Screen();
  s().Type("1/100");
  s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("21:1/100@fsxnet")) << s().Screen();
  s().Key("Tab");  // Accept
  s().Key("Tab");  // the node list
  s().Key("Tab");  // the file field
  s().Type(Path("send/fsx.txt"));
  s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(Path("send/fsx.txt"))) << s().Screen();
  ClickText(" OK ");
  ASSERT_TRUE(s().WaitForTextGone("VNK Send Files")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("00010064.flo")) << s().Screen();
  EXPECT_EQ(RowOf("1/100"), RowOf("00010064.flo")) << s().Screen();
  EXPECT_EQ(dir_.Read("fsxnet/00010064.flo"), Path("send/fsx.txt") + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00010064.flo")));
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

// An attach list that is a symbolic link to a file elsewhere: its row says
// so and where it leads, and a flavor change is refused naming it; the
// file it leads to stays as it was.
TEST_F(VornakTest, AListThatIsALinkShowsItAndIsNotChangedThroughIt) {
  const std::string list = "/nowhere/file.zip\r\n";
  Start(true, [&] {
    dir_.Write("elsewhere/list.flo", list);
    ASSERT_EQ(symlink(Path("elsewhere/list.flo").c_str(), Path("outbound/00FA001E.flo").c_str()), 0);
  });
  ASSERT_TRUE(s().WaitForText("00FA001E.flo -> ")) << s().Screen() << s().Stderr();
  const int row = RowOf("00FA001E.flo -> ");
  std::istringstream lines(s().Screen());
  std::string line;
  for (int i = 0; i < row; ++i) std::getline(lines, line);
  EXPECT_NE(line.find("Link"), std::string::npos) << line;
  PopupOn("00FA001E.flo", 1);  // Crash
  ASSERT_TRUE(s().WaitForText("The file is a symbolic link")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA001E.flo: Is a symbolic link")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("The file is a symbolic link")) << s().Screen();
  EXPECT_EQ(dir_.Read("elsewhere/list.flo"), list);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("outbound/00FA001E.flo")));
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA001E.clo")));
  ExitWith(0);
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

TEST_F(VornakTest, AReAddressToAnotherZoneMovesThePacketIntoThatZonesOutbound) {
  const std::string packet = test::TestData("packets/9e9f2d64.pkt");
  Start(true, [&] {
    dir_.Write("outbound/00FA0014.out", packet);
    // A mailer that runs holds 1:1/2's flag, written just now.
    dir_.Write("outbound.001/00010002.bsy", std::to_string(getpid()) + "\n");
  });
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  // 1:1/2 is busy: its flag lies in zone 1's outbound.
  PopupOn("00FA0014.out", 0);
  ASSERT_TRUE(s().WaitForText("I need an Address")) << s().Screen();
  s().Type("1:1/2");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Node is busy, try again later")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Node is busy")) << s().Screen();
  EXPECT_EQ(dir_.Read("outbound/00FA0014.out"), packet);
  // 1:1/3, kept although the nodelist does not list it.
  PopupOn("00FA0014.out", 0);
  ASSERT_TRUE(s().WaitForText("I need an Address")) << s().Screen();
  s().Type("1:1/3");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("keep node number anyway")) << s().Screen();
  s().Key("Enter");  // Yes has the focus
  ASSERT_TRUE(s().WaitForTextGone("I need an Address")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA0014.out")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA0014.out")));
  // Zone 1's outbound holds it, its header naming 1:1/3; the messages stay.
  const std::string moved = dir_.Read("outbound.001/00010003.out");
  ASSERT_EQ(moved.size(), packet.size());
  const uint8_t* h = reinterpret_cast<const uint8_t*>(moved.data());
  EXPECT_EQ(GetU16(h + 2), 3);   // destination node
  EXPECT_EQ(GetU16(h + 22), 1);  // destination net
  EXPECT_EQ(GetU16(h + 36), 1);  // destination zone, and its type-2+ copy
  EXPECT_EQ(GetU16(h + 48), 1);
  EXPECT_EQ(moved.substr(58), packet.substr(58));
  // Shown there by the zone change.
  s().Key("M-z");
  ASSERT_TRUE(s().WaitForText(Path("outbound.001"))) << s().Screen();
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Outbound Zone: 1")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00010003.out")) << s().Screen();
  ExitWith(0);
}

// The pop-up offers Immediate: a packet becomes ".iut".
TEST_F(VornakTest, ThePopUpsImmediateGivesAPacketTheImmediateFlavor) {
  Start();
  PopupOn("00FA000C.hut", 6);
  ASSERT_TRUE(s().WaitForText("00FA000C.iut")) << s().Screen();
  std::istringstream lines(s().Screen());
  std::string line;
  for (int i = 0; i < RowOf("00FA000C.iut"); ++i) std::getline(lines, line);
  EXPECT_NE(line.find("Poll Immd"), std::string::npos) << line;
  EXPECT_TRUE(std::filesystem::exists(Path("outbound/00FA000C.iut")));
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA000C.hut")));
  ExitWith(0);
}

TEST_F(VornakTest, AltSQueuesAFileForTwoNodesAndAlt1RemovesTheNoConnectCounters) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA000C.$$3")) << s().Screen() << s().Stderr();
  OpenSendFilesFor({"250/12", "250/20"});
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

  // Alt+1: 250/8 is busy (a mailer that runs holds its flag, written just
  // now): its counter stays.
  dir_.Write("outbound/00FA0008.bsy", std::to_string(getpid()) + "\n");
  s().Key("M-1");
  ASSERT_TRUE(s().WaitForText("ARE YOU SURE?")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("This deletes 2 files: 00FA0008.$$1, 00FA000C.$$3."))
      << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Node is busy, try again later")) << s().Screen();
  s().Key("Enter");
  // It ends with what it did.
  ASSERT_TRUE(s().WaitForText("The cleanup is done")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Files removed: 1")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Nodes skipped as busy: 2:250/8")) << s().Screen();
  s().Key("Enter");
  // The boxes may hide rows: the list counts once they are gone.
  ASSERT_TRUE(s().WaitForTextGone("The cleanup is done")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA000C.$$3")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA0008.$$1")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA000C.$$3")));
  EXPECT_TRUE(std::filesystem::exists(Path("outbound/00FA0008.$$1")));
  // The mailer was killed long ago: its flag is two hours old, which the
  // rescan shows, and Alt+7 removes it; then the counter goes too.
  const time_t old = time(nullptr) - 2 * 3600;
  struct timeval times[2] = {{old, 0}, {old, 0}};
  ASSERT_EQ(utimes(Path("outbound/00FA0008.bsy").c_str(), times), 0);
  s().Key("M-l");
  ASSERT_TRUE(s().WaitForText("(stale: 2 h)")) << s().Screen();
  s().Key("M-7");
  ASSERT_TRUE(s().WaitForText("ARE YOU SURE?")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("This deletes 00FA0008.bsy.")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("The cleanup is done")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Files removed: 1")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("The cleanup is done")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA0008.bsy")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA0008.bsy")));
  s().Key("M-1");
  ASSERT_TRUE(s().WaitForText("This deletes 00FA0008.$$1.")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("The cleanup is done")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("The cleanup is done")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("00FA0008.$$1")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA0008.$$1")));
  EXPECT_TRUE(s().WaitForText("00FA0008.clo")) << s().Screen();
  ExitWith(0);
}

// A wildcard is queued as the files it matches, and a file to be killed
// after sending goes to two nodes only once the warning is answered Yes:
// No goes back to the dialog with its lists.
TEST_F(VornakTest, AltSExpandsAWildcardAndWarnsBeforeAKillFileGoesToTwoNodes) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA000C.$$3")) << s().Screen() << s().Stderr();
  OpenSendFilesFor({"250/12", "250/20"});
  s().Type("^files/*.*");
  s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(Path("files/*.*"))) << s().Screen();
  ClickText(" OK ");
  ASSERT_TRUE(s().WaitForText("For 2 nodes: ^" + Path("files/*.*"))) << s().Screen();
  EXPECT_TRUE(s().WaitForText("(!) Warning")) << s().Screen();
  s().Key("Escape");  // No
  ASSERT_TRUE(s().WaitForTextGone("For 2 nodes")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("VNK Send Files")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/00FA000C.flo")));
  // The focus is back on the file list: the priorities, then OK.
  s().Key("Tab");
  s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("For 2 nodes: ^")) << s().Screen();
  s().Key("Enter");  // Yes
  ASSERT_TRUE(s().WaitForTextGone("VNK Send Files")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("00FA0014.flo")) << s().Screen();
  // One line per file, in name order; no wildcard.
  const std::string lines = "^" + Path("files/NEWS.ZIP") + "\r\n^" +
                            Path("files/TK000001.TIC") + "\r\n^" +
                            Path("files/nodediff.a22") + "\r\n";
  EXPECT_EQ(dir_.Read("outbound/00FA000C.flo"), lines);
  EXPECT_EQ(dir_.Read("outbound/00FA0014.flo"), lines);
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

// "OTHER Files" names what it would delete before it deletes anything, and
// ends with what it did.
TEST_F(VornakTest, TheOtherFilesCleanUpNamesTheFilesItWouldDelete) {
  Start(true, [&] { dir_.Write("outbound/binkd.log", "a log of the mailer\n"); });
  ASSERT_TRUE(s().WaitForText("binkd.log")) << s().Screen() << s().Stderr();
  s().Key("M-3");
  ASSERT_TRUE(s().WaitForText("This deletes 3 files: ")) << s().Screen();
  const int row = RowOf("This deletes 3 files: ");
  std::istringstream screen(s().Screen());
  std::string line;
  for (int i = 0; i < row; ++i) std::getline(screen, line);
  EXPECT_NE(line.find("binkd.log"), std::string::npos) << line;
  EXPECT_NE(line.find("README.txt"), std::string::npos) << line;
  s().Key("Enter");  // Yes
  ASSERT_TRUE(s().WaitForText("The cleanup is done")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Files removed: 3")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("The cleanup is done")) << s().Screen();
  EXPECT_TRUE(s().WaitForTextGone("binkd.log")) << s().Screen();
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/binkd.log")));
  EXPECT_FALSE(std::filesystem::exists(Path("outbound/README.txt")));
  ExitWith(0);
}

// A directory the chooser cannot read is not shown as an empty one: the
// line above the list says why it is empty.
TEST_F(VornakTest, TheFileChooserSaysWhyADirectoryCannotBeRead) {
  Launch l;
  l.asNobody = true;
  l.before = [this] {
    std::filesystem::create_directory(Path("private"));
    dir_.Write("private/letter.txt", "for root only");
    chmod(Path("private").c_str(), 0700);
  };
  Start(l);
  ASSERT_TRUE(s().WaitForText("00FA0015.z")) << s().Screen() << s().Stderr();
  s().Key("M-s");
  ASSERT_TRUE(s().WaitForText("VNK Send Files")) << s().Screen();
  // Accept, the node list, the file field, Accept, Files Dialog.
  for (int i = 0; i < 5; ++i) s().Key("Tab");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("VNK Multiple File Selection")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("private/")) << s().Screen();
  // ../ files/ nodelist/ outbound/ outbound.001/ private/
  for (int i = 0; i < 5; ++i) s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(Path("private") + "  (Permission denied)")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("VNK Multiple File Selection")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("VNK Send Files")) << s().Screen();
  s().Key("M-x");
  ASSERT_TRUE(s().WaitForText("Settings Not Saved")) << s().Screen();  // the directory is root's
  s().Key("Enter");
  EXPECT_EQ(s().WaitForExit(), 0) << s().Screen() << s().Stderr();
}

// ---- Ending from inside dialogs --------------------------------------------------

// An entry field filled to its limit shows all of it: the address field
// takes 20 characters, and all 20 are on the screen.
TEST_F(VornakTest, AFieldFilledToItsLimitShowsItWhole) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  OpenConfigAtAddress();
  s().Type("12345678901234567890");
  EXPECT_TRUE(s().WaitForText(" 12345678901234567890 ")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("VNK Configuration")) << s().Screen();
  ExitWith(0);
}

// A box over a dialog: the terminal closed (tmux killed, as an SSH drop),
// the process is gone within a second.
TEST_F(VornakTest, AClosedTerminalEndsTheProgramFromABoxOverADialog) {
  Launch l;
  l.leakCheck = false;
  int pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithABoxOverADialog(l, &pid));
  s().KillServer();
  EXPECT_TRUE(WaitForProcessEnd(pid, 1000)) << "still running";
  if (!WaitForProcessEnd(pid, 0)) kill(pid, SIGKILL);
}

// The same with hangups ignored: the end of the terminal alone ends it.
TEST_F(VornakTest, TheEndOfTheTerminalEndsTheProgramWithHangupsIgnored) {
  Launch l;
  l.leakCheck = false;
  l.hangupIgnored = true;
  int pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithABoxOverADialog(l, &pid));
  s().KillServer();
  EXPECT_TRUE(WaitForProcessEnd(pid, 1000)) << "still running";
  if (!WaitForProcessEnd(pid, 0)) kill(pid, SIGKILL);
}

// SIGTERM with a box over a dialog: the exit routine runs (the terminal's
// size is saved) and the program ends with 0.
TEST_F(VornakTest, TerminationFromABoxOverADialogRunsTheExitRoutine) {
  Launch l;
  l.leakCheck = false;
  int pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartWithABoxOverADialog(l, &pid));
  kill(pid, SIGTERM);
  EXPECT_TRUE(WaitForProcessEnd(pid, 1000)) << "still running\n" << s().Screen();
  if (!WaitForProcessEnd(pid, 0)) kill(pid, SIGKILL);
  EXPECT_EQ(s().WaitForExit(), 0) << s().Stderr();
  std::string value;
  ASSERT_TRUE(profile_.Query("VNK", "VNK_CONFIG", &value));
  EXPECT_EQ(GetI32(reinterpret_cast<const uint8_t*>(value.data()) + 8), 120);  // cx saved
}

// The first-run dialog with an error box over it: SIGTERM ends the program
// as a cancelled first run (code 1, nothing stored).
TEST_F(VornakTest, TerminationFromABoxOverTheFirstRunDialog) {
  Launch l;
  l.withConfig = false;
  l.leakCheck = false;
  Start(l);
  ASSERT_TRUE(s().WaitForText("VNK Configuration")) << s().Screen() << s().Stderr();
  s().Type("2:250/7");
  s().Key("Enter");
  // No nodelist directory typed yet: the address cannot be looked up.
  ASSERT_TRUE(s().WaitForText("Open of the nodelist index failed")) << s().Screen();
  int pid = s().ProgramPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_TRUE(WaitForProcessEnd(pid, 1000)) << "still running\n" << s().Screen();
  if (!WaitForProcessEnd(pid, 0)) kill(pid, SIGKILL);
  EXPECT_EQ(s().WaitForExit(), 1) << s().Stderr();
  EXPECT_FALSE(std::filesystem::exists(Path("VNK.INI")));
}

// ---- The configuration dialog -----------------------------------------------------

// A number that would wrap is refused with 4010 and nothing is stored.
TEST_F(VornakTest, AnAddressThatWouldWrapIsRefused) {
  Start();
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  OpenConfigAtAddress();
  const std::string title = TitleLine();
  s().Type("2:250/70000");
  // Typed over the address the field held, the cursor at its end.
  ASSERT_TRUE(s().WaitForText("Network Address  2:250/70000 ")) << s().Screen();
  const std::string cursor = s().PaneFormat("#{cursor_flag} #{cursor_x} #{cursor_y}");
  EXPECT_EQ(cursor.substr(0, 2), "1 ") << cursor;
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Invalid node number")) << s().Screen();
  EXPECT_NE(TitleLine(), title) << "the dialog under the box is not shown inactive";
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Invalid node number")) << s().Screen();
  // After the box the dialog is active again, the cursor in the field.
  EXPECT_EQ(Eventually([&] { return TitleLine(); }, title), title);
  EXPECT_EQ(Eventually([&] { return s().PaneFormat("#{cursor_flag} #{cursor_x} #{cursor_y}"); },
                       cursor),
            cursor);
  // The dialog takes keys again, on the address: Escape cancels it.
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("VNK Configuration")) << s().Screen();
  EXPECT_EQ(StoredAddress(), "2:250/7.0");
  EXPECT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen();
  ExitWith(0);
}

// Typing into a field replaces what the field held (its text is selected
// as it gets the focus); the address typed is the address stored, the
// point included, and the title follows it.
TEST_F(VornakTest, TheAddressTypedIsStoredAndTheTitleFollowsIt) {
  Start();
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  OpenConfigAtAddress();
  s().Type("2:250/8.5");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("VNK Configuration")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Local Address: 2:250/8")) << s().Screen();
  EXPECT_EQ(StoredAddress(), "2:250/8.5");
  // The field shows the point; typing the address without one clears it.
  s().Key("M-c");
  ASSERT_TRUE(s().WaitForText("2:250/8.5")) << s().Screen();
  s().Type("2:250/8");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("VNK Configuration")) << s().Screen();
  EXPECT_EQ(StoredAddress(), "2:250/8.0");
  ExitWith(0);
}

// A first-run address without its zone: the box says the zone is needed,
// and after it the field has its text selected, so that the address typed
// again replaces it.
TEST_F(VornakTest, AFirstRunAddressWithoutItsZoneIsAskedForAgain) {
  Start(/*withConfig=*/false);
  ASSERT_TRUE(s().WaitForText("VNK Configuration")) << s().Screen() << s().Stderr();
  s().Type("250/7");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("The address needs its zone")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("The address needs its zone")) << s().Screen();
  s().Type("2:250/7");
  EXPECT_TRUE(s().WaitForText("Network Address  2:250/7 ")) << s().Screen();
  s().Key("Escape");
  EXPECT_EQ(s().WaitForExit(), 1) << s().Screen() << s().Stderr();
}

// A read-only working directory: the failed save is reported with the file
// and the reason, and VNK.INI stays as it was.
TEST_F(VornakTest, ASaveThatFailsIsReported) {
  Launch l;
  l.asNobody = true;
  Start(l);
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  const std::string before = dir_.Read("VNK.INI");
  s().Key("M-f");
  ASSERT_TRUE(s().WaitForText("Busy (.BSY)")) << s().Screen();
  s().Key("Space");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Settings Not Saved")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Unable to save the settings in")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Permission denied")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Settings Not Saved")) << s().Screen();
  EXPECT_TRUE(s().WaitForTextGone("00FA0008.bsy")) << s().Screen();
  // At the end the terminal's size is not stored either, and says so.
  s().Key("M-x");
  ASSERT_TRUE(s().WaitForText("Settings Not Saved")) << s().Screen();
  s().Key("Enter");
  EXPECT_EQ(s().WaitForExit(), 0) << s().Screen() << s().Stderr();
  EXPECT_EQ(dir_.Read("VNK.INI"), before);
}

// ---- The list ---------------------------------------------------------------------

// An outbound directory with no file is the quiet state of a system: the
// title and the column titles over one line that says so, no box; the
// Misc commands work on it (Alt+0 opens the Cleanup submenu, a poll is
// written and shown), and a field given back after a box has its text
// selected.
TEST_F(VornakTest, AnEmptyOutboundIsShownWithItsTitleAndTheMiscCommandsWork) {
  Start(true, [this] {
    std::filesystem::remove_all(Path("outbound"));
    std::filesystem::create_directory(Path("outbound"));
  });
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText("Outbound Zone: 2  Dir: " + Path("outbound"))) << s().Screen();
  EXPECT_TRUE(s().WaitForText("File Name/Path")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("The outbound holds no files.")) << s().Screen();
  EXPECT_EQ(s().Screen().find("Outbound path is empty"), std::string::npos) << s().Screen();

  s().Key("M-0");
  ASSERT_TRUE(s().WaitForText("No Connects")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("All of above")) << s().Screen();
  s().Key("Escape");  // the submenu, then the Misc menu
  ASSERT_TRUE(s().WaitForTextGone("No Connects")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Outbound Rescan")) << s().Screen();

  s().Key("M-p");
  ASSERT_TRUE(s().WaitForText("VNK Generate Poll")) << s().Screen();
  s().Type("250/x");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Invalid node number")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Invalid node number")) << s().Screen();
  s().Type("250/21");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("VNK Generate Poll")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("00FA0015.out")) << s().Screen();
  EXPECT_TRUE(s().WaitForTextGone("The outbound holds no files.")) << s().Screen();
  EXPECT_EQ(dir_.Read("outbound/00FA0015.out").size(), 60u);
  ExitWith(0);
}

// Home and End as tmux, screen, the Linux console and PuTTY send them
// (ESC[1~, ESC[4~) and as xterm does (ESC OH, ESC OF), under
// TERM=xterm-256color, whose description knows only the second form: in
// the list, in an entry field and in the help.
TEST_F(VornakTest, HomeAndEndWorkInBothFormsUnderXterm) {
  Launch l;
  l.rows = 24;
  l.env = {{"TERM", "xterm-256color"}};
  Start(l);
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen() << s().Stderr();
  s().Type("\x1b[4~");
  ASSERT_TRUE(s().WaitForText(" 32/32 ")) << s().Screen();
  s().Type("\x1b[1~");
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen();
  s().Type("\x1bOF");
  ASSERT_TRUE(s().WaitForText(" 32/32 ")) << s().Screen();
  s().Type("\x1bOH");
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen();

  // The address field opens with its text selected: Home and End move the
  // cursor to either end of it instead.
  OpenConfigAtAddress();
  s().Type("\x1b[1~");
  s().Type("X");
  ASSERT_TRUE(s().WaitForText("X2:250/7 ")) << s().Screen();
  s().Type("\x1b[4~");
  s().Type("Y");
  ASSERT_TRUE(s().WaitForText("X2:250/7Y ")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("VNK Configuration")) << s().Screen();

  s().Key("F1");
  ASSERT_TRUE(s().WaitForText("Vornak shows and edits the outbound")) << s().Screen();
  s().Type("\x1b[4~");
  ASSERT_TRUE(s().WaitForTextGone("Vornak shows and edits the outbound")) << s().Screen();
  s().Type("\x1b[1~");
  ASSERT_TRUE(s().WaitForText("Vornak shows and edits the outbound")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Vornak shows and edits the outbound")) << s().Screen();
  ExitWith(0);
}

// The pop-up on the last row of a full screen opens upwards, whole.
TEST_F(VornakTest, ThePopUpOnTheLastRowIsInsideTheScreen) {
  Launch l;
  l.columns = 100;
  l.rows = 34;
  Start(l);
  ASSERT_TRUE(s().WaitForText("00FA0008.bsy")) << s().Screen() << s().Stderr();
  s().Key("End");
  ASSERT_TRUE(s().WaitForText(" 32/32 ")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Un-orphan")) << s().Screen();
  std::string screen = s().Screen();
  size_t top = screen.find("Re-Address");
  size_t last = screen.find("Un-orphan");
  ASSERT_NE(top, std::string::npos) << screen;
  ASSERT_NE(last, std::string::npos) << screen;
  // The menu's bottom border is on the screen, under its last item.
  size_t next = screen.find('\n', last);
  ASSERT_NE(next, std::string::npos) << screen;
  size_t column = last - screen.rfind('\n', last) - 1;
  std::string below = screen.substr(next + 1, screen.find('\n', next + 1) - next - 1);
  ASSERT_GT(below.size(), column) << screen;
  EXPECT_NE(below.find("\u2514"), std::string::npos) << screen;  // └
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Un-orphan")) << s().Screen();
  ExitWith(0);
}

// "/" asks for a text and moves to the next row holding it, "n" repeats,
// and a text no row holds is said so.
TEST_F(VornakTest, SearchMovesToTheNextRowHoldingTheText) {
  Start();
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen() << s().Stderr();
  s().Type("/");
  ASSERT_TRUE(s().WaitForText("VNK Search")) << s().Screen();
  s().Type("su0");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(" 27/32 ")) << s().Screen();
  s().Type("n");
  ASSERT_TRUE(s().WaitForText(" 29/32 ")) << s().Screen();
  s().Type("n");
  ASSERT_TRUE(s().WaitForText(" 27/32 ")) << s().Screen();
  // By address, with F7; the text offered is the last one, typed over.
  s().Key("F7");
  ASSERT_TRUE(s().WaitForText("VNK Search")) << s().Screen();
  s().Type("2:250/12");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText(" 19/32 ")) << s().Screen();
  s().Type("/");
  ASSERT_TRUE(s().WaitForText("VNK Search")) << s().Screen();
  s().Type("no such file");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("No row holds \"no such file\"")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("No row holds")) << s().Screen();
  EXPECT_TRUE(s().WaitForText(" 19/32 ")) << s().Screen();
  ExitWith(0);
}

// A rescan keeps the selection on the same file, wherever the file's row
// now stands.
TEST_F(VornakTest, ARescanKeepsTheSelectedFile) {
  Launch l;
  l.args = "--no-watch";
  Start(l);
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen() << s().Stderr();
  for (int i = 0; i < 4; ++i) s().Key("Down");
  ASSERT_TRUE(s().WaitForText(" 5/32 ")) << s().Screen();  // 00FA0008.clo
  // A file of 250/1, which stands before every file of 250/8.
  dir_.Write("outbound/00FA0001.out", "packet");
  s().Key("M-l");
  ASSERT_TRUE(s().WaitForText("00FA0001.out")) << s().Screen();
  EXPECT_TRUE(s().WaitForText(" 6/33 ")) << s().Screen();
  ExitWith(0);
}

// The list follows the outbound: a file another program creates appears,
// and one it removes goes.
TEST_F(VornakTest, TheListFollowsTheOutbound) {
  Start();
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen() << s().Stderr();
  dir_.Write("outbound/00FA0063.hut", "packet");
  ASSERT_TRUE(s().WaitForText("00FA0063.hut")) << s().Screen();
  EXPECT_TRUE(s().WaitForText(" 1/33 ")) << s().Screen();
  std::filesystem::remove(Path("outbound/00FA0063.hut"));
  ASSERT_TRUE(s().WaitForTextGone("00FA0063.hut")) << s().Screen();
  ExitWith(0);
}

// Names are shown as they are on disk, escaped: a carriage return cannot
// draw over the row, bytes that are not UTF-8 show as their values, a
// trailing blank shows, an escape stays as it was written (letter case
// too), and a path too long for its column keeps its end.
TEST_F(VornakTest, NamesOnTheScreenAreEscapedAndShortenedFromTheLeft) {
  Launch l;
  l.columns = 70;
  Start(l);
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen() << s().Stderr();
  dir_.Write("outbound/README\rSPOOF.txt", "x");
  dir_.Write("outbound/caf\xE9.zip", "x");
  dir_.Write("outbound/NEWS.TXT ", "x");
  dir_.Write("outbound/00FA0009.out\x1b[2J", "x");
  s().Key("M-l");
  ASSERT_TRUE(s().WaitForText("README\\rSPOOF.txt")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("caf\\xE9.zip")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("NEWS.TXT\\x20")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA0009.out\\x1b[2J")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA000C.REQ")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("TK000002.TIC")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("^\u2026/files/NEWS.ZIP")) << s().Screen();
  // A name without a path keeps its start.
  EXPECT_TRUE(s().WaitForText("00FA0008.$$1 (2 Tri\u2026")) << s().Screen();
  ExitWith(0);
}

// Without colours (TERM=vt100) the selected row is shown in reverse video.
TEST_F(VornakTest, TheSelectionShowsOnAMonochromeTerminal) {
  Launch l;
  l.env = {{"TERM", "vt100"}};
  Start(l);
  ASSERT_TRUE(s().WaitForText(" 1/32 ")) << s().Screen() << s().Stderr();
  auto lineWith = [&](const std::string& text) {
    std::string screen = s().ScreenWithAttributes();
    size_t at = screen.find(text);
    if (at == std::string::npos) return std::string();
    size_t start = screen.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return screen.substr(start, screen.find('\n', at) - start);
  };
  EXPECT_NE(lineWith("TK000002.TIC").find("\x1b[7m"), std::string::npos) << s().ScreenWithAttributes();
  EXPECT_EQ(lineWith("README.txt").find("\x1b[7m"), std::string::npos) << s().ScreenWithAttributes();
  s().Key("Down");
  ASSERT_TRUE(s().WaitForText(" 2/32 ")) << s().Screen();
  EXPECT_NE(lineWith("README.txt").find("\x1b[7m"), std::string::npos) << s().ScreenWithAttributes();
  ExitWith(0);
}

// A terminal without reverse video either (TERM=dumb): a ">" marks the row.
TEST_F(VornakTest, TheSelectionShowsOnATerminalWithoutReverseVideo) {
  Launch l;
  l.env = {{"TERM", "dumb"}};
  Start(l);
  ASSERT_TRUE(s().WaitForText(">    N/A ")) << s().Screen() << s().Stderr();
  EXPECT_TRUE(s().WaitForText(">    N/A \u2502 Tick")) << s().Screen();
  s().Key("Down");
  ASSERT_TRUE(s().WaitForText(" 2/32 ")) << s().Screen();
  std::string screen = s().Screen();
  EXPECT_EQ(screen.find(">    N/A "), std::string::npos) << screen;
  EXPECT_NE(screen.find(">        \u2502 Other"), std::string::npos) << screen;
  ExitWith(0);
}

// ---- Many rows at once --------------------------------------------------------

class ManyRowsTest : public VornakTest {
 protected:
  // Starts on the demo system in a terminal tall enough for every row,
  // with `before` run first.
  void StartTall(std::function<void()> before = {},
                 std::vector<std::pair<std::string, std::string>> env = {}) {
    Launch l;
    l.rows = 50;
    l.before = std::move(before);
    l.env = std::move(env);
    Start(l);
    ASSERT_TRUE(s().WaitForText("00FA0014.dlo")) << s().Screen() << s().Stderr();
  }
  // Highlights the row of `name` from the first row with Home and Down.
  void Highlight(const std::string& name) {
    s().Key("Home");
    ASSERT_TRUE(s().WaitForText(" 1/")) << s().Screen();
    const int first = RowOf(" Address ") + 2;
    const int row = RowOf(name);
    ASSERT_GT(row, 0) << name << "\n" << s().Screen();
    for (int i = first; i < row; ++i) s().Key("Down");
    ASSERT_TRUE(s().WaitForText(" " + std::to_string(row - first + 1) + "/")) << s().Screen();
  }
  // The screen line that shows `text`.
  std::string LineOf(const std::string& text) {
    std::istringstream lines(s().Screen());
    for (std::string line; std::getline(lines, line);)
      if (line.find(text) != std::string::npos) return line;
    return std::string();
  }
  size_t SizeOf(const std::string& name) { return dir_.Read(name).size(); }
};

TEST_F(ManyRowsTest, ThreePacketsOfTwoNodesMarkedWithSpaceAreCrashedAtOnceWithOneSummary) {
  const std::string packet12 =
      test::PacketBytes(250, 12, test::PackedMessageBytes(250, 12, "news", "for 250/12"));
  const std::string packet20 =
      test::PacketBytes(250, 20, test::PackedMessageBytes(250, 20, "news", "for 250/20"));
  StartTall([&] {
    dir_.Write("outbound/00FA000C.out", packet12);
    dir_.Write("outbound/00FA0014.out", packet20);
  });
  const std::string hut = dir_.Read("outbound/00FA000C.hut");
  int marked = 0;
  for (const char* name : {"00FA000C.hut", "00FA000C.out", "00FA0014.out"}) {
    Highlight(name);
    s().Key("Space");
    ASSERT_TRUE(s().WaitForText(std::to_string(++marked) + " marked")) << s().Screen();
    EXPECT_NE(LineOf(name).find(std::string("\u2502*") + name), std::string::npos) << s().Screen();
  }
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Un-orphan")) << s().Screen();
  s().Key("Down");  // Crash
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Crash the 3 marked rows: 00FA000C.hut, 00FA000C.out,")) << s().Screen();
  s().Key("Enter");  // Yes
  // 250/12's two packets both become its crash packet: merged, once asked.
  ASSERT_TRUE(s().WaitForText("Merge them all?")) << s().Screen();
  s().Key("Enter");  // Yes
  ASSERT_TRUE(s().WaitForText("Crash: 3 of 3 marked rows done")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("00FA0014.cut")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("0 marked, 0 bytes")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("00FA000C.cut")) << s().Screen();
  // 250/12's crash packet holds the hold packet's messages, then the new
  // one's behind them; 250/20's is its packet as it was.
  EXPECT_EQ(dir_.Read("outbound/00FA000C.cut"),
            hut.substr(0, hut.size() - 2) + packet12.substr(58));
  EXPECT_EQ(dir_.Read("outbound/00FA0014.cut"), packet20);
  for (const char* gone : {"outbound/00FA000C.hut", "outbound/00FA000C.out", "outbound/00FA0014.out"})
    EXPECT_FALSE(dir_.Exists(gone)) << gone;
  ExitWith(0);
}

TEST_F(ManyRowsTest, PlusWithAFloWildcardMarksEveryAttachListAndTheSummaryAddsUpANodesBytes) {
  StartTall();
  s().Type("+");
  ASSERT_TRUE(s().WaitForText("VNK Mark Rows")) << s().Screen();
  s().Type("*.flo");  // the field's "*.*" is selected: typing replaces it
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("2 marked")) << s().Screen();
  EXPECT_NE(LineOf("00FA0008.flo").find("\u2502*00FA0008.flo"), std::string::npos) << s().Screen();
  EXPECT_NE(LineOf("00000002.flo").find("\u2502*00000002.flo"), std::string::npos) << s().Screen();
  EXPECT_NE(LineOf("00FA0008.clo").find("\u2502 00FA0008.clo"), std::string::npos) << s().Screen();

  // The summary: 250/12 waits with its hold packet and its request.
  Highlight("00FA000C.hut");
  s().Key("F3");
  ASSERT_TRUE(s().WaitForText("Waiting by flavor")) << s().Screen();
  const size_t bytes = SizeOf("outbound/00FA000C.hut") + SizeOf("outbound/00FA000C.REQ");
  const std::string row = LineOf("250/12 ");
  EXPECT_NE(row.find("\u2502     2 \u2502"), std::string::npos) << row;
  EXPECT_NE(row.find(" " + std::to_string(bytes) + " \u2502"), std::string::npos)
      << row << "\n" << s().Screen();
  EXPECT_NE(row.find("Hold " + std::to_string(SizeOf("outbound/00FA000C.hut"))), std::string::npos)
      << row;
  EXPECT_NE(row.find("Requests " + std::to_string(SizeOf("outbound/00FA000C.REQ"))),
            std::string::npos)
      << row;
  EXPECT_NE(LineOf(" 250/8 ").find("busy"), std::string::npos) << s().Screen();
  // Enter on 250/20's row: the list again, at that node, the marks kept.
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("File Name/Path")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("2 marked")) << s().Screen();
  const int at = RowOf("00FA0014.dlo") - RowOf(" Address ") - 1;
  EXPECT_TRUE(s().WaitForText(" " + std::to_string(at) + "/32 ")) << s().Screen();
  ExitWith(0);
}

TEST_F(ManyRowsTest, EqualsMarksAPointsAttachListWithItsLinesAndAgainUnmarksThem) {
  StartTall();
  // The point's two lines, each in its name cell, "*" or " " in front.
  const std::string first = "~" + Path("files/nodediff.a22");
  const std::string second = Path("files/NEWS.ZIP");
  auto cell = [](const char* mark, const std::string& text) {
    return std::string("\u2502") + mark + text;
  };
  Highlight("00000002.flo");
  const int list = RowOf("00000002.flo");
  ASSERT_EQ(RowOf(cell(" ", first)), list + 1) << s().Screen();
  ASSERT_EQ(RowOf(cell(" ", second)), list + 2) << s().Screen();
  s().Type("=");
  ASSERT_TRUE(s().WaitForText("3 marked")) << s().Screen();
  EXPECT_EQ(RowOf(cell("*", "00000002.flo")), list) << s().Screen();
  EXPECT_EQ(RowOf(cell("*", first)), list + 1) << s().Screen();
  EXPECT_EQ(RowOf(cell("*", second)), list + 2) << s().Screen();
  // The highlight went past the lines, to the row after them.
  const int at = list + 3 - RowOf(" Address ") - 1;
  EXPECT_TRUE(s().WaitForText(" " + std::to_string(at) + "/")) << s().Screen();
  Highlight("00000002.flo");
  s().Type("=");
  ASSERT_TRUE(s().WaitForText("0 marked")) << s().Screen();
  EXPECT_EQ(RowOf(cell(" ", first)), list + 1) << s().Screen();
  EXPECT_EQ(RowOf(cell(" ", second)), list + 2) << s().Screen();
  ExitWith(0);
}

TEST_F(ManyRowsTest, SortBySizeThenTheOtherWayRoundAndBackToAddressOrder) {
  StartTall();
  const int first = RowOf(" Address ") + 2;
  auto firstRow = [&] {
    std::istringstream lines(s().Screen());
    std::string line;
    for (int r = 1; std::getline(lines, line); ++r)
      if (r == first) return line;
    return std::string();
  };
  s().Key("F6");
  ASSERT_TRUE(s().WaitForText("\u2502 Size")) << s().Screen();  // the menu
  s().Type("s");
  ASSERT_TRUE(s().WaitForText("Sort: size")) << s().Screen();
  EXPECT_EQ(s().Screen().find("reversed"), std::string::npos) << s().Screen();
  EXPECT_NE(firstRow().find("       0 \u2502 "), std::string::npos) << s().Screen();
  // The lines of the biggest list stay right under it.
  const int clo = RowOf("00FA0008.clo");
  EXPECT_EQ(RowOf("^" + Path("files/NEWS.ZIP")), clo + 1) << s().Screen();
  // Again: the other way round, the largest file first.
  s().Key("F6");
  ASSERT_TRUE(s().WaitForText("\u2502 Size")) << s().Screen();
  s().Type("s");
  ASSERT_TRUE(s().WaitForText("Sort: size, reversed")) << s().Screen();
  EXPECT_NE(firstRow().find("0000FFF3.su0"), std::string::npos) << s().Screen();
  // A click on the Address column's title: the list's own order again.
  ClickText(" Address ");
  ASSERT_TRUE(s().WaitForText("Sort: address")) << s().Screen();
  EXPECT_NE(firstRow().find("TK000002.TIC"), std::string::npos) << s().Screen();
  ExitWith(0);
}

TEST_F(ManyRowsTest, AMarkShowsOnATerminalWithoutColoursOrReverseVideo) {
  StartTall({}, {{"TERM", "dumb"}});
  ASSERT_TRUE(s().WaitForText(">    N/A ")) << s().Screen();
  s().Key("Space");
  ASSERT_TRUE(s().WaitForText("1 marked")) << s().Screen();
  EXPECT_NE(LineOf("TK000002.TIC").find("\u2502*TK000002.TIC"), std::string::npos) << s().Screen();
  EXPECT_NE(LineOf("README.txt").rfind(">", 0), std::string::npos) << s().Screen();
  ExitWith(0);
}

// ---- The command line -------------------------------------------------------------

// --import-binkd needs no terminal: what it found on standard output, what
// it did not take on standard error, the networks in the VNK.INI of the
// working directory.
TEST(VornakCommandLine, ImportBinkdWritesTheNetworksWithoutATerminal) {
  test::TempDir tmp;
  tmp.Write("binkd.cfg", "domain fidonet " + tmp.Path("outb") + " 2\n"
                         "domain fsxnet " + tmp.Path("fsxnet") + " 21\n"
                         "address 2:5020/999 21:1/7\nbogus line ignored\naddress 1:1/1@what\n");
  const std::string cmd = "cd " + ShellQuote(tmp.path()) + " && " + ShellQuote(VNK_PROGRAM) +
                          " --import-binkd binkd.cfg </dev/null >out 2>err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << tmp.Read("err");
  EXPECT_EQ(tmp.Read("out"), "Read binkd.cfg\n"
                             "fidonet: 2:5020/999; outbound " + tmp.Path("outb") + ", zone 2\n"
                             "fsxnet: 21:1/7; outbound " + tmp.Path("fsxnet") + ", zone 21\n"
                             "Wrote 2 networks into " + tmp.Path("VNK.INI") + "\n");
  EXPECT_EQ(tmp.Read("err"), "binkd.cfg:5: an address of a domain not defined: 1:1/1@what\n");
  PosixFileSystem fs;
  IniProfileStore profile(fs, tmp.Path("VNK.INI"));
  const NetworkSet set = LoadNetworks(profile);
  ASSERT_EQ(set.networks.size(), 2u);
  EXPECT_EQ(set.networks[1].name, "fsxnet");
}

TEST(VornakCommandLine, HelpAndVersionNeedNoTerminal) {
  Result help = RunWithoutTerminal("--help");
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: vornak [--no-watch] [--import-binkd FILE] [--help] [--version]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--no-watch"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  Result version = RunWithoutTerminal("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "vornak 1.0.0\n");
  Result unknown = RunWithoutTerminal("--bogus");
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "vornak: unrecognised option '--bogus'. Usage: vornak [--no-watch] [--import-binkd FILE] [--help] [--version]\n");
  Result plain = RunWithoutTerminal("");
  EXPECT_EQ(plain.code, 1);
  EXPECT_EQ(plain.out, "");
  // The reason, then the alarm.
  EXPECT_EQ(plain.err, "Vornak needs a terminal to run in\n\a");
}

}  // namespace
}  // namespace vnk::e2e
