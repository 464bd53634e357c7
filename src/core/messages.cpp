#include "core/messages.h"

#include <string>

#include "core/context.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

int ShowMessage(Context& context, Window owner, const char* title, int id, uint32_t style) {
  if ((context.config.options & OPT_NO_CONFIRM) && id == MSG_ARE_YOU_SURE) return MBID_YES;
  const char* text = LoadMessageText(id);
  if (text == nullptr) {
    context.ui.Alarm();
    return MBID_ERROR;
  }
  std::string shown(text);
  if (shown.size() > 255) shown.resize(255);
  return context.ui.MessageBox(owner, title != nullptr ? title : StringResource(IDS_DEFAULT_TITLE),
                               shown, style, id);
}

}  // namespace vnk
