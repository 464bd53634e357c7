// What the operator is told and asked of an address typed into a dialog.
#include "ui/address_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "nodelist/lookup_fixture.h"
#include "platform/ui.h"

namespace vnk {
namespace {

// Checks when a typed address is accepted, refused or put to the operator as a question. A listed
// node passes without a box, an unlisted node or a missing index leads to a yes/no question, and
// malformed text is refused outright. Answers are queued before the call, because the scripted
// interface fails the test both for a box without an answer and for an answer left over.
class AddressCheckTest : public test::LookupTest {};

TEST_F(AddressCheckTest, AnUnlistedNodeIsKeptOnYes) {
  Write();
  struct Case {
    const char* text;
    int answer;  // to a question, if one is asked
    bool result;
    NetAddress address;
    std::vector<int> boxes;
  } cases[] = {
      {"250/7", 0, true, {2, 250, 7, 0}, {}},
      {"100/1", MBID_NO, false, {2, 100, 1, 0}, {4036}},
      {"2:250/500", MBID_YES, true, {2, 250, 500, 0}, {4036}},
      {"0:250/500.1", MBID_YES, true, {2, 250, 500, 1}, {4036}},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    // 250/7 is listed and asks nothing, so an answer queued for it would stay unused and fail the
    // test.
    if (c.answer != 0) ui.QueueAnswer(c.answer);
    // No expected part is 9, so the comparison shows that all four parts are written, even after a
    // No: 100/1 still yields 2:100/1.0.
    NetAddress a{9, 9, 9, 9};
    EXPECT_EQ(AcceptOperatorAddress(Session(), ui, cfg, c.text, &a), c.result) << c.text;
    EXPECT_EQ(a, c.address) << c.text;
    EXPECT_EQ(ui.BoxIds(), c.boxes) << c.text;
    for (const test::ShownBox& b : ui.boxes) {
      EXPECT_EQ(b.title, "YO! Vornak sez...");
      EXPECT_EQ(b.style, 0x14u);
      EXPECT_EQ(b.text, "Node not found, keep node number anyway");
    }
  }
}

TEST_F(AddressCheckTest, TextTheParserRefusesSays4010) {
  ui.ExpectBox(4010);
  NetAddress a;
  EXPECT_FALSE(AcceptOperatorAddress(Session(), ui, cfg, "250-7", &a));
  ASSERT_EQ(ui.BoxIds(), std::vector<int>{4010});
  EXPECT_EQ(ui.boxes[0].text, "Invalid node number");
  EXPECT_EQ(ui.boxes[0].style, 0x40u);
  EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
}

TEST_F(AddressCheckTest, ANodelistProblemIsShownThenTheOperatorMayKeepTheAddress) {
  Write();
  // With the index gone the lookup itself fails, so even the listed 2:250/7 leads to a question,
  // 4035 and not 4036.
  ASSERT_TRUE(fs.Remove(dir.Path("nl/NODEX.NDX")));
  for (int answer : {MBID_YES, MBID_NO}) {
    ui.boxes.clear();
    ui.alarms = 0;
    ui.QueueAnswer(MBID_OK);  // the problem box
    ui.QueueAnswer(answer);
    NetAddress a;
    EXPECT_EQ(AcceptOperatorAddress(Session(), ui, cfg, "2:250/7", &a), answer == MBID_YES);
    ASSERT_EQ(ui.BoxIds(), (std::vector<int>{0, 4035}));
    EXPECT_EQ(ui.boxes[0].text, "Open of the nodelist index failed");
    EXPECT_EQ(ui.boxes[0].title, "VNK sez..., Nodelist Problem");
    EXPECT_EQ(ui.boxes[0].style, 0u);
    EXPECT_EQ(ui.boxes[1].text, "Keep node number anyway");
    EXPECT_EQ(ui.boxes[1].style, 0x14u);
    EXPECT_EQ(ui.alarms, 1);
  }
}

}  // namespace
}  // namespace vnk
