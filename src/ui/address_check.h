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
//
// In a system of several networks an address is typed as
// zone:net/node.point@domain anywhere, and checked against the nodelist of
// its network (AcceptNetworkAddress): the network of the domain typed;
// without one, the network that holds its zone (core/network.h:
// MatchNetwork), else the network shown.  A zone two networks hold is put
// to the operator once (DialogNetworkChoice, dialog 2470, by zone for the
// rest of the run); a domain no network has is 4302 "No network is named
// <domain>".  A network with no nodelist directory takes its addresses
// unchecked.
#ifndef VNK_UI_ADDRESS_CHECK_H_
#define VNK_UI_ADDRESS_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/config_record.h"
#include "core/net_address.h"
#include "platform/ui.h"

namespace vnk {

class NodelistSession;
struct Program;

// Checks `text` against the nodelist in config.nodelistDir (zone 0 becomes
// that of config.ownAddress) and asks as above.  True when the caller is to
// take the address; *address is the address typed, completed, unless the
// text was refused.  Messages go through ShowMessage on `ui` with the
// options of `config`.
[[nodiscard]] bool AcceptOperatorAddress(NodelistSession& session, Ui& ui,
                                         const ConfigRecord& config, std::string_view text,
                                         NetAddress* address);

// The same against the nodelist in `nodelistDir`, zone 0 made `ownZone`.
[[nodiscard]] bool AcceptAddressIn(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                                   std::string_view nodelistDir, uint16_t ownZone,
                                   std::string_view text, NetAddress* address);

// An address typed, with its network.
struct TypedAddress {
  NetAddress address;  // zone 0 made the network's main address's
  size_t network = 0;  // its index in the program's networks
};

// Finds the network of `text` and asks which one for a zone networks
// share (FindAddressNetwork), then checks the address against that
// network's nodelist as above (CheckInNetwork).  With `preferred` a network
// index, an address without a domain whose zone that network holds is that
// network's.  True when the caller is to take it.
[[nodiscard]] bool AcceptNetworkAddress(Program& program, std::string_view text,
                                        TypedAddress* typed, size_t preferred = SIZE_MAX);
// The two steps apart, for a caller that refuses some networks before the
// nodelist is asked: the parse (4010) and the network (4302, the choice),
// false when refused or the choice was cancelled; then the lookup and its
// questions.
[[nodiscard]] bool FindAddressNetwork(Program& program, std::string_view text, TypedAddress* typed,
                                      size_t preferred = SIZE_MAX);
[[nodiscard]] bool CheckInNetwork(Program& program, std::string_view text, TypedAddress* typed);

// Dialog 2470 "VNK Which Network": the networks holding zone `zone` of
// `address` (indexes into the program's networks), one picked with OK
// (or Enter or a double click on it).
class DialogNetworkChoice : public DialogProcedure {
 public:
  DialogNetworkChoice(Program& program, std::string address, uint16_t zone,
                      std::vector<size_t> candidates)
      : program_(program), address_(std::move(address)), zone_(zone),
        candidates_(std::move(candidates)) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  // The network picked, or SIZE_MAX.
  size_t chosen() const { return chosen_; }

 private:
  void Ok(Dialog& dialog);

  Program& program_;
  std::string address_;
  uint16_t zone_;
  std::vector<size_t> candidates_;
  size_t chosen_ = SIZE_MAX;
};

}  // namespace vnk

#endif  // VNK_UI_ADDRESS_CHECK_H_
