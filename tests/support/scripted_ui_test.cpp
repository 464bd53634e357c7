// The scripted interface never answers a message box on its own: a box the
// script did not expect, an expected box that is another one, and an answer
// the program never asked for each fail the test.
#include "support/scripted_ui.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vnk::test {
namespace {

TEST(ScriptedUiTest, AnUnansweredBoxFailsTheTestAndChangesNothing) {
  ScriptedUi ui;
  int answer = 0;
  EXPECT_NONFATAL_FAILURE(
      answer = ui.MessageBox(HWND_DESKTOP, "Erase", "ARE YOU SURE?", MB_YESNO | MB_ICONQUESTION,
                             4017),
      "unexpected message box 4017");
  // The answer that changes least: an erase nobody confirmed does not run.
  EXPECT_EQ(answer, MBID_NO);
  EXPECT_NONFATAL_FAILURE(
      answer = ui.MessageBox(HWND_DESKTOP, "t", "x", MB_OKCANCEL | MB_WARNING, 4021),
      "unexpected message box 4021");
  EXPECT_EQ(answer, MBID_CANCEL);
  ASSERT_EQ(ui.boxes.size(), 2u);
}

TEST(ScriptedUiTest, AnExpectedBoxMustBeTheOneShown) {
  ScriptedUi ui;
  ui.ExpectBox(4036, MBID_YES);
  int answer = 0;
  EXPECT_NONFATAL_FAILURE(
      answer = ui.MessageBox(HWND_DESKTOP, "t", "Keep node number anyway", MB_YESNO, 4035),
      "came where box 4036 was expected");
  EXPECT_EQ(answer, MBID_YES);
  ui.QueueAnswer(MBID_NO);  // any box
  EXPECT_EQ(ui.MessageBox(HWND_DESKTOP, "t", "x", MB_YESNO, 4038), MBID_NO);
}

TEST(ScriptedUiTest, AnAnswerNeverUsedFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUi ui;
        ui.ExpectBox(4017, MBID_YES);
      },
      "message-box answer(s) never used");
}

}  // namespace
}  // namespace vnk::test
