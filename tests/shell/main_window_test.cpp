#include "shell/main_window.h"

#include <gtest/gtest.h>

#include "nodelist/nodelist_writer.h"
#include "core/address.h"
#include "outbound/list_display.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"
#include "core/help.h"
#include "shell/startup.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Command;
using test::EnterEmpty;
using test::EnterRow;
using test::ListHelp;
using test::MainCall;
using test::MenuHelp;
using test::Type;

class MainWindowTest : public test::PlatformTest {
 protected:
  MainWindowTest() {
    dir.MakeDir("nodelist");
    std::vector<test::NodelistEntry> nodes = {test::Node(2, 250, 7, "John Smith")};
    EXPECT_TRUE(test::WriteNodelist(dir.Path("nodelist"), nodes));
    dir.Write("out/00FA0007.bsy", "");
    dir.Write("out/00FA0007.out", "packet");
    dir.Write("out/00FA0008.clo", "");
    dir.Write("VNK.HLP", ".panel 2100 The outbound list\ntext\n");
  }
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
  int Run() {
    ui.list.RemoveAll();
    run_ = std::make_unique<Program>(PlatformServices{&fs, &ui, &profile, &clock});
    return RunProgram(*run_);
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
  EXPECT_EQ(ui.list.Rows()[0][1], "NodeBusy");
  EXPECT_TRUE(ui.list.visible);
  EXPECT_TRUE(ui.placedSet);
  EXPECT_EQ(ui.placed.cx, 120);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.helpDestroyed);
}

TEST_F(MainWindowTest, TheExitRoutineSavesAMovedWindowOnly) {
  StoreConfig();
  std::string before = dir.Read("VNK.INI");
  ui.framePosition = {0x8F, 40, 120, 0, 0};
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(dir.Read("VNK.INI"), before);

  ui.framePosition = {0x8F, 24, 80, 0, 0};
  ui.QueueMain({test::CloseWindow()});  // closing the window ends the program like Exit
  EXPECT_EQ(Run(), 0);
  ConfigRecord stored = StoredRecord();
  EXPECT_EQ(stored.windowPos.cx, 80);
  EXPECT_EQ(stored.windowPos.cy, 24);
}

TEST_F(MainWindowTest, AFirstRunCancelledEndsWithOneAndLeavesNoProfile) {
  ui.QueueDialog(1200, {Click(2)});
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(dir.Exists("VNK.INI"));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.list.Count(), 0u);
}

TEST_F(MainWindowTest, AFirstRunAsksForTheConfigurationThenScans) {
  ui.maxPosition = {0, 24, 80, 0, 0};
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
  ui.QueueMain({MainCall([&] { dir.Write("out/00FA0009.hut", "x"); }), Command(IDM_RESCAN),
                MainCall([&] { EXPECT_EQ(ui.list.Count(), 4u); }),
                MainCall([&] { dir.Write("out/00FA000A.hut", "x"); }), Command(IDM_RESCAN_NO_MENU),
                Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.list.Count(), 5u);
}

TEST_F(MainWindowTest, EnterOnARowOpensThePopUpAndCommandsToComeAreDisabled) {
  StoreConfig();
  ui.QueueMain({EnterEmpty(), EnterRow(1), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.popups, std::vector<int>{101});
  for (int id : {IDM_NODELIST, IDM_CLEAN_NO_CONNECT, IDM_CLEAN_ALL, IDM_REQUEST, IDM_SEND,
                 IDM_UPDATE_REQUEST}) {
    ASSERT_EQ(ui.commandEnabled.count(id), 1u) << id;
    EXPECT_FALSE(ui.commandEnabled[id]) << id;
    EXPECT_EQ(MainWindow::HandlerFor(id), nullptr) << id;
  }
  for (int id : {IDM_ABOUT, IDM_CONFIG, IDM_EXIT, IDM_FILE_FILTER, IDM_RESCAN, IDM_ZONE_CHANGE,
                 IDM_HELP_INDEX, IDM_HELP_KEYS, IDM_READDRESS, IDM_CRASH, IDM_DIRECT, IDM_HOLD,
                 IDM_LEAVE, IDM_NORMAL, IDM_ERASE, IDM_UNORPHAN, IDM_POLL}) {
    EXPECT_EQ(ui.commandEnabled.count(id), 0u) << id;
    EXPECT_NE(MainWindow::HandlerFor(id), nullptr) << id;
  }
}

TEST_F(MainWindowTest, APopUpActionWorksOnTheEntryOfItsRow) {
  StoreConfig();
  ui.QueuePopupChoice(IDM_HOLD);
  ui.QueuePopupChoice(IDM_CRASH);
  ui.ExpectBox(MSG_NODE_BUSY);  // 250/7 has its busy flag
  ui.QueueMain({EnterRow(2), EnterRow(1), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(dir.List("out"),
            (std::vector<std::string>{"00FA0007.bsy", "00FA0007.out", "00FA0008.hlo"}));
  EXPECT_EQ(ui.list.RowText(2).substr(0, 15), "250/8|FiAt Hold");
  EXPECT_EQ(ui.boxes.at(0).title, "Flavor Change Error");
}

TEST_F(MainWindowTest, CompileNodelistRunsItsDialogAndLeavesTheListAsItIs) {
  StoreConfig();
  dir.Write("weekly.txt", ";A Tiny list without a CRC\r\nZone,2,Z,Brussels,Anna_Zed,1-1,300\r\n"
                          ",7,Board,Hamburg,John_Smith,1-2,9600\r\n");
  const std::string before = dir.Read("nodelist/NODEX.DAT");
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
                  EXPECT_EQ(ui.list.repaints, repaints);
                  ASSERT_EQ(ui.list.Count(), rows.size());
                  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(ui.list.RowText(i), rows[i]);
                }),
                MenuHelp(IDM_COMPILE_NODELIST), Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(ui.Runs(2300).size(), 1u);
  EXPECT_EQ(ui.Runs(2300)[0]->owner, kClientWindow);
  EXPECT_EQ(ui.Runs(2300)[0]->result, DID_OK);
  EXPECT_EQ(ui.boxes.at(0).text.rfind("Nodelist compiled\nCompiled weekly.txt into " +
                                          dir.Path("nodelist") +
                                          ": 2 nodes, 0 points, 0 down, 0 skipped; no CRC in the "
                                          "first line; ",
                                      0),
            0u)
      << ui.boxes.at(0).text;
  EXPECT_NE(dir.Read("nodelist/NODEX.DAT"), before);
  EXPECT_EQ(ui.helpShown, (std::vector<std::pair<HelpRequest, int>>{{HelpRequest::kPanel, 12090}}));
}

TEST_F(MainWindowTest, AnInvalidOutboundExtensionIsShownAndStartGoesOn) {
  StoreConfig();
  ConfigRecord r = StoredRecord();
  dir.MakeDir("out.xyz");
  SetConfigText(r.outboundDir, dir.Path("out.xyz"));
  ASSERT_TRUE(SaveConfig(profile, r));
  ui.ExpectBox(4023);
  ui.ExpectBox(4013);
  ui.QueueMain({Command(IDM_EXIT)});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{4023, 4013}));
}

TEST_F(MainWindowTest, AFailedMainWindowSays4002) {
  StoreConfig();
  ui.failMainWindow = true;
  ui.ExpectBox(4002);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{4002});
}

}  // namespace
}  // namespace vnk
