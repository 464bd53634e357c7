// The command table: every command the main window carries out, one row
// each, read by everything that offers or runs a command.
//
//   - the dispatch: a menu choice, an accelerator or a pop-up item gives a
//     command id; its row's handler runs with the row's argument (the
//     flavor of a flavor change, the classes of a clean-up) and, for a row
//     that needs one, the entry of the row the pop-up was opened on;
//   - the pop-up: the "Actions" submenu holds the rows offered there, in
//     the table's order, each with its text;
//   - the menus: an item of the menu bar without a row is greyed out;
//   - the key hints: the main window's line is F1, F10 and Enter, then the
//     hint of every row that has one, in the table's order.
//
// Adding a command is one row here, its ids and texts in the resources
// (resources/vnk_rc.h, the string table, the menus or accelerators where it
// is offered there) and its help (the help table and VNK.HLP).
#ifndef VNK_SHELL_COMMANDS_H_
#define VNK_SHELL_COMMANDS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "core/list_order.h"
#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

struct OutboundEntry;
struct Program;

// Where a command is offered.
enum CommandPlace : uint8_t {
  IN_MENU = 1 << 0,   // an item of the menu bar
  IN_POPUP = 1 << 1,  // an item of the pop-up on a row
  ON_KEY = 1 << 2,    // an accelerator
};

struct CommandRow {
  int id;          // IDM_*
  uint8_t places;  // CommandPlace bits; 0: sent by the program only
  // The handler: the program, the entry of the pop-up's row (null unless
  // the row needs one) and the row's argument in, what must follow out.
  Reaction (*run)(Program& program, OutboundEntry* entry, uint32_t argument);
  uint32_t argument = 0;
  bool needsRow = false;  // runs on the entry of the pop-up's row
  int text = 0;           // the pop-up item's text (IDS_*)
  int hint = 0;           // the key hint (IDS_HINT_*), 0: none
};

std::span<const CommandRow> CommandTable();
// The row of command `id`, or null.
const CommandRow* FindCommand(int id);

// The pop-up's items: the "Actions" submenu with the rows offered there.
// The texts point into the string table; the vector holds the items.
std::vector<MenuItem> PopupMenuItems();
// The "Sort by" pop-up's items (F6), the submenu with an item per order.
std::vector<MenuItem> SortMenuItems();
// The command that sorts by `by`.
int SortCommand(SortBy by);
// The main window's key hints.
std::vector<KeyHint> MainKeyHints();
// A hint from its string, "key\tlabel\tshort key\tshort label".
KeyHint HintOf(int stringId);

// Runs command `command` as the main window does: its row's handler with
// its argument, and `entry` (of program.outboundList: the row the pop-up
// was opened on) for a row that needs one.  A command without a row, or a
// row that needs an entry without one, does nothing.
Reaction RunCommand(Program& program, int command, OutboundEntry* entry = nullptr);
// The same for the pop-up's commands only: any other does nothing.
Reaction RunEntryCommand(Program& program, int command, OutboundEntry* entry);

}  // namespace vnk

#endif  // VNK_SHELL_COMMANDS_H_
