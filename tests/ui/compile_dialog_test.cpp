// The nodelist compiler's dialog (2300) through the scripted backend: what
// it opens with, each field it refuses, a compile that succeeds and one
// that fails, and its help.
#include "ui/compile_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_record.h"
#include "ui/help.h"
#include "nodelist/compile/nodelist_text.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Help;
using test::Type;

// Hands back the whole file as one string. A failed read marks the test as failed under the file's
// name but does not stop it, so the caller carries on with whatever bytes arrived.
std::string Data(const std::string& name) {
  std::string bytes;
  PosixFileSystem fs;
  EXPECT_TRUE(fs.ReadAll(std::string(VNK_NODELIST_DATA) + "/testnet/" + name, &bytes)) << name;
  return bytes;
}

// Each test gets its own copies of the inputs in "in" and an empty "nl" beside them. A test can
// therefore alter an input, or let a compile write next to it, without touching the testnet data.
class CompileDialogTest : public test::PlatformTest {
 protected:
  CompileDialogTest() {
    dir.MakeDir("nl");
    dir.Write("in/NODELIST.003", Data("NODELIST.003"));
    dir.Write("in/NODEDIFF.010", Data("NODEDIFF.010"));
    dir.Write("in/POINTS.003", Data("POINTS.003"));
    // Field 2304 opens with this directory, so a test that types nothing there still has a valid
    // target.
    SetConfigText(program.config.nodelistDir, dir.Path("nl"));
  }
  int Run() { return RunCompileNodelistDialog(program, kClientWindow); }
  std::string In(const std::string& name) const { return dir.Path("in/" + name); }
  // The three files of the nodelist directory, as they are.
  std::vector<std::string> Nodelist() const {
    // A file that is not there counts as "", so the vector has three items in a fixed order and
    // can be compared before and after a compile.
    std::vector<std::string> bytes;
    for (const char* name : {"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"})
      bytes.push_back(dir.Exists(std::string("nl/") + name) ? dir.Read(std::string("nl/") + name) : "");
    return bytes;
  }
};

// The summary line with the time left out: what comes before it, and " s".
void ExpectSummary(const std::string& text, const std::string& before, const std::string& after) {
  // The ASSERTs leave only this helper; the calling test runs on. The text must begin with
  // `before`, so nothing may stand ahead of it.
  const size_t cut = text.find(before);
  ASSERT_EQ(cut, 0u) << text;
  const std::string rest = text.substr(before.size());
  const size_t end = rest.find(" s");
  ASSERT_NE(end, std::string::npos) << text;
  // The first character that is no digit or dot must be the space of " s". For "0.25 s" both
  // positions are 4; a word in front of the unit would make the left one smaller.
  EXPECT_EQ(rest.find_first_not_of("0123456789."), end) << text;
  EXPECT_EQ(rest.substr(end + 2), after) << text;
}

TEST_F(CompileDialogTest, OpensOnTheNodelistFieldWithTheConfiguredDirectory) {
  // The Call step runs while the dialog is open, because the fields can be read only before
  // Click(2) ends it. The title, owner and limits are read afterwards from the recorded run.
  ui.QueueDialog(2300, {Call([&](Dialog& d) {
                          EXPECT_EQ(d.FocusId(), 2301);
                          for (int id : {2301, 2302, 2303}) EXPECT_EQ(d.GetText(id, 256), "") << id;
                          EXPECT_EQ(d.GetText(2304, 256), dir.Path("nl"));
                          EXPECT_FALSE(d.GetCheck(2305));
                        }),
                        Click(2)});
  EXPECT_EQ(Run(), DID_CANCEL);
  const test::DialogRun& run = *ui.Runs(2300).at(0);
  EXPECT_EQ(run.title, "VNK Compile Nodelist");
  EXPECT_EQ(run.owner, kClientWindow);
  for (int id : {2301, 2302, 2303, 2304}) EXPECT_EQ(run.Control(id).limit, 256) << id;
  EXPECT_TRUE(ui.boxes.empty());
  // Opening and cancelling must write nothing into the nodelist directory.
  EXPECT_TRUE(dir.List("nl").empty());
}

TEST_F(CompileDialogTest, EachFieldItRefusesKeepsTheDialogOpenOnThatField) {
  // A plain file for the last case: the path exists but is no directory, and gives the same
  // message as a path that does not exist.
  dir.Write("afile", "");
  // Fields not named in `typed` keep what the dialog opened with, so a case without 2304 has the
  // good directory "nl". Cases for later fields type a good 2301 first, since that field would
  // otherwise be the one refused. Blanks alone count as empty: "   " gets 4080, as does typing
  // nothing.
  struct Case {
    std::vector<std::pair<int, std::string>> typed;
    int message;
    int focus;
  } cases[] = {
      {{}, 4080, 2301},
      {{{2301, "   "}}, 4080, 2301},
      {{{2301, In("NODELIST.004")}}, 4081, 2301},
      {{{2301, dir.Path("in")}}, 4081, 2301},  // a directory is no nodelist
      {{{2301, In("NODELIST.003")}, {2302, In("NODEDIFF.017")}}, 4082, 2302},
      {{{2301, In("NODELIST.003")}, {2303, In("POINTS.004")}}, 4083, 2303},
      {{{2301, In("NODELIST.003")}, {2304, ""}}, 4084, 2304},
      {{{2301, In("NODELIST.003")}, {2304, dir.Path("none")}}, 4084, 2304},
      {{{2301, In("NODELIST.003")}, {2304, dir.Path("afile")}}, 4084, 2304},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    ui.ExpectBox(c.message);
    std::vector<test::Step> steps;
    for (const auto& [id, text] : c.typed) steps.push_back(Type(id, text));
    steps.push_back(Click(1));
    // This step can run only if Click(1) left the dialog open. Click(2) then ends it, which is why
    // Run gives DID_CANCEL in each case.
    steps.push_back(Call([&](Dialog& d) { EXPECT_EQ(d.FocusId(), c.focus) << c.message; }));
    steps.push_back(Click(2));
    ui.QueueDialog(2300, steps);
    EXPECT_EQ(Run(), DID_CANCEL) << c.message;
    // An ASSERT, because the next lines index boxes[0].
    ASSERT_EQ(ui.BoxIds(), std::vector<int>{c.message});
    EXPECT_EQ(ui.boxes[0].title, "VNK Compile Nodelist");
    EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_ERROR);
  }
  // Checked once for all cases: no refused compile wrote a nodelist, nor a NODELIST.010 next to
  // its inputs.
  EXPECT_TRUE(dir.List("nl").empty());
  EXPECT_EQ(dir.List("in"), (std::vector<std::string>{"NODEDIFF.010", "NODELIST.003", "POINTS.003"}));
}

// Runs with all the inputs: NODEDIFF.010 turns NODELIST.003 into NODELIST.010, and the points are
// added. The points path is typed with a blank on each side and the directory with a trailing
// slash; the compile must accept both, and the summary names the directory without the slash.
TEST_F(CompileDialogTest, ACompileEndsTheDialogWithItsSummary) {
  ui.ExpectBox(4085);
  // (" " += rather than " " +: the latter gives GCC 12 a false -Wrestrict, GCC bug 105651.)
  ui.QueueDialog(2300, {Type(2301, In("NODELIST.003")), Type(2302, In("NODEDIFF.010")),
                        Type(2303, std::string(" ") += In("POINTS.003") + " "), Type(2304, dir.Path("nl") + "/"),
                        Click(1)});
  EXPECT_EQ(Run(), DID_OK);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "VNK Compile Nodelist");
  EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_INFORMATION);
  // The one entry counted as skipped is the one in the findings: a point whose boss 2:999/1 is not
  // in the nodelist.
  ExpectSummary(ui.boxes[0].text,
                "Nodelist compiled\nCompiled NODELIST.010 into " + dir.Path("nl") +
                    ": 12 nodes, 3 points, 0 down, 1 skipped; CRC 2262 matches; ",
                "\nWrote " + In("NODELIST.010") +
                    "\nFindings in the input: 1; the first: POINTS.003:8: the boss of 2:999/1.1 "
                    "is not in the nodelist; entry skipped");
  // The updated nodelist goes next to the one it was made from, not into the nodelist directory,
  // which gets only the three compiled files.
  EXPECT_EQ(dir.Read("in/NODELIST.010"), Data("expected-NODELIST.010"));
  EXPECT_EQ(dir.List("nl"), (std::vector<std::string>{"NODEX.DAT", "NODEX.NDX", "SYSOP.NDX"}));
}

TEST_F(CompileDialogTest, AFailedCompileSaysWhyAndLeavesTheOldNodelist) {
  dir.Write("nl/NODEX.DAT", "old");
  dir.Write("nl/NODEX.NDX", "old");
  dir.Write("nl/SYSOP.NDX", "old");
  const std::vector<std::string> before = Nodelist();
  std::string changed = Data("NODELIST.003");
  // One changed letter keeps the length and the layout, so the CRC is what stops the compile.
  changed[changed.find("Paul_Plain")] = 'B';
  dir.Write("in/changed.003", changed);
  // Worked out from the changed bytes, so the expected text needs no number written in here.
  const std::string crc = DescribeCrc(CheckNodelistCrc(changed));

  // Two boxes from one dialog: the first attempt fails, the second succeeds.
  ui.ExpectBox(4086);
  ui.ExpectBox(4085);
  // The Call step stands between the two attempts and sees the focus back on 2301 and the old
  // files whole. Click(2305) then ticks the box that was clear at opening, and the second Click(1)
  // compiles the same file in spite of its CRC.
  ui.QueueDialog(2300, {Type(2301, In("changed.003")), Click(1),
                        Call([&](Dialog& d) {
                          EXPECT_EQ(d.FocusId(), 2301);
                          EXPECT_EQ(Nodelist(), before);
                        }),
                        Click(2305), Click(1)});
  EXPECT_EQ(Run(), DID_OK);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "The nodelist could not be compiled\nchanged.003: " + crc);
  EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_ERROR);
  // Nothing may follow the time here: without a diff there is no "Wrote" line, and there are no
  // findings.
  ExpectSummary(ui.boxes[1].text,
                "Nodelist compiled\nCompiled changed.003 into " + dir.Path("nl") +
                    ": 11 nodes, 0 points, 1 down, 0 skipped; " + crc + "; ",
                "");
  EXPECT_NE(Nodelist(), before);
}

TEST_F(CompileDialogTest, F1OnEachFieldAndTheHelpButtonShowTheirPanels) {
  dir.Write("VNK.HLP", ".panel 12010 x\n");
  InitHelp(program);
  // Without help enabled the steps below would have nothing to show, so the test stops here.
  ASSERT_TRUE(program.help.helpEnabled);
  ui.QueueDialog(2300, {Help(2301), Help(2302), Help(2303), Help(2304), Help(2305), Click(9999),
                        Click(2)});
  EXPECT_EQ(Run(), DID_CANCEL);
  using P = std::pair<HelpRequest, int>;
  const HelpRequest k = HelpRequest::kPanel;
  // The fields' panels go up in tens, from 2301 with 12020 to 2305 with 12060. The last pair,
  // 12010, comes from the Help button, 9999.
  EXPECT_EQ(ui.helpShown,
            (std::vector<P>{{k, 12020}, {k, 12030}, {k, 12040}, {k, 12050}, {k, 12060}, {k, 12010}}));
  EXPECT_TRUE(ui.boxes.empty());
  DestroyHelp(program);
}

}  // namespace
}  // namespace vnk
