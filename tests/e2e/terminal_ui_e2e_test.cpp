// The terminal backend end to end: the test driver program under tmux,
// checked by what it shows and by the events it logs.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/tmux_driver.h"
#include "support/temp_dir.h"

namespace vnk::e2e {
namespace {

constexpr const char* kHelp =
    "# help for the driver\n"
    ".title Driver Help\n"
    ".keys 300\n"
    ".panel 100 First Panel\n"
    "The first panel leads to [[200|the second panel]] and\n"
    "to the keys.\n"
    "\n"
    " Kept  line\n"
    ".panel 200 Second Panel\n"
    "Second text.\n"
    ".panel 300 Keys Panel\n"
    "Keys text.\n"
    ".panel 400 Long Panel\n"
    "At the top a link to [[300|the keys]].\n"
    "\n"
    " line 1\n line 2\n line 3\n line 4\n line 5\n line 6\n line 7\n line 8\n line 9\n line 10\n"
    " line 11\n line 12\n line 13\n line 14\n line 15\n line 16\n line 17\n line 18\n line 19\n"
    " line 20\n line 21\n line 22\n line 23\n line 24\n line 25\n line 26\n line 27\n line 28\n"
    " line 29\n line 30\n line 31\n line 32\n line 33\n line 34\n line 35\n line 36\n line 37\n"
    " line 38\n line 39\n line 40\n"
    "\n"
    "At the end a link to [[200|the second panel]].\n"
    ".contents\n"
    "100\n"
    "  200\n"
    "400\n"
    ".end\n";

class TerminalUiTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::pair<std::string, std::string>> env = {}, int columns = 120, int rows = 40) {
    dir_.Write("help.hlp", kHelp);
    log_ = dir_.Path("events.log");
    TmuxOptions o;
    o.columns = columns;
    o.rows = rows;
    o.env = {{"VNK_EVENT_LOG", log_}, {"VNK_E2E_HELP", dir_.Path("help.hlp")}};
    for (auto& e : env) o.env.push_back(e);
    session_ = std::make_unique<TmuxSession>(VNK_E2E_DRIVER, o);
    ASSERT_TRUE(session_->started());
  }
  void StartMain(std::vector<std::pair<std::string, std::string>> env = {}, int columns = 120, int rows = 40) {
    Start(std::move(env), columns, rows);
    ASSERT_TRUE(s().WaitForText("row0.pkt")) << s().Screen() << s().Stderr();
  }

  TmuxSession& s() { return *session_; }
  bool Logged(const std::string& line) { return WaitForLine(log_, line); }
  std::vector<std::string> Events() { return ReadLines(log_); }
  bool HasEvent(const std::string& line) {
    auto e = Events();
    return std::find(e.begin(), e.end(), line) != e.end();
  }
  // Sends a key and waits until the program logged `line`.
  void KeyThen(const std::string& key, const std::string& line) {
    s().Key(key);
    ASSERT_TRUE(Logged(line)) << "after " << key << " no '" << line << "'\n" << s().Screen();
  }
  void Exit(int code = 0) {
    s().Key("M-x");
    EXPECT_EQ(s().WaitForExit(), code) << s().Screen() << s().Stderr();
    EXPECT_TRUE(HasEvent("loop ended"));
  }

  test::TempDir dir_;
  std::string log_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(TerminalUiTest, MainWindowShowsMenuTitleColumnsAndRows) {
  StartMain();
  std::string screen = s().Screen();
  EXPECT_NE(screen.find("Driver Frame 1.0"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Local Address: 2:250/7"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Outbound Zone: 2  Dir: /tmp/out"), std::string::npos) << screen;
  // Titles and cells aligned as their columns ask: right, left, centred, centred, right, left.
  EXPECT_NE(screen.find(" Address │ Type        │  Date  │ Time │ ObjSize │ File Name/Path"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("     1/1 │ Packet      │ Dec 22 │ 0212 │      10 │ row1.pkt"), std::string::npos) << screen;
  EXPECT_NE(screen.find("─────────┼─────────────┼"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 1/30 "), std::string::npos) << screen;
  // The menu draws accelerator texts as the resources give them.
  s().Key("M-t");  // the menu's mnemonic
  ASSERT_TRUE(s().WaitForText("Dialog         ALT+D")) << s().Screen();
  EXPECT_NE(s().Screen().find("Exit           ALT+X"), std::string::npos);
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("ALT+D")) << s().Screen();
  Exit();
  std::vector<std::string> e = Events();
  EXPECT_EQ(e[1], "help loaded 1");
  EXPECT_EQ(e[2], "create");
  EXPECT_TRUE(HasEvent("frame 120x40 fl 139")) << ::testing::PrintToString(e);
}

TEST_F(TerminalUiTest, AcceleratorsInBothCasesDigitsAndDisabledCommands) {
  StartMain();
  KeyThen("M-m", "command 602");
  ASSERT_TRUE(s().WaitForText("Is the text shown?"));
  // Main-window accelerators and menus do nothing while a box is open.
  s().Key("M-d");
  s().Key("M-t");
  KeyThen("Escape", "box 7");
  ASSERT_TRUE(s().WaitForTextGone("Is the text shown?"));
  KeyThen("M-M", "command 602");
  ASSERT_TRUE(s().WaitForText("Is the text shown?"));
  KeyThen("Enter", "box 6");
  ASSERT_TRUE(s().WaitForTextGone("Is the text shown?"));
  KeyThen("M-1", "command 612");
  // Alt+0 is bound to a submenu's id: it opens that submenu, in the menu it
  // lies in, on its first item.
  s().Key("M-0");
  ASSERT_TRUE(s().WaitForText("One  ALT+1")) << s().Screen();
  EXPECT_NE(s().Screen().find("Cleanup     ALT+0"), std::string::npos) << s().Screen();
  KeyThen("Enter", "command 612");
  ASSERT_TRUE(s().WaitForTextGone("One  ALT+1")) << s().Screen();
  // A disabled command's accelerator is dropped.
  s().Key("M-g");
  KeyThen("M-r", "command 605");
  Exit();
  std::vector<std::string> e = Events();
  EXPECT_EQ(std::count(e.begin(), e.end(), "command 601"), 0);
  EXPECT_EQ(std::count(e.begin(), e.end(), "command 606"), 0);
  EXPECT_EQ(std::count(e.begin(), e.end(), "command 611"), 0);
  EXPECT_EQ(std::count(e.begin(), e.end(), "command 612"), 2);
  EXPECT_TRUE(HasEvent("removed row0.pkt count 29"));
}

TEST_F(TerminalUiTest, MenuItemsAndMenuHelp) {
  StartMain();
  s().Key("M-t");
  ASSERT_TRUE(s().WaitForText("Message box    ALT+M"));
  s().Key("Down");
  KeyThen("F1", "menu help 602");
  ASSERT_TRUE(s().WaitForTextGone("ALT+M")) << s().Screen();
  // Back in the list, F1 is the list's.
  KeyThen("F1", "list help");
  s().Key("M-t");
  ASSERT_TRUE(s().WaitForText("Message box    ALT+M"));
  s().Key("Down");
  KeyThen("Enter", "command 602");
  ASSERT_TRUE(s().WaitForText("Is the text shown?"));
  KeyThen("Escape", "box 7");
  Exit();
}

TEST_F(TerminalUiTest, DialogForwardsOperatorEvents) {
  StartMain();
  KeyThen("M-d", "event 1100 WM_INITDLG 0");
  ASSERT_TRUE(s().WaitForText("Every Control")) << s().Screen();
  std::string screen = s().Screen();
  EXPECT_NE(screen.find("(•) Normal"), std::string::npos) << screen;  // checked in WM_INITDLG
  EXPECT_NE(screen.find("1:1/1"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Hidden text"), std::string::npos) << screen;

  // The first entry field has the focus; typing past its limit of 10 is cut.
  s().Type("0123456789AB");
  ASSERT_TRUE(WaitForLine(log_, "event 1100 WM_CONTROL 1001 4"));
  // A full field still lets F1 through.
  KeyThen("F1", "event 1100 WM_HELP 1001");
  KeyThen("Tab", "event 1100 WM_CONTROL 1002 1");          // EN_SETFOCUS
  s().Key("Tab");                                            // to the checked radio button
  KeyThen("Up", "event 1100 WM_CONTROL 1005 1");           // BN_CLICKED, Hold checked
  KeyThen("F1", "event 1100 WM_HELP 1005");
  s().Key("Tab");
  KeyThen("Space", "event 1100 WM_CONTROL 1007 1");        // the check box
  s().Key("Tab");
  KeyThen("Down", "event 1100 WM_CONTROL 1008 1");         // LN_SELECT, item 1
  KeyThen("Enter", "event 1100 WM_CONTROL 1008 5");        // LN_ENTER
  s().Key("Tab");
  s().Key("Space");
  s().Key("Down");
  s().Key("Down");
  s().Key("Space");
  s().Key("BTab");
  s().Key("BTab");
  s().Key("BTab");
  // Enter outside push buttons and lists presses the default button.
  s().Key("BTab");
  KeyThen("Enter", "dialog result 1");
  std::vector<std::string> after = LinesAfter(log_, "event 1100 WM_INITDLG 0");
  int changes = int(std::count(after.begin(), after.end(), "event 1100 WM_CONTROL 1001 4"));
  EXPECT_EQ(changes, 10);  // one per character that went in
  EXPECT_TRUE(HasEvent("event 1100 WM_COMMAND 1"));
  EXPECT_TRUE(HasEvent("state 1001='0123456789' 1002='250/7' radio=010 check=1 single=1 multi=0,2 focus=1002"))
      << ::testing::PrintToString(after);
  Exit();
}

TEST_F(TerminalUiTest, DialogButtonsEscapeHelpAndNestedBox) {
  StartMain();
  KeyThen("M-d", "event 1100 WM_INITDLG 0");
  ASSERT_TRUE(s().WaitForText("Every Control"));
  // The mnemonic of "Ne~sted" opens a box from inside the dialog.
  KeyThen("M-s", "event 1100 WM_COMMAND 1010");
  ASSERT_TRUE(s().WaitForText("From inside the dialog")) << s().Screen();
  EXPECT_NE(s().Screen().find("(!) Warning"), std::string::npos);
  KeyThen("Escape", "nested box 2");
  ASSERT_TRUE(s().WaitForTextGone("From inside the dialog"));
  // The help button sends WM_HELP with its own id; Escape is DID_CANCEL.
  KeyThen("M-h", "event 1100 WM_CONTROL 1005 1");  // "~Hold"
  s().Click(1, 1);
  KeyThen("Escape", "event 1100 WM_COMMAND 2");
  ASSERT_TRUE(Logged("dialog result 2"));
  ASSERT_TRUE(s().WaitForTextGone("Every Control"));
  Exit();
}

TEST_F(TerminalUiTest, ListKeysPopupAndMouse) {
  StartMain();
  KeyThen("F1", "list help");
  s().Key("Down");
  s().Key("Down");
  ASSERT_TRUE(s().WaitForText(" 3/30 ")) << s().Screen();
  KeyThen("Enter", "enter row2.pkt");
  ASSERT_TRUE(s().WaitForText("Re-Address")) << s().Screen();
  // The given item is selected: Enter takes it.
  KeyThen("Enter", "command 702");
  ASSERT_TRUE(s().WaitForTextGone("Re-Address"));
  s().Key("NPage");
  ASSERT_TRUE(s().WaitForText(" 30/30 ")) << s().Screen();
  s().Key("Home");
  ASSERT_TRUE(s().WaitForText(" 1/30 ")) << s().Screen();
  s().Key("End");
  ASSERT_TRUE(s().WaitForText(" 30/30 ")) << s().Screen();
  s().Key("Home");
  ASSERT_TRUE(s().WaitForText(" 1/30 ")) << s().Screen();
  // A double click on a row: the pop-up opens at the pointer; Escape closes it.
  s().DoubleClick(40, 12);  // row 5 of the list (rows start on screen row 8)
  ASSERT_TRUE(Logged("enter row4.pkt")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("Re-Address")) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Re-Address")) << s().Screen();
  // A double click below the rows names no record.
  s().DoubleClick(40, 39);
  ASSERT_TRUE(Logged("enter empty"));
  Exit();
  std::vector<std::string> e = Events();
  EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const std::string& l) { return l.rfind("command 70", 0) == 0; }), 1);
}

TEST_F(TerminalUiTest, HelpViewerPanelsLinksBackIndexAndContents) {
  StartMain();
  KeyThen("M-v", "help missing 1");
  ASSERT_TRUE(s().WaitForText("First Panel")) << s().Screen();
  EXPECT_NE(s().Screen().find("The first panel leads to the second panel and to the keys."), std::string::npos)
      << s().Screen();
  EXPECT_NE(s().Screen().find(" Kept  line"), std::string::npos);
  s().Key("Enter");  // the first link is current
  ASSERT_TRUE(s().WaitForText("Second text.")) << s().Screen();
  s().Key("BSpace");
  ASSERT_TRUE(s().WaitForText("The first panel leads")) << s().Screen();
  s().Key("M-i");
  ASSERT_TRUE(s().WaitForText("Keys Panel")) << s().Screen();  // the index lists every title
  EXPECT_NE(s().Screen().find("Second Panel"), std::string::npos);
  s().Key("M-c");
  ASSERT_TRUE(s().WaitForText("Driver Help - Contents")) << s().Screen();
  KeyThen("Escape", "help 0");
  ASSERT_TRUE(s().WaitForTextGone("Driver Help"));
  Exit();
}

// Enter follows only a link in view: scrolled away from the first link,
// the one in view is highlighted; with none in view Enter does nothing.
TEST_F(TerminalUiTest, HelpViewerFollowsOnlyALinkInView) {
  StartMain({{"VNK_E2E_PANEL", "400"}}, 100, 30);
  KeyThen("M-v", "help missing 1");
  ASSERT_TRUE(s().WaitForText("Long Panel")) << s().Screen();
  s().Key("NPage");
  ASSERT_TRUE(s().WaitForTextGone("At the top a link")) << s().Screen();
  ASSERT_FALSE(s().Screen().find("At the end a link") != std::string::npos) << s().Screen();
  s().Key("Enter");  // no link in view: nothing
  s().Key("End");
  ASSERT_TRUE(s().WaitForText("At the end a link to the second panel")) << s().Screen();
  EXPECT_NE(s().Screen().find("Long Panel"), std::string::npos) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Second text.")) << s().Screen();
  KeyThen("Escape", "help 0");
  Exit();
}

TEST_F(TerminalUiTest, FileChooserReturnsSelectedFilesAsFullPaths) {
  dir_.Write("out/a.pkt", "a");
  dir_.Write("out/b.pkt", "b");
  dir_.Write("out/c.txt", "c");
  dir_.MakeDir("out/sub");
  dir_.Write("out/sub/d.pkt", "d");
  StartMain({{"VNK_E2E_DIR", dir_.Path("out")}});
  KeyThen("M-o", "command 604");
  ASSERT_TRUE(s().WaitForText("Send Files")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("c.txt")) << s().Screen();
  // A filter: only the packets stay.
  s().Key("M-f");
  s().Key("BSpace");
  s().Type("*.pkt");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("c.txt")) << s().Screen();
  s().Key("Tab");
  // Into the subdirectory and back.
  s().Key("Down");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("d.pkt")) << s().Screen();
  s().Key("Enter");  // ".." is first
  ASSERT_TRUE(s().WaitForText("a.pkt")) << s().Screen();
  s().Key("Down");
  s().Key("Down");
  s().Key("Space");  // a.pkt
  s().Key("Down");
  s().Key("Space");  // b.pkt
  KeyThen("M-s", "files 1 2");
  EXPECT_TRUE(HasEvent("file " + dir_.Path("out") + "/a.pkt")) << ::testing::PrintToString(Events());
  EXPECT_TRUE(HasEvent("file " + dir_.Path("out") + "/b.pkt"));
  // Cancelled: nothing.
  KeyThen("M-o", "command 604");
  ASSERT_TRUE(s().WaitForText("Send Files"));
  // The new chooser lists every file again once it is drawn and takes keys.
  ASSERT_TRUE(s().WaitForText("c.txt")) << s().Screen();
  KeyThen("Escape", "files 0 0");
  Exit();
}

TEST_F(TerminalUiTest, FirstRunDialogBeforeTheWindowAndCancelEndsWithOne) {
  Start({{"VNK_E2E_FIRSTRUN", "1"}});
  ASSERT_TRUE(s().WaitForText("Every Control")) << s().Screen();
  std::string screen = s().Screen();
  EXPECT_EQ(screen.find("Local Address"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Test"), std::string::npos) << screen;  // no menu yet
  ASSERT_TRUE(HasEvent("max 120x40"));
  s().Key("Escape");
  EXPECT_EQ(s().WaitForExit(), 1) << s().Stderr();
  EXPECT_TRUE(HasEvent("firstrun result 2"));
}

TEST_F(TerminalUiTest, FirstRunDialogAcceptedThenTheWindow) {
  Start({{"VNK_E2E_FIRSTRUN", "1"}});
  ASSERT_TRUE(s().WaitForText("Every Control")) << s().Screen();
  KeyThen("Enter", "firstrun result 1");
  ASSERT_TRUE(s().WaitForText("row0.pkt")) << s().Screen();
  EXPECT_NE(s().Screen().find(" Test  Misc"), std::string::npos) << s().Screen();
  Exit();
}

TEST_F(TerminalUiTest, TerminationSignalEndsOpenDialogsAndTheLoop) {
  StartMain();
  KeyThen("M-d", "event 1100 WM_INITDLG 0");
  ASSERT_TRUE(s().WaitForText("Every Control"));
  int pid = s().ProgramPid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_EQ(s().WaitForExit(), 0) << s().Stderr();
  std::vector<std::string> after = LinesAfter(log_, "dialog result 2");
  ASSERT_GE(after.size(), 3u) << ::testing::PrintToString(Events());
  EXPECT_EQ(after[1], "close");
  EXPECT_EQ(after[2], "loop ended");
}

TEST_F(TerminalUiTest, SmallTerminalAndDialogLargerThanIt) {
  StartMain({}, 80, 24);
  EXPECT_NE(s().Screen().find(" 1/30 "), std::string::npos);
  KeyThen("M-d", "event 1100 WM_INITDLG 0");
  ASSERT_TRUE(s().WaitForText("Cancel")) << s().Screen();
  KeyThen("Escape", "dialog result 2");
  // 100 by 38 cells: the controls scroll with the focus.
  KeyThen("M-b", "event 1200 WM_INITDLG 0");
  ASSERT_TRUE(s().WaitForText("top")) << s().Screen();
  s().Key("Tab");
  ASSERT_TRUE(s().WaitForText("bottom")) << s().Screen();
  s().Key("Tab");
  KeyThen("Enter", "dialog result 1");
  // A larger terminal: the window fills it.
  EXPECT_EQ(s().Screen().find("row20.pkt"), std::string::npos);
  s().Resize(100, 30);
  ASSERT_TRUE(s().WaitForText("row20.pkt")) << s().Screen();
  Exit();
  EXPECT_TRUE(HasEvent("frame 100x30 fl 139")) << ::testing::PrintToString(Events());
}

TEST_F(TerminalUiTest, ManyRowsAndRemovals) {
  StartMain({{"VNK_E2E_ROWS", "100000"}});
  s().Key("End");
  ASSERT_TRUE(s().WaitForText("row99999.pkt")) << s().Screen();
  ASSERT_TRUE(s().WaitForText(" 100000/100000 ")) << s().Screen();
  KeyThen("M-r", "removed row99999.pkt count 99999");
  ASSERT_TRUE(s().WaitForText(" 99999/99999 ")) << s().Screen();
  s().Key("Up");
  KeyThen("M-r", "removed row99997.pkt count 99998");
  s().Key("Home");
  KeyThen("M-r", "removed row0.pkt count 99997");
  ASSERT_TRUE(s().WaitForText("     1/1 │ Packet")) << s().Screen();
  Exit();
}

}  // namespace
}  // namespace vnk::e2e
