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
  // What never goes.
  static std::vector<std::string> Kept(std::vector<std::string> more) {
    std::vector<std::string> all = {"00000002.tu1", "00FA0008.out", "00FA0008.req", "x.tic"};
    all.insert(all.end(), more.begin(), more.end());
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST_F(CleanupTest, EachCommandRemovesItsClassAndNothingElse) {
  const std::string here = dir.Path("here.txt") + "\r\n";
  const std::string gone3 = "#" + dir.Path("gone3") + "\r\n";
  const std::string flo = "^" + dir.Path("gone1") + "\r\n" + dir.Path("gone2") + "\r\n";
  struct Case {
    int command;
    std::vector<std::string> left;  // beside the files nothing touches
    std::string flo, clo;           // the lists' bytes after ("-": gone)
  } cases[] = {
      {IDM_CLEAN_NO_CONNECT,
       {"00000001.mo0", "00FA0008.flo", "00FA000C.clo", "00FB0001.hlo", "notes.doc", "readme.txt"},
       flo, here + gone3},
      {IDM_CLEAN_TRUNC_ARCMAIL,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00FA0008.flo", "00FA000C.clo",
        "00FB0001.hlo", "notes.doc", "readme.txt"},
       flo, here + gone3},
      {IDM_CLEAN_OTHER,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00000001.mo0", "00FA0008.flo",
        "00FA000C.clo", "00FB0001.hlo"},
       flo, here + gone3},
      // The lines go, the lists stay (one of them empty now).
      {IDM_CLEAN_MISSING,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00000001.mo0", "00FA0008.flo",
        "00FA000C.clo", "00FB0001.hlo", "notes.doc", "readme.txt"},
       "", here},
      {IDM_CLEAN_EMPTY_FIAT,
       {"00FA0008.$$1", "00FA000C.$$2", "00FB0001.$$3", "00000001.mo0", "00FA0008.flo",
        "00FA000C.clo", "notes.doc", "readme.txt"},
       flo, here + gone3},
      // A second pass finds 250/8's list empty once its lines went.
      {IDM_CLEAN_ALL, {"00FA000C.clo"}, "-", here},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    MakeOutbound();
    ui.boxes.clear();
    ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
    EXPECT_EQ(Clean(c.command), Reaction::Repaint());
    ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION}});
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
  ui.boxes.clear();
  program.config.options |= OPT_NO_CONFIRM;
  Clean(IDM_CLEAN_NO_CONNECT);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(Has("00FA0008.$$1"));
  EXPECT_FALSE(Has("00FB0001.$$3"));
}

TEST_F(CleanupTest, WhatCannotBeErasedIsReportedOnceAndTheRestJudgedByItself) {
  MakeOutbound();
  fs.Fail(FsOp::kRemove, "notes.doc");
  fs.Fail(FsOp::kReplaceContents, "00FA0008.flo");
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_ERASE_FAILED);  // Other files come first: they belong to no node
  ui.ExpectBox(MSG_WRITE_FAILED);
  Clean(IDM_CLEAN_ALL);
  // One box for the list of two missing lines, one for the file.
  ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_ERASE_FAILED, "Erase File Error", MB_OK | MB_ERROR},
               {MSG_WRITE_FAILED, "Erase File Error", MB_OK | MB_ERROR}});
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
  EXPECT_EQ(Clean(IDM_CLEAN_EMPTY_FIAT).kind, Reaction::Kind::kRescan);
  ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_OPEN_FAILED, "Erase File Error - 2:251/2", MB_OK}});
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
  Clean(IDM_CLEAN_ALL);
  ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_NODE_BUSY, "Erase File Error - 2:250/8", MB_OK | MB_ERROR}});
  EXPECT_EQ(dir.List("out"), Kept({"00FA0008.$$1", "00FA0008.flo", "00FA000C.clo",
                                   "00fa0008.bsy"}));
  EXPECT_EQ(Get("00fa0008.bsy"), "123\n");
}

}  // namespace
}  // namespace vnk
