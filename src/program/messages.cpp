/*
 * Turns a message id into a box and hands back the button pressed. The entry points differ only in
 * what they pass to one shared routine, which looks up the text, fills in the arguments, appends
 * the detail and asks the user interface for the answer.
 */
#include "program/messages.h"

#include <string>

#include "core/config_record.h"
#include "program/program.h"
#include "platform/display_text.h"
#include "resources/message_table.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

int Show(Ui& ui, const ConfigRecord& config, Window owner, const char* title, int id,
         uint32_t style, std::initializer_list<std::string_view> args,
         std::string_view detail = {}) {
  // Decided before the text is looked up, so the answer is yes even if the table lacks the
  // message.
  if ((config.options & OPT_NO_CONFIRM) && id == MSG_ARE_YOU_SURE) return MBID_YES;
  const char* text = LoadMessageText(id);
  if (text == nullptr) {
    ui.Alarm();
    return MBID_ERROR;
  }
  std::string shown;
  auto arg = args.begin();
  for (const char* p = text; *p != '\0'; ++p) {
    // Inserted text is not scanned again, so a "%s" inside an argument stays literal. Once the
    // arguments run out, further "%s" are shown unchanged.
    if (p[0] == '%' && p[1] == 's' && arg != args.end()) {
      shown += DisplayText(*arg++);
      ++p;
    } else {
      shown += *p;
    }
  }
  // The limit covers the message with its arguments; detail comes afterwards and is not counted.
  if (shown.size() > 255) shown.resize(255);
  if (!detail.empty()) {
    shown += '\n';
    shown += DisplayLines(detail);
  }
  return ui.MessageBox(owner, title != nullptr ? title : StringResource(IDS_DEFAULT_TITLE), shown,
                       style, id);
}

}  // namespace

int ShowMessage(Ui& ui, const ConfigRecord& config, Window owner, const char* title, int id,
                uint32_t style) {
  return Show(ui, config, owner, title, id, style, {});
}

int ShowMessage(Program& program, Window owner, const char* title, int id, uint32_t style) {
  return Show(program.ui, program.config, owner, title, id, style, {});
}

int ShowMessageWith(Program& program, Window owner, const char* title, int id, uint32_t style,
                    std::initializer_list<std::string_view> args) {
  return Show(program.ui, program.config, owner, title, id, style, args);
}

int ShowMessageDetail(Program& program, Window owner, const char* title, int id, uint32_t style,
                      std::string_view detail) {
  return Show(program.ui, program.config, owner, title, id, style, {}, detail);
}

}  // namespace vnk
