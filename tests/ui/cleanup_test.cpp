#include "ui/cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/commands.h"
#include "ui/action_test.h"
#include "core/config_record.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::FsOp;

class CleanupTest : public test::ActionTest {
 protected:
  // An outbound with some of every class and things no clean-up touches.
  void MakeOutbound() {
    std::filesystem::remove_all(Out());
    dir.MakeDir("out");
    dir.Write("here.txt", "here");
    Put("00FA0008.$$1", std::string("\x03\x00", 2));
    Put("00FA000C.$$2", std::string("\x01\x00", 2));
    Put("00FB0001.$$3", "");
    Put("00000001.mo0", "");   // truncated bundle
    Put("00000002.tu1", "x");  // not truncated
    Put("readme.txt", "other");
    Put("notes.doc", "other");
    // Two missing files; one there and one missing; no line at all.
    Put("00FA0008.flo", "^" + dir.Path("gone1") + "\r\n" + dir.Path("gone2") + "\r\n");
    Put("00FA000C.clo", dir.Path("here.txt") + "\r\n#" + dir.Path("gone3") + "\r\n");
    Put("00FB0001.hlo", "");
    Put("00FA0008.out", test::PacketBytes(250, 8));
    Put("00FA0008.req", "FILES\r\n");
    Put("x.tic", "tick");
    Scan();
  }
  Reaction Clean(int command) {
    reaction = RunCommand(program, command);
    CarryOut(program, reaction);
    return reaction;
  }
  // The text of box `i` after its first line.
  std::string Detail(size_t i) const {
    const std::string& text = ui.boxes.at(i).text;
    const size_t nl = text.find('\n');
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
  }
  // A clean-up's question and its summary, the boxes in between.
  void ExpectAskedAndDone(std::vector<Box> between = {}) {
    std::vector<Box> boxes = {{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION}};
    boxes.insert(boxes.end(), between.begin(), between.end());
    boxes.push_back({MSG_CLEANUP_DONE, "VNK Cleanup", MB_OK | MB_INFORMATION});
    ExpectBoxes(boxes);
  }
  // What never goes.
  static std::vector<std::string> Kept(std::vector<std::string> more) {
    std::vector<std::string> all = {"00000002.tu1", "00FA0008.out", "00FA0008.req", "x.tic"};
    all.insert(all.end(), more.begin(), more.end());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// Each command asks what it will remove, by name (one) or by the count
// and the first names (several), removes it, and says what it did.
TEST_F(CleanupTest, EachCommandRemovesItsClassAndNothingElse) {
  const std::string here = dir.Path("here.txt") + "\r\n";
  const std::string gone3 = "#" + dir.Path("gone3") + "\r\n";
  const std::string flo = "^" + dir.Path("gone1") + "\r\n" + dir.Path("gone2") + "\r\n";
  const std::string lines = "This removes 3 lines from their attach lists: ^" +
                            dir.Path("gone1") + ", " + dir.Path("gone2") + ", #" +
                            dir.Path("gone3") + ".";
  struct Case {
    int command;
    std::vector<std::string> left;  // beside the files nothing touches
    std::string flo, clo;           // the lists' bytes after ("-": gone)
    std::string asked, done;        // the question's lines and the summary's
  } cases[] = {
      {IDM_CLEAN_NO_CONNECT,
       {"00000001.mo0", "00FA0008.flo", "00FA000C.clo", "00FB0001.hlo", "notes.doc", "readme.txt"},
       flo, here + gone3, "This deletes 3 files: 00FA0008.$$1, 00FA000C.$$2, 00FB0001.$$3.",
       "Files removed: 3\nLines removed: 0"},
      {IDM_CLEAN_TRUNC_ARCMAIL,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00FA0008.flo", "00FA000C.clo",
        "00FB0001.hlo", "notes.doc", "readme.txt"},
       flo, here + gone3, "This deletes 00000001.mo0.", "Files removed: 1\nLines removed: 0"},
      {IDM_CLEAN_OTHER,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00000001.mo0", "00FA0008.flo",
        "00FA000C.clo", "00FB0001.hlo"},
       flo, here + gone3, "This deletes 2 files: readme.txt, notes.doc.",
       "Files removed: 2\nLines removed: 0"},
      // The lines go, the lists stay (one of them empty now).
      {IDM_CLEAN_MISSING,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00000001.mo0", "00FA0008.flo",
        "00FA000C.clo", "00FB0001.hlo", "notes.doc", "readme.txt"},
       "", here, lines, "Files removed: 0\nLines removed: 3"},
      {IDM_CLEAN_EMPTY_FIAT,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00000001.mo0", "00FA0008.flo",
        "00FA000C.clo", "notes.doc", "readme.txt"},
       flo, here + gone3, "This deletes 00FB0001.hlo.", "Files removed: 1\nLines removed: 0"},
      // A second pass finds 250/8's list empty once its lines went: the
      // question counts it already.
      {IDM_CLEAN_ALL, {"00FA000C.clo"}, "-", here, "", "Files removed: 8\nLines removed: 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    MakeOutbound();
    ui.boxes.clear();
    ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
    ui.ExpectBox(MSG_CLEANUP_DONE);
    EXPECT_EQ(Clean(c.command), Reaction::Repaint());
    ExpectAskedAndDone();
    if (!c.asked.empty()) {
      EXPECT_EQ(Detail(0), c.asked);
    }
    EXPECT_EQ(Detail(1), c.done);
    EXPECT_EQ(dir.List("out"), Kept(c.left));
    if (c.flo != "-") {
      EXPECT_EQ(Get("00FA0008.flo"), c.flo);
    }
    EXPECT_EQ(Get("00FA000C.clo"), c.clo);
    EXPECT_TRUE(program.outboundList.CheckLinks());
  }
}

TEST_F(CleanupTest, NoChangesNothingAndTheOptionAsksNothing) {
  MakeOutbound();
  const auto before = Snapshot();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_NO);
  EXPECT_EQ(Clean(IDM_CLEAN_ALL), Reaction::None());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Detail(0),
            "This deletes 8 files: readme.txt, notes.doc, 00000001.mo0 and 5 more.\n"
            "This removes 3 lines from their attach lists: ^" + dir.Path("gone1") + ", " +
                dir.Path("gone2") + ", #" + dir.Path("gone3") + ".");
  ui.boxes.clear();
  program.config.options |= OPT_NO_CONFIRM;
  ui.ExpectBox(MSG_CLEANUP_DONE);
  Clean(IDM_CLEAN_NO_CONNECT);
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_CLEANUP_DONE});  // no question
  EXPECT_FALSE(Has("00FA0008.$$1"));
  EXPECT_FALSE(Has("00FB0001.$$3"));
}

// Nothing of the classes in the list: no question, and the box says so.
TEST_F(CleanupTest, NothingToRemoveAsksNothingAndSaysSo) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Scan();
  ui.ExpectBox(MSG_CLEANUP_NOTHING);
  EXPECT_EQ(Clean(IDM_CLEAN_ALL), Reaction::Repaint());
  ExpectBoxes({{MSG_CLEANUP_NOTHING, "VNK Cleanup", MB_OK | MB_INFORMATION}});
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA0008.out"});
}

// A list of blank lines names no file: the scan shows it empty, and the
// Empty FiAt clean-up deletes it.
TEST_F(CleanupTest, AListOfBlankLinesIsEmpty) {
  Put("00FA0008.flo", "\r\n\r\n");
  Put("00FA000C.clo", " \t\n\n");
  Put("00FB0001.hlo", "\r\n" + dir.Path("gone") + "\r\n");  // a line that names a file
  Scan();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  EXPECT_EQ(Clean(IDM_CLEAN_EMPTY_FIAT), Reaction::Repaint());
  EXPECT_EQ(Detail(0), "This deletes 2 files: 00FA0008.flo, 00FA000C.clo.");
  EXPECT_EQ(Detail(1), "Files removed: 2\nLines removed: 0");
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FB0001.hlo"});
}

TEST_F(CleanupTest, WhatCannotBeErasedIsReportedOnceAndTheRestJudgedByItself) {
  MakeOutbound();
  fs.Fail(FsOp::kRemove, "notes.doc");
  fs.Fail(FsOp::kReplaceContents, "00FA0008.flo");
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_ERASE_FAILED);  // Other files come first: they belong to no node
  ui.ExpectBox(MSG_WRITE_FAILED);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  Clean(IDM_CLEAN_ALL);
  // One box for the list of two missing lines, one for the file.
  ExpectAskedAndDone({{MSG_ERASE_FAILED, "Erase File Error", MB_OK | MB_ERROR},
                      {MSG_WRITE_FAILED, "Erase File Error", MB_OK | MB_ERROR}});
  EXPECT_EQ(Detail(3), "Files removed: 6\nLines removed: 1\nNot removed (told of above): 2");
  EXPECT_EQ(dir.List("out"), Kept({"00FA0008.flo", "00FA000C.clo", "notes.doc"}));
  EXPECT_EQ(Get("00FA0008.flo"),
            "^" + dir.Path("gone1") + "\r\n" + dir.Path("gone2") + "\r\n");
  EXPECT_EQ(Get("00FA000C.clo"), dir.Path("here.txt") + "\r\n");
}

// An attach list is judged empty as it is now, under its node's flag: one
// that cannot be read (the scan showed it without lines) or that got a line
// since the scan is not deleted.
TEST_F(CleanupTest, AListUnreadableOrFilledSinceTheScanIsNotEmpty) {
  MakeOutbound();
  Put("00FB0002.flo", dir.Path("here.txt") + "\n");
  fs.Fail(FsOp::kOpenRead, "00FB0002.flo");
  Scan();
  const OutboundEntry* list = Entry("00FB0002.flo");
  ASSERT_TRUE(list->next == nullptr || list->next->parent != list);  // shown without lines
  Put("00FB0001.hlo", dir.Path("here.txt") + "\r\n");  // a line since the scan
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_OPEN_FAILED);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  EXPECT_EQ(Clean(IDM_CLEAN_EMPTY_FIAT).kind, Reaction::Kind::kRescan);
  ExpectAskedAndDone({{MSG_OPEN_FAILED, "Erase File Error - 2:251/2", MB_OK}});
  EXPECT_EQ(Detail(2),
            "Files removed: 0\nLines removed: 0\nNot removed (told of above): 1\n"
            "Kept, changed since the scan: 1");
  fs.Clear();
  EXPECT_EQ(Get("00FB0002.flo"), dir.Path("here.txt") + "\n");
  EXPECT_EQ(Get("00FB0001.hlo"), dir.Path("here.txt") + "\r\n");
  EXPECT_FALSE(Has("00fb0001.bsy"));
  EXPECT_FALSE(Has("00fb0002.bsy"));
}

// A line goes as missing only when its file is not there now, under any of
// the prefixes mailers write ("@" send, "-" kill, "!" and "~" skip): a file
// queued with one of them, or one that appeared since the scan, stays
// queued.
TEST_F(CleanupTest, AMissingLineGoesOnlyWhenNoFileIsThereUnderAnyPrefix) {
  MakeOutbound();
  const std::string here = dir.Path("here.txt");
  const std::string kept = "@" + here + "\r\n-" + here + "\n!" + here + "\r\n" +
                           dir.Path("later") + "\r\n";
  Put("00FA0014.flo", kept + "~" + dir.Path("gone4") + "\r\n" + dir.Path("gone5") + "\r\n");
  Scan();
  dir.Write("later", "appeared since the scan");
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  Clean(IDM_CLEAN_MISSING);
  EXPECT_EQ(Get("00FA0014.flo"), kept);
  EXPECT_EQ(Get("00FA000C.clo"), here + "\r\n");
  EXPECT_FALSE(Has("00fa0014.bsy"));
}

// A call lock is the mailer's, like a busy flag: the Other clean-up leaves
// it, in either letter case.
TEST_F(CleanupTest, TheOtherCleanUpLeavesTheMailersCallLocks) {
  MakeOutbound();
  Put("00fa0014.csy", "123\n");
  Put("00FA0015.CSY", "456\n");
  Scan();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  Clean(IDM_CLEAN_OTHER);
  EXPECT_EQ(Get("00fa0014.csy"), "123\n");
  EXPECT_EQ(Get("00FA0015.CSY"), "456\n");
  EXPECT_FALSE(Has("readme.txt"));
  EXPECT_FALSE(Has("notes.doc"));
}

TEST_F(CleanupTest, ABusyNodesEntriesStayAndTheNodeIsReportedOnce) {
  MakeOutbound();
  Put("00fa0008.bsy", "123\n");
  Scan();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_NODE_BUSY);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  Clean(IDM_CLEAN_ALL);
  ExpectAskedAndDone({{MSG_NODE_BUSY, "Erase File Error - 2:250/8", MB_OK | MB_ERROR}});
  EXPECT_EQ(Detail(2), "Files removed: 6\nLines removed: 1\nNodes skipped as busy: 2:250/8");
  EXPECT_EQ(dir.List("out"), Kept({"00FA0008.$$1", "00FA0008.flo", "00FA000C.clo",
                                   "00fa0008.bsy"}));
  EXPECT_EQ(Get("00fa0008.bsy"), "123\n");
}

}  // namespace
}  // namespace vnk
