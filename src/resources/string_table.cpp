#include "resources/string_table.h"

#include "resources/vnk_rc.h"

#ifndef VNK_VERSION
#error "VNK_VERSION comes from the build's project version"
#endif

namespace vnk {

namespace {

struct StringEntry {
  int id;
  const char* text;
};

const StringEntry kStrings[] = {
    {IDS_CLASS_NAME, "Vornak"},
    {IDS_WINDOW_TITLE, "Vornak " VNK_VERSION},
    {IDS_HELP_LIBRARY, "VNK.HLP"},
    {IDS_HELP_TITLE, "Vornak Help"},
    {IDS_VERSION, VNK_VERSION},
    {IDS_DEFAULT_TITLE, "YO! Vornak sez..."},
    {IDS_NO_HELP_TITLE, "VNK sez I can't help ya because..."},
    {IDS_HELP_ITEM_NOT_FOUND, "Help for dialog %d, item %d not found"},
    {IDS_HELP_DIALOG_NOT_FOUND, "Help for dialog %d not found"},
    {IDS_ZONE_CHANGE_TITLE, "VNK Zone Change"},
    {IDS_INIT_ERROR_TITLE, "Initialization Error"},
    {IDS_NO_TERMINAL, "Vornak needs a terminal to run in"},
    {IDS_LIST_TITLE, "Local Address: %u:%u/%u\nOutbound Zone: %u  Dir: %s"},
    {IDS_COLUMN_ADDRESS, "Address"},
    {IDS_COLUMN_TYPE, "Type"},
    {IDS_COLUMN_DATE, "Date"},
    {IDS_COLUMN_TIME, "Time"},
    {IDS_COLUMN_SIZE, "ObjSize"},
    {IDS_COLUMN_NAME, "File Name/Path"},
    {IDS_MISSING, "Missing"},
    {IDS_NOT_APPLICABLE, "N/A"},
    {IDS_TRIES, " (%d Tries)"},

    // The terminal program's own texts (3250..3299).
    {IDS_HINT_HELP, "F1\tHelp\tF1\tHelp"},
    {IDS_HINT_MENU, "F10\tMenu\tF10\tMenu"},
    {IDS_HINT_ACTIONS, "Enter\tActions\tEnter\tAct"},
    {IDS_HINT_SEARCH, "/\tSearch\t/\tFind"},
    {IDS_HINT_FILTER, "Alt+F\tFilter\tAlt+F\tFilt"},
    {IDS_HINT_ZONE, "Alt+Z\tZone\tAlt+Z\tZone"},
    {IDS_HINT_RESCAN, "Alt+L\tRescan\tAlt+L\tScan"},
    {IDS_HINT_EXIT, "Alt+X\tExit\tAlt+X\tExit"},
    {IDS_HELP_HINT_LINK, "Tab\tnext link\tTab\tlink"},
    {IDS_HELP_HINT_FOLLOW, "Enter\tfollow\tEnter\tgo"},
    {IDS_HELP_HINT_BACK, "Backspace\tback\tBksp\tback"},
    {IDS_HELP_HINT_CLOSE, "Esc\tclose\tEsc\tclose"},
    {IDS_USAGE, "Usage: vornak [--no-watch] [--help] [--version]"},
    {IDS_HELP_TEXT,
     "Shows and edits the outbound of a FidoNet mailer in the terminal.\n"
     "Settings are kept in VNK.INI in the directory it is started in.\n"
     "\n"
     "  --no-watch   do not follow changes of the outbound directory\n"
     "  --help       print this text and exit\n"
     "  --version    print the version and exit\n"
     "\n"
     "The keys, the files and the exit codes: man vornak."},
    {IDS_VERSION_TEXT, "vornak %s"},
    {IDS_UNKNOWN_OPTION, "vornak: unrecognised option '%s'"},
    {IDS_SAVE_FAILED_TITLE, "Settings Not Saved"},
};

}  // namespace

const char* LoadStringResource(int id) {
  for (const StringEntry& s : kStrings) {
    if (s.id == id) return s.text;
  }
  return nullptr;
}

const char* StringResource(int id) {
  const char* text = LoadStringResource(id);
  return text != nullptr ? text : "";
}

}  // namespace vnk
