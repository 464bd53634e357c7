// The nodelist editor (2000) and its search dialog (2200) through the
// scripted backend: what it opens with, its three modes and the buttons of
// each, field limits and numbers shown as the record holds them, List,
// Search by address and by
// name, Swap with the selections it remembers, Add, Upd and Del with their
// messages and what they leave in the nodelist, and records other software
// wrote that it shows read-only.
#include "ui/node_list_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_record.h"
#include "ui/help.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_writer.h"
#include "resources/dialog_templates.h"
#include "resources/vnk_rc.h"
#include "support/test_platform.h"

namespace vnk {
namespace {

using test::Call;
using test::Click;
using test::Node;
using test::NodelistEntry;
using test::Select;
using test::Step;
using test::Type;

// Runs the nodelist editor from scripted steps against a five-node nodelist and checks both the
// screen and the stored result. A test calls Write first, queues the message boxes and search
// dialogs it expects, and then calls Run, which consumes them in the order they were queued. Call
// steps inspect the dialog while it is open; after Run, the recorded boxes and dialog runs are
// read from `ui`. Listed and Sysops then walk the address index and the sysop index separately,
// because a change can reach one and not the other.
const char* const kForeignText =
    "This node was written by other software in a form the editor cannot store unchanged: "
    "it is shown read-only";

// kBrowsing shows a record as stored, kChanged holds edits not yet saved, and kAdding is entry of
// a new node, where the node number can be typed.
enum class Mode { kBrowsing, kChanged, kAdding };

// The buttons and fields of each mode (Swap and the list box vary in
// browsing: `swap`, `list`).
void ExpectMode(const Dialog& d, Mode mode, bool swap = false, bool list = true) {
  // Upd and Cancel are the exact opposite of Add, List and Search, so one flag settles all five.
  const bool browsing = mode == Mode::kBrowsing;
  EXPECT_EQ(d.IsEnabled(IDC_NL_UPD), !browsing);
  EXPECT_EQ(d.IsEnabled(IDC_NL_CANCEL), !browsing);
  for (int id : {IDC_NL_ADD, IDC_NL_LIST, IDC_NL_SEARCH}) EXPECT_EQ(d.IsEnabled(id), browsing) << id;
  EXPECT_EQ(d.IsEnabled(IDC_NL_SWAP), browsing && swap);
  EXPECT_EQ(d.IsEnabled(IDC_NL_NODE), mode == Mode::kAdding);
  EXPECT_EQ(d.IsEnabled(IDC_NL_NODE_LABEL), mode == Mode::kAdding);
  // With unsaved edits the visible list and Del are locked, so the selection cannot move away from
  // the record being edited. In kAdding neither of them is checked.
  if (mode == Mode::kChanged) {
    EXPECT_FALSE(d.IsEnabled(IDC_NL_DEL));
    // Only one of the two list boxes is shown at a time, so the visible one is the one to test.
    EXPECT_FALSE(d.IsEnabled(d.IsShown(IDC_NL_NET_LIST) ? IDC_NL_NET_LIST : IDC_NL_SEARCH_LIST));
  }
  if (browsing) {
    EXPECT_EQ(d.IsEnabled(IDC_NL_DEL), list);
    EXPECT_EQ(d.IsEnabled(d.IsShown(IDC_NL_NET_LIST) ? IDC_NL_NET_LIST : IDC_NL_SEARCH_LIST), list);
  }
}

// Keeps the order of the list box, so comparing the result also checks the sorting.
std::vector<std::string> Items(const Dialog& d, int id) {
  std::vector<std::string> items;
  for (int i = 0; i < d.ListCount(id); ++i) items.push_back(d.ListItemText(id, i));
  return items;
}

// Holds the nodes in memory until Write stores them, so a test can alter an entry first, as the
// read-only test does with `nodes[1]`.
class NodeListDialogTest : public test::PlatformTest {
 protected:
  NodeListDialogTest() {
    dir.MakeDir("nl");
    SetConfigText(program.config.nodelistDir, dir.Path("nl"));
    // The editor opens on this zone and net: three of the five nodes are in 2:250, while 2:251/1
    // and 1:100/5 must stay out of the first list.
    program.config.ownAddress = {2, 250, 0, 0};
    NodeRecord seven = Node(2, 250, 7, "John Smith");
    // Read as a signed 16-bit number, 40000 would come out as 40000 - 65536 = -25536.
    seven.hub = 40000;  // above 32767: once shown negative
    seven.baudRate = 33600;
    seven.userCost = -5;
    seven.callCost = 12;
    // The largest value one byte can hold.
    seven.modemType = 255;
    seven.flags = NODE_HUB | NODE_CM;
    snprintf(seven.password, sizeof seven.password, "secret");
    // Two nodes share the name John Smith and a third has only the surname, so a search for
    // "smith" finds three nodes and one for "John Smith" finds two.
    nodes = {seven, Node(2, 250, 8, "Mary Jones"), Node(2, 250, 9, "John Smith"),
             Node(2, 251, 1, "Ann Lee"), Node(1, 100, 5, "Smith")};
  }

  // An ASSERT can only be used in a function returning void, and on failure it leaves this
  // function, not the test that called it.
  void Write() { ASSERT_TRUE(test::WriteNodelist(dir.Path("nl"), nodes)); }

  // Runs the editor with `steps`, then Quit.
  int Run(std::vector<Step> steps) {
    // Quit comes last so that the dialog ends by itself; a test passes only the steps before it.
    steps.push_back(Click(IDC_NL_QUIT));
    ui.QueueDialog(DLG_NODELIST, std::move(steps));
    return RunNodeListDialog(program, program.nodelist, kClientWindow);
  }
  // A search through dialog 2200 with `text`.
  void QueueSearch(const std::string& text) {
    // Several calls queue several runs of the search dialog, and each click on Search takes the
    // next one.
    ui.QueueDialog(DLG_NODE_SEARCH, {Type(IDC_NS_ARGUMENT, text), Click(DID_OK)});
  }
  // The records the nodelist lists for a zone:net, as "address sysop".
  std::vector<std::string> Listed(uint16_t zone, uint16_t net) {
    std::vector<std::string> out;
    NodeRecord r;
    std::unique_ptr<NodelistCursor> c;
    const AddressKey key = MakeAddressKey(zone, net, 0);
    // The key holds zone, net and node in six bytes. Comparing only the first four matches zone
    // and net, so the cursor covers the whole net; the Upd test passes 6 to reach a single node.
    NodelistResult res =
        program.nodelist.OpenAddressCursor(dir.Path("nl"), key.data(), 4, &r, &c);
    // Opening the cursor already delivers the first record, so it is stored before the next one is
    // asked for.
    while (res.listed()) {
      out.push_back(std::to_string(r.node) + " " + r.sysopName);
      res = program.nodelist.NextNodeRecord(*c, &r);
    }
    // The cursor is empty if none was opened; otherwise it is handed over to be closed.
    if (c) program.nodelist.CloseNodeCursor(std::move(c));
    return out;
  }
  std::vector<std::string> Sysops(const std::string& name) {
    std::vector<std::string> out;
    NodeRecord r;
    std::unique_ptr<NodelistCursor> c;
    // Accepts a surname or a full name: "zulu" finds Zed Zulu, while "John Smith" leaves out the
    // node whose sysop is just "Smith".
    NodelistResult res = program.nodelist.OpenSysopCursor(dir.Path("nl"), name, &r, &c);
    while (res.listed()) {
      out.push_back(std::to_string(r.zone) + ":" + std::to_string(r.net) + "/" +
                    std::to_string(r.node));
      res = program.nodelist.NextNodeRecord(*c, &r);
    }
    if (c) program.nodelist.CloseNodeCursor(std::move(c));
    return out;
  }

  std::vector<NodelistEntry> nodes;
};

TEST_F(NodeListDialogTest, OpensOnTheOwnNetWithItsFirstRecordShownAsRead) {
  Write();
  EXPECT_EQ(Run({Call([&](Dialog& d) {
              EXPECT_EQ(Items(d, IDC_NL_NET_LIST),
                        (std::vector<std::string>{"2:250/7", "2:250/8", "2:250/9"}));
              EXPECT_TRUE(d.IsShown(IDC_NL_NET_LIST));
              EXPECT_FALSE(d.IsShown(IDC_NL_SEARCH_LIST));
              // The first entry is selected without a click, which is why the fields below show
              // 2:250/7.
              EXPECT_EQ(d.ListSelection(IDC_NL_NET_LIST), std::vector<int>{0});
              const std::pair<int, std::string> shown[] = {
                  {IDC_NL_ZONE, "2"},          {IDC_NL_NET, "250"},
                  {IDC_NL_NODE, "7"},          {IDC_NL_HUB, "40000"},
                  {IDC_NL_SYSOP_NAME, "John Smith"}, {IDC_NL_SYSTEM_NAME, "John Smith'S Bbs"},
                  {IDC_NL_LOCATION, "Testville"},    {IDC_NL_PHONE, "1-555-0100"},
                  {IDC_NL_PASSWORD, "secret"},       {IDC_NL_MODEM_TYPE, "255"},
                  {IDC_NL_BAUD, "33600"},            {IDC_NL_USER_COST, "-5"},
                  {IDC_NL_CALL_COST, "12"}};
              // 64 exceeds the longest field limit, 39, so the read itself cuts nothing off.
              for (const auto& [id, text] : shown) EXPECT_EQ(d.GetText(id, 64), text) << id;
              EXPECT_TRUE(d.GetCheck(IDC_NL_FLAG_HUB));
              EXPECT_TRUE(d.GetCheck(IDC_NL_FLAG_CM));
              EXPECT_FALSE(d.GetCheck(IDC_NL_FLAG_HOST));
              ExpectMode(d, Mode::kBrowsing);
            })}),
            DID_CANCEL);
  // The run is recorded, so title, owner and limits can still be read after the dialog has closed.
  const test::DialogRun& run = *ui.Runs(DLG_NODELIST).at(0);
  EXPECT_EQ(run.title, "Vornak Nodelist Editor");
  EXPECT_EQ(run.owner, kClientWindow);
  // Unsigned numbers take five digits, the signed costs six characters: a
  // stored value shows in full ("40000", "-32768").
  const std::pair<int, int> limits[] = {{2001, 5},  {2002, 5},  {2003, 5},  {2004, 5},  {2005, 25},
                                        {2006, 33}, {2007, 29}, {2008, 39}, {2009, 8},  {2010, 3},
                                        {2011, 5},  {2012, 6},  {2013, 6}};
  for (const auto& [id, limit] : limits) EXPECT_EQ(run.Control(id).limit, limit) << id;
  // ... and each field has room for them and the cursor (a baud rate of
  // 33600 once showed as "936"), and the template's limits are the same.
  const DialogTemplate* layout = FindDialogTemplate(DLG_NODELIST);
  // The loop below dereferences the template, so the test must stop here if there is none.
  ASSERT_NE(layout, nullptr);
  for (const auto& [id, limit] : limits) {
    for (size_t i = 0; i < layout->count; ++i) {
      if (layout->controls[i].id == id) {
        EXPECT_GE(layout->controls[i].width, limit + 1) << id;
        EXPECT_EQ(layout->controls[i].textLimit, limit) << id;
      }
    }
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(NodeListDialogTest, WithoutANodelistOrWithAnEmptyOwnNetNothingIsShownAndNothingCanBeDeleted) {
  Write();
  struct Case {
    const char* dir;
    const char* text;
  } cases[] = {{"none", "Open of the nodelist index failed"}, {"nl", "Desired Zone:Net not found"}};
  // No node is in 3:300. The directory "none" has no index to open, while "nl" opens and then
  // lacks the net, which gives the two different messages.
  program.config.ownAddress = {3, 300, 0, 0};
  for (const Case& c : cases) {
    dir.MakeDir(c.dir);
    SetConfigText(program.config.nodelistDir, dir.Path(c.dir));
    // Boxes pile up over both passes; without this the second pass would count two.
    ui.boxes.clear();
    // The nodelist's own texts are shown under message id 0, so the wording is compared separately
    // below.
    ui.ExpectBox(0);
    Run({Call([&](Dialog& d) {
      for (int id : {IDC_NL_SYSOP_NAME, IDC_NL_HUB, IDC_NL_FLAG_CM, IDC_NL_CALL_COST_LABEL,
                     IDC_NL_NET_LIST, IDC_NL_SEARCH_LIST, IDC_NL_DEL})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
      EXPECT_EQ(d.ListCount(IDC_NL_NET_LIST), 0);
      // Add and List need no current record, so they remain the way out of an empty editor.
      EXPECT_TRUE(d.IsEnabled(IDC_NL_ADD));
      EXPECT_TRUE(d.IsEnabled(IDC_NL_LIST));
    })});
    ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
    EXPECT_EQ(ui.boxes[0].text, c.text);
    EXPECT_EQ(ui.boxes[0].title, "VNK sez..., Nodelist Problem");
  }
}

TEST_F(NodeListDialogTest, EditsChangeTheModeAndUndoingThemOrChangingOnlyLetterCaseDoesNot) {
  Write();
  // The steps share one dialog and build on each other. The record has the Hub and CM flags but
  // not Host, so the first click on Host sets it and the second restores the stored state, which
  // returns the editor to browsing.
  Run({
      Type(IDC_NL_SYSOP_NAME, "John Smithe"), Call([](Dialog& d) { ExpectMode(d, Mode::kChanged); }),
      Type(IDC_NL_SYSOP_NAME, "John Smith"), Call([](Dialog& d) { ExpectMode(d, Mode::kBrowsing); }),
      Type(IDC_NL_SYSOP_NAME, "JOHN SMITH"), Call([](Dialog& d) { ExpectMode(d, Mode::kBrowsing); }),
      Click(IDC_NL_FLAG_HOST), Call([](Dialog& d) { ExpectMode(d, Mode::kChanged); }),
      Click(IDC_NL_FLAG_HOST), Call([](Dialog& d) { ExpectMode(d, Mode::kBrowsing); }),
      // Zone and Net are what List reads: they change no record.
      Type(IDC_NL_ZONE, "3"), Call([](Dialog& d) { ExpectMode(d, Mode::kBrowsing); }),
      Type(IDC_NL_BAUD, "2400"), Call([](Dialog& d) { ExpectMode(d, Mode::kChanged); }),
      // A field typed beyond its limit is cut; Cancel drops the edits.
      Type(IDC_NL_PASSWORD, "0123456789"),
      Call([](Dialog& d) { EXPECT_EQ(d.GetText(IDC_NL_PASSWORD, 64), "01234567"); }),
      Click(IDC_NL_CANCEL),
      Call([](Dialog& d) {
        ExpectMode(d, Mode::kBrowsing);
        EXPECT_EQ(d.GetText(IDC_NL_BAUD, 8), "33600");
        // Cancel brings back the stored password, not the eight characters left from the ten
        // typed.
        EXPECT_EQ(d.GetText(IDC_NL_PASSWORD, 64), "secret");
      }),
  });
  // Cancel drops the edits without asking.
  EXPECT_TRUE(ui.boxes.empty());
}

// Numbers unsigned in the record are typed and shown unsigned (a baud rate
// of 38400, a hub of 65535), the costs signed.
TEST_F(NodeListDialogTest, UpdStoresTheNumbersAsTypedAndRefusesAFaultyRecordKeepingTheEdits) {
  Write();
  ui.ExpectBox(0);  // the baud rate that is no number
  // The refused Upd leaves the editor in kChanged, so the next fields are typed into the same
  // unsaved record and the second Upd stores them together.
  Run({
      Type(IDC_NL_BAUD, "fast"), Click(IDC_NL_UPD),
      Call([](Dialog& d) { ExpectMode(d, Mode::kChanged); }),
      Type(IDC_NL_BAUD, "38400"), Type(IDC_NL_HUB, "65535"), Type(IDC_NL_CALL_COST, "-300"),
      Type(IDC_NL_USER_COST, "-32768"), Type(IDC_NL_MODEM_TYPE, "300"),
      Click(IDC_NL_UPD),
      Call([](Dialog& d) {
        ExpectMode(d, Mode::kBrowsing);
        EXPECT_EQ(d.GetText(IDC_NL_BAUD, 8), "38400");
        EXPECT_EQ(d.GetText(IDC_NL_HUB, 8), "65535");
        EXPECT_EQ(d.GetText(IDC_NL_CALL_COST, 8), "-300");
        EXPECT_EQ(d.GetText(IDC_NL_USER_COST, 8), "-32768");
        // 300 - 256 = 44.
        EXPECT_EQ(d.GetText(IDC_NL_MODEM_TYPE, 8), "44");  // the low byte of 300
      }),
  });
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Modem baud rate >=300 is required");
  NodeRecord r;
  std::unique_ptr<NodelistCursor> c;
  const AddressKey key = MakeAddressKey(2, 250, 7);
  // Reads the record back from the nodelist, since the fields alone would not prove that anything
  // was stored. The ASSERT keeps `r` from being compared unfilled.
  ASSERT_TRUE(program.nodelist.OpenAddressCursor(dir.Path("nl"), key.data(), 6, &r, &c).listed());
  program.nodelist.CloseNodeCursor(std::move(c));
  EXPECT_EQ(r.baudRate, 38400);
  EXPECT_EQ(r.hub, 65535);
  EXPECT_EQ(r.callCost, -300);
  EXPECT_EQ(r.userCost, -32768);
  EXPECT_EQ(r.modemType, 44);
}


TEST_F(NodeListDialogTest, ListSearchAndSwapKeepEachListsSelection) {
  Write();
  // Five searches are queued for five clicks on Search. Two find something, two end in a box and
  // the last is cancelled, so with the failed List at the end three boxes appear.
  QueueSearch("smith");
  QueueSearch("2:250/8");
  QueueSearch("999/1");  // no zone typed: zone 0, where nothing is
  ui.ExpectBox(0);
  QueueSearch("nobody");
  ui.ExpectBox(0);
  // Were the cancelled text searched after all, the list would grow from one entry to three and
  // the check after it would fail.
  ui.QueueDialog(DLG_NODE_SEARCH, {Type(IDC_NS_ARGUMENT, "smith"), Click(DID_CANCEL)});
  ui.ExpectBox(0);  // net 0
  Run({
      Select(IDC_NL_NET_LIST, {2}),
      Call([](Dialog& d) { EXPECT_EQ(d.GetText(IDC_NL_NODE, 8), "9"); }),
      Click(IDC_NL_SEARCH),
      Call([](Dialog& d) {
        EXPECT_TRUE(d.IsShown(IDC_NL_SEARCH_LIST));
        EXPECT_FALSE(d.IsShown(IDC_NL_NET_LIST));
        EXPECT_EQ(Items(d, IDC_NL_SEARCH_LIST),
                  (std::vector<std::string>{"1:100/5", "2:250/7", "2:250/9"}));
        // The first hit, 1:100/5, is shown at once.
        EXPECT_EQ(d.GetText(IDC_NL_SYSOP_NAME, 32), "Smith");
        // Swap becomes available once a search list exists beside the net list.
        ExpectMode(d, Mode::kBrowsing, /*swap=*/true);
      }),
      Select(IDC_NL_SEARCH_LIST, {1}),
      Click(IDC_NL_SWAP),
      Call([](Dialog& d) {
        EXPECT_TRUE(d.IsShown(IDC_NL_NET_LIST));
        // Index 2, chosen before the search, is node 9.
        EXPECT_EQ(d.GetText(IDC_NL_NODE, 8), "9");  // its own selection
        EXPECT_EQ(Items(d, IDC_NL_NET_LIST).size(), 3u);
      }),
      Click(IDC_NL_SWAP),
      Call([](Dialog& d) {
        EXPECT_TRUE(d.IsShown(IDC_NL_SEARCH_LIST));
        // Index 1 of the search list is 2:250/7, so each list has kept its own choice.
        EXPECT_EQ(d.GetText(IDC_NL_NODE, 8), "7");
      }),
      Click(IDC_NL_SEARCH),  // by address
      Call([](Dialog& d) {
        // A new search replaces the old hits and does not add to them.
        EXPECT_EQ(Items(d, IDC_NL_SEARCH_LIST), std::vector<std::string>{"2:250/8"});
        EXPECT_EQ(d.GetText(IDC_NL_SYSOP_NAME, 32), "Mary Jones");
      }),
      // Nothing found, or cancelled: the old search list stays.
      Click(IDC_NL_SEARCH), Click(IDC_NL_SEARCH), Click(IDC_NL_SEARCH),
      Call([](Dialog& d) {
        EXPECT_EQ(Items(d, IDC_NL_SEARCH_LIST), std::vector<std::string>{"2:250/8"});
      }),
      // List reads Zone and Net.
      Type(IDC_NL_NET, "251"), Click(IDC_NL_LIST),
      Call([](Dialog& d) {
        EXPECT_TRUE(d.IsShown(IDC_NL_NET_LIST));
        EXPECT_EQ(Items(d, IDC_NL_NET_LIST), std::vector<std::string>{"2:251/1"});
        // Listing another net leaves the search list in place, so there is still something to swap
        // to.
        ExpectMode(d, Mode::kBrowsing, /*swap=*/true);
      }),
      Type(IDC_NL_NET, "nonsense"), Click(IDC_NL_LIST),  // reads as net 0: not found
      Call([](Dialog& d) {
        // With the net list empty, Swap is off too, although the earlier search had a hit.
        ExpectMode(d, Mode::kBrowsing, /*swap=*/false, /*list=*/false);
        EXPECT_EQ(d.ListCount(IDC_NL_NET_LIST), 0);
      }),
  });
  std::vector<std::string> texts;
  for (const test::ShownBox& b : ui.boxes) texts.push_back(b.text);
  // The order follows the clicks: 999/1 is looked up as an address, "nobody" as a name, and net 0
  // comes from List.
  EXPECT_EQ(texts, (std::vector<std::string>{"Desired Zone:Net not found", "SysOp not found",
                                             "Desired Zone:Net not found"}));
  EXPECT_EQ(ui.Runs(DLG_NODE_SEARCH).at(0)->Control(IDC_NS_ARGUMENT).limit, 60);
  EXPECT_EQ(ui.Runs(DLG_NODE_SEARCH).at(0)->title, "Enter Nodelist Search Argument");
  // The search dialog belongs to the editor, unlike the problem boxes, which belong to the
  // desktop.
  EXPECT_EQ(ui.Runs(DLG_NODE_SEARCH).at(0)->owner, DLG_NODELIST);
}

TEST_F(NodeListDialogTest, AddAsksAboutADuplicateSysopEitherWayAndListsTheNodeOnlyAfterList) {
  Write();
  // Builds the steps that add one node. Zone and Net are not typed, so the node goes into 2:250 as
  // shown. It starts with a click on Add and therefore needs the editor back in browsing.
  auto enter = [](int node, const char* sysop) {
    return std::vector<Step>{Click(IDC_NL_ADD),
                             Call([](Dialog& d) {
                               ExpectMode(d, Mode::kAdding);
                               EXPECT_EQ(d.GetText(IDC_NL_SYSOP_NAME, 32), "");
                               // A new record starts at baud 0, below the required 300, so the
                               // steps must type a rate before Upd.
                               EXPECT_EQ(d.GetText(IDC_NL_BAUD, 8), "0");
                             }),
                             Type(IDC_NL_NODE, std::to_string(node)), Type(IDC_NL_SYSOP_NAME, sysop),
                             Type(IDC_NL_PHONE, "1-555-0199"), Type(IDC_NL_BAUD, "2400"),
                             Call([](Dialog& d) { ExpectMode(d, Mode::kAdding); }),
                             Click(IDC_NL_UPD)};
  };
  std::vector<Step> steps;
  for (std::vector<Step> s : {enter(20, "Zed Zulu"), enter(8, "Yan Young")}) steps.insert(steps.end(), s.begin(), s.end());
  // Nothing runs until Run is called, so only the order of the expected boxes among themselves
  // counts: the existing node, then No for node 21, then Yes for node 22.
  ui.ExpectBox(0);  // 2:250/8 exists
  steps.push_back(Call([](Dialog& d) { ExpectMode(d, Mode::kAdding); }));
  // The refused node keeps the editor in kAdding, where Add is disabled; without Cancel the next
  // node could not be started.
  steps.push_back(Click(IDC_NL_CANCEL));
  for (std::vector<Step> s : {enter(21, "John Smith"), enter(22, "John Smith")})
    steps.insert(steps.end(), s.begin(), s.end());
  ui.ExpectBox(0, MBID_NO);
  ui.ExpectBox(0, MBID_YES);
  steps.push_back(Call([](Dialog& d) {
    ExpectMode(d, Mode::kBrowsing);
    EXPECT_EQ(Items(d, IDC_NL_NET_LIST).size(), 3u);  // not listed until List
  }));
  steps.push_back(Type(IDC_NL_ZONE, "2"));
  steps.push_back(Type(IDC_NL_NET, "250"));
  steps.push_back(Click(IDC_NL_LIST));
  steps.push_back(Call([](Dialog& d) {
    // Sorted by number: as text, "2:250/20" would come before "2:250/7".
    EXPECT_EQ(Items(d, IDC_NL_NET_LIST), (std::vector<std::string>{"2:250/7", "2:250/8", "2:250/9",
                                                                   "2:250/20", "2:250/21", "2:250/22"}));
  }));
  Run(steps);
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].text, "Node number already exists");
  EXPECT_EQ(ui.boxes[1].text, "Sysop index entry exists.  Add a duplicate?");
  EXPECT_EQ(ui.boxes[1].style, MB_YESNO | MB_ICONQUESTION);
  // Zed Zulu was a new name, so it was indexed without a question.
  EXPECT_EQ(Sysops("zulu"), std::vector<std::string>{"2:250/20"});
  // No: 2:250/21 is found by address only; Yes: 2:250/22 by name as well.
  EXPECT_EQ(Sysops("John Smith"), (std::vector<std::string>{"2:250/7", "2:250/9", "2:250/22"}));
  // Three old nodes and three new ones: answering No withholds only the name entry, not the node.
  EXPECT_EQ(Listed(2, 250).size(), 6u);
}

TEST_F(NodeListDialogTest, UpdWithANewNameIsFoundByItAndNotByTheOldOneAndCanBeChangedAgain) {
  Write();
  // No other node has this name, so Upd raises no duplicate question and no box is queued.
  Run({Type(IDC_NL_SYSOP_NAME, "Yan Young"), Click(IDC_NL_UPD),
       Call([](Dialog& d) {
         ExpectMode(d, Mode::kBrowsing);
         EXPECT_EQ(Items(d, IDC_NL_NET_LIST).size(), 3u);
         EXPECT_EQ(d.GetText(IDC_NL_SYSOP_NAME, 32), "Yan Young");
       }),
       // The entry carries the new copy's offset: a second change works too.
       Type(IDC_NL_LOCATION, "Elsewhere"), Click(IDC_NL_UPD),
       Call([](Dialog& d) { ExpectMode(d, Mode::kBrowsing); })});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Sysops("young"), std::vector<std::string>{"2:250/7"});
  // The renamed node has lost its old name entry, while the other John Smith keeps his.
  EXPECT_EQ(Sysops("John Smith"), std::vector<std::string>{"2:250/9"});
  // The new copy keeps its place by address and the old one is no longer listed.
  EXPECT_EQ(Listed(2, 250), (std::vector<std::string>{"7 Yan Young", "8 Mary Jones", "9 John Smith"}));
}

TEST_F(NodeListDialogTest, DelAsksAndOnYesRemovesTheNodeAndShowsTheFirstEntry) {
  Write();
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_NO);
  ui.ExpectBox(MSG_ARE_YOU_SURE, MBID_YES);
  // Answering No leaves index 1 selected, so the second click on Del asks about the same node,
  // 2:250/8.
  Run({Select(IDC_NL_NET_LIST, {1}), Click(IDC_NL_DEL),
       Call([](Dialog& d) { EXPECT_EQ(Items(d, IDC_NL_NET_LIST).size(), 3u); }),
       Click(IDC_NL_DEL),
       Call([](Dialog& d) {
         EXPECT_EQ(Items(d, IDC_NL_NET_LIST), (std::vector<std::string>{"2:250/7", "2:250/9"}));
         // After the deletion the selection returns to the first entry.
         EXPECT_EQ(d.GetText(IDC_NL_NODE, 8), "7");
         ExpectMode(d, Mode::kBrowsing);
       })});
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].title, "Delete current node...");
  EXPECT_EQ(ui.boxes[0].text, "ARE YOU SURE?");
  EXPECT_EQ(ui.boxes[0].owner, HWND_DESKTOP);
  EXPECT_EQ(ui.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(Listed(2, 250), (std::vector<std::string>{"7 John Smith", "9 John Smith"}));
  // The name entry goes together with the node.
  EXPECT_TRUE(Sysops("jones").empty());
  // With confirmations off no box is shown.
  program.config.options |= OPT_NO_CONFIRM;
  ui.boxes.clear();
  // A fresh run opens with the first record selected, so Del removes 2:250/7 and only node 9 is
  // left.
  Run({Click(IDC_NL_DEL)});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Listed(2, 250), std::vector<std::string>{"9 John Smith"});
}

TEST_F(NodeListDialogTest, ARecordOtherSoftwareWroteIsShownReadOnlyAndNeverRewritten) {
  // 2:250/8 with a 45-byte phone: the field shows 39 of them.
  uint8_t laid[DAT_RECORD_MAX_SIZE];
  uint16_t length = 0;
  // Lays out a regular record first; the steps below replace only its phone, so the rest stays
  // well formed.
  BuildDatRecord(nodes[1].record, laid, &length);
  std::string bytes(reinterpret_cast<char*>(laid), DAT_FIXED_SIZE);
  bytes[DAT_PHONE_LENGTH] = char(45);
  bytes += std::string(45, '5');
  // Appends what followed the original phone. `laid` still has the old length, because only the
  // copy in `bytes` was changed, so it gives both the place to resume and the number of bytes
  // left.
  bytes.append(reinterpret_cast<char*>(laid) + DAT_FIXED_SIZE + laid[DAT_PHONE_LENGTH],
               length - DAT_FIXED_SIZE - laid[DAT_PHONE_LENGTH]);
  // Must be set before Write, which stores these bytes for the node.
  nodes[1].datBytes = bytes;
  Write();
  // Taken after Write, as the state that viewing and quitting must leave untouched.
  const std::string dat = dir.Read("nl/NODEX.DAT");
  ui.ExpectBox(0);
  Run({Select(IDC_NL_NET_LIST, {1}), Call([](Dialog& d) {
         EXPECT_EQ(d.GetText(IDC_NL_PHONE, 64), std::string(39, '5'));
         for (int id : {IDC_NL_SYSOP_NAME, IDC_NL_PHONE, IDC_NL_HUB, IDC_NL_FLAG_CM})
           EXPECT_FALSE(d.IsEnabled(id)) << id;
         // Only the record's own fields are locked: the operator can still move on or delete the
         // node.
         EXPECT_TRUE(d.IsEnabled(IDC_NL_NET_LIST));
         EXPECT_TRUE(d.IsEnabled(IDC_NL_DEL));
       }),
       Select(IDC_NL_NET_LIST, {0}),
       Call([](Dialog& d) { EXPECT_TRUE(d.IsEnabled(IDC_NL_SYSOP_NAME)); })});
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, kForeignText);
  EXPECT_EQ(dir.Read("nl/NODEX.DAT"), dat);
}

TEST_F(NodeListDialogTest, F1AndTheHelpButtonsShowThePanelsOfBothDialogs) {
  Write();
  // The help file has to exist before InitHelp looks for it.
  dir.Write("VNK.HLP", ".panel 11010 x\n");
  InitHelp(program);
  ASSERT_TRUE(program.help.helpEnabled);
  // The click on Search, last in the editor's steps, opens this dialog, so its two requests come
  // after the editor's four.
  ui.QueueDialog(DLG_NODE_SEARCH, {test::Help(IDC_NS_ARGUMENT), Click(kHelpButtonId), Click(DID_CANCEL)});
  Run({test::Help(IDC_NL_SYSOP_NAME), test::Help(IDC_NL_FLAG_HUB), test::Help(IDC_NL_NET_LIST),
       Click(kHelpButtonId), Click(IDC_NL_SEARCH)});
  using P = std::pair<HelpRequest, int>;
  const HelpRequest k = HelpRequest::kPanel;
  // F1 depends on the field: name, flag and list lead to different panels, while the Help button
  // asks for the panel of the whole dialog.
  EXPECT_EQ(ui.helpShown, (std::vector<P>{{k, 11030}, {k, 11040}, {k, 11060}, {k, 11010},
                                          {k, 11070}, {k, HP_NODE_SEARCH}}));
  EXPECT_TRUE(ui.boxes.empty());
  DestroyHelp(program);
}

}  // namespace
}  // namespace vnk
