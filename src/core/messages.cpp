/*
 * Looks up a message's text by its id and shows it in a box, handing back the box's result.
 */
#include "core/messages.h"

#include <string>

#include "core/config_record.h"
#include "core/context.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

int ShowMessage(Ui& ui, const ConfigRecord& config, Window owner, const char* title, int id,
                uint32_t style) {
  // Answered yes without a box, so the action asked about goes ahead.
  if ((config.options & OPT_NO_CONFIRM) && id == MSG_ARE_YOU_SURE) return MBID_YES;
  const char* text = LoadMessageText(id);
  if (text == nullptr) {
    // Without a text no box appears; callers get MBID_ERROR instead of an answer.
    ui.Alarm();
    return MBID_ERROR;
  }
  std::string shown(text);
  if (shown.size() > 255) shown.resize(255);
  return ui.MessageBox(owner, title != nullptr ? title : StringResource(IDS_DEFAULT_TITLE), shown,
                       style, id);
}

int ShowMessage(Context& context, Window owner, const char* title, int id, uint32_t style) {
  return ShowMessage(context.ui, context.config, owner, title, id, style);
}

}  // namespace vnk
