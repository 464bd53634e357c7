// The boxes of every action that can fail, beside a running mailer: no box
// is ever shown while Vornak holds a busy flag (a mailer that takes the
// node's flag while the box is open gets it), and a failed file operation
// is shown with the file and the system's reason.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/questions.h"
#include "nodelist/node_update.h"
#include "nodelist/nodelist_writer.h"
#include "program/messages.h"
#include "resources/vnk_rc.h"
#include "shell/commands.h"
#include "ui/action_test.h"
#include "ui/files.h"
#include "ui/nodelist_boxes.h"
#include "ui/poll.h"

namespace vnk {
namespace {

using test::Click;
using test::FsOp;
using test::Type;

// Makes file operations fail inside real commands and checks the boxes that follow. The first test
// is driven by a table: each case refills the outbound, scans it, arms its fault if it has one,
// queues the answers and runs the action, while a hook on the scripted interface tries to take the
// busy flags at each box. The hook counts its successes in a member that the test compares with
// boxes times flags. The second test compares the full text of the boxes, and ends with a refused
// nodelist update.
class BesideAMailerTest : public test::ActionTest {
 protected:
  // The erase cases expect only the failure box; a confirmation question before it would be an
  // unexpected box and fail them.
  BesideAMailerTest() { program.config.options |= OPT_NO_CONFIRM; }

  // While every box is open, the mailer takes each of `flags` (names in
  // the outbound) as a mailer does, exclusively, and gives it back.
  void MailerAtEveryBox(std::vector<std::string> flags) {
    // The flags are captured by value because the hook is called long after this function and its
    // parameter are gone.
    ui.whileBoxOpen = [this, flags](const test::ShownBox& box) {
      for (const std::string& flag : flags) {
        const std::string path = dir.Path("out/" + flag);
        // O_EXCL makes the open fail when the file already exists, so looking for the flag and
        // taking it are one step. A flag the program still holds shows up here as a negative
        // descriptor.
        const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0) {
          ADD_FAILURE() << flag << " is held while box " << box.messageId << " is open";
          continue;
        }
        close(fd);
        // The flag has to go again before the box is answered, or the program would find the node
        // busy when it carries on, and the next box would find the flag held.
        unlink(path.c_str());
        ++taken;
      }
    };
  }
  int taken = 0;
};

TEST_F(BesideAMailerTest, EveryActionGivesItsFlagsBackBeforeItsBox) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // FsOp::kCount stands for no fault; the case then depends on its files alone, as with the .CSY
    // file of the busy node.
    FsOp fault;
    const char* faultPath;
    std::vector<int> boxes;  // expected, in order
    std::vector<std::string> flags;
    // The body runs after the case's files are written and scanned. Entry() is therefore called
    // inside it: while the table is being built, the entries do not exist yet.
    std::function<void()> run;
  } cases[] = {
      {"flavor change", {{"00FA0008.out", "x"}}, FsOp::kRename, "00FA0008.out",
       {MSG_RENAME_BUNDLE_FAILED}, {"00fa0008.bsy"},
       [&] { Run(IDM_CRASH, Entry("00FA0008.out")); }},
      {"merge", {{"00FA0008.flo", "A\r\n"}, {"00FA0008.clo", "B\r\n"}}, FsOp::kReplaceContents,
       "00FA0008.clo", {MSG_MERGE_INTO, MSG_MERGE_WRITE_FAILED}, {"00fa0008.bsy"},
       [&] { Run(IDM_CRASH, Entry("00FA0008.flo")); }},
      {"erase", {{"00FA0008.out", "x"}}, FsOp::kRemove, "00FA0008.out", {MSG_ERASE_FAILED},
       {"00fa0008.bsy"}, [&] { Run(IDM_ERASE, Entry("00FA0008.out")); }},
      {"erase of a line", {{"00FA0008.flo", "A\r\nB\r\n"}}, FsOp::kReplaceContents, ".flo",
       {MSG_WRITE_FAILED}, {"00fa0008.bsy"}, [&] { Run(IDM_ERASE, Entry("B")); }},
      {"re-address", {{"00FA0008.out", "x"}}, FsOp::kRename, "00FA0008.out", {MSG_RENAME_FAILED},
       {"00fa0008.bsy", "00fa000c.bsy"},
       [&] {
         // The dialog is queued first because it opens and ends inside Run(). Net 250 is 00FA and
         // node 12 is 000C in hex, so the new node's flag is 00fa000c.bsy, and both flags must be
         // free at the box.
         ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "250/12"), Click(DID_OK)});
         Run(IDM_READDRESS, Entry("00FA0008.out"));
       }},
      // The new node is the mailer's: the old node's flag is not kept while
      // the operator reads so.
      {"re-address to a busy node", {{"00FA0008.out", "x"}, {"00fa000c.CSY", ""}}, FsOp::kCount,
       "", {MSG_NODE_BUSY}, {"00fa0008.bsy"},
       [&] {
         ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "250/12"), Click(DID_OK)});
         Run(IDM_READDRESS, Entry("00FA0008.out"));
       }},
      {"un-orphan", {{"0000FFFF.su0", "bundle"}}, FsOp::kCreateExclusive, ".flo",
       {MSG_WRITE_FAILED}, {"00fa0008.bsy"},
       [&] {
         ui.QueueDialog(DLG_FLAVOR, {Click(DID_OK)});
         Run(IDM_UNORPHAN, Entry("0000FFFF.su0"));
       }},
      {"poll", {{"README.txt", "x"}}, FsOp::kCreateExclusive, "000C.out", {MSG_POLL_CREATE_FAILED}, {"00fa000c.bsy"},
       [&] {
         // The failed poll leaves the dialog open after OK, so a further step, Cancel, is needed
         // to end it.
         ui.QueueDialog(DLG_POLL,
                        {Type(IDC_POLL_NODE, "250/12"), Click(DID_OK), Click(DID_CANCEL)});
         RunPollDialog(program, kClientWindow);
       }},
      {"send", {{"00FA000C.flo", "old\r\n"}}, FsOp::kReplaceContents, ".flo",
       {MSG_WRITE_FAILED, MSG_NODES_GOT_NOTHING}, {"00fa000c.bsy"},
       [&] {
         // The file to send lies beside the outbound and not in it, so it never becomes an entry
         // of the list.
         dir.Write("f.bin", "x");
         ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/12"), Click(IDC_FILES_ACCEPT_NODE),
                                    Type(IDC_FILES_FILE, dir.Path("f.bin")),
                                    Click(IDC_FILES_ACCEPT_FILE), Click(DID_OK)});
         SendFiles(program, kContainerWindow);
       }},
      {"request", {{"README.txt", "x"}}, FsOp::kCreateExclusive, "000C.out", {MSG_POLL_CREATE_FAILED},
       {"00fa000c.bsy"},
       [&] {
         ui.QueueDialog(DLG_FILES, {Type(IDC_FILES_NODE, "250/12"), Click(IDC_FILES_ACCEPT_NODE),
                                    Type(IDC_FILES_FILE, "files"), Click(IDC_FILES_ACCEPT_FILE),
                                    Click(DID_OK)});
         RequestFiles(program, kContainerWindow, false);
       }},
      {"clean-up", {{"00FA0008.$$1", std::string("\x01\x00", 2)}}, FsOp::kRemove, ".$$1",
       {MSG_ERASE_FAILED}, {"00fa0008.bsy"}, [&] { RunCommand(program, IDM_CLEAN_NO_CONNECT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left by the case before would change the next one: the 00fa000c.CSY of the busy node
    // would make 250/12 busy for the poll, send and request cases too.
    for (const std::string& name : dir.List("out")) std::remove(dir.Path("out/" + name).c_str());
    for (const auto& [name, bytes] : c.files) Put(name, bytes);
    Scan();
    ui.boxes.clear();
    taken = 0;
    // Armed only after the scan, so that the one failure is met by the action and not used up by
    // reading the outbound.
    if (c.fault != FsOp::kCount) fs.FailOnce(c.fault, c.faultPath);
    // The merge question needs a Yes, since only then does the action reach the write that fails;
    // the other boxes just take OK.
    for (int id : c.boxes) ui.ExpectBox(id, id == MSG_MERGE_INTO ? MBID_YES : MBID_OK);
    MailerAtEveryBox(c.flags);
    c.run();
    ui.whileBoxOpen = nullptr;
    // A fault that the action did not meet must not reach the next case.
    fs.Clear();
    EXPECT_EQ(ui.BoxIds(), c.boxes);
    // Without this count a hook that never ran would pass unnoticed. The merge gives 2 boxes x 1
    // flag = 2, the re-address 1 box x 2 flags = 2.
    EXPECT_EQ(taken, int(c.boxes.size() * c.flags.size()));
  }
}

TEST_F(BesideAMailerTest, AFailedFileOperationIsShownWithTheFileAndTheReason) {
  Put("00FA0008.out", "x");
  Scan();
  const std::string out = Out();
  // The erase stops at the refused flag, so 00FA0008.out is still there for the re-address below,
  // which then fails at the rename.
  fs.FailOnce(FsOp::kCreateWhole, ".bsy", FsStatus(FsCode::kIoError, EACCES));
  ui.ExpectBox(MSG_BUSY_FLAG_FAILED);
  Run(IDM_ERASE, Entry("00FA0008.out"));
  fs.FailOnce(FsOp::kRename, "00FA0008.out", FsStatus(FsCode::kIoError, EACCES));
  ui.ExpectBox(MSG_RENAME_FAILED);
  ui.QueueDialog(DLG_NETADDR, {Type(IDC_ADDR_FIELD, "250/12"), Click(DID_OK)});
  Run(IDM_READDRESS, Entry("00FA0008.out"));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to create the node's busy flag\n" + out +
                                  "/00fa0008.bsy: Permission denied");
  // A failed rename names both paths, the old one and the one built from 250/12.
  EXPECT_EQ(ui.boxes[1].text, "Unable to rename file\n" + out + "/00FA0008.out -> " + out +
                                  "/00FA000C.out: Permission denied");
  EXPECT_EQ(ui.boxes[1].title, "ReAddress Error");
  EXPECT_EQ(ui.boxes[1].style, MB_OK | MB_ERROR);

  // The nodelist editor's change, NODEX.DAT refused.
  ui.boxes.clear();
  fs.Fail(FsOp::kOpenWrite, "NODEX.DAT", FsStatus(FsCode::kIoError, EACCES));
  NodeRecord record = test::Node(2, 250, 30, "New Sysop");
  FixedAnswers no;
  // 0 is the id of a box whose text is not from the message table.
  ui.ExpectBox(0);
  EXPECT_FALSE(ReportNodelistUpdate(
      ui, AddNode(program.nodelist, program.NodelistDir(), program.config.ownAddress, &record, no)));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to open .DAT file for update\n" + dir.Path("nodelist") +
                                  "/NODEX.DAT: Permission denied");
}

}  // namespace
}  // namespace vnk
