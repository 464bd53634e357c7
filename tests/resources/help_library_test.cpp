// The help library source, VNK.HLP, against the help tables and the menus:
// every panel the program can ask for exists, every link leads somewhere,
// the table of contents names real panels.  The file is scanned here with
// the few rules of its format, more strictly than the viewer reads it (a
// line that looks like a directive but is none, or a comment inside a
// paragraph, is a fault); the viewer's own parser must find the same.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/help_library.h"
#include "resources/help_tables.h"
#include "resources/menus.h"
#include "resources/vnk_rc.h"
#include "shell/commands.h"

namespace vnk {
namespace {

struct Panel {
  std::string title;
  std::string text;  // the lines as written, joined by "\n"
  int line = 0;
};

// What one reading of the source yields. Faults are gathered, not thrown, so one run reports them
// all; keys and usingHelp stay 0 when their directives are missing.
struct Library {
  bool read = false;
  std::string title;
  std::map<int, Panel> panels;
  std::vector<std::string> faults;
  int keys = 0;
  int usingHelp = 0;
  std::vector<std::pair<int, int>> contents;  // panel, level
};

// Takes digits alone: an empty string, a sign or a blank is refused and *id is left as it was. So
// -1 cannot come out of the file, and Links can use it to mark a malformed link. The digits must
// fit an int for std::stoi.
bool ParseId(const std::string& s, int* id) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  *id = std::stoi(s);
  return true;
}

Library ReadLibrary() {
  Library lib;
  std::ifstream in(VNK_HELP_LIBRARY_SOURCE);
  if (!in) return lib;
  lib.read = true;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Panel* panel = nullptr;
  bool inContents = false;
  int number = 0;
  for (const std::string& line : lines) {
    ++number;
    auto fault = [&](const std::string& what) {
      lib.faults.push_back("line " + std::to_string(number) + ": " + what);
    };
    if (!line.empty() && line.back() == '\r') fault("carriage return");
    if (!line.empty() && line[0] == '#') {
      // A comment between two lines of one paragraph is text gone missing.
      auto text = [](const std::string& l) { return !l.empty() && l[0] != '#' && l[0] != '.'; };
      if (panel && number >= 2 && size_t(number) < lines.size() && text(lines[size_t(number) - 2]) &&
          text(lines[size_t(number)])) {
        fault("comment inside a paragraph");
      }
      continue;
    }
    if (inContents) {
      if (line == ".end") {
        inContents = false;
        continue;
      }
      size_t indent = line.find_first_not_of(' ');
      int id = 0;
      // Two blanks make one level, so an entry indented by four has level 2. A blank line or a
      // blank after the id is a fault.
      if (indent == std::string::npos || indent % 2 != 0 || !ParseId(line.substr(indent), &id)) {
        fault("bad contents line \"" + line + "\"");
        continue;
      }
      lib.contents.emplace_back(id, int(indent / 2));
      continue;
    }
    if (!line.empty() && line[0] == '.') {
      std::istringstream words(line);
      std::string directive, arg;
      words >> directive >> arg;
      std::string rest;
      std::getline(words, rest);
      // With no title left, find_first_not_of gives npos and erase empties the string, which the
      // .panel branch then reports.
      rest.erase(0, rest.find_first_not_of(' '));
      int id = 0;
      // Each directive closes the open panel, so text after .keys, say, counts as outside a panel
      // until the next .panel.
      panel = nullptr;
      if (directive == ".title") {
        // Cut from the line itself, behind ".title" and one blank, because the first word of the
        // title has already gone into arg.
        lib.title = line.substr(7);
      } else if (directive == ".panel" && ParseId(arg, &id)) {
        if (lib.panels.count(id)) fault("panel " + arg + " again");
        // A repeated id is reported but gets the same element: the later title replaces the first
        // and the text is appended.
        panel = &lib.panels[id];
        panel->title = rest;
        panel->line = number;
        if (rest.empty()) fault("panel " + arg + " without title");
      } else if (directive == ".keys" && ParseId(arg, &id)) {
        lib.keys = id;
      } else if (directive == ".using" && ParseId(arg, &id)) {
        lib.usingHelp = id;
      } else if (directive == ".contents") {
        inContents = true;
      } else {
        // A known directive whose id is not a number lands here too.
        fault("unknown directive \"" + line + "\"");
      }
      continue;
    }
    if (panel) {
      panel->text += line;
      panel->text += '\n';
    } else if (line.find_first_not_of(' ') != std::string::npos) {
      fault("text outside a panel");
    }
  }
  if (inContents) lib.faults.push_back("contents without .end");
  return lib;
}

const Library& Lib() {
  static const Library lib = ReadLibrary();
  return lib;
}

// Every [[id|text]] of a text; a malformed link gives id -1.
std::vector<int> Links(const std::string& text) {
  std::vector<int> ids;
  // Goes on just behind the opening brackets, not behind the link, so a broken link cannot hide a
  // good one that follows.
  for (size_t at = text.find("[["); at != std::string::npos; at = text.find("[[", at + 2)) {
    size_t bar = text.find('|', at);
    size_t end = text.find("]]", at);
    int id = -1;
    // For "[[2200|Menus]]" at 0, bar is 6 and end 12, so the id is the four characters from 2. A
    // bar beyond the end belongs to later text; a link also needs some text to show and has to
    // stand on one line.
    if (bar == std::string::npos || end == std::string::npos || bar > end ||
        end == bar + 1 || !ParseId(text.substr(at + 2, bar - at - 2), &id) ||
        text.substr(at, end - at).find('\n') != std::string::npos) {
      // ParseId may have filled id before the line break was found, so it is set back.
      id = -1;
    }
    ids.push_back(id);
  }
  return ids;
}

// Subtable items go in unfiltered, so a panel of 0 there would be looked up like the others.
std::set<int> TablePanels() {
  std::set<int> panels;
  for (const HelpTableEntry& e : HelpTable())
    if (e.extendedPanel != 0) panels.insert(e.extendedPanel);  // 0: a dialog without help
  for (const HelpSubtable& s : HelpSubtables()) {
    for (size_t i = 0; i < s.count; ++i) panels.insert(s.items[i].panel);
  }
  return panels;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(HelpLibrary, ReadsWithoutFaults) {
  ASSERT_TRUE(Lib().read) << VNK_HELP_LIBRARY_SOURCE;
  EXPECT_EQ(Lib().faults, std::vector<std::string>{});
  EXPECT_EQ(Lib().title, "Vornak Help");
}

TEST(HelpLibrary, HasEveryPanelTheHelpTablesName) {
  ASSERT_TRUE(Lib().read);
  for (int id : TablePanels()) {
    EXPECT_TRUE(Lib().panels.count(id)) << "no panel " << id;
  }
  // The ranges of panels the dialogs route to in code.
  for (int id : {2100, 3010, 3020, 3030, 3040, 3050, 3060, 3070, 4010, 4020, 5010, 5020,
                 6010, 6130, 7010, 7070, 8010, 8070, 9010, 9060, 11010, 11020, 11030, 11040,
                 11050, 11060, 11070}) {
    EXPECT_TRUE(Lib().panels.count(id)) << "no panel " << id;
  }
}

TEST(HelpLibrary, NamesItsKeysAndUsingHelpPanels) {
  ASSERT_TRUE(Lib().read);
  EXPECT_EQ(Lib().keys, HP_KEYS);
  EXPECT_EQ(Lib().usingHelp, HP_USING_HELP);
  EXPECT_TRUE(Lib().panels.count(HP_KEYS));
  EXPECT_TRUE(Lib().panels.count(HP_USING_HELP));
  EXPECT_FALSE(TablePanels().count(HP_KEYS));
  EXPECT_FALSE(TablePanels().count(HP_USING_HELP));
}

TEST(HelpLibrary, EveryPanelSaysSomething) {
  ASSERT_TRUE(Lib().read);
  for (const auto& [id, panel] : Lib().panels) {
    size_t words = 0;
    std::istringstream in(panel.text);
    for (std::string w; in >> w;) ++words;
    // Words are runs between white space, markup included: "[[2200|File menu]]" counts as two.
    EXPECT_GE(words, 25u) << "panel " << id << " \"" << panel.title << "\" is too thin";
  }
}

TEST(HelpLibrary, EveryLinkLeadsToAPanel) {
  ASSERT_TRUE(Lib().read);
  for (const auto& [id, panel] : Lib().panels) {
    for (int target : Links(panel.text)) {
      EXPECT_NE(target, -1) << "malformed link in panel " << id;
      if (target != -1) {
        EXPECT_TRUE(Lib().panels.count(target)) << "panel " << id << " -> " << target;
      }
      EXPECT_NE(target, id) << "panel " << id << " links to itself";
    }
  }
}

// What a line shows: links by their text.
std::string Shown(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    size_t bar = line.find('|', i);
    size_t end = line.find("]]", i);
    // Turns "  [[2200|Menus]]", 16 characters, into "  Menus", 7. Brackets without a bar and an
    // end in that order are copied as they are, one character at a time.
    if (line.compare(i, 2, "[[") == 0 && bar != std::string::npos && end != std::string::npos &&
        bar < end) {
      out += line.substr(bar + 1, end - bar - 1);
      i = end + 2;
    } else {
      out += line[i++];
    }
  }
  return out;
}

TEST(HelpLibrary, LinesKeptAsTheyStandFitTheHelpWindow) {
  ASSERT_TRUE(Lib().read);
  for (const auto& [id, panel] : Lib().panels) {
    std::istringstream in(panel.text);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] != ' ') continue;
      EXPECT_LE(Shown(line).size(), 76u) << "panel " << id << ": " << line;
      // size() counts a tab as one character however wide it shows, so the limit above would mean
      // little with one in the line.
      EXPECT_EQ(line.find('\t'), std::string::npos) << "panel " << id << ": tab";
    }
  }
}

TEST(HelpLibrary, TheViewersParserFindsEveryPanel) {
  HelpLibrary viewer;
  ASSERT_TRUE(viewer.Load(VNK_HELP_LIBRARY_SOURCE));
  ASSERT_TRUE(Lib().read);
  EXPECT_EQ(viewer.panelCount(), Lib().panels.size());
  EXPECT_EQ(viewer.keysPanel(), HP_KEYS);
  EXPECT_EQ(viewer.usingPanel(), HP_USING_HELP);
  EXPECT_EQ(viewer.title(), Lib().title);
  for (int id : TablePanels()) {
    const HelpPanel* p = viewer.Find(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->title, Lib().panels.at(id).title);
  }
  // Only the number of entries is compared; their ids and levels are checked in the next test, on
  // the reading made here.
  EXPECT_EQ(viewer.Contents().size(), Lib().contents.size());
}

TEST(HelpLibrary, ContentsListEveryPanelOnceAsATree) {
  ASSERT_TRUE(Lib().read);
  ASSERT_FALSE(Lib().contents.empty());
  std::set<int> listed;
  int level = -1;
  for (auto [id, depth] : Lib().contents) {
    EXPECT_TRUE(Lib().panels.count(id)) << "contents name panel " << id;
    EXPECT_TRUE(listed.insert(id).second) << "contents name " << id << " twice";
    // An entry may go one level deeper than the last or come back any number of levels: 0, 1, 2, 0
    // passes, 0, 2 does not. Starting at -1 holds the first entry to 0.
    EXPECT_LE(depth, level + 1) << "contents skip a level at " << id;
    level = depth;
  }
  EXPECT_EQ(Lib().contents.front().second, 0);
  for (const auto& [id, panel] : Lib().panels) EXPECT_TRUE(listed.count(id)) << id;
}

// The title of a menu item's panel names the item as the menu shows it.
TEST(HelpLibrary, MenuPanelsAreTitledLikeTheirItems) {
  ASSERT_TRUE(Lib().read);
  const MenuTemplate* bar = FindMenu(ID_RESOURCE);
  ASSERT_NE(bar, nullptr);
  // Has to outlive the loop, since the template below is given a pointer into it.
  const std::vector<MenuItem> popup = PopupMenuItems();
  for (const MenuTemplate& menu : {*bar, MenuTemplate{ID_POPUP_MENU, popup.data(), popup.size()}}) {
    for (size_t i = 0; i < menu.count; ++i) {
      const MenuItem& item = menu.items[i];
      int panel = HelpSubtablePanel(HELP_SUBTABLE_MAIN, item.id);
      // 0 means the main subtable has no panel for this item, so there is no title to compare.
      if (panel == 0) continue;
      std::string name = item.text;
      // Drops a tab and what follows, then the tildes: "~Poll\tCtrl+P" becomes "Poll". Text
      // without a tab is kept whole, since find then gives npos.
      name = name.substr(0, name.find('\t'));
      name.erase(std::remove(name.begin(), name.end(), '~'), name.end());
      auto it = Lib().panels.find(panel);
      ASSERT_NE(it, Lib().panels.end()) << panel;
      EXPECT_NE(Lower(it->second.title).find(Lower(name)), std::string::npos)
          << "panel " << panel << " \"" << it->second.title << "\" for \"" << name << "\"";
    }
  }
}

}  // namespace
}  // namespace vnk
