// The check every address the operator types goes through: parse it,
// complete it with the own zone, and look it up in the nodelist through
// the program's NodelistSession (nodelist/session.h), which also offers the
// other lookups (FindNodeAddress and the cursors).  The check shows
// nothing: it says what it found, and the dialog that asked decides what
// to tell or ask the operator (ui/address_check.h).
#ifndef VNK_NODELIST_LOOKUP_H_
#define VNK_NODELIST_LOOKUP_H_

#include <cstdint>
#include <string_view>

#include "core/net_address.h"
#include "nodelist/nodelist_status.h"
#include "nodelist/session.h"

namespace vnk {

// What the check found.
enum class AddressFound {
  kRefused,    // the parser refused the text; the nodelist was not read
  kListed,     // the node is in the nodelist
  kNotListed,  // it is not
  kProblem,    // the nodelist could not say (no index, an index busy or damaged, no engine)
};

struct AddressCheck {
  AddressFound found = AddressFound::kRefused;
  // The address typed, zone 0 made the own zone; the point stays as typed
  // and is not looked up (its node is).  Unspecified when refused.
  NetAddress address;
  // kProblem: what the nodelist gave (its problem's text is
  // NodelistProblemText of it).
  NodelistResult lookup;

  bool listed() const { return found == AddressFound::kListed; }
};

// Parses `text` and looks its node up in the nodelist in `nodelistDir`;
// `ownZone` completes an address typed without a zone.
[[nodiscard]] AddressCheck CheckOperatorAddress(NodelistSession& session,
                                                std::string_view nodelistDir, uint16_t ownZone,
                                                std::string_view text);

}  // namespace vnk

#endif  // VNK_NODELIST_LOOKUP_H_
