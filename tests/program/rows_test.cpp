// Many rows at once on the program's list: marks and what happens to them
// across a new display pass and a rescan, every order with a list's lines
// under it, the queue summary in the view, and the status line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "outbound/outbound_entry.h"
#include "program/list_sort.h"
#include "program/queue_view.h"
#include "program/reaction.h"
#include "program/row_marks.h"
#include "program/status_line.h"
#include "support/outbound_test.h"

namespace vnk {
namespace {

class RowsTest : public test::OutboundTest {
 protected:
  RowsTest() {
    // Local time is UTC for the ages the summary shows.
    const char* tz = getenv("TZ");
    if (tz != nullptr) oldTz_ = tz;
    hadTz_ = tz != nullptr;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~RowsTest() override {
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  EntryRow* Row(const std::string& nameOrLine) { return program.rows.RowOf(Entry(nameOrLine)); }
  // The name cell of every row in the view, "*" in front of a marked one.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < ui.list.Count(); ++i) {
      const ListRecord* r = ui.list.At(i);
      names.push_back((r->marked ? "*" : "") + r->Text(COLUMN_NAME));
    }
    return names;
  }
  std::vector<std::string> MarkedNames() {
    std::vector<std::string> names;
    for (const OutboundEntry* e : MarkedEntries(program.rows))
      names.push_back(std::string(IsListedEntry(*e) ? e->listedPath : e->name));
    return names;
  }

  // An outbound of two nodes and a point, with lists, of known sizes,
  // dates and names.
  void PutOutbound() {
    Put("out/0078002D.OUT", std::string(300, 'p'), 2025, 12, 20);
    Put("out/0078002D.flo", "/f/a\r\n/f/b\r\n", 2025, 12, 18);
    Put("out/0078002D.cut", std::string(60, 'c'), 2025, 12, 21);
    Put("out/0078002E.hut", std::string(100, 'h'), 2025, 12, 19);
    Put("out/0078002E.REQ", "NODELIST\r\nNEWS\r\n", 2025, 12, 17);
    Put("out/0078002D.pnt/00000002.out", std::string(300, 'q'), 2025, 12, 16);
    Put("out/readme.txt", "read me", 2025, 12, 15);
  }

 private:
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(RowsTest, MarksCountTheirRowsAndBytesAndALineIsMarkedOnItsOwn) {
  PutOutbound();
  RescanOutbound(program);
  ToggleMark(program.rows, Row("0078002D.flo"));
  EXPECT_EQ(program.rows.markedCount(), 1u);
  EXPECT_FALSE(Row("/f/a")->marked);  // the list's lines stay as they are
  ToggleMark(program.rows, Row("/f/b"));
  ToggleMark(program.rows, Row("0078002E.hut"));
  EXPECT_EQ(program.rows.markedCount(), 3u);
  EXPECT_EQ(program.rows.markedBytes(), 12u + 0u + 100u);
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"0078002D.flo", "/f/b", "0078002E.hut"}));
  ToggleMark(program.rows, Row("0078002E.hut"));
  EXPECT_EQ(program.rows.markedBytes(), 12u);

  InvertMarks(program.rows);
  EXPECT_EQ(program.rows.markedCount(), program.rows.size() - 2);
  EXPECT_FALSE(Row("0078002D.flo")->marked);
  EXPECT_TRUE(Row("/f/a")->marked);
  ClearMarks(program.rows);
  EXPECT_EQ(program.rows.markedCount(), 0u);
  EXPECT_EQ(program.rows.markedBytes(), 0u);

  // By wildcard over names, letter case ignored; a line by the name of the
  // file it names.
  EXPECT_EQ(MarkMatching(program.rows, "*.out", true), 2u);
  EXPECT_EQ(MarkMatching(program.rows, "B", true), 1u);
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"/f/b", "0078002D.OUT", "00000002.out"}));
  EXPECT_EQ(MarkMatching(program.rows, "0078002D.*", false), 3u);
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"/f/b", "00000002.out"}));
  EXPECT_EQ(MarkMatching(program.rows, "*.zip", true), 0u);
}

TEST_F(RowsTest, MarksStayOnTheFilesStillShownAcrossARescanAndAFilterChange) {
  PutOutbound();
  RescanOutbound(program);
  for (const char* name : {"0078002D.OUT", "/f/b", "NEWS", "0078002E.hut", "00000002.out",
                           "readme.txt"})
    ToggleMark(program.rows, Row(name));
  // Meanwhile the mailer sends one packet and renames another; a new file
  // comes; a file of the same name appears in the point directory.
  std::filesystem::remove(dir.Path("out/0078002D.OUT"));
  std::filesystem::rename(dir.Path("out/0078002E.hut"), dir.Path("out/0078002E.cut"));
  Put("out/0078002F.out", "new");
  Put("out/0078002D.pnt/readme.txt", "another");
  RescanOutbound(program);
  EXPECT_EQ(MarkedNames(),
            (std::vector<std::string>{"readme.txt", "/f/b", "00000002.out", "NEWS"}));
  EXPECT_EQ(program.rows.markedCount(), 4u);
  EXPECT_FALSE(Row("0078002E.cut")->marked);

  // Hidden by the filter, a mark goes; shown again, the row is unmarked.
  program.config.fileFilter = FILTERABLE_TYPES & ~TYPE_REQUESTED_FILE;
  RedisplayOutbound(program);
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"readme.txt", "/f/b", "00000002.out"}));
  program.config.fileFilter = FILTERABLE_TYPES;
  RedisplayOutbound(program);
  EXPECT_FALSE(Row("NEWS")->marked);
  EXPECT_EQ(program.rows.markedCount(), 3u);

  // The outbound of another zone, holding files of the same names, keeps
  // none.
  dir.MakeDir("out.003");
  Put("out.003/readme.txt", "read me");
  Put("out.003/00000002.out", std::string(300, 'q'));
  SetConfigText(program.config.outboundDir, dir.Path("out.003"));
  program.currentZone = 3;
  RescanOutbound(program);
  EXPECT_EQ(program.rows.size(), 2u);
  EXPECT_EQ(program.rows.markedCount(), 0u);
}

TEST_F(RowsTest, EveryOrderKeepsALinesUnderItsListAndFilesAlikeInAddressOrder) {
  PutOutbound();
  Put("out/0078002F.dut", std::string(100, 'd'), 2025, 12, 19);  // same size and date as the .hut
  RescanOutbound(program);
  std::vector<const OutboundEntry*> listOrder;
  for (size_t i = 0; i < program.rows.size(); ++i) listOrder.push_back(program.rows.At(i)->entry());
  auto placeInList = [&](const OutboundEntry* e) {
    return std::find(listOrder.begin(), listOrder.end(), e) - listOrder.begin();
  };
  auto key = [](const OutboundEntry* e, SortBy by) -> std::string {
    char text[64];
    switch (by) {
      case SortBy::kType:
        snprintf(text, sizeof text, "%02u%02u", TypeRank(e->typeWord), FlavorOf(e->typeWord));
        return text;
      case SortBy::kDate:
        snprintf(text, sizeof text, "%04u%02u%02u", e->lastWrite.year, e->lastWrite.month,
                 e->lastWrite.day);
        return text;
      case SortBy::kSize:
        snprintf(text, sizeof text, "%012llu", static_cast<unsigned long long>(e->size));
        return text;
      case SortBy::kName:
        return ToLowerAscii(e->name);
      case SortBy::kAddress:
        break;
    }
    return std::string();
  };
  for (SortBy by : {SortBy::kType, SortBy::kDate, SortBy::kSize, SortBy::kName}) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(by) << (reversed ? " reversed" : ""));
      SetListOrder(program, ListOrder{by, reversed});
      ASSERT_EQ(ui.list.Count(), listOrder.size());
      const OutboundEntry* lastTop = nullptr;
      const OutboundEntry* lastList = nullptr;
      for (size_t i = 0; i < ui.list.Count(); ++i) {
        const OutboundEntry* e = EntryOfRow(ui.list.At(i));
        if (IsListedEntry(*e)) {
          EXPECT_EQ(e->parent, lastList) << e->listedPath;  // right under its list
          continue;
        }
        lastList = e;
        if (lastTop != nullptr) {
          const std::string a = key(lastTop, by), b = key(e, by);
          EXPECT_TRUE(reversed ? a >= b : a <= b) << lastTop->name << " " << e->name;
          if (a == b) {
            EXPECT_LT(placeInList(lastTop), placeInList(e)) << e->name;
          }
        }
        lastTop = e;
      }
    }
  }
  // By size, smallest first: the names as they stand.
  SetListOrder(program, ListOrder{SortBy::kSize, false});
  EXPECT_EQ(Names(), (std::vector<std::string>{"readme.txt", "0078002D.flo", "/f/a", "/f/b",
                                               "0078002E.REQ", "NODELIST", "NEWS", "0078002D.cut",
                                               "0078002E.hut", "0078002F.dut", "0078002D.OUT",
                                               "00000002.out"}));
  // Address order again: the list's own.
  SetListOrder(program, ListOrder{});
  for (size_t i = 0; i < ui.list.Count(); ++i) EXPECT_EQ(EntryOfRow(ui.list.At(i)), listOrder[i]);
}

TEST_F(RowsTest, TheOrderStaysAcrossARescanIsSavedAndKeepsTheSelection) {
  PutOutbound();
  RescanOutbound(program);
  ui.list.Pick(Row("0078002E.hut"));
  SetListOrder(program, ListOrder{SortBy::kSize, true});
  EXPECT_EQ(ui.list.Selected(), Row("0078002E.hut"));
  std::string stored;
  ASSERT_TRUE(profile.Query("VNK", "VNK_LIST_ORDER", &stored));
  EXPECT_EQ(stored, std::string("\x03\x01", 2));
  Put("out/00780030.out", std::string(1000, 'n'));
  RescanOutbound(program);
  EXPECT_EQ(Names().front(), "00780030.out");
  EXPECT_EQ(Names().back(), "readme.txt");
  EXPECT_EQ(EntryOfRow(ui.list.Selected())->name, "0078002E.hut");
  // The addresses shown follow the order: each row not of its neighbour's
  // node shows its own.
  EXPECT_EQ(ui.list.At(0)->Text(COLUMN_ADDRESS), "120/48");
  EXPECT_EQ(ui.list.At(1)->Text(COLUMN_ADDRESS), "120/45");
  EXPECT_EQ(ui.list.At(2)->Text(COLUMN_ADDRESS), "120/45.2");
}

TEST_F(RowsTest, TheSummaryTakesTheListsPlaceAndEnterGoesBackToTheNode) {
  clock.now = 1766400000;  // 2025-12-22 10:40 UTC
  PutOutbound();
  Put("out/0078002E.bsy", "");
  RescanOutbound(program);
  SetListOrder(program, ListOrder{SortBy::kSize, false});
  ToggleMark(program.rows, Row("0078002E.hut"));
  ui.list.Pick(Row("0078002E.hut"));

  ShowQueueSummary(program);
  ASSERT_TRUE(program.queue.shown());
  EXPECT_STREQ(ui.list.columns[COLUMN_SIZE].title, "Tries");
  // The lines of 120/45's list name no file that is there: nothing waits.
  EXPECT_EQ(ui.list.RowText(0), "120/45|2|360|2d 00h||Crash 60  Normal 300");
  EXPECT_EQ(ui.list.RowText(1), "120/45.2|1|300|6d 00h||Normal 300");
  EXPECT_EQ(ui.list.RowText(2), "120/46|2|116|5d 00h||Hold 100  Requests 16  busy");
  EXPECT_EQ(ui.list.Selected(), ui.list.At(2));  // the node of the row selected
  EXPECT_EQ(EntryOfRow(ui.list.At(0)), nullptr);  // no action runs on a summary row
  EXPECT_EQ(StatusLineText(program),
            "Queue: 3 nodes and points, 5 files, 776 bytes waiting  |  Enter: the node's rows");

  // A rescan meanwhile makes both anew.
  Put("out/0078002D.hut", std::string(40, 'x'), 2025, 12, 22, 9, 0);
  RescanOutbound(program);
  ASSERT_TRUE(program.queue.shown());
  EXPECT_EQ(ui.list.RowText(0), "120/45|3|400|2d 00h||Crash 60  Normal 300  Hold 40");
  EXPECT_EQ(ui.list.Selected(), ui.list.At(2));

  ShowListAgain(program, NetAddress{1, 120, 45, 0});
  EXPECT_FALSE(program.queue.shown());
  EXPECT_STREQ(ui.list.columns[COLUMN_SIZE].title, "ObjSize");
  // The list as it stands, sorted and marked; the node's first row picked.
  EXPECT_EQ(EntryOfRow(ui.list.Selected())->name, "0078002D.flo");
  EXPECT_EQ(EntryOfRow(ui.list.At(0))->name, "0078002E.bsy");
  EXPECT_TRUE(Row("0078002E.hut")->marked);
  EXPECT_EQ(ui.list.Count(), program.rows.size());
}

TEST_F(RowsTest, TheStatusLineSaysWhatIsShownMarkedFilteredAndHowItIsOrdered) {
  PutOutbound();
  Put("out/0078002D.bsy", "");
  program.config.fileFilter = FILTERABLE_TYPES & ~(TYPE_BUSY | TYPE_OTHER);
  RescanOutbound(program);
  ToggleMark(program.rows, Row("0078002D.OUT"));
  ToggleMark(program.rows, Row("0078002E.hut"));
  SetListOrder(program, ListOrder{SortBy::kDate, true});
  EXPECT_EQ(StatusLineText(program),
            "10 of 12 rows  |  2 marked, 400 bytes  |  Filter: hides Busy, Other  |  "
            "Sort: date, reversed");
  program.config.fileFilter = FILTERABLE_TYPES;
  SetListOrder(program, ListOrder{});
  RedisplayOutbound(program);
  EXPECT_EQ(StatusLineText(program),
            "12 of 12 rows  |  2 marked, 400 bytes  |  Filter: none  |  Sort: address");
}

}  // namespace
}  // namespace vnk
