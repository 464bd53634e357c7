// The check every address the operator types goes through: parse it,
// complete it with the own zone, and look it up in the nodelist through
// the program's NodelistSession (nodelist/session.h), which also offers the
// other lookups (FindNodeAddress and the cursors).  The check shows
// nothing: it says what it found, and the dialog that asked decides what
// to tell or ask the operator (ui/address_check.h).
#ifndef VNK_NODELIST_LOOKUP_H_
#define VNK_NODELIST_LOOKUP_H_

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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
  // and is not looked up (its node is).  Meaningless when refused.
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

// ---- The records of a search, as the nodelist editor lists them ----

// One record a cursor read, and whether it is laid out as this program
// writes it (NodelistResult::storable).
struct FoundNode {
  NodeRecord record;
  bool storable = true;
};

// Appends the records of a search to *out and says how it ended: kListed
// when it found at least one and its walk ended as walks end; otherwise
// kNotListed (nothing found) or the problem that stopped it (the records
// read before a problem in the walk stay in *out).
//   FindNodes  one address, zone, net and node (the point is not looked
//              at): the node's record and its points'
//   FindNet    every record of one zone:net
//   FindSysop  every record whose sysop key starts with the key of `name`
//              (one word: a last name; 'First Last': 'Last, First')
[[nodiscard]] NodelistResult FindNodes(NodelistSession& session, std::string_view nodelistDir,
                                       const NetAddress& address, std::vector<FoundNode>* out);
[[nodiscard]] NodelistResult FindNet(NodelistSession& session, std::string_view nodelistDir,
                                     uint16_t zone, uint16_t net, std::vector<FoundNode>* out);
[[nodiscard]] NodelistResult FindSysop(NodelistSession& session, std::string_view nodelistDir,
                                       std::string_view name, std::vector<FoundNode>* out);

}  // namespace vnk

#endif  // VNK_NODELIST_LOOKUP_H_
