#include "shell/commands.h"

#include <string>
#include <string_view>

#include "core/entry_types.h"
#include "operations/cleanup.h"
#include "program/networks.h"
#include "program/program.h"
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
  SendHelpCommand(p, HelpCommand(command));
  return Reaction::None();
}
Reaction Rescan(Program&, OutboundEntry*, uint32_t) { return Reaction::Rescan(); }
Reaction Filter(Program& p, OutboundEntry*, uint32_t) { return RunFilterDialog(p, kClientWindow); }
Reaction Zone(Program& p, OutboundEntry*, uint32_t) { return RunZoneDialog(p, kContainerWindow); }
Reaction ReAddress(Program& p, OutboundEntry* e, uint32_t) { return ReAddressEntry(p, e); }
Reaction Flavor(Program& p, OutboundEntry* e, uint32_t flavor) {
  return ChangeEntryFlavor(p, e, flavor);
}
Reaction Erase(Program& p, OutboundEntry* e, uint32_t) { return EraseEntry(p, e); }
Reaction UnOrphan(Program& p, OutboundEntry* e, uint32_t) { return UnOrphanEntry(p, e); }
Reaction Poll(Program& p, OutboundEntry*, uint32_t) { return RunPollDialog(p, kClientWindow); }
Reaction Send(Program& p, OutboundEntry*, uint32_t) { return SendFiles(p, kContainerWindow); }
Reaction Request(Program& p, OutboundEntry*, uint32_t update) {
  return RequestFiles(p, kContainerWindow, update != 0);
}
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
  RunNodeListDialog(p, NodelistOf(p, p.networks.current), kClientWindow);
  return Reaction::None();
}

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

std::span<const CommandRow> CommandTable() { return kCommands; }

const CommandRow* FindCommand(int id) {
  for (const CommandRow& row : kCommands)
    if (row.id == id) return &row;
  return nullptr;
}

std::vector<MenuItem> PopupMenuItems() {
  std::vector<MenuItem> items{{MenuItemKind::kSubmenu, IDM_ACTIONS, StringResource(IDS_POPUP_ACTIONS)}};
  for (const CommandRow& row : kCommands)
    if (row.places & IN_POPUP) items.push_back({MenuItemKind::kItem, row.id, StringResource(row.text)});
  items.push_back({MenuItemKind::kEnd, 0, ""});
  return items;
}

KeyHint HintOf(int stringId) {
  std::string parts[4];
  std::string_view text = StringResource(stringId);
  for (std::string& part : parts) {
    size_t tab = text.find('\t');
    part = std::string(text.substr(0, tab));
    text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
  }
  return KeyHint{parts[0], parts[1], parts[2], parts[3]};
}

std::vector<KeyHint> MainKeyHints() {
  std::vector<KeyHint> hints;
  for (int id : {IDS_HINT_HELP, IDS_HINT_MENU, IDS_HINT_ACTIONS}) hints.push_back(HintOf(id));
  for (const CommandRow& row : kCommands)
    if (row.hint != 0) hints.push_back(HintOf(row.hint));
  return hints;
}

Reaction RunCommand(Program& program, int command, OutboundEntry* entry) {
  const CommandRow* row = FindCommand(command);
  if (row == nullptr || (row->needsRow && entry == nullptr)) return Reaction::None();
  return row->run(program, row->needsRow ? entry : nullptr, row->argument);
}

Reaction RunEntryCommand(Program& program, int command, OutboundEntry* entry) {
  const CommandRow* row = FindCommand(command);
  if (row == nullptr || !row->needsRow) return Reaction::None();
  return RunCommand(program, command, entry);
}

}  // namespace vnk
