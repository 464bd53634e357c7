// The check every dialog applies to an address the operator types: parse
// it, complete it with the own zone, and look it up in the nodelist through
// the program's NodelistSession (nodelist/session.h), which also offers the
// other lookups (FindNodeAddress and the cursors).
#ifndef VNK_NODELIST_LOOKUP_H_
#define VNK_NODELIST_LOOKUP_H_

#include <string_view>

#include "core/config_record.h"
#include "core/net_address.h"
#include "nodelist/session.h"

namespace vnk {

class Ui;

// Parses `text` into *address and checks it against the nodelist in
// config.nodelistDir.  True when the caller is to take the address.
//   - text the parser refuses: message 4010, false; the nodelist is not read;
//   - zone 0 becomes the zone of config.ownAddress (the caller sees it); the
//     point stays as typed and is not looked up (its node is);
//   - listed: true, silently;
//   - not listed: 4036 "Node not found, keep node number anyway";
//   - a nodelist problem (no index, an index busy or damaged, no engine):
//     the problem's own box (ReportNodelistProblem), then 4035 "Keep node
//     number anyway";
//   the two questions give true on Yes.  Messages go through ShowMessage
// on `ui` with the options of `config`.
[[nodiscard]] bool CheckOperatorAddress(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                                        std::string_view text, NetAddress* address);

}  // namespace vnk

#endif  // VNK_NODELIST_LOOKUP_H_
