// Outbound trees as real mailers and tossers leave them: zone outbounds,
// point directories, every flow-line prefix, LF-only lists, the mailer's
// own control files, bundles with names that say nothing.
#include "outbound/point_dirs.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/address.h"
#include "program/list_display.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "program/reaction.h"
#include "support/outbound_test.h"

namespace vnk {
namespace {

// Each test builds a real outbound tree on disk, has it scanned, and compares the rows shown and
// the entries kept with what the file names and lists call for. Put writes the files, Scan makes
// one directory the outbound and reads it in, and Rows gives the list as text. The tests then look
// into program.outboundList for what the rows leave out, such as the zone and the point directory
// of an entry.
class PointDirsTest : public test::OutboundTest {
 protected:
  // The own zone is 2, so entries of out.001 must come out in zone 1 and those of the base
  // outbound in zone 2. Net and node count too: a bundle no list names is placed by its distance
  // from 5020/100.
  PointDirsTest() { program.config.ownAddress = {2, 5020, 100, 0}; }

  // This hides the base's Put, hence the qualified call inside. Every file gets the same date,
  // which no test here looks at because Rows leaves out date and time.
  void Put(const std::string& name, std::string_view bytes) {
    OutboundTest::Put(name, bytes, 2026, 12, 22, 7, 30);
  }

  // The zone is set before the rescan, as the entries found are expected to carry it. A failed
  // ASSERT_TRUE leaves only this helper, not the test that called it.
  void Scan(const std::string& outbound) {
    SetConfigText(program.config.outboundDir, dir.Path(outbound));
    ASSERT_TRUE(SetCurrentZone(program, dir.Path(outbound)));
    RescanOutbound(program);
  }

  // Address, Type and File Name/Path of every row shown.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const auto& r : ui.list.Rows())
      rows.push_back(r[COLUMN_ADDRESS] + "|" + r[COLUMN_TYPE] + "|" + r[COLUMN_SIZE] + "|" +
                     r[COLUMN_NAME]);
    return rows;
  }
};

TEST_F(PointDirsTest, NamesOfPointDirectoriesAndTheirFiles) {
  uint16_t net = 0, node = 0, point = 0;
  // The eight hex digits are net and node, four each: 0x139c is 5020 and 0x0002 is 2.
  EXPECT_TRUE(ParsePointDirName("139c0002.pnt", &net, &node));
  EXPECT_EQ(net, 0x139c);
  EXPECT_EQ(node, 2);
  EXPECT_TRUE(ParsePointDirName("139C0002.PNT", &net, &node));
  // One digit short, extension short, a digit that is not hex, a character too many, and no digits
  // at all.
  for (const char* bad : {"139c002.pnt", "139c0002.pn", "139c00x2.pnt", "139c0002.pntx", ".pnt"})
    EXPECT_FALSE(ParsePointDirName(bad, &net, &node)) << bad;
  EXPECT_EQ(PointDirName(5020, 2), "139c0002.pnt");

  EXPECT_TRUE(ParsePointFileName("00000007.dlo", &point));
  EXPECT_EQ(point, 7);
  EXPECT_TRUE(ParsePointFileName("0000FFFF.OUT", &point));
  EXPECT_EQ(point, 0xFFFF);
  // Point 0 is the node itself and so no point file; 00010007 does not fit the 16 bits of a point.
  // The rest lack a digit, the extension or a hex name.
  for (const char* bad : {"00000000.out", "00010007.out", "0000007.out", "00000007", "readme.txt"})
    EXPECT_FALSE(ParsePointFileName(bad, &point)) << bad;
}

// binkd on Linux: a zone outbound with points, LF lines, control files.
TEST_F(PointDirsTest, ABinkdZoneOutboundWithPoints) {
  const std::string files = dir.Path("files");
  for (const char* f : {"sent.zip", "skip.zip", "kill.zip", "keep.zip", "trunc.zip", "del.zip"})
    Put(std::string("files/") + f, "12345");
  // One line for each prefix, LF only, with a blank line in the middle that must give no row. The
  // last file was never written, so its row says Missing.
  Put("out.001/139c0001.ilo", "~" + files + "/sent.zip\n!" + files + "/skip.zip\n-" + files +
                                  "/kill.zip\n\n@" + files + "/keep.zip\n#" + files +
                                  "/trunc.zip\n^" + files + "/del.zip\n~" + files + "/gone.zip\n");
  Put("out.001/139c0001.iut", std::string(60, '\0'));
  // Flags naming no process (what a scan judges of them is busy_flag_test's).
  Put("out.001/139c0001.csy", "busy\n");
  Put("out.001/139c0001.bsy", "busy\n");
  Put("out.001/139c0001.hld", "1700000000\n");
  // Three good connects, 258 bad, and the last error.
  Put("out.001/139c0001.try", test::Bytes({0x03, 0x00, 0x02, 0x01, 0x07}) + "refused");
  Put("out.001/139c0002.pnt/00000007.dlo", "");  // binkd's own poll for 1:5020/2.7
  // Directory and file are in upper case here, unlike those of 5020/2; both spellings must be
  // read, and kept as they are on disk.
  Put("out.001/139C0001.PNT/00000007.OUT", std::string(60, '\0'));
  Put("out.001/139C0001.PNT/00000007.bsy", "on\n");
  Put("out.001/139C0001.PNT/00000003.hut", std::string(60, '\0'));
  // A file in a point directory whose name gives no point goes with no node, and its row shows the
  // directory in front of the name.
  Put("out.001/139C0001.PNT/readme.txt", "x");
  Put("out.001/bad name.out", "x");
  Scan("out.001");

  // The expected text is made with localtime_r so that it holds in any time zone. tm_year counts
  // from 1900 and is printed as it is, so 2023 reads 123.
  struct tm tm;
  time_t held = 1700000000;
  localtime_r(&held, &tm);
  char heldText[64];
  snprintf(heldText, sizeof heldText, " (held until %d%02d%02d %02d%02d)", tm.tm_year,
           tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  const std::string five = "      5|";
  // An empty address cell means the same address as the row above. Files of no node come first,
  // then each node followed by its points, whatever order the files were written in.
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "N/A|Other|      1|bad name.out",
                        "|Other|      1|139C0001.PNT/readme.txt",
                        "5020/1|NodeBusy|      5|139c0001.bsy",
                        "|CallBusy|      5|139c0001.csy",
                        std::string("|Held|     11|139c0001.hld") + heldText,
                        "|FiAt Immd|" + SizeOf("out.001/139c0001.ilo") + "|139c0001.ilo",
                        "||" + five + "~" + files + "/sent.zip",
                        "||" + five + "!" + files + "/skip.zip",
                        "||" + five + "-" + files + "/kill.zip",
                        "||" + five + "@" + files + "/keep.zip",
                        "||" + five + "#" + files + "/trunc.zip",
                        "||" + five + "^" + files + "/del.zip",
                        "||Missing|~" + files + "/gone.zip",
                        "|Poll Immd|     60|139c0001.iut",
                        "|Tries|     12|139c0001.try (3 good, 258 bad) refused",
                        "5020/1.3|Poll Hold|     60|00000003.hut",
                        "5020/1.7|NodeBusy|      3|00000007.bsy",
                        "|Poll Norm|     60|00000007.OUT",
                        "5020/2.7|FiAt Drec|      0|00000007.dlo",
                    }));
  // Each entry knows its zone, its point and its directory.
  const OutboundList& list = program.outboundList;
  // The type asked for carries no flavor, yet it finds the direct list 00000007.dlo.
  OutboundEntry* poll = FindEntry(list, NetAddress{1, 5020, 2, 7}, TYPE_ATTACH_LIST);
  ASSERT_NE(poll, nullptr);
  EXPECT_EQ(poll->pointDir, "139c0002.pnt");
  EXPECT_EQ(EntryDirectory(dir.Path("out.001"), *poll), dir.Path("out.001/139c0002.pnt"));
  EXPECT_EQ(Entry("00000007.OUT")->pointDir, "139C0001.PNT");
  EXPECT_EQ(Entry("00000007.OUT")->address, (NetAddress{1, 5020, 1, 7}));
  EXPECT_EQ(Entry("139c0001.iut")->address, (NetAddress{1, 5020, 1, 0}));
  EXPECT_EQ(Entry("139c0001.iut")->typeWord, TYPE_PACKET | FlavorWord(FLAVOR_IMMEDIATE));
  // A point's entries are not its node's.
  EXPECT_EQ(FindEntry(list, 1, 5020, 2, TYPE_ATTACH_LIST), nullptr);
  EXPECT_EQ(FindEntry(list, 1, 5020, 1, TYPE_PACKET), Entry("139c0001.iut"));
  EXPECT_EQ(FindEntry(list, 2, 5020, 1, TYPE_PACKET), nullptr);  // not the own zone
  EXPECT_TRUE(ui.boxes.empty());
}

// A tosser's base outbound: bundles named freely and listed in the attach
// lists of nodes and points, CR LF and LF lists, ticks.
TEST_F(PointDirsTest, ATossersOutboundWithTodaysBundleNames) {
  const std::string out = dir.Path("out");
  Put("out/3a9f1c2b.we0", "bundle of 5020/1");
  Put("out/5b7e0c11.MO1", "bundle of 5020/2.7");
  // The name holds the distance from the own address: net 5020 - 0 and node 100 - 0x0a give
  // 5020/90.
  Put("out/0000000a.th0", "unlisted");  // 5020/90 by its name
  Put("out/139c0001.flo", "^" + out + "/3a9f1c2b.we0\r\n" + out + "/TK000001.TIC\r\n");
  Put("out/TK000001.TIC", "tick");
  // The list lies in the point directory but the bundle it names lies in the base outbound.
  Put("out/139c0002.pnt/00000007.hlo", "#" + out + "/5b7e0c11.MO1\n");
  // A file elsewhere of a bundle's name is not the bundle.
  Put("files/0000000a.th0", "other");
  Put("out/139c0003.flo", dir.Path("files/0000000a.th0") + "\n");
  Scan("out");
  // Listed bundles stand under the node or point whose list names them. The sizes tell the two
  // files named 0000000a.th0 apart: 5 bytes for the one listed, 8 for the bundle, which stays with
  // 5020/90.
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "5020/1|FiAt Norm|" + SizeOf("out/139c0001.flo") + "|139c0001.flo",
                        "||     16|^" + out + "/3a9f1c2b.we0",
                        "||      4|" + out + "/TK000001.TIC",
                        "|ArcMail|     16|3a9f1c2b.we0",
                        "|Tick|      4|TK000001.TIC",
                        "5020/2.7|FiAt Hold|" + SizeOf("out/139c0002.pnt/00000007.hlo") +
                            "|00000007.hlo",
                        "||     18|#" + out + "/5b7e0c11.MO1",
                        "|ArcMail|     18|5b7e0c11.MO1",
                        "5020/3|FiAt Norm|" + SizeOf("out/139c0003.flo") + "|139c0003.flo",
                        "||      5|" + dir.Path("files/0000000a.th0"),
                        "5020/90|ArcMail|      8|0000000a.th0",
                    }));
  EXPECT_EQ(Entry("5b7e0c11.MO1")->address, (NetAddress{2, 5020, 2, 7}));
  // The address comes from the list, the directory from where the file lies; taking the list's
  // directory too would give a path with no file.
  EXPECT_EQ(Entry("5b7e0c11.MO1")->pointDir, "");
}

TEST_F(PointDirsTest, TheAddressColumnAndThePickTreatAPointAsItsOwnRun) {
  Put("out/139c0002.out", "p");
  Put("out/139c0002.pnt/00000007.out", "p");
  Put("out/139c0002.pnt/00000007.flo", "");
  Put("out/139c0002.pnt/00000008.out", "p");
  SetConfigText(program.config.outboundDir, dir.Path("out"));
  // The rescan is called directly, as Scan has no way to pass the address to pick.
  RescanOutbound(program, NetAddress{2, 5020, 2, 7});
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "5020/2|Poll Norm|      1|139c0002.out",
                        "5020/2.7|FiAt Norm|      0|00000007.flo",
                        "|Poll Norm|      1|00000007.out",
                        "5020/2.8|Poll Norm|      1|00000008.out",
                    }));
  ASSERT_NE(ui.list.picked, nullptr);
  // The pick is the first row of 2.7, not the row of 5020/2 above it, which differs in the point
  // alone.
  EXPECT_EQ(EntryOfRow(ui.list.picked),
            FindEntry(program.outboundList, NetAddress{2, 5020, 2, 7}, TYPE_ATTACH_LIST));
}

TEST_F(PointDirsTest, ControlFilesThatSayLittle) {
  // A .try file holds two 16-bit counts, low byte first and unsigned, then the length of a comment
  // and its text: FF FF 00 01 00 is 65535 good, 256 bad, no comment. A length of 0x20 with three
  // characters left yields just those three, the control character shown as a space.
  struct Case {
    const char* name;
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"139c0001.try", test::Bytes({0x01, 0x00, 0x02, 0x00}), "139c0001.try"},  // too short
      // What binkd leaves after one good session.
      {"139c0001.try", test::Bytes({0x01, 0x00, 0x00, 0x00, 0x00}), "139c0001.try (1 good, 0 bad)"},
      {"139c0001.try", test::Bytes({0xFF, 0xFF, 0x00, 0x01, 0x00}),
       "139c0001.try (65535 good, 256 bad)"},
      // A comment longer than the file, with a control character.
      {"139c0001.try", test::Bytes({0x00, 0x00, 0x00, 0x00, 0x20, 'a', 0x07, 'b'}),
       "139c0001.try (0 good, 0 bad) a b"},
      {"139c0001.hld", "soon\n", "139c0001.hld"},
      {"139c0001.hld", "", "139c0001.hld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    dir.Write(std::string("out/") + c.name, c.bytes);
    SetConfigText(program.config.outboundDir, dir.Path("out"));
    RescanOutbound(program);
    ASSERT_EQ(ui.list.Count(), 1u);
    EXPECT_EQ(ui.list.Rows()[0][COLUMN_NAME], c.shown);
    // The cases use two file names, so a file left behind would add a second row to the next case
    // and fail its count.
    std::remove(dir.Path(std::string("out/") + c.name).c_str());
  }
}

}  // namespace
}  // namespace vnk
