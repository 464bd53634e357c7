/*
 * Checks the help tables against rows written out here, on both levels of the lookup: a window id
 * gives a subtable and an extended panel, then a subtable and an item id give the item's panel.
 * Each listed row is looked up through the tables' own functions, and the sizes are compared as
 * well, so an entry added to the tables without a row here fails too. Subtable 11000 is checked by
 * ranges of ids instead. A lookup that finds nothing must give 0 for a panel and null for an entry
 * or a subtable.
 */
#include "resources/help_tables.h"

#include <iterator>

#include <gtest/gtest.h>

namespace vnk {
namespace {

TEST(HelpTable, GivesEachWindowItsSubtableAndExtendedPanel) {
  struct Row {
    int window, subtable, panel;
  };
  const Row rows[] = {
      {100, 2000, 2100},   {1200, 3000, 3010},   {1300, 4000, 4010}, {1400, 5000, 5010},
      {1500, 6000, 6010},  {1700, 7000, 7010},   {1800, 8000, 8010}, {1810, 9000, 9010},
      {2000, 11000, 11010}, {2200, 11001, 11070}, {2400, 12100, 12110},
      {1100, 0, 0},  // the About box: known, without help
      {2300, 12000, 12010},  // the nodelist compiler
      {2900, 12651, 12652},  // marking rows by a wildcard
      {2450, 12750, 12760}, {2460, 12770, 12780}, {2470, 12790, 12800},  // networks
  };
  // With the window ids all different and each found below, equal sizes mean that the table holds
  // these rows and no more.
  EXPECT_EQ(HelpTable().size(), std::size(rows));
  for (const Row& r : rows) {
    const HelpTableEntry* e = FindHelpTableEntry(r.window);
    ASSERT_NE(e, nullptr) << r.window;
    EXPECT_EQ(e->subtableId, r.subtable) << r.window;
    EXPECT_EQ(ExtendedHelpPanel(r.window), r.panel) << r.window;
    // A subtable of 0 stands for none, as for window 1100, so there is nothing to find.
    if (r.subtable != 0) {
      EXPECT_NE(FindHelpSubtable(r.subtable), nullptr) << r.subtable;
    }
  }
  EXPECT_EQ(ExtendedHelpPanel(1100), 0);
  // A window the table does not hold gives 0, the same as 1100, which it does hold;
  // FindHelpTableEntry tells the two cases apart.
  EXPECT_EQ(ExtendedHelpPanel(1900), 0);
  EXPECT_EQ(FindHelpTableEntry(1600), nullptr);
}

TEST(HelpSubtables, MapItemsToPanels) {
  struct Item {
    int subtable, item, panel;
  };
  // The key is subtable and item together; panels may repeat, as 12670 does for items 2121 to
  // 2126.
  const Item items[] = {
      {2000, 2100, 2200}, {2000, 2102, 2210}, {2000, 2114, 2220}, {2000, 2103, 2230},
      {2000, 2101, 2240}, {2000, 2150, 2300}, {2000, 2151, 2310}, {2000, 2152, 2311},
      {2000, 2153, 2312}, {2000, 2154, 2313}, {2000, 2155, 2314}, {2000, 2156, 2315},
      {2000, 2158, 2316}, {2000, 2159, 2320}, {2000, 2160, 2330}, {2000, 2161, 2340},
      {2000, 2162, 2350}, {2000, 2163, 2360}, {2000, 2164, 2370}, {2000, 2104, 2400},
      {2000, 2105, 2410}, {2000, 2106, 2420}, {2000, 2108, 2430}, {2000, 2111, 2440},
      {2000, 2130, 2500}, {2000, 2131, 2510}, {2000, 2132, 2520}, {2000, 2133, 2530},
      {2000, 2134, 2540}, {2000, 2135, 2550}, {2000, 2136, 2560}, {2000, 2138, 2570},
      {2000, 2139, 2580}, {2000, 2137, 12500},
      {3000, 1201, 3020}, {3000, 1202, 3030}, {3000, 1203, 3040}, {3000, 1204, 3050},
      {3000, 1205, 3060}, {3000, 1207, 3070},
      // The stale flags' clean-up and the configuration's minutes.
      {2000, 2165, 12550}, {3000, 2801, 12560},
      {4000, 1301, 4020},
      {5000, 1401, 5020},
      {6000, 1501, 6020}, {6000, 1502, 6030}, {6000, 1512, 6040}, {6000, 1503, 6050},
      {6000, 1504, 6060}, {6000, 1511, 6070}, {6000, 1513, 6080}, {6000, 1505, 6090},
      {6000, 1506, 6100}, {6000, 1507, 6110}, {6000, 1508, 6120}, {6000, 1509, 6130},
      {6000, 2701, 12510},
      {7000, 1702, 7020}, {7000, 1704, 7030}, {7000, 1705, 7040}, {7000, 1706, 7050},
      {7000, 1708, 7060}, {7000, 1707, 7070}, {7000, 2702, 12520},
      {8000, 1805, 8020}, {8000, 1806, 8030}, {8000, 1807, 8040}, {8000, 1803, 8050},
      {8000, 1802, 8060}, {8000, 1808, 8070},
      {9000, 1812, 9020}, {9000, 1813, 9030}, {9000, 1814, 9040}, {9000, 1816, 9050},
      {9000, 1815, 9060}, {9000, 2703, 12530},
      {11001, 2204, 11070}, {11001, 1, 11070}, {11001, 2, 11070},
      // The nodelist compiler: its menu item and its dialog's fields.
      {2000, 2170, 12090},
      {12000, 2301, 12020}, {12000, 2302, 12030}, {12000, 2303, 12040}, {12000, 2304, 12050},
      {12000, 2305, 12060},
      // The list search.
      {12100, 2401, 12120},
      // Many rows: the sort pop-up's items, the wildcard, the poll's list.
      {2000, 2121, 12670}, {2000, 2122, 12670}, {2000, 2123, 12670}, {2000, 2124, 12670},
      {2000, 2125, 12670}, {2000, 2126, 12670},
      {12651, 2901, 12653}, {12651, 2902, 12721},
      {7000, 2910, 12700}, {7000, 2911, 12701},
      // Networks: the configuration's list and buttons, the network dialog,
      // the import, the choice of a network.
      {3000, 2481, 12810}, {3000, 2482, 12810}, {3000, 2483, 12810}, {3000, 2484, 12810},
      {3000, 2485, 12811},
      {12750, 2451, 12761}, {12750, 2452, 12762}, {12750, 2453, 12763}, {12750, 2454, 12764},
      {12750, 2455, 12765}, {12750, 2456, 12766},
      {12770, 2461, 12781}, {12770, 2462, 12781}, {12770, 2463, 12782},
      {12790, 2472, 12800},
  };
  size_t count = 0;
  for (const Item& i : items) {
    EXPECT_EQ(HelpSubtablePanel(i.subtable, i.item), i.panel) << i.subtable << " " << i.item;
  }
  for (const HelpSubtable& s : HelpSubtables()) {
    // 11000 has its own test by ranges; counting it here would add 28 items that the list above
    // does not have.
    if (s.id != 11000) count += s.count;
  }
  // The first loop sees listed items only. An item new in a subtable makes count one larger than
  // the list and shows up here.
  EXPECT_EQ(count, std::size(items)) << "subtables hold items not listed here";
}

TEST(HelpSubtables, NodelistEditorControlsGoByGroups) {
  auto panelOf = [](int id) { return HelpSubtablePanel(11000, id); };
  for (int id = 2001; id <= 2004; ++id) EXPECT_EQ(panelOf(id), 11020) << id;
  for (int id = 2005; id <= 2013; ++id) EXPECT_EQ(panelOf(id), 11030) << id;
  for (int id = 2014; id <= 2018; ++id) EXPECT_EQ(panelOf(id), 11040) << id;
  for (int id : {2019, 2020, 2021, 2022, 2023, 2024, 2049, 2050}) EXPECT_EQ(panelOf(id), 11050) << id;
  for (int id : {2047, 2048}) EXPECT_EQ(panelOf(id), 11060) << id;
  // 2025, 2034 and 2046 lie in the gap between 2024 and 2047 and must not be drawn into a
  // neighbouring group.
  for (int id : {2025, 2034, 2046, 9999}) EXPECT_EQ(panelOf(id), 0) << id;
  // The groups above make 4 + 9 + 5 + 8 + 2 = 28 items, so a further id in the subtable would show
  // up here.
  EXPECT_EQ(FindHelpSubtable(11000)->count, 28u);
}

// A missing item in a known subtable and a missing subtable both give 0, so a caller can ask for a
// panel without finding the subtable first.
TEST(HelpSubtables, AbsentItemsAndSubtablesGiveNoPanel) {
  EXPECT_EQ(HelpSubtablePanel(2000, 2107), 0);  // Help Contents
  EXPECT_EQ(HelpSubtablePanel(2000, 2113), 0);  // Nodelist Editor
  EXPECT_EQ(HelpSubtablePanel(6000, 9999), 0);
  EXPECT_EQ(HelpSubtablePanel(10000, 1), 0);
  EXPECT_EQ(FindHelpSubtable(1000), nullptr);
}

}  // namespace
}  // namespace vnk
