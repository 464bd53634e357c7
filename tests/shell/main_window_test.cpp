/*
 * Runs the program from start to exit against a scripted user interface and a small outbound on
 * the test disk, and checks what it showed, asked and wrote. A test first fills disk and profile,
 * then queues dialog answers, expected boxes and main-window events, and last calls Run() or
 * RunProgram(). The queues are worked off during that call, so checks on a state in between sit in
 * MainCall lambdas. The list belongs to the test's user interface while its rows belong to a
 * Program, so the list is emptied before that Program goes.
 */
#include "shell/main_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "nodelist/nodelist_writer.h"
#include "core/address.h"
#include "program/list_display.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/network.h"
#include "operations/change_journal.h"
#include "ui/help.h"
#include "ui/list_search.h"
#include "shell/commands.h"
#include "shell/startup.h"
#include "support/scripted_watch.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Command;
using test::DirectoryChanged;
using test::RunTimers;
using test::Select;
using test::EnterEmpty;
using test::EnterRow;
using test::ListHelp;
using test::MainCall;
using test::MenuHelp;
using test::Type;

// Every test starts with a nodelist and an outbound of three files, but without a stored
// configuration. Tests that call neither StoreConfig() nor another writer of the profile see a
// first run.
class MainWindowTest : public test::PlatformTest {
 protected:
  MainWindowTest() {
    dir.MakeDir("nodelist");
    std::vector<test::NodelistEntry> nodes = {test::Node(2, 250, 7, "John Smith")};
    EXPECT_TRUE(test::WriteNodelist(dir.Path("nodelist"), nodes));
    // The names hold net and node as four hex digits each: 00FA is 250 and 0007 is 7, so this is
    // the busy flag of 250/7.
    dir.Write("out/00FA0007.bsy", "");
    dir.Write("out/00FA0007.out", "packet");
    dir.Write("out/00FA0008.clo", "");
    dir.Write("VNK.HLP", ".panel 2100 The outbound list\ntext\n");
  }
  // Stores a complete record, so that the next start skips the configuration dialog. The window
  // position matches the one several tests give the frame, which leaves nothing to save at exit.
  void StoreConfig() {
    ConfigRecord config;
    config.windowPos = {0x8F, 40, 120, 0, 0, {}};
    config.ownAddress = {2, 250, 7, 0};
    config.fileFilter = FILTERABLE_TYPES;
    SetConfigText(config.nodelistDir, dir.Path("nodelist"));
    SetConfigText(config.outboundDir, dir.Path("out"));
    ASSERT_TRUE(SaveConfig(profile, config));
  }
  ConfigRecord StoredRecord() {
    ConfigRecord stored;
    EXPECT_TRUE(LoadConfig(profile, &stored));
    return stored;
  }
  // One run of the program, on a context of its own as main() makes it.
  // The context lives on until the next run, so that the rows it showed
  // can be looked at.
  int Run(DirectoryWatch* watch = nullptr) {
    // The rows shown belong to the previous Program, which the assignment below destroys, so the
    // list must let go of them first.
    ui.list.RemoveAll();
    run_ = std::make_unique<Program>(PlatformServices{&fs, &ui, &profile, &clock, watch});
    return RunProgram(*run_);
  }
  // Valid only once Run() has made a Program; before that the pointer is null.
  Program& running() { return *run_; }
  // The "File Name/Path" of a row of the list.
  std::string NameAt(size_t row) const { return ui.list.At(row)->Text(COLUMN_NAME); }
  // Gives the word "none" when no row is selected, so that comparisons can go on without a null
  // check.
  std::string SelectedName() const {
    ListRecord* r = ui.list.Selected();
    return r ? r->Text(COLUMN_NAME) : "none";
  }
  // Selects the row of a file, as the operator would.
  void SelectFile(const std::string& name) {
    // Picks the first row of that name and returns; reaching the end of the loop means there is
    // none, which is recorded as a failure.
    for (size_t i = 0; i < ui.list.Count(); ++i)
      if (NameAt(i) == name) return ui.list.Pick(ui.list.At(i));
    ADD_FAILURE() << "no row for " << name;
  }

 private:
  std::unique_ptr<Program> run_;
};

TEST_F(MainWindowTest, StartsFromTheStoredConfigurationAndShowsTheOutbound) {
  StoreConfig();
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.frameTitle, "Vornak 1.0.0");
  EXPECT_EQ(ui.list.title, "Local Address: 2:250/7\nOutbound Zone: 2  Dir: " + dir.Path("out"));
  ASSERT_EQ(ui.list.columns.size(), 6u);
  EXPECT_STREQ(ui.list.columns[5].title, "File Name/Path");
  ASSERT_EQ(ui.list.Count(), 3u);
  // The busy flag of 250/7 is the first row; column 1 shows what kind of file it is.
  EXPECT_EQ(ui.list.Rows()[0][1], "NodeBusy");
  EXPECT_TRUE(ui.list.visible);
  EXPECT_TRUE(ui.placedSet);
  EXPECT_EQ(ui.placed.cx, 120);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.helpDestroyed);
}

TEST_F(MainWindowTest, TheExitRoutineSavesAMovedWindowOnly) {
  StoreConfig();
  // The whole file is kept for comparison, which also catches a rewrite that changes nothing but
  // the layout.
  std::string before = dir.Read("VNK.INI");
  // Equal to the stored position, so the exit routine has no reason to write.
  ui.framePosition = {0x8F, 40, 120, 0, 0};
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(dir.Read("VNK.INI"), before);

  // The third and second numbers are the width and height read back below: 80 columns and 24
  // lines.
  ui.framePosition = {0x8F, 24, 80, 0, 0};
  ui.QueueMain({test::CloseWindow()});  // closing the window ends the program like Exit
  EXPECT_EQ(Run(), 0);
  ConfigRecord stored = StoredRecord();
  EXPECT_EQ(stored.windowPos.cx, 80);
  EXPECT_EQ(stored.windowPos.cy, 24);
}

TEST_F(MainWindowTest, AFirstRunCancelledEndsWithOneAndLeavesNoProfile) {
  // Without a stored record the start opens the configuration, and button 2 cancels it. That ends
  // the run with 1, before any profile is written.
  ui.QueueDialog(1200, {Click(2)});
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(dir.Exists("VNK.INI"));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.list.Count(), 0u);
}

TEST_F(MainWindowTest, AFirstRunAsksForTheConfigurationThenScans) {
  ui.maxPosition = {0, 24, 80, 0, 0};
  // Fills in the address and the two directories, then presses OK. The scan that follows finds the
  // three files of the fixture.
  ui.QueueDialog(1200, {Type(1201, "2:250/7"), Type(1204, dir.Path("nodelist")),
                        Type(1205, dir.Path("out")), Click(1)});
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.list.Count(), 3u);
  ConfigRecord stored = StoredRecord();
  EXPECT_EQ(ConfigText(stored.outboundDir), dir.Path("out"));
  EXPECT_EQ(stored.windowPos.cx, 120);  // the terminal's size, saved at exit
}

TEST_F(MainWindowTest, CommandsReachTheirDialogsAndHelp) {
  StoreConfig();
  // One script for each dialog the commands below open. The zone dialog has no steps of its own.
  ui.QueueDialog(1100, {Click(1)});
  ui.QueueDialog(1800, {Click(2)});
  ui.QueueDialog(1200, {Click(2)});
  ui.QueueDialog(1400, {});
  ui.ExpectBox(4044);
  ui.QueueMain({Command(IDM_ABOUT), Command(IDM_FILE_FILTER), Command(IDM_CONFIG),
                Command(IDM_ZONE_CHANGE), Command(IDM_HELP_INDEX), Command(IDM_HELP_GENERAL),
                Command(IDM_HELP_CONTENTS), Command(IDM_HELP_USING), Command(IDM_HELP_KEYS),
                ListHelp(), MenuHelp(IDM_RESCAN), MenuHelp(IDM_HELP_CONTENTS), MenuHelp(0),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(ui.dialogs.size(), 4u);
  EXPECT_EQ(ui.dialogs[0].id, 1100);
  EXPECT_EQ(ui.dialogs[0].result, 1);
  EXPECT_EQ(ui.dialogs[1].id, 1800);
  EXPECT_EQ(ui.dialogs[1].owner, kClientWindow);
  EXPECT_EQ(ui.dialogs[2].id, 1200);
  EXPECT_EQ(ui.dialogs[3].id, 1400);
  EXPECT_EQ(ui.dialogs[3].owner, kContainerWindow);
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{4044});
  using P = std::pair<HelpRequest, int>;
  // Nine requests in the order queued: five from the help commands, one from the list and three
  // from menu items. General help, the list, the Contents item and an item id of 0 lead to panel
  // 2100, while Rescan has its own panel 2320.
  EXPECT_EQ(ui.helpShown, (std::vector<P>{{HelpRequest::kIndex, 0},
                                          {HelpRequest::kPanel, 2100},
                                          {HelpRequest::kContents, 0},
                                          {HelpRequest::kUsingHelp, 0},
                                          {HelpRequest::kKeys, 0},
                                          {HelpRequest::kPanel, 2100},
                                          {HelpRequest::kPanel, 2320},
                                          {HelpRequest::kPanel, 2100},
                                          {HelpRequest::kPanel, 2100}}));
}

TEST_F(MainWindowTest, RescanReadsTheDirectoryAgain) {
  StoreConfig();
  // The lambda runs after the first scan, so the file is new to the list and shows up through the
  // command alone: 3 rows become 4, and the second rescan makes them 5.
  ui.QueueMain({MainCall([&] { dir.Write("out/00FA0009.hut", "x"); }), Command(IDM_RESCAN),
                MainCall([&] { EXPECT_EQ(ui.list.Count(), 4u); }),
                MainCall([&] { dir.Write("out/00FA000A.hut", "x"); }), Command(IDM_RESCAN_NO_MENU),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.list.Count(), 5u);
}

TEST_F(MainWindowTest, EnterOnARowOpensThePopUpAndEveryCommandIsBoundAndEnabled) {
  StoreConfig();
  // Enter on empty space opens nothing, so the two events lead to a single pop-up.
  ui.QueueMain({EnterEmpty(), EnterRow(1), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.popups, std::vector<int>{101});
  for (int id : {IDM_ABOUT, IDM_CONFIG, IDM_EXIT, IDM_FILE_FILTER, IDM_RESCAN, IDM_ZONE_CHANGE,
                 IDM_HELP_INDEX, IDM_HELP_KEYS, IDM_READDRESS, IDM_CRASH, IDM_DIRECT, IDM_HOLD,
                 IDM_LEAVE, IDM_NORMAL, IDM_IMMEDIATE, IDM_ERASE, IDM_UNORPHAN, IDM_POLL,
                 IDM_CLEAN_NO_CONNECT, IDM_CLEAN_ALL, IDM_REQUEST, IDM_SEND, IDM_UPDATE_REQUEST, IDM_NODELIST,
                 IDM_COMPILE_NODELIST, IDM_CLEAN_TRUNC_ARCMAIL, IDM_CLEAN_OTHER, IDM_CLEAN_MISSING,
                 IDM_CLEAN_EMPTY_FIAT, IDM_CLEAN_UNUSED}) {
    EXPECT_EQ(ui.commandEnabled.count(id), 0u) << id;
    EXPECT_NE(FindCommand(id), nullptr) << id;
  }
}

TEST_F(MainWindowTest, APopUpActionWorksOnTheEntryOfItsRow) {
  StoreConfig();
  // Choices are taken in the order the pop-ups open: Hold goes to row 2, the .clo of 250/8, and
  // Crash to row 1, the packet of 250/7.
  ui.QueuePopupChoice(IDM_HOLD);
  ui.QueuePopupChoice(IDM_CRASH);
  ui.ExpectBox(MSG_NODE_BUSY);  // 250/7 has its busy flag
  ui.QueueMain({EnterRow(2), EnterRow(1), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  // Hold renamed .clo to .hlo; the refused Crash left the packet's name as it was.
  EXPECT_EQ(dir.List("out"),
            (std::vector<std::string>{"00FA0007.bsy", "00FA0007.out", "00FA0008.hlo"}));
  // The first 15 characters are the address, the separator and the type; the columns after them
  // are not pinned.
  EXPECT_EQ(ui.list.RowText(2).substr(0, 15), "250/8|FiAt Hold");
  EXPECT_EQ(ui.boxes.at(0).title, "Flavor Change Error");
}

TEST_F(MainWindowTest, CtrlClickMarksATitleSortsAndEnterInTheSummaryGoesBackToItsNode) {
  StoreConfig();
  std::vector<std::string> summary;
  // The first click on the size title sorts by size, the second turns the order round.
  ui.QueueMain({test::ControlClickRow(1), test::ColumnClick(COLUMN_SIZE),
                test::ColumnClick(COLUMN_SIZE), Command(IDM_QUEUE_SUMMARY),
                MainCall([&] {
                  // The summary has to be copied while it is on screen, since Enter on its row
                  // switches back to the list before Run() returns.
                  for (size_t i = 0; i < ui.list.Count(); ++i) summary.push_back(ui.list.RowText(i));
                }),
                ListHelp(), EnterRow(1), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  // 250/7 has one packet of 6 bytes, the length of "packet"; its busy flag shows as a word and is
  // not counted as a file.
  EXPECT_EQ(summary, (std::vector<std::string>{"250/7|1|6|0s||Normal 6  busy", "250/8|0|0|||"}));
  EXPECT_EQ(ui.helpShown.back().second, HP_QUEUE_SUMMARY);
  // Back in the list, sorted by size the other way round, at 250/8's row.
  EXPECT_EQ(NameAt(0), "00FA0007.out");
  EXPECT_EQ(SelectedName(), "00FA0008.clo");
  // The mark was set on row 1 before the sort and has moved with its file to row 0.
  EXPECT_TRUE(ui.list.At(0)->marked);
  EXPECT_EQ(ui.statusLine,
            "3 of 3 rows  |  1 marked, 6 bytes  |  Filter: none  |  Sort: size, reversed");
  // The next start shows the list in that order.
  ui.QueueMain({Command(IDM_EXIT)});
  // A second start on the same profile: the sort order was saved, the marks were not.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(NameAt(0), "00FA0007.out");
  EXPECT_EQ(ui.statusLine,
            "3 of 3 rows  |  0 marked, 0 bytes  |  Filter: none  |  Sort: size, reversed");
}

TEST_F(MainWindowTest, CompileNodelistRunsItsDialogAndLeavesTheListAsItIs) {
  StoreConfig();
  // Two entries, a zone line and a node line, which the summary counts as 2 nodes. The first line
  // carries no CRC, and the box says so.
  dir.Write("weekly.txt", ";A Tiny list without a CRC\r\nZone,2,Z,Brussels,Anna_Zed,1-1,300\r\n"
                          ",7,Board,Hamburg,John_Smith,1-2,9600\r\n");
  const std::string before = dir.Read("nodelist/NODEX.DAT");
  // The dialog offers the configured nodelist directory, so the script types just the source file.
  ui.QueueDialog(2300, {Call([&](Dialog& d) { EXPECT_EQ(d.GetText(2304, 256), dir.Path("nodelist")); }),
                        Type(2301, dir.Path("weekly.txt")), Click(1)});
  ui.ExpectBox(4085);
  int repaints = 0;
  std::vector<std::string> rows;
  ui.QueueMain({MainCall([&] {
                  repaints = ui.list.repaints;
                  for (size_t i = 0; i < ui.list.Count(); ++i) rows.push_back(ui.list.RowText(i));
                }),
                Command(IDM_COMPILE_NODELIST),
                MainCall([&] {
                  // An unchanged repaint count shows that the list was not even redrawn, which
                  // comparing the rows alone could not tell.
                  EXPECT_EQ(ui.list.repaints, repaints);
                  ASSERT_EQ(ui.list.Count(), rows.size());
                  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(ui.list.RowText(i), rows[i]);
                }),
                MenuHelp(IDM_COMPILE_NODELIST), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(ui.Runs(2300).size(), 1u);
  EXPECT_EQ(ui.Runs(2300)[0]->owner, kClientWindow);
  EXPECT_EQ(ui.Runs(2300)[0]->result, DID_OK);
  // The text after the CRC remark is left open by comparing the beginning.
  EXPECT_EQ(ui.boxes.at(0).text.rfind("Nodelist compiled\nCompiled weekly.txt into " +
                                          dir.Path("nodelist") +
                                          ": 2 nodes, 0 points, 0 down, 0 skipped; no CRC in the "
                                          "first line; ",
                                      0),
            0u)
      << ui.boxes.at(0).text;
  // The file of the fixture was really replaced, not merely reported as compiled.
  EXPECT_NE(dir.Read("nodelist/NODEX.DAT"), before);
  EXPECT_EQ(ui.helpShown, (std::vector<std::pair<HelpRequest, int>>{{HelpRequest::kPanel, 12090}}));
}

TEST_F(MainWindowTest, AnInvalidOutboundExtensionIsShownAndStartGoesOn) {
  StoreConfig();
  // Takes the stored record and changes the outbound alone, to a directory that exists but has an
  // extension that is refused.
  ConfigRecord r = StoredRecord();
  dir.MakeDir("out.xyz");
  SetConfigText(r.outboundDir, dir.Path("out.xyz"));
  ASSERT_TRUE(SaveConfig(profile, r));
  ui.ExpectBox(4023);
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  // The directory holds no file: shown as an empty list.
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{4023}));
  EXPECT_TRUE(ui.list.visible);
}

TEST_F(MainWindowTest, AFailedMainWindowSays4002) {
  StoreConfig();
  // The window cannot be made, so no events are queued: the run has to end by itself with 1 after
  // the one box.
  ui.failMainWindow = true;
  ui.ExpectBox(4002);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{4002});
}

TEST_F(MainWindowTest, TheWindowHasItsKeyHintsAndTheListsOwnKeys) {
  StoreConfig();
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  const std::vector<KeyHint>& main = ui.keyHints[KeyHintLine::kMainWindow];
  // The full hints with two spaces between them take 116 columns, which fits into 118 but not into
  // the 98 of the next check.
  EXPECT_EQ(FitKeyHints(main, 118),
            "F1 Help  F10 Menu  Enter Actions  / Search  Space Mark  F3 Queue  Alt+F Filter  "
            "Alt+Z Zone  Alt+L Rescan  Alt+X Exit");
  // The short labels with single spaces take 93 columns.
  EXPECT_EQ(FitKeyHints(main, 98),
            "F1 Help F10 Menu Enter Act / Find Spc Mark F3 Que Alt+F Filt Alt+Z Zone Alt+L Scan "
            "Alt+X Exit");
  EXPECT_EQ(FitKeyHints(ui.keyHints[KeyHintLine::kHelpViewer], 80),
            "Tab next link  Enter follow  Backspace back  Esc close");
  // Here the full line takes 54 columns and the short one 37, just inside 38.
  EXPECT_EQ(FitKeyHints(ui.keyHints[KeyHintLine::kHelpViewer], 38), "Tab link Enter go Bksp back Esc close");
  ASSERT_EQ(ui.accelerators.size(), 1u);
  std::vector<std::pair<char, int>> keys;
  for (size_t i = 0; i < ui.accelerators[0]->count; ++i)
    keys.emplace_back(ui.accelerators[0]->keys[i].key, ui.accelerators[0]->keys[i].command);
  // The key's number has a meaning only together with its kind: 7 with kFunction is F7, and the 0
  // bound to IDM_MARK is the Insert key. The order counts too, as the checks on keys[1] and
  // keys[4] rely on it.
  EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'/', IDM_SEARCH},
                                                      {7, IDM_SEARCH},
                                                      {'n', IDM_SEARCH_NEXT},
                                                      {' ', IDM_MARK},
                                                      {0, IDM_MARK},
                                                      {'+', IDM_MARK_MATCHING},
                                                      {'-', IDM_UNMARK_MATCHING},
                                                      {'*', IDM_INVERT_MARKS},
                                                      {'=', IDM_MARK_WITH_LINES},
                                                      {3, IDM_QUEUE_SUMMARY},
                                                      {6, IDM_SORT_MENU}}));
  EXPECT_EQ(ui.accelerators[0]->keys[1].kind, AcceleratorKind::kFunction);
  EXPECT_EQ(ui.accelerators[0]->keys[4].kind, AcceleratorKind::kInsert);
  EXPECT_EQ(ui.directoryWatch, nullptr);  // no watch given: the outbound is not followed
}

// ---- Searching the list ---------------------------------------------------------------

TEST_F(MainWindowTest, SearchMovesToTheNextRowHoldingTheTextAndNRepeats) {
  StoreConfig();
  dir.Write("out/00FA0008.flo", "/files/NEWS.ZIP\r\n");
  dir.Write("out/00FC0001.flo", "/files/news.txt\r\n");
  // Rows: 250/7 busy, packet; 250/8 clo, flo, its NEWS.ZIP; 252/1 flo, its news.txt.
  ui.QueueDialog(DLG_SEARCH, {Call([](Dialog& d) {
                                EXPECT_EQ(d.GetText(IDC_SEARCH_TEXT, 60), "");
                                EXPECT_EQ(d.FocusId(), IDC_SEARCH_TEXT);
                              }),
                              Type(IDC_SEARCH_TEXT, "News"), Click(DID_OK)});
  ui.QueueDialog(DLG_SEARCH, {Call([](Dialog& d) {
                                // The last text is offered, selected: typing replaces it.
                                EXPECT_EQ(d.GetText(IDC_SEARCH_TEXT, 60), "News");
                              }),
                              Type(IDC_SEARCH_TEXT, "2:252/1"), Click(DID_OK)});
  ui.QueueDialog(DLG_SEARCH, {Type(IDC_SEARCH_TEXT, "nothing"), Click(DID_OK)});
  ui.QueueDialog(DLG_SEARCH, {Click(DID_CANCEL)});
  ui.ExpectBox(MSG_SEARCH_NOT_FOUND);
  std::vector<std::string> found;
  // Runs as an event between the commands and notes the selected row after each of them.
  auto note = [&] { found.push_back(SelectedName()); };
  // "News" finds NEWS.ZIP, letter case aside; n goes on to news.txt, and a second n wraps round to
  // NEWS.ZIP. "2:252/1" then matches the address of 00FC0001.flo. The failed search and the
  // cancelled one leave the selection where it was.
  ui.QueueMain({Command(IDM_SEARCH), MainCall(note), Command(IDM_SEARCH_NEXT), MainCall(note),
                Command(IDM_SEARCH_NEXT), MainCall(note), Command(IDM_SEARCH), MainCall(note),
                Command(IDM_SEARCH), MainCall(note), Command(IDM_SEARCH), MainCall(note),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(found, (std::vector<std::string>{"/files/NEWS.ZIP", "/files/news.txt", "/files/NEWS.ZIP",
                                             "00FC0001.flo", "00FC0001.flo", "00FC0001.flo"}));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No row holds \"nothing\"");
  EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_INFORMATION);
  // The second dialog selected the offered text from 0 to 32767, which covers the whole field.
  EXPECT_TRUE(ui.Runs(DLG_SEARCH)[1]->LogHas("SelectText 2401 0 32767"));
  EXPECT_EQ(running().searchText, "nothing");  // Cancel kept it
}

TEST_F(MainWindowTest, NWithoutAnEarlierSearchAsksForTheText) {
  StoreConfig();
  ui.QueueDialog(DLG_SEARCH, {Type(IDC_SEARCH_TEXT, ".out"), Click(DID_OK)});
  // With no text from an earlier search, the repeat key opens the dialog and then searches for
  // what was typed.
  ui.QueueMain({Command(IDM_SEARCH_NEXT), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SelectedName(), "00FA0007.out");
}

TEST(ListSearch, ARowHoldsItsNamesItsLineAndItsNodesAddress) {
  OutboundEntry e;
  e.name = "00FA0008.CLO";
  e.address = {2, 250, 8, 0};
  // Matching is by substring: "0/8" lies within "250/8" and "2:2" at the start of "2:250/8". Name
  // and address are both looked at, letter case aside.
  for (const char* text : {"00fa0008", ".clo", ".CLO", "250/8", "2:250/8", "0/8", "2:2"})
    EXPECT_TRUE(RowHolds(e, text)) << text;
  // An empty text matches nothing, and "250/80" is longer than the address it would have to lie
  // in.
  for (const char* text : {"", "250/80", "1:250/8", "00FA0009"}) EXPECT_FALSE(RowHolds(e, text)) << text;
  OutboundEntry listed;
  listed.name = "NEWS.ZIP";
  listed.listedPath = "^/files/NEWS.ZIP";
  EXPECT_TRUE(RowHolds(listed, "^/files"));
  EXPECT_TRUE(RowHolds(listed, "news.zip"));
  // The address of this entry is left at its default, so the search must not treat it as a node
  // 0/0.
  EXPECT_FALSE(RowHolds(listed, "0/0"));  // a file of no node has no address
}

// ---- Rescans --------------------------------------------------------------------------

TEST_F(MainWindowTest, ARescanKeepsTheSelectedFileOrItsPlace) {
  StoreConfig();
  // Gives 250/8 a second file with two listed names. Its row comes after the .clo, which matters
  // when the .clo is removed below.
  dir.Write("out/00FA0008.flo", "/files/A.ZIP\r\n/files/B.ZIP\r\n");
  std::vector<std::string> selected;
  auto note = [&] { selected.push_back(SelectedName()); };
  ui.QueueMain({MainCall([&] { SelectFile("/files/B.ZIP"); }),
                // Files of another node come before it: the row moves, the selection with it.
                MainCall([&] { dir.Write("out/00FA0001.out", "x"); }), Command(IDM_RESCAN), MainCall(note),
                MainCall([&] { SelectFile("00FA0008.clo"); }),
                // The file goes: the row that took its place.
                MainCall([&] { std::remove(dir.Path("out/00FA0008.clo").c_str()); }), Command(IDM_RESCAN),
                MainCall(note),
                // A rescan for a node picks that node's first row instead.
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  // B.ZIP was found again by its name although a row was added above it. The .clo was gone, so the
  // selection stayed at its place, where the .flo had moved up.
  EXPECT_EQ(selected, (std::vector<std::string>{"/files/B.ZIP", "00FA0008.flo"}));
}

// ---- Following the outbound ------------------------------------------------------------

TEST_F(MainWindowTest, TheListFollowsTheOutboundAfterAQuietTime) {
  StoreConfig();
  test::ScriptedWatch watch;
  size_t rowsBefore = 0;
  ui.QueueMain({MainCall([&] {
                  EXPECT_EQ(ui.directoryWatch, &watch);
                  EXPECT_EQ(watch.watchedDirs, std::vector<std::string>{dir.Path("out")});
                  rowsBefore = ui.list.Count();
                  SelectFile("00FA0008.clo");
                  dir.Write("out/00FA0001.out", "x");
                  // Report() makes the change pending in the watch; the DirectoryChanged event
                  // after it is what makes the window look. Both are needed to start the timer.
                  watch.Report();
                }),
                DirectoryChanged(),
                MainCall([&] {
                  // Not yet: the quiet time runs first.
                  EXPECT_EQ(ui.timers, std::vector<int>{MainWindow::kFollowTimer});
                  EXPECT_EQ(ui.list.Count(), rowsBefore);
                }),
                RunTimers(),
                MainCall([&] {
                  // The new file comes before 250/8 and adds a row above the selection, which
                  // stays on the same file as after a manual rescan.
                  EXPECT_EQ(ui.list.Count(), rowsBefore + 1);
                  EXPECT_EQ(SelectedName(), "00FA0008.clo");
                  // A change that the watch does not report starts nothing.
                }),
                DirectoryChanged(),
                MainCall([&] { EXPECT_TRUE(ui.timers.empty()); }),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(&watch), 0);
  // One timer in the whole run: the second DirectoryChanged found nothing pending and started
  // none.
  EXPECT_EQ(ui.timersStarted,
            (std::vector<std::pair<int, int>>{{MainWindow::kFollowTimer, MainWindow::kQuietMilliseconds}}));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MainWindowTest, NoRescanOfItsOwnUnderADialogOrACommand) {
  StoreConfig();
  test::ScriptedWatch watch;
  size_t rowsBefore = 0;
  // The timer runs out while the About box is open (and so while its
  // command runs): the rescan waits for another quiet time.
  ui.QueueDialog(DLG_ABOUT, {Call([&](Dialog&) {
                               rowsBefore = ui.list.Count();
                               dir.Write("out/00FA0001.out", "x");
                               watch.Report();
                               ui.QueueMain({});
                             }),
                             Call([&](Dialog&) {
                               // Started by hand, so that the timer can fire at this very point of
                               // the dialog.
                               running().ui.StartTimer(MainWindow::kFollowTimer, 1);
                               ui.FireTimers();
                               EXPECT_EQ(ui.list.Count(), rowsBefore);
                               EXPECT_EQ(ui.timers, std::vector<int>{MainWindow::kFollowTimer});
                             }),
                             Click(DID_OK)});
  // Closing the dialog causes no rescan by itself. The rows change when the timer that was started
  // again runs out.
  ui.QueueMain({Command(IDM_ABOUT), MainCall([&] { EXPECT_EQ(ui.list.Count(), rowsBefore); }),
                RunTimers(), MainCall([&] { EXPECT_EQ(ui.list.Count(), rowsBefore + 1); }),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(&watch), 0);
}

TEST_F(MainWindowTest, ARescanTakesWhatTheWatchHadToReportAndAFollowShowsNoBox) {
  StoreConfig();
  test::ScriptedWatch watch;
  // A rescan by command also takes the pending report, so that the same change does not lead to a
  // second scan later.
  ui.QueueMain({MainCall([&] { watch.Report(); }), Command(IDM_RESCAN),
                // The scan saw that change: nothing is left to follow.
                MainCall([&] { EXPECT_FALSE(watch.pending()); }), DirectoryChanged(),
                MainCall([&] { EXPECT_TRUE(ui.timers.empty()); }),
                // Everything goes: the list is shown empty, without 4013.
                MainCall([&] {
                  // Emptying the outbound checks the other end: a scan that was not asked for must
                  // not interrupt the operator with a box.
                  for (const char* f : {"out/00FA0007.bsy", "out/00FA0007.out", "out/00FA0008.clo"})
                    std::remove(dir.Path(f).c_str());
                  watch.Report();
                }),
                DirectoryChanged(), RunTimers(), MainCall([&] { EXPECT_EQ(ui.list.Count(), 0u); }),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(&watch), 0);
  EXPECT_TRUE(ui.boxes.empty());
}

// The real program scans while its terminal starts, on a second thread over
// the real disk: the list and the boxes are those of a scan after the
// window is made, and the watch is set before the directory is read.
TEST_F(MainWindowTest, TheFirstScanMadeWhileTheWindowIsMadeShowsTheSame) {
  StoreConfig();
  struct Case {
    bool emptyOutbound;
    size_t rows;
  } cases[] = {{false, 3}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptyOutbound ? "empty outbound" : "three files");
    if (c.emptyOutbound) {
      // The second case starts from what the first left behind and removes the three files itself.
      for (const char* f : {"out/00FA0007.bsy", "out/00FA0007.out", "out/00FA0008.clo"})
        std::remove(dir.Path(f).c_str());
    }
    // The user interface is shared by both passes, so boxes from the first would count in the
    // second.
    ui.boxes.clear();
    PosixFileSystem disk;
    IniProfileStore diskProfile{disk, "VNK.INI"};
    test::ScriptedWatch watch;
    // Declared after the disk, profile and watch whose addresses it receives, so that it is
    // destroyed before them.
    Program program(PlatformServices{&disk, &ui, &diskProfile, &clock, &watch});
    // Looks at the watch from the event loop, after the first scan was taken over: nothing may be
    // pending then.
    ui.QueueMain({MainCall([&] { EXPECT_FALSE(watch.pending()); }), Command(IDM_EXIT)});
    EXPECT_EQ(RunProgram(program, {.scanWhileStarting = true}), 0);
    EXPECT_EQ(ui.list.Count(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(ui.list.Rows()[0][1], "NodeBusy");
    }
    // An empty outbound is an empty list, without a box.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(ui.list.visible);
    EXPECT_EQ(watch.watchedDirs, std::vector<std::string>{dir.Path("out")});
    ui.list.RemoveAll();  // the rows go with this program
  }
}

// A merge a killed run left half done (the source out of the mailer's
// sight, the target not yet written) is undone at the next start, before
// the first scan, whether that scan runs while the window is made or after.
TEST_F(MainWindowTest, AMergeAKilledRunLeftIsUndoneAtTheNextStart) {
  StoreConfig();
  // The child ends at once and is waited for, which yields a process id that no longer belongs to
  // a running process. _exit() keeps the child from running the exit handlers it inherited.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "scanned while the window is made" : "scanned after");
    // The flag holds the id of the ended process, and the journal below records the same bytes for
    // it.
    const std::string flagBytes = std::to_string(gone) + "\n";
    dir.Write("out/00fa0008.bsy", flagBytes);  // the killed run's
    // The source packet under its hidden name, as the merge would have left it.
    dir.Write("out/.vornak-hidden.00FA0008.out", "source");
    ChangeRecord record;
    record.kind = ChangeKind::kMerge;
    record.process = gone;
    record.flags = {{dir.Path("out/00fa0008.bsy"), flagBytes}};
    record.source = dir.Path("out/00FA0008.out");
    record.hidden = dir.Path("out/.vornak-hidden.00FA0008.out");
    record.target = dir.Path("out/00FA0007.out");
    // 00FA0007.out holds the 6 bytes of "packet", so it does not match the recorded 99 and the
    // merge counts as not finished.
    record.size = 99;  // the target was never written
    record.hash = 1;
    dir.Write("out/.vornak-journal", EncodeChangeRecord(record));
    ui.boxes.clear();
    ui.ExpectBox(MSG_CHANGE_UNDONE);
    PosixFileSystem disk;
    IniProfileStore diskProfile{disk, "VNK.INI"};
    Program program(PlatformServices{&disk, &ui, &diskProfile, &clock});
    ui.QueueMain({Command(IDM_EXIT)});
    EXPECT_EQ(RunProgram(program, {.scanWhileStarting = early}), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Unfinished Change");
    EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_INFORMATION);
    EXPECT_EQ(dir.Read("out/00FA0008.out"), "source");
    // The target keeps its own content, with nothing of the source added.
    EXPECT_EQ(dir.Read("out/00FA0007.out"), "packet");
    for (const char* left : {"out/.vornak-journal", "out/.vornak-hidden.00FA0008.out",
                             "out/00fa0008.bsy"})
      EXPECT_FALSE(dir.Exists(left)) << left;
    bool shown = false;
    // The restored packet is in the first list, so the undo came before the scan. It would be
    // missing if the directory had been read earlier.
    for (size_t i = 0; i < ui.list.Count(); ++i) shown |= NameAt(i) == "00FA0008.out";
    EXPECT_TRUE(shown);
    ui.list.RemoveAll();  // the rows go with this program
    // The next pass writes the hidden source again and must not find the restored file beside it.
    std::remove(dir.Path("out/00FA0008.out").c_str());
  }
}

// A rewrite killed before its rename leaves a hidden temporary behind: the
// next start takes those of the outbound, its point directories and the
// nodelist directory once they are old, whether the first scan runs beside
// the start or after it.
TEST_F(MainWindowTest, AtStartTheTemporariesOfKilledRewritesGo) {
  StoreConfig();
  // Writes a file and sets its times to the given number of seconds before the test clock, not the
  // system's, because the program is handed that clock.
  auto left = [&](const std::string& name, time_t age) {
    dir.Write(name, "half");
    const time_t when = clock.now - age;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(dir.Path(name).c_str(), t), 0);
  };
  for (bool beside : {true, false}) {
    SCOPED_TRACE(beside ? "scan beside the start" : "scan after it");
    // Three old temporaries, one in each kind of directory that is cleared: the outbound, a point
    // directory and the nodelist directory. At 3600 seconds they count as old, while the one of 10
    // seconds does not.
    left("out/.vnk-00FA0008.clo-Ab12Cd", 3600);
    left("out/00fa0008.pnt/.vnk-00000001.flo-Ef34Gh", 3600);
    left("nodelist/.vnk-NODEX.NDX-Ij56Kl", 3600);
    left("out/.vnk-00FA0007.out-Mn78Op", 10);  // being written
    // Old and hidden, but without the ".vnk-" beginning, so it is not the program's to remove.
    left("out/.hidden", 3600);
    PosixFileSystem disk;
    IniProfileStore diskProfile{disk, "VNK.INI"};
    Program program(PlatformServices{&disk, &ui, &diskProfile, &clock});
    ui.QueueMain({Command(IDM_EXIT)});
    EXPECT_EQ(RunProgram(program, {.scanWhileStarting = beside}), 0);
    EXPECT_FALSE(dir.Exists("out/.vnk-00FA0008.clo-Ab12Cd"));
    EXPECT_FALSE(dir.Exists("out/00fa0008.pnt/.vnk-00000001.flo-Ef34Gh"));
    EXPECT_FALSE(dir.Exists("nodelist/.vnk-NODEX.NDX-Ij56Kl"));
    EXPECT_TRUE(dir.Exists("out/.vnk-00FA0007.out-Mn78Op"));
    EXPECT_TRUE(dir.Exists("out/.hidden"));
    ui.list.RemoveAll();  // the rows go with this program
  }
}

// The directory is read only once the watch is on: a file written as the
// watch is set (a mailer at work) is in the first list, so that nothing
// written after the read goes unreported.
TEST_F(MainWindowTest, TheFirstScanReadsTheOutboundOnlyOnceTheWatchIsOn) {
  StoreConfig();
  // Creates a file before the base class records the watch. A scan that did not wait would most
  // likely miss it, as the delay gives the other thread time to run ahead.
  struct WritingWatch : test::ScriptedWatch {
    bool Watch(const std::string& d) override {
      // Setting a watch on a large directory takes a while.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::FILE* f = std::fopen((d + "/00FA0009.out").c_str(), "wb");
      if (f != nullptr) std::fclose(f);
      return test::ScriptedWatch::Watch(d);
    }
  } watch;
  PosixFileSystem disk;
  IniProfileStore diskProfile{disk, "VNK.INI"};
  Program program(PlatformServices{&disk, &ui, &diskProfile, &clock, &watch});
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(RunProgram(program, {.scanWhileStarting = true}), 0);
  // The three files of the fixture and the one written while the watch was being set.
  ASSERT_EQ(ui.list.Count(), 4u);
  bool written = false;
  for (size_t i = 0; i < ui.list.Count(); ++i) written |= ui.list.Rows()[i][5] == "00FA0009.out";
  EXPECT_TRUE(written);
  EXPECT_TRUE(ui.boxes.empty());
  ui.list.RemoveAll();  // the rows go with this program
}


// ---- Networks --------------------------------------------------------------------

// A VNK.INI of one network, as the program wrote it before it knew of
// networks, is read and written byte for byte as before when nothing
// changed: no networks entry appears beside the record.
TEST_F(MainWindowTest, AnOldProfileLoadsAndSavesByteForByte) {
  StoreConfig();
  // The comment line and the foreign section show whether a save would keep what the program did
  // not write.
  dir.Write("VNK.INI", "; kept by an older Vornak\n" + dir.Read("VNK.INI") + "[OTHER]\nX=00\n");
  const std::string before = dir.Read("VNK.INI");
  ui.framePosition = {0x8F, 40, 120, 0, 0};
  // OK without an edit: accepting the same values must leave the file as it was.
  ui.QueueDialog(DLG_CONFIG, {Click(DID_OK)});
  ui.QueueDialog(DLG_ZONE, {});
  ui.ExpectBox(MSG_ONLY_ONE_OUTBOUND);
  ui.QueueMain({Command(IDM_CONFIG), Command(IDM_ZONE_CHANGE), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.list.title, "Local Address: 2:250/7\nOutbound Zone: 2  Dir: " + dir.Path("out"));
  // Covers the configuration, the zone dialog and the exit, none of which changed a value.
  EXPECT_EQ(dir.Read("VNK.INI"), before);

  // A zone chosen changes the record alone.
  dir.MakeDir("out.003");
  // Index 1 is the second outbound, the out.003 made just above.
  ui.QueueDialog(DLG_ZONE, {Select(IDC_ZONE_LIST, {1}), Click(DID_OK)});
  ui.QueueMain({Command(IDM_ZONE_CHANGE), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ConfigText(StoredRecord().outboundDir), dir.Path("out.003"));
  // Choosing a zone changes the record, but a profile of one network still gets no networks entry.
  EXPECT_EQ(dir.Read("VNK.INI").find("VNK_NETWORKS"), std::string::npos);
}

// The network shown last is the one the next start shows, read early or
// after the window is made.
TEST_F(MainWindowTest, TheNetworkShownLastIsShownAtTheNextStart) {
  StoreConfig();
  // 0001 is net 1 and 0064 is hex for 100, so the file belongs to 1/100. The name holds no zone;
  // the 21 expected below comes from the network.
  dir.Write("fsx/00010064.cut", "");
  NetworkSet set;
  set.networks[0].name = "fidonet";
  Network fsx;
  fsx.name = "fsxnet";
  fsx.addresses = {{21, 1, 7, 0}};
  fsx.outboundDir = dir.Path("fsx");
  fsx.defaultZone = 21;
  set.networks.push_back(fsx);
  // Counts from 0, so this is fsxnet, the network added second.
  set.current = 1;
  ConfigRecord record = StoredRecord();
  // Joins the stored record with the set, in which the first network has just a name so far. The
  // record must therefore be stored before this.
  set.networks = NetworksOf(record, set);
  ASSERT_TRUE(SaveNetworks(profile, set));
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "read while the window is made" : "read after");
    PosixFileSystem disk;
    IniProfileStore diskProfile{disk, "VNK.INI"};
    Program program(PlatformServices{&disk, &ui, &diskProfile, &clock});
    ui.QueueMain({Command(IDM_EXIT)});
    EXPECT_EQ(RunProgram(program, {.scanWhileStarting = early}), 0);
    EXPECT_EQ(ui.frameTitle, "Vornak 1.0.0 - fsxnet 21");
    EXPECT_EQ(ui.list.title, "Local Address: 21:1/7@fsxnet\nOutbound Zone: fsxnet 21  Dir: " +
                                 dir.Path("fsx"));
    ASSERT_EQ(ui.list.Count(), 1u);
    EXPECT_EQ(ui.list.Rows()[0][COLUMN_ADDRESS], "1/100");
    EXPECT_EQ(program.outboundList.front()->address, (NetAddress{21, 1, 100, 0}));
    ui.list.RemoveAll();
  }
}

// Networks VNK.INI holds but cannot be read are told of at start, with the
// file and why; the first network is shown, and nothing writes over them.
TEST_F(MainWindowTest, ABrokenNetworksEntryIsToldAtStartAndLeftAsItIs) {
  StoreConfig();
  ASSERT_TRUE(
      profile.Write("VNK", "VNK_NETWORKS", "vornak networks 1\ncurrent fsxnet\nnetwork x\n"));
  dir.MakeDir("out.003");
  // Everything from the entry's name to the end of the file. The check at the end takes the same
  // tail, so it also notices something appended after the entry.
  const std::string networks = dir.Read("VNK.INI").substr(dir.Read("VNK.INI").find("VNK_NETWORKS"));
  // Together with the zone chosen below this forces the record to be saved, which is when the
  // broken entry could be lost.
  ui.framePosition = {0x8F, 24, 80, 0, 0};  // moved: the exit saves the record
  ui.ExpectBox(MSG_NETWORKS_UNREADABLE);
  ui.QueueDialog(DLG_ZONE, {Select(IDC_ZONE_LIST, {1}), Click(DID_OK)});
  ui.QueueMain({Command(IDM_ZONE_CHANGE), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(ui.BoxIds(), std::vector<int>{MSG_NETWORKS_UNREADABLE});
  EXPECT_NE(ui.boxes[0].text.find(dir.Path("VNK.INI")), std::string::npos) << ui.boxes[0].text;
  EXPECT_NE(ui.boxes[0].text.find("line 2: names no network: \"fsxnet\""), std::string::npos)
      << ui.boxes[0].text;
  // The record beside the entry is still saved: the new outbound and the new width are both there.
  EXPECT_EQ(ConfigText(StoredRecord().outboundDir), dir.Path("out.003"));
  EXPECT_EQ(StoredRecord().windowPos.cx, 80);
  const std::string ini = dir.Read("VNK.INI");
  EXPECT_EQ(ini.substr(ini.find("VNK_NETWORKS")), networks);
}


// Networks written before there was a record (vornak --import-binkd on a
// new system): the first run's configuration starts from the first of them.
TEST_F(MainWindowTest, AFirstRunStartsFromTheFirstNetworkOfTheEntry) {
  // Writes the networks alone. With no record the start still counts as a first run and opens the
  // configuration.
  NetworkSet set;
  set.networks[0].name = "fidonet";
  set.networks[0].addresses = {{2, 250, 7, 0}, {2, 250, 7, 1}};
  set.networks[0].outboundDir = dir.Path("out");
  set.networks[0].defaultZone = 2;
  ASSERT_TRUE(SaveNetworks(profile, set));
  ui.QueueDialog(DLG_CONFIG, {Call([&](Dialog& d) {
                                // The first address of the first network is offered; its point
                                // address is not.
                                EXPECT_EQ(d.GetText(IDC_CFG_ADDRESS, 20), "2:250/7");
                                EXPECT_EQ(d.GetText(IDC_CFG_OUTBOUND_DIR, 256), dir.Path("out"));
                                // The entry names no nodelist directory, so the field starts empty
                                // and the script fills it in.
                                EXPECT_EQ(d.GetText(IDC_CFG_NODELIST_DIR, 256), "");
                              }),
                              Type(IDC_CFG_NODELIST_DIR, dir.Path("nodelist")), Click(DID_OK)});
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  // A named network shows in the title, as "@fidonet" after the address and as "fidonet 2" for the
  // zone.
  EXPECT_EQ(ui.list.title,
            "Local Address: 2:250/7@fidonet\nOutbound Zone: fidonet 2  Dir: " + dir.Path("out"));
  EXPECT_EQ(ui.list.Count(), 3u);
  EXPECT_EQ(StoredRecord().ownAddress, (NetAddress{2, 250, 7, 0}));
}

}  // namespace
}  // namespace vnk
