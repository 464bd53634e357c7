#include "resources/menus.h"

#include <iterator>

#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// In a text, ~ marks the next character as the selection key, and the tab sets off the shortcut.
constexpr MenuItem Submenu(int id, const char* text) { return {MenuItemKind::kSubmenu, id, text}; }
constexpr MenuItem Item(int id, const char* text) { return {MenuItemKind::kItem, id, text}; }
constexpr MenuItem kSeparator{MenuItemKind::kSeparator, 0, ""};
// Each Submenu row needs its own end row; without it the items that follow would fall into the
// submenu still open.
constexpr MenuItem kEnd{MenuItemKind::kEnd, 0, ""};

const MenuItem kMenuBarItems[] = {
    Submenu(IDM_OPTIONS, "~Options"),
        Item(IDM_CONFIG, "~Configuration\tALT+C"),
        Item(IDM_FILE_FILTER, "~File Filtering\tALT+F"),
        Item(IDM_NODELIST, "~Nodelist Editor\tALT+N"),
        kSeparator,
        Item(IDM_EXIT, "E~Xit\tALT+X"),
        kSeparator,
        Item(IDM_ABOUT, "~About VNK"),
    kEnd,
    Submenu(IDM_MISC, "~Misc"),
        Submenu(IDM_CLEANUP, "~Cleanup\tALT+0"),
            Item(IDM_CLEAN_NO_CONNECT, "~No Connects\tALT+1"),
            Item(IDM_CLEAN_TRUNC_ARCMAIL, "~Trunc. ArcMail\tALT+2"),
            Item(IDM_CLEAN_OTHER, "~OTHER Files\tALT+3"),
            Item(IDM_CLEAN_MISSING, "~Missing Files\tALT+4"),
            Item(IDM_CLEAN_EMPTY_FIAT, "~Empty FiAt\tALT+5"),
            Item(IDM_CLEAN_ALL, "~All of above\tALT+6"),
            Item(IDM_CLEAN_STALE_FLAGS, "Stale ~Flags\tALT+7"),
        kEnd,
        Item(IDM_RESCAN, "~Outbound Rescan\tALT+L"),
        Item(IDM_POLL, "~Poll\tALT+P"),
        Item(IDM_REQUEST, "~Request File\tALT+R"),
        Item(IDM_SEND, "~Send File\tALT+S"),
        Item(IDM_UPDATE_REQUEST, "~Update Request\tALT+U"),
        Item(IDM_ZONE_CHANGE, "~Zone Change\tALT+Z"),
        // The nodelist compiler (no Alt key: C and N are taken).
        kSeparator,
        Item(IDM_COMPILE_NODELIST, "Compile ~Nodelist..."),
    kEnd,
    Submenu(IDM_HELP, "~Help"),
        Item(IDM_HELP_INDEX, "Help ~index"),
        Item(IDM_HELP_CONTENTS, "Help ~Contents"),
        Item(IDM_HELP_GENERAL, "~General help"),
        Item(IDM_HELP_USING, "~Using help"),
        Item(IDM_HELP_KEYS, "~Keys help"),
    kEnd,
};

// The pop-up menu on a row (ID_POPUP_MENU) is made from the command table
// (shell/commands.h), its texts from the string table.
const MenuTemplate kMenus[] = {
    {ID_RESOURCE, kMenuBarItems, std::size(kMenuBarItems)},
};

// Alt with a character key; letters in both cases.  Alt+0 names the
// Cleanup submenu itself and so does nothing.
const Accelerator kMainKeys[] = {
    {'C', IDM_CONFIG},       {'c', IDM_CONFIG},
    {'F', IDM_FILE_FILTER},  {'f', IDM_FILE_FILTER},
    {'L', IDM_RESCAN},       {'l', IDM_RESCAN},
    {'N', IDM_NODELIST},     {'n', IDM_NODELIST},
    {'P', IDM_POLL},         {'p', IDM_POLL},
    {'R', IDM_REQUEST},      {'r', IDM_REQUEST},
    {'S', IDM_SEND},         {'s', IDM_SEND},
    {'U', IDM_UPDATE_REQUEST}, {'u', IDM_UPDATE_REQUEST},
    {'X', IDM_EXIT},         {'x', IDM_EXIT},
    {'Z', IDM_ZONE_CHANGE},  {'z', IDM_ZONE_CHANGE},
    {'0', IDM_CLEANUP},
    {'1', IDM_CLEAN_NO_CONNECT},
    {'2', IDM_CLEAN_TRUNC_ARCMAIL},
    {'3', IDM_CLEAN_OTHER},
    {'4', IDM_CLEAN_MISSING},
    {'5', IDM_CLEAN_EMPTY_FIAT},
    {'6', IDM_CLEAN_ALL},
    {'7', IDM_CLEAN_STALE_FLAGS},
};

// The list's own keys, beside the Alt keys: search with "/" or F7, the
// next match with "n"; marks with Space or Insert, "+", "-", "*" and "="; the
// queue summary with F3; the order with F6.
const Accelerator kListKeys[] = {
    {'/', IDM_SEARCH, AcceleratorKind::kPlain},
    {7, IDM_SEARCH, AcceleratorKind::kFunction},
    {'n', IDM_SEARCH_NEXT, AcceleratorKind::kPlain},
    {' ', IDM_MARK, AcceleratorKind::kPlain},
    {0, IDM_MARK, AcceleratorKind::kInsert},
    {'+', IDM_MARK_MATCHING, AcceleratorKind::kPlain},
    {'-', IDM_UNMARK_MATCHING, AcceleratorKind::kPlain},
    {'*', IDM_INVERT_MARKS, AcceleratorKind::kPlain},
    {'=', IDM_MARK_WITH_LINES, AcceleratorKind::kPlain},
    {3, IDM_QUEUE_SUMMARY, AcceleratorKind::kFunction},
    {6, IDM_SORT_MENU, AcceleratorKind::kFunction},
};

const AcceleratorTable kAcceleratorTables[] = {
    {ID_RESOURCE, kMainKeys, std::size(kMainKeys)},
    {ID_LIST_KEYS, kListKeys, std::size(kListKeys)},
};

}  // namespace

const MenuTemplate* FindMenu(int id) {
  for (const MenuTemplate& menu : kMenus) {
    if (menu.id == id) return &menu;
  }
  return nullptr;
}

// The key table has the same id as the menu bar, so ID_RESOURCE finds both. The popup menu has no
// keys, and its id gives null here.
const AcceleratorTable* FindAccelerators(int id) {
  for (const AcceleratorTable& table : kAcceleratorTables) {
    if (table.id == id) return &table;
  }
  return nullptr;
}

}  // namespace vnk
