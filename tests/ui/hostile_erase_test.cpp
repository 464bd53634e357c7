// Erasing a line of a list the scan could not show whole: a list holding a
// line longer than any path is never rewritten; files the actions read
// whole have a limit.
#include <gtest/gtest.h>

#include <string>

#include "ui/action_test.h"
#include "operations/entry_files.h"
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

// What the actions read whole (lists to rewrite or merge, packets to merge)
// has a limit: a file made to exhaust memory is a failed read, reported by
// the action as any read error.
TEST_F(HostileEraseTest, AFileLargerThanTheReadLimitIsAFailedRead) {
  Put("00FA0008.flo", std::string(100, 'x'));
  std::string bytes = "old";
  EXPECT_EQ(ReadWholeFile(fs, Out() + "/00FA0008.flo", &bytes, 99), ReadResult::kReadFailed);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadWholeFile(fs, Out() + "/00FA0008.flo", &bytes, 100), ReadResult::kRead);
  EXPECT_EQ(bytes, std::string(100, 'x'));
  // A file longer than one read's buffer, cut off in the middle of it.
  Put("00FA0009.flo", std::string(200000, 'y'));
  EXPECT_EQ(ReadWholeFile(fs, Out() + "/00FA0009.flo", &bytes, 150000), ReadResult::kReadFailed);
  EXPECT_EQ(ReadWholeFile(fs, Out() + "/00FA0009.flo", &bytes), ReadResult::kRead);
  EXPECT_EQ(bytes.size(), 200000u);
}

}  // namespace
}  // namespace vnk
