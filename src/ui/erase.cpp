#include "ui/erase.h"

#include "operations/erase.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/vnk_rc.h"
#include "ui/outcome_shown.h"

namespace vnk {

Reaction EraseEntry(Program& program, OutboundEntry* entry) {
  if (ShowMessage(program, HWND_DESKTOP, nullptr, MSG_ARE_YOU_SURE, MB_YESNO | MB_ICONQUESTION) !=
      MBID_YES)
    return Reaction::None();
  EraseRequest request;
  request.entries.push_back(RefOf(*entry));
  OutboundEntry* const entries[] = {entry};
  return Conclude(program, entries, EraseEntries(OperationsOf(program), request));
}

}  // namespace vnk
