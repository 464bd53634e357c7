/*
 * Polls the requested nodes in turn: the zone's outbound and the address's directory are made, the
 * busy flag is taken in that directory, and the packet is created under it. Each step needs the
 * one before. A failure ends only that node's pass, leaving a status and a notice in the shared
 * outcome while the loop goes on. WritePollPacket takes no flag itself, so any other caller must
 * hold it already.
 */
#include "operations/poll.h"

#include <ctime>

#include "core/address.h"
#include "core/entry_types.h"
#include "operations/entry_files.h"
#include "operations/node_lock.h"
#include "operations/packet_header.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "platform/clock.h"
#include "resources/vnk_rc.h"

namespace vnk {

PollResult WritePollPacket(FileSystem& fs, Clock& clock, const NetAddress& own,
                           uint32_t typeWord, const NetAddress& address, const std::string& dir,
                           FsStatus* status) {
  FsStatus ignored;
  FsStatus& st = status != nullptr ? *status : ignored;
  const char* extension = ExtensionForType(typeWord);
  if (extension == nullptr || TypeBits(typeWord) != TYPE_PACKET) {
    st = FsStatus(FsCode::kIoError, 0);
    return PollResult::kFailed;
  }
  time_t now = clock.Now();
  struct tm local = {};
  // A time that cannot be broken down fails here, before a file exists, instead of dating the poll
  // from the zeroed struct.
  if (localtime_r(&now, &local) == nullptr) {
    st = FsStatus(FsCode::kIoError, 0);
    return PollResult::kFailed;
  }
  uint8_t bytes[PKT_POLL_SIZE];
  EncodePollPacket(own, address, local, bytes);
  std::string path = JoinPath(dir, AddressFileName(address, extension));
  // The length is passed because the packet is full of zero bytes: with own node 250 the first two
  // are FA 00, and a view made from the pointer alone would end after one byte.
  st = fs.CreateExclusive(path, std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  if (st) return PollResult::kWritten;
  if (st.code() != FsCode::kExists) return PollResult::kFailed;
  // What holds the name must be a packet the mailer can send: a directory
  // (or anything else) of that name is no poll, and none could be written.
  std::string onDisk;
  FileInfo info;
  if (fs.FindNameNoCase(dir, OutboundFileName(address.net, address.node, extension), &onDisk) &&
      fs.GetInfo(JoinPath(dir, onDisk), &info) && info.kind != FileKind::kRegular) {
    st = FsStatus(FsCode::kNotRegularFile);
    return PollResult::kFailed;
  }
  return PollResult::kExists;
}

std::string PollPath(const std::string& dir, const NetAddress& address, uint32_t typeWord) {
  // A type word without an extension still gives a path, so that Poll can name a file when
  // WritePollPacket refused that word.
  const char* extension = ExtensionForType(typeWord);
  return JoinPath(dir, AddressFileName(address, extension != nullptr ? extension : ""));
}

// The list is only as fresh as its scan: a poll made since then goes unnoticed here and is met by
// the exclusive create.
PollTarget PollTargetOf(const OutboundList& list, const NetAddress& node, uint32_t flavor) {
  PollTarget target;
  target.node = node;
  // A point's poll is its own, in its point directory (point_dirs.h).
  target.listed = FindEntry(list, node, TYPE_PACKET | FlavorWord(flavor)) != nullptr;
  return target;
}

Outcome Poll(const OperationContext& context, const PollRequest& request) {
  Outcome outcome;
  const uint32_t word = TYPE_PACKET | FlavorWord(request.flavor);
  for (const PollTarget& target : request.nodes) {
    const NetAddress& address = target.node;
    // A node requested twice shares one record, so the later pass sets the final status: kDone
    // turns into kSkipped when the second pass finds the first one's poll.
    NodeOutcome& node = outcome.Node(address);
    if (target.listed) {
      outcome.Tell(MSG_POLL_EXISTS, 0, Severity::kInformation);
      node.status = ItemStatus::kSkipped;
      continue;
    }
    // The zone's outbound is made when missing, as mailers make it.
    std::string zoneDir;
    if (FsStatus st = MakeZoneOutbound(context.fs, context.outboundDir, address.zone,
                                       context.BaseZone(), &zoneDir);
        !st) {
      node.status = ItemStatus::kFailed;
      node.failure = Failure(FileOp::kMakeDirectory, zoneDir, st);
      outcome.Tell(MessageFor(MSG_NO_OUTBOUND, st), 0).failure = node.failure;
      continue;
    }
    std::string dir;
    if (FsStatus st = MakeAddressDirectory(context.fs, zoneDir, address, &dir); !st) {
      node.status = ItemStatus::kFailed;
      node.failure = Failure(FileOp::kMakeDirectory, dir, st);
      outcome.Tell(MessageFor(MSG_POLL_CREATE_FAILED, st), 0).failure = node.failure;
      continue;
    }
    PollResult result;
    FsStatus st;
    {
      // The flag covers the write alone. It is taken after the directory is made, since it lies
      // there, and released before the result is judged.
      NodeLock lock(context);
      LockRefusal refused;
      if (!lock.Take(dir, address, &refused)) {
        TellRefused(&outcome, refused, 0);
        node.status = refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed;
        node.failure = refused.failure;
        continue;
      }
      result = WritePollPacket(context.fs, context.clock, context.own, word, address, dir, &st);
      ReleaseTelling(&lock, &outcome, 0);
    }
    switch (result) {
      case PollResult::kWritten:
        node.status = ItemStatus::kDone;
        // And keeps the first node given: polls written for 250/7 and then 250/9 leave the rescan
        // at 250/7.
        outcome.followUp.And(FollowUp::Kind::kRescan, address);
        break;
      case PollResult::kExists:
        node.status = ItemStatus::kSkipped;
        outcome.Tell(MSG_POLL_EXISTS, 0, Severity::kInformation);
        break;
      case PollResult::kFailed:
        node.status = ItemStatus::kFailed;
        node.failure = Failure(FileOp::kCreate, PollPath(dir, address, word), st);
        outcome.Tell(MessageFor(MSG_POLL_CREATE_FAILED, st), 0).failure = node.failure;
        break;
    }
  }
  return outcome;
}

}  // namespace vnk
