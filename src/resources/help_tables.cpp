#include "resources/help_tables.h"

#include <iterator>

#include "platform/ui.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// Dialog help is routed by these rows alone: a dialog's focus control
// finds its panel in the dialog's subtable, its "Help" button the extended
// panel.  The About box has a row without subtable or panel: it has no
// help, and F1 there names the item.  A dialog without a row has no help
// at all.
const HelpTableEntry kHelpTable[] = {
    {ID_RESOURCE, HELP_SUBTABLE_MAIN, HP_MAIN},
    {DLG_ABOUT, 0, 0},
    {DLG_CONFIG, HELP_SUBTABLE_CONFIG, HP_CONFIG},
    {DLG_NETADDR, HELP_SUBTABLE_NETADDR, HP_NETADDR},
    {DLG_ZONE, HELP_SUBTABLE_ZONE, HP_ZONE},
    {DLG_FILES, HELP_SUBTABLE_FILES, HP_FILES},
    {DLG_POLL, HELP_SUBTABLE_POLL, HP_POLL},
    {DLG_FILE_FILTER, HELP_SUBTABLE_FILE_FILTER, HP_FILE_FILTER},
    {DLG_FLAVOR, HELP_SUBTABLE_FLAVOR, HP_FLAVOR},
    {DLG_NODELIST, HELP_SUBTABLE_NODELIST, HP_NODELIST},
    {DLG_NODE_SEARCH, HELP_SUBTABLE_NODE_SEARCH, HP_NODE_SEARCH},
    // The nodelist compiler.
    {DLG_COMPILE_NODELIST, HELP_SUBTABLE_COMPILE, HP_COMPILE},
    // The list search.
    {DLG_SEARCH, HELP_SUBTABLE_SEARCH, HP_SEARCH},
    // Marking rows by a wildcard.
    {DLG_MARK, HELP_SUBTABLE_MARK, HP_MARK_DIALOG},
    // Networks.
    {DLG_NETWORK, HELP_SUBTABLE_NETWORK, HP_NETWORK},
    {DLG_BINKD_IMPORT, HELP_SUBTABLE_BINKD_IMPORT, HP_BINKD_IMPORT},
    {DLG_NETWORK_CHOICE, HELP_SUBTABLE_NETWORK_CHOICE, HP_NETWORK_CHOICE},
};

// Menu items of the main window.  2107 (Help Contents) and 2113
// (Nodelist Editor) have no item.
const HelpSubtableItem kMainItems[] = {
    {IDM_OPTIONS, 2200},
    {IDM_CONFIG, 2210},
    {IDM_FILE_FILTER, 2220},
    {IDM_EXIT, 2230},
    {IDM_ABOUT, 2240},
    {IDM_MISC, 2300},
    {IDM_CLEANUP, 2310},
    {IDM_CLEAN_NO_CONNECT, 2311},
    {IDM_CLEAN_TRUNC_ARCMAIL, 2312},
    {IDM_CLEAN_OTHER, 2313},
    {IDM_CLEAN_MISSING, 2314},
    {IDM_CLEAN_EMPTY_FIAT, 2315},
    {IDM_CLEAN_ALL, 2316},
    {IDM_CLEAN_STALE_FLAGS, HP_CLEAN_STALE_FLAGS},
    {IDM_RESCAN, 2320},
    {IDM_POLL, 2330},
    {IDM_REQUEST, 2340},
    {IDM_SEND, 2350},
    {IDM_UPDATE_REQUEST, 2360},
    {IDM_ZONE_CHANGE, 2370},
    {IDM_HELP, 2400},
    {IDM_HELP_INDEX, 2410},
    {IDM_HELP_GENERAL, 2420},
    {IDM_HELP_USING, 2430},
    {IDM_HELP_KEYS, 2440},
    {IDM_ACTIONS, 2500},
    {IDM_READDRESS, 2510},
    {IDM_CRASH, 2520},
    {IDM_DIRECT, 2530},
    {IDM_HOLD, 2540},
    {IDM_LEAVE, 2550},
    {IDM_NORMAL, 2560},
    {IDM_IMMEDIATE, HP_IMMEDIATE},
    {IDM_ERASE, 2570},
    {IDM_UNORPHAN, 2580},
    // The nodelist compiler.
    {IDM_COMPILE_NODELIST, HP_COMPILE_COMMAND},
    // The sort pop-up.
    {IDM_SORT, HP_SORTING},
    {IDM_SORT_ADDRESS, HP_SORTING},
    {IDM_SORT_TYPE, HP_SORTING},
    {IDM_SORT_DATE, HP_SORTING},
    {IDM_SORT_SIZE, HP_SORTING},
    {IDM_SORT_NAME, HP_SORTING},
};

const HelpSubtableItem kConfigItems[] = {
    {IDC_CFG_ADDRESS, 3020},     {IDC_CFG_BBS_NAME, 3030},
    {IDC_CFG_SYSOP_NAME, 3040},  {IDC_CFG_NODELIST_DIR, 3050},
    {IDC_CFG_OUTBOUND_DIR, 3060}, {IDC_CFG_NO_CONFIRM, 3070},
    {IDC_CFG_STALE_MINUTES, HP_CFG_STALE_MINUTES},
    {IDC_CFG_NETWORKS, HP_CFG_NETWORKS},       {IDC_CFG_NETWORK_ADD, HP_CFG_NETWORKS},
    {IDC_CFG_NETWORK_CHANGE, HP_CFG_NETWORKS}, {IDC_CFG_NETWORK_REMOVE, HP_CFG_NETWORKS},
    {IDC_CFG_BINKD, HP_CFG_BINKD},
};

// The entry field is the one control of this dialog besides its label and buttons.
const HelpSubtableItem kNetAddrItems[] = {
    {IDC_ADDR_FIELD, 4020},
};

// The two labels above the list need no rows, as static text does not take the focus.
const HelpSubtableItem kZoneItems[] = {
    {IDC_ZONE_LIST, 5020},
};

const HelpSubtableItem kFilesItems[] = {
    {IDC_FILES_NODE, 6020},        {IDC_FILES_NODE_LIST, 6030},
    {IDC_FILES_ACCEPT_NODE, 6040}, {IDC_FILES_FILE, 6050},
    {IDC_FILES_FILE_LIST, 6060},   {IDC_FILES_PASSWORD, 6070},
    {IDC_FILES_ACCEPT_FILE, 6080}, {IDC_FILES_NORMAL, 6090},
    {IDC_FILES_CRASH, 6100},       {IDC_FILES_DIRECT, 6110},
    {IDC_FILES_HOLD, 6120},        {IDC_FILES_LEAVE, 6130},
    {IDC_FILES_IMMEDIATE, HP_FILES_IMMEDIATE},
};

const HelpSubtableItem kPollItems[] = {
    {IDC_POLL_NODE, 7020},   {IDC_POLL_NORMAL, 7030}, {IDC_POLL_CRASH, 7040},
    {IDC_POLL_DIRECT, 7050}, {IDC_POLL_HOLD, 7060},   {IDC_POLL_LEAVE, 7070},
    {IDC_POLL_IMMEDIATE, HP_POLL_IMMEDIATE},
    {IDC_POLL_ACCEPT, HP_POLL_ACCEPT}, {IDC_POLL_NODE_LIST, HP_POLL_NODE_LIST},
};

// Panel numbers rise by 10 along the dialog's tab order, from 8020 to 8070.
const HelpSubtableItem kFileFilterItems[] = {
    {IDC_FILTER_BUSY, 8020},      {IDC_FILTER_NO_CONNECT, 8030},
    {IDC_FILTER_OTHER, 8040},     {IDC_FILTER_REQUESTED, 8050},
    {IDC_FILTER_ATTACHED, 8060},  {IDC_FILTER_TRUNC, 8070},
};

const HelpSubtableItem kFlavorItems[] = {
    {IDC_FLAVOR_NORMAL, 9020}, {IDC_FLAVOR_CRASH, 9030}, {IDC_FLAVOR_DIRECT, 9040},
    {IDC_FLAVOR_HOLD, 9050},   {IDC_FLAVOR_LEAVE, 9060},
    {IDC_FLAVOR_IMMEDIATE, HP_FLAVOR_IMMEDIATE},
};

// The editor's controls by groups: the address row, the record fields,
// the node flags, the buttons and the two lists.
const HelpSubtableItem kNodeListItems[] = {
    {IDC_NL_ZONE, 11020},        {IDC_NL_NET, 11020},
    {IDC_NL_NODE, 11020},        {IDC_NL_HUB, 11020},
    {IDC_NL_SYSOP_NAME, 11030},  {IDC_NL_SYSTEM_NAME, 11030},
    {IDC_NL_LOCATION, 11030},    {IDC_NL_PHONE, 11030},
    {IDC_NL_PASSWORD, 11030},    {IDC_NL_MODEM_TYPE, 11030},
    {IDC_NL_BAUD, 11030},        {IDC_NL_USER_COST, 11030},
    {IDC_NL_CALL_COST, 11030},
    {IDC_NL_FLAG_ZONE, 11040},   {IDC_NL_FLAG_REGION, 11040},
    {IDC_NL_FLAG_HOST, 11040},   {IDC_NL_FLAG_HUB, 11040},
    {IDC_NL_FLAG_CM, 11040},
    {IDC_NL_QUIT, 11050},        {IDC_NL_ADD, 11050},
    {IDC_NL_UPD, 11050},         {IDC_NL_CANCEL, 11050},
    {IDC_NL_SEARCH, 11050},      {IDC_NL_LIST, 11050},
    {IDC_NL_SWAP, 11050},        {IDC_NL_DEL, 11050},
    {IDC_NL_NET_LIST, 11060},    {IDC_NL_SEARCH_LIST, 11060},
};

// Every control of the search dialog shows its one panel.
const HelpSubtableItem kNodeSearchItems[] = {
    {IDC_NS_ARGUMENT, 11070},
    {DID_OK, 11070},
    {DID_CANCEL, 11070},
};

// The nodelist compiler's dialog: a panel per field.
const HelpSubtableItem kCompileItems[] = {
    {IDC_CNL_NODELIST, HP_COMPILE_NODELIST},   {IDC_CNL_NODEDIFF, HP_COMPILE_NODEDIFF},
    {IDC_CNL_POINTLIST, HP_COMPILE_POINTLIST}, {IDC_CNL_OUT_DIR, HP_COMPILE_OUT_DIR},
    {IDC_CNL_IGNORE_CRC, HP_COMPILE_IGNORE_CRC},
};

// The list search: its field has a panel of its own.
const HelpSubtableItem kSearchItems[] = {
    {IDC_SEARCH_TEXT, HP_SEARCH_TEXT},
};

// Marking by a wildcard: its field and its check box.
const HelpSubtableItem kMarkItems[] = {
    {IDC_MARK_PATTERN, HP_MARK_PATTERN},
    {IDC_MARK_LINES, HP_MARK_LINES},
};

// The network dialog: a panel per field.
const HelpSubtableItem kNetworkItems[] = {
    {IDC_NET_NAME, HP_NETWORK_NAME},         {IDC_NET_ALIASES, HP_NETWORK_ALIASES},
    {IDC_NET_ADDRESSES, HP_NETWORK_ADDRESSES}, {IDC_NET_OUTBOUND, HP_NETWORK_OUTBOUND},
    {IDC_NET_ZONE, HP_NETWORK_ZONE},         {IDC_NET_NODELIST, HP_NETWORK_NODELIST},
};

// The import: the file and what was found.
const HelpSubtableItem kBinkdImportItems[] = {
    {IDC_BINKD_FILE, HP_BINKD_FILE}, {IDC_BINKD_READ, HP_BINKD_FILE},
    {IDC_BINKD_FOUND, HP_BINKD_FOUND},
};

// The choice of a network: its list.
const HelpSubtableItem kNetworkChoiceItems[] = {
    {IDC_CHOICE_LIST, HP_NETWORK_CHOICE},
};

const HelpSubtable kSubtables[] = {
    {HELP_SUBTABLE_MAIN, kMainItems, std::size(kMainItems)},
    {HELP_SUBTABLE_CONFIG, kConfigItems, std::size(kConfigItems)},
    {HELP_SUBTABLE_NETADDR, kNetAddrItems, std::size(kNetAddrItems)},
    {HELP_SUBTABLE_ZONE, kZoneItems, std::size(kZoneItems)},
    {HELP_SUBTABLE_FILES, kFilesItems, std::size(kFilesItems)},
    {HELP_SUBTABLE_POLL, kPollItems, std::size(kPollItems)},
    {HELP_SUBTABLE_FILE_FILTER, kFileFilterItems, std::size(kFileFilterItems)},
    {HELP_SUBTABLE_FLAVOR, kFlavorItems, std::size(kFlavorItems)},
    {HELP_SUBTABLE_NODELIST, kNodeListItems, std::size(kNodeListItems)},
    {HELP_SUBTABLE_NODE_SEARCH, kNodeSearchItems, std::size(kNodeSearchItems)},
    {HELP_SUBTABLE_COMPILE, kCompileItems, std::size(kCompileItems)},
    {HELP_SUBTABLE_SEARCH, kSearchItems, std::size(kSearchItems)},
    {HELP_SUBTABLE_MARK, kMarkItems, std::size(kMarkItems)},
    {HELP_SUBTABLE_NETWORK, kNetworkItems, std::size(kNetworkItems)},
    {HELP_SUBTABLE_BINKD_IMPORT, kBinkdImportItems, std::size(kBinkdImportItems)},
    {HELP_SUBTABLE_NETWORK_CHOICE, kNetworkChoiceItems, std::size(kNetworkChoiceItems)},
};

}  // namespace

std::span<const HelpTableEntry> HelpTable() { return kHelpTable; }

std::span<const HelpSubtable> HelpSubtables() { return kSubtables; }

// The result points into the static table, so it stays valid and is not to be freed.
const HelpSubtable* FindHelpSubtable(int id) {
  for (const HelpSubtable& subtable : kSubtables) {
    if (subtable.id == id) return &subtable;
  }
  return nullptr;
}

const HelpTableEntry* FindHelpTableEntry(int windowId) {
  for (const HelpTableEntry& entry : kHelpTable) {
    if (entry.windowId == windowId) return &entry;
  }
  return nullptr;
}

// A result of 0 can also come from a row whose panel is 0, as for DLG_ABOUT. FindHelpTableEntry
// tells the two cases apart: it gives a row for the About box and null for a dialog without one.
int ExtendedHelpPanel(int windowId) {
  const HelpTableEntry* entry = FindHelpTableEntry(windowId);
  return entry ? entry->extendedPanel : 0;
}

// For HELP_SUBTABLE_NODELIST and IDC_NL_HUB the loop passes the zone, net and node rows, matches
// at i = 3 and returns 11020, the panel those four fields share.
int HelpSubtablePanel(int subtableId, int itemId) {
  const HelpSubtable* subtable = FindHelpSubtable(subtableId);
  // The About row names subtable 0, which kSubtables does not hold, so a lookup with it ends here.
  if (!subtable) return 0;
  for (size_t i = 0; i < subtable->count; ++i) {
    if (subtable->items[i].itemId == itemId) return subtable->items[i].panel;
  }
  return 0;
}

}  // namespace vnk
