// Polls: an empty packet (operations/poll_packet.h) named for a node with the
// extension of a flavor, which makes the mailer call that node although no
// mail waits for it.  WritePollPacket is the one writer, used by the poll
// dialog, by the un-orphan of a file request, and by file requests, which
// each create a poll for a node whose request file is new.
//
// DialogPoll is dialog 1700 "VNK Generate Poll" (Misc -> Poll, Alt+P): the
// node (entry field 1702, checked with AcceptOperatorAddress) and the flavor
// (radio buttons 1704 Normal, 1705 Crash, 1706 Direct, 1708 Hold, 1707
// Leave).  OK writes the poll into the outbound of the node's zone and
// ends the dialog with 1 and a rescan at the node; every refusal keeps it
// open.
//
// The path rule for a point (a typed address with a point, 250/7.1): the
// poll is the point's own, "0000<point>" and the flavor's extension in the
// point directory "<net><node>.pnt" of its node inside the zone's outbound
// (00fa0007.pnt/00000001.out), the directory made when missing, under the
// point's busy flag there; only the point's own packets count as a poll
// that exists.  The header names the node alone, as for every poll.
// Refusals:
//   - an empty field: nothing, no message;
//   - an address refused by AcceptOperatorAddress: its message, focus 1702;
//   - the zone's outbound missing: 4030 "Outbound does not exist", focus 1702;
//   - a packet of that flavor listed for the node (Normal: any packet):
//     4031 "Poll of requested type already exists" (MB_INFORMATION); the
//     same when the file exists on disk in any letter case;
//   - the node busy: 4045; the packet (or the point directory) not
//     written: 4048.
// Cancel ends it with 2.  Boxes have the default title.
#ifndef VNK_UI_POLL_H_
#define VNK_UI_POLL_H_

#include <cstdint>
#include <string>

#include "core/net_address.h"
#include "platform/file_system.h"
#include "platform/ui.h"
#include "program/reaction.h"

namespace vnk {

class Clock;
struct Program;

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

class DialogPoll : public DialogProcedure {
 public:
  explicit DialogPoll(Program& program) : program_(program) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  // What must follow: a rescan at the polled node after a poll, else nothing.
  const Reaction& reaction() const { return reaction_; }

 private:
  void Ok(Dialog& dialog);

  Program& program_;
  uint32_t flavorWord_ = 0;
  Reaction reaction_;
};

// Runs DialogPoll owned by `owner` (the main window).
Reaction RunPollDialog(Program& program, Window owner);

}  // namespace vnk

#endif  // VNK_UI_POLL_H_
