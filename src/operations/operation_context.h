// Where an operation works and what it needs of the program: the file
// system, the clock (polls are dated, flags judged), the outbound directory
// shown (the outbound of one zone of a network; the others lie beside it),
// the network's own address (the origin of polls, the base of ArcMail
// names) and the zone of its main outbound; what makes a busy flag stale,
// and who answers when a node's only flags are stale (none: such a node is
// busy, and told of as stale); and the busy flags its caller holds already
// around it (a batch of many entries holds each node's flag while it runs
// the operations on that node's entries: operations/node_lock.h).  A plain
// value: the program makes one from its context for each operation, a
// script from its configuration (NetworkOperationContext,
// operations/network_context.h, for a network chosen by name).
#ifndef VNK_OPERATIONS_OPERATION_CONTEXT_H_
#define VNK_OPERATIONS_OPERATION_CONTEXT_H_

#include <string>

#include "core/net_address.h"
#include "outbound/busy_flag.h"

namespace vnk {

class Clock;
class FileSystem;
class NodeLock;
class Questions;

struct OperationContext {
  FileSystem& fs;
  Clock& clock;
  std::string outboundDir;
  NetAddress own;
  StaleFlagRules flags = {};
  Questions* questions = nullptr;
  // The lock whose flags the caller holds around the operation, or null.
  const NodeLock* held = nullptr;
  // The zone the main outbound serves (the network's default zone); 0: the
  // own address's.
  uint16_t baseZone = 0;

  uint16_t BaseZone() const { return baseZone != 0 ? baseZone : own.zone; }
};

}  // namespace vnk

#endif  // VNK_OPERATIONS_OPERATION_CONTEXT_H_
