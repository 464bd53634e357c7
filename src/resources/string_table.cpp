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
    // The outbound actions' box titles.
    {IDS_FLAVOR_ERROR_TITLE, "Flavor Change Error"},
    {IDS_MERGE_ERROR_TITLE, "Merge File Error"},
    {IDS_INTERNAL_ERROR_TITLE, "VNK Internal Error"},
    {IDS_READDRESS_WARNING_TITLE, "ReAddress Warning"},
    {IDS_READDRESS_ERROR_TITLE, "ReAddress Error"},
    {IDS_ERASE_ERROR_TITLE, "Erase File Error"},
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
