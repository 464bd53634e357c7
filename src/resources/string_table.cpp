/*
 * Keeps the program's texts in one compile-time table, looks them up by numeric id and fills those
 * that are patterns. A lookup walks the table from the top and hands back a pointer to a literal,
 * so no text is loaded, copied or freed at run time. The two lookups differ only in how they
 * answer an unknown id: one reports it as null, the other builds on the first and substitutes a
 * literal. The filler is independent of the table: it takes a pattern and ready-made text parts
 * and returns a new string. Nothing here changes after compilation, so there is no set-up call and
 * no order in which the functions must be called.
 */
#include "resources/string_table.h"

#include <cstddef>

#include "resources/vnk_rc.h"

#ifndef VNK_VERSION
#error "VNK_VERSION comes from the build's project version"
#endif

namespace vnk {

namespace {

// Pairs one id with one text. It must stay a plain aggregate of constant-friendly members: the
// table is constexpr and built from brace lists, and the uniqueness check reads it during
// compilation. The members are initialised by position, id first and text second, so swapping them
// or putting a new member in front would break every row of the table.
struct StringEntry {
  // The key that a lookup compares for equality. It has to differ from the id of every other row,
  // which the build enforces, but it need not follow on from its neighbours: the section notes in
  // the table show ranges out of ascending order, with 3900..3999 standing before 3550..3599 and
  // 3700..3799.
  int id;
  // Points to a string literal, which lives as long as the program and must not be written to or
  // freed. Each row gives a real literal, never null, and LoadStringResource depends on that: a
  // null text in a row could not be told from an unknown id. Patterns are stored raw, with their
  // conversions still in them, so whoever fetches one has to fill it before showing it.
  const char* text;
};

// Three kinds of placeholder occur here: printf conversions such as %d, %zu or %-12s, plain %s,
// and numbered ones such as %1. Changing the kind, number or order of placeholders in a text means
// changing the code that fills it too. Adjacent literals are joined with nothing between them, so
// a text split over source lines carries its own spaces and \n. This joining also puts the version
// into the window title, and so VNK_VERSION must expand to a quoted literal. Hint texts hold four
// tab-separated fields, a key and label followed by the key with a label for less room.
constexpr StringEntry kStrings[] = {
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
    {IDS_NOT_A_FILE, "Not a file"},
    {IDS_LINE_CUT, "Line cut"},
    {IDS_UNREADABLE, "Unreadable"},
    {IDS_LINK, "Link"},
    {IDS_DEAD_LINK, "Dead link"},
    {IDS_LINK_TARGET, " -> %s"},
    {IDS_STALE_NOTE, "stale: %s"},
    {IDS_STALE_PROCESS_GONE, "process %s gone"},
    {IDS_AGE_MINUTES, "%s min"},
    {IDS_AGE_HOURS, "%s h"},
    {IDS_AGE_DAYS, "%s d"},
    {IDS_STALE_FLAG_TITLE, "Stale Busy Flag"},
    {IDS_STALE_FLAG_LINE, "%s (%s)"},
    {IDS_SCAN_PROGRESS, "Reading the outbound: %zu files"},
    {IDS_SCAN_PROGRESS_LISTS, "Reading lists and counters: %zu of %zu entries"},
    {IDS_PROFILE_UNUSABLE,
     "VNK.INI cannot be read (%s). Its settings are not used, and it is not written over: "
     "mend or remove it, then start Vornak again."},
    {IDS_MISSING, "Missing"},
    {IDS_NOT_APPLICABLE, "N/A"},
    {IDS_TRIES, " (%d Tries)"},
    {IDS_CONNECT_TRIES, " (%u good, %u bad)"},
    {IDS_HELD_UNTIL, " (held until %s %s)"},
    // The outbound actions' box titles.
    {IDS_FLAVOR_ERROR_TITLE, "Flavor Change Error"},
    {IDS_MERGE_ERROR_TITLE, "Merge File Error"},
    {IDS_INTERNAL_ERROR_TITLE, "VNK Internal Error"},
    {IDS_READDRESS_WARNING_TITLE, "ReAddress Warning"},
    {IDS_READDRESS_ERROR_TITLE, "ReAddress Error"},
    {IDS_ERASE_ERROR_TITLE, "Erase File Error"},
    // File send, file request, update request.
    {IDS_SEND_FILES_TITLE, "VNK Send Files"},
    {IDS_REQUEST_FILES_TITLE, "VNK Request Files"},
    {IDS_UPDATE_REQUEST_TITLE, "VNK - Update Files Request"},
    {IDS_FILE_CHOOSER_TITLE, "VNK Multiple File Selection"},
    {IDS_FILE_CHOOSER_OK, "OK"},
    {IDS_DELETE_NODES_TITLE, "DELETE SELECTED NODES"},
    {IDS_DELETE_FILES_TITLE, "DELETE SELECTED FILES"},
    {IDS_NODE_BOX_TITLE, "%s - %s"},
    {IDS_FILE_ITEM_PASSWORD, "%s,Pswd=%s"},
    {IDS_NL_PROBLEM_TITLE, "VNK sez..., Nodelist Problem"},
    {IDS_NL_OPEN_INDEX, "Open of the nodelist index failed"},
    {IDS_NL_OPEN_SYSOP_INDEX, "Open of the SysOp index failed"},
    {IDS_NL_NET_NOT_FOUND, "Desired Zone:Net not found"},
    {IDS_NL_SYSOP_NOT_FOUND, "SysOp not found"},
    {IDS_NL_OPEN_DAT, "Open of the Nodelist .DAT failed"},
    {IDS_NL_DAT_SEEK, ".DAT seek failed"},
    {IDS_NL_DAT_READ, "Error reading .DAT"},
    {IDS_NL_INDEX_DAMAGED, "The nodelist index %1 is damaged (index engine error %2 at site %3)"},
    {IDS_NL_INDEX_BUSY, "The nodelist index %1 is being changed by another program; try again when it is done"},
    {IDS_NL_NO_ENGINE, "The nodelist index engine could not start (error %1 at site %2)"},
    {IDS_NL_FOREIGN_FILE,
     "The nodelist directory holds %1, which is no file of this program (a link, a directory "
     "or another program's file); it is left as it is, and the nodelist is not used until it "
     "is removed"},
    {IDS_NL_INSTALL_UNFINISHED,
     "A compiled nodelist that was being put in place could be neither finished nor undone; "
     "the nodelist is not used until that is done (the next look tries again)"},
    {IDS_NL_INDEX_MISMATCH,
     "The nodelist index %1 is damaged: an entry leads to the record of another node"},
    {IDS_COMPILE_INSTALL_BUSY,
     "another program is putting a nodelist in place in %s; try again when it is done"},
    // Nodelist updates and the editor.
    {IDS_NLU_NODE_REQUIRED, "A node number is required"},
    {IDS_NLU_SYSOP_REQUIRED, "Name of SysOp is required"},
    {IDS_NLU_PHONE_REQUIRED, "The system phone number is required"},
    {IDS_NLU_BAUD_REQUIRED, "Modem baud rate >=300 is required"},
    {IDS_NLU_BAUD_MULTIPLE, "Modem baud rate must be a multiple of 300 "},
    {IDS_NLU_DAT_OPEN, "Unable to open .DAT file for update"},
    {IDS_NLU_DAT_SEEK, "Seek to end of .DAT file failed"},
    {IDS_NLU_DAT_WRITE, "Error writing to .DAT file"},
    {IDS_NLU_NO_ENGINE, "BTree I/O failed to initialize"},
    {IDS_NLU_OPEN_SYSOP, "Open of SysOp Index failed"},
    {IDS_NLU_OPEN_ADDRESS, "Open of Nodelist Index failed"},
    {IDS_NLU_NODE_EXISTS, "Node number already exists"},
    {IDS_NLU_DUPLICATE, "Sysop index entry exists.  Add a duplicate?"},
    {IDS_NLU_SYSOP_INSERT, "Error inserting into the SysOp Index"},
    {IDS_NLU_ADDRESS_INSERT, "Error inserting into nodelist index"},
    {IDS_NLU_SYSOP_WRITE, "Error writing to the SysOp Index"},
    {IDS_NLU_ADDRESS_WRITE, "Error writing to the Nodelist Index"},
    {IDS_NLU_SYSOP_DELETE, "Error deleting from the SysOp Index"},
    {IDS_NLU_ADDRESS_DELETE, "Error deleting from the Nodelist Index"},
    {IDS_NLU_NOT_LISTED, "The node is no longer in the nodelist as it was listed; list it again"},
    {IDS_NLU_FOREIGN_RECORD,
     "This node was written by other software in a form the editor cannot store unchanged: "
     "it is shown read-only"},
    {IDS_NLU_JOURNAL, "The nodelist journal %1 could not be written; nothing was changed"},
    {IDS_NLU_RECOVERY,
     "A nodelist change that did not finish could not be undone; the nodelist is not changed "
     "until it is"},
    {IDS_NLU_UNDO_PENDING,
     "The nodelist could not be put back as it was yet; that is done when it is next opened"},
    {IDS_NLU_INDEX_UNSOUND, "The nodelist index %1 fails its structure check (%2); nothing was changed"},
    {IDS_NLU_REORDER, "The nodelist index %1 could not be put in order; nothing was changed"},
    {IDS_NLU_INDEX_READ, "Error reading the nodelist index %1"},
    {IDS_NLU_DAT_BUSY, "NODEX.DAT is being changed by another program; try again when it is done"},
    {IDS_NLU_DAT_TOO_LARGE, "NODEX.DAT has no room for another record"},
    {IDS_NLU_CURSORS_OPEN, "The nodelist is being read; try again when that is done"},
    {IDS_NLE_DELETE_TITLE, "Delete current node..."},

    // ---- The nodelist compiler: its dialog, its command and the compile.
    // The conversions of each text are fixed (compile_text.h fills them).
    {IDS_COMPILE_TITLE, "VNK Compile Nodelist"},
    {IDS_COMPILE_USAGE,
     "usage: vornak compile-nodelist [--diff NODEDIFF]... [--points POINTLIST]\n"
     "                               [--out DIR | --network NAME] [--ignore-crc] NODELIST\n"
     "Compiles the text nodelist NODELIST (or a ZIP archive holding it), after applying\n"
     "each NODEDIFF in order, into NODEX.DAT, NODEX.NDX and SYSOP.NDX in DIR (by default\n"
     "the nodelist directory set in VNK.INI).  Down nodes are left out.\n"
     "  --diff NODEDIFF      apply this nodediff first (may be given more than once);\n"
     "                       the new list is written next to the old one\n"
     "  --points POINTLIST   add the points of this pointlist (Boss format)\n"
     "  --out DIR            write the nodelist files into DIR\n"
     "  --network NAME       write them into the nodelist directory of network NAME\n"
     "  --ignore-crc         compile even when the list's CRC does not match\n"
     "  --help               show this text\n"
     "Exit status: 0 compiled, 1 the compile failed (the old nodelist is kept),\n"
     "2 the command line is wrong.\n"},
    {IDS_COMPILE_FAILED, "vornak %s: %s"},
    {IDS_COMPILE_NEEDS_VALUE, "%s needs a value (see --help)"},
    {IDS_COMPILE_GIVEN_TWICE, "%s given twice"},
    {IDS_COMPILE_UNKNOWN_OPTION, "unknown option %s (see --help)"},
    {IDS_COMPILE_TWO_NODELISTS, "more than one nodelist given (see --help)"},
    {IDS_COMPILE_NO_NODELIST, "no nodelist given (see --help)"},
    {IDS_COMPILE_NO_DIRECTORY, "no nodelist directory: give --out DIR or set one in VNK.INI"},
    {IDS_COMPILE_WROTE, "Wrote %s"},
    {IDS_COMPILE_MORE_ISSUES, "... and %zu more"},
    {IDS_COMPILE_SUMMARY,
     "Compiled %s into %s: %zu nodes, %zu points, %zu down, %zu skipped; %s; %.2f s"},
    {IDS_COMPILE_PROGRESS, "Compiling"},
    {IDS_COMPILE_ISSUES, "Findings in the input: %zu; the first: %s"},
    {IDS_CRC_MATCHES, "CRC %u matches"},
    {IDS_CRC_MATCHES_CRLF, "CRC %u matches (read with CR LF line ends)"},
    {IDS_CRC_MISMATCH, "CRC %u does not match the list (computed %u)"},
    {IDS_CRC_NONE, "no CRC in the first line"},
    {IDS_COMPILE_NO_OUT_DIR, "the nodelist directory %s does not exist"},
    {IDS_COMPILE_DIFF_CRC, "%s: the list it makes fails its check: %s"},
    {IDS_COMPILE_DIFF_SAME_NAME, "%s: the new list would take the old list's name %s"},
    {IDS_COMPILE_CANNOT_WRITE, "cannot write %s"},
    {IDS_COMPILE_NO_NODES, "%s: no node entries"},
    {IDS_COMPILE_DAT_TOO_BIG, "NODEX.DAT would grow beyond 2 GiB"},
    {IDS_COMPILE_ADDRESS_INDEX, "the address index cannot be built"},
    {IDS_COMPILE_SYSOP_INDEX, "the sysop index cannot be built"},
    {IDS_COMPILE_CANNOT_RESTORE,
     "the old nodelist files cannot be put back from their hidden copies in %s"},
    {IDS_COMPILE_CANNOT_MOVE, "cannot move %s aside"},
    {IDS_COMPILE_CANNOT_RENAME, "cannot rename %s to %s"},
    {IDS_COMPILE_OLD_KEPT, "%s; the old nodelist is kept"},
    {IDS_COMPILE_CANNOT_READ, "cannot read %s"},
    {IDS_ZIP_UNREADABLE, "the ZIP archive cannot be read"},
    {IDS_ZIP_DAMAGED, "the ZIP archive is damaged"},
    {IDS_ZIP_EMPTY, "the ZIP archive holds no file"},
    {IDS_ZIP_CANNOT_UNPACK, "cannot unpack %s from the ZIP archive"},
    {IDS_ZIP_TOO_LARGE, "%s in the ZIP archive is larger than %zu MiB"},
    // ---- (end of the nodelist compiler's texts)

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
    {IDS_USAGE, "Usage: vornak [--no-watch] [--import-binkd FILE] [--help] [--version]"},
    {IDS_HELP_TEXT,
     "Shows and edits the outbound of a FidoNet mailer in the terminal.\n"
     "Settings are kept in VNK.INI in the directory it is started in.\n"
     "\n"
     "  --no-watch   do not follow changes of the outbound directory\n"
     "  --import-binkd FILE\n"
     "               read the networks (domains and addresses) of binkd's\n"
     "               configuration FILE into VNK.INI and exit\n"
     "  --help       print this text and exit\n"
     "  --version    print the version and exit\n"
     "\n"
     "  vornak compile-nodelist [OPTION]... NODELIST\n"
     "               compile a text nodelist without a terminal\n"
     "               (vornak compile-nodelist --help lists its options)\n"
     "\n"
     "The outbound and the nodelist from scripts and cron, without a terminal:\n"
     "  vornak list       the outbound, as text, TSV or JSON; a summary per node\n"
     "  vornak poll       write polls\n"
     "  vornak send       queue files\n"
     "  vornak request    request files\n"
     "  vornak flavor     change flavors\n"
     "  vornak readdress  give files to another node\n"
     "  vornak erase      erase files or lines of lists\n"
     "  vornak unorphan   queue orphans\n"
     "  vornak clean      remove counters, empty bundles, strays, missing lines\n"
     "  vornak nodelist   find nodes, sysops, nets; check the indexes\n"
     "(vornak COMMAND --help lists each one's options)\n"
     "\n"
     "The keys, the files and the exit codes: man vornak."},
    {IDS_VERSION_TEXT, "vornak %s"},
    {IDS_UNKNOWN_OPTION, "vornak: unrecognised option '%s'"},
    {IDS_SAVE_FAILED_TITLE, "Settings Not Saved"},

    // The main window and the dialogs on the screen (3450..3499).
    {IDS_OUTBOUND_NO_FILES, "The outbound holds no files."},
    {IDS_LIST_ALL_HIDDEN, "The file filter (Alt+F) hides every file of the outbound."},

    // Re-addressing and the changes made whole after a crash (3500..3549).
    {IDS_UNFINISHED_TITLE, "Unfinished Change"},

    // Networks (3900..3999).
    {IDS_LIST_TITLE_NETWORK, "Local Address: %s\nOutbound Zone: %s %u  Dir: %s"},
    {IDS_WINDOW_TITLE_NETWORK, "%s - %s %u"},
    {IDS_NETWORK_ADD_TITLE, "VNK Add Network"},
    {IDS_NETWORK_CHANGE_TITLE, "VNK Change Network"},
    {IDS_NETWORK_REMOVE_TITLE, "Remove Network"},
    {IDS_NETWORKS_TITLE, "VNK Networks"},
    {IDS_NETWORK_ROW, "%-12s %-24s %s"},
    {IDS_NETWORK_UNNAMED, "(no name)"},
    {IDS_ZONE_ROW, "%-18s %s"},
    {IDS_BINKD_NETWORK, "%s: %s; outbound %s, zone %u"},
    {IDS_BINKD_ALIASES, "  also named %s"},
    {IDS_BINKD_NONE_TAKEN, "Not taken:"},
    {IDS_BINKD_TITLE, "Read from binkd.cfg"},
    {IDS_BINKD_DEFAULT_FILE, "/etc/binkd/binkd.cfg"},
    {IDS_IMPORT_FAILED, "vornak --import-binkd: %s"},
    {IDS_IMPORT_WROTE, "Wrote %zu networks into %s"},
    {IDS_IMPORT_NEEDS_FILE, "--import-binkd needs the configuration file binkd reads"},
    {IDS_IMPORT_NOTHING, "%s names no network with an address"},
    {IDS_NETWORKS_UNREADABLE,
     "the networks in %s cannot be read (%s); mend their line VNK_NETWORKS or remove it"},
    {IDS_EDITOR_TITLE_NETWORK, "Vornak Nodelist Editor - %s"},
    {IDS_NO_NETWORK_NAMED, "no network is named %s (the networks: %s)"},
    {IDS_COMPILE_NETWORK_NO_NODELIST, "network %s has no nodelist directory"},
    {IDS_CHOICE_TEXT, "Zone %u of %s is in more than one network:"},
    {IDS_NETWORK_CHOICE_TITLE, "VNK Which Network"},
    {IDS_NOT_TAKEN_LINE, "%s:%s: %s: %s"},
    {IDS_READ_LINE, "Read %s"},
    {IDS_CHOICE_ROW, "%s (%s)"},
    {IDS_IMPORT_CANNOT_READ, "cannot read %s: %s"},
    {IDS_COMPILE_OUT_OR_NETWORK, "give --out DIR or --network NAME, not both (see --help)"},
    {IDS_WHY_NO_NAME, "it has no name"},
    {IDS_WHY_BAD_NAME, "\"%s\" is no network name (letters, digits and \"._-\")"},
    {IDS_WHY_NO_ADDRESS, "it has no own address"},
    {IDS_WHY_ADDRESS_ZONE, "an own address needs its zone"},
    {IDS_WHY_OUTBOUND_PATH, "its main outbound is not an absolute path"},
    {IDS_WHY_OUTBOUND_DOT,
     "its main outbound's name holds a \".\": the zone outbounds are named from it"},
    {IDS_WHY_NODELIST_PATH, "its nodelist directory is not an absolute path"},
    {IDS_WHY_SHOWN, "the outbound shown is none of its zones"},
    {IDS_WHY_NAME_TWICE, "the name %s twice"},
    {IDS_WHY_NAME_TAKEN, "the name %s is another network's"},
    {IDS_WHY_OUTBOUND_TAKEN, "its main outbound is another network's"},
    {IDS_WHY_NOT_OWN_ADDRESS, "%s is not an own address with its zone (zone:net/node.point)"},
    {IDS_WHY_ZONE, "the default zone is not a number of 1 to 65535"},
    {IDS_WHY_LAYOUT, "not a list of networks of this version"},
    {IDS_WHY_NOT_UNDERSTOOD, "not understood"},
    {IDS_WHY_NO_NETWORK_LINE, "belongs to no network"},
    {IDS_WHY_ADDRESS_TWICE, "an address given twice"},
    {IDS_WHY_CURRENT, "names no network"},
    {IDS_WHY_EMPTY, "it holds no network"},
    {IDS_WHY_NOT_HEX, "its value is not hex bytes"},
    {IDS_WHY_LINE, "line %s: %s: \"%s\""},
    {IDS_WHY_OF_NETWORK, "network %s: %s"},
    {IDS_WHY_OF_FIRST, "the first network: %s"},
    {IDS_BINKD_WHY_DOMAIN_ARGS, "a domain line has a name, a main outbound and a default zone"},
    {IDS_BINKD_WHY_NAME, "not a domain name of letters, digits and \"._-\""},
    {IDS_BINKD_WHY_TWICE, "the domain is defined twice"},
    {IDS_BINKD_WHY_ALIAS_ARGS, "an alias names one domain"},
    {IDS_BINKD_WHY_ALIAS_UNDEFINED, "an alias of a domain not defined before it"},
    {IDS_BINKD_WHY_DOS_PATH, "the main outbound is no path of this system"},
    {IDS_BINKD_WHY_EXTENSION, "the main outbound's name has an extension"},
    {IDS_BINKD_WHY_ZONE, "the default zone is not a number of 1 to 65535"},
    {IDS_BINKD_WHY_BEFORE_DOMAIN, "an address before any domain line"},
    {IDS_BINKD_WHY_ADDRESS, "not an address with its zone"},
    {IDS_BINKD_WHY_UNDEFINED, "an address of a domain not defined"},
    {IDS_BINKD_WHY_NO_FILE, "an include names no file"},
    {IDS_BINKD_WHY_DEPTH, "includes nested deeper than binkd reads them"},
    {IDS_BINKD_WHY_LOOP, "the include loops back to a file it is read from"},
    {IDS_BINKD_WHY_UNREADABLE, "the file cannot be read: %s"},
    {IDS_BINKD_WHY_NO_ADDRESS, "no address of this domain: the network is left out"},
    {IDS_BINKD_WHY_PERCENT, "a %NAME% not closed"},

    // A file operation that failed, after the message that tells of it.
    {IDS_FILE_FAILURE, "%s: %s"},
    {IDS_RENAME_FAILURE, "%s -> %s: %s"},
    // The pop-up menu on a row of the list.
    {IDS_POPUP_ACTIONS, "Actions"},
    {IDS_POPUP_READDRESS, "Re-Address"},
    {IDS_POPUP_CRASH, "Crash"},
    {IDS_POPUP_DIRECT, "Direct"},
    {IDS_POPUP_HOLD, "Hold"},
    {IDS_POPUP_LEAVE, "Leave"},
    {IDS_POPUP_NORMAL, "Normal"},
    {IDS_POPUP_ERASE, "Erase"},
    {IDS_POPUP_UNORPHAN, "Un-orphan"},
    // Sending, requesting, flavors and what erase and clean-ups do (3550..3599).
    {IDS_POPUP_IMMEDIATE, "Immediate"},
    {IDS_DELETES_FILE, "This deletes %s."},
    {IDS_DELETES_LIST, "This deletes %s; the files it names stay."},
    {IDS_REMOVES_LINE_FROM, "This removes the line %s from %s; the file it names stays."},
    {IDS_REMOVES_REQUEST_LINE, "This removes the line %s from %s."},
    {IDS_DELETES_FILES, "This deletes %s files: %s."},
    {IDS_REMOVES_LINE, "This removes the line %s from its attach list."},
    {IDS_REMOVES_LINES, "This removes %s lines from their attach lists: %s."},
    {IDS_NAMES_AND_MORE, "%s and %s more"},
    {IDS_FILES_REMOVED, "Files removed: "},
    {IDS_LINES_REMOVED, "Lines removed: "},
    {IDS_NODES_BUSY, "Nodes skipped as busy: "},
    {IDS_NOT_REMOVED, "Not removed (told of above): "},
    {IDS_MARKED_FILES, "For %s nodes: %s"},
    {IDS_CLEANUP_TITLE, "VNK Cleanup"},
    {IDS_KEPT_CHANGED, "Kept, changed since the scan: "},

    // The command line's subcommands (3700..3799).
    {IDS_CLI_LINE, "vornak %s: %s"},
    {IDS_CLI_TRY_HELP, "Try 'vornak %s --help'."},
    {IDS_CLI_DONE, "done"},
    {IDS_CLI_WOULD, "would"},
    {IDS_CLI_BUSY, "busy"},
    {IDS_CLI_FAILED, "failed"},
    {IDS_CLI_SKIPPED, "skipped"},
    {IDS_CLI_UNKNOWN_OPTION, "unknown option %s"},
    {IDS_CLI_GIVEN_TWICE, "%s is given twice"},
    {IDS_CLI_TAKES_NO_VALUE, "%s takes no value"},
    {IDS_CLI_NEEDS_VALUE, "%s needs a value"},
    {IDS_CLI_EXCLUSIVE, "%s and %s cannot be given together"},
    {IDS_CLI_EXTRA_WORD, "unexpected argument %s"},
    {IDS_CLI_BAD_ADDRESS, "not an address: %s (zone:net/node.point)"},
    {IDS_CLI_BAD_ZONE, "not a zone: %s"},
    {IDS_CLI_BAD_FLAVOR, "not a flavor: %s (normal, crash, direct, hold, leave, immediate)"},
    {IDS_CLI_BAD_DURATION,
     "not a duration: %s (seconds, or numbers with s, m, h, d or w: 90m, 1d12h)"},
    {IDS_CLI_BAD_KIND, "unknown kind %s (kinds: %s)"},
    {IDS_CLI_BAD_CLASS, "unknown clean-up %s (%s)"},
    {IDS_CLI_NO_CLASS, "no clean-up given (%s)"},
    {IDS_CLI_NO_ADDRESS, "no address given"},
    {IDS_CLI_NO_FILE, "no file given"},
    {IDS_CLI_NO_ENTRY, "no file of the outbound given"},
    {IDS_CLI_NO_FLAVOR, "no flavor given (--to)"},
    {IDS_CLI_NO_NAME, "no name given"},
    {IDS_CLI_BAD_NET, "not a net: %s (zone:net)"},
    {IDS_CLI_NO_NODELIST_COMMAND, "no nodelist command given (find, sysop, net, check)"},
    {IDS_CLI_UNKNOWN_COMMAND, "unknown nodelist command %s (find, sysop, net, check)"},
    {IDS_CLI_NOT_WITHOUT_YES, "%s -- answered No: --yes answers Yes"},
    {IDS_CLI_MERGED_INTO, "%s (merged)"},
    {IDS_CLI_NOTE_TRIES, "(%d Tries)"},
    {IDS_CLI_NOTE_CONNECTS, "(%u good, %u bad)"},
    {IDS_CLI_NOTE_HELD, "(held until %s)"},
    {IDS_CLI_TSV_ROWS, "zone\taddress\ttype\tflavor\ttime\tsize\tstate\tfile\tline\tnote\tnetwork"},
    {IDS_CLI_TSV_SUMMARY,
     "zone\taddress\tfiles\tbytes\toldest\tage\tflavors\tbusy\ttries\tconnects\tnetwork"},
    {IDS_CLI_SUMMARY_FILES, "files %s"},
    {IDS_CLI_SUMMARY_BYTES, "bytes %s"},
    {IDS_CLI_SUMMARY_OLDEST, "oldest %s"},
    {IDS_CLI_SUMMARY_BUSY, "busy"},
    {IDS_CLI_SUMMARY_TRIES, "tries %s"},
    {IDS_CLI_SUMMARY_CONNECTS, "connects %s"},
    {IDS_CLI_RECORD_HUB, "hub %s"},
    {IDS_CLI_INDEX_SOUND, "%s: sound: %s entries, %s leaves, %s index blocks, %s levels"},
    {IDS_CLI_INDEX_BUSY, "another program holds it locked while it changes it"},
    {IDS_CLI_AMBIGUOUS_ZONE,
     "%s: zone %s is in more than one network (%s): give the address with @NETWORK or "
     "--network NAME"},
    {IDS_CLI_NOT_OF_NETWORK, "%s is not an address of network %s (--network)"},
    {IDS_CLI_USAGE_LIST,
     "usage: vornak list [--zone Z] [--filter KINDS] [--node ADDR] [--json | --tsv] [--summary]\n"
     "Lists the outbound of every zone of every network (or of zone Z): one line per file\n"
     "and per line of an attach list or file request, with its address, type, flavor,\n"
     "time, size, state and file, as the screen lists them; --summary gives one line per\n"
     "node instead: the files waiting for it, their bytes by flavor, the oldest one's age,\n"
     "its tries.\n"
     "  --zone Z             only the outbound of zone Z\n"
     "  --filter KINDS       only these kinds, separated by commas: busy, call-busy, held,\n"
     "                       attach-list, attached-file, bundle, tick, packet, request,\n"
     "                       requested-file, no-connect, tries, bad-zone, other\n"
     "  --node ADDR          only the files of this node (or point)\n"
     "  --json               one JSON object per line (the fields: man vornak)\n"
     "  --tsv                tab-separated values under a line of field names\n"
     "  --summary            one line per node and point\n"
     "  --network NAME       only network NAME's outbounds (a name or an alias; without\n"
     "                       it every network's, each row naming its network)\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 listed, 1 no configuration or no outbound, 2 a wrong command line.\n"},
    {IDS_CLI_USAGE_POLL,
     "usage: vornak poll ADDR... [--flavor F] [--unlisted] [--dry-run]\n"
     "Writes a poll (an empty packet) for each node, so that the mailer calls it.\n"
     "  --flavor F           normal (the default), crash, direct, hold, leave, immediate\n"
     "  --unlisted           take an address the nodelist does not list\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       every address in network NAME (a name or an alias); without\n"
     "                       it an address's @NETWORK, else its zone, picks its network\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_SEND,
     "usage: vornak send ADDR... --file PATH... [--flavor F] [--kill | --truncate]\n"
     "Queues files for each node: a line in its attach list of the flavor.  Every word\n"
     "after --file up to the next option is a file; \"^PATH\" kills the file once sent,\n"
     "\"#PATH\" truncates it; a wildcard in the name queues the files it matches.\n"
     "  --file PATH...       the files to send\n"
     "  --flavor F           normal (the default), crash, direct, hold, leave, immediate\n"
     "  --kill               kill every file once sent (\"^\")\n"
     "  --truncate           truncate every file once sent (\"#\")\n"
     "  --yes                queue a file killed or truncated once sent for several nodes\n"
     "  --unlisted           take an address the nodelist does not list\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       every address in network NAME (a name or an alias); without\n"
     "                       it an address's @NETWORK, else its zone, picks its network\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_REQUEST,
     "usage: vornak request ADDR... NAME[!PASSWORD]... [--update] [--flavor F]\n"
     "Requests files from each node: a line per name in its file request (with a poll\n"
     "when the request is new).  The addresses come first, then the names.\n"
     "  --update             each NAME is a local file: ask for a newer copy of it\n"
     "                       (\"<NAME\": an older one)\n"
     "  --flavor F           the poll's flavor: normal (the default), crash, direct, hold,\n"
     "                       leave, immediate\n"
     "  --unlisted           take an address the nodelist does not list\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       every address in network NAME (a name or an alias); without\n"
     "                       it an address's @NETWORK, else its zone, picks its network\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_FLAVOR,
     "usage: vornak flavor --to F ENTRY... [--zone Z] [--yes]\n"
     "Gives packets and attach lists another flavor.  An ENTRY is a file as list shows it\n"
     "(outbound/00FA0008.out), its name alone, or a path to it.\n"
     "  --to F               normal, crash, direct, hold, leave, immediate\n"
     "  --zone Z             look for the entries in zone Z's outbound only\n"
     "  --yes                merge into a file of the new flavor that exists\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       look for the entries in network NAME's outbounds only\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_READDRESS,
     "usage: vornak readdress --to ADDR ENTRY... [--zone Z] [--unlisted] [--yes]\n"
     "Gives packets, attach lists, file requests and bundles to another node (into its\n"
     "zone's outbound; a packet's header names the new node).\n"
     "  --to ADDR            the new node\n"
     "  --zone Z             look for the entries in zone Z's outbound only\n"
     "  --unlisted           take an address the nodelist does not list\n"
     "  --yes                merge into a file of the new name that exists; re-address a\n"
     "                       bundle although its attach list names the old name\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       look for the entries in network NAME's outbounds only\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_ERASE,
     "usage: vornak erase ENTRY... [--line LINE]... [--zone Z]\n"
     "Erases files of the outbound (an attach list's files stay), or with --line the\n"
     "lines of attach lists and file requests.\n"
     "  --line LINE          erase this line of each ENTRY (as list shows it, or the\n"
     "                       path it names); may be given more than once\n"
     "  --zone Z             look for the entries in zone Z's outbound only\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       look for the entries in network NAME's outbounds only\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_UNORPHAN,
     "usage: vornak unorphan [--flavor F] ENTRY... [--zone Z]\n"
     "Gives orphans a reason to be sent: a bundle no attach list names gets a line in\n"
     "its node's list, a file request without mail a poll.\n"
     "  --flavor F           normal (the default), crash, direct, hold, leave, immediate\n"
     "  --zone Z             look for the entries in zone Z's outbound only\n"
     "  --dry-run            change nothing: say what would be done\n"
     "  --network NAME       look for the entries in network NAME's outbounds only\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_CLEAN,
     "usage: vornak clean CLASS... [--older-than DURATION] [--zone Z] [--dry-run]\n"
     "Removes debris from the outbound of every zone of every network (or of zone Z).\n"
     "Classes:\n"
     "  counters             no-connect counters\n"
     "  bundles              ArcMail bundles of 0 bytes\n"
     "  other                files that are no mail\n"
     "  missing              attach-list lines whose file is gone\n"
     "  empty-lists          attach lists that name no file\n"
     "  stale-flags          busy flags that are stale: their process is gone, or they\n"
     "                       are older than the configuration allows; no other flag\n"
     "  all                  all of these\n"
     "  --older-than DURATION  only files older than this (90m, 12h, 1d, 2w, 1d12h;\n"
     "                       a line is as old as its list)\n"
     "  --zone Z             only the outbound of zone Z\n"
     "  --dry-run            change nothing: say what would be removed\n"
     "  --network NAME       only network NAME's outbounds (without it every network's)\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 done, 1 something failed or was refused, 2 a wrong command line,\n"
     "3 some nodes were busy (nothing changed for them; try again later).\n"},
    {IDS_CLI_USAGE_NODELIST,
     "usage: vornak nodelist find ADDR... | sysop NAME | net Z:N | check  [--json]\n"
     "The nodelist of the configuration, as the nodelist editor shows it:\n"
     "  find ADDR...         the record of each node (and its points)\n"
     "  sysop NAME           the records of a sysop (a last name, or 'First Last')\n"
     "  net Z:N              every record of a net\n"
     "  check                check the structure of NODEX.NDX and SYSOP.NDX\n"
     "  --json               one JSON object per line (the fields: man vornak)\n"
     "  --network NAME       the nodelist of network NAME (without it an address's own\n"
     "                       network's, and every network's for sysop and check)\n"
     "  --config FILE        the configuration (default VNK.INI in the working directory)\n"
     "  --help               show this text\n"
     "Exit status: 0 found (check: both sound), 1 not found, damaged or unreadable,\n"
     "2 a wrong command line.\n"},

    // Many rows at once: marks, sorting, the queue summary, the status line.
    {IDS_MARK_TITLE, "VNK Mark Rows"},
    {IDS_UNMARK_TITLE, "VNK Unmark Rows"},
    {IDS_QUEUE_COLUMN_ADDRESS, "Address"},
    {IDS_QUEUE_COLUMN_FILES, "Files"},
    {IDS_QUEUE_COLUMN_BYTES, "Bytes"},
    {IDS_QUEUE_COLUMN_OLDEST, "Oldest"},
    {IDS_QUEUE_COLUMN_TRIES, "Tries"},
    {IDS_QUEUE_COLUMN_WAITING, "Waiting by flavor, node state"},
    {IDS_QUEUE_IMMEDIATE, "Immediate"},
    {IDS_QUEUE_CRASH, "Crash"},
    {IDS_QUEUE_DIRECT, "Direct"},
    {IDS_QUEUE_NORMAL, "Normal"},
    {IDS_QUEUE_HOLD, "Hold"},
    {IDS_QUEUE_LEAVE, "Leave"},
    {IDS_QUEUE_REQUESTS, "Requests"},
    {IDS_QUEUE_BUSY, "busy"},
    {IDS_QUEUE_CALLING, "calling"},
    {IDS_QUEUE_HELD, "held"},
    {IDS_QUEUE_EMPTY, "No node has anything in the outbound."},
    {IDS_STATUS_GAP, "  |  "},
    {IDS_STATUS_ROWS, "%s of %s rows"},
    {IDS_STATUS_MARKED, "%s marked, %s bytes"},
    {IDS_STATUS_NO_FILTER, "Filter: none"},
    {IDS_STATUS_FILTER, "Filter: hides %s"},
    {IDS_STATUS_HIDES_BUSY, "Busy"},
    {IDS_STATUS_HIDES_NO_CONNECT, "No Connect"},
    {IDS_STATUS_HIDES_OTHER, "Other"},
    {IDS_STATUS_HIDES_REQUESTED, "Files in .REQ"},
    {IDS_STATUS_HIDES_ATTACHED, "Files in .?LO"},
    {IDS_STATUS_HIDES_TRUNCATED, "Truncated ArcMail"},
    {IDS_STATUS_SORT, "Sort: %s"},
    {IDS_STATUS_REVERSED, "%s, reversed"},
    {IDS_STATUS_SORT_ADDRESS, "address"},
    {IDS_STATUS_SORT_TYPE, "type"},
    {IDS_STATUS_SORT_DATE, "date"},
    {IDS_STATUS_SORT_SIZE, "size"},
    {IDS_STATUS_SORT_NAME, "name"},
    {IDS_STATUS_QUEUE, "Queue: %s nodes and points, %s files, %s bytes waiting  |  "
                       "Enter: the node's rows"},
    {IDS_SORT_MENU, "Sort by"},
    {IDS_SORT_ADDRESS, "~Address"},
    {IDS_SORT_TYPE, "~Type"},
    {IDS_SORT_DATE, "~Date"},
    {IDS_SORT_SIZE, "~Size"},
    {IDS_SORT_NAME, "~Name"},
    {IDS_HINT_MARK, "Space\tMark\tSpc\tMark"},
    {IDS_HINT_QUEUE, "F3\tQueue\tF3\tQue"},
    {IDS_HINT_SORT, "F6\tSort\tF6\tSort"},
    {IDS_MARKED_TITLE, "Marked Rows"},
    {IDS_MARKED_NAMES_MORE, "%s and %s more"},
    {IDS_MARKED_DONE, "Done: %s"},
    {IDS_MARKED_BUSY, "Skipped, node busy: %s (%s)"},
    {IDS_MARKED_FAILED, "Failed: %s"},
    {IDS_MARKED_NOT_CHANGED, "Not changed: %s"},
    {IDS_MARKED_ITEM, "  %s: %s"},
    {IDS_MARKED_MORE, "  ... and %s more"},
    {IDS_POLL_DONE, "Polled: %s"},
    {IDS_POLL_NOT_DONE, "Not polled: %s"},
    {IDS_POLL_TITLE, "VNK Generate Poll"},
    {IDS_MARKED_NOT_MERGED, "a file of the new name exists; not merged"},
    {IDS_MARKED_READDRESS_TO, "%s to %s"},
    {IDS_MARKED_WITH_LIST, "with its list %s"},
};

// Ids are handed out by several parts of the program: two texts under one
// id would leave one of them unreachable.
constexpr bool IdsAreUnique() {
  // Dividing the size of the whole array by that of one element gives the number of rows, so the
  // count follows the table as rows are added or removed. With 16-byte entries, for example, a
  // table of 48 bytes gives 48 / 16 = 3. This works because kStrings is visible here as an array;
  // on a pointer to its first row the same expression would give an unrelated number.
  constexpr size_t n = sizeof kStrings / sizeof kStrings[0];
  // Compares each pair of rows once: j starts at i + 1, so a row is never compared with itself,
  // which would always report a clash. With ids 7, 9, 7 the pass i = 0 finds 7 and 9 different at
  // j = 1, then 7 equal to 7 at j = 2, and returns false. The work grows with the square of the
  // table, 400 rows making 400 * 399 / 2 = 79800 comparisons. Compilers limit how much they
  // evaluate in a constant expression, so a much larger table could reach that limit.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (kStrings[i].id == kStrings[j].id) return false;
  // Reached only when no pair matched. A table with a single row also ends here, since the inner
  // loop then has nothing to compare. Only ids are examined: the same wording may stand under
  // several ids, as "Address" does for two different columns, and each of those rows can still be
  // found through its own id.
  return true;
}
// Runs the check while compiling, so a clash stops the build and costs the running program
// nothing. The message is fixed and does not say which id is shared; after adding rows, look first
// at the numbers given to the new ids. The check sees only rows that exist: an id that was defined
// but never given a row passes unnoticed here and shows up at run time as a failed lookup.
static_assert(IdsAreUnique(), "two strings of the table share an id");

}  // namespace

// Finds the text for an id, or returns nullptr when no row has it. Any int may be passed, since
// the value is only compared and never used as an index. The pointer refers to a literal: it stays
// valid until the program ends, may be kept or shared between threads, and must not be freed.
// Callers have to test for null before they read or format the result; those that would rather not
// can use StringResource.
const char* LoadStringResource(int id) {
  // A linear search, because the rows are grouped by subject and not sorted by number; a binary
  // search would first need the table in id order. The cost depends on where the row stands, and
  // an unknown id costs a pass over the whole table. That suits fetching texts for display, but a
  // loop that needs the same text many times does better to fetch it once and keep the pointer.
  // Binding by reference avoids copying each row.
  for (const StringEntry& s : kStrings) {
    // The first match ends the search. Since ids are unique it is also the only match, so moving
    // rows or whole sections about never changes which text an id gives. The stored pointer is
    // returned as it is: two calls with the same id give the same address, and any placeholders in
    // the text are still unfilled.
    if (s.id == id) return s.text;
  }
  // No row matched. As each row's text is a real literal, null can mean only this, and the caller
  // can tell an unknown id from every stored text. Keep it null: StringResource recognises an
  // unknown id by exactly this value.
  return nullptr;
}

// The lookup for callers that use the result straight away, as a C string or as a pattern: it
// never returns null, so they need no test. The price is that an unknown id goes unreported, and
// the caller just gets the substitute literal. Code that must know whether an id has a text should
// call LoadStringResource instead. The pointer has the same lifetime and ownership as the one
// returned there, whichever of the two literals it refers to.
const char* StringResource(int id) {
  // Leaves the search to LoadStringResource, so both functions agree on which ids exist and a
  // change to the search needs making in one place only. The result is kept in a local because it
  // is needed twice, once for the test and once for the return; calling the function in both
  // places would walk the table twice for each id that is found.
  const char* text = LoadStringResource(id);
  // Turns null into a pointer that can be dereferenced. This matters for FillText, which reads its
  // pattern without testing it: the result of this function can be passed there for any id,
  // whereas a null from LoadStringResource would be undefined behaviour. The substitute is a
  // literal too, so the caller never has to treat the two outcomes differently when it comes to
  // lifetime.
  return text != nullptr ? text : "";
}

// Copies the pattern and puts the parts, in the order given, in place of its %s marks. For example
// "%s -> %s: %s" with the parts a, b and c gives "a -> b: c". Only the two characters %s count as
// a mark: %d, %zu, %-12s and %1 are copied as they stand and use up no part, so numbers must be
// turned into text beforehand. The pattern must not be null and must end in a NUL. The parts are
// read only during the call, so views of temporaries made in the same expression are fine.
std::string FillText(const char* pattern, std::initializer_list<std::string_view> parts) {
  // The result is built in a string of its own and grows as needed, so long parts such as paths
  // are not cut to a fixed buffer. The pattern is never written to, which it must not be, since it
  // may well be a literal from the table. The finished string shares no storage with the pattern
  // or the parts and may outlive both.
  std::string out;
  // Marks the next part not yet used and only moves forward, so parts match marks by position
  // alone: changing the wording so that two marks trade places also trades the values put into
  // them. With an empty list it equals parts.end() from the start, and the pattern is then copied
  // unchanged.
  auto part = parts.begin();
  // Walks the pattern up to its terminating NUL, so an empty pattern gives an empty result
  // whatever parts were passed. The step at the end of each pass moves one character on; a
  // replaced mark is two characters long, and the branch that handles it makes up the difference
  // itself.
  for (const char* p = pattern; *p != '\0'; ++p) {
    // The order of the tests matters. p[1] is read only once p[0] is known to be '%', so a '%' at
    // the very end of the pattern compares against the terminating NUL and nothing beyond it is
    // read. The last test keeps part from being dereferenced when the parts have run out. A
    // doubled percent sign is no escape here: "%%" comes out as "%%", and in "%%s" the first '%'
    // is copied while the second one forms a mark with the 's'.
    if (p[0] == '%' && p[1] == 's' && part != parts.end()) {
      // Appends the part the iterator stands on, then moves it to the next. The text goes straight
      // to the output and is never scanned for marks, so a file name that itself contains %s
      // appears literally and takes no other part's place. The whole length of the view is copied,
      // so it needs no terminating NUL. An empty part still uses up its mark, which then vanishes
      // from the result.
      out += *part++;
      // Steps from the '%' to the 's', and the loop's own step then passes the 's'. With the
      // pattern "%s!" and the part ab, p goes from 0 to 1 here and to 2 in the loop header, where
      // '!' is copied, giving "ab!". Without this step the 's' would be copied as ordinary text,
      // giving "abs!".
      ++p;
    } else {
      // Takes ordinary characters, a '%' that starts some other conversion, and marks left over
      // once the parts are used up. Such a mark stays visible in the result: "%s and %s more" with
      // the single part A gives "A and %s more", its '%' and 's' being copied in two separate
      // passes. Bytes are copied one at a time without interpretation, so multi-byte characters in
      // a pattern come through whole.
      out += *p;
    }
  }
  // Parts beyond the number of marks are dropped without notice: "vornak %s" with the parts x and
  // y gives "vornak x". Neither too few nor too many parts counts as an error, so a mismatch
  // between a text and its caller shows only in the output. Check the callers when adding a %s to
  // a text or taking one out.
  return out;
}

}  // namespace vnk
