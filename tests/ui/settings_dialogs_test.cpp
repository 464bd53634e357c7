/*
 * Drives the configuration, filter and zone dialogs with scripted typing and clicks, and checks
 * what each leaves in the program's record, in VNK.INI, in the message boxes and in the list. A
 * test queues the dialog steps and the expected boxes first, because the dialog runs to its end
 * inside Config(), Filter() or Zone(). Those helpers keep the dialog's reaction for the test to
 * compare and then carry it out, which is when the list is retitled, refilled or rescanned. What
 * is on disk is compared as raw text to show that nothing changed, or as a loaded record to show
 * what was saved.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "nodelist/nodelist_writer.h"
#include "core/address.h"
#include "operations/change_journal.h"
#include "program/list_display.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/reaction.h"
#include "resources/vnk_rc.h"
#include "ui/config_dialog.h"
#include "core/config_record.h"
#include "ui/filter_dialog.h"
#include "ui/zone_dialog.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Enter;
using test::Escape;
using test::Select;
using test::Type;

// Google Test builds a new fixture object for each test, so a setting changed in program.config by
// one test does not reach the next.
class SettingsDialogTest : public test::PlatformTest {
 protected:
  // Both nodes go into the nodelist so that an OK with 2:250/7 raises no question about an
  // unlisted address. The check is an EXPECT because a fatal ASSERT cannot be used in a
  // constructor.
  SettingsDialogTest() {
    dir.MakeDir("nodelist");
    dir.MakeDir("out");
    std::vector<test::NodelistEntry> nodes = {test::Node(2, 250, 7, "John Smith"),
                                              test::Node(2, 250, 8, "Mary Jones")};
    EXPECT_TRUE(test::WriteNodelist(dir.Path("nodelist"), nodes));
  }
  // A stored configuration, as a program that ran before left it.
  void StoreConfig() {
    config.ownAddress = {2, 250, 7, 0};
    // With the whole mask set, the six boxes of the filter dialog start checked, so one click on a
    // box is a change that hides a type.
    config.fileFilter = FILTERABLE_TYPES;
    SetConfigText(config.sysopName, "John Smith");
    SetConfigText(config.bbsName, "The Board");
    SetConfigText(config.nodelistDir, dir.Path("nodelist"));
    SetConfigText(config.outboundDir, dir.Path("out"));
    // A failed ASSERT returns from this helper only; the calling test runs on with nothing stored.
    ASSERT_TRUE(SaveConfig(profile, config));
    // Set by hand, as no dialog has run yet to derive it. Tests that switch the outbound then see
    // it move from 2 to 3 or 26.
    program.currentZone = 2;
  }
  // The raw text of the profile. Equal text before and after shows that no setting changed on
  // disk, though a rewrite of the same bytes would not show.
  std::string Stored() const { return dir.Read("VNK.INI"); }
  // Reads the profile into a record of its own, so a value that exists only in program.config
  // cannot pass for a saved one.
  ConfigRecord StoredRecord() {
    ConfigRecord stored;
    EXPECT_TRUE(LoadConfig(profile, &stored));
    return stored;
  }
  // The main window exists: its list has columns and a title.
  void MainWindowUp() {
    InitListColumns(ui.List());
    SetListTitle(ui.List(), program);
    // Tests that look at rows or at the title need this flag. While it is false, as in the
    // first-run test, an accepted configuration gives Reaction::None() and leaves the list empty.
    program.listCreated = true;
  }
  // Each dialog as the main window runs it: its reaction is carried out.
  int Config() {
    // Starts as neither 1 (an accepted OK) nor 2 (Cancel or Escape), so a dialog that set no
    // result fails either expectation.
    int result = 0;
    // Kept in the fixture before it is carried out, so that a test can check both the reaction
    // asked for and its effect on the list.
    reaction = RunConfigDialog(program, kClientWindow, &result);
    CarryOut(program, reaction);
    return result;
  }
  // Gives no result back, unlike Config(); tests read ui.dialogs.back().result to tell OK from
  // Cancel.
  void Filter() {
    reaction = RunFilterDialog(program, kClientWindow);
    CarryOut(program, reaction);
  }
  // Runs on the container window, where the other two dialogs use the client window. The result is
  // again read from ui.dialogs.
  void Zone() {
    reaction = RunZoneDialog(program, kContainerWindow);
    CarryOut(program, reaction);
  }

  // A reference, not a copy: what a dialog commits shows here at once, and what a test assigns
  // here changes the program's own record.
  ConfigRecord& config = program.config;
  Reaction reaction;
};

// ---- Configuration ------------------------------------------------------------

TEST_F(SettingsDialogTest, FirstRunOpensEmptyOnTheAddressAndSavesWithoutRescanning) {
  // Stands in for StoreConfig(): the record is emptied and given its defaults, and no profile has
  // been saved when the dialog opens.
  ResetConfig(&config);
  SetFirstRunDefaults(&config, 120, 40);
  // The steps run in order, so the first one sees the fields before anything is typed. 1202 stays
  // empty throughout, and OK accepts that.
  ui.QueueDialog(1200, {Call([](Dialog& d) {
                          EXPECT_EQ(d.FocusId(), 1201);
                          for (int id : {1201, 1202, 1203, 1204, 1205}) EXPECT_EQ(d.GetText(id, 256), "");
                          EXPECT_FALSE(d.GetCheck(1207));
                        }),
                        Type(1201, "2:250/7"), Type(1203, "John Smith"),
                        Type(1204, dir.Path("nodelist")), Type(1205, dir.Path("out") + "/"),
                        Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(reaction, Reaction::None());  // no list yet: start-up scans afterwards
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(config.ownAddress, (NetAddress{2, 250, 7, 0}));
  EXPECT_EQ(ConfigText(config.outboundDir), dir.Path("out"));  // stored without its "/"
  EXPECT_EQ(program.currentZone, 2);

  ConfigRecord stored = StoredRecord();
  EXPECT_EQ(ConfigText(stored.sysopName), "John Smith");
  EXPECT_EQ(stored.fileFilter, FILTERABLE_TYPES);
  EXPECT_EQ(stored.windowPos.cx, 614);
  EXPECT_EQ(ui.list.records.size(), 0u);  // no list yet, no scan
  // The log's first entry shows that the check box is cleared explicitly, before any other logged
  // step of the dialog.
  EXPECT_EQ(ui.Runs(1200)[0]->log.front(), "SetCheck 1207 0");
}

// Each case spoils one field of an otherwise valid configuration. OK must then show that field's
// message, leave the dialog open with the focus there, and write nothing.
TEST_F(SettingsDialogTest, EachFailureKeepsTheDialogOpenOnItsField) {
  StoreConfig();
  // The directory has to exist, or the case would end in 4012 for a missing one. What is left to
  // refuse is its extension: "xyz" is no hexadecimal zone number, so 4023 is expected.
  dir.MakeDir("bad.xyz");
  std::string before = Stored();
  struct Case {
    int field;
    std::string text;
    int message;
    int focus;
  } cases[] = {
      {1201, "250-7", 4010, 1201},
      {1204, dir.Path("missing"), 4011, 1204},
      {1204, "", 4011, 1204},
      {1205, dir.Path("missing"), 4012, 1205},
      {1205, dir.Path("bad.xyz"), 4023, 1205},
  };
  for (const Case& c : cases) {
    // Boxes pile up across rounds; without this, boxes[0] would still be the one of the first
    // case.
    ui.boxes.clear();
    ui.ExpectBox(c.message);
    // The refused OK leaves the dialog running, so the script needs the final Click(2) to end it.
    // That click is also why Config() gives 2 here.
    ui.QueueDialog(1200, {Type(c.field, c.text), Click(1),
                          Call([&](Dialog& d) { EXPECT_EQ(d.FocusId(), c.focus) << c.text; }),
                          Click(2)});
    EXPECT_EQ(Config(), 2) << c.text;
    // Fatal, because the next two lines index boxes[0].
    ASSERT_EQ(ui.BoxIds(), std::vector<int>{c.message}) << c.text;
    EXPECT_EQ(ui.boxes[0].title, "YO! Vornak sez...");
    EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_ERROR);
    EXPECT_EQ(Stored(), before) << c.text;
  }
}

// After how many minutes a busy flag is stale: shown, checked, and kept in
// the profile only once the operator changes it.
TEST_F(SettingsDialogTest, TheStaleFlagMinutesAreShownCheckedAndKeptOnceChanged) {
  StoreConfig();
  const std::string before = Stored();
  // 60 is shown although StoreConfig() sets no minutes, so it is the default. Pressing OK on it
  // must not put it into the profile.
  ui.QueueDialog(1200, {Call([](Dialog& d) { EXPECT_EQ(d.GetText(2801, 7), "60"); }), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(Stored(), before);  // nothing changed: not written

  // Letters, an empty field, a negative number and a number broken by a blank. The blank in "6 0"
  // must not be skipped to read 60, which would pass unnoticed as the value already held.
  for (const char* refused : {"abc", "", "-5", "6 0"}) {
    ui.boxes.clear();
    ui.ExpectBox(MSG_STALE_MINUTES_INVALID);
    ui.QueueDialog(1200, {Type(2801, refused), Click(1),
                          Call([&](Dialog& d) { EXPECT_EQ(d.FocusId(), 2801) << refused; }),
                          Click(2)});
    EXPECT_EQ(Config(), 2) << refused;
    EXPECT_EQ(ui.boxes.at(0).style, MB_OK | MB_ERROR);
    EXPECT_EQ(program.staleFlagMinutes, 60u);
    EXPECT_EQ(Stored(), before) << refused;
  }
  // Blanks around the number are accepted, and 0 is a valid setting, distinct from the empty field
  // refused above.
  ui.QueueDialog(1200, {Type(2801, " 0 "), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(program.staleFlagMinutes, 0u);
  EXPECT_EQ(program.FlagRules().limitSeconds, 0);
  // 99 is neither the default 60 nor the expected 0, so a load that left the variable untouched
  // would be noticed.
  uint32_t stored = 99;
  EXPECT_TRUE(LoadStaleFlagMinutes(profile, &stored));
  EXPECT_EQ(stored, 0u);
  // The minutes share the profile with the configuration record; saving them must leave the record
  // readable and its address as it was.
  EXPECT_EQ(StoredRecord().ownAddress, config.ownAddress);
}

// The board name typed here is valid and only the nodelist directory is wrong, so the test also
// shows that a refused OK does not commit the good fields on their own.
TEST_F(SettingsDialogTest, TheDialogEditsACopyThatOnlyOkCommits) {
  StoreConfig();
  ConfigRecord before = config;
  ui.ExpectBox(4011);
  // The checks in the Call step run while the dialog is still open, between the refused OK and
  // Escape. Looking only after Config() returns could not tell a copy from a record restored on
  // cancel.
  ui.QueueDialog(1200, {Type(1202, "Another Board"), Type(1204, dir.Path("missing")), Click(1),
                        Call([&](Dialog&) {
                          // A failed OK left the program's record alone.
                          EXPECT_EQ(ConfigText(config.bbsName), "The Board");
                          EXPECT_EQ(ConfigText(config.nodelistDir), dir.Path("nodelist"));
                        }),
                        Escape()});
  EXPECT_EQ(Config(), 2);
  EXPECT_EQ(reaction, Reaction::None());
  EXPECT_EQ(ConfigText(config.bbsName), ConfigText(before.bbsName));
  EXPECT_EQ(ConfigText(config.nodelistDir), ConfigText(before.nodelistDir));
}

// Names are compared without regard to case when the dialog decides whether to save, yet the typed
// spelling is taken over: memory ends with "JOHN SMITH" while the file keeps "John Smith".
TEST_F(SettingsDialogTest, ACaseOnlyChangeIsNotSavedButStaysInMemory) {
  StoreConfig();
  std::string before = Stored();
  ui.QueueDialog(1200, {Type(1203, "JOHN SMITH"), Type(1202, "the board"), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(ConfigText(config.sysopName), "JOHN SMITH");
}

// Unlike the names in the test before, directories count as changed when only their case differs.
// The test needs a file system that tells "out" from "OUT".
TEST_F(SettingsDialogTest, DirectoriesThatDifferInCaseAreDifferentDirectories) {
  StoreConfig();
  dir.Write("OUT/00FA0008.out", "x");
  dir.MakeDir("NodeList");
  std::vector<test::NodelistEntry> nodes = {test::Node(2, 250, 7, "John Smith")};
  // The second nodelist lists 2:250/7 too; otherwise OK would ask about an unlisted address, and
  // no such box is expected here.
  ASSERT_TRUE(test::WriteNodelist(dir.Path("NodeList"), nodes));
  MainWindowUp();
  ui.QueueDialog(1200, {Type(1205, dir.Path("OUT")), Type(1204, dir.Path("NodeList")), Click(1)});
  EXPECT_EQ(Config(), 1);
  ConfigRecord stored = StoredRecord();
  EXPECT_EQ(ConfigText(stored.outboundDir), dir.Path("OUT"));
  EXPECT_EQ(ConfigText(stored.nodelistDir), dir.Path("NodeList"));
  EXPECT_EQ(reaction, Reaction::Rescan().Retitled());
  // "out" is empty and "OUT" holds one file, so a single row proves that the scan read the new
  // directory.
  ASSERT_EQ(ui.list.Count(), 1u);
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], "00FA0008.out");
}

TEST_F(SettingsDialogTest, TheCheckBoxOrAnAddressWithoutZoneIsAChange) {
  StoreConfig();
  ui.QueueDialog(1200, {Click(1207), Click(1)});
  EXPECT_EQ(Config(), 1);
  ConfigRecord stored = StoredRecord();
  EXPECT_EQ(stored.options & OPT_NO_CONFIRM, OPT_NO_CONFIRM);

  // The text names the address already held, as the missing zone 2 is taken from the record. OK
  // must still count it as a change and write, which shows when the option bit saved by the first
  // round is gone from the file.
  ui.QueueDialog(1200, {Type(1201, "250/7"), Click(1)});
  config.options = 0;  // differs from what is stored: a save shows
  EXPECT_EQ(Config(), 1);
  stored = StoredRecord();
  EXPECT_EQ(stored.options & OPT_NO_CONFIRM, 0);
  EXPECT_EQ(stored.ownAddress, (NetAddress{2, 250, 7, 0}));
}

TEST_F(SettingsDialogTest, AnUnlistedAddressIsKeptOnlyOnYes) {
  StoreConfig();
  // Answers are used in the order queued: the first OK meets No and returns to the address field,
  // the second meets Yes and is accepted with the same text.
  ui.ExpectBox(4036, MBID_NO);
  ui.ExpectBox(4036, MBID_YES);
  ui.QueueDialog(1200, {Type(1201, "2:250/99.4"), Click(1),
                        Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), 1201); }), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{4036, 4036}));
  EXPECT_EQ(config.ownAddress, (NetAddress{2, 250, 99, 4}));
}

// The outbound's extension decides the zone: "out.003" moves currentZone from 2 to 3. The title
// shows the new zone while the local address stays in zone 2.
TEST_F(SettingsDialogTest, ANewOutboundRetitlesAndRescansTheList) {
  StoreConfig();
  dir.Write("out.003/00FA0007.out", "x");
  MainWindowUp();
  ui.QueueDialog(1200, {Type(1205, dir.Path("out.003")), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(reaction, Reaction::Rescan().Retitled());
  EXPECT_EQ(program.currentZone, 3);
  EXPECT_EQ(ui.list.title, "Local Address: 2:250/7\nOutbound Zone: 3  Dir: " + dir.Path("out.003"));
  // Fatal, because the next line reads row 0.
  ASSERT_EQ(ui.list.Count(), 1u);
  EXPECT_NE(ui.list.RowText(0).find("00FA0007.out"), std::string::npos);
}

// The three rounds build on each other: the first stores point 5, the second removes it, the third
// reopens on that result. Their order matters.
TEST_F(SettingsDialogTest, TheAddressTypedIsTheAddressStoredPointIncluded) {
  StoreConfig();
  // Typed with a point: stored with it, and shown with it the next time.
  ui.QueueDialog(1200, {Type(1201, "2:250/7.5"), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(StoredRecord().ownAddress, (NetAddress{2, 250, 7, 5}));
  // Typed without one, where the field showed it: the point is cleared.
  ui.QueueDialog(1200, {Call([](Dialog& d) { EXPECT_EQ(d.GetText(1201, 20), "2:250/7.5"); }),
                        Type(1201, "2:250/7"), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(config.ownAddress, (NetAddress{2, 250, 7, 0}));
  EXPECT_EQ(StoredRecord().ownAddress, (NetAddress{2, 250, 7, 0}));
  // The field shown unchanged stores nothing new.  With every field
  // filled the dialog opens on the address all the same.
  std::string before = Stored();
  ui.QueueDialog(1200, {Call([](Dialog& d) {
                          EXPECT_EQ(d.GetText(1201, 20), "2:250/7");
                          EXPECT_EQ(d.FocusId(), 1201);
                        }),
                        Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(Stored(), before);
}

TEST_F(SettingsDialogTest, NumbersOutOfRangeAre4010AndAFirstRunAddressNeedsItsZone) {
  StoreConfig();
  std::string before = Stored();
  // Each text has one number above 65535, in turn the node, the net, the point and the zone. 65536
  // is the tightest case, one more than 16 bits can hold; cut down to 16 bits it would become 0.
  for (const char* text : {"2:250/70000", "2:99999/1", "2:250/7.99999", "65536:250/7"}) {
    ui.boxes.clear();
    ui.ExpectBox(4010);
    ui.QueueDialog(1200, {Type(1201, text), Click(1),
                          Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), 1201); }), Escape()});
    EXPECT_EQ(Config(), 2) << text;
    EXPECT_EQ(ui.BoxIds(), std::vector<int>{4010}) << text;
    EXPECT_EQ(Stored(), before) << text;
  }
  // A first run has no zone to lend an address typed without one: the
  // message says the zone is needed.
  ResetConfig(&config);
  SetFirstRunDefaults(&config, 120, 40);
  ui.boxes.clear();
  ui.ExpectBox(4170);
  // After the refusal only the address is typed again. The directories entered before it must
  // still be in their fields, or the second OK would fail on them.
  ui.QueueDialog(1200, {Type(1201, "250/7"), Type(1204, dir.Path("nodelist")), Type(1205, dir.Path("out")),
                        Click(1), Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), 1201); }),
                        Type(1201, "2:250/7"), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{4170});
  EXPECT_EQ(ui.boxes[0].text,
            "The address needs its zone: type it as zone:net/node, for example 2:250/7");
  EXPECT_EQ(ui.boxes[0].style, MB_ERROR);
  EXPECT_EQ(config.ownAddress, (NetAddress{2, 250, 7, 0}));
}

TEST_F(SettingsDialogTest, ASaveThatFailsIsReportedWithTheFileAndTheReason) {
  StoreConfig();
  const std::string before = Stored();
  // Stays in force for the whole test, so the four saves below fail alike. ENOSPC supplies the
  // reason text at the end of the expected message.
  fs.Fail(test::FsOp::kReplaceWrite, "VNK.INI", FsStatus(FsCode::kIoError, ENOSPC));
  const std::string shown = "Unable to save the settings in " + dir.Path("VNK.INI") +
                            ": No space left on device";
  // The configuration, a first run included; the filter; the zone.
  ui.ExpectBox(4070);
  // OK ends the dialog with 1 even though the save fails: a full disk is reported, but it does not
  // hold the operator in the dialog.
  ui.QueueDialog(1200, {Type(1202, "Another Board"), Click(1)});
  EXPECT_EQ(Config(), 1);
  EXPECT_EQ(ConfigText(config.bbsName), "Another Board");  // it holds for this run

  dir.Write("out.003/00FA0007.out", "x");
  MainWindowUp();
  ui.ExpectBox(4070);
  // The order is part of the test: the failed save is reported while the dialog finishes, and 4014
  // comes only when CarryOut() redisplays the list.
  ui.ExpectBox(4014);  // nothing scanned here: no row to show
  ui.QueueDialog(1800, {Click(1805), Click(1)});
  Filter();
  ui.ExpectBox(4070);
  // The entries are "out" and "out.003", so index 1 picks the one with a file in it; its scan
  // finds a row to show and brings up no further box.
  ui.QueueDialog(1400, {Select(1401, {1}), Click(1)});
  Zone();

  ResetConfig(&config);
  SetFirstRunDefaults(&config, 120, 40);
  // Takes the list away again, as on a real first run, so the last configuration causes no scan.
  program.listCreated = false;
  ui.ExpectBox(4070);
  ui.QueueDialog(1200, {Type(1201, "2:250/7"), Type(1204, dir.Path("nodelist")), Type(1205, dir.Path("out")),
                        Click(1)});
  EXPECT_EQ(Config(), 1);

  ASSERT_EQ(ui.BoxIds(), (std::vector<int>{4070, 4070, 4014, 4070, 4070}));
  // Index 2 is the 4014 from the empty list. Without it the remaining four are the save failures,
  // which must agree in text, title and style.
  ui.boxes.erase(ui.boxes.begin() + 2);
  for (const test::ShownBox& b : ui.boxes) {
    EXPECT_EQ(b.text, shown);
    EXPECT_EQ(b.title, "Settings Not Saved");
    EXPECT_EQ(b.style, MB_OK | MB_ERROR);
  }
  // Four saves failed and the old profile is still whole, so a failed replacement does not damage
  // the file it was to replace.
  EXPECT_EQ(Stored(), before);
}

// ---- File filtering ------------------------------------------------------------

TEST_F(SettingsDialogTest, FilterKeepsOnlyItsSixBitsAndSavesOnlyAChange) {
  StoreConfig();
  // 0x10000 lies outside the filterable types and has no check box. It is saved as well, so that
  // memory and disk agree before the dialog opens.
  config.fileFilter = FILTERABLE_TYPES | 0x10000;
  ASSERT_TRUE(SaveConfig(profile, config));
  std::string before = Stored();

  // OK is pressed with no box touched. Dropping the stray bit alone changes the value, so this
  // round counts as a change: it saves and redisplays.
  ui.QueueDialog(1800, {Call([](Dialog& d) {
                          for (int id : {1802, 1803, 1805, 1806, 1807, 1808}) EXPECT_TRUE(d.GetCheck(id));
                        }),
                        Click(1)});
  MainWindowUp();
  ui.ExpectBox(4014);  // the list has no entries to show
  Filter();
  EXPECT_EQ(ui.dialogs.back().result, 1);
  EXPECT_EQ(reaction, Reaction::Redisplay());
  EXPECT_EQ(config.fileFilter, FILTERABLE_TYPES);  // the stray bit is dropped
  EXPECT_EQ(StoredRecord().fileFilter, FILTERABLE_TYPES);

  before = Stored();
  ui.QueueDialog(1800, {Click(1)});
  Filter();
  EXPECT_EQ(reaction, Reaction::None());
  EXPECT_EQ(Stored(), before);  // nothing changed, nothing written

  // The box is cleared and then the dialog cancelled, so the mask must keep the bit that the click
  // would have removed.
  ui.QueueDialog(1800, {Click(1805), Click(2)});
  Filter();
  EXPECT_EQ(ui.dialogs.back().result, 2);
  EXPECT_EQ(reaction, Reaction::None());
  EXPECT_EQ(config.fileFilter, FILTERABLE_TYPES);
}

TEST_F(SettingsDialogTest, FilterChangeRefillsTheList) {
  StoreConfig();
  dir.Write("out/00FA0007.bsy", "");
  dir.Write("out/00FA0007.out", "pkt");
  MainWindowUp();
  RescanOutbound(program);
  ASSERT_EQ(ui.list.Count(), 2u);
  // Check box 1805 stands for bit 0x001, the type of the busy flag here: clearing it leaves the
  // packet as the only one of the two rows.
  ui.QueueDialog(1800, {Click(1805), Click(1)});
  Filter();
  EXPECT_EQ(config.fileFilter, FILTERABLE_TYPES & ~0x001u);
  ASSERT_EQ(ui.list.Count(), 1u);
  EXPECT_EQ(ui.list.Rows()[0][0], "250/7");  // the packet now shows the address
  EXPECT_EQ(ui.list.Rows()[0][1], "Poll Norm");
}

// ---- Zone change ---------------------------------------------------------------

TEST_F(SettingsDialogTest, OnlyOneOutboundSays4044) {
  StoreConfig();
  // Neither neighbour counts as a zone's outbound: "old" is not a hexadecimal number, and
  // "outgoing" has no extension after "out".
  dir.MakeDir("out.old");
  dir.MakeDir("outgoing");
  ui.ExpectBox(4044);
  // An empty script: the dialog has to close by itself with result 2 once it finds nothing to
  // choose from.
  ui.QueueDialog(1400, {});
  Zone();
  EXPECT_EQ(ui.dialogs.back().result, 2);
  EXPECT_EQ(reaction, Reaction::None());
  ASSERT_EQ(ui.BoxIds(), std::vector<int>{4044});
  EXPECT_EQ(ui.boxes[0].title, "VNK Zone Change");
  EXPECT_EQ(ui.boxes[0].style, MB_OK | MB_INFORMATION);
}

TEST_F(SettingsDialogTest, ZoneChoiceSavesRetitlesAndRescans) {
  StoreConfig();
  // Starting from "out.002", the search must drop the extension to get back to "out" and find the
  // others; appending to the current name would miss them.
  SetConfigText(config.outboundDir, dir.Path("out.002"));  // a zone's outbound is shown
  dir.MakeDir("out.002");
  dir.Write("out.01a/00FA0007.cut", "x");
  dir.MakeDir("out.old");
  MainWindowUp();
  ui.QueueDialog(1400, {Call([&](Dialog& d) {
                          ASSERT_EQ(d.ListCount(1401), 3);
                          EXPECT_EQ(d.ListItemText(1401, 0), dir.Path("out"));
                          EXPECT_EQ(d.ListItemText(1401, 1), dir.Path("out.002"));
                          EXPECT_EQ(d.ListItemText(1401, 2), dir.Path("out.01a"));
                        }),
                        Select(1401, {2}), Click(1)});
  Zone();
  EXPECT_EQ(ui.dialogs.back().result, 1);
  EXPECT_EQ(reaction, Reaction::Rescan().Retitled());
  EXPECT_EQ(ConfigText(config.outboundDir), dir.Path("out.01a"));
  EXPECT_EQ(program.currentZone, 26);
  EXPECT_EQ(ConfigText(StoredRecord().outboundDir), dir.Path("out.01a"));
  EXPECT_EQ(ui.list.title, "Local Address: 2:250/7\nOutbound Zone: 26  Dir: " + dir.Path("out.01a"));
  ASSERT_EQ(ui.list.Count(), 1u);
  EXPECT_EQ(ui.list.Rows()[0][1], "Poll Crsh");
}

// A merge a killed run left half done in the zone's outbound is undone
// before that outbound is read.
TEST_F(SettingsDialogTest, AChangeLeftUnfinishedInTheZoneChosenIsUndoneBeforeItIsShown) {
  StoreConfig();
  dir.Write("out.01a/00FA0008.cut", "target");
  dir.Write("out.01a/.vornak-hidden.00FA0007.cut", "x");
  // Yields the number of a process that has certainly ended. _exit() keeps the child from running
  // the test program's exit handlers, and waitpid() reaps it, since an unreaped child would still
  // count as an existing process.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  ChangeRecord record;
  record.process = gone;
  record.source = dir.Path("out.01a/00FA0007.cut");
  // The source was renamed to this hidden name when the run stopped. Undoing the change means
  // giving it its old name back.
  record.hidden = dir.Path("out.01a/.vornak-hidden.00FA0007.cut");
  record.target = dir.Path("out.01a/00FA0008.cut");
  record.size = 99;  // the target was never written
  dir.Write("out.01a/.vornak-journal", EncodeChangeRecord(record));
  MainWindowUp();
  ui.ExpectBox(MSG_CHANGE_UNDONE);
  ui.QueueDialog(1400, {Select(1401, {1}), Click(1)});
  Zone();
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_CHANGE_UNDONE});
  EXPECT_EQ(dir.Read("out.01a/00FA0007.cut"), "x");
  EXPECT_FALSE(dir.Exists("out.01a/.vornak-journal"));
  // Two rows show the order: had the scan come before the undo, 00FA0007.cut would still have been
  // hidden and missing from the list.
  ASSERT_EQ(ui.list.Count(), 2u);
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], "00FA0007.cut");
}

TEST_F(SettingsDialogTest, EnterOnALineActsAsOkAndNoSelectionChangesNothing) {
  StoreConfig();
  dir.MakeDir("out.002");
  MainWindowUp();
  std::string before = Stored();
  // OK with no line selected ends as a cancel, with result 2, and must leave the profile alone.
  ui.QueueDialog(1400, {Click(1)});
  Zone();
  EXPECT_EQ(ui.dialogs.back().result, 2);
  EXPECT_EQ(Stored(), before);

  ui.QueueDialog(1400, {Enter(1401, 1)});
  Zone();
  EXPECT_EQ(ui.dialogs.back().result, 1);
  EXPECT_EQ(ConfigText(config.outboundDir), dir.Path("out.002"));
  // The zone's outbound is empty: shown so, without a box.
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.list.visible);
  EXPECT_EQ(ui.list.Count(), 0u);
  EXPECT_EQ(ui.list.emptyText, "The outbound holds no files.");
}

// Calls the search without a dialog. "out.01a" is created before "out.002", so the expected order,
// 2 before 26, cannot come from the order of creation.
TEST_F(SettingsDialogTest, ZoneOutboundsSortByZoneWhateverTheExtensionsLength) {
  StoreConfig();
  dir.MakeDir("out.01a");
  dir.MakeDir("out.002");
  dir.MakeDir("out.fffffffffffffffffffff");  // far beyond 16 bits: zone 0xffff
  std::vector<ZoneOutbound> zones = FindZoneOutboundDirs(fs, program.OutboundDir());
  ASSERT_EQ(zones.size(), 4u);
  EXPECT_EQ(zones[0].path, dir.Path("out"));
  EXPECT_EQ(zones[1].path, dir.Path("out.002"));
  EXPECT_EQ(zones[2].path, dir.Path("out.01a"));
  EXPECT_EQ(zones[3].path, dir.Path("out.fffffffffffffffffffff"));
}

// The paths follow the spelling of the setting. As a chosen path is stored as listed, a relative
// setting stays relative after a change of zone.
TEST_F(SettingsDialogTest, ARelativeOutboundListsRelativePaths) {
  StoreConfig();
  SetConfigText(config.outboundDir, "out");
  dir.MakeDir("out.003");
  std::vector<ZoneOutbound> zones = FindZoneOutboundDirs(fs, program.OutboundDir());
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].path, "out");
  EXPECT_EQ(zones[1].path, "out.003");
}

}  // namespace
}  // namespace vnk
