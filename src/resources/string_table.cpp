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
};

}  // namespace

const char* LoadStringResource(int id) {
  for (const StringResource& s : kStrings) {
    if (s.id == id) return s.text;
  }
  return nullptr;
}

}  // namespace vnk
