// The address the operator typed into a dialog, checked against the
// nodelist (CheckOperatorAddress, nodelist/lookup.h) and, where the
// nodelist does not list it, put to the operator:
//   - text the parser refuses: message 4010 "Invalid node number" (error
//     style, OK only), false; the nodelist is not read;
//   - listed: true, silently;
//   - not listed: 4036 "Node not found, keep node number anyway";
//   - a nodelist problem: the problem's own box (ReportNodelistProblem),
//     then 4035 "Keep node number anyway";
//   the two questions (MB_YESNO | MB_ICONQUESTION, the default title) give
//   true on Yes.
#ifndef VNK_UI_ADDRESS_CHECK_H_
#define VNK_UI_ADDRESS_CHECK_H_

#include <string_view>

#include "core/config_record.h"
#include "core/net_address.h"

namespace vnk {

class NodelistSession;
class Ui;

// Checks `text` against the nodelist in config.nodelistDir (zone 0 becomes
// that of config.ownAddress) and asks as above.  True when the caller is to
// take the address; *address is the address typed, completed, unless the
// text was refused.  Messages go through ShowMessage on `ui` with the
// options of `config`.
[[nodiscard]] bool AcceptOperatorAddress(NodelistSession& session, Ui& ui,
                                         const ConfigRecord& config, std::string_view text,
                                         NetAddress* address);

}  // namespace vnk

#endif  // VNK_UI_ADDRESS_CHECK_H_
