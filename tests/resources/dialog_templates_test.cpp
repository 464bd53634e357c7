/*
 * Compares the program's dialog templates with tables written out by hand here, then checks rules
 * of layout that hold for them. The content tests look up each expected control by its id, and by
 * its text where several statics share one id, and compare kind, text, limit, style and title.
 * Further tests derive radio groups, start states, tab order and first focus from the order and
 * style bits of the controls. The layout tests work on cell rectangles: they look for overlaps,
 * texts too long for their control and labels away from their fields. A changed template therefore
 * usually needs its row in the tables changed with it.
 */
#include "resources/dialog_templates.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialog_state.h"
#include "platform/ui.h"

namespace vnk {
namespace {

using K = ControlKind;

// What a control must be: id, kind, text (null: not checked), entry-field
// text limit, and which of the style bits below it carries.
struct Expected {
  int id;
  K kind;
  const char* text;
  // The default is a requirement too: a row that leaves out the limit expects a textLimit of 0 in
  // the template.
  int limit = 0;
  // With the default 0 the control must carry none of the bits in kCheckedStyles.
  uint32_t style = 0;
};

// Only these bits are compared control by control. CTL_GROUP, CTL_DISABLED and CTL_HIDDEN are left
// out because the tests of radio groups and start states cover them; a template may carry them
// without a mention in kExpected.
constexpr uint32_t kCheckedStyles = CTL_DEFAULT | CTL_MULTISEL | CTL_HSCROLL | CTL_HELP;

// For dialogs where Enter means OK. A dialog whose OK must not be the default button spells out
// its own row, as 1500 does.
const Expected kOk{1, K::kPushButton, "OK", 0, CTL_DEFAULT};
const Expected kCancel{2, K::kPushButton, "Cancel"};
const Expected kHelp{9999, K::kPushButton, "Help", 0, CTL_HELP};

// Keyed by dialog id. The keys are also the full set of templates that may exist, so a new dialog
// fails ThereIsOneTemplatePerDialog until it has an entry here. The order of the rows within a
// dialog is free, since controls are looked up by id; the order in the template itself is checked
// by the radio group and focus tests.
const std::map<int, std::vector<Expected>> kExpected = {
    {1100,
     {{9998, K::kStatic, "Vornak"},
      {0, K::kIcon, nullptr},
      {9998, K::kStatic, "Version 1.0.0, December 2026"},
      {1, K::kPushButton, "Ok", 0, CTL_DEFAULT}}},
    {1200,
     {{9998, K::kStatic, "Network Address"},
      {1201, K::kEntry, "", 20},
      {9998, K::kStatic, "BBS Name"},
      {1202, K::kEntry, "", 29},
      {9998, K::kStatic, "SysOp Name"},
      {1203, K::kEntry, "", 29},
      {9998, K::kStatic, "Node List Dir"},
      {1204, K::kEntry, "", 256},
      {9998, K::kStatic, "Outbound Dir"},
      {1205, K::kEntry, "", 256},
      {9998, K::kStatic, "Stale Busy Flag"},
      {2801, K::kEntry, "", 6},
      {9998, K::kStatic, "minutes old (0 = by age never)"},
      {1207, K::kCheckBox, "Suppress \"Are You Sure\"  Messages"},
      {2480, K::kStatic, "Networks"},
      {2481, K::kListBox, nullptr},
      {2482, K::kPushButton, "Add"},
      {2483, K::kPushButton, "Change"},
      {2484, K::kPushButton, "Remove"},
      {2485, K::kPushButton, "Read from binkd.cfg"},
      kOk, kCancel, kHelp}},
    {1300,
     {{9998, K::kStatic, "Address "}, {1301, K::kEntry, "", 20}, kOk, kCancel}},
    {1400,
     {{1402, K::kStatic, "Select Zone Outbound "},
      {1404, K::kStatic, "From the Following List"},
      {1401, K::kListBox, nullptr},
      kOk, kCancel, kHelp}},
    {1500,
     {{1595, K::kStatic, "Node"},
      {1501, K::kEntry, "", 20},
      {1512, K::kPushButton, "Accept"},
      {1502, K::kListBox, nullptr, 0, CTL_MULTISEL},
      {1597, K::kStatic, "File"},
      {1503, K::kEntry, "", 256},
      {1513, K::kPushButton, "Accept"},
      {1504, K::kListBox, nullptr, 0, CTL_MULTISEL | CTL_HSCROLL},
      {1594, K::kStatic, "Password"},
      {1511, K::kEntry, "", 11},
      {1599, K::kGroupBox, "Priority"},
      {1505, K::kRadioButton, "Normal"},
      {1506, K::kRadioButton, "Crash"},
      {1507, K::kRadioButton, "Direct"},
      {1508, K::kRadioButton, "Hold"},
      {1509, K::kRadioButton, "Leave"},
      {2701, K::kRadioButton, "Immediate"},
      {1510, K::kPushButton, "Files Dialog"},
      {1593, K::kStatic, "Prefix Filename with:"},
      {1589, K::kStatic, "\"#\" To truncate after sending"},
      {1590, K::kStatic, "\"^\" To kill after sending"},
      {1592, K::kStatic, "\">\" To request newer than local"},
      {1591, K::kStatic, "\"<\" To request older than local"},
      {1, K::kPushButton, "OK"},  // no default button in this dialog
      kCancel, kHelp}},
    {1700,
     {{1701, K::kStatic, "Node"},
      {1702, K::kEntry, "", 20},
      {2910, K::kPushButton, "Accept"},
      {2911, K::kListBox, nullptr, 0, CTL_MULTISEL},
      {1703, K::kGroupBox, "Flavor"},
      {1704, K::kRadioButton, "Normal"},
      {1705, K::kRadioButton, "Crash"},
      {1706, K::kRadioButton, "Direct"},
      {1708, K::kRadioButton, "Hold"},
      {1707, K::kRadioButton, "Leave"},
      {2702, K::kRadioButton, "Immediate"},
      kOk, kCancel, kHelp,
      {1709, K::kFrame, nullptr},
      {1710, K::kFrame, nullptr}}},
    {1800,
     {{1805, K::kCheckBox, "Busy (.BSY)"},
      {1806, K::kCheckBox, "No Connect (.$$*)"},
      {1807, K::kCheckBox, "Other"},
      {1803, K::kCheckBox, "Files in .REQ"},
      {1802, K::kCheckBox, "Files in .?LO"},
      {1808, K::kCheckBox, "Truncated ArcMail"},
      kOk, kCancel, kHelp}},
    {1810,
     {{1811, K::kGroupBox, ""},
      {1812, K::kRadioButton, "Normal"},
      {1813, K::kRadioButton, "Crash"},
      {1814, K::kRadioButton, "Direct"},
      {1816, K::kRadioButton, "Hold"},
      {1815, K::kRadioButton, "Leave"},
      {2703, K::kRadioButton, "Immediate"},
      kOk, kCancel, kHelp}},
    {1900,
     {{1905, K::kFrame, nullptr},
      {1906, K::kFrame, nullptr},
      {1909, K::kFrame, nullptr},
      {1901, K::kRadioButton, "None"},
      {1902, K::kRadioButton, "Kill Sent"},
      {1903, K::kRadioButton, "Trunc Sent"},
      kOk, kCancel, kHelp}},
    {2000,
     {{2025, K::kFrame, nullptr}, {2026, K::kFrame, nullptr}, {2027, K::kFrame, nullptr},
      {2028, K::kFrame, nullptr}, {2029, K::kFrame, nullptr}, {2030, K::kFrame, nullptr},
      {2031, K::kFrame, nullptr}, {2032, K::kFrame, nullptr}, {2033, K::kFrame, nullptr},
      {2034, K::kStatic, "Zone :"},        {2001, K::kEntry, "", 5},
      {2035, K::kStatic, "Net :"},         {2002, K::kEntry, "", 5},
      {2036, K::kStatic, "Node :"},        {2003, K::kEntry, "", 5},
      {2037, K::kStatic, "Hub :"},         {2004, K::kEntry, "", 5},
      {2038, K::kStatic, "SysOp Name :"},  {2005, K::kEntry, "", 25},
      {2039, K::kStatic, "System  Name:"}, {2006, K::kEntry, "", 33},
      {2040, K::kStatic, "Location :"},    {2007, K::kEntry, "", 29},
      {2041, K::kStatic, "Telephone :"},   {2008, K::kEntry, "", 39},
      {2042, K::kStatic, "Password :"},    {2009, K::kEntry, "", 8},
      {2043, K::kStatic, "Modem Type :"},  {2010, K::kEntry, "", 3},
      {2044, K::kStatic, "Modem Baud :"},  {2011, K::kEntry, "", 5},
      {2045, K::kStatic, "User Cost :"},   {2012, K::kEntry, "", 6},
      {2046, K::kStatic, "Call Cost :"},   {2013, K::kEntry, "", 6},
      {2047, K::kListBox, nullptr},        {2048, K::kListBox, nullptr},
      {2014, K::kCheckBox, "Zone"},        {2015, K::kCheckBox, "Region"},
      {2016, K::kCheckBox, "Host"},        {2017, K::kCheckBox, "Hub"},
      {2018, K::kCheckBox, "CM"},
      {2019, K::kPushButton, "Quit"},      {2020, K::kPushButton, "Add"},
      {2050, K::kPushButton, "Del"},       {2021, K::kPushButton, "Upd"},
      {2022, K::kPushButton, "Cancel"},    {2023, K::kPushButton, "Search"},
      {2024, K::kPushButton, "List", 0, CTL_DEFAULT},
      {2049, K::kPushButton, "Swap"},
      kHelp}},
    {2200,
     {{2201, K::kFrame, nullptr}, {2202, K::kFrame, nullptr}, {2203, K::kFrame, nullptr},
      {2204, K::kEntry, "", 60},
      kOk, kCancel, kHelp}},
    {2300,
     {{9998, K::kStatic, "Nodelist"},
      {2301, K::kEntry, "", 256},
      {9998, K::kStatic, "Nodediff"},
      {2302, K::kEntry, "", 256},
      {9998, K::kStatic, "Pointlist"},
      {2303, K::kEntry, "", 256},
      {9998, K::kStatic, "Output Dir"},
      {2304, K::kEntry, "", 256},
      {2305, K::kCheckBox, "Ignore CRC"},
      kOk, kCancel, kHelp}},
    {2400,
     {{9998, K::kStatic, "Find rows whose name, path or address holds"},
      {2401, K::kEntry, "", 60},
      kOk, kCancel, kHelp}},
    {2900,
     {{9998, K::kStatic, "Rows whose names match (* and ?)"},
      {2901, K::kEntry, "", 60},
      {2902, K::kCheckBox, "~Lines of matching lists too"},
      kOk, kCancel, kHelp}},
    {2450,
     {{9998, K::kStatic, "Name"},          {2451, K::kEntry, "", 32},
      {9998, K::kStatic, "Also Named"},    {2452, K::kEntry, "", 200},
      {9998, K::kStatic, "Addresses"},     {2453, K::kEntry, "", 256},
      {9998, K::kStatic, "Main Outbound"}, {2454, K::kEntry, "", 256},
      {9998, K::kStatic, "Default Zone"},  {2455, K::kEntry, "", 6},
      {9998, K::kStatic, "Node List Dir"}, {2456, K::kEntry, "", 256},
      kOk, kCancel, kHelp}},
    {2460,
     {{9998, K::kStatic, "binkd.cfg"},
      {2461, K::kEntry, "", 256},
      {2462, K::kPushButton, "Read"},
      {2463, K::kListBox, nullptr, 0, CTL_HSCROLL},
      kOk, kCancel, kHelp}},
    {2470,
     {{2471, K::kStatic, ""}, {2472, K::kListBox, nullptr}, kOk, kCancel, kHelp}},
};

// TitlesAreExact walks this map, so a new dialog needs an entry here to have its title compared.
// An empty string stands for a template whose title is either empty or null.
const std::map<int, std::string> kTitles = {
    {1100, ""},
    {1200, "VNK Configuration"},
    {1300, "VNK sez..., I need an Address"},
    {1400, "VNK Change Zone"},
    {1500, "VNK Send Files"},
    {1700, "VNK Generate Poll"},
    {1800, "VNK File Filtering"},
    {1810, "VUZ sez... How does ya want it sent"},
    {1900, "File Handling"},
    {2000, "Vornak Nodelist Editor"},
    {2200, "Enter Nodelist Search Argument"},
    {2300, "VNK Compile Nodelist"},
    {2400, "VNK Search"},
    {2900, "VNK Mark Rows"},
    {2450, "VNK Network"},
    {2460, "VNK Read from binkd.cfg"},
    {2470, "VNK Which Network"},
};

// Returns the first control with this id, or null when there is none. With a text given, the
// control must hold exactly that text, and one without a text does not match. Unnamed statics need
// the text, because their id alone would find whichever of them comes first.
const ControlTemplate* Find(const DialogTemplate& d, int id, const char* text = nullptr) {
  for (size_t i = 0; i < d.count; ++i) {
    const ControlTemplate& c = d.controls[i];
    if (c.id == id && (!text || (c.text && std::strcmp(c.text, text) == 0))) return &c;
  }
  return nullptr;
}

// Records a failure for an unknown id but still returns a template, since a function that returns
// a value cannot use ASSERT_NE. The stand-by one is static so that the reference stays valid after
// the return, and its empty list lets the callers' loops end at once.
const DialogTemplate& Get(int id) {
  const DialogTemplate* d = FindDialogTemplate(id);
  EXPECT_NE(d, nullptr) << id;
  static const DialogTemplate kEmpty{};
  return d ? *d : kEmpty;
}

// One bit in common with the given style is enough to be included. Being a set, the result holds a
// shared id once, however many controls carry it.
std::set<int> IdsWithStyle(const DialogTemplate& d, uint32_t style) {
  std::set<int> ids;
  for (size_t i = 0; i < d.count; ++i) {
    if (d.controls[i].style & style) ids.insert(d.controls[i].id);
  }
  return ids;
}

// ---- Contents ----------------------------------------------------------------

TEST(DialogTemplates, ThereIsOneTemplatePerDialog) {
  std::set<int> ids;
  for (const DialogTemplate& d : DialogTemplates()) ids.insert(d.id);
  std::set<int> expected;
  for (const auto& [id, controls] : kExpected) expected.insert(id);
  EXPECT_EQ(ids, expected);
  // The set above would swallow two templates with the same id; comparing the plain number of
  // templates brings such a repeat to light.
  EXPECT_EQ(DialogTemplates().size(), expected.size());
  EXPECT_EQ(FindDialogTemplate(1999), nullptr);
  EXPECT_EQ(FindDialogTemplate(1000), nullptr);
}

TEST(DialogTemplates, FileModesUseTheFilesTemplate) {
  // Needed before the comparisons below: if 1500 were not found, null would equal null and they
  // would pass. The pointers must be the same, so 1600 and 1601 have no template of their own and
  // no entry in kExpected.
  ASSERT_NE(FindDialogTemplate(1500), nullptr);
  EXPECT_EQ(FindDialogTemplate(1600), FindDialogTemplate(1500));
  EXPECT_EQ(FindDialogTemplate(1601), FindDialogTemplate(1500));
}

TEST(DialogTemplates, TitlesAreExact) {
  for (const auto& [id, title] : kTitles) {
    const DialogTemplate& d = Get(id);
    EXPECT_EQ(std::string(d.title ? d.title : ""), title) << id;
  }
}

TEST(DialogTemplates, EveryControlHasItsIdKindTextLimitAndStyle) {
  for (const auto& [dialogId, controls] : kExpected) {
    const DialogTemplate& d = Get(dialogId);
    // Each expected control is looked up below, which finds what is lacking. This count finds what
    // is extra: a control added to a template without a row in kExpected raises d.count above
    // controls.size().
    EXPECT_EQ(d.count, controls.size()) << "dialog " << dialogId << " has other controls";
    for (const Expected& e : controls) {
      // Unnamed statics are told apart by their texts.
      const ControlTemplate* c = Find(d, e.id, e.id == kUnnamedStaticId ? e.text : nullptr);
      // Ends the whole test at the first control that is lacking, as c is dereferenced right
      // after. The other checks are EXPECTs, so one run reports every difference in the controls
      // it reaches.
      ASSERT_NE(c, nullptr) << "dialog " << dialogId << " lacks " << e.id;
      SCOPED_TRACE(testing::Message() << "dialog " << dialogId << " control " << e.id);
      EXPECT_EQ(c->kind, e.kind);
      if (e.text) {
        ASSERT_NE(c->text, nullptr);
        EXPECT_STREQ(c->text, e.text);
      }
      EXPECT_EQ(c->textLimit, e.limit);
      EXPECT_EQ(c->style & kCheckedStyles, e.style);
    }
  }
}

TEST(DialogTemplates, ControlIdsAreUniqueButForUnnamedStatics) {
  for (const DialogTemplate& d : DialogTemplates()) {
    std::set<int> seen;
    for (size_t i = 0; i < d.count; ++i) {
      int id = d.controls[i].id;
      // The shared id is allowed to repeat only on statics. A control that the program must
      // address, such as an entry field, needs an id of its own.
      if (id == kUnnamedStaticId) {
        EXPECT_EQ(d.controls[i].kind, K::kStatic) << d.id;
        continue;
      }
      // insert() returns false in second when the id was already there, which marks the repeat.
      EXPECT_TRUE(seen.insert(id).second) << "dialog " << d.id << " repeats " << id;
    }
  }
}

// Radio groups as a dialog forms them: consecutive radio buttons (boxes and
// frames between them do not count), a new group at CTL_GROUP.
std::vector<std::vector<int>> RadioGroups(const DialogTemplate& d) {
  std::vector<std::vector<int>> groups;
  // True while the controls read so far leave a group open that the next radio button may join.
  bool inRadios = false;
  for (size_t i = 0; i < d.count; ++i) {
    const ControlTemplate& c = d.controls[i];
    if (c.kind == K::kRadioButton) {
      // A group opens at the first radio button after another kind of control, or at CTL_GROUP
      // inside a run. In the first case a missing CTL_GROUP is reported, but the group is opened
      // all the same, so groups.back() below has an element to add to.
      if (!inRadios || (c.style & CTL_GROUP)) {
        EXPECT_TRUE(c.style & CTL_GROUP) << "dialog " << d.id << ": group of " << c.id
                                         << " is not marked";
        groups.emplace_back();
      }
      groups.back().push_back(c.id);
      inRadios = true;
    } else if (c.kind != K::kGroupBox && c.kind != K::kFrame) {
      // A static, a button or a field ends the run, so a radio button after it must start a new
      // group with CTL_GROUP. Boxes and frames leave inRadios as it was.
      inRadios = false;
    }
  }
  return groups;
}

TEST(DialogTemplates, RadioButtonsFormOneGroupPerChoice) {
  // The ids stand in template order, not in numeric order: in 1700 Hold (1708) comes before Leave
  // (1707). A dialog not named here must have no radio buttons at all, since the loop compares it
  // with an empty list.
  const std::map<int, std::vector<std::vector<int>>> expected = {
      {1500, {{1505, 1506, 1507, 1508, 1509, 2701}}},
      {1700, {{1704, 1705, 1706, 1708, 1707, 2702}}},
      {1810, {{1812, 1813, 1814, 1816, 1815, 2703}}},
      {1900, {{1901, 1902, 1903}}},
  };
  for (const DialogTemplate& d : DialogTemplates()) {
    auto it = expected.find(d.id);
    EXPECT_EQ(RadioGroups(d), it == expected.end() ? std::vector<std::vector<int>>{} : it->second)
        << d.id;
  }
}

TEST(DialogTemplates, StartStatesAreThoseTheDialogsBeginWith) {
  // Dialogs not listed must start with nothing disabled and, by the map below, nothing hidden. The
  // sets must match exactly, so a bit added to any other control fails as well.
  const std::map<int, std::set<int>> disabled = {{2000, {2036, 2003, 2021, 2022, 2049}}};
  // The files dialog starts as its send mode shows it.
  const std::map<int, std::set<int>> hidden = {{2000, {2048}}, {1500, {1594, 1511, 1592, 1591}}};
  for (const DialogTemplate& d : DialogTemplates()) {
    auto di = disabled.find(d.id);
    auto hi = hidden.find(d.id);
    EXPECT_EQ(IdsWithStyle(d, CTL_DISABLED), di == disabled.end() ? std::set<int>{} : di->second)
        << d.id;
    EXPECT_EQ(IdsWithStyle(d, CTL_HIDDEN), hi == hidden.end() ? std::set<int>{} : hi->second)
        << d.id;
  }
}

// In the request modes Tab goes from the file to its password, then to
// Accept.
TEST(DialogTemplates, TheRequestPasswordFollowsTheFileInTheTabOrder) {
  // Get(1600) yields the files template, which starts in send mode with the password label and
  // field hidden. The calls below turn them on and the files button off before the tab order is
  // asked for.
  DialogState state(Get(1600));
  for (int id : {1594, 1511}) state.Show(id, true);
  state.Show(1510, false);  // as the request modes show them
  state.SetFocus(1503);
  EXPECT_EQ(state.NextTabStop(1), 1511);
  state.SetFocus(1511);
  EXPECT_EQ(state.NextTabStop(1), 1513);
  // Still counted from 1511: the call before returned 1513 without moving the focus there. Had it
  // moved, one step back would give 1511 and not 1503.
  EXPECT_EQ(state.NextTabStop(-1), 1503);
}

TEST(DialogTemplates, FirstFocusIsWhereTheOperatorBegins) {
  // The first control that can take the focus, as a dialog opens.
  const std::map<int, int> expected = {
      {1100, 1},    {1200, 1201}, {1300, 1301}, {1400, 1401}, {1500, 1501}, {1700, 1702},
      {1800, 1805}, {1810, 1812}, {1900, 1901}, {2000, 2001}, {2200, 2204},
      {2300, 2301},
      {2400, 2401}, {2900, 2901},
  };
  // Walks the controls in template order and stops at the first that can take the focus. In 1100
  // the statics and the icon are passed over and the button 1 is found; in 1900 three frames come
  // before 1901. A first of 0 means that nothing was found.
  for (const auto& [id, focus] : expected) {
    const DialogTemplate& d = Get(id);
    int first = 0;
    for (size_t i = 0; i < d.count && first == 0; ++i) {
      const ControlTemplate& c = d.controls[i];
      // Disabled and hidden controls are passed over like decorations, so a change of start state
      // can move the first focus too.
      bool focusable = c.kind != K::kStatic && c.kind != K::kFrame && c.kind != K::kGroupBox &&
                       c.kind != K::kIcon && !(c.style & (CTL_DISABLED | CTL_HIDDEN));
      if (focusable) first = c.id;
    }
    EXPECT_EQ(first, focus) << id;
  }
}

// ---- Layout ------------------------------------------------------------------

bool Empty(const ControlTemplate& c) { return c.width == 0 || c.height == 0; }

// True when one rectangle ends before the other begins, in either direction. Edges that touch do
// not count as shared cells: a control at x 2 with width 5 covers columns 2 to 6, so one at x 7 is
// disjoint from it, as 2 + 5 <= 7.
bool Disjoint(const ControlTemplate& a, const ControlTemplate& b) {
  return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
         b.y + b.height <= a.y;
}

// Inside the border of a frame or group box.
bool Inside(const ControlTemplate& inner, const ControlTemplate& box) {
  // The comparisons are strict because the border takes a cell on each side. In a box at x 0 with
  // width 10 the border is in columns 0 and 9, so a control inside may cover columns 1 to 8 at
  // most.
  return inner.x > box.x && inner.y > box.y && inner.x + inner.width < box.x + box.width &&
         inner.y + inner.height < box.y + box.height;
}

bool IsBox(const ControlTemplate& c) { return c.kind == K::kFrame || c.kind == K::kGroupBox; }

// Overlaps among the controls of `d` whose ids are in `visible` (all when
// empty): two controls may share cells only when one is a box that holds
// the other inside its border.
std::vector<std::string> Overlaps(const DialogTemplate& d, const std::set<int>& visible) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < d.count; ++i) {
    // Starting at i + 1 takes each pair once and never compares a control with itself.
    for (size_t j = i + 1; j < d.count; ++j) {
      const ControlTemplate& a = d.controls[i];
      const ControlTemplate& b = d.controls[j];
      // A control with no width or height takes no cells and cannot collide, wherever it is
      // placed.
      if (Empty(a) || Empty(b) || Disjoint(a, b)) continue;
      if (!visible.empty() && (!visible.count(a.id) || !visible.count(b.id))) continue;
      // Tried both ways round because either of the two may be the box. Boxes may be nested by the
      // same rule, while two that cross each other, or a control lying on a border, are reported.
      if ((IsBox(a) && Inside(b, a)) || (IsBox(b) && Inside(a, b))) continue;
      faults.push_back(std::to_string(a.id) + " overlaps " + std::to_string(b.id));
    }
  }
  return faults;
}

// Reads only CTL_HIDDEN, so disabled controls are included: they still take their cells. The
// result holds ids, and the unnamed statics are therefore in it as a single id that stands for all
// of them.
std::set<int> ShownAtStart(const DialogTemplate& d) {
  std::set<int> ids;
  for (size_t i = 0; i < d.count; ++i) {
    if (!(d.controls[i].style & CTL_HIDDEN)) ids.insert(d.controls[i].id);
  }
  return ids;
}

TEST(DialogLayout, EveryDialogFitsAn80By24TerminalWithItsFrame) {
  for (const DialogTemplate& d : DialogTemplates()) {
    EXPECT_GT(d.width, 0) << d.id;
    EXPECT_GT(d.height, 0) << d.id;
    EXPECT_LE(d.width, kMaxDialogWidth) << d.id;
    EXPECT_LE(d.height, kMaxDialogHeight) << d.id;
    // The title must fit the width of the dialog itself; a null title counts as length 0.
    EXPECT_LE(std::strlen(d.title ? d.title : ""), size_t(d.width)) << d.id << " title";
  }
}

TEST(DialogLayout, EveryControlLiesInsideItsDialog) {
  for (const DialogTemplate& d : DialogTemplates()) {
    for (size_t i = 0; i < d.count; ++i) {
      const ControlTemplate& c = d.controls[i];
      SCOPED_TRACE(testing::Message() << "dialog " << d.id << " control " << c.id);
      EXPECT_GE(c.x, 0);
      EXPECT_GE(c.y, 0);
      EXPECT_GE(c.width, 0);
      EXPECT_GE(c.height, 0);
      EXPECT_LE(c.x + c.width, d.width);
      EXPECT_LE(c.y + c.height, d.height);
      // Frames and icons may have zero width or height, so only the bounds above apply to them.
      if (c.kind == K::kFrame || c.kind == K::kIcon) continue;
      EXPECT_GE(c.width, 1) << "only decorations may take no cells";
      // List boxes and group boxes may have any height, which is why theirs is compared with
      // itself. Each other kind must be exactly one row high.
      EXPECT_EQ(c.height, c.kind == K::kListBox || c.kind == K::kGroupBox ? c.height : 1);
    }
  }
}

TEST(DialogLayout, ControlsShownTogetherDoNotOverlap) {
  for (const DialogTemplate& d : DialogTemplates()) {
    EXPECT_EQ(Overlaps(d, ShownAtStart(d)), std::vector<std::string>{}) << "dialog " << d.id;
  }
  // The editor's other list takes the place of the first.
  const DialogTemplate& editor = Get(2000);
  // 2047 is shown at the start and 2048 is hidden, so the first check does not see 2048. Swapping
  // the two ids gives the state with the search list, which is then checked in the same way.
  std::set<int> searchShown = ShownAtStart(editor);
  searchShown.erase(2047);
  searchShown.insert(2048);
  EXPECT_EQ(Overlaps(editor, searchShown), std::vector<std::string>{});
  const ControlTemplate* net = Find(editor, 2047);
  const ControlTemplate* search = Find(editor, 2048);
  ASSERT_TRUE(net && search);
  // Both lists must have the same position and size, so that showing one and hiding the other
  // leaves no cells of the first behind.
  EXPECT_EQ(std::vector<int>({net->x, net->y, net->width, net->height}),
            std::vector<int>({search->x, search->y, search->width, search->height}));
}

TEST(DialogLayout, EachFilesModeShowsItsControlsWithoutOverlap) {
  // The controls common to the three modes. Adding a mode's entry from modeOnly gives all that is
  // shown in that mode, so a control added to the files dialog belongs in one of these two tables.
  const std::set<int> always = {1595, 1501, 1512, 1502, 1597, 1503, 1513, 1504, 1599,
                                1505, 1506, 1507, 1508, 1509, 2701, 1,    2,    9999};
  const std::map<int, std::set<int>> modeOnly = {
      {1500, {1510, 1593, 1589, 1590}},
      {1600, {1594, 1511}},
      {1601, {1594, 1511, 1593, 1592, 1591}},
  };
  // One template serves the three modes, so the loop changes only the set of ids handed to
  // Overlaps.
  const DialogTemplate& d = Get(1500);
  for (const auto& [mode, extra] : modeOnly) {
    std::set<int> shown = always;
    shown.insert(extra.begin(), extra.end());
    EXPECT_EQ(Overlaps(d, shown), std::vector<std::string>{}) << "mode " << mode;
    // Only the send mode can be compared with the hidden bits of the template, because the other
    // modes show and hide controls after the dialog is made.
    if (mode == 1500) {
      EXPECT_EQ(ShownAtStart(d), shown) << "the template starts in send mode";
    }
  }
}

TEST(DialogLayout, TextsFitTheirControls) {
  for (const DialogTemplate& d : DialogTemplates()) {
    for (size_t i = 0; i < d.count; ++i) {
      const ControlTemplate& c = d.controls[i];
      size_t text = c.text ? std::strlen(c.text) : 0;
      // Starts as the full width, and the switch takes off the cells used by the marks around the
      // text. "Cancel" on a button needs 6 + 2 = 8 cells, and the check box "CM" needs 2 + 4 = 6.
      // The subtraction is guarded because size_t would wrap below zero to a huge room in which
      // any text fits.
      size_t room = size_t(c.width);
      switch (c.kind) {
        case K::kStatic: break;
        case K::kPushButton: room = room >= 2 ? room - 2 : 0; break;   // "[text]"
        case K::kCheckBox:
        case K::kRadioButton: room = room >= 4 ? room - 4 : 0; break;  // "[ ] text"
        case K::kGroupBox: room = room >= 4 ? room - 4 : 0; break;     // "- text -"
        // Entry fields, list boxes, frames and icons have no caption to measure here.
        default: continue;
      }
      EXPECT_LE(text, room) << "dialog " << d.id << " control " << c.id << " \"" << c.text
                            << "\"";
    }
  }
}

TEST(DialogLayout, LabelsStandJustLeftOfTheirFields) {
  struct Pair {
    int dialog;
    int label;
    const char* text;  // for unnamed labels
    int field;
  };
  const Pair pairs[] = {
      {1200, 9998, "Network Address", 1201}, {1200, 9998, "BBS Name", 1202},
      {1200, 9998, "SysOp Name", 1203},      {1200, 9998, "Node List Dir", 1204},
      {1200, 9998, "Outbound Dir", 1205},    {1200, 9998, "Stale Busy Flag", 2801},    {1300, 9998, "Address ", 1301},
      {1500, 1595, nullptr, 1501},           {1500, 1597, nullptr, 1503},
      {1500, 1594, nullptr, 1511},           {1700, 1701, nullptr, 1702},
      {2000, 2034, nullptr, 2001},           {2000, 2035, nullptr, 2002},
      {2000, 2036, nullptr, 2003},           {2000, 2037, nullptr, 2004},
      {2000, 2038, nullptr, 2005},           {2000, 2039, nullptr, 2006},
      {2000, 2040, nullptr, 2007},           {2000, 2041, nullptr, 2008},
      {2000, 2042, nullptr, 2009},           {2000, 2043, nullptr, 2010},
      {2000, 2044, nullptr, 2011},           {2000, 2045, nullptr, 2012},
      {2000, 2046, nullptr, 2013},
      {2300, 9998, "Nodelist", 2301},        {2300, 9998, "Nodediff", 2302},
      {2300, 9998, "Pointlist", 2303},       {2300, 9998, "Output Dir", 2304},
  };
  // A pair without a text finds its label by id alone; unnamed labels need theirs, as they share
  // one id within the dialog.
  for (const Pair& p : pairs) {
    const DialogTemplate& d = Get(p.dialog);
    const ControlTemplate* label = Find(d, p.label, p.text);
    const ControlTemplate* field = Find(d, p.field);
    ASSERT_TRUE(label && field) << p.dialog << " " << p.label << " " << p.field;
    SCOPED_TRACE(testing::Message() << "dialog " << p.dialog << " field " << p.field);
    EXPECT_EQ(label->y, field->y);
    EXPECT_LE(label->x + label->width, field->x);
    // Together with the check above, the gap may be 0 to 3 cells. A label at x 2 with width 10
    // ends before column 12, so its field may start at 12, 13, 14 or 15.
    EXPECT_LE(field->x - (label->x + label->width), 3);
  }
}

TEST(DialogLayout, OkCancelAndHelpStandInOneRow) {
  for (const DialogTemplate& d : DialogTemplates()) {
    const ControlTemplate* ok = Find(d, DID_OK);
    const ControlTemplate* cancel = Find(d, DID_CANCEL);
    const ControlTemplate* help = Find(d, kHelpButtonId);
    // Dialogs without both buttons are passed over: 1100 has only an OK, and the editor 2000 uses
    // ids of its own for its buttons. Help is optional, as 1300 shows, and is checked only where
    // it exists.
    if (!ok || !cancel) continue;
    EXPECT_EQ(ok->y, cancel->y) << d.id;
    EXPECT_LT(ok->x, cancel->x) << d.id;
    if (help) {
      EXPECT_EQ(help->y, ok->y) << d.id;
      EXPECT_LT(cancel->x, help->x) << d.id;
    }
  }
}

}  // namespace
}  // namespace vnk
