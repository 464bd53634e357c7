#include "platform/dialog_state.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "resources/dialog_templates.h"
#include "support/scripted_ui.h"

namespace vnk {
namespace {

using K = ControlKind;
using Groups = std::vector<std::vector<int>>;

const DialogTemplate& Get(int id) {
  const DialogTemplate* d = FindDialogTemplate(id);
  EXPECT_NE(d, nullptr) << id;
  static const DialogTemplate kEmpty{};
  return d ? *d : kEmpty;
}

Groups RadioGroups(const DialogState& s) {
  Groups groups;
  for (int g = 1; g <= s.RadioGroupCount(); ++g) groups.push_back(s.RadioGroup(g));
  return groups;
}

std::set<int> Checked(const DialogState& s) {
  std::set<int> ids;
  for (size_t i = 0; i < s.size(); ++i)
    if (s.at(i).checked) ids.insert(s.at(i).id);
  return ids;
}

std::string Describe(const std::optional<DialogEvent>& e) {
  if (!e) return "nothing";
  switch (e->message) {
    case DialogMessage::WM_COMMAND: return "command " + std::to_string(e->id);
    case DialogMessage::WM_HELP: return "help " + std::to_string(e->id);
    case DialogMessage::WM_CONTROL: return "control " + std::to_string(e->id) + " " + std::to_string(e->notify);
    case DialogMessage::WM_INITDLG: return "init";
  }
  return "?";
}

// ---- The program's dialogs as they open ------------------------------------------

struct Opening {
  int dialog;
  int defaultButton;  // 0: none
  Groups groups;
  std::vector<int> tabStops;  // the first one has the focus
  std::set<int> checked;
};

// The default buttons are those the dialogs name as default: "Ok" and "OK",
// "List" in the nodelist editor; the files dialog has none, so that Enter in
// its fields does not end it.  No template checks a radio button: the
// procedures select the first flavor or handling when they start.
const Opening kOpenings[] = {
    {1100, 1, {}, {1}, {}},
    {1200, 1, {},
     {1201, 1202, 1203, 1204, 1205, 2801, 1207, 2481, 2482, 2483, 2484, 2485, 1, 2, 9999}, {}},
    {1300, 1, {}, {1301, 1, 2}, {}},
    {1400, 1, {}, {1401, 1, 2, 9999}, {}},
    {1500, 0, {{1505, 1506, 1507, 1508, 1509, 2701}},
     {1501, 1512, 1502, 1503, 1513, 1510, 1504, 1505, 1, 2, 9999}, {}},
    {1700, 1, {{1704, 1705, 1706, 1708, 1707, 2702}}, {1702, 2910, 2911, 1704, 1, 2, 9999}, {}},
    {1800, 1, {}, {1805, 1806, 1807, 1803, 1802, 1808, 1, 2, 9999}, {}},
    {1810, 1, {{1812, 1813, 1814, 1816, 1815, 2703}}, {1812, 1, 2, 9999}, {}},
    {1900, 1, {{1901, 1902, 1903}}, {1901, 1, 2, 9999}, {}},
    {2000, 2024, {},
     {2001, 2002, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013,
      2014, 2015, 2016, 2017, 2018, 2047, 2024, 2023, 9999, 2019, 2020, 2050}, {}},
    {2200, 1, {}, {2204, 1, 2, 9999}, {}},
    {2300, 1, {}, {2301, 2302, 2303, 2304, 2305, 1, 2, 9999}, {}},
    {2400, 1, {}, {2401, 1, 2, 9999}, {}},
    {2900, 1, {}, {2901, 2902, 1, 2, 9999}, {}},
    {2450, 1, {}, {2451, 2452, 2453, 2454, 2455, 2456, 1, 2, 9999}, {}},
    {2460, 1, {}, {2461, 2462, 2463, 1, 2, 9999}, {}},
    {2470, 1, {}, {2472, 1, 2, 9999}, {}},
};

TEST(DialogState, EveryDialogOpensWithItsDefaultButtonGroupsFocusOrderAndChecks) {
  std::set<int> covered;
  for (const Opening& o : kOpenings) {
    SCOPED_TRACE(testing::Message() << "dialog " << o.dialog);
    covered.insert(o.dialog);
    DialogState s(Get(o.dialog));
    EXPECT_EQ(s.DefaultButton(), o.defaultButton);
    EXPECT_EQ(RadioGroups(s), o.groups);
    EXPECT_EQ(s.TabStops(), o.tabStops);
    EXPECT_EQ(s.focus(), o.tabStops.front());
    EXPECT_EQ(Checked(s), o.checked);
  }
  for (const DialogTemplate& d : DialogTemplates()) EXPECT_TRUE(covered.count(d.id)) << d.id;
}

TEST(DialogState, TabWalksTheStopsRoundAndOneRadioGroupIsOneStop) {
  DialogState s(Get(1700));
  std::vector<int> forward;
  for (int i = 0; i < 7; ++i) {
    forward.push_back(s.NextTabStop(1));
    s.OperatorFocus(forward.back());
  }
  EXPECT_EQ(forward, (std::vector<int>{2910, 2911, 1704, 1, 2, 9999, 1702}));
  EXPECT_EQ(s.NextTabStop(-1), 9999);
  // The group's stop follows its checked button, and the focus within it.
  s.Click(1706);
  EXPECT_EQ(s.TabStops(), (std::vector<int>{1702, 2910, 2911, 1706, 1, 2, 9999}));
  s.OperatorFocus(1708);
  EXPECT_EQ(s.TabStops(), (std::vector<int>{1702, 2910, 2911, 1708, 1, 2, 9999}));
  EXPECT_EQ(s.NextTabStop(1), 1);
}

TEST(DialogState, EnterPressesTheFocusedButtonOrTheDefaultOne) {
  struct Case {
    int dialog;
    int focus;  // 0: as the dialog opens
    std::string enter;
  } cases[] = {
      {1200, 0, "command 1"},        {1200, 2, "command 2"},    {1200, 9999, "help 9999"},
      {1400, 0, "control 1401 5"},   {1500, 1501, "nothing"},   {1500, 1, "command 1"},
      {2000, 2005, "command 2024"},  {2000, 2019, "command 2019"},
  };
  for (const Case& c : cases) {
    DialogState s(Get(c.dialog));
    if (c.focus) s.OperatorFocus(c.focus);
    EXPECT_EQ(Describe(s.Enter()), c.enter) << c.dialog << " " << c.focus;
  }
  // A disabled default button takes no Enter.
  DialogState editor(Get(2000));
  editor.Enable(2024, false);
  EXPECT_EQ(Describe(editor.Enter()), "nothing");
}

// ---- The rules on a small dialog ----------------------------------------------------

constexpr ControlTemplate kControls[] = {
    {9998, K::kStatic, "~Name", 0, 0, 0, 6, 1, 0},
    {10, K::kEntry, "", 5, 7, 0, 6, 1, 0},
    {11, K::kEntry, "a default limit of thirty-two characters, cut", 0, 7, 1, 30, 1, 0},
    {12, K::kCheckBox, "Ticked", 0, 0, 2, 10, 1, CTL_CHECKED | CTL_DEFAULT},
    {20, K::kGroupBox, "First", 0, 0, 3, 20, 4, 0},
    {21, K::kRadioButton, "A", 0, 1, 4, 5, 1, CTL_GROUP},
    {22, K::kRadioButton, "B", 0, 1, 5, 5, 1, CTL_CHECKED},
    {23, K::kRadioButton, "C", 0, 1, 6, 5, 1, CTL_CHECKED},
    {30, K::kFrame, "", 0, 0, 7, 20, 2, 0},
    {31, K::kRadioButton, "D", 0, 1, 8, 5, 1, 0},  // a frame does not end the group
    {32, K::kRadioButton, "E", 0, 6, 8, 5, 1, CTL_GROUP},
    {33, K::kRadioButton, "F", 0, 12, 8, 5, 1, CTL_DISABLED},
    {40, K::kListBox, "", 0, 30, 0, 10, 5, 0},
    {41, K::kListBox, "", 0, 30, 5, 10, 5, CTL_MULTISEL},
    {42, K::kRadioButton, "G", 0, 30, 10, 5, 1, 0},  // a list ends the group before it
    {50, K::kPushButton, "No tab", 0, 0, 11, 8, 1, CTL_NOTABSTOP},
    {1, K::kPushButton, "OK", 0, 10, 11, 8, 1, CTL_DEFAULT},
    {2, K::kPushButton, "Also default", 0, 20, 11, 8, 1, CTL_DEFAULT},
};
constexpr DialogTemplate kDialog{99, "Small", 50, 12, kControls, std::size(kControls)};

TEST(DialogState, GroupsStartChecksAndTheDefaultButtonComeFromTheTemplate) {
  DialogState s(kDialog);
  EXPECT_EQ(RadioGroups(s), (Groups{{21, 22, 23, 31}, {32, 33}, {42}}));
  EXPECT_EQ(Checked(s), (std::set<int>{12, 22}));  // the second mark in the group is ignored
  EXPECT_EQ(s.DefaultButton(), 1);                 // the first push button marked default
  EXPECT_EQ(s.TabStops(), (std::vector<int>{10, 11, 12, 22, 32, 40, 41, 42, 1, 2}));
  EXPECT_EQ(s.focus(), 10);
  EXPECT_EQ(s.title(), "Small");
  EXPECT_EQ(s.Find(11)->limit, kDefaultTextLimit);
  EXPECT_EQ(s.GetText(11, 100), "a default limit of thirty-two ch");
}

TEST(DialogState, ClicksCheckWithinTheGroupAndTheProgramSetsOneButton) {
  DialogState s(kDialog);
  EXPECT_EQ(Describe(s.Click(31)), "control 31 1");
  EXPECT_EQ(Checked(s), (std::set<int>{12, 31}));
  EXPECT_EQ(Describe(s.Click(12)), "control 12 1");
  EXPECT_FALSE(s.GetCheck(12));
  s.SetCheck(21, true);  // the program's check clears nothing
  EXPECT_EQ(Checked(s), (std::set<int>{21, 31}));
  EXPECT_EQ(Describe(s.Click(33)), "nothing");  // disabled
  s.SetCheck(40, true);                           // not a button
  EXPECT_FALSE(s.GetCheck(40));
  // The arrows walk the group's usable buttons round.
  EXPECT_EQ(s.RadioNeighbour(31, 1), 21);
  EXPECT_EQ(s.RadioNeighbour(21, -1), 31);
  EXPECT_EQ(s.RadioNeighbour(32, 1), 0);  // its partner is disabled
  EXPECT_EQ(s.RadioNeighbour(10, 1), 0);
}

TEST(DialogState, TextsKeepTheirLimits) {
  DialogState s(kDialog);
  struct Case {
    int limit;
    std::string text, kept;
  } cases[] = {
      {5, "250/7.12", "250/7"}, {5, "abc", "abc"},     {-3, "abc", ""},
      {4, "ab\xC3\xA9z", "ab\xC3\xA9"}, {3, "ab\xC3\xA9z", "ab"},  // never half a character
  };
  for (const Case& c : cases) {
    s.SetTextLimit(10, c.limit);
    s.SetText(10, c.text);
    EXPECT_EQ(s.GetText(10, 100), c.kept) << c.limit << " " << c.text;
    EXPECT_EQ(Describe(s.Type(10, c.text)), "control 10 4");
    EXPECT_EQ(s.GetText(10, 100), c.kept);
  }
  s.SetTextLimit(10, 20);
  s.SetText(10, "2:250/7");
  s.SetTextLimit(10, 3);  // a shrinking limit cuts what is there
  EXPECT_EQ(s.GetText(10, 100), "2:2");
  EXPECT_EQ(s.GetText(10, 2), "2");
  s.SetTextLimit(9998, 2);  // statics keep every text
  s.SetText(9998, "Longer label");
  EXPECT_EQ(s.GetText(9998, 100), "Longer label");
}

TEST(DialogState, TheFocusMovesOnlyWhereItCanAndLeavesWhatIsDisabled) {
  DialogState s(kDialog);
  EXPECT_EQ(Describe(s.OperatorFocus(11)), "control 11 1");  // EN_SETFOCUS
  EXPECT_EQ(Describe(s.OperatorFocus(11)), "nothing");       // already there
  EXPECT_EQ(Describe(s.OperatorFocus(1)), "nothing");
  EXPECT_EQ(s.focus(), 1);
  s.OperatorFocus(33);  // disabled
  s.OperatorFocus(9998);
  EXPECT_EQ(s.focus(), 1);
  EXPECT_EQ(s.MnemonicTarget('N'), 10);
  EXPECT_EQ(s.MnemonicTarget('x'), 0);
  // A control taking no Tab stop is one while it has the focus.
  s.OperatorFocus(50);
  EXPECT_EQ(s.NextTabStop(1), 1);
  EXPECT_EQ(s.NextTabStop(-1), 42);
  s.SetFocus(9998);  // the program may put it anywhere
  EXPECT_EQ(s.focus(), 9998);
  EXPECT_EQ(s.NextTabStop(1), 10);
  EXPECT_EQ(s.NextTabStop(-1), 2);
  s.SetFocus(41);
  s.Show(41, false);
  EXPECT_EQ(s.focus(), 10);
  s.Enable(10, false);
  EXPECT_EQ(s.focus(), 11);
  s.Enable(11, true);  // enabling moves nothing
  EXPECT_EQ(s.focus(), 11);
}

TEST(DialogState, ListsSelectByTheirKind) {
  DialogState s(kDialog);
  for (int list : {40, 41})
    for (const char* item : {"a", "b", "c", "d"}) s.ListInsert(list, item);
  s.ListSelect(40, 1, true);
  s.ListSelect(40, 3, true);  // one at a time
  s.ListSelect(41, 1, true);
  s.ListSelect(41, 3, true);
  s.ListSelect(41, 9, true);  // no such item
  EXPECT_EQ(s.ListSelection(40), std::vector<int>{3});
  EXPECT_EQ(s.ListSelection(41), (std::vector<int>{1, 3}));
  s.ListDelete(41, 2);  // the item behind moves up with its selection
  EXPECT_EQ(s.ListSelection(41), (std::vector<int>{1, 2}));
  EXPECT_EQ(s.ListItemText(41, 2), "d");
  EXPECT_EQ(s.ListCount(41), 3);
  EXPECT_EQ(Describe(s.Select(40, {0, 1})), "nothing");
  EXPECT_EQ(Describe(s.Select(41, {0, 4})), "nothing");
  EXPECT_EQ(Describe(s.Select(41, {0, 2})), "control 41 1");
  EXPECT_EQ(s.ListSelection(41), (std::vector<int>{0, 2}));
  s.ListDeleteAll(41);
  EXPECT_EQ(s.ListCount(41), 0);
  EXPECT_TRUE(s.ListSelection(41).empty());
  EXPECT_EQ(s.ListInsert(10, "not a list"), -1);
}

TEST(DialogState, TheFirstDismissWins) {
  DialogState s(kDialog);
  EXPECT_EQ(s.result(), DID_CANCEL);
  EXPECT_TRUE(s.Dismiss(1));
  EXPECT_FALSE(s.Dismiss(2));
  EXPECT_TRUE(s.dismissed());
  EXPECT_EQ(s.result(), 1);
}

// ---- The scripted backend decides as the state does --------------------------------------

// Leaves everything to the default handling and remembers what came.
class Recorder : public DialogProcedure {
 public:
  bool Handle(Dialog&, const DialogEvent& e) override {
    if (e.message != DialogMessage::WM_INITDLG) events.push_back(Describe(e));
    return false;
  }
  std::vector<std::string> events;
};

TEST(DialogState, TheScriptedBackendRecordsTheStateItsTemplateGives) {
  for (const DialogTemplate& d : DialogTemplates()) {
    SCOPED_TRACE(testing::Message() << "dialog " << d.id);
    DialogState s(d);
    test::ScriptedUi ui;
    Recorder proc;
    ui.QueueDialog(d.id, {test::Escape()});
    EXPECT_EQ(ui.RunDialog(HWND_DESKTOP, d, proc), DID_CANCEL);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    const test::DialogRun& run = ui.dialogs[0];
    EXPECT_EQ(run.focus, s.focus());
    EXPECT_EQ(run.title, s.title());
    for (size_t i = 0; i < s.size(); ++i) {
      const DialogControl& c = s.at(i);
      if (s.IndexOf(c.id) != int(i)) continue;  // a shared id records its last control
      const test::ControlState& r = run.Control(c.id);
      EXPECT_EQ(r.kind, c.kind) << c.id;
      EXPECT_EQ(r.text, c.text) << c.id;
      EXPECT_EQ(r.limit, c.limit) << c.id;
      EXPECT_EQ(r.checked, c.checked) << c.id;
      EXPECT_EQ(r.enabled, c.enabled) << c.id;
      EXPECT_EQ(r.shown, c.shown) << c.id;
      EXPECT_EQ(r.group, c.group) << c.id;
    }
  }
}

TEST(DialogState, TheScriptedEnterKeyDoesWhatTheStateSays) {
  struct Case {
    int dialog;
    std::vector<test::Step> before;
    std::vector<std::string> events;  // after the steps, from Enter on
  } cases[] = {
      {1300, {}, {"command 1"}},
      {1200, {test::Focus(2)}, {"command 2"}},
      {1400, {}, {"control 1401 5", "command 2"}},  // LN_ENTER; then the operator's Escape
      {2000, {test::Type(2005, "Smith")}, {"command 2024"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dialog " << c.dialog);
    test::ScriptedUi ui;
    Recorder proc;
    std::vector<test::Step> steps = c.before;
    steps.push_back(test::Call([&proc](Dialog&) { proc.events.clear(); }));
    steps.push_back(test::EnterKey());
    ui.QueueDialog(c.dialog, steps);
    ui.RunDialog(HWND_DESKTOP, Get(c.dialog), proc);
    EXPECT_EQ(proc.events, c.events);
  }
  // Without a default button Enter in a field does nothing, and a test
  // that expects more is told so.
  test::ScriptedUi ui;
  Recorder proc;
  ui.QueueDialog(1500, {test::EnterKey()});
  EXPECT_NONFATAL_FAILURE(ui.RunDialog(HWND_DESKTOP, Get(1500), proc), "Enter does nothing in dialog 1500");
  EXPECT_EQ(proc.events, std::vector<std::string>{"command 2"});
}

}  // namespace
}  // namespace vnk
