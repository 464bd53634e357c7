// The pop-up's actions on every marked row, the poll of the marked rows'
// nodes, and marking by a wildcard, as the operator runs them: the
// questions asked once, the bytes on disk, the one box that tells what was
// done, and no busy flag of ours while any box is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "program/row_marks.h"
#include "resources/vnk_rc.h"
#include "shell/commands.h"
#include "ui/action_test.h"
#include "ui/poll.h"

namespace vnk {
namespace {

using test::Call;
using test::FsOp;
using test::Click;
using test::Enter;
using test::Type;

// The tests lay files in the outbound directory, scan them into rows, mark rows, queue the answers
// to the boxes and dialogs they expect, and then run a command. They check the box texts, the
// bytes left on disk and the marks that remain. The order matters: Mark looks its names up among
// the rows, so Scan must come first, and an answer must be queued before the command that needs
// it. A file put after Scan is on disk but has no row yet.
class MarkedActionsTest : public test::ActionTest {
 protected:
  // Hangs a check on the box hook, so every test of this fixture also proves that the actions give
  // their busy flags back before they ask or tell anything. A flag held while the operator thinks
  // would keep the mailer off that node.
  MarkedActionsTest() {
    // While each box is open no flag of ours stands: only the mailer's.
    ui.whileBoxOpen = [this](const test::ShownBox& box) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(Out())) {
        const std::string name = e.path().filename().string();
        // The length test comes first because size() - 4 would wrap round for a shorter name. Both
        // comparisons mind the letter case, so mailersFlag must be spelled exactly as the file was
        // put.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bsy" && name != mailersFlag)
          ADD_FAILURE() << name << " stands while box " << box.messageId << " is open";
      }
    };
  }
  // This toggles, so naming a row that is already marked unmarks it. A test that scans again in a
  // loop clears the old marks before it calls this.
  void Mark(std::initializer_list<const char*> names) {
    for (const char* n : names) ToggleMark(program.rows, program.rows.RowOf(Entry(n)));
  }
  // The names come in the order MarkedEntries gives, not the order of marking: "/f/b" marked
  // before its list is still expected after it. A line of a list is named by its path, a file by
  // its name.
  std::vector<std::string> MarkedNames() {
    std::vector<std::string> names;
    for (const OutboundEntry* e : MarkedEntries(program.rows))
      names.push_back(std::string(IsListedEntry(*e) ? e->listedPath : e->name));
    return names;
  }
  // Needs at least one box shown since boxes was last cleared. The reference points into the
  // vector, so it must not be kept across a further box.
  const test::ShownBox& LastBox() const { return ui.boxes.back(); }

  // The one flag the hook lets stand. Until a test sets it, a .bsy file found while a box is open
  // is a failure.
  std::string mailersFlag;
};

// Five rows on three nodes, one outcome for each way a row can go: 250/8's two packets are joined,
// 250/9 is busy, and of 250/12's two the packet is renamed while the request is refused. The names
// are hexadecimal net and node, so 00FA000C is 250/12.
TEST_F(MarkedActionsTest, ACrashOfMarkedRowsAsksOnceGoesNodeByNodeAndTellsOnce) {
  const std::string m1 = test::PackedMessageBytes(250, 8, "one", "first");
  const std::string m2 = test::PackedMessageBytes(250, 8, "two", "second");
  Put("00FA0008.out", test::PacketBytes(250, 8, m1));
  Put("00FA0008.hut", test::PacketBytes(250, 8, m2));
  Put("00FA000C.out", test::PacketBytes(250, 12, m1));
  Put("00FA000C.REQ", "NODELIST\r\n");
  Put("00FA0009.out", test::PacketBytes(250, 9, m1));
  mailersFlag = "00fa0009.bsy";
  Scan();
  // Put after Scan, the flag has no row and the rows know nothing of it, so the action has to find
  // the node busy when it comes to it.
  Put(mailersFlag, "4242\n");  // the mailer takes 250/9 after the scan
  Mark({"00FA0008.out", "00FA0008.hut", "00FA0009.out", "00FA000C.out", "00FA000C.REQ"});
  ui.ExpectBox(MSG_MARKED_CONFIRM, MBID_YES);
  // 00FA0008.out and 00FA0008.hut both become 00FA0008.cut. The first finds the name free and only
  // the second has to be joined, which is why the question counts 1 and not 2.
  ui.ExpectBox(MSG_MARKED_MERGE, MBID_YES);  // 250/8's two become one crash packet
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_CRASH, Entry("00FA000C.REQ"));  // the pop-up's row need not be marked

  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].title, "Marked Rows");
  EXPECT_EQ(ui.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
  // rfind from position 0 tests the start of the text. The prefix stops at "00FA0008." because the
  // test leaves open which of that node's two packets is named first.
  EXPECT_EQ(ui.boxes[0].text.rfind("Crash the 5 marked rows: 00FA0008.", 0), 0u)
      << ui.boxes[0].text;
  // The question names three rows and counts the rest: 5 - 3 = 2.
  EXPECT_NE(ui.boxes[0].text.find(" and 2 more?"), std::string::npos) << ui.boxes[0].text;
  EXPECT_EQ(ui.boxes[1].style, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(ui.boxes[1].text.rfind("1 of them would be joined into files that exist: 00FA0008.", 0),
            0u)
      << ui.boxes[1].text;
  // The counts must add up to the marked rows: 3 done, 1 busy and 1 not changed make 5. The joined
  // packet counts as done, and the busy node is given by its address, not by its file.
  EXPECT_EQ(LastBox().text,
            "Crash: 3 of 5 marked rows done\n"
            "Skipped, node busy: 1 (2:250/9)\n"
            "Not changed: 1\n"
            "  00FA000C.REQ: The file is not a bundle or file list");
  EXPECT_EQ(LastBox().style, MB_OK | MB_WARNING);

  std::vector<test::PackedMessage> messages;
  ASSERT_TRUE(test::WalkPacket(Get("00FA0008.cut"), &messages));
  // Both messages are in the one crash packet, so the join neither dropped one nor replaced the
  // file.
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(Has("00FA000C.cut"));
  EXPECT_TRUE(Has("00FA0009.out"));
  // The busy node's packet keeps its old name and the mailer's flag is still there: the action
  // must not remove a flag it did not create.
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.cut", "00FA0009.out",
                                                       "00FA000C.REQ", "00FA000C.cut",
                                                       "00fa0009.bsy"}));
  // One rescan; what was not done stays marked for another try.
  EXPECT_EQ(reaction, Reaction::Rescan());
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0009.out", "00FA000C.REQ"}));
}

// A packet and a list take different extensions for the same flavor, .iut and .ilo. With only two
// rows the question names both and has no "and more" part.
TEST_F(MarkedActionsTest, ImmediateOnMarkedRowsIsNamedImmediateAndGivesEachTheImmediateFlavor) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA000C.flo", "/files/a.zip\r\n");
  Scan();
  Mark({"00FA0008.out", "00FA000C.flo"});
  ui.ExpectBox(MSG_MARKED_CONFIRM, MBID_YES);
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_IMMEDIATE, Entry("00FA0008.out"));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Immediate the 2 marked rows: 00FA0008.out, 00FA000C.flo?");
  EXPECT_EQ(LastBox().text, "Immediate: 2 of 2 marked rows done");
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.iut", "00FA000C.ilo"}));
}

TEST_F(MarkedActionsTest, NoToTheMergeLeavesThoseRowsAndCancelOrNoToTheQuestionChangesNothing) {
  struct Case {
    // The answers to the two questions; a merge of 0 means the second question must not come up at
    // all.
    int confirm, merge;
    bool summary;
    // What must be left in each case. On No to the merge, 00FA000C still becomes .cut and only the
    // clashing row stays. On Cancel even 00FA000C.out keeps its name, so no row may be changed
    // before the merge question is answered.
    std::vector<std::string> files;
  } cases[] = {
      {MBID_YES, MBID_NO, true, {"00FA0008.cut", "00FA0008.hut", "00FA000C.cut"}},
      {MBID_YES, MBID_CANCEL, false, {"00FA0008.cut", "00FA0008.hut", "00FA000C.out"}},
      {MBID_NO, 0, false, {"00FA0008.cut", "00FA0008.hut", "00FA000C.out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.confirm << " " << c.merge);
    // The cases leave different files behind, so each starts from an empty directory and an empty
    // list of boxes.
    std::filesystem::remove_all(Out());
    dir.MakeDir("out");
    ui.boxes.clear();
    Put("00FA0008.cut", test::PacketBytes(250, 8));
    Put("00FA0008.hut", test::PacketBytes(250, 8));
    Put("00FA000C.out", test::PacketBytes(250, 12));
    Scan();
    ClearMarks(program.rows);  // those the last case left
    // 00FA0008.cut is not marked. It is there only to hold the name that 00FA0008.hut would take.
    Mark({"00FA0008.hut", "00FA000C.out"});
    ui.ExpectBox(MSG_MARKED_CONFIRM, c.confirm);
    if (c.merge != 0) ui.ExpectBox(MSG_MARKED_MERGE, c.merge);
    if (c.summary) ui.ExpectBox(MSG_MARKED_SUMMARY);
    Run(IDM_CRASH, Entry("00FA000C.out"));
    EXPECT_EQ(dir.List("out"), c.files);
    if (c.summary) {
      // The row left out by No counts as not changed, with its reason, and the other as done: 1 +
      // 1 = 2.
      EXPECT_EQ(LastBox().text,
                "Crash: 1 of 2 marked rows done\nNot changed: 1\n"
                "  00FA0008.hut: a file of the new name exists; not merged");
    }
  }
}

// One list is marked whole together with one of its two lines, and of another list only one line
// is marked. Under OPT_NO_CONFIRM the summary is the only box expected, so the unmarked line
// "/f/b" goes with its list without a question.
TEST_F(MarkedActionsTest, AnEraseOfMarkedRowsTakesALinesListWithItWithoutAskingUnderNoConfirm) {
  program.config.options |= OPT_NO_CONFIRM;
  Put("00FA0008.flo", "/f/a\r\n/f/b\r\n");
  Put("00FA000C.flo", "/f/c\r\n/f/d\r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  Mark({"00FA0008.flo", "/f/a", "/f/d", "00FA000C.out"});
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_ERASE, Entry("/f/a"));
  // "/f/a" has no file of its own to erase: it went with 00FA0008.flo and still counts as done,
  // which makes the list, its line, "/f/d" and the packet 4 of 4.
  EXPECT_EQ(LastBox().text, "Erase: 4 of 4 marked rows done");
  EXPECT_EQ(LastBox().style, MB_OK | MB_INFORMATION);
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FA000C.flo"});
  // Erasing "/f/d" rewrites its list with the other line kept byte for byte, and the list itself
  // stays because it was not marked.
  EXPECT_EQ(Get("00FA000C.flo"), "/f/c\r\n");
  EXPECT_EQ(program.rows.markedCount(), 0u);
}

// When the action suits none of the marked rows there is nothing to confirm or sum up, so the
// operator gets the refusal alone, once for three rows, and no rescan follows.
TEST_F(MarkedActionsTest, WhenNoMarkedRowCanTakeTheActionItsRefusalIsShownOnce) {
  // Here the flag is one of the marked rows, and it stands through every box of the test, so the
  // hook has to be told of it.
  mailersFlag = "00FA0008.bsy";
  Put(mailersFlag, "1\n");
  // The explicit length keeps the zero byte, at which a plain string literal would end.
  Put("00FA000C.$$2", std::string("\x02\x00", 2));
  Put("readme.txt", "r");
  Scan();
  Mark({"00FA0008.bsy", "00FA000C.$$2", "readme.txt"});
  struct Case {
    int command, box;
  } cases[] = {
      {IDM_CRASH, MSG_NOT_BUNDLE_OR_LIST},
      {IDM_READDRESS, MSG_CANT_READDRESS},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    ui.ExpectBox(c.box);
    Run(c.command, Entry("readme.txt"));
    // Comparing the whole list of boxes proves that no confirmation or summary came with the
    // refusal.
    EXPECT_EQ(ui.BoxIds(), std::vector<int>{c.box});
    EXPECT_EQ(reaction, Reaction::None());
  }
  ui.boxes.clear();
  ui.ExpectBox(MSG_UNORPHAN_INVALID);
  Run(IDM_UNORPHAN, Entry("readme.txt"));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_UNORPHAN_INVALID});
  EXPECT_EQ(dir.List("out").size(), 3u);  // nothing changed
}

// The address and the flavor are each asked in a dialog before the confirmation, and one answer
// serves all the marked rows.
TEST_F(MarkedActionsTest, AReAddressAndAnUnOrphanOfMarkedRowsAskOnceForAll) {
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA000C.hut", test::PacketBytes(250, 12));
  Put("0000FFFB.su0", "bundle");  // 250/12's, no list names them
  Put("0000FFFB.tu0", "bundle");
  Scan();
  Mark({"00FA0008.out", "00FA000C.hut"});
  // Typed without a zone, the address is completed to 2:251/1 in the question. 251 is hexadecimal
  // FB, which gives the new names 00FB0001.
  ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "251/1"), Click(DID_OK)});
  ui.ExpectBox(MSG_MARKED_CONFIRM, MBID_YES);
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_READDRESS, Entry("00FA0008.out"));
  EXPECT_EQ(ui.boxes[0].text,
            "Re-Address to 2:251/1 the 2 marked rows: 00FA0008.out, 00FA000C.hut?");
  EXPECT_EQ(LastBox().text, "Re-Address: 2 of 2 marked rows done");
  EXPECT_TRUE(Has("00FB0001.out") && Has("00FB0001.hut"));

  // Bundles: the warning once, the flavor once.
  Scan();
  // Un-orphaning leaves the bundles' names alone and puts both into their node's attach list. The
  // Hold flavor picked once in the dialog decides that this list is 00FA000C.hlo.
  Mark({"0000FFFB.su0", "0000FFFB.tu0"});
  ui.boxes.clear();
  ui.QueueDialog(DLG_FLAVOR, {Click(IDC_FLAVOR_HOLD), Click(DID_OK)});
  ui.ExpectBox(MSG_MARKED_CONFIRM, MBID_YES);
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_UNORPHAN, Entry("0000FFFB.su0"));
  EXPECT_EQ(LastBox().text, "Un-orphan: 2 of 2 marked rows done");
  const std::string hlo = Get("00FA000C.hlo");
  // The search runs from the bundle's name to the line end, so it holds whatever directory stands
  // before the name.
  EXPECT_NE(hlo.find("0000FFFB.su0\r\n"), std::string::npos) << hlo;
  EXPECT_NE(hlo.find("0000FFFB.tu0\r\n"), std::string::npos) << hlo;
  // One dialog run for two bundles. Clearing boxes above does not matter here, as dialogs are
  // recorded apart from them.
  EXPECT_EQ(ui.Runs(DLG_FLAVOR).size(), 1u);
}

// Two nodes' packets re-addressed to one node meet there: the second is
// offered the merge once, after the first is done, with no flag held.
TEST_F(MarkedActionsTest, AReAddressOfMarkedRowsOntoOneFileOffersTheMergeOnceAfterTheOthers) {
  Put("00FA0008.out", test::PacketBytes(250, 8, test::PackedMessageBytes(250, 8, "one", "a")));
  Put("00FA000C.out", test::PacketBytes(250, 12, test::PackedMessageBytes(250, 12, "two", "b")));
  Scan();
  Mark({"00FA0008.out", "00FA000C.out"});
  ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "251/1"), Click(DID_OK)});
  ui.ExpectBox(MSG_MARKED_CONFIRM, MBID_YES);
  // 00FB0001.out does not exist when the command starts. It appears when 00FA0008.out is renamed,
  // and only then does 00FA000C.out meet a file of its new name.
  ui.ExpectBox(MSG_MARKED_MERGE_READDRESSED, MBID_YES);
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_READDRESS, Entry("00FA0008.out"));
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[1].text,
            "1 of them met files of their new names: 00FA000C.out.  Join them into those "
            "files?  No leaves them as they are");
  EXPECT_EQ(LastBox().text, "Re-Address: 2 of 2 marked rows done");
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00FB0001.out"});
  std::vector<test::PackedMessage> messages;
  ASSERT_TRUE(test::WalkPacket(Get("00FB0001.out"), &messages));
  // One message came from each packet, so the join kept both.
  EXPECT_EQ(messages.size(), 2u);
  // A row joined into another file counts as done and loses its mark just as a renamed one does.
  EXPECT_TRUE(MarkedNames().empty());
}

// Four marked rows give two nodes: "/f/a" stands for its list's node, the two packets of 250/12
// count once, and readme.txt belongs to no node.
TEST_F(MarkedActionsTest, ThePollStartsWithTheMarkedRowsNodesAndTellsOnceOfMany) {
  Put("00FA0008.flo", "/f/a\r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Put("00FA000C.hut", test::PacketBytes(250, 12));
  Put("readme.txt", "r");
  Scan();
  Mark({"/f/a", "00FA000C.out", "00FA000C.hut", "readme.txt"});
  mailersFlag = "00fa000c.bsy";
  Put(mailersFlag, "4242\n");
  // The check runs inside the dialog before anything is typed. With the nodes already in the list,
  // the entry field starts empty.
  ui.QueueDialog(DLG_POLL, {Call([](Dialog& d) {
                              EXPECT_EQ(d.GetText(IDC_POLL_NODE, 21), "");
                              EXPECT_EQ(d.ListCount(IDC_POLL_NODE_LIST), 2);
                              EXPECT_EQ(d.ListItemText(IDC_POLL_NODE_LIST, 0), "2:250/8");
                              EXPECT_EQ(d.ListItemText(IDC_POLL_NODE_LIST, 1), "2:250/12");
                            }),
                            Type(IDC_POLL_NODE, "251/1"), Click(IDC_POLL_CRASH), Click(DID_OK)});
  ui.ExpectBox(MSG_POLL_SUMMARY);
  // The poll is started directly and not through Run, so the test stores the reaction itself.
  reaction = RunPollDialog(program, kClientWindow);
  EXPECT_EQ(ui.dialogs.back().result, DID_OK);
  EXPECT_EQ(LastBox().title, "VNK Generate Poll");
  // The address typed but never accepted into the list is polled too, so the total is 2 + 1 = 3,
  // of which 250/12 is busy.
  EXPECT_EQ(LastBox().text,
            "Polls written for 2 of 3 nodes\nSkipped, node busy: 1 (2:250/12)");
  // A poll is a packet with no message: a header of 58 bytes and the closing word of 2 make 60.
  EXPECT_EQ(Get("00FA0008.cut").size(), 60u);
  EXPECT_EQ(Get("00FB0001.cut").size(), 60u);
  // Of the two nodes written, the reaction names the first, not the one typed last.
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 0}));
}

// The script takes the offered node into the list, tries it again without its zone and is refused
// as a duplicate, adds 250/12, and then removes the first with Enter. Only 250/12 is left to poll.
TEST_F(MarkedActionsTest, WithNothingMarkedThePollStartsWithTheSelectedRowsNodeAndTakesAList) {
  Put("00FA0008.flo", "/f/a\r\n");
  Scan();
  // A line of a list is picked, not the list, so the dialog has to work out the node from the file
  // that holds the line.
  ui.list.Pick(program.rows.RowOf(Entry("/f/a")));
  ui.QueueDialog(DLG_POLL, {Call([](Dialog& d) {
                              EXPECT_EQ(d.GetText(IDC_POLL_NODE, 21), "2:250/8");
                              EXPECT_EQ(d.ListCount(IDC_POLL_NODE_LIST), 0);
                            }),
                            Click(IDC_POLL_ACCEPT), Type(IDC_POLL_NODE, "250/8"),
                            Click(IDC_POLL_ACCEPT), Type(IDC_POLL_NODE, "250/12"),
                            Click(IDC_POLL_ACCEPT), Enter(IDC_POLL_NODE_LIST, 0),
                            Call([](Dialog& d) {
                              EXPECT_EQ(d.ListCount(IDC_POLL_NODE_LIST), 1);
                              EXPECT_EQ(d.ListItemText(IDC_POLL_NODE_LIST, 0), "2:250/12");
                            }),
                            Click(DID_OK)});
  ui.ExpectBox(MSG_NODE_SELECTED);
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  reaction = RunPollDialog(program, kClientWindow);
  // One node in the list: polled as ever, no summary.
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{MSG_NODE_SELECTED, MSG_ARE_YOU_SURE}));
  // No flavor was clicked, so the poll is written as .out, where the crash poll of the test above
  // became .cut.
  EXPECT_EQ(Get("00FA000C.out").size(), 60u);
  EXPECT_FALSE(Has("00FA0008.out"));
}

TEST_F(MarkedActionsTest, PlusMarksByAWildcardMinusUnmarksAndSpaceMarksAndMovesDown) {
  Put("00FA0008.flo", "/f/a\r\n");
  Put("00FA000C.FLO", "/f/b\r\n");
  Put("00FA000C.clo", "/f/c\r\n");
  Put("00FA000C.out", test::PacketBytes(250, 12));
  Scan();
  // Checks which wildcard the dialog offers on opening. The last one used is offered again, and
  // marking and unmarking share it.
  auto offers = [](const char* pattern) {
    return Call([pattern](Dialog& d) { EXPECT_EQ(d.GetText(IDC_MARK_PATTERN, 60), pattern); });
  };
  ui.QueueDialog(DLG_MARK, {offers("*.*"), Type(IDC_MARK_PATTERN, "*.flo"), Click(DID_OK)});
  CarryOut(program, RunCommand(program, IDM_MARK_MATCHING));
  EXPECT_EQ(ui.dialogs.back().title, "VNK Mark Rows");
  // Letter case does not matter to the wildcard, so .FLO matches while .clo does not. The lists'
  // lines stay unmarked because their own names do not match.
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.flo", "00FA000C.FLO"}));
  ui.QueueDialog(DLG_MARK, {offers("*.flo"), Type(IDC_MARK_PATTERN, "00FA000C.*"), Click(DID_OK)});
  CarryOut(program, RunCommand(program, IDM_UNMARK_MATCHING));
  EXPECT_EQ(ui.dialogs.back().title, "VNK Unmark Rows");
  EXPECT_EQ(MarkedNames(), std::vector<std::string>{"00FA0008.flo"});
  // A wildcard that matches nothing gives a box and leaves the earlier mark as it was.
  ui.QueueDialog(DLG_MARK, {Type(IDC_MARK_PATTERN, "*.zip"), Click(DID_OK)});
  ui.ExpectBox(MSG_MARK_NO_MATCH);
  CarryOut(program, RunCommand(program, IDM_MARK_MATCHING));
  EXPECT_EQ(LastBox().text, "No row's name matches \"*.zip\"");

  ui.list.Pick(program.rows.RowOf(Entry("/f/a")));
  CarryOut(program, RunCommand(program, IDM_MARK));
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.flo", "/f/a"}));
  // The rows begin with the list at 0 and its line at 1, so after marking the line the selection
  // stands on row 2.
  EXPECT_EQ(EntryOfRow(ui.list.Selected()), program.rows.At(2)->entry());
  CarryOut(program, RunCommand(program, IDM_INVERT_MARKS));
  // Four files and three lines make 7 rows. Two were marked, so turning the marks round leaves 5.
  EXPECT_EQ(program.rows.markedCount(), program.rows.size() - 2);
}

// "=" takes a list's lines with it; on other rows it is Space.
TEST_F(MarkedActionsTest, EqualsMarksAListWithItsLinesMovesPastThemAndUnmarksThemAgain) {
  Put("00FA0008.flo", "/f/a\r\n/f/b\r\n");
  Put("00FA0008.out", test::PacketBytes(250, 8));
  Put("00FA000C.REQ", "NODELIST\r\nNEWS\r\n");
  Scan();
  auto press = [&](const char* on) {
    ui.list.Pick(program.rows.RowOf(Entry(on)));
    CarryOut(program, RunCommand(program, IDM_MARK_WITH_LINES));
  };
  auto selected = [&] { return EntryOfRow(ui.list.Selected()); };
  // With this line marked beforehand, a plain toggle of each row would unmark it. The key must
  // bring the lines to the list's new state instead.
  ToggleMark(program.rows, program.rows.RowOf(Entry("/f/b")));  // a line marked on its own
  press("00FA0008.flo");
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.flo", "/f/a", "/f/b"}));
  EXPECT_EQ(selected(), Entry("00FA0008.out"));  // past its lines
  press("00FA0008.out");
  EXPECT_EQ(MarkedNames(),
            (std::vector<std::string>{"00FA0008.flo", "/f/a", "/f/b", "00FA0008.out"}));
  EXPECT_EQ(selected(), Entry("00FA000C.REQ"));
  press("00FA000C.REQ");
  // The first list with its two lines, the packet, and the request with its two lines: 3 + 1 + 3 =
  // 7.
  EXPECT_EQ(program.rows.markedCount(), 7u);
  // On a marked list: the list and every line unmarked.
  press("00FA0008.flo");
  EXPECT_EQ(MarkedNames(),
            (std::vector<std::string>{"00FA0008.out", "00FA000C.REQ", "NODELIST", "NEWS"}));
  EXPECT_EQ(selected(), Entry("00FA0008.out"));
  // On a line: that row alone.
  press("NEWS");
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.out", "00FA000C.REQ", "NODELIST"}));

  // Lines the filter hides have no row: the list alone, then the next row.
  program.config.fileFilter = FILTERABLE_TYPES & ~TYPE_ATTACHED_FILE;
  Scan();
  ClearMarks(program.rows);
  press("00FA0008.flo");
  EXPECT_EQ(MarkedNames(), std::vector<std::string>{"00FA0008.flo"});
  EXPECT_EQ(selected(), Entry("00FA0008.out"));
}

TEST_F(MarkedActionsTest, TheWildcardDialogsLinesBoxMarksAndUnmarksTheMatchingListsLines) {
  Put("00FA0008.flo", "/f/a.zip\r\n/f/b.txt\r\n");
  Put("00FA0008.clo", "/f/c.zip\r\n");
  Put("00FA000C.flo", "/f/d.zip\r\n");
  Scan();
  // Put first in a script, this shows that the box opens unticked even when the last run ticked
  // it, unlike the wildcard, which is remembered.
  auto boxOff = Call([](Dialog& d) { EXPECT_FALSE(d.GetCheck(IDC_MARK_LINES)); });
  ui.QueueDialog(DLG_MARK, {boxOff, Type(IDC_MARK_PATTERN, "*.flo"), Click(DID_OK)});
  CarryOut(program, RunCommand(program, IDM_MARK_MATCHING));
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.flo", "00FA000C.flo"}));
  ui.QueueDialog(DLG_MARK, {boxOff, Type(IDC_MARK_PATTERN, "*.flo"), Click(IDC_MARK_LINES),
                            Click(DID_OK)});
  CarryOut(program, RunCommand(program, IDM_MARK_MATCHING));
  // "/f/b.txt" does not match "*.flo" but comes along with its list. "/f/c.zip" stays out because
  // its list is a .clo.
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.flo", "/f/a.zip", "/f/b.txt",
                                                     "00FA000C.flo", "/f/d.zip"}));
  // Unmarking 250/12's lists with their lines; the box is off again.
  ui.QueueDialog(DLG_MARK, {boxOff, Type(IDC_MARK_PATTERN, "00FA000C.*"), Click(IDC_MARK_LINES),
                            Click(DID_OK)});
  CarryOut(program, RunCommand(program, IDM_UNMARK_MATCHING));
  EXPECT_EQ(MarkedNames(),
            (std::vector<std::string>{"00FA0008.flo", "/f/a.zip", "/f/b.txt"}));
  // A wildcard that matches only lines marks them alone, box or not.
  ClearMarks(program.rows);
  ui.QueueDialog(DLG_MARK, {Type(IDC_MARK_PATTERN, "*.zip"), Click(IDC_MARK_LINES),
                            Click(DID_OK)});
  CarryOut(program, RunCommand(program, IDM_MARK_MATCHING));
  // No list matches here, so the ticked box has nothing to add, and "/f/b.txt" stays unmarked
  // although a line of the same list matches.
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"/f/c.zip", "/f/a.zip", "/f/d.zip"}));
}

// A list marked with its lines: the list's action takes the lines, and
// each row is counted once.
TEST_F(MarkedActionsTest, AListMarkedWithItsLinesGoesWholeAndEachRowCountsOnce) {
  // The marked rows are a list, its two lines and a packet. A line counted both for itself and
  // with its list would push the total past 4.
  struct Case {
    int command;
    std::vector<std::string> files;
    const char* summary;
  } cases[] = {
      {IDM_CRASH, {"00FA0008.clo", "00FA000C.cut"}, "Crash: 4 of 4 marked rows done"},
      {IDM_READDRESS, {"00FB0001.flo", "00FB0001.out"}, "Re-Address: 4 of 4 marked rows done"},
      {IDM_ERASE, {}, "Erase: 4 of 4 marked rows done"},
  };
  const std::string list = "/f/a\r\n/f/b\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove_all(Out());
    dir.MakeDir("out");
    ui.boxes.clear();
    Put("00FA0008.flo", list);
    Put("00FA000C.out", test::PacketBytes(250, 12));
    Scan();
    ClearMarks(program.rows);
    ui.list.Pick(program.rows.RowOf(Entry("00FA0008.flo")));
    CarryOut(program, RunCommand(program, IDM_MARK_WITH_LINES));
    Mark({"00FA000C.out"});
    // Only the re-address opens a dialog, so only that case queues one.
    if (c.command == IDM_READDRESS)
      ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "251/1"), Click(DID_OK)});
    ui.ExpectBox(MSG_MARKED_CONFIRM, MBID_YES);
    ui.ExpectBox(MSG_MARKED_SUMMARY);
    Run(c.command, Entry("00FA0008.flo"));
    EXPECT_EQ(LastBox().text, c.summary);
    EXPECT_EQ(LastBox().style, MB_OK | MB_INFORMATION);
    EXPECT_EQ(dir.List("out"), c.files);
    if (!c.files.empty()) {
      // In both cases that leave files the list sorts first, so files[0] is the list under its new
      // name. Its bytes must be the same, as it is renamed and not rewritten line by line.
      EXPECT_EQ(Get(c.files[0]), list);
    }
    EXPECT_TRUE(MarkedNames().empty());
  }
}

// When the list cannot be changed its lines are not either, and say why:
// with their list.
TEST_F(MarkedActionsTest, ALineWhoseListFailedNamesItsListAsTheReason) {
  program.config.options |= OPT_NO_CONFIRM;
  Put("00FA0008.flo", "/f/a\r\n/f/b\r\n");
  Scan();
  ui.list.Pick(program.rows.RowOf(Entry("00FA0008.flo")));
  CarryOut(program, RunCommand(program, IDM_MARK_WITH_LINES));
  // Only the removal of the list is made to fail. The lines are not tried on their own afterwards,
  // which would have changed a list that was to stay whole.
  fs.Fail(FsOp::kRemove, "00FA0008.flo");
  ui.ExpectBox(MSG_MARKED_SUMMARY);
  Run(IDM_ERASE, Entry("/f/a"));
  const std::string& text = LastBox().text;
  // The test compares only up to the list's name and leaves the wording of the file error open.
  EXPECT_EQ(text.rfind("Erase: 0 of 3 marked rows done\nFailed: 3\n  00FA0008.flo: ", 0), 0u)
      << text;
  EXPECT_NE(text.find("\n  /f/a: with its list 00FA0008.flo\n  /f/b: with its list "
                      "00FA0008.flo"),
            std::string::npos)
      << text;
  EXPECT_EQ(Get("00FA0008.flo"), "/f/a\r\n/f/b\r\n");
  // Failed rows keep their marks, so the operator can try again at once.
  EXPECT_EQ(MarkedNames(), (std::vector<std::string>{"00FA0008.flo", "/f/a", "/f/b"}));
}

}  // namespace
}  // namespace vnk
