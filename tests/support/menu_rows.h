// A menu as the operator sees it, row by row, for comparing menus.
#ifndef VNK_TESTS_SUPPORT_MENU_ROWS_H_
#define VNK_TESTS_SUPPORT_MENU_ROWS_H_

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/resource_types.h"

namespace vnk::test {

// One row: the submenu it sits in (0 at the top), its id (0 for a
// separator) and its text.
struct MenuRow {
  int parent;
  int id;
  std::string text;
  bool operator==(const MenuRow&) const = default;
};

inline void PrintTo(const MenuRow& r, std::ostream* os) {
  *os << r.parent << " " << r.id << " \"" << r.text << "\"";
}

inline std::vector<MenuRow> MenuRows(const MenuItem* items, size_t count) {
  std::vector<MenuRow> rows;
  std::vector<int> open{0};
  for (size_t i = 0; i < count; ++i) {
    const MenuItem& item = items[i];
    switch (item.kind) {
      case MenuItemKind::kItem:
        rows.push_back({open.back(), item.id, item.text});
        break;
      case MenuItemKind::kSubmenu:
        rows.push_back({open.back(), item.id, item.text});
        open.push_back(item.id);
        break;
      case MenuItemKind::kSeparator:
        rows.push_back({open.back(), 0, "-"});
        break;
      case MenuItemKind::kEnd:
        EXPECT_GT(open.size(), 1u) << "kEnd without an open submenu at row " << i;
        if (open.size() > 1) open.pop_back();
        break;
    }
  }
  EXPECT_EQ(open.size(), 1u) << "a submenu is not closed";
  return rows;
}

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_MENU_ROWS_H_
