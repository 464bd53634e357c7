// The help table (resource 1000) and its subtables (2000..11001, and the
// nodelist compiler's 12000).
//
// The help table gives, for each window or dialog, its subtable and its
// extended-help panel.  A subtable maps control and menu ids to panels.
// The main window answers F1 through these tables (a highlighted menu
// item shows its subtable-2000 panel, anything else panel 2100); the
// dialogs route their help in code, by the same ids.
#ifndef VNK_RESOURCES_HELP_TABLES_H_
#define VNK_RESOURCES_HELP_TABLES_H_

#include <cstddef>
#include <span>

namespace vnk {

struct HelpTableEntry {
  int windowId;       // ID_RESOURCE for the main window, else a dialog id
  int subtableId;
  int extendedPanel;
};

struct HelpSubtableItem {
  int itemId;  // control or menu id
  int panel;
};

struct HelpSubtable {
  int id;
  const HelpSubtableItem* items;
  size_t count;
};

// The rows of help table HELP_TABLE, in order.  Static data.
std::span<const HelpTableEntry> HelpTable();

// The subtables, in order of their ids.
std::span<const HelpSubtable> HelpSubtables();

// The subtable with `id`, or null.
const HelpSubtable* FindHelpSubtable(int id);

// The help-table row of window or dialog `windowId`, or null.
const HelpTableEntry* FindHelpTableEntry(int windowId);

// The extended-help panel of `windowId`, 0 when the table has no row for it.
int ExtendedHelpPanel(int windowId);

// The panel that subtable `subtableId` gives for item `itemId`, 0 when the
// subtable or the item is absent.
int HelpSubtablePanel(int subtableId, int itemId);

}  // namespace vnk

#endif  // VNK_RESOURCES_HELP_TABLES_H_
