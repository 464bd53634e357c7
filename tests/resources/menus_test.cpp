/*
 * Compares the menu bar and the accelerator table, both looked up under id 100, with literal
 * tables written out here. A lookup gives a null pointer for an unknown id, so the tests assert on
 * it before reading through it. The nested menu is flattened to rows that name their enclosing
 * submenu, which lets one vector comparison catch a wrong text, id, order or nesting. Adding or
 * moving a command means changing these tables too.
 */
#include "resources/menus.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/menu_rows.h"

namespace vnk {
namespace {

using Row = test::MenuRow;

std::vector<Row> Flatten(const MenuTemplate& menu) { return test::MenuRows(menu.items, menu.count); }

TEST(MenuBar, HoldsEveryItemInItsSubmenuInOrder) {
  // A row is the enclosing submenu's id, the item's own id and its text, with 0 for the top level:
  // 2152 lies in 2151, which itself lies in 2150. Separators carry id 0 and the text "-".
  const std::vector<Row> expected = {
      {0, 2100, "~Options"},
      {2100, 2102, "~Configuration\tALT+C"},
      {2100, 2114, "~File Filtering\tALT+F"},
      {2100, 2113, "~Nodelist Editor\tALT+N"},
      {2100, 0, "-"},
      {2100, 2103, "E~Xit\tALT+X"},
      {2100, 0, "-"},
      {2100, 2101, "~About VNK"},
      {0, 2150, "~Misc"},
      {2150, 2151, "~Cleanup\tALT+0"},
      {2151, 2152, "~No Connects\tALT+1"},
      {2151, 2153, "~Trunc. ArcMail\tALT+2"},
      {2151, 2154, "~OTHER Files\tALT+3"},
      {2151, 2155, "~Missing Files\tALT+4"},
      {2151, 2156, "~Empty FiAt\tALT+5"},
      {2151, 2158, "~All of above\tALT+6"},
      {2151, 2165, "Stale ~Flags\tALT+7"},
      {2150, 2159, "~Outbound Rescan\tALT+L"},
      {2150, 2160, "~Poll\tALT+P"},
      {2150, 2161, "~Request File\tALT+R"},
      {2150, 2162, "~Send File\tALT+S"},
      {2150, 2163, "~Update Request\tALT+U"},
      {2150, 2164, "~Zone Change\tALT+Z"},
      {2150, 0, "-"},
      {2150, 2170, "Compile ~Nodelist..."},
      {0, 2104, "~Help"},
      {2104, 2105, "Help ~index"},
      {2104, 2107, "Help ~Contents"},
      {2104, 2106, "~General help"},
      {2104, 2108, "~Using help"},
      {2104, 2111, "~Keys help"},
  };
  const MenuTemplate* bar = FindMenu(100);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Flatten(*bar), expected);
}

TEST(MenuBar, EachTextHasOneMnemonicAndCommandIdsAreInRange) {
  for (int menuId : {100}) {
    const MenuTemplate* menu = FindMenu(menuId);
    ASSERT_NE(menu, nullptr);
    std::set<int> ids;
    for (size_t i = 0; i < menu->count; ++i) {
      const MenuItem& item = menu->items[i];
      // Separators have id 0: they would fail the lower bound and, from the second one on, the
      // duplicate check.
      if (item.kind != MenuItemKind::kItem && item.kind != MenuItemKind::kSubmenu) continue;
      EXPECT_GE(item.id, 2100) << item.text;
      // The nodelist compiler's command, and the stale flags' clean-up.
      if (item.id != 2170 && item.id != 2165) {
        EXPECT_LE(item.id, 2164) << item.text;
      }
      // insert() reports false in second when the id is already in the set.
      EXPECT_TRUE(ids.insert(item.id).second) << "duplicate id " << item.id;
      if (menuId == 100) {
        std::string text = item.text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '~'), 1) << text;
      }
    }
  }
}

TEST(Menus, UnknownIdsAreAbsent) {
  EXPECT_EQ(FindMenu(101), nullptr);  // the pop-up is made from the command table
  EXPECT_EQ(FindMenu(102), nullptr);
  EXPECT_EQ(FindMenu(0), nullptr);
  EXPECT_EQ(FindAccelerators(101), nullptr);
}

TEST(Accelerators, AltKeysReachTheirCommandsInBothCases) {
  const std::map<char, int> letters = {
      {'C', 2102}, {'F', 2114}, {'L', 2159}, {'N', 2113}, {'P', 2160},
      {'R', 2161}, {'S', 2162}, {'U', 2163}, {'X', 2103}, {'Z', 2164},
  };
  const std::map<char, int> digits = {
      {'0', 2151}, {'1', 2152}, {'2', 2153}, {'3', 2154},
      {'4', 2155}, {'5', 2156}, {'6', 2158}, {'7', 2165},
  };
  const AcceleratorTable* table = FindAccelerators(100);
  ASSERT_NE(table, nullptr);
  std::map<char, int> found;
  for (size_t i = 0; i < table->count; ++i) {
    EXPECT_TRUE(found.emplace(table->keys[i].key, table->keys[i].command).second)
        << "key listed twice: " << table->keys[i].key;
  }
  // Digits have no case and go in once, letters twice: 8 digits and 10 letters make 28 keys.
  std::map<char, int> expected = digits;
  for (auto [key, command] : letters) {
    expected[key] = command;
    // For 'C' this is 67 - 65 + 97 = 99, which is 'c'.
    expected[char(key - 'A' + 'a')] = command;
  }
  // Whole maps are compared, so a key bound beyond the expected ones fails as well.
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace vnk
