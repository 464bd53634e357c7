#include "ui/address_check.h"

#include "nodelist/lookup.h"
#include "platform/ui.h"
#include "program/messages.h"
#include "resources/vnk_rc.h"
#include "ui/nodelist_boxes.h"

namespace vnk {

bool AcceptOperatorAddress(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                           std::string_view text, NetAddress* address) {
  const AddressCheck check = CheckOperatorAddress(session, ConfigText(config.nodelistDir),
                                                  config.ownAddress.zone, text);
  if (check.found == AddressFound::kRefused) {
    (void)ShowMessage(ui, config, HWND_DESKTOP, nullptr, MSG_INVALID_NODE, MB_ERROR);  // OK only
    return false;
  }
  *address = check.address;
  if (check.listed()) return true;
  int question = MSG_NODE_NOT_FOUND_KEEP;
  if (check.found == AddressFound::kProblem) {
    ReportNodelistProblem(ui, check.lookup);
    question = MSG_KEEP_NODE;
  }
  return ShowMessage(ui, config, HWND_DESKTOP, nullptr, question, MB_YESNO | MB_ICONQUESTION) ==
         MBID_YES;
}

}  // namespace vnk
