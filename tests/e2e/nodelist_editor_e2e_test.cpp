// The nodelist editor from the outside: Vornak under tmux on the demo
// system, the editor opened with Alt+N, driven with the mouse and the
// keyboard as an operator would, and the nodelist files checked after.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "btree/checker.h"
#include "e2e/tmux_driver.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/session.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace vnk::e2e {
namespace {

class NodelistEditorTest : public ::testing::Test {
 protected:
  void Start() {
    const std::string cmd =
        std::string(VNK_MAKE_FIXTURE) + " " + ShellQuote(dir_.path()) + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TmuxOptions options;
    options.workingDirectory = dir_.path();
    options.env = {{"HELP", VNK_HELP_DIR}};
    session_ = std::make_unique<TmuxSession>(ShellQuote(VNK_PROGRAM), options);
    ASSERT_TRUE(session_->started());
  }
  TmuxSession& s() const { return *session_; }

  // Moves the focus `n` controls on (Tab) or back (BTab), in template
  // order over the controls that take it.
  void Tab(int n) {
    for (int i = 0; i < n; ++i) s().Key("Tab");
  }
  void BackTab(int n) {
    for (int i = 0; i < n; ++i) s().Key("BTab");
  }
  // Whether the push button `label` has the focus (drawn on blue).
  bool Focused(const std::string& label) const {
    return s().ScreenWithAttributes().find("\x1b[44m  " + label + "  ") != std::string::npos;
  }
  // Tabs `n` times and waits until the button `label` shows the focus.
  bool TabTo(int n, const std::string& label) {
    Tab(n);
    for (int i = 0; i < 100; ++i) {
      if (Focused(label)) return true;
      usleep(50000);
    }
    return false;
  }
  // Replaces the text of the focused entry field.
  void Retype(const std::string& text) {
    s().Key("End");
    for (int i = 0; i < 40; ++i) s().Key("BSpace");
    s().Type(text);
  }

  test::TempDir dir_;
  std::unique_ptr<TmuxSession> session_;
};

// The focus order of dialog 2000 (the controls that take the focus, in
// template order): Zone, Net, [Node], Hub, SysOp Name, System Name,
// Location, Telephone, Password, Modem Type, Modem Baud, User Cost, Call
// Cost, the five check boxes, the list box shown, List, Search, Swap, Help,
// Quit, Add, Del, Upd, Cancel; disabled ones are skipped.
TEST_F(NodelistEditorTest, ListSearchAddFindRenameAndFindByTheNewNameOnly) {
  Start();
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  s().Key("M-n");
  ASSERT_TRUE(s().WaitForText("Vornak Nodelist Editor")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("2:250/21")) << s().Screen();  // the own net
  ASSERT_TRUE(s().WaitForText("Net Coordinator")) << s().Screen();

  // List another net: the focus starts on Zone.
  Tab(1);
  Retype("251");
  s().Key("Enter");  // List is the default button
  ASSERT_TRUE(s().WaitForText("2:251/1 ")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("Sysop 1 ")) << s().Screen();

  // Search a sysop: from Net on to Search (Swap is off).
  ASSERT_TRUE(TabTo(18, "Search")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Enter Nodelist Search Argument")) << s().Screen();
  s().Type("John Smith");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Enter Nodelist Search Argument")) << s().Screen();
  ASSERT_TRUE(s().WaitForText("1:1/2")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("2:250/8")) << s().Screen();

  // Add a node: from Search (Swap is on now) to Add; the focus then goes to
  // Zone.  Zone and Net left 0 become the own ones.
  ASSERT_TRUE(TabTo(4, "Add")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("John Smith")) << s().Screen();  // the blank record
  Tab(2);
  Retype("77");
  Tab(2);
  Retype("Zed Zulu");
  Tab(3);
  Retype("1-555-0177");
  Tab(3);
  Retype("9600");
  Tab(11);  // Upd
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Zed Zulu")) << s().Screen();  // the search list again
  ASSERT_TRUE(s().WaitForText("John Smith")) << s().Screen();

  // Find it with List: the focus is on Zone again.
  Retype("2");
  Tab(1);
  Retype("250");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("2:250/77")) << s().Screen();
  Tab(16);  // the list box
  s().Key("End");
  ASSERT_TRUE(s().WaitForText("Zed Zulu")) << s().Screen();

  // Change its sysop name and store it.
  BackTab(14);
  Retype("Yan Young");
  // Everything between is off while the record is changed.
  Tab(16);  // Upd
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Yan Young")) << s().Screen() << s().Stderr();

  // Found by the new name...
  ASSERT_TRUE(TabTo(19, "Search")) << s().Screen();  // from Zone
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Enter Nodelist Search Argument")) << s().Screen();
  s().Type("Young");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("Enter Nodelist Search Argument")) << s().Screen();
  ASSERT_TRUE(s().WaitForTextGone("2:250/21")) << s().Screen();  // the search list shown
  EXPECT_TRUE(s().WaitForText("2:250/77")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Yan Young")) << s().Screen();
  // ... and not by the old one.
  s().Key("Enter");  // Search has the focus still
  ASSERT_TRUE(s().WaitForText("Enter Nodelist Search Argument")) << s().Screen();
  s().Type("Zulu");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("SysOp not found")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForTextGone("SysOp not found")) << s().Screen();
  EXPECT_TRUE(s().WaitForText("Yan Young")) << s().Screen();

  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Vornak Nodelist Editor")) << s().Screen();
  s().Key("M-x");
  EXPECT_EQ(s().WaitForExit(), 0) << s().Screen() << s().Stderr();
  struct Index {
    const char* name;
    IndexCompare order;
  };
  for (const Index& i : {Index{"NODEX.NDX", AddressPointOrder}, Index{"SYSOP.NDX", SysopKeyOrder}}) {
    const IndexCheckReport r =
        IndexCheckFile(dir_.Path(std::string("nodelist/") + i.name).c_str(), i.order);
    EXPECT_TRUE(r.ok()) << i.name << ": " << r.message;
  }
  EXPECT_FALSE(dir_.Exists("nodelist/.vnk-nodelist-journal"));
}

// Tabbing into a field selects its text, so that typing replaces it;
// numbers that are unsigned in the record are typed and shown unsigned; the
// list's current item does not look like the control with the focus, and
// no unexplained control stands below the buttons.
TEST_F(NodelistEditorTest, TabSelectsAFieldsTextAndABaudRateOf33600IsShownAsTyped) {
  Start();
  ASSERT_TRUE(s().WaitForText("Local Address: 2:250/7")) << s().Screen() << s().Stderr();
  s().Key("M-n");
  ASSERT_TRUE(s().WaitForText("Net Coordinator")) << s().Screen();
  EXPECT_EQ(s().Screen().find("\u25C6"), std::string::npos) << s().Screen();

  Tab(1);  // Net, "250"
  s().Type("251");
  ASSERT_TRUE(s().WaitForText("Net : 251 ")) << s().Screen();
  s().Key("Enter");  // List
  ASSERT_TRUE(s().WaitForText("Sysop 1 ")) << s().Screen();
  // The focus is in the Net field: the list's current item is not drawn on
  // the blue of the control with the focus.
  EXPECT_EQ(s().ScreenWithAttributes().find("\x1b[44m 2:251/1 "), std::string::npos)
      << s().ScreenWithAttributes();

  Tab(8);  // Modem Baud, "9600"
  s().Type("33600");
  ASSERT_TRUE(s().WaitForText("Modem Baud :  33600 ")) << s().Screen();
  // User Cost, Call Cost, the five flags, Help, Quit, Upd.
  ASSERT_TRUE(TabTo(10, "Upd")) << s().Screen();
  s().Key("Enter");
  // Stored: Upd goes off and the focus to Zone, where Enter lists the net
  // again from the nodelist, the record shown as stored.
  for (int i = 0; i < 100 && Focused("Upd"); ++i) usleep(50000);
  ASSERT_FALSE(Focused("Upd")) << s().Screen();
  s().Key("Enter");
  ASSERT_TRUE(s().WaitForText("Modem Baud :  33600 ")) << s().Screen();
  EXPECT_EQ(s().Screen().find("-31936"), std::string::npos) << s().Screen();
  s().Key("Escape");
  ASSERT_TRUE(s().WaitForTextGone("Vornak Nodelist Editor")) << s().Screen();
  s().Key("M-x");
  EXPECT_EQ(s().WaitForExit(), 0) << s().Screen() << s().Stderr();

  PosixFileSystem fs;
  NodelistSession session(fs);
  NodeRecord r;
  std::unique_ptr<NodelistCursor> cursor;
  const AddressKey key = MakeAddressKey(2, 251, 1);
  ASSERT_TRUE(session.OpenAddressCursor(dir_.Path("nodelist"), key.data(), ADDRESS_KEY_LENGTH, &r,
                                        &cursor)
                  .listed());
  session.CloseNodeCursor(std::move(cursor));
  EXPECT_EQ(r.baudRate, 33600);
}

}  // namespace
}  // namespace vnk::e2e
