/*
 * Checks how a message id becomes a box on the screen and an answer for the caller. Each answer is
 * given to the test UI first, then ShowMessage or ShowMessageWith runs, and the recorded boxes and
 * alarms are compared with the request. The UI record lasts for the whole test, so counts such as
 * ui.alarms add up over its calls.
 */
#include "program/messages.h"

#include <gtest/gtest.h>

#include "core/config_record.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

class MessagesTest : public test::PlatformTest {};

TEST_F(MessagesTest, ShowsTheTextOfTheIdWithTheCallersTitleOrTheDefault) {
  ui.ExpectBox(4038, MBID_NO);
  EXPECT_EQ(ShowMessage(program, kClientWindow, "Flavor Change Error", 4038, MB_YESNO | MB_ICONQUESTION), MBID_NO);
  ui.ExpectBox(4013);
  EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, nullptr, 4013, MB_OK | MB_INFORMATION), MBID_OK);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "New type exists, merge into it?");
  EXPECT_EQ(ui.boxes[0].title, "Flavor Change Error");
  // 0x14 is MB_YESNO (0x04) with MB_ICONQUESTION (0x10): the caller's style reaches the box
  // unchanged.
  EXPECT_EQ(ui.boxes[0].style, 0x14u);
  EXPECT_EQ(ui.boxes[0].owner, kClientWindow);
  EXPECT_EQ(ui.boxes[1].text, "Outbound path is empty");
  EXPECT_EQ(ui.boxes[1].title, "YO! Vornak sez...");
  EXPECT_EQ(ui.boxes[1].style, 0x30u);
}

TEST_F(MessagesTest, NoConfirmAnswersOnlyAreYouSure) {
  program.config.options = OPT_NO_CONFIRM;
  EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, nullptr, 4017, MB_YESNO | MB_ICONQUESTION), MBID_YES);
  EXPECT_TRUE(ui.boxes.empty());
  // These questions have the same style as 4017 but must still be asked, so the option goes by id.
  // The queued MBID_NO differs from the MBID_YES that a skipped question returns.
  for (int id : {4035, 4036, 4038, 4018}) {
    ui.QueueAnswer(MBID_NO);
    EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, nullptr, id, MB_YESNO | MB_ICONQUESTION), MBID_NO) << id;
  }
  EXPECT_EQ(ui.BoxIds(), (std::vector<int>{4035, 4036, 4038, 4018}));

  program.config.options = 0;
  ui.QueueAnswer(MBID_NO);
  EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, "DELETE SELECTED FILES", 4017, MB_YESNO | MB_ICONQUESTION), MBID_NO);
  EXPECT_EQ(ui.boxes.back().text, "ARE YOU SURE?");
}

TEST_F(MessagesTest, AnIdMissingFromTheTableSoundsTheAlarm) {
  EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, nullptr, 4100, MB_OK), -1);
  EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, nullptr, 3999, MB_OK), -1);
  EXPECT_EQ(ui.alarms, 2);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MessagesTest, TextsGivenToAMessageAreFilledInAndShownSafely) {
  ui.ExpectBox(4070);
  ShowMessageWith(program, HWND_DESKTOP, "Settings Not Saved", 4070, MB_OK | MB_ERROR,
                  {"/srv/ftn/VNK.INI", "Permission denied"});
  ui.ExpectBox(4071);
  // A name of outside origin cannot act on the terminal; a "%" it holds is text.
  ShowMessageWith(program, HWND_DESKTOP, nullptr, 4071, MB_OK | MB_INFORMATION, {"100%s\r\x1b[2J"});
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to save the settings in /srv/ftn/VNK.INI: Permission denied");
  EXPECT_EQ(ui.boxes[0].title, "Settings Not Saved");
  EXPECT_EQ(ui.boxes[0].messageId, 4070);
  // The carriage return and the escape byte come out as the visible characters \r and \x1b, while
  // the %s stays as given.
  EXPECT_EQ(ui.boxes[1].text, "No row holds \"100%s\\r\\x1b[2J\"");
  // Ids without a text are no messages, around the terminal's own range.
  for (int id : {4072, 4079, 4087, 4088}) EXPECT_EQ(ShowMessage(program, HWND_DESKTOP, nullptr, id, MB_OK), MBID_ERROR) << id;
  EXPECT_EQ(ui.alarms, 4);
}

}  // namespace
}  // namespace vnk
