/*
 * Holds the command table, the handlers its rows point to, and the menus and key hints built from
 * it. RunCommand looks a command id up, calls the row's handler with the row's argument and passes
 * the handler's Reaction back to the caller. The handlers share one signature so that the table
 * can hold them; parameters that one does not use stay unnamed. Several of them do nothing while
 * p.queue.shown() is true, since the queue summary then stands in place of the list.
 */
#include "shell/commands.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/entry_types.h"
#include "operations/cleanup.h"
#include "program/list_sort.h"
#include "program/networks.h"
#include "program/program.h"
#include "program/queue_view.h"
#include "program/row_marks.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"
#include "ui/about_dialog.h"
#include "ui/cleanup.h"
#include "ui/compile_dialog.h"
#include "ui/config_dialog.h"
#include "ui/erase.h"
#include "ui/files.h"
#include "ui/filter_dialog.h"
#include "ui/flavor.h"
#include "ui/help.h"
#include "ui/list_search.h"
#include "ui/mark_dialog.h"
#include "ui/marked_actions.h"
#include "ui/node_list_dialog.h"
#include "ui/poll.h"
#include "ui/readdress.h"
#include "ui/unorphan.h"
#include "ui/zone_dialog.h"

namespace vnk {

namespace {

Reaction About(Program& p, OutboundEntry*, uint32_t) { return RunAboutDialog(p, kClientWindow); }
Reaction Config(Program& p, OutboundEntry*, uint32_t) { return RunConfigDialog(p, kClientWindow); }
Reaction Exit(Program& p, OutboundEntry*, uint32_t) {
  p.ui.PostQuit();
  return Reaction::None();
}
Reaction Help(Program& p, OutboundEntry*, uint32_t command) {
  // The table stores the HelpCommand value as a plain number; this turns it back.
  SendHelpCommand(p, HelpCommand(command));
  return Reaction::None();
}
// Does no scanning itself: the returned Reaction asks the caller for it.
Reaction Rescan(Program&, OutboundEntry*, uint32_t) { return Reaction::Rescan(); }
Reaction Filter(Program& p, OutboundEntry*, uint32_t) { return RunFilterDialog(p, kClientWindow); }
Reaction Zone(Program& p, OutboundEntry*, uint32_t) { return RunZoneDialog(p, kContainerWindow); }
// The pop-up's actions work on every marked row, or on the pop-up's row
// when none is marked.
Reaction ReAddress(Program& p, OutboundEntry* e, uint32_t) {
  // Marks win over the pop-up's row even when that row is not marked: with three rows marked and
  // the pop-up opened on a fourth, the three are readdressed and the fourth is left alone.
  if (std::vector<OutboundEntry*> marked = MarkedEntries(p.rows); !marked.empty())
    return ReAddressMarked(p, marked);
  return ReAddressEntry(p, e);
}
// Serves six rows of the table, which differ in the FLAVOR_* value they pass as the argument.
Reaction Flavor(Program& p, OutboundEntry* e, uint32_t flavor) {
  if (std::vector<OutboundEntry*> marked = MarkedEntries(p.rows); !marked.empty())
    return ChangeMarkedFlavor(p, marked, flavor);
  return ChangeEntryFlavor(p, e, flavor);
}
// Chooses its rows as ReAddress does, so marks set elsewhere in the list decide what is erased,
// not the row under the pop-up.
Reaction Erase(Program& p, OutboundEntry* e, uint32_t) {
  if (std::vector<OutboundEntry*> marked = MarkedEntries(p.rows); !marked.empty())
    return EraseMarked(p, marked);
  return EraseEntry(p, e);
}
Reaction UnOrphan(Program& p, OutboundEntry* e, uint32_t) {
  if (std::vector<OutboundEntry*> marked = MarkedEntries(p.rows); !marked.empty())
    return UnOrphanMarked(p, marked);
  return UnOrphanEntry(p, e);
}

// Marks.  None while the queue summary is shown: its rows name no file.
Reaction Mark(Program& p, OutboundEntry*, uint32_t) {
  if (p.queue.shown()) return Reaction::None();
  // Works from the list's selection, because the table row does not ask for an entry and
  // RunCommand then passes null.
  EntryRow* row = p.rows.RowOf(EntryOfRow(p.ui.List().Selected()));
  if (row == nullptr) return Reaction::None();
  ToggleMark(p.rows, row);
  Reaction r = Reaction::Refresh();
  // Moves on to the next row, so pressing the key again marks the rows one after another.
  r.moveSelection = 1;
  return r;
}
// "=": a list's row with its lines' rows, then down past them; any other
// row as Space.
Reaction MarkListWithLines(Program& p, OutboundEntry*, uint32_t) {
  if (p.queue.shown()) return Reaction::None();
  // The result is both verdict and distance: 0 means nothing to do, any other number is how far
  // the selection moves down.
  const size_t past = MarkWithLines(p.rows, p.rows.RowOf(EntryOfRow(p.ui.List().Selected())));
  if (past == 0) return Reaction::None();
  Reaction r = Reaction::Refresh();
  r.moveSelection = long(past);
  return r;
}
// Ctrl and a click: the row clicked (selected by the click) marked or not.
Reaction MarkClicked(Program& p, OutboundEntry*, uint32_t) {
  if (p.queue.shown()) return Reaction::None();
  // Sets no moveSelection, so the selection stays on the row that was clicked.
  ToggleMark(p.rows, p.rows.RowOf(EntryOfRow(p.ui.List().Selected())));
  return Reaction::Refresh();
}
Reaction MarkMatching(Program& p, OutboundEntry*, uint32_t mark) {
  // Two commands share this handler: argument 1 marks the matching rows, 0 takes their marks away.
  return MarkByPattern(p, kClientWindow, mark != 0);
}
Reaction Invert(Program& p, OutboundEntry*, uint32_t) {
  if (p.queue.shown()) return Reaction::None();
  InvertMarks(p.rows);
  return Reaction::Refresh();
}

// The queue summary in place of the list, and back.
Reaction Queue(Program& p, OutboundEntry*, uint32_t) {
  // One key goes both ways, so the state decides. It returns no reaction because the two calls
  // change the display themselves.
  if (p.queue.shown()) {
    ShowListAgain(p);
  } else {
    ShowQueueSummary(p);
  }
  return Reaction::None();
}

// The order: F6 offers it in a pop-up, whose items (and a click on a
// column's title) choose it.
Reaction SortMenu(Program& p, OutboundEntry*, uint32_t) {
  if (p.queue.shown()) return Reaction::None();
  const std::vector<MenuItem> items = SortMenuItems();
  // The template points into items, so the vector must live until ShowPopupMenu has been called.
  const MenuTemplate menu{ID_SORT_MENU, items.data(), items.size()};
  // Hands over the item of the present order along with the menu.
  p.ui.ShowPopupMenu(menu, SortCommand(p.listOrder.by));
  return Reaction::None();
}
Reaction Sort(Program& p, OutboundEntry*, uint32_t by) {
  // The new order is worked out from the present one and the column chosen, so the old order must
  // still be in p.listOrder here.
  SetListOrder(p, NextListOrder(p.listOrder, SortBy(by)));
  return Reaction::None();
}
Reaction Poll(Program& p, OutboundEntry*, uint32_t) { return RunPollDialog(p, kClientWindow); }
Reaction Send(Program& p, OutboundEntry*, uint32_t) { return SendFiles(p, kContainerWindow); }
Reaction Request(Program& p, OutboundEntry*, uint32_t update) {
  // The plain request and the update request differ in this flag alone, which comes from the table
  // row.
  return RequestFiles(p, kContainerWindow, update != 0);
}
// The argument is the CLEAN_* value of the row, so a new kind of clean-up can be a row without a
// new handler.
Reaction Clean(Program& p, OutboundEntry*, uint32_t classes) { return RunCleanup(p, classes); }
Reaction Search(Program& p, OutboundEntry*, uint32_t) { return RunSearch(p, kClientWindow); }
Reaction SearchAgain(Program& p, OutboundEntry*, uint32_t) { return SearchNext(p, kClientWindow); }
// The nodelist compiler and editor change the nodelist files, never the
// outbound list.
Reaction Compile(Program& p, OutboundEntry*, uint32_t) {
  RunCompileNodelistDialog(p, kClientWindow);
  return Reaction::None();
}
Reaction Nodelist(Program& p, OutboundEntry*, uint32_t) {
  // The list opened is that of the network current at the moment of the command.
  RunNodeListDialog(p, NodelistOf(p, p.networks.current), kClientWindow);
  return Reaction::None();
}

// Short for the common case of a command offered both in the menu bar and on a key: 1 | 4 = 5.
constexpr uint8_t kMenuKey = IN_MENU | ON_KEY;

// The pop-up's commands, in the pop-up's order, then the others; the key
// hints follow the table's order.
constexpr CommandRow kCommands[] = {
    {IDM_READDRESS, IN_POPUP, ReAddress, 0, true, IDS_POPUP_READDRESS},
    {IDM_CRASH, IN_POPUP, Flavor, FLAVOR_CRASH, true, IDS_POPUP_CRASH},
    {IDM_DIRECT, IN_POPUP, Flavor, FLAVOR_DIRECT, true, IDS_POPUP_DIRECT},
    {IDM_HOLD, IN_POPUP, Flavor, FLAVOR_HOLD, true, IDS_POPUP_HOLD},
    {IDM_LEAVE, IN_POPUP, Flavor, FLAVOR_LEAVE, true, IDS_POPUP_LEAVE},
    {IDM_NORMAL, IN_POPUP, Flavor, FLAVOR_NORMAL, true, IDS_POPUP_NORMAL},
    {IDM_IMMEDIATE, IN_POPUP, Flavor, FLAVOR_IMMEDIATE, true, IDS_POPUP_IMMEDIATE},
    {IDM_ERASE, IN_POPUP, Erase, 0, true, IDS_POPUP_ERASE},
    {IDM_UNORPHAN, IN_POPUP, UnOrphan, 0, true, IDS_POPUP_UNORPHAN},

    {IDM_SEARCH, ON_KEY, Search, 0, false, 0, IDS_HINT_SEARCH},
    {IDM_SEARCH_NEXT, ON_KEY, SearchAgain},
    {IDM_MARK, ON_KEY, Mark, 0, false, 0, IDS_HINT_MARK},
    {IDM_MARK_CLICK, 0, MarkClicked},
    {IDM_MARK_MATCHING, ON_KEY, MarkMatching, 1},
    {IDM_UNMARK_MATCHING, ON_KEY, MarkMatching, 0},
    {IDM_INVERT_MARKS, ON_KEY, Invert},
    {IDM_MARK_WITH_LINES, ON_KEY, MarkListWithLines},
    {IDM_QUEUE_SUMMARY, ON_KEY, Queue, 0, false, 0, IDS_HINT_QUEUE},
    {IDM_SORT_MENU, ON_KEY, SortMenu},
    {IDM_SORT_ADDRESS, 0, Sort, uint32_t(SortBy::kAddress)},
    {IDM_SORT_TYPE, 0, Sort, uint32_t(SortBy::kType)},
    {IDM_SORT_DATE, 0, Sort, uint32_t(SortBy::kDate)},
    {IDM_SORT_SIZE, 0, Sort, uint32_t(SortBy::kSize)},
    {IDM_SORT_NAME, 0, Sort, uint32_t(SortBy::kName)},
    {IDM_FILE_FILTER, kMenuKey, Filter, 0, false, 0, IDS_HINT_FILTER},
    {IDM_ZONE_CHANGE, kMenuKey, Zone, 0, false, 0, IDS_HINT_ZONE},
    {IDM_RESCAN, kMenuKey, Rescan, 0, false, 0, IDS_HINT_RESCAN},
    {IDM_EXIT, kMenuKey, Exit, 0, false, 0, IDS_HINT_EXIT},
    {IDM_RESCAN_NO_MENU, 0, Rescan},
    {IDM_ABOUT, IN_MENU, About},
    {IDM_CONFIG, kMenuKey, Config},
    {IDM_NODELIST, kMenuKey, Nodelist},
    {IDM_HELP_INDEX, IN_MENU, Help, uint32_t(HelpCommand::kIndex)},
    {IDM_HELP_GENERAL, IN_MENU, Help, uint32_t(HelpCommand::kGeneral)},
    {IDM_HELP_CONTENTS, IN_MENU, Help, uint32_t(HelpCommand::kContents)},
    {IDM_HELP_USING, IN_MENU, Help, uint32_t(HelpCommand::kUsingHelp)},
    {IDM_HELP_KEYS, IN_MENU, Help, uint32_t(HelpCommand::kKeys)},
    {IDM_POLL, kMenuKey, Poll},
    {IDM_SEND, kMenuKey, Send},
    {IDM_REQUEST, kMenuKey, Request, 0},
    {IDM_UPDATE_REQUEST, kMenuKey, Request, 1},
    {IDM_CLEAN_NO_CONNECT, kMenuKey, Clean, CLEAN_NO_CONNECT},
    {IDM_CLEAN_TRUNC_ARCMAIL, kMenuKey, Clean, CLEAN_TRUNC_ARCMAIL},
    {IDM_CLEAN_OTHER, kMenuKey, Clean, CLEAN_OTHER},
    {IDM_CLEAN_MISSING, kMenuKey, Clean, CLEAN_MISSING},
    {IDM_CLEAN_EMPTY_FIAT, kMenuKey, Clean, CLEAN_EMPTY_FIAT},
    {IDM_CLEAN_UNUSED, 0, Clean, 0},
    {IDM_CLEAN_ALL, kMenuKey, Clean, CLEAN_ALL},
    {IDM_CLEAN_STALE_FLAGS, kMenuKey, Clean, CLEAN_STALE_FLAGS},
    {IDM_COMPILE_NODELIST, IN_MENU, Compile},
};

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it.
std::span<const CommandRow> CommandTable() { return kCommands; }

// Takes the first match. Ids must therefore be unique in the table, or the later row could never
// run.
const CommandRow* FindCommand(int id) {
  for (const CommandRow& row : kCommands)
    if (row.id == id) return &row;
  return nullptr;
}

std::vector<MenuItem> PopupMenuItems() {
  // The submenu entry opens the list, the items follow it and a kEnd entry closes it.
  // SortMenuItems builds the same shape.
  std::vector<MenuItem> items{{MenuItemKind::kSubmenu, IDM_ACTIONS, StringResource(IDS_POPUP_ACTIONS)}};
  for (const CommandRow& row : kCommands)
    if (row.places & IN_POPUP) items.push_back({MenuItemKind::kItem, row.id, StringResource(row.text)});
  items.push_back({MenuItemKind::kEnd, 0, ""});
  return items;
}

// The orders are listed here by hand. A new one needs an entry here, a case in SortCommand and a
// Sort row in kCommands, or its item would have no handler.
std::vector<MenuItem> SortMenuItems() {
  std::vector<MenuItem> items{{MenuItemKind::kSubmenu, IDM_SORT, StringResource(IDS_SORT_MENU)}};
  for (auto [id, text] : {std::pair{IDM_SORT_ADDRESS, IDS_SORT_ADDRESS},
                          std::pair{IDM_SORT_TYPE, IDS_SORT_TYPE},
                          std::pair{IDM_SORT_DATE, IDS_SORT_DATE},
                          std::pair{IDM_SORT_SIZE, IDS_SORT_SIZE},
                          std::pair{IDM_SORT_NAME, IDS_SORT_NAME}})
    items.push_back({MenuItemKind::kItem, id, StringResource(text)});
  items.push_back({MenuItemKind::kEnd, 0, ""});
  return items;
}

int SortCommand(SortBy by) {
  switch (by) {
    case SortBy::kType: return IDM_SORT_TYPE;
    case SortBy::kDate: return IDM_SORT_DATE;
    case SortBy::kSize: return IDM_SORT_SIZE;
    case SortBy::kName: return IDM_SORT_NAME;
    // Address leaves the switch for the final return, which also answers a value outside the enum.
    // Without a default label the compiler can warn about an order not handled here.
    case SortBy::kAddress: break;
  }
  return IDM_SORT_ADDRESS;
}

KeyHint HintOf(int stringId) {
  std::string parts[4];
  std::string_view text = StringResource(stringId);
  // Parts the string does not have stay empty: "F5\tRescan" gives "F5", "Rescan", "" and "".
  // Anything after a fourth tab is ignored.
  for (std::string& part : parts) {
    size_t tab = text.find('\t');
    // Without a tab, find gives npos and substr takes the whole rest; the next line then empties
    // text for the remaining rounds.
    part = std::string(text.substr(0, tab));
    text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
  }
  return KeyHint{parts[0], parts[1], parts[2], parts[3]};
}

std::vector<KeyHint> MainKeyHints() {
  std::vector<KeyHint> hints;
  // These three come from outside the table and go first; the rows add theirs behind them.
  for (int id : {IDS_HINT_HELP, IDS_HINT_MENU, IDS_HINT_ACTIONS}) hints.push_back(HintOf(id));
  for (const CommandRow& row : kCommands)
    if (row.hint != 0) hints.push_back(HintOf(row.hint));
  return hints;
}

Reaction RunCommand(Program& program, int command, OutboundEntry* entry) {
  const CommandRow* row = FindCommand(command);
  // Handlers of rows that need an entry can rely on it not being null, because such a command
  // stops here without one.
  if (row == nullptr || (row->needsRow && entry == nullptr)) return Reaction::None();
  // Other rows get null even if the caller passed an entry.
  return row->run(program, row->needsRow ? entry : nullptr, row->argument);
}

Reaction RunEntryCommand(Program& program, int command, OutboundEntry* entry) {
  const CommandRow* row = FindCommand(command);
  // In the table the rows that need an entry are exactly those with IN_POPUP, so this test keeps
  // other commands out. RunCommand then checks for a null entry.
  if (row == nullptr || !row->needsRow) return Reaction::None();
  return RunCommand(program, command, entry);
}

}  // namespace vnk
