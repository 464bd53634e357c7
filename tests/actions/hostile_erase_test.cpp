// Erasing a line of a list the scan could not show whole: a list holding a
// line longer than any path is never rewritten.
#include <gtest/gtest.h>

#include <string>

#include "actions/action_test.h"
#include "outbound/list_reader.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

class HostileEraseTest : public test::ActionTest {};

TEST_F(HostileEraseTest, AListWithACutLineIsNeverRewritten) {
  const std::string list =
      "/nowhere/a\r\n" + std::string(LIST_LINE_LIMIT + 10, 'x') + "\r\n/nowhere/b\r\n";
  Put("00FA0008.flo", list);
  Scan();
  for (const char* line : {"/nowhere/a", "/nowhere/b"}) {
    SCOPED_TRACE(line);
    ui.boxes.clear();
    ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
    ui.ExpectBox(MSG_LIST_NOT_REWRITABLE);
    EXPECT_EQ(Run(IDM_ERASE, Entry(line)), Reaction::None());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].title, "Erase File Error");
    EXPECT_EQ(ui.boxes[1].text,
              "The list holds a line longer than any path and cannot be rewritten safely; it is "
              "unchanged");
    EXPECT_EQ(Get("00FA0008.flo"), list);
  }
}

}  // namespace
}  // namespace vnk
