#include "core/messages.h"

#include <string>

#include "platform/platform.h"
#include "resources/message_table.h"
#include "resources/vnk_rc.h"
#include "core/config_record.h"

namespace vnk {

int ShowMessage(Window owner, const char* title, int id, uint32_t style) {
  return ShowMessage(UI(), config, owner, title, id, style);
}

int ShowMessage(Ui& ui, const ConfigRecord& record, Window owner, const char* title, int id,
                uint32_t style) {
  if ((record.options & OPT_NO_CONFIRM) && id == MSG_ARE_YOU_SURE) return MBID_YES;
  const char* text = LoadMessageText(id);
  if (text == nullptr) {
    ui.Alarm();
    return MBID_ERROR;
  }
  std::string shown(text);
  if (shown.size() > 255) shown.resize(255);
  return ui.MessageBox(owner, title != nullptr ? title : kDefaultMessageTitle, shown, style, id);
}

}  // namespace vnk
