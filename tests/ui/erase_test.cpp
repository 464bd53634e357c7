/*
 * Runs the erase command on single entries of an outbound directory and compares the files' bytes,
 * the rows shown and the boxes raised with what is expected. A test puts files in the outbound,
 * scans them into the program's list, then runs the command on an entry looked up in that list.
 * The scan must follow the files it should know of; a file put there after it plays a change made
 * behind the program's back. Answers to boxes are queued before the command that raises them.
 * Failures are injected through the file system object, and the node's busy flags are checked
 * along the way.
 */
#include "ui/erase.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/action_test.h"
#include "core/config_record.h"
#include "outbound/outbound_list.h"
#include "outbound/scan.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::FsOp;

constexpr const char* kErase = "Erase File Error";

class EraseTest : public test::ActionTest {
 protected:
  // Erases with the question answered Yes.
  Reaction Erase(OutboundEntry* e) {
    // Queued before Run, which asks the question. Tests that set OPT_NO_CONFIRM call Run directly,
    // as no question comes then.
    ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
    return Run(IDM_ERASE, e);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& row : ui.list.Rows()) names.push_back(row[COLUMN_NAME]);
    return names;
  }
};

TEST_F(EraseTest, ALineLeavesItsListByteForByte) {
  // These bytes must come back unchanged when another line of the list is erased.
  const std::string bad = "C:\\FILES\\\xff\xfe.ZIP";  // not valid in any encoding
  // A line goes together with its own line end, and the others keep theirs: "A\nB\r\nC" without C
  // is "A\nB\r\n", and "A\r\nB" without A is "B", with no end added. What follows the \x1a byte
  // stays in the file.
  struct Case {
    std::string list;
    std::string line;  // the one erased
    std::string after;
  } cases[] = {
      {"A\r\nB\r\nC\r\n", "A", "B\r\nC\r\n"},
      {"A\r\nB\r\nC\r\n", "B", "A\r\nC\r\n"},
      {"A\r\nB\r\nC\r\n", "C", "A\r\nB\r\n"},
      {"A\r\n", "A", ""},
      {"A\nB\nC\n", "B", "A\nC\n"},
      {"A\nB\r\nC", "C", "A\nB\r\n"},  // mixed ends, a last line without one
      {"A\r\nB", "A", "B"},
      {"^" + bad + "\r\nB\r\n#D\n", "B", "^" + bad + "\r\n#D\n"},
      {"A\r\nA\r\nB\r\n", "B", "A\r\nA\r\n"},
      {"A\r\nB\r\n\x1a junk after the mark", "A", "B\r\n\x1a junk after the mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ui.boxes.clear();
    Put("00FA0008.flo", c.list);
    Scan();
    // Success asks for a repaint, not a rescan, so the rows must already be right; the comparison
    // below checks that.
    EXPECT_EQ(Erase(Entry(c.line)), Reaction::Repaint());
    ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION}});
    EXPECT_EQ(Get("00FA0008.flo"), c.after);
    // The rows that stay are the lines a new scan reads.
    std::vector<std::string> names = Names();
    // A list of its own, filled from the files as they are now, so the program's rows are not
    // compared with themselves.
    OutboundList reread;
    ASSERT_EQ(ScanOutbound(program.OutboundPlace(), &reread), ScanStatus::kListed);
    std::vector<std::string> lines;
    for (OutboundEntry* e = reread.front(); e != nullptr; e = e->next)
      if (IsListedEntry(*e)) lines.emplace_back(e->listedPath);
    names.erase(names.begin());  // the list's own row
    EXPECT_EQ(names, lines);
  }
}

TEST_F(EraseTest, TheSecondOfTwoEqualLinesIsTheOneErased) {
  Put("00FA0008.flo", "A\r\nA\n");
  Scan();
  // Reached by position, since both lines have the same text: the first `next` is the first A, the
  // second `next` the other.
  OutboundEntry* second = Entry("00FA0008.flo")->next->next;
  ASSERT_EQ(second->listedPath, "A");
  Erase(second);
  // The two line ends differ to tell the lines apart: had the first A gone, "A\n" would be left.
  EXPECT_EQ(Get("00FA0008.flo"), "A\r\n");
}

TEST_F(EraseTest, AListChangedSinceTheScanIsEditedWhereTheLineIsNow) {
  Put("00FA0008.flo", "A\r\nB\r\n");
  Scan();
  // Not scanned again, so the program still holds B as the second line while it is now the third.
  // Erasing by the old position would take A.
  Put("00FA0008.flo", "NEW\r\nA\r\nB\r\n");  // a line put in front since
  Erase(Entry("B"));
  EXPECT_EQ(Get("00FA0008.flo"), "NEW\r\nA\r\n");

  Put("00FA0008.flo", "NEW\r\n");  // A went meanwhile
  ui.boxes.clear();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_LINE_GONE);
  // The rescan names the node of the list: 00FA0008 is net 250, node 8 in hex.
  EXPECT_EQ(Run(IDM_ERASE, Entry("A")), Reaction::Rescan(NetAddress{2, 250, 8, 0}));
  ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_LINE_GONE, kErase, MB_OK | MB_ERROR}});
  EXPECT_EQ(Get("00FA0008.flo"), "NEW\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"00FA0008.flo", "NEW"}));  // rescanned
}

TEST_F(EraseTest, AnObjectGoesWithItsLinesAndTheFilesTheyNameStay) {
  dir.Write("files/NEWS.ZIP", "zip");
  Put("00FA0008.clo", dir.Path("files/NEWS.ZIP") + "\r\n" + dir.Path("files/GONE") + "\r\n");
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA000C.REQ", "FILES !SECRET\r\n");
  Put("00fa000c.hut", test::PacketBytes(250, 12));
  Scan();
  // The list with two lines, the packet, the request with one line, and the other packet: 3 + 1 +
  // 2 + 1.
  ASSERT_EQ(ui.list.Count(), 7u);
  // Takes three rows at once, the list and both its lines, which leaves four. NEWS.ZIP exists and
  // GONE does not; neither matters to the erase.
  Erase(Entry("00FA0008.clo"));
  EXPECT_FALSE(Has("00FA0008.clo"));
  EXPECT_EQ(dir.Read("files/NEWS.ZIP"), "zip");
  EXPECT_EQ(Names(), (std::vector<std::string>{"00FA0008.out", "00fa000c.hut", "00FA000C.REQ",
                                               "FILES !SECRET"}));
  EXPECT_EQ(ui.list.Rows()[0][COLUMN_ADDRESS], "250/8");  // the packet shows it now
  // The entry erased was the first in the list, so its neighbours had to be joined up again.
  EXPECT_TRUE(program.outboundList.CheckLinks());

  // A request's lines go with it just as an attach list's do.
  Erase(Entry("00FA000C.REQ"));
  EXPECT_FALSE(Has("00FA000C.REQ"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"00FA0008.out", "00fa000c.hut"}));
  EXPECT_EQ(ui.list.Rows()[1][COLUMN_ADDRESS], "250/12");
}

TEST_F(EraseTest, NoAnswersNothingAndTheSettingAnswersYes) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_NO);
  // No gives Reaction::None, and both the file and its row stay.
  EXPECT_EQ(Run(IDM_ERASE, Entry("00FA0008.out")), Reaction::None());
  EXPECT_TRUE(Has("00FA0008.out"));
  EXPECT_EQ(ui.list.Count(), 1u);

  program.config.options |= OPT_NO_CONFIRM;
  ui.boxes.clear();
  // No answer is queued: with the option set, the erase must go through without raising a box.
  EXPECT_EQ(Run(IDM_ERASE, Entry("00FA0008.out")), Reaction::Repaint());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(Has("00FA0008.out"));
}

TEST_F(EraseTest, EachFailureIsShownAndLeavesEveryFileAsItWas) {
  Put("00FA0008.flo", "A\r\nB\r\n");
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  // Without the question, the failure's own box is the only one in each case.
  program.config.options |= OPT_NO_CONFIRM;
  // `op` fails once on a path matching `path` while `entry` is erased. Whichever step of replacing
  // the list fails, the message is the same and the old list stays. A failed directory search is
  // reported like a flag that could not be made.
  struct Case {
    FsOp op;
    std::string path;
    std::string entry;
    int message;
    uint32_t style;
  } cases[] = {
      {FsOp::kOpenRead, ".flo", "B", MSG_OPEN_FAILED, MB_OK},
      {FsOp::kRead, ".flo", "B", MSG_OPEN_FAILED, MB_OK},
      {FsOp::kReplaceContents, ".flo", "B", MSG_WRITE_FAILED, MB_OK | MB_ERROR},
      {FsOp::kReplaceWrite, ".flo", "B", MSG_WRITE_FAILED, MB_OK | MB_ERROR},
      {FsOp::kReplaceSync, ".flo", "B", MSG_WRITE_FAILED, MB_OK | MB_ERROR},
      {FsOp::kReplaceRename, ".flo", "B", MSG_WRITE_FAILED, MB_OK | MB_ERROR},
      {FsOp::kRemove, ".out", "00FA0008.out", MSG_ERASE_FAILED, MB_OK | MB_ERROR},
      {FsOp::kRemove, ".flo", "00FA0008.flo", MSG_ERASE_FAILED, MB_OK | MB_ERROR},
      {FsOp::kCreateWhole, ".bsy", "A", MSG_BUSY_FLAG_FAILED, MB_OK | MB_ERROR},
      {FsOp::kSearch, "out", "00FA0008.out", MSG_BUSY_FLAG_FAILED, MB_OK | MB_ERROR},
  };
  // Taken once, before the loop: since each case must leave things as they were, it holds for all
  // of them.
  const auto before = Snapshot();
  const size_t rows = ui.list.Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry + " " + c.path);
    ui.boxes.clear();
    fs.FailOnce(c.op, c.path);
    ui.ExpectBox(c.message);
    EXPECT_EQ(Run(IDM_ERASE, Entry(c.entry)), Reaction::None());
    ExpectBoxes({{c.message, kErase, c.style}});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ui.list.Count(), rows);
    // Drops a failure that was not used up, so it cannot hit the next case.
    fs.Clear();
  }
}

TEST_F(EraseTest, ABusyNodeIsNotTouchedAndNoFlagIsLeftBehind) {
  Put("00FA0008.flo", "A\r\n");
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  program.config.options |= OPT_NO_CONFIRM;
  // Both kinds of flag, in either letter case, make the node busy. They are put there after the
  // scan, so the erase has to look in the directory and not in its list.
  for (const char* flag : {"00fa0008.bsy", "00FA0008.BSY", "00FA0008.csy", "00fa0008.CSY"}) {
    SCOPED_TRACE(flag);
    Put(flag, "4711\n");
    // Taken with the flag in place, so the flag has to survive as well.
    const auto before = Snapshot();
    for (const char* entry : {"A", "00FA0008.out"}) {
      ui.boxes.clear();
      ui.ExpectBox(MSG_NODE_BUSY);
      EXPECT_EQ(Run(IDM_ERASE, Entry(entry)), Reaction::None());
      ExpectBoxes({{MSG_NODE_BUSY, kErase, MB_OK | MB_ERROR}});
      EXPECT_EQ(Snapshot(), before);
    }
    // Each flag is tried alone; one left over would keep the node busy for the next round and hide
    // a miss.
    std::remove(dir.Path("out/" + std::string(flag)).c_str());
  }
  // Taken and given back: after a success and after a failure, no flag.
  fs.FailOnce(FsOp::kRemove, "00FA0008.out");
  ui.boxes.clear();
  ui.ExpectBox(MSG_ERASE_FAILED);
  Run(IDM_ERASE, Entry("00FA0008.out"));
  // The listing holds no flag even though the erase failed.
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.flo", "00FA0008.out"}));
  Run(IDM_ERASE, Entry("A"));
  // The same two names after a success: erasing the only line leaves the list in place, empty, and
  // does not delete it.
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.flo", "00FA0008.out"}));
  EXPECT_EQ(Get("00FA0008.flo"), "");
}

TEST_F(EraseTest, AFlagOrAFileOfNoNodeIsErasedWithoutTakingAFlag) {
  Put("00FA0008.bsy", "4711\n");
  Put("README.txt", "stray");
  Put("00FA0015.z", "");
  Scan();
  program.config.options |= OPT_NO_CONFIRM;
  // The .bsy entry is itself a busy flag, so an erase that first checked its node would find it
  // busy and leave the file there.
  for (const char* name : {"00FA0008.bsy", "README.txt", "00FA0015.z"}) {
    EXPECT_EQ(Run(IDM_ERASE, Entry(name)), Reaction::Repaint()) << name;
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(dir.List("out").empty());
  EXPECT_EQ(fs.Calls(FsOp::kCreateExclusive), 0);
}

}  // namespace
}  // namespace vnk
