// The program in its networks: the context of an operation in any network,
// the nodelist session of each network (one engine per nodelist directory,
// for the program's life), the network and zone shown and how it is
// switched and saved, and the answers given for zones two networks share.
#ifndef VNK_PROGRAM_NETWORKS_H_
#define VNK_PROGRAM_NETWORKS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/network.h"
#include "operations/operation_context.h"

namespace vnk {

class NodelistSession;
struct Program;

// The operations' view of network `network`: its main address and
// default zone, at the outbound shown when it is the network shown, else
// at its outbound shown last; the program's rules for stale flags and who
// answers its questions.
OperationContext OperationsFor(Program& program, size_t network);

// The session of network `network`'s nodelist: the program's own one for
// the first network, one of its own for every other nodelist directory.
NodelistSession& NodelistOf(Program& program, size_t network);
// The session of nodelist directory `dir`: the program's own one for the
// first network's directory.
NodelistSession& NodelistSessionFor(Program& program, const std::string& dir);

// Saves the networks (core/network.h: SaveNetworks) with what the record
// says of the first.  A failure is shown as SaveSettings shows one (4070)
// and gives false; a broken entry is never written (false, no box: the
// operator was told at start-up).
bool SaveNetworkSettings(Program& program);

// Loads the networks from the profile (after the record); a broken entry
// is shown once: 4300 with VNK.INI and why, a warning.
void LoadNetworkSettings(Program& program);

// Makes zone outbound `dir` of network `network` the one shown and saves
// that: the record for the first network, the networks entry for any
// other (and for the first when the entry exists).  Sets currentZone.
void ShowZoneOutbound(Program& program, size_t network, const std::string& dir);

// The title of the main window: the program's name and version, and for a
// named network "- fidonet 2", the network and zone shown.
std::string FrameTitle(const Program& program);

// An address of network `network` as the operator reads it: with the
// network's name ("21:1/100@fsxnet") when there are several networks.
std::string NetworkAddressText(const Program& program, const NetAddress& address, size_t network);

// "fidonet 2": a named network with the zone; the zone alone for an
// unnamed one.
std::string NetworkZoneText(const Network& network, uint16_t zone);

}  // namespace vnk

#endif  // VNK_PROGRAM_NETWORKS_H_
