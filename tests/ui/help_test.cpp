/*
 * Checks how a help request in a dialog is turned into a panel number, how the help library is
 * found, and what happens when help is missing or fails. The routing tests build a small dialog,
 * give it a scripted help step and let its procedure pass the event on; the panel shown or the box
 * raised is then read from the recording user interface. InitHelp looks for the library when it is
 * called, so tests that need one write it beforehand.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Help;

// A dialog procedure that sends every WM_HELP to the routing, as every
// dialog of the program does.
class HelpRoutingProcedure : public DialogProcedure {
 public:
  bool Handle(Dialog& dialog, const DialogEvent& event) override {
    // False leaves all other events to the default handling, so the scripted dialog behaves as
    // usual apart from help.
    if (event.message != DialogMessage::WM_HELP) return false;
    RouteDialogHelp(program_, dialog);
    return true;
  }
  explicit HelpRoutingProcedure(Program& program) : program_(program) {}
  Program& program_;
};

// A template with one control of each given id (entry fields).
struct TestDialog {
  // The template points into ctl, so the vector must be complete before data() is taken, and the
  // object must stay in place, uncopied, while the dialog runs.
  explicit TestDialog(int id, std::vector<int> controls) {
    int y = 0;
    for (int c : controls)
      ctl.push_back({c, c == kHelpButtonId ? ControlKind::kPushButton : ControlKind::kEntry, "", 10, 0,
                     y++, 10, 1, c == kHelpButtonId ? CTL_HELP : 0u});
    tmpl = {id, "test", 40, 20, ctl.data(), ctl.size()};
  }
  std::vector<ControlTemplate> ctl;
  DialogTemplate tmpl;
};

class HelpTest : public test::PlatformTest {
 protected:
  ~HelpTest() override {
    DestroyHelp(program);
    // The environment belongs to the whole process, so a HELP path set by one test would otherwise
    // reach the next.
    unsetenv("HELP");
  }
  void Route(int dialogId, int control) {
    // The dialog needs just the control under test and the help button; both the template and the
    // procedure live until RunDialog returns.
    TestDialog d(dialogId, {control, kHelpButtonId});
    HelpRoutingProcedure proc(program);
    ui.QueueDialog(dialogId, {Help(control)});
    ui.RunDialog(HWND_DESKTOP, d.tmpl, proc);
  }
};

TEST_F(HelpTest, DialogHelpRoutesByDialogAndFocusControl) {
  dir.Write("VNK.HLP", ".panel 1 x\n");
  // The library has to exist by now, otherwise help stays switched off and no panel would be
  // shown.
  InitHelp(program);
  ASSERT_TRUE(program.help.helpEnabled);
  // Dialog 1200 sends control 1201 to panel 3020 and the unlisted id 9999 to its general panel
  // 3010. Dialog 2200 has one panel, 11070, for all three ids tried.
  struct Case {
    int dialog, control, panel;
  } cases[] = {
      {1200, 1201, 3020}, {1200, 1205, 3060}, {1200, 1207, 3070}, {1200, 9999, 3010},
      {1300, 1301, 4020}, {1300, 9999, 4010}, {1400, 1401, 5020}, {1400, 9999, 5010},
      {1500, 9999, 6010}, {1500, 1501, 6020}, {1500, 1513, 6080}, {1500, 1509, 6130},
      {1500, 2701, 12510},
      {1700, 1702, 7020}, {1700, 1708, 7060}, {1700, 1707, 7070},
      {1800, 1805, 8020}, {1800, 1802, 8060}, {1800, 9999, 8010}, {1810, 1816, 9050},
      {1810, 1815, 9060}, {2000, 2001, 11020}, {2000, 2011, 11030}, {2000, 2018, 11040},
      {2000, 2049, 11050}, {2000, 2050, 11050}, {2000, 2047, 11060}, {2000, 9999, 11010},
      {2200, 2204, 11070}, {2200, 1, 11070}, {2200, 9999, 11070},
  };
  for (const Case& c : cases) {
    ui.helpShown.clear();
    Route(c.dialog, c.control);
    ASSERT_EQ(ui.helpShown.size(), 1u) << c.dialog << " " << c.control;
    EXPECT_EQ(ui.helpShown[0].first, HelpRequest::kPanel);
    EXPECT_EQ(ui.helpShown[0].second, c.panel) << c.dialog << " " << c.control;
  }
  EXPECT_TRUE(ui.boxes.empty());
}

// These pairs have no panel. Control 1206 gets a box although dialog 1200 has a general panel for
// id 9999, so a control can be left without help on purpose of the table. Dialog 1900 has no help
// at all, and its text names no item.
TEST_F(HelpTest, NoPanelGivesTheNotFoundBox) {
  struct Case {
    int dialog, control;
    const char* text;
  } cases[] = {
      {1500, 1510, "Help for dialog 1500, item 1510 not found"},
      {1100, 1, "Help for dialog 1100, item 1 not found"},
      {1200, 1206, "Help for dialog 1200, item 1206 not found"},
      {2000, 2025, "Help for dialog 2000, item 2025 not found"},
      {1900, 1901, "Help for dialog 1900 not found"},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    ui.ExpectBox(0);
    Route(c.dialog, c.control);
    ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
    EXPECT_EQ(ui.boxes[0].text, c.text);
    EXPECT_EQ(ui.boxes[0].title, "VNK sez I can't help ya because...");
    EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_ERROR);
    EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
  }
  EXPECT_TRUE(ui.helpShown.empty());
}

TEST_F(HelpTest, WithoutALibraryHelpIsOffAndSilent) {
  InitHelp(program);
  EXPECT_FALSE(program.help.helpEnabled);
  EXPECT_TRUE(ui.helpCreated.empty());
  for (HelpCommand c : {HelpCommand::kIndex, HelpCommand::kGeneral, HelpCommand::kContents,
                        HelpCommand::kUsingHelp, HelpCommand::kKeys})
    SendHelpCommand(program, c);
  // Asking for a panel directly is silent too, so callers need not test helpEnabled first.
  DisplayHelpPanel(program, 2100);
  EXPECT_TRUE(ui.helpShown.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(HelpTest, TheLibraryIsFoundHereThenOnTheHelpPath) {
  dir.Write("a/VNK.HLP", "x");
  dir.Write("b/vnk.hlp", "y");
  // The path is split at both ":" and ";". The directories are tried in order: "none" does not
  // exist, then b comes before a, and its lower case name is accepted.
  setenv("HELP", (dir.Path("none") + ":" + dir.Path("b") + ";" + dir.Path("a")).c_str(), 1);
  EXPECT_EQ(FindHelpLibrary(fs), dir.Path("b/vnk.hlp"));
  dir.Write("VNK.HLP", "z");
  // The current directory wins over HELP, and the name comes back without a directory.
  EXPECT_EQ(FindHelpLibrary(fs), "VNK.HLP");
  InitHelp(program);
  ASSERT_EQ(ui.helpCreated.size(), 1u);
  EXPECT_EQ(ui.helpCreated[0].first, "VNK.HLP");
  EXPECT_EQ(ui.helpCreated[0].second, "Vornak Help");
}

TEST_F(HelpTest, MenuCommandsAndTheirFailure) {
  dir.Write("VNK.HLP", "x");
  InitHelp(program);
  SendHelpCommand(program, HelpCommand::kIndex);
  SendHelpCommand(program, HelpCommand::kGeneral);
  SendHelpCommand(program, HelpCommand::kContents);
  SendHelpCommand(program, HelpCommand::kUsingHelp);
  SendHelpCommand(program, HelpCommand::kKeys);
  using P = std::pair<HelpRequest, int>;
  // General help is a panel request for 2100; the other four pass their own request with 0.
  EXPECT_EQ(ui.helpShown, (std::vector<P>{{HelpRequest::kIndex, 0},
                                          {HelpRequest::kPanel, 2100},
                                          {HelpRequest::kContents, 0},
                                          {HelpRequest::kUsingHelp, 0},
                                          {HelpRequest::kKeys, 0}}));
  EXPECT_TRUE(ui.boxes.empty());
  // A result other than zero from the help display counts as failure and leads to box 4008.
  ui.helpShowResult = 1;
  ui.ExpectBox(4008);
  DisplayHelpPanel(program, 2100);
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{4008});
  EXPECT_EQ(ui.boxes[0].text, "Display Help Panel failed");
  EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_ERROR);
}

}  // namespace
}  // namespace vnk
