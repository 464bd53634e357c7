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
