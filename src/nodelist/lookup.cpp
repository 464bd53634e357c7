/*
 * Decides whether an address the operator typed may be used: a refused text ends the check at
 * once, a nodelist hit accepts silently, and otherwise the operator's answer decides.
 */
#include "nodelist/lookup.h"

#include "core/address.h"
#include "core/messages.h"
#include "nodelist/nodelist_problem.h"
#include "platform/ui.h"
#include "resources/vnk_rc.h"

namespace vnk {

bool CheckOperatorAddress(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                          std::string_view text, NetAddress* address) {
  if (!ParseAddress(text, address)) {
    (void)ShowMessage(ui, config, HWND_DESKTOP, nullptr, MSG_INVALID_NODE, MB_ERROR);  // OK only
    return false;
  }
  // Must come before the lookup, which takes the completed address: with own zone 2, a typed
  // 5020/100 is looked up as 2:5020/100.
  if (address->zone == 0) address->zone = config.ownAddress.zone;
  const NodelistResult found = session.FindNodeAddress(ConfigText(config.nodelistDir), *address);
  if (found.listed()) return true;
  int question = MSG_NODE_NOT_FOUND_KEEP;
  if (found.problem()) {
    ReportNodelistProblem(ui, found);
    question = MSG_KEEP_NODE;
  }
  return ShowMessage(ui, config, HWND_DESKTOP, nullptr, question, MB_YESNO | MB_ICONQUESTION) ==
         MBID_YES;
}

}  // namespace vnk
