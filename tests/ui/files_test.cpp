/*
 * Runs the send, request and update dialogs from scripted steps and checks what they leave in the
 * outbound directories, in the message boxes and in the returned reaction. A test first writes its
 * local files and outbound files, then queues the expected boxes with their answers, and then
 * calls RunFiles, which plays the whole script before it returns. Checks on the open dialog
 * therefore sit inside the script as Call steps, while files, boxes and list contents are compared
 * afterwards. Outbound names are the net and node in hexadecimal, so 250/8 becomes 00FA0008 and
 * 251/1 becomes 00FB0001.
 */
#include "ui/files.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/action_test.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;
using test::Call;
using test::Click;
using test::Enter;
using test::Select;
using test::Step;
using test::Type;

constexpr const char* kSend = "VNK Send Files";
constexpr const char* kRequest = "VNK Request Files";
constexpr const char* kUpdate = "VNK - Update Files Request";

class FilesTest : public test::ActionTest {
 protected:
  // Runs a command's dialog with these steps; the reaction is carried out.
  int RunFiles(int mode, std::vector<Step> steps) {
    // The script must be queued before the command starts, because the command runs the dialog to
    // its end. It is queued under DLG_FILES in the request and update modes too: they share this
    // dialog, and the mode changes which controls are shown.
    ui.QueueDialog(DLG_FILES, std::move(steps));
    // The mode picks the command: DLG_FILES sends, the other two request, and the flag is true for
    // DLG_FILES_UPDATE alone.
    reaction = mode == DLG_FILES ? SendFiles(program, kContainerWindow)
                                 : RequestFiles(program, kContainerWindow, mode == DLG_FILES_UPDATE);
    // The reaction stays in the fixture, so a test can still compare it after it has been carried
    // out.
    CarryOut(program, reaction);
    return ui.dialogs.back().result;
  }
  // Reads the list box of the latest files dialog after it has closed. Runs filters by dialog id,
  // so a nested handling dialog does not get in the way.
  std::vector<std::string> Items(int listBox) const {
    return ui.Runs(DLG_FILES).back()->Control(listBox).items;
  }
  // Sets a file's last write and last access to two different times (UTC
  // seconds).
  void SetTimes(const std::string& name, time_t lastWrite, time_t lastAccess) const {
    // utimes expects the access time first and the write time second, the reverse of this method's
    // parameters.
    struct timeval tv[2] = {{lastAccess, 0}, {lastWrite, 0}};
    // ASSERT_EQ needs a function that returns void, and a failure leaves this helper but not the
    // test that called it.
    ASSERT_EQ(utimes(dir.Path(name).c_str(), tv), 0);
  }
};

// Two nodes in different zones get the same two files. Typed without a zone, 250/8 is taken as
// zone 2 and goes to "out"; 3:100/1 goes to "out.003", where net 100 is 0064 and node 1 is 0001.
// Both lists have the crash extension because IDC_FILES_CRASH was clicked.
TEST_F(FilesTest, SendAppendsEveryFileToEveryNodeInTwoZonesKeepingThePathAsTyped) {
  dir.Write("Mixed.Case.txt", "one");
  dir.Write("sub/two.TXT", "two");
  // An existing list of 250/8 in another letter case, its last line without a line end.
  Put("00fa0008.CLO", "/old/file");
  // The box is raised by OK, since "^Mixed.Case.txt" is marked and two nodes are selected. Without
  // the Yes nothing would be written.
  ui.ExpectBox(MSG_MARKED_FOR_SEVERAL, MBID_YES);
  EXPECT_EQ(RunFiles(DLG_FILES, {Call([](Dialog& d) {
                                   // This step comes before any typing, so it sees the controls as
                                   // the send mode sets them up: browsing and the kill hint, but
                                   // no password.
                                   EXPECT_FALSE(d.IsShown(IDC_FILES_PASSWORD));
                                   EXPECT_TRUE(d.IsShown(IDC_FILES_BROWSE));
                                   EXPECT_TRUE(d.IsShown(IDC_FILES_HINT_KILL));
                                   EXPECT_FALSE(d.IsShown(IDC_FILES_HINT_NEWER));
                                 }),
                                 Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                                 Type(IDC_FILES_NODE, "3:100/1"), Click(IDC_FILES_ACCEPT_NODE),
                                 Type(IDC_FILES_FILE, "^Mixed.Case.txt"),
                                 Click(IDC_FILES_ACCEPT_FILE),
                                 Type(IDC_FILES_FILE, dir.Path("sub/two.TXT")),
                                 Click(IDC_FILES_ACCEPT_FILE), Click(IDC_FILES_CRASH), Click(DID_OK)}),
            DID_OK);
  // The file to be killed after sending goes to both nodes only after a
  // warning (answered Yes).
  ExpectBoxes({{MSG_MARKED_FOR_SEVERAL, kSend, MB_YESNO | MB_WARNING}});
  EXPECT_EQ(ui.dialogs.back().title, kSend);
  // A name typed without a directory is written with its full path, the "^" stays in front of that
  // path, and the letter case is kept as typed.
  const std::string lines = "^" + dir.Path("Mixed.Case.txt") + "\r\n" + dir.Path("sub/two.TXT") + "\r\n";
  // One name in the directory proves that the list was found despite its letter case; a
  // case-sensitive lookup would have made a second file beside it.
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00fa0008.CLO"});
  // The old last line had no line end, so one is added before the new lines. Otherwise "/old/file"
  // and the first new path would run together into one name.
  EXPECT_EQ(Get("00fa0008.CLO"), "/old/file\r\n" + lines);
  EXPECT_EQ(dir.List("out.003"), std::vector<std::string>{"00640001.clo"});
  EXPECT_EQ(dir.Read("out.003/00640001.clo"), lines);
  // The list box shows the zone even for the address that was typed without one.
  EXPECT_EQ(Items(IDC_FILES_NODE_LIST), (std::vector<std::string>{"2:250/8", "3:100/1"}));
  // The rescan names the first node of the list, 2:250/8, and not the last one written.
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 0}));
}

// The runs share one outbound directory, so a list already there under another priority must not
// attract the lines of the next run. Each click has to end in a list of its own.
TEST_F(FilesTest, EachPriorityWritesItsAttachList) {
  dir.Write("f", "x");
  const std::pair<int, const char*> cases[] = {{IDC_FILES_NORMAL, "00FA0008.flo"},
                                               {IDC_FILES_CRASH, "00FA0008.clo"},
                                               {IDC_FILES_DIRECT, "00FA0008.dlo"},
                                               {IDC_FILES_HOLD, "00FA0008.hlo"},
                                               {IDC_FILES_LEAVE, "00FA0008.nfo"},
                                               {IDC_FILES_IMMEDIATE, "00FA0008.ilo"}};
  for (const auto& [button, name] : cases) {
    RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                         Type(IDC_FILES_FILE, "#f"), Click(IDC_FILES_ACCEPT_FILE), Click(button),
                         Click(DID_OK)});
    // The "#" stands before the full path. The list name is added to the failure text because the
    // loop would otherwise not tell which priority failed.
    EXPECT_EQ(Get(name), "#" + dir.Path("f") + "\r\n") << name;
  }
  // Six runs leave six names. A leftover busy flag or a poll made for a plain send would raise the
  // count.
  EXPECT_EQ(dir.List("out").size(), 6u);  // no poll, no flag left
}

// The three nodes cover the three cases: 250/8 has nothing and gets a request file and a poll,
// 250/12 already has a request file and gets the lines but no poll, and 251/1 already has a poll
// and gets just the request file.
TEST_F(FilesTest, RequestsUpperCaseNameAndPasswordAndPollOnlyForANewRequestFile) {
  // Node 12 is 000c in hexadecimal. The lower case name must be reused, not joined by an upper
  // case one.
  Put("00fa000c.req", "OLD\n");
  Put("00fb0001.HUT", "mail");  // 251/1's poll, in another letter case
  EXPECT_EQ(RunFiles(DLG_FILES_REQUEST,
                     {Call([](Dialog& d) {
                        // In this mode the password field replaces the browse button, and the
                        // prefix label is hidden because prefixes mean nothing here.
                        EXPECT_TRUE(d.IsShown(IDC_FILES_PASSWORD));
                        EXPECT_FALSE(d.IsShown(IDC_FILES_BROWSE));
                        EXPECT_FALSE(d.IsShown(IDC_FILES_PREFIX_LABEL));
                      }),
                      Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                      Type(IDC_FILES_NODE, "250/12"), Click(IDC_FILES_ACCEPT_NODE),
                      Type(IDC_FILES_NODE, "251/1"), Click(IDC_FILES_ACCEPT_NODE),
                      // No prefix in this mode: "#" is part of the name.
                      Type(IDC_FILES_FILE, "#nodelist.zip"), Type(IDC_FILES_PASSWORD, "secret"),
                      Click(IDC_FILES_ACCEPT_FILE), Type(IDC_FILES_FILE, "files"),
                      Click(IDC_FILES_ACCEPT_FILE), Click(IDC_FILES_HOLD), Click(DID_OK)}),
            DID_OK);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.dialogs.back().title, kRequest);
  // "files" was accepted without typing a password again and carries none, so accepting a name
  // also empties the password field. Otherwise SECRET would be sent with the second name as well.
  EXPECT_EQ(Items(IDC_FILES_FILE_LIST),
            (std::vector<std::string>{"#NODELIST.ZIP,Pswd=SECRET", "FILES"}));
  // No blank behind a name without password.
  const std::string lines = "#NODELIST.ZIP !SECRET\r\nFILES\r\n";
  EXPECT_EQ(Get("00FA0008.REQ"), lines);
  // The old line ends in a bare "\n" and stays as it is; the new lines follow it with "\r\n".
  EXPECT_EQ(Get("00fa000c.req"), "OLD\n" + lines);
  EXPECT_EQ(Get("00FB0001.REQ"), lines);
  // Unchanged contents show that the existing poll was left alone, not written anew.
  EXPECT_EQ(Get("00fb0001.HUT"), "mail");
  // The names come in byte order, upper case before lower case, so "00FB0001.REQ" stands before
  // "00fa000c.req". There is no poll for 250/12.
  EXPECT_EQ(dir.List("out"), (std::vector<std::string>{"00FA0008.REQ", "00FA0008.hut",
                                                       "00FB0001.REQ", "00fa000c.req",
                                                       "00fb0001.HUT"}));
  EXPECT_EQ(Get("00FA0008.hut").size(), 60u);
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 0}));
}

// An update asks for a newer copy ("+") unless "<" asks for an older one.
TEST_F(FilesTest, UpdateRequestsCarryTheLocalLastWriteInDecimalSeconds) {
  for (const char* f : {"a.zip", "b.zip", "c.zip"}) dir.Write(std::string("files/") + f, "x");
  // The access times are all the same and differ from the write times, so a request built from the
  // wrong one of the two would show at once.
  SetTimes("files/a.zip", 1700000000, 1766000000);
  SetTimes("files/b.zip", 1600000000, 1766000000);
  SetTimes("files/c.zip", 1500000000, 1766000000);
  // The boxes come in the order of the steps. "<files/A.ZIP" is refused as already selected,
  // because names are compared without regard to letter case or prefix; "none.zip" then fails as a
  // missing file.
  ui.ExpectBox(MSG_FILE_SELECTED);
  ui.ExpectBox(MSG_FILE_NOT_FOUND);
  RunFiles(DLG_FILES_UPDATE,
           {Call([](Dialog& d) {
              EXPECT_TRUE(d.IsShown(IDC_FILES_HINT_NEWER));
              EXPECT_FALSE(d.IsShown(IDC_FILES_HINT_KILL));
            }),
            Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
            Type(IDC_FILES_FILE, ">files/a.zip"), Click(IDC_FILES_ACCEPT_FILE),
            Type(IDC_FILES_FILE, "<files/b.zip"), Type(IDC_FILES_PASSWORD, "pw"),
            Click(IDC_FILES_ACCEPT_FILE),
            Type(IDC_FILES_FILE, "files/c.zip"), Click(IDC_FILES_ACCEPT_FILE),
            // The same name again, and a local file that is not there.
            Type(IDC_FILES_FILE, "<files/A.ZIP"), Click(IDC_FILES_ACCEPT_FILE),
            Type(IDC_FILES_FILE, ">files/none.zip"), Click(IDC_FILES_ACCEPT_FILE),
            Call([](Dialog& d) { EXPECT_EQ(d.GetText(IDC_FILES_FILE, 256), ""); }),
            Click(DID_OK)});
  ExpectBoxes({{MSG_FILE_SELECTED, kUpdate, MB_OK | MB_ERROR},
               {MSG_FILE_NOT_FOUND, kUpdate, MB_OK | MB_ERROR}});
  EXPECT_EQ(ui.dialogs.back().title, kUpdate);
  // The directory is dropped and the name put in upper case. The line is name, then "!" and
  // password if there is one, then sign and time: "<files/b.zip" with "pw" gives "B.ZIP !PW
  // -1600000000". For c.zip no prefix was typed, and it gets "+" like a.zip.
  EXPECT_EQ(Get("00FA0008.REQ"),
            "A.ZIP +1700000000\r\nB.ZIP !PW -1600000000\r\nC.ZIP +1500000000\r\n");
  // No priority was clicked, so the poll that goes with the new request file has the normal
  // extension.
  EXPECT_TRUE(Has("00FA0008.out"));
}

// An address is first parsed, then looked up in the nodelist, then compared with the nodes already
// selected. The order shows in the boxes: typing 2:250/99 a second time asks about the nodelist
// again before it is refused as selected.
TEST_F(FilesTest, AcceptNodeChecksTheAddressAndTheList) {
  ui.ExpectBox(MSG_INVALID_NODE);
  // No leaves the list box empty and the address in the field, so the next click without typing
  // asks the same question again, and Yes then adds the node.
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_NO);
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  ui.ExpectBox(MSG_NODE_SELECTED);
  ui.ExpectBox(MSG_NODE_NOT_FOUND_KEEP, MBID_YES);
  // Enter in the list box asks before it removes the marked row, here index 2, which is 2:250/8.
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_NODE_SELECTED);
  RunFiles(DLG_FILES,
           {Type(IDC_FILES_NODE, "250/x"), Click(IDC_FILES_ACCEPT_NODE),
            Type(IDC_FILES_NODE, "250/99"), Click(IDC_FILES_ACCEPT_NODE),
            Call([](Dialog& d) { EXPECT_EQ(d.ListCount(IDC_FILES_NODE_LIST), 0); }),
            Click(IDC_FILES_ACCEPT_NODE),  // the text stays after a refusal
            Type(IDC_FILES_NODE, "2:250/99"), Click(IDC_FILES_ACCEPT_NODE),
            // A zone whose outbound does not exist yet: the writers make it.
            Type(IDC_FILES_NODE, "4:1/1"), Click(IDC_FILES_ACCEPT_NODE),
            Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
            // Removed from the list box, typed again: still selected.
            Select(IDC_FILES_NODE_LIST, {2}), test::EnterKey(),
            Call([](Dialog& d) {
              // The two remaining nodes keep their order. 250/99 is listed in full as 2:250/99
              // although it was accepted from the short form.
              EXPECT_EQ(d.ListCount(IDC_FILES_NODE_LIST), 2);
              EXPECT_EQ(d.ListItemText(IDC_FILES_NODE_LIST, 0), "2:250/99");
              EXPECT_EQ(d.ListItemText(IDC_FILES_NODE_LIST, 1), "4:1/1");
            }),
            Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
            Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), IDC_FILES_NODE); }), Click(DID_CANCEL)});
  ExpectBoxes({{MSG_INVALID_NODE, "", MB_OK | MB_ERROR},
               {MSG_NODE_NOT_FOUND_KEEP, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_NODE_NOT_FOUND_KEEP, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_NODE_NOT_FOUND_KEEP, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_NODE_SELECTED, kSend, MB_OK | MB_ERROR},
               {MSG_NODE_NOT_FOUND_KEEP, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_ARE_YOU_SURE, "DELETE SELECTED NODES", MB_YESNO | MB_ICONQUESTION},
               {MSG_NODE_SELECTED, kSend, MB_OK | MB_ERROR}});
  EXPECT_EQ(ui.dialogs.back().result, DID_CANCEL);
  // Cancel gives no reaction, so the outbound is not scanned again.
  EXPECT_EQ(reaction, Reaction::None());
  EXPECT_TRUE(dir.List("out").empty());
  // Accepting 4:1/1 must not create its directory; that is left to the writing after OK.
  EXPECT_FALSE(dir.Exists("out.004"));  // nothing was sent
}

// A nodelist that cannot be read differs from a node that is not in it: the user gets a box about
// the nodelist and then a separate question whether to keep the node.
TEST_F(FilesTest, ANodelistProblemAsksToKeepTheNode) {
  // The directory does not exist, so the lookup itself fails, although 250/8 is a node the other
  // tests find.
  SetConfigText(program.config.nodelistDir, dir.Path("no-nodelist"));
  // QueueAnswer gives an answer without naming a box, so the test does not depend on which
  // nodelist message appears.
  ui.QueueAnswer(MBID_OK);  // the nodelist problem's own box
  ui.ExpectBox(MSG_KEEP_NODE, MBID_YES);
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Call([](Dialog& d) {
                         EXPECT_EQ(d.ListItemText(IDC_FILES_NODE_LIST, 0), "2:250/8");
                       }),
                       Click(DID_CANCEL)});
  // Looks at the last box alone, since the one before it is not fixed here.
  EXPECT_EQ(ui.BoxIds().back(), MSG_KEEP_NODE);
}

TEST_F(FilesTest, AcceptFileTestsTheLocalFileByItsExactName) {
  dir.Write("a.txt", "a");
  dir.Write("b.txt", "b");
  dir.Write("B.TXT", "B");  // another file on a case-sensitive file system
  dir.Write("pics/p1.gif", "1");
  dir.Write("pics/p2.gif", "2");
  // Four of the steps end in an error box. The answers are queued without message numbers, and the
  // numbers are compared in one go after the run.
  for (int i = 0; i < 4; ++i) ui.QueueAnswer(MBID_OK);
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_FILE, "A.TXT"), Click(IDC_FILES_ACCEPT_FILE),   // 4025
                       Type(IDC_FILES_FILE, "pics"), Click(IDC_FILES_ACCEPT_FILE),    // 4025
                       Type(IDC_FILES_FILE, "#a.txt"), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, dir.Path("a.txt")),
                       Click(IDC_FILES_ACCEPT_FILE),                                  // 4027
                       Type(IDC_FILES_FILE, "pics/P*.gif"), Click(IDC_FILES_ACCEPT_FILE),  // 4025
                       Type(IDC_FILES_FILE, "pics/p*.gif"), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, "b.txt"), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, "B.TXT"), Click(IDC_FILES_ACCEPT_FILE),
                       Click(DID_OK)});
  // In order: A.TXT is missing because just a.txt exists, "pics" is a directory, the full path of
  // a.txt repeats "#a.txt", and "pics/P*.gif" matches nothing because the pattern respects letter
  // case.
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{MSG_FILE_NOT_FOUND, MSG_FILE_NOT_FOUND,
                                           MSG_FILE_SELECTED, MSG_FILE_NOT_FOUND}));
  // The files a wildcard matches take its place in the order of the list, here between a.txt and
  // b.txt. The refused second a.txt has not changed the "#" of the first.
  EXPECT_EQ(Get("00FA0008.flo"),
            "#" + dir.Path("a.txt") + "\r\n" + dir.Path("pics/p1.gif") + "\r\n" +
                dir.Path("pics/p2.gif") + "\r\n" + dir.Path("b.txt") + "\r\n" +
                dir.Path("B.TXT") + "\r\n");
}

// A click on browse opens the chooser and then, if files were picked, the handling dialog whose
// choice becomes their prefix. The queues are used up one entry per click: kill for x1 and x2, a
// cancelled choice for x2 and x3, and a cancelled chooser.
TEST_F(FilesTest, TheFileChooserAddsItsFilesWithTheHandlingChosen) {
  dir.Write("x1", "1");
  dir.Write("x2", "2");
  dir.Write("x3", "3");
  ui.QueueFiles({dir.Path("x1"), dir.Path("x2")});
  ui.QueueDialog(DLG_FILE_HANDLING,
                 {Call([](Dialog& d) { EXPECT_TRUE(d.GetCheck(IDC_HANDLING_NONE)); }),
                  Click(IDC_HANDLING_KILL), Click(DID_OK)});
  // Cancelled handling: no prefix; a file chosen again is skipped silently.
  ui.QueueFiles({dir.Path("x2"), dir.Path("x3")});
  // Truncate is clicked before the cancel to show that the choice is dropped: x3 gets no "#".
  ui.QueueDialog(DLG_FILE_HANDLING, {Click(IDC_HANDLING_TRUNC), Click(DID_CANCEL)});
  ui.QueueFiles({});  // the chooser cancelled: nothing
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Click(IDC_FILES_BROWSE), Click(IDC_FILES_BROWSE), Click(IDC_FILES_BROWSE),
                       Click(DID_OK)});
  // A repeated file from the chooser raises no box, although the same file typed into the field
  // would.
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_EQ(ui.choosers.size(), 3u);
  EXPECT_EQ(ui.choosers[0].title, "VNK Multiple File Selection");
  EXPECT_EQ(ui.choosers[0].okText, "OK");
  EXPECT_TRUE(ui.choosers[0].helpButton);
  EXPECT_TRUE(ui.choosers[0].multipleSelection);
  // Three choosers but two handling dialogs: a cancelled chooser does not ask how to handle files.
  EXPECT_EQ(ui.Runs(DLG_FILE_HANDLING).size(), 2u);
  // x2 keeps the "^" of its first selection and stays at its first position, although it was
  // chosen again with no prefix.
  EXPECT_EQ(Get("00FA0008.flo"), "^" + dir.Path("x1") + "\r\n^" + dir.Path("x2") + "\r\n" +
                                     dir.Path("x3") + "\r\n");
}

// The rows of the list box and the files kept for sending have to stay at the same indexes. After
// a deletion of several rows, a deletion by the new index must hit the file shown in that row.
TEST_F(FilesTest, DeletingSelectedFilesKeepsTheIndexesInStep) {
  for (const char* f : {"f0", "f1", "f2", "f3"}) dir.Write(f, f);
  // One answer for each press of Enter: the first keeps all four files, the second removes f1 and
  // f2, the third removes f3.
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_NO);
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  std::vector<Step> steps = {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE)};
  for (const char* f : {"f0", "f1", "f2", "f3"}) {
    steps.push_back(Type(IDC_FILES_FILE, f));
    steps.push_back(Click(IDC_FILES_ACCEPT_FILE));
  }
  steps.push_back(Select(IDC_FILES_FILE_LIST, {1, 2}));
  steps.push_back(test::EnterKey());  // No: nothing goes
  steps.push_back(Call([](Dialog& d) { EXPECT_EQ(d.ListCount(IDC_FILES_FILE_LIST), 4); }));
  steps.push_back(Select(IDC_FILES_FILE_LIST, {1, 2}));
  steps.push_back(test::EnterKey());
  // Left: f0 at 0 and f3 at 1; f3 goes by its new index.
  steps.push_back(Enter(IDC_FILES_FILE_LIST, 1));
  steps.push_back(Call([this](Dialog& d) {
    // The assertion leaves just this step when it fails, which also keeps the next line from
    // reading a row that is not there.
    ASSERT_EQ(d.ListCount(IDC_FILES_FILE_LIST), 1);
    EXPECT_EQ(d.ListItemText(IDC_FILES_FILE_LIST, 0), dir.Path("f0"));
  }));
  steps.push_back(Click(DID_OK));
  RunFiles(DLG_FILES, steps);
  EXPECT_EQ(ui.boxes.at(0).title, "DELETE SELECTED FILES");
  // The written list must agree with the one row left. If the files had kept their old indexes,
  // deleting index 1 would have removed a different file than f3.
  EXPECT_EQ(Get("00FA0008.flo"), dir.Path("f0") + "\r\n");
}

// The first run has a file but no node and the second a node but no file, so OK is refused for one
// reason at a time.
TEST_F(FilesTest, OkWithoutNodesOrFilesWritesNothing) {
  dir.Write("f", "x");
  ui.ExpectBox(MSG_NO_NODES);
  RunFiles(DLG_FILES, {Type(IDC_FILES_FILE, "f"), Click(IDC_FILES_ACCEPT_FILE), Click(DID_OK)});
  ui.ExpectBox(MSG_NO_FILES);
  RunFiles(DLG_FILES_REQUEST,
           {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE), Click(DID_OK)});
  // The box log runs on over both runs, so one comparison covers both, including the title that
  // belongs to each mode.
  ExpectBoxes({{MSG_NO_NODES, kSend, MB_OK | MB_ERROR}, {MSG_NO_FILES, kRequest, MB_OK | MB_ERROR}});
  EXPECT_TRUE(dir.List("out").empty());
  EXPECT_EQ(reaction, Reaction::None());
}

// A wildcard is queued as the regular files it matches when OK is
// pressed, in name order and in their own letter case, hidden files and
// directories left out, each file once; the list never holds a wildcard.
TEST_F(FilesTest, AWildcardIsQueuedAsTheFilesItMatchesInNameOrder) {
  // One file for each rule: C.GIF fails on letter case, .hidden.gif is hidden, c.txt has another
  // extension, and sub.gif is a directory whose name would match. b.gif is created before a.gif,
  // so creation order alone would not give name order.
  for (const char* f : {"pics/b.gif", "pics/a.gif", "pics/C.GIF", "pics/.hidden.gif",
                        "pics/c.txt", "pics/sub.gif/inner"})
    dir.Write(f, "x");
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_FILE, dir.Path("pics/a.gif")), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, "^pics/*.gif"), Click(IDC_FILES_ACCEPT_FILE),
                       Call([this](Dialog& d) {  // the list box shows what was typed
                         // The row holds the full path of the pattern without its "^", and it
                         // remains a single row although two files match at this point.
                         EXPECT_EQ(d.ListItemText(IDC_FILES_FILE_LIST, 1), dir.Path("pics/*.gif"));
                       }),
                       Click(DID_OK)});
  EXPECT_TRUE(ui.boxes.empty());
  // a.gif was selected by name first, so it keeps its place without a prefix and the pattern adds
  // just b.gif, with the "^" typed before the pattern.
  EXPECT_EQ(Get("00FA0008.flo"),
            dir.Path("pics/a.gif") + "\r\n^" + dir.Path("pics/b.gif") + "\r\n");
}

// A wildcard that matches no file any more when OK is pressed is named,
// and the dialog stays with its lists: nothing is queued.
TEST_F(FilesTest, AWildcardThatMatchesNothingAtOkKeepsTheDialogOpen) {
  // The file must exist while the pattern is accepted, since a pattern without a match is refused
  // at that point. A later step removes it to get the failure at OK.
  dir.Write("pics/a.gif", "x");
  dir.Write("f", "x");
  ui.ExpectBox(MSG_FILE_NOT_FOUND);
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_FILE, "f"), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, "pics/*.gif"), Click(IDC_FILES_ACCEPT_FILE),
                       Call([this](Dialog&) { std::filesystem::remove(dir.Path("pics/a.gif")); }),
                       Click(DID_OK),
                       Call([](Dialog& d) {
                         // Both entries are still listed and the focus is on the file field, so
                         // the user can correct the selection without starting again.
                         EXPECT_EQ(d.ListCount(IDC_FILES_FILE_LIST), 2);
                         EXPECT_EQ(d.FocusId(), IDC_FILES_FILE);
                       }),
                       Click(DID_CANCEL)});
  ExpectBoxes({{MSG_FILE_NOT_FOUND, kSend, MB_OK | MB_ERROR}});
  EXPECT_EQ(ui.boxes.at(0).text, "Unable to find the requested file\n" + dir.Path("pics/*.gif"));
  // Even "f", which is still there, is not queued: the patterns are resolved before the first list
  // is written, so a failure cannot leave part of the files sent.
  EXPECT_TRUE(dir.List("out").empty());
}

// A file the mailer kills ("^") or truncates ("#") after sending reaches
// only the first node that gets it: for several nodes OK warns, naming the
// files, and No goes back to the dialog.
TEST_F(FilesTest, AKillOrTruncateFileForSeveralNodesIsQueuedOnlyAfterTheWarning) {
  dir.Write("a.zip", "a");
  dir.Write("b.zip", "b");
  dir.Write("c.zip", "c");
  // OK is pressed twice and asks both times; the No to the first question is not remembered.
  ui.ExpectBox(MSG_MARKED_FOR_SEVERAL, MBID_NO);
  ui.ExpectBox(MSG_MARKED_FOR_SEVERAL, MBID_YES);
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_NODE, "250/12"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_FILE, "^a.zip"), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, "b.zip"), Click(IDC_FILES_ACCEPT_FILE),
                       Type(IDC_FILES_FILE, "#c.zip"), Click(IDC_FILES_ACCEPT_FILE),
                       Click(DID_OK),  // No: back to the dialog, nothing written
                       Call([this](Dialog& d) {
                         // The question comes before the writing, so after No there is nothing to
                         // take back. The focus goes to the file list, where the marked files are.
                         EXPECT_TRUE(dir.List("out").empty());
                         EXPECT_EQ(d.FocusId(), IDC_FILES_FILE_LIST);
                       }),
                       Click(DID_OK)});
  ExpectBoxes({{MSG_MARKED_FOR_SEVERAL, kSend, MB_YESNO | MB_WARNING},
               {MSG_MARKED_FOR_SEVERAL, kSend, MB_YESNO | MB_WARNING}});
  // The first line of the box is skipped, and the rest has to give the number of nodes and the
  // marked files with their prefixes. b.zip has no mark and is not named.
  EXPECT_EQ(ui.boxes.at(0).text.substr(ui.boxes.at(0).text.find('\n') + 1),
            "For 2 nodes: ^" + dir.Path("a.zip") + ", #" + dir.Path("c.zip"));
  EXPECT_EQ(ui.dialogs.back().result, DID_OK);
  const std::string lines =
      "^" + dir.Path("a.zip") + "\r\n" + dir.Path("b.zip") + "\r\n#" + dir.Path("c.zip") + "\r\n";
  // After Yes both nodes get the same three lines, the marked files included. Node 12 has the name
  // 00FA000C.
  EXPECT_EQ(Get("00FA0008.flo"), lines);
  EXPECT_EQ(Get("00FA000C.flo"), lines);
}

// A blank ends a field of a request line: a name or a password with one is
// refused when it is accepted, with the focus on the field to mend.
TEST_F(FilesTest, ARequestedNameOrPasswordWithABlankIsRefused) {
  dir.Write("my files/NEWS.ZIP", "n");
  // The file exists so that the update request below is refused for the blank and not because the
  // file is missing. A plain request does not need a local file: README.TXT is accepted without
  // one.
  dir.Write("READ ME.TXT", "r");
  ui.ExpectBox(MSG_REQUEST_NAME_BLANK);
  ui.ExpectBox(MSG_REQUEST_PASSWORD_BLANK);
  RunFiles(DLG_FILES_REQUEST,
           {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
            Type(IDC_FILES_FILE, "READ ME.TXT"), Click(IDC_FILES_ACCEPT_FILE),
            Call([](Dialog& d) { EXPECT_EQ(d.FocusId(), IDC_FILES_FILE); }),
            Type(IDC_FILES_FILE, "README.TXT"), Type(IDC_FILES_PASSWORD, "pass word"),
            Click(IDC_FILES_ACCEPT_FILE),
            Call([](Dialog& d) {
              // A refused password adds nothing to the list, and the name stays in its field: the
              // next steps correct the password alone and the request is accepted.
              EXPECT_EQ(d.FocusId(), IDC_FILES_PASSWORD);
              EXPECT_EQ(d.ListCount(IDC_FILES_FILE_LIST), 0);
            }),
            Type(IDC_FILES_PASSWORD, "password"), Click(IDC_FILES_ACCEPT_FILE), Click(DID_OK)});
  ExpectBoxes({{MSG_REQUEST_NAME_BLANK, kRequest, MB_OK | MB_ERROR},
               {MSG_REQUEST_PASSWORD_BLANK, kRequest, MB_OK | MB_ERROR}});
  EXPECT_EQ(Get("00FA0008.REQ"), "README.TXT !PASSWORD\r\n");

  // An update request names the local file alone: a blank in its directory
  // is no blank in the request.
  ui.boxes.clear();
  ui.ExpectBox(MSG_REQUEST_NAME_BLANK);
  RunFiles(DLG_FILES_UPDATE, {Type(IDC_FILES_NODE, "250/12"), Click(IDC_FILES_ACCEPT_NODE),
                              Type(IDC_FILES_FILE, "READ ME.TXT"), Click(IDC_FILES_ACCEPT_FILE),
                              Type(IDC_FILES_FILE, "my files/NEWS.ZIP"),
                              Click(IDC_FILES_ACCEPT_FILE), Click(DID_OK)});
  ExpectBoxes({{MSG_REQUEST_NAME_BLANK, kUpdate, MB_OK | MB_ERROR}});
  // The file was written during the test and its time is not known beforehand, so the comparison
  // stops after the ten characters up to the sign.
  EXPECT_EQ(Get("00FA000C.REQ").substr(0, 10), "NEWS.ZIP +");
}

// A node that cannot be served must not stop the others: 250/8 is busy, 250/12 has a directory in
// place of its list, and 251/1 still gets its file.
TEST_F(FilesTest, ABusyNodeOrAListThatCannotBeOpenedIsSkippedAndNamed) {
  dir.Write("f", "x");
  Put("00fa0008.BSY", "1\n");
  dir.MakeDir("out/00FA000C.flo");  // not a file: cannot be opened
  // The two failures are reported while the nodes are being written, in the order of the list; the
  // summary follows once at the end.
  ui.ExpectBox(MSG_NODE_BUSY);
  ui.ExpectBox(MSG_OPEN_FAILED);
  ui.ExpectBox(MSG_NODES_GOT_NOTHING);
  RunFiles(DLG_FILES, {Type(IDC_FILES_NODE, "250/8"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_NODE, "250/12"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_NODE, "251/1"), Click(IDC_FILES_ACCEPT_NODE),
                       Type(IDC_FILES_FILE, "f"), Click(IDC_FILES_ACCEPT_FILE), Click(DID_OK)});
  ASSERT_EQ(ui.boxes.size(), 3u);
  // The failure boxes carry the node in their title, because the message itself could belong to
  // several nodes. The summary has the plain title and names the nodes in its text.
  EXPECT_EQ(ui.boxes[0].title, "VNK Send Files - 2:250/8");
  EXPECT_EQ(ui.boxes[1].title, "VNK Send Files - 2:250/12");
  EXPECT_EQ(ui.boxes[1].style, MB_OK | MB_ERROR);
  EXPECT_EQ(ui.boxes[2].title, kSend);
  EXPECT_EQ(ui.boxes[2].text, "Nothing was written for these nodes:\n2:250/8, 2:250/12");
  EXPECT_EQ(Get("00FB0001.flo"), dir.Path("f") + "\r\n");
  // 250/8 has its busy flag but no list, and no flag is left behind for the other two nodes.
  EXPECT_EQ(dir.List("out"),
            (std::vector<std::string>{"00FA000C.flo", "00FB0001.flo", "00fa0008.BSY"}));
  // The rescan still happens, because one node was written. It names the first selected node even
  // though that one got nothing.
  EXPECT_EQ(reaction, Reaction::Rescan(NetAddress{2, 250, 8, 0}));
}

}  // namespace
}  // namespace vnk
