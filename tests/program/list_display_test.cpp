#include "program/list_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/address.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/reaction.h"
#include "support/outbound_test.h"

namespace vnk {
namespace {

class ListDisplayTest : public test::OutboundTest {
 protected:
  // Address, Type and File Name/Path of every row.
  std::vector<std::string> Shown() const {
    std::vector<std::string> rows;
    for (const auto& r : ui.list.Rows())
      rows.push_back(r[COLUMN_ADDRESS] + "|" + r[COLUMN_TYPE] + "|" + r[COLUMN_NAME]);
    return rows;
  }

  // The filter dialog's refill: every row out, the pass again.
  void Refilter(uint32_t filter) {
    program.config.fileFilter = filter;
    RedisplayOutbound(program);
  }
};

TEST_F(ListDisplayTest, ColumnsAndTitle) {
  InitListColumns(ui.List());
  ASSERT_EQ(ui.list.columns.size(), 6u);
  const char* titles[] = {"Address", "Type", "Date", "Time", "ObjSize", "File Name/Path"};
  ColumnAlign aligns[] = {ColumnAlign::kRight,  ColumnAlign::kLeft,  ColumnAlign::kCenter,
                          ColumnAlign::kCenter, ColumnAlign::kRight, ColumnAlign::kLeft};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(ui.list.columns[i].title, titles[i]);
    EXPECT_EQ(ui.list.columns[i].align, aligns[i]);
  }
  program.config.ownAddress = {2, 250, 7, 3};
  program.currentZone = 26;
  SetConfigText(program.config.outboundDir, "/var/spool/ftn/out.01a");
  SetListTitle(ui.List(), program);
  EXPECT_EQ(ui.list.title,
            "Local Address: 2:250/7\nOutbound Zone: 26  Dir: /var/spool/ftn/out.01a");
}

TEST_F(ListDisplayTest, FilterChangesAndAddressBlanking) {
  Put("out/0078002D.BSY", "");
  Put("out/0078002D.FLO", "/nowhere/one\n/nowhere/two\n");
  Put("out/0078002D.OUT", "p");
  Put("out/0078002D.$$1", "\x01");
  Put("out/00000005.SU0", "");   // 120/40, truncated
  Put("out/00000004.MO1", "x");  // 120/41
  Put("out/00FA0009.REQ", "FILE\n");
  Put("out/README", "r");
  Put("out/TK000001.TIC", "t");
  RescanOutbound(program);
  struct Case {
    uint32_t filter;
    std::vector<std::string> rows;
  } cases[] = {
      {FILTERABLE_TYPES,
       {"N/A|Tick|TK000001.TIC", "|Other|README", "120/40|ArcMail|00000005.SU0",
        "120/41|ArcMail|00000004.MO1", "120/45|NodeBusy|0078002D.BSY (stale: 11353 d)",
        "|FiAt Norm|0078002D.FLO", "||/nowhere/one", "||/nowhere/two", "|Poll Norm|0078002D.OUT",
        "|NoConnect|0078002D.$$1", "250/9|FileReq|00FA0009.REQ", "||FILE"}},
      // Busy flags hidden: the node's next row shows the address.
      {FILTERABLE_TYPES & ~TYPE_BUSY,
       {"N/A|Tick|TK000001.TIC", "|Other|README", "120/40|ArcMail|00000005.SU0",
        "120/41|ArcMail|00000004.MO1", "120/45|FiAt Norm|0078002D.FLO", "||/nowhere/one",
        "||/nowhere/two", "|Poll Norm|0078002D.OUT", "|NoConnect|0078002D.$$1",
        "250/9|FileReq|00FA0009.REQ", "||FILE"}},
      // Listed files hidden, their lists stay; the empty bundle hidden, the
      // other stays; counters and other files hidden.
      {TYPE_BUSY,
       {"N/A|Tick|TK000001.TIC", "120/41|ArcMail|00000004.MO1", "120/45|NodeBusy|0078002D.BSY (stale: 11353 d)",
        "|FiAt Norm|0078002D.FLO", "|Poll Norm|0078002D.OUT", "250/9|FileReq|00FA0009.REQ"}},
      // Every kind hidden that can be.
      {0,
       {"N/A|Tick|TK000001.TIC", "120/41|ArcMail|00000004.MO1", "120/45|FiAt Norm|0078002D.FLO",
        "|Poll Norm|0078002D.OUT", "250/9|FileReq|00FA0009.REQ"}},
      // The tick and the Other file are both 0/0: N/A on the first only.
      {TYPE_OTHER | TYPE_ARCMAIL | TYPE_NO_CONNECT,
       {"N/A|Tick|TK000001.TIC", "|Other|README", "120/40|ArcMail|00000005.SU0",
        "120/41|ArcMail|00000004.MO1", "120/45|FiAt Norm|0078002D.FLO",
        "|Poll Norm|0078002D.OUT", "|NoConnect|0078002D.$$1", "250/9|FileReq|00FA0009.REQ"}},
      {TYPE_REQUESTED_FILE | TYPE_ATTACHED_FILE,
       {"N/A|Tick|TK000001.TIC", "120/41|ArcMail|00000004.MO1", "120/45|FiAt Norm|0078002D.FLO",
        "||/nowhere/one", "||/nowhere/two", "|Poll Norm|0078002D.OUT",
        "250/9|FileReq|00FA0009.REQ", "||FILE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    Refilter(c.filter);
    EXPECT_EQ(Shown(), c.rows);
    EXPECT_TRUE(ui.boxes.empty());
  }
}

TEST_F(ListDisplayTest, NothingVisibleShows4014) {
  Put("out/0078002D.BSY", "");
  Put("out/0078002E.BSY", "");
  program.config.fileFilter = 0;
  ui.ExpectBox(4014);
  RescanOutbound(program);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].messageId, 4014);
  EXPECT_EQ(ui.boxes[0].text, "No matching files found");
  EXPECT_EQ(ui.boxes[0].title, "YO! Vornak sez...");
  EXPECT_EQ(ui.boxes[0].style, 0x30u);
  EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
  EXPECT_EQ(ui.list.Count(), 0u);
  EXPECT_TRUE(ui.list.visible);
  EXPECT_EQ(program.outboundList.size(), 2u);  // hidden, not gone
  Refilter(TYPE_BUSY);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"120/45|NodeBusy|0078002D.BSY (stale: 11353 d)",
                                               "120/46|NodeBusy|0078002E.BSY (stale: 11353 d)"}));
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(ListDisplayTest, RemovingEntriesAndRecomputingAddresses) {
  Put("out/0078002D.BSY", "");
  Put("out/0078002D.FLO", "/nowhere/one\n/nowhere/two\n");
  Put("out/0078002D.OUT", "p");
  Put("out/0078002E.OUT", "p");
  RescanOutbound(program);
  // The first row of the node goes: the next one shows the address.
  RemoveEntry(program, Entry("0078002D.BSY"));
  RecomputeShownAddresses(program.rows);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"120/45|FiAt Norm|0078002D.FLO", "||/nowhere/one",
                                               "||/nowhere/two", "|Poll Norm|0078002D.OUT",
                                               "120/46|Poll Norm|0078002E.OUT"}));
  // A list that goes leaves its lines, which no longer name it.
  OutboundEntry* one = Entry("/nowhere/one");
  RemoveEntry(program, Entry("0078002D.FLO"));
  EXPECT_EQ(one->parent, nullptr);
  RecomputeShownAddresses(program.rows);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"120/45||/nowhere/one", "||/nowhere/two",
                                               "|Poll Norm|0078002D.OUT",
                                               "120/46|Poll Norm|0078002E.OUT"}));
  // Hidden entries have no row in the view and go all the same.
  Refilter(FILTERABLE_TYPES & ~TYPE_ATTACHED_FILE);
  RemoveEntry(program, Entry("/nowhere/two"));
  RemoveEntry(program, Entry("/nowhere/one"));
  EXPECT_EQ(program.outboundList.size(), 2u);
  // A re-addressed entry shows its new address where the rule puts it.
  OutboundEntry* out = Entry("0078002E.OUT");
  program.outboundList.SetAddress(out, {1, 120, 45, 0});
  RecomputeShownAddresses(program.rows);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"120/45|Poll Norm|0078002D.OUT",
                                               "|Poll Norm|0078002E.OUT"}));
  program.outboundList.SetAddress(out, {2, 250, 7, 0});
  RecomputeShownAddresses(program.rows);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"120/45|Poll Norm|0078002D.OUT",
                                               "250/7|Poll Norm|0078002E.OUT"}));
}

TEST_F(ListDisplayTest, RecomputingFollowsTheFilter) {
  Put("out/0078002D.BSY", "");
  Put("out/0078002D.OUT", "p");
  Put("out/0078002D.CUT", "p");
  program.config.fileFilter = FILTERABLE_TYPES & ~TYPE_BUSY;
  RescanOutbound(program);
  RemoveEntry(program, FindEntry(program.outboundList, 1, 120, 45, TYPE_PACKET));
  RecomputeShownAddresses(program.rows);
  ASSERT_EQ(ui.list.Count(), 1u);
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_ADDRESS], "120/45");
}

TEST_F(ListDisplayTest, ClearOutboundListEmptiesViewAndList) {
  Put("out/0078002D.FLO", "/nowhere/one\n");
  Put("out/0078002D.OUT", "p");
  program.config.fileFilter = 0;  // the listed file is hidden: its row is not in the view
  RescanOutbound(program);
  EXPECT_EQ(ui.list.Count(), 2u);
  ClearOutboundList(program);
  EXPECT_EQ(ui.list.Count(), 0u);
  EXPECT_TRUE(program.outboundList.empty());
  EXPECT_EQ(program.outboundList.front(), nullptr);
}

TEST_F(ListDisplayTest, ARowShowsItsEntryAsItIsNow) {
  Put("out/0078002D.OUT", "p");
  RescanOutbound(program);
  OutboundEntry* e = program.outboundList.front();
  EntryRow* row = program.rows.RowOf(e);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Text(COLUMN_NAME), "0078002D.OUT");
  // A name that grows (and moves in memory) and a new type show as they
  // are now: the row keeps no text of its own.
  program.outboundList.SetName(e, "0078002D.a-much-longer-name-than-before.HUT");
  program.outboundList.SetTypeWord(e, ClassifyName(e->name));
  EXPECT_EQ(row->Text(COLUMN_NAME), "0078002D.a-much-longer-name-than-before.HUT");
  EXPECT_EQ(row->Text(COLUMN_TYPE), "Other");
  program.outboundList.SetName(e, "0078002D.HUT");
  program.outboundList.SetTypeWord(e, ClassifyName(e->name));
  EXPECT_EQ(ui.list.RowText(0), "120/45|Poll Hold|941122|1005|      1|0078002D.HUT");
  // The row is found by its entry; one that left the list has none.
  RemoveEntry(program, e);
  EXPECT_EQ(program.rows.RowOf(e), nullptr);
  EXPECT_EQ(ui.list.Count(), 0u);
}

}  // namespace
}  // namespace vnk
