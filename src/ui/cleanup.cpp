#include "ui/cleanup.h"

#include <vector>

#include "operations/cleanup.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "program/outcome_applied.h"
#include "program/program.h"
#include "resources/vnk_rc.h"
#include "ui/outcome_shown.h"

namespace vnk {

Reaction RunCleanup(Program& program, unsigned classes) {
  if (ShowMessage(program, HWND_DESKTOP, nullptr, MSG_ARE_YOU_SURE, MB_YESNO | MB_ICONQUESTION) !=
      MBID_YES)
    return Reaction::None();
  std::vector<OutboundEntry*> entries;
  CleanupRequest request = MakeCleanupRequest(program.outboundList, classes, &entries);
  request.temporaryDirs.push_back(program.NodelistDir());
  return Conclude(program, entries, Cleanup(OperationsOf(program), request));
}

}  // namespace vnk
