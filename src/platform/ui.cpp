#include "platform/ui.h"

namespace vnk {

void DefaultDialogHandling(Dialog& dialog, const DialogEvent& event) {
  if (event.message == DialogMessage::WM_COMMAND) dialog.Dismiss(event.id);
}

}  // namespace vnk
