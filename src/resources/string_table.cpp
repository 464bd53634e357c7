#include "resources/string_table.h"

#include "resources/vnk_rc.h"

namespace vnk {

namespace {

struct StringResource {
  int id;
  const char* text;
};

const StringResource kStrings[] = {
    {IDS_CLASS_NAME, "Vornak"},
    {IDS_WINDOW_TITLE, "Vornak 1.0.0"},
    {IDS_HELP_LIBRARY, "VNK.HLP"},
    {IDS_HELP_TITLE, "Vornak Help"},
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
  for (const StringResource& s : kStrings) {
    if (s.id == id) return s.text;
  }
  return nullptr;
}

}  // namespace vnk
