// The command table against what offers its commands: the pop-up it makes,
// the menu bar and accelerators of the resources, the key hints.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/menus.h"
#include "resources/vnk_rc.h"
#include "support/menu_rows.h"

namespace vnk {
namespace {

// The row 2130 is the submenu itself and its nine items name it as their parent. The loop then
// ties needsRow to the IN_POPUP bit in both directions, so a new pop-up command must set the two
// together.
TEST(CommandTable, ThePopUpIsTheActionsSubmenuWithItsNineItems) {
  const std::vector<test::MenuRow> expected = {
      {0, 2130, "Actions"},   {2130, 2131, "Re-Address"}, {2130, 2132, "Crash"},
      {2130, 2133, "Direct"}, {2130, 2134, "Hold"},       {2130, 2135, "Leave"},
      {2130, 2136, "Normal"}, {2130, 2137, "Immediate"},  {2130, 2138, "Erase"},
      {2130, 2139, "Un-orphan"},
  };
  const std::vector<MenuItem> items = PopupMenuItems();
  EXPECT_EQ(test::MenuRows(items.data(), items.size()), expected);
  // Each works on the entry of its row; nothing else does.
  for (const CommandRow& row : CommandTable())
    EXPECT_EQ(row.needsRow, (row.places & IN_POPUP) != 0) << row.id;
}

// Starts from what offers a command and looks its row up in the table, so a menu item or key
// without a row fails here rather than when it is chosen.
TEST(CommandTable, EveryCommandOfTheMenuBarAndTheKeysHasItsRowOnce) {
  std::set<int> ids;
  for (const CommandRow& row : CommandTable()) EXPECT_TRUE(ids.insert(row.id).second) << row.id;
  const MenuTemplate* bar = FindMenu(ID_RESOURCE);
  ASSERT_NE(bar, nullptr);
  for (size_t i = 0; i < bar->count; ++i) {
    // Submenu heads and separators run no command and need no row.
    if (bar->items[i].kind != MenuItemKind::kItem) continue;
    const CommandRow* row = FindCommand(bar->items[i].id);
    ASSERT_NE(row, nullptr) << bar->items[i].text;
    // places is a set of bits: one command can be in the menu and on a key at once, and the mask
    // tests one place.
    EXPECT_TRUE(row->places & IN_MENU) << bar->items[i].text;
  }
  for (int table : {ID_RESOURCE, ID_LIST_KEYS}) {
    const AcceleratorTable* keys = FindAccelerators(table);
    ASSERT_NE(keys, nullptr);
    for (size_t i = 0; i < keys->count; ++i) {
      if (keys->keys[i].command == IDM_CLEANUP) continue;  // the submenu's own id
      const CommandRow* row = FindCommand(keys->keys[i].command);
      ASSERT_NE(row, nullptr) << keys->keys[i].command;
      EXPECT_TRUE(row->places & ON_KEY) << keys->keys[i].command;
    }
  }
}

// Key and label are joined as "F1=Help", so a single comparison covers texts, pairing and order.
TEST(CommandTable, TheKeyHintsAreTheFixedKeysThenTheRowsWithAHint) {
  std::vector<std::string> keys;
  for (const KeyHint& h : MainKeyHints()) keys.push_back(h.key + "=" + h.label);
  EXPECT_EQ(keys, (std::vector<std::string>{"F1=Help", "F10=Menu", "Enter=Actions", "/=Search",
                                            "Space=Mark", "F3=Queue", "Alt+F=Filter",
                                            "Alt+Z=Zone", "Alt+L=Rescan", "Alt+X=Exit"}));
}

}  // namespace
}  // namespace vnk
