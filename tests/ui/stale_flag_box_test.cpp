// The operator's side of a stale busy flag: the box that asks whether to
// remove it and go on, and the clean-up of Misc -> Cleanup -> Stale Flags.
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/message_table.h"
#include "program/list_display.h"
#include "resources/vnk_rc.h"
#include "shell/commands.h"
#include "ui/action_test.h"
#include "ui/operator_questions.h"

namespace vnk {
namespace {

class StaleFlagBoxTest : public test::ActionTest {
 protected:
  StaleFlagBoxTest() { program.questions = &questions; }
  ~StaleFlagBoxTest() override { program.questions = nullptr; }
  // A flag of a process that has ended, written three hours ago.
  std::string StaleFlag(const std::string& name) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    Put(name, std::to_string(child) + "\n");
    const time_t when = clock.now - 3 * 3600;
    struct timeval t[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(utimes(dir.Path("out/" + name).c_str(), t), 0);
    return std::to_string(child);
  }
  OperatorQuestions questions{program};
};

TEST_F(StaleFlagBoxTest, TheOperatorIsAskedAndNoChangesNothing) {
  Put("00FA000C.out", test::PacketBytes(250, 12));
  const std::string process = StaleFlag("00fa000c.bsy");
  Scan();
  const auto before = Snapshot();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_STALE_FLAG_QUESTION, MBID_NO);
  EXPECT_EQ(Run(IDM_ERASE, Entry("00FA000C.out")), Reaction::None());
  ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_STALE_FLAG_QUESTION, "Stale Busy Flag", MB_YESNO | MB_ICONQUESTION}});
  EXPECT_EQ(ui.boxes[1].text, std::string(LoadMessageText(MSG_STALE_FLAG_QUESTION)) + "\n" +
                                  Out() + "/00fa000c.bsy (stale: process " + process +
                                  " gone, 3 h)");
  EXPECT_EQ(Snapshot(), before);

  ui.boxes.clear();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_STALE_FLAG_QUESTION, MBID_YES);
  EXPECT_EQ(Run(IDM_ERASE, Entry("00FA000C.out")), Reaction::Repaint());
  EXPECT_TRUE(dir.List("out").empty());
}

TEST_F(StaleFlagBoxTest, Alt7RemovesTheStaleFlagsTheListShows) {
  const std::string process = StaleFlag("00fa000c.bsy");
  Put("00fa000d.bsy", std::to_string(getppid()) + "\n");  // the mailer at work
  Scan();
  EXPECT_EQ(ui.list.Rows().at(0)[COLUMN_NAME],
            "00fa000c.bsy (stale: process " + process + " gone, 3 h)");
  EXPECT_EQ(ui.list.Rows().at(1)[COLUMN_NAME], "00fa000d.bsy");
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  ui.ExpectBox(MSG_CLEANUP_DONE);
  reaction = RunCommand(program, IDM_CLEAN_STALE_FLAGS);
  CarryOut(program, reaction);
  EXPECT_EQ(reaction, Reaction::Repaint());
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00fa000d.bsy"});
  // Asked naming the flag it removes, and told what it did, as every
  // clean-up.
  ExpectBoxes({{MSG_ARE_YOU_SURE, "", MB_YESNO | MB_ICONQUESTION},
               {MSG_CLEANUP_DONE, "VNK Cleanup", MB_OK | MB_INFORMATION}});
  EXPECT_EQ(ui.boxes[0].text,
            std::string(LoadMessageText(MSG_ARE_YOU_SURE)) + "\nThis deletes 00fa000c.bsy.");
  EXPECT_EQ(ui.boxes[1].text,
            std::string(LoadMessageText(MSG_CLEANUP_DONE)) + "\nFiles removed: 1\nLines removed: 0");

  // Nothing stale left: nothing asked, and said so.
  ui.boxes.clear();
  ui.ExpectBox(MSG_CLEANUP_NOTHING);
  CarryOut(program, RunCommand(program, IDM_CLEAN_STALE_FLAGS));
  EXPECT_EQ(ui.BoxIds(), std::vector<int>{MSG_CLEANUP_NOTHING});
  EXPECT_EQ(dir.List("out"), std::vector<std::string>{"00fa000d.bsy"});
}

}  // namespace
}  // namespace vnk
