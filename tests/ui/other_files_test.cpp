// Backups and temporary copies beside the mail are Other files: the
// actions that change or queue mail refuse them, so none of them ever
// becomes a live packet, list, bundle or request.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ui/action_test.h"
#include "resources/vnk_rc.h"

namespace vnk {
namespace {

using test::Box;

constexpr const char* kFlavor = "Flavor Change Error";
constexpr const char* kReaddress = "ReAddress Error";

class OtherFilesTest : public test::ActionTest {};

TEST_F(OtherFilesTest, NoActionMakesMailOutOfAnOtherFile) {
  struct Case {
    const char* name;
    int command;
    Box box;
  } cases[] = {
      {"00FA0069.flo~", IDM_CRASH, {MSG_NOT_BUNDLE_OR_LIST, kFlavor, MB_OK | MB_ERROR}},
      {"00FA006B.hut.old", IDM_NORMAL, {MSG_NOT_BUNDLE_OR_LIST, kFlavor, MB_OK | MB_ERROR}},
      {"00FA0068.outbak", IDM_READDRESS, {MSG_CANT_READDRESS, kReaddress, MB_OK | MB_ERROR}},
      {"00FA0068.flo.bak", IDM_READDRESS, {MSG_CANT_READDRESS, kReaddress, MB_OK | MB_ERROR}},
      {"00000005.su0.bak", IDM_UNORPHAN, {MSG_UNORPHAN_INVALID, "", MB_OK}},
      {"00FA0008.req~", IDM_UNORPHAN, {MSG_UNORPHAN_INVALID, "", MB_OK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    Put(c.name, c.command == IDM_UNORPHAN ? "bundle" : "00FA0008.out\r\n");
    Scan();
    OutboundEntry* e = Entry(c.name);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ui.list.Count(), 1u);
    EXPECT_EQ(ui.list.Rows()[0][COLUMN_TYPE], "Other");
    const auto before = Snapshot();
    ui.ExpectBox(c.box.id);
    Run(c.command, e);
    ExpectBoxes({c.box});
    EXPECT_EQ(Snapshot(), before);
    std::remove(dir.Path(std::string("out/") + c.name).c_str());
  }
}

}  // namespace
}  // namespace vnk
