// The boxes through which the nodelist's problems and questions reach the
// operator.
#include "ui/nodelist_boxes.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

// Checks how nodelist problems, questions and failed updates become message boxes. The answers and
// expected boxes are queued first, then the calls are made and the recorded boxes compared.
class NodelistBoxesTest : public test::PlatformTest {};

TEST_F(NodelistBoxesTest, ProblemsAndQuestions) {
  ui.ExpectBox(0);
  ReportNodelistProblem(ui, "Desired Zone:Net not found");
  ui.QueueAnswer(MBID_YES);
  // The answer queued just before decides the result: Yes gives true, No gives false.
  EXPECT_TRUE(AskNodelistQuestion(ui, "Sysop index entry exists.  Add a duplicate?"));
  ui.QueueAnswer(MBID_NO);
  EXPECT_FALSE(AskNodelistQuestion(ui, "Sysop index entry exists.  Add a duplicate?"));
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].text, "Desired Zone:Net not found");
  EXPECT_EQ(ui.boxes[0].style, 0u);
  for (const test::ShownBox& box : ui.boxes) {
    EXPECT_EQ(box.title, "VNK sez..., Nodelist Problem");
    EXPECT_EQ(box.owner, HWND_DESKTOP);
    EXPECT_EQ(box.messageId, 0);
  }
  // 0x14 is MB_YESNO (0x04) plus MB_ICONQUESTION (0x10).
  EXPECT_EQ(ui.boxes[1].style, 0x14u);
  EXPECT_EQ(ui.boxes[2].text, "Sysop index entry exists.  Add a duplicate?");
  // One alarm for each box.
  EXPECT_EQ(ui.alarms, 3);
}

TEST_F(NodelistBoxesTest, AFailedChangeAndAnUndoStillToComeAreBothShown) {
  NodelistUpdateResult r;
  // A default result counts as success and shows nothing.
  EXPECT_TRUE(ReportNodelistUpdate(ui, r));
  r.status = NodelistUpdateStatus::kDatWrite;
  // Adds the second box, after the one for the failed write.
  r.undone = false;
  ui.ExpectBox(0);
  ui.ExpectBox(0);
  EXPECT_FALSE(ReportNodelistUpdate(ui, r));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, NodelistUpdateText(r));
  EXPECT_EQ(ui.alarms, 2);
}

}  // namespace
}  // namespace vnk
