// Polls: an empty packet (operations/packet_header.h) named for a node with
// the extension of a flavor, which makes the mailer call that node although
// no mail waits for it.  WritePollPacket is the one writer, used by the
// poll, by the un-orphan of a file request, and by file requests, which
// each create a poll for a node whose request file is new.
//
// Poll writes a poll of the flavor asked for each node into the outbound
// of the node's zone, made when it does not exist yet as mailers make it
// (outbound/point_dirs.h: MakeZoneOutbound); the outbound is then to be
// read again at the first node polled.  The packet is written whole under
// a hidden name and then given its name, never replacing a file
// (FileSystem::CreateExclusive): a crash leaves no poll or a whole one.  The path rule for a point (250/7.1): the poll is the
// point's own, "0000<point>" and the flavor's extension in the point
// directory "<net><node>.pnt" of its node inside the zone's outbound
// (00fa0007.pnt/00000001.out), the directory made when missing, under the
// point's busy flag there; only the point's own packets count as a poll
// that exists.  The header names the node alone, as for every poll.
//
// Per node, notices with the default title: 4030 "Outbound does not
// exist" (the zone's outbound could not be made, with the failure); 4031 "Poll of requested type
// already exists" (information: the last scan listed a packet of that
// flavor for the node, for Normal any packet, or the file exists on disk
// in any letter case; the node is skipped); the busy flag's; 4048 when the
// packet (or the point directory) could not be written, with the failure;
// MSG_LINK_REFUSED for a point directory that is a symbolic link.
#ifndef VNK_OPERATIONS_POLL_H_
#define VNK_OPERATIONS_POLL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/entry_types.h"
#include "core/net_address.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"
#include "platform/file_system.h"

namespace vnk {

class Clock;
class OutboundList;

enum class PollResult {
  kWritten,  // the 60 bytes are on disk, forced to it
  kExists,   // a file of that name exists (in some letter case): nothing written
  kFailed,   // not written (see the status); no file is left behind.  Also
             // when a directory or other non-file holds the name (kNotRegularFile)
};

// Writes the poll of `typeWord` (TYPE_PACKET with a flavor word) for
// `address` into directory `dir` (for a point, its point directory), from
// the own address `own`, dated by `clock` in local time; the header names
// zone, net and node only.  The file, "%04X%04X" of net and node (of 0 and
// the point for a point) and the flavor's packet extension (".out",
// ".cut", ".dut", ".hut", ".not"), is created exclusively: a
// packet that exists in any letter case, or appears meanwhile, is never
// overwritten.  *status (when given) receives the file system's answer.
// REQUIRES: the caller holds the node's busy flag in `dir` (NodeLock).
[[nodiscard]] PollResult WritePollPacket(FileSystem& fs, Clock& clock, const NetAddress& own,
                                         uint32_t typeWord, const NetAddress& address,
                                         const std::string& dir, FsStatus* status = nullptr);

// Where the poll of `typeWord` for `address` lies in `dir`, the directory of
// its files.
std::string PollPath(const std::string& dir, const NetAddress& address, uint32_t typeWord);

struct PollTarget {
  NetAddress node;  // zone filled in; a point's poll is its own
  // The last scan listed a packet of the flavor asked for the node (for
  // Normal: any packet).
  bool listed = false;
};

struct PollRequest {
  uint32_t flavor = FLAVOR_NORMAL;  // FLAVOR_*
  std::vector<PollTarget> nodes;
};

// The target `node` as `list` knows it.
PollTarget PollTargetOf(const OutboundList& list, const NetAddress& node, uint32_t flavor);

[[nodiscard]] Outcome Poll(const OperationContext& context, const PollRequest& request);

}  // namespace vnk

#endif  // VNK_OPERATIONS_POLL_H_
