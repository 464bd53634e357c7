#include "outbound/scan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program/list_display.h"
#include "outbound/outbound_list.h"
#include "program/reaction.h"
#include "support/outbound_test.h"

namespace vnk {
namespace {

class ScanTest : public test::OutboundTest {
 protected:
  // The File Name/Path cells of the rows after the first.
  std::vector<std::string> LinesShown() const {
    std::vector<std::string> lines;
    auto rows = ui.list.Rows();
    // Row 0 is left out as the list's own row. Rows of other files that follow the lines are
    // included, so a test with a second file must expect its name too.
    for (size_t i = 1; i < rows.size(); ++i) lines.push_back(rows[i][COLUMN_NAME]);
    return lines;
  }

  void ExpectOneBox(int id, const char* text) {
    // Stops the helper before boxes[0] is read when no box came up, and also fails if there were
    // two.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].messageId, id);
    EXPECT_EQ(ui.boxes[0].text, text);
    EXPECT_EQ(ui.boxes[0].title, "YO! Vornak sez...");
    EXPECT_EQ(ui.boxes[0].style, 0x30u);
    EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
  }
};

TEST_F(ScanTest, AFixtureOutboundShownRowByRow) {
  const std::string out = dir.Path("out");
  const std::string files = dir.Path("files");
  const std::string longDir = "files/" + std::string(200, 'L');
  const std::string longFile = longDir + "/" + std::string(100, 'n') + ".dat";
  dir.MakeDir(longDir);
  Put(longFile, "12345678");
  Put("files/NEWS.ZIP", std::string(1234, 'z'));
  Put("files/tk000001.tic", "copy of the tick");
  Put("files/rel.txt", "rel");

  Put("out/0078002D.BSY", "");
  // A crash list of 120/45 with CR LF lines; upper-case name on disk.
  Put("out/0078002D.CLO", "^" + out + "/00000005.SU0\r\n#" + files + "/NEWS.ZIP\r\n" + files +
                              "/GONE.TXT\r\n" + files + "/tk000001.tic\r\n");
  Put("out/00000005.SU0", std::string(5000, 'a'), 2001, 3, 5, 23, 59);
  // A list of 120/46 with LF lines, a line of over 300 characters and a
  // relative path on a last line ended by 0x1A.
  Put("out/0078002E.flo",
      dir.Path(longFile) + "\nfiles/rel.txt\x1A" + files + "/IGNORED.TXT\n");
  Put("out/00000000.MO1", "");
  Put("out/TK000001.TIC", std::string(10, 't'));
  Put("out/0078002D.OUT", std::string(60, '\0'), 2001, 3, 5, 9, 7);
  Put("out/0078002D.$$1", test::Bytes({0x03, 0x00}));
  Put("out/0078002D.Z", "zz");
  Put("out/00FA0007.HUT", std::string(1234567, 'p'));
  Put("out/00FA0007.REQ", "FILES !SECRET\r\nNEWS.ZIP +5F3A1B2C\nLASTONE");
  Put("out/TK000002.TIC", "tick");
  Put("out/README", "readme");
  dir.MakeDir("out/subdir.flo");  // directories are not files of the outbound
  Put("out/.hidden.out", "hidden");
  // What an atomic rewrite cut off by a crash leaves: a hidden temporary.
  Put("out/.vnk-0078002D.CLO-a1B2c3", "/nowhere/half\n");

  RescanOutbound(program);

  const std::string d = "941122|1005|";
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{
                            "N/A|Tick|" + d + "      4|TK000002.TIC",
                            "|Other|" + d + "      6|README",
                            "120/45|NodeBusy|" + d + "      0|0078002D.BSY (stale: 11353 d)",
                            "|FiAt Crsh|" + d + SizeOf("out/0078002D.CLO") + "|0078002D.CLO",
                            "||1010305|2359|   5000|^" + out + "/00000005.SU0",
                            "||" + d + "   1234|#" + files + "/NEWS.ZIP",
                            "||||Missing|" + files + "/GONE.TXT",
                            "||" + d + "     16|" + files + "/tk000001.tic",
                            "|ArcMail|" + d + "      0|00000000.MO1",
                            // Named 120/40 by its name, but the list of
                            // 120/45 sends it.
                            "|ArcMail|1010305|2359|   5000|00000005.SU0",
                            "|Tick|" + d + "     10|TK000001.TIC",
                            "|Poll Norm|1010305|0907|     60|0078002D.OUT",
                            "|NoConnect|" + d + "      2|0078002D.$$1 (3 Tries)",
                            "|BadWaZoo|" + d + "      2|0078002D.Z",
                            "120/46|FiAt Norm|" + d + SizeOf("out/0078002E.flo") + "|0078002E.flo",
                            "||" + d + "      8|" + dir.Path(longFile),
                            "||" + d + "      3|files/rel.txt",
                            "250/7|Poll Hold|" + d + "1234567|00FA0007.HUT",
                            "|FileReq|" + d + "     41|00FA0007.REQ",  // 13 + 2 + 18 + 1 + 7 bytes
                            "|||||FILES !SECRET",
                            "|||||NEWS.ZIP +5F3A1B2C",
                            "|||||LASTONE",
                        }));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.list.visible);
  EXPECT_GE(ui.list.repaints, 1);
  EXPECT_GE(ui.list.focusCalls, 1);

  // The entries keep the names as they are on disk.
  EXPECT_NE(FindEntry(program.outboundList, 1, 120, 45, TYPE_ATTACH_LIST | FlavorWord(FLAVOR_CRASH)), nullptr);
  EXPECT_EQ(FindEntry(program.outboundList, 1, 120, 45, TYPE_ATTACH_LIST | FlavorWord(FLAVOR_CRASH))->name,
            "0078002D.CLO");
  EXPECT_EQ(FindEntry(program.outboundList, 1, 120, 45, TYPE_BAD_ZONE)->name, "0078002D.Z");
  // Listed entries: the line with its prefix, the found file's own name,
  // the list as parent; the missing one has no name.
  OutboundEntry* clo = FindEntry(program.outboundList, 1, 120, 45, TYPE_ATTACH_LIST | FlavorWord(FLAVOR_CRASH));
  ASSERT_NE(clo->next, nullptr);
  EXPECT_EQ(clo->next->name, "00000005.SU0");
  EXPECT_EQ(clo->next->parent, clo);
  EXPECT_EQ(clo->next->typeWord, TYPE_ATTACHED_FILE);
  EXPECT_EQ(clo->next->next->next->name, "");
  EXPECT_EQ(clo->next->next->next->listedPath, files + "/GONE.TXT");
  // The tick named by the list of 120/45 has its address.
  EXPECT_EQ(FindEntry(program.outboundList, 1, 120, 45, TYPE_TICK)->name, "TK000001.TIC");
}

// A line ends at LF, a CR before it or at the end of the text is dropped, and 0x1A ends the text
// wherever it stands. The literals are split after \x1A because a hex escape takes in the hex
// digits that follow, and a and b are such digits.
TEST_F(ScanTest, AttachListLinesWhateverTheirEnds) {
  const std::string longLine(1000, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\r", {"a", "b"}},
      {"a\x1A" "b\n", {"a"}},
      {"\x1A" "a\n", {}},
      {"a\n\nb\n \t\r\n", {"a", "b"}},  // blank lines are no files
      {"^" + longLine + "\n#" + longLine, {"^" + longLine, "#" + longLine}},
      {"~skipped\n@sent\n", {"~skipped", "@sent"}},
  };
  for (const Case& c : cases) {
    // Cut to 20 characters, as one case holds two lines of a thousand.
    SCOPED_TRACE(c.text.substr(0, 20));
    Put("out/0078002D.FLO", c.text);
    RescanOutbound(program);
    EXPECT_EQ(LinesShown(), c.lines);
    // Every line names a file that is not there.
    for (size_t i = 1; i < ui.list.Count(); ++i)
      EXPECT_EQ(ui.list.Rows()[i][COLUMN_SIZE], "Missing");
  }
}

TEST_F(ScanTest, ListedPathsAreLookedUpExactlyAsWritten) {
  dir.MakeDir("files/adir");
  Put("files/Exact.TXT", "12");
  // The last line shows that the prefix is taken off for the lookup but kept in the row. Only the
  // exact spelling of a regular file is found.
  Put("out/0078002D.FLO", dir.Path("files/Exact.TXT") + "\n" + dir.Path("files/exact.txt") +
                              "\n" + dir.Path("files/adir") + "\n^files/Exact.TXT\n");
  RescanOutbound(program);
  auto rows = ui.list.Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][COLUMN_SIZE], "      2");
  EXPECT_EQ(rows[2][COLUMN_SIZE], "Missing");  // another case is another file here
  EXPECT_EQ(rows[3][COLUMN_SIZE], "Missing");  // a directory
  EXPECT_EQ(rows[4][COLUMN_SIZE], "      2");  // relative to the working directory
  EXPECT_EQ(rows[4][COLUMN_NAME], "^files/Exact.TXT");
}

TEST_F(ScanTest, ListsThatCannotBeReadShowThemselvesOnly) {
  Put("out/0078002D.FLO", "/nowhere/a\n");
  Put("out/0078002D.REQ", "FILE\n");
  const std::vector<std::string> alone = {"120/45|FiAt Norm|941122|1005|     11|0078002D.FLO",
                                          "|FileReq|941122|1005|      5|0078002D.REQ"};
  // A list that cannot be opened (permissions, not a regular file) says so.
  fs.Fail(test::FsOp::kOpenRead, "0078002D");
  RescanOutbound(program);
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{
                            "120/45|FiAt Norm|941122|1005|Unreadable|0078002D.FLO",
                            "|FileReq|941122|1005|Unreadable|0078002D.REQ"}));
  EXPECT_EQ(program.outboundList.front()->state, ListedState::kUnreadable);
  EXPECT_TRUE(ui.boxes.empty());
  // One that is gone since the directory was read shows as it was found.
  fs.Clear();
  fs.Fail(test::FsOp::kOpenRead, "0078002D", FsStatus(FsCode::kNotFound, ENOENT));
  RescanOutbound(program);
  EXPECT_EQ(RowTexts(), alone);
  // A read that fails makes up no line.
  fs.Clear();
  fs.Fail(test::FsOp::kRead, "0078002D");
  RescanOutbound(program);
  EXPECT_EQ(RowTexts(), alone);
  EXPECT_TRUE(ui.boxes.empty());
}

// The count is the first two bytes, low byte first and signed: 2C 01 is 0x012C, or 300, and FF FF
// is -1. A third byte is ignored.
TEST_F(ScanTest, NoConnectCounterShowsItsTries) {
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {test::Bytes({0x03, 0x00}), "0078002D.$$1 (3 Tries)"},
      {test::Bytes({0x2C, 0x01, 0x99}), "0078002D.$$1 (300 Tries)"},
      {test::Bytes({0xFF, 0xFF}), "0078002D.$$1 (-1 Tries)"},
      // Fewer than two bytes: no count is known.
      {test::Bytes({0x05}), "0078002D.$$1"},
      {"", "0078002D.$$1"},
  };
  for (const Case& c : cases) {
    Put("out/0078002D.$$1", c.bytes);
    RescanOutbound(program);
    ASSERT_EQ(ui.list.Count(), 1u);
    EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], c.shown);
    EXPECT_EQ(ui.list.Rows()[0][COLUMN_TYPE], "NoConnect");
  }
  fs.Fail(test::FsOp::kOpenRead, "$$1");
  Put("out/0078002D.$$1", test::Bytes({0x03, 0x00}));
  RescanOutbound(program);
  // When the file cannot be opened the name comes without a count, since zero tries would be a
  // claim about the file.
  EXPECT_EQ(ui.list.RowText(0), "120/45|NoConnect|941122|1005|Unreadable|0078002D.$$1");
}

// Both lists name a TK000001 outside the outbound, in different cases, and the tick is matched by
// its name alone. The list of 250/7 stands first, so the tick goes there and 250/8 gets none. The
// tick that no list names stays under N/A.
TEST_F(ScanTest, TicksTakeTheNodeOfTheFirstListThatNamesThem) {
  Put("files/a/TK000001.TIC", "x");
  Put("files/b/tk000001.TIC", "y");
  Put("out/00FA0007.CLO", dir.Path("files/a/TK000001.TIC") + "\n");
  Put("out/00FA0008.FLO", dir.Path("files/b/tk000001.TIC") + "\n");
  Put("out/TK000001.tic", "tick");
  Put("out/tk000009.tic", "unnamed");
  RescanOutbound(program);
  std::vector<std::string> rows = RowTexts();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "N/A|Tick|941122|1005|      7|tk000009.tic");
  // Only the first 16 characters are compared because the size after them depends on the length of
  // the temporary directory's path.
  EXPECT_EQ(rows[1].substr(0, 16), "250/7|FiAt Crsh|");
  EXPECT_EQ(rows[3], "|Tick|941122|1005|      4|TK000001.tic");
  EXPECT_EQ(rows[4].substr(0, 16), "250/8|FiAt Norm|");
}

// An outbound directory with no file (or ticks alone, which go with no
// node) is the quiet state of a system: the list is shown, empty, with its
// line, and no box.
TEST_F(ScanTest, AnEmptyOutboundIsShownAsAnEmptyList) {
  for (bool ticks : {false, true}) {
    SCOPED_TRACE(ticks ? "ticks" : "no file");
    if (ticks) {
      Put("out/TK000001.TIC", "t");
      Put("out/TK000002.TIC", "t");
    }
    RescanOutbound(program);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(program.outboundList.empty());
    EXPECT_EQ(ui.list.Count(), 0u);
    EXPECT_TRUE(ui.list.visible);
    EXPECT_EQ(ui.list.emptyText, "The outbound holds no files.");
  }
}

TEST_F(ScanTest, AMissingOrUnreadableOutboundSays4013) {
  for (const std::string& where : {dir.Path("nowhere"), std::string()}) {
    SCOPED_TRACE(where);
    ui.boxes.clear();
    SetConfigText(program.config.outboundDir, where);
    ui.ExpectBox(4013);
    RescanOutbound(program);
    ExpectOneBox(4013, "Outbound path is empty");
    EXPECT_TRUE(program.outboundList.empty());
    EXPECT_FALSE(ui.list.visible);
  }
  // A search that fails is the same; the list shown before is gone.
  Put("out/0078002D.OUT", "p");
  SetConfigText(program.config.outboundDir, dir.Path("out"));
  RescanOutbound(program);
  ASSERT_EQ(ui.list.Count(), 1u);
  ui.boxes.clear();
  fs.Fail(test::FsOp::kSearch);
  ui.ExpectBox(4013);
  RescanOutbound(program);
  ExpectOneBox(4013, "Outbound path is empty");
  EXPECT_EQ(ui.list.Count(), 0u);
  EXPECT_TRUE(program.outboundList.empty());
}

TEST_F(ScanTest, RescanShowsTheFilesAsTheyAreNow) {
  Put("out/0078002D.FLO", "/nowhere/one\n");
  RescanOutbound(program);
  EXPECT_EQ(LinesShown(), (std::vector<std::string>{"/nowhere/one"}));
  Put("out/0078002D.FLO", "/nowhere/one\n/nowhere/two\n");
  Put("out/00FA0007.OUT", "p");
  RescanOutbound(program);
  EXPECT_EQ(LinesShown(),
            (std::vector<std::string>{"/nowhere/one", "/nowhere/two", "00FA0007.OUT"}));
  EXPECT_EQ(program.outboundList.size(), 4u);
}

TEST_F(ScanTest, TheScanPicksTheFirstVisibleRowOfTheNodeActedOn) {
  Put("out/00FA0007.BSY", "");
  Put("out/00FA0007.OUT", "p");
  Put("out/0078002D.OUT", "p");
  RescanOutbound(program, NetAddress{3, 250, 7, 0});  // the zone is not compared
  ASSERT_NE(ui.list.picked, nullptr);
  EXPECT_EQ(EntryOfRow(ui.list.picked), FindEntry(program.outboundList, 1, 250, 7, TYPE_BUSY));
  program.config.fileFilter = FILTERABLE_TYPES & ~TYPE_BUSY;
  RescanOutbound(program, NetAddress{1, 250, 7, 0});
  EXPECT_EQ(EntryOfRow(ui.list.picked), FindEntry(program.outboundList, 1, 250, 7, TYPE_PACKET));
  RescanOutbound(program, NetAddress{1, 250, 8, 0});
  EXPECT_EQ(ui.list.picked, nullptr);
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  char b[4];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  return hex;
}

// Everything each entry holds, with the place of its list for its parent.
std::vector<std::string> Dump(const OutboundList& list) {
  std::vector<std::string> lines;
  std::map<const OutboundEntry*, size_t> seen;
  for (const OutboundEntry* e = list.front(); e != nullptr; e = e->next) {
    const size_t parent = e->parent != nullptr ? seen.at(e->parent) : 0;
    seen[e] = seen.size() + 1;
    char fields[200];
    snprintf(fields, sizeof fields, "%x %u:%u/%u.%u %llu %u-%u-%u %u:%u:%u %u %d %zu", e->typeWord,
             e->address.zone, e->address.net, e->address.node, e->address.point,
             static_cast<unsigned long long>(e->size), e->lastWrite.year, e->lastWrite.month,
             e->lastWrite.day, e->lastWrite.hour, e->lastWrite.minute, e->lastWrite.second,
             e->lineIndex, int(e->state), parent);
    lines.push_back(std::string(e->name) + "|" + std::string(e->pointDir) + "|" +
                    std::string(e->listedPath) + "|" + Hex(e->head) + "|" + fields);
  }
  return lines;
}

TEST_F(ScanTest, ManyThreadsMakeTheEntriesOfOne) {
  // A hub's outbound in small: enough files that every part of the scan
  // shares its work out, of every kind, in both cases, some of them named
  // by lists, in point directories among them.
  const std::string out = dir.Path("out");
  for (int i = 0; i < 20000; ++i) {
    char name[40];
    const unsigned net = 100 + i / 400, node = 1 + i % 400;
    static const char* kExt[] = {".SU0", ".mo1", ".out", ".CUT", ".hut", ".bsy", ".Z", ".txt"};
    snprintf(name, sizeof name, "out/%04X%04X%s", net, node, kExt[i % 8]);
    dir.Write(name, std::string(size_t(i % 5), 'x'));
    if (i % 97 == 0) dir.SetTime(name, 2001, 3, 5, 23, 59);
  }
  for (int i = 0; i < 300; ++i) {
    char list[40], tick[40], pnt[40];
    snprintf(list, sizeof list, "out/%04X%04X.%s", 300 + i, 1 + i, i % 2 ? "FLO" : "clo");
    snprintf(tick, sizeof tick, "TK%06d.TIC", i);
    // A bundle of another node, a tick, a file that is not there.
    char bundle[20];
    snprintf(bundle, sizeof bundle, "%04X%04X.SU0", 100 + i / 400, 1 + i % 400);
    dir.Write(list, "^" + out + "/" + bundle + "\r\n#" + out + "/" + tick + "\n" +
                        dir.Path("files/gone") + "\n\n");
    dir.Write(std::string("out/") + tick, "tick");
    snprintf(list, sizeof list, "out/%04X%04X.REQ", 300 + i, 1 + i);
    dir.Write(list, "FILES !SECRET\r\nNEWS +5F3A1B2C");
    snprintf(list, sizeof list, "out/%04X%04X.$$%d", 300 + i, 1 + i, i % 10);
    dir.Write(list, test::Bytes({uint8_t(i), 0}));
    snprintf(list, sizeof list, "out/%04X%04X.try", 300 + i, 1 + i);
    dir.Write(list, test::Bytes({uint8_t(i), 0, 1, 0, 3}) + "bad");
    snprintf(pnt, sizeof pnt, i % 3 ? "out/%04x%04x.pnt" : "out/%04X%04X.PNT", 300 + i, 1 + i);
    dir.MakeDir(pnt);
    dir.Write(std::string(pnt) + "/00000001.out", "pp");
    dir.Write(std::string(pnt) + "/00000002.DLO", "");
    dir.Write(std::string(pnt) + "/notes.txt", "n");
  }
  auto scan = [&](unsigned threads) {
    OutboundList list;
    ScanPlace place = program.OutboundPlace();
    place.threads = threads;
    EXPECT_EQ(ScanOutbound(place, &list), ScanStatus::kListed);
    EXPECT_TRUE(list.CheckLinks());
    return Dump(list);
  };
  const std::vector<std::string> one = scan(1);
  ASSERT_EQ(one.size(), 20000u + 300u * (1 + 3 + 1 + 1 + 2 + 1 + 1 + 3));
  for (unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(scan(threads), one);
  }
}

}  // namespace
}  // namespace vnk
