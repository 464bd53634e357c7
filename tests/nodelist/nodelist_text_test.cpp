/*
 * Tests the reading and patching of nodelist text: the header CRC, the split into lines, the
 * parsing of entry lines, and the making of a new list from an old one and a nodediff. Fixture
 * lists are read as raw bytes, and variants made from them, with the CRs taken out, one byte
 * changed or a command altered, give the inputs that are harder to come by. The functions check
 * one another: a list fed in pieces must agree with the whole-list split and CRC, and a patched
 * list must satisfy its own header CRC.
 */
#include "nodelist/compile/nodelist_text.h"

#include <gtest/gtest.h>

#include <string>

#include "nodelist/compile/nodediff.h"

namespace vnk {
namespace {

// Opened as binary so that CR LF and the 0x1A mark arrive unchanged, since the CRC depends on
// them. A file that can't be opened gives an empty string, not a failure of its own.
std::string Data(const std::string& name) {
  FILE* f = fopen((std::string(VNK_NODELIST_DATA) + "/" + name).c_str(), "rb");
  std::string bytes;
  if (f == nullptr) return bytes;
  char buf[65536];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  fclose(f);
  return bytes;
}

// Drops every CR, wherever it stands, which turns a CR LF list into an LF one and leaves all other
// bytes alone.
std::string WithoutCr(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// 0x31C3 for "123456789" is the check value of the CRC-16 with polynomial 0x1021, start value 0
// and no bit reflection. The empty string giving 0 fits that start value, with no final XOR.
TEST(NodelistCrcTest, IsTheCrc16OfTheStandard) {
  EXPECT_EQ(NodelistCrc16("123456789"), 0x31C3);
  EXPECT_EQ(NodelistCrc16(""), 0);
  EXPECT_EQ(NodelistCrc16("A"), 0x58E5);
}

// The stated CRCs of the fixture lists were worked out apart from this
// code, over the bytes after the first line up to the 0x1A.
TEST(NodelistCrcTest, TheHeaderCrcIsCheckedOverTheBytesAfterTheFirstLine) {
  // The status keeps two kinds of success apart: the CRC fits the bytes as they are, or fits only
  // when line ends are counted as CR LF. Both must pass ok().
  struct Case {
    std::string file;
    CrcStatus status;
    uint16_t stated;
  } cases[] = {
      {"testnet/NODELIST.003", CrcStatus::kMatches, 52459},
      {"testnet/expected-NODELIST.010", CrcStatus::kMatches, 2262},
      {"NODELIST.122", CrcStatus::kMatches, 22374},
      {"Z2DAILY.067", CrcStatus::kMatches, 62185},
      {"testnet/othernet.txt", CrcStatus::kMatchesAsCrLf, 7740},
  };
  for (const Case& c : cases) {
    const std::string bytes = Data(c.file);
    // Stops here on an unreadable fixture, so that the failure names the file and isn't taken for
    // a wrong CRC.
    ASSERT_FALSE(bytes.empty()) << c.file;
    const CrcCheck check = CheckNodelistCrc(bytes);
    EXPECT_EQ(check.status, c.status) << c.file;
    EXPECT_EQ(check.stated, c.stated) << c.file;
    EXPECT_TRUE(check.ok());
  }
  // The same list with LF line ends, and with one byte changed.
  std::string lf = WithoutCr(Data("testnet/NODELIST.003"));
  EXPECT_EQ(CheckNodelistCrc(lf).status, CrcStatus::kMatchesAsCrLf);
  std::string changed = Data("testnet/NODELIST.003");
  // The fixture must contain this name, as the index is used without a check. One byte changes and
  // the length stays, and a CRC-16 detects any single-byte change.
  changed[changed.find("Paul_Plain")] = 'B';
  const CrcCheck bad = CheckNodelistCrc(changed);
  EXPECT_EQ(bad.status, CrcStatus::kMismatch);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(DescribeCrc(bad), "CRC 52459 does not match the list (computed " +
                                  std::to_string(bad.computed) + ")");
  // Bytes after the 0x1A are not the list's.
  EXPECT_EQ(CheckNodelistCrc(Data("testnet/NODELIST.003") + "junk").status, CrcStatus::kMatches);
  // A first line that states no CRC has a status of its own, distinct from a mismatch.
  EXPECT_EQ(CheckNodelistCrc(";A list without a CRC\r\n,1,a,b,c,d,300\r\n").status,
            CrcStatus::kNoCrc);
  // 65536 is one past what 16 bits hold, so it is refused and not wrapped to 0. Leading zeros and
  // a trailing blank are accepted: "00042 " gives 42.
  uint16_t crc = 0;
  EXPECT_FALSE(ParseHeaderCrc(";A Day number 003 : 123456", &crc));
  EXPECT_FALSE(ParseHeaderCrc(";A Day number 003 : 65536", &crc));
  EXPECT_TRUE(ParseHeaderCrc(";A Day number 003 : 00042 ", &crc));
  EXPECT_EQ(crc, 42);
}

// A list read in pieces gives the lines and the CRC check of the whole,
// wherever the pieces end (within a CR LF, within the first line, at the
// 0x1A), and large pieces, summed on a thread of their own, the same.
TEST(NodelistCrcTest, AListInPiecesGivesTheLinesAndTheCheckOfTheWhole) {
  std::string big = Data("NODELIST.122");
  const std::string lf = WithoutCr(Data("testnet/NODELIST.003"));
  for (const std::string& list : {Data("testnet/NODELIST.003"), lf, Data("testnet/othernet.txt"),
                                  big, WithoutCr(big)}) {
    std::vector<std::string> whole;
    for (std::string_view line : SplitNodelistLines(list)) whole.emplace_back(line);
    const CrcCheck expected = CheckNodelistCrc(list);
    // Size 1 parts every CR from its LF, while list.size() passes the whole list in one call.
    for (size_t piece : {size_t(1), size_t(2), size_t(7), size_t(64), size_t(300000), list.size()}) {
      SCOPED_TRACE(piece);
      NodelistLineSplitter split;
      std::vector<std::string> lines;
      // Copies each line, because the lines are compared only after all later calls of Add.
      const auto keep = [&](std::string_view line) { lines.emplace_back(line); };
      for (size_t at = 0; at < list.size(); at += piece)
        split.Add(std::string_view(list).substr(at, piece), keep);
      // End comes after the last piece and before Crc; it takes the callback too, so a last line
      // with no line end can still be delivered.
      split.End(keep);
      EXPECT_EQ(lines, whole);
      const CrcCheck got = split.Crc();
      EXPECT_EQ(got.status, expected.status);
      EXPECT_EQ(got.computed, expected.computed);
      // Equal results alone would also pass if both ways failed alike, so the check itself must
      // succeed.
      EXPECT_TRUE(got.ok());
    }
  }
}

TEST(NodelistLinesTest, SplitAtLineEndsUpToTheEndOfFileMark) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitNodelistLines("a\r\nb\nc"), (V{"a", "b", "c"}));
  // The literal is split after \x1a because a hex escape takes in every hex digit that follows,
  // and 'c' is one. The empty line between a and b is kept.
  EXPECT_EQ(SplitNodelistLines("a\r\n\r\nb\r\n\x1a" "c\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitNodelistLines(""), V{});
}

TEST(EntryLineTest, FieldsOfEachKindOfLine) {
  // Rows of comments, blanks and faults give only the line and its kind; their other members are
  // zero or null. Among the entries, "CMX" doesn't count as CM, and a speed of "fast" reads as 0
  // without making the line a fault.
  struct Case {
    const char* line;
    LineKind kind;
    EntryKeyword keyword;
    uint16_t number;
    const char* system;
    const char* location;
    const char* sysop;
    const char* phone;
    uint32_t baud;
    bool cm;
  } cases[] = {
      {"Zone,2,Zone_Two,Brussels,Anna_Zed,32-2-555,9600,CM,XA", LineKind::kEntry,
       EntryKeyword::kZone, 2, "Zone Two", "Brussels", "Anna Zed", "32-2-555", 9600, true},
      {"Region,24,R,Germany,Rolf,-Unpublished-,300,INA:x", LineKind::kEntry, EntryKeyword::kRegion,
       24, "R", "Germany", "Rolf", "-Unpublished-", 300, false},
      {"Host,2400,Net__2400,Berlin,Hans_Host,49-30,33600,XA,CM", LineKind::kEntry,
       EntryKeyword::kHost, 2400, "Net  2400", "Berlin", "Hans Host", "49-30", 33600, true},
      {"Hub,100,H,P,Heidi,1-2,9600", LineKind::kEntry, EntryKeyword::kHub, 100, "H", "P", "Heidi",
       "1-2", 9600, false},
      {"Pvt,102,P,Q,Pia,Unpublished,300,", LineKind::kEntry, EntryKeyword::kPvt, 102, "P", "Q",
       "Pia", "Unpublished", 300, false},
      {"Hold,103,,,,1-2,300,CMX", LineKind::kEntry, EntryKeyword::kHold, 103, "", "", "", "1-2",
       300, false},
      {"Down,104,D,E,F,1-2,300", LineKind::kEntry, EntryKeyword::kDown, 104, "D", "E", "F", "1-2",
       300, false},
      {",65535,N,O,P,1-2,9600,CM", LineKind::kEntry, EntryKeyword::kNone, 65535, "N", "O", "P",
       "1-2", 9600, true},
      {",9,N,O,P,1-2,9600,XA,cm", LineKind::kEntry, EntryKeyword::kNone, 9, "N", "O", "P", "1-2",
       9600, true},  // a flag in lower case is the flag
      {",9,N,O,P,1-2,9600, Cm ", LineKind::kEntry, EntryKeyword::kNone, 9, "N", "O", "P", "1-2",
       9600, true},
      {"hUB,7,N,O,P,1-2,9600", LineKind::kEntry, EntryKeyword::kHub, 7, "N", "O", "P", "1-2", 9600,
       false},
      {",1,N,O,P,1-2,fast", LineKind::kEntry, EntryKeyword::kNone, 1, "N", "O", "P", "1-2", 0,
       false},
      {"Point,3,N,O,P,1-2,300", LineKind::kEntry, EntryKeyword::kPoint, 3, "N", "O", "P", "1-2",
       300, false},
      {";S comment, with, commas", LineKind::kComment},
      {"   ", LineKind::kBlank},
      {"", LineKind::kBlank},
      {",1,N,O,P,1-2", LineKind::kFault},          // six fields
      {"Hub", LineKind::kFault},
      {"Node,1,N,O,P,1-2,300", LineKind::kFault},  // unknown keyword
      {",x1,N,O,P,1-2,300", LineKind::kFault},
      {",65536,N,O,P,1-2,300", LineKind::kFault},
      {",-1,N,O,P,1-2,300", LineKind::kFault},
      {",,N,O,P,1-2,300", LineKind::kFault},
      {"Zone,0,N,O,P,1-2,300", LineKind::kFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EntryLine e;
    std::string problem;
    ASSERT_EQ(ParseEntryLine(c.line, &e, &problem), c.kind);
    if (c.kind == LineKind::kFault) {
      EXPECT_FALSE(problem.empty());
    }
    // The expected names are null pointers in the other rows and must not reach the string
    // comparisons below.
    if (c.kind != LineKind::kEntry) continue;
    EXPECT_EQ(e.keyword, c.keyword);
    EXPECT_EQ(e.number, c.number);
    // The parsed entry keeps the field as written; NodelistName turns each underscore into a
    // space, so "Net__2400" has two.
    EXPECT_EQ(NodelistName(e.systemName), c.system);
    EXPECT_EQ(NodelistName(e.location), c.location);
    EXPECT_EQ(NodelistName(e.sysopName), c.sysop);
    EXPECT_EQ(e.phone, c.phone);
    EXPECT_EQ(e.baud, c.baud);
    EXPECT_EQ(e.continuousMail, c.cm);
  }
  EntryLine e;
  std::string problem;
  // A Boss line carries a full address in its second field and is exempt from the seven-field
  // minimum. Without the zone it is a fault.
  ASSERT_EQ(ParseEntryLine("Boss,2:250/7", &e, &problem), LineKind::kEntry);
  EXPECT_EQ(e.keyword, EntryKeyword::kBoss);
  EXPECT_EQ(e.bossZone, 2);
  EXPECT_EQ(e.bossNet, 250);
  EXPECT_EQ(e.bossNode, 7);
  EXPECT_EQ(ParseEntryLine("Boss,250/7", &e, &problem), LineKind::kFault);
  EXPECT_EQ(ParseEntryLine(",1,N,O,P,1-2", &e, &problem), LineKind::kFault);
  // The empty keyword before the first comma counts as a field: five commas make six.
  EXPECT_EQ(problem, "too few fields (6 of at least 7)");
}

TEST(NodediffTest, GivesTheNewListByteForByteAndItsCrcMatches) {
  const std::string old = Data("testnet/NODELIST.003");
  const std::string diff = Data("testnet/NODEDIFF.010");
  std::string result;
  NodediffProblem problem;
  ASSERT_TRUE(ApplyNodediff(old, diff, &result, &problem)) << problem.line << ": " << problem.text;
  EXPECT_EQ(result, Data("testnet/expected-NODELIST.010"));
  EXPECT_EQ(CheckNodelistCrc(result).status, CrcStatus::kMatches);
  // The same with LF line ends in both files: the result is the same.
  std::string again;
  // Neither input has a CR now, yet the result must equal the first one, so its line ends can't
  // simply be copied from the inputs.
  ASSERT_TRUE(ApplyNodediff(WithoutCr(old), WithoutCr(diff), &again, &problem));
  EXPECT_EQ(again, result);
}

TEST(NodediffTest, ADiffThatDoesNotFitItsListIsRefusedWithItsLine) {
  const std::string old = Data("testnet/NODELIST.003");
  const std::string diff = Data("testnet/NODEDIFF.010");
  // Works on a fresh copy and changes only the first match, so rows don't affect each other. Some
  // rows include the following line to pick out one command among similar ones.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string d = diff;
    const size_t at = d.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return d.replace(at, from.size(), to);
  };
  struct Case {
    std::string diff;
    size_t line;
    std::string text;
  } cases[] = {
      {replace("Day number 003", "Day number 004"), 1,
       "the nodediff's first line is not the first line of the list it is applied to"},
      {replace("C 5", "C 50"), 5, "C 50 runs past the end of the old list (line 15)"},
      {replace("D 1\r\nC 3", "D 9\r\nC 3"), 10, "D 9 runs past the end of the old list (line 15)"},
      {replace("A 1\r\n,9", "A 3\r\n,9"), 12, "A 3 runs past the end of the nodediff"},
      {replace("C 4", "X 4"), 9, "\"X 4\" is not a command (A, C or D and a count)"},
      {replace("C 4", "C four"), 9, "\"C four\" is not a command (A, C or D and a count)"},
      {replace("C 3", "C 2"), 13, "the nodediff ends with 1 lines of the old list not accounted for"},
      {"", 0, "the nodediff is empty"},
  };
  for (const Case& c : cases) {
    // Starts non-empty to show that a refused diff clears the output.
    std::string result = "left over";
    NodediffProblem problem;
    EXPECT_FALSE(ApplyNodediff(old, c.diff, &result, &problem)) << c.text;
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(problem.line, c.line) << c.text;
    EXPECT_EQ(problem.text, c.text);
  }
}

// The stem and its letter case come from the old list, even where the diff's stem differs; only
// the extension is the diff's. An old name with no extension gains one.
TEST(NodediffTest, TheNewListIsNamedAsTheOldOneWithTheDiffsExtension) {
  EXPECT_EQ(NodediffResultName("nodelist.362", "nodediff.003"), "nodelist.003");
  EXPECT_EQ(NodediffResultName("NODELIST.362", "nodediff.003"), "NODELIST.003");
  EXPECT_EQ(NodediffResultName("Z2DAILY.067", "Z2DAIDIF.068"), "Z2DAILY.068");
  EXPECT_EQ(NodediffResultName("nodelist", "nodediff.010"), "nodelist.010");
}

}  // namespace
}  // namespace vnk
