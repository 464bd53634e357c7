#include "operations/readdress.h"

#include <cerrno>
#include <string>

#include "core/address.h"
#include "operations/change_journal.h"
#include "operations/entry_files.h"
#include "operations/flavor.h"
#include "operations/node_lock.h"
#include "operations/packet_header.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kTitle = IDS_READDRESS_ERROR_TITLE;

void Failed(Outcome* outcome, size_t index, int message, std::optional<FileFailure> failure) {
  outcome->Tell(failure ? MessageFor(message, failure->status) : message, kTitle).failure = failure;
  outcome->AddEntry(index, ItemStatus::kFailed).failure = std::move(failure);
}

void Refused(Outcome* outcome, size_t index, const LockRefusal& refused) {
  TellRefused(outcome, refused, kTitle);
  EntryOutcome& e =
      outcome->AddEntry(index, refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed);
  e.failure = refused.failure;
  outcome->Node(refused.node).status = e.status;
}

// Where one entry goes.
struct Move {
  std::string oldDir, oldName, oldPath;
  std::string newDir, newName, newPath;
  NetAddress address;
  bool otherZone = false;  // into another zone's outbound than the one shown
};

enum class Step : uint8_t {
  kDone,
  kExists,  // a file of the new name is there: the merge is offered
  kFailed,  // told
};

// The re-address itself, under both flags: a rename, or for a packet the
// move with its header naming the new destination.
Step MoveHeld(const OperationContext& context, const NodeLock& lock, const EntryRef& entry,
              const Move& m, size_t index, Outcome* outcome, std::string* existing) {
  FileSystem& fs = context.fs;
  // A link is not moved: what it names would follow it anywhere.  It is
  // named by itself: no new name was ever tried.
  if (IsLinkNow(fs, m.oldPath)) {
    Failed(outcome, index, MSG_RENAME_FAILED,
           Failure(FileOp::kRename, m.oldPath, FsStatus(FsCode::kLink)));
    return Step::kFailed;
  }
  const bool same = m.newDir == m.oldDir && m.newName == m.oldName;
  if (!same && fs.FindNameNoCase(m.newDir, m.newName, existing) &&
      !(m.newDir == m.oldDir && *existing == m.oldName))
    return Step::kExists;
  std::string bytes, rewritten;
  if (TypeBits(entry.typeWord) == TYPE_PACKET) {
    FsStatus st;
    if (ReadWholeFile(fs, m.oldPath, &bytes, ENTRY_FILE_READ_LIMIT, &st) != ReadResult::kRead) {
      Failed(outcome, index, MSG_RENAME_FAILED, Failure(FileOp::kRead, m.oldPath, st));
      return Step::kFailed;
    }
    if (!IsType2Packet(bytes)) {
      outcome->Tell(MSG_PACKET_NOT_TYPE2_READDRESS, kTitle).detail = m.oldPath;
      outcome->AddEntry(index, ItemStatus::kSkipped);
      return Step::kFailed;
    }
    rewritten = bytes;
    ReAddressPacketHeader(&rewritten, m.address);
  }
  if (rewritten != bytes && same) {
    // The same file: only its header changes, in one atomic rewrite.
    if (FsStatus st = fs.ReplaceContents(m.oldPath, rewritten); !st) {
      Failed(outcome, index, MSG_RENAME_FAILED, Failure(FileOp::kWrite, m.oldPath, st));
      return Step::kFailed;
    }
  } else if (rewritten != bytes) {
    const ChangeResult result = MoveRewritten(context, lock, m.oldPath, m.newPath, rewritten);
    if (!result.done) {
      Failed(outcome, index,
             result.pending      ? MSG_CHANGE_PENDING
             : result.unfinished ? MSG_CHANGE_LEFT
                                 : MSG_RENAME_FAILED,
             result.failure);
      return Step::kFailed;
    }
  } else if (!same) {
    if (FsStatus st = fs.Rename(m.oldPath, m.newPath); !st) {
      Failed(outcome, index, MSG_RENAME_FAILED,
             Failure(FileOp::kRename, m.oldPath, st, m.newPath));
      return Step::kFailed;
    }
  }
  return Step::kDone;
}

}  // namespace

std::optional<Notice> ReAddressRefusal(const EntryRef& entry) {
  switch (TypeBits(entry.typeWord)) {
    case TYPE_PACKET:
    case TYPE_ATTACH_LIST:
    case TYPE_REQUEST:
    case TYPE_ARCMAIL:
      return std::nullopt;
    default: {
      Notice n;
      n.message = MSG_CANT_READDRESS;
      n.title = kTitle;
      return n;
    }
  }
}

Outcome ReAddress(const OperationContext& context, const ReAddressRequest& request,
                  Questions& questions) {
  FileSystem& fs = context.fs;
  Outcome outcome;
  // A merge or re-address an earlier run left unfinished is finished (or
  // undone) first.
  (void)RecoverUnfinished(context, &outcome);
  for (size_t i = 0; i < request.entries.size(); ++i) {
    const EntryRef& entry = request.entries[i];
    if (std::optional<Notice> refused = ReAddressRefusal(entry)) {
      outcome.notices.push_back(*refused);
      outcome.AddEntry(i, ItemStatus::kSkipped);
      continue;
    }
    Move m;
    m.address = request.to;
    if (m.address.zone == 0) m.address.zone = entry.address.zone;
    m.oldDir = RefDirectory(context, entry);
    m.oldName = OnDiskName(fs, m.oldDir, entry.name);
    m.oldPath = JoinPath(m.oldDir, m.oldName);
    const size_t dot = m.oldName.find('.');
    const std::string extension = dot == std::string::npos ? std::string() : m.oldName.substr(dot);
    m.newName = TypeBits(entry.typeWord) == TYPE_ARCMAIL
                    ? ArcMailName(m.address, extension, context.own)
                    : AddressFileName(m.address, extension);

    // The outbound of the new zone, made when missing, then the point's
    // directory in it.
    std::string zoneDir = context.outboundDir;
    if (m.address.zone != entry.address.zone) {
      if (FsStatus st =
              MakeZoneOutbound(fs, context.outboundDir, m.address.zone, context.BaseZone(),
                               &zoneDir);
          !st) {
        Failed(&outcome, i, MSG_NO_OUTBOUND, Failure(FileOp::kMakeDirectory, zoneDir, st));
        continue;
      }
    }
    m.otherZone = zoneDir != context.outboundDir;
    if (FsStatus st = MakeAddressDirectory(fs, zoneDir, m.address, &m.newDir); !st) {
      Failed(&outcome, i, MSG_RENAME_FAILED, Failure(FileOp::kMakeDirectory, m.newDir, st));
      continue;
    }
    m.newPath = JoinPath(m.newDir, m.newName);

    Step step;
    std::string existing;
    LockRefusal refused;
    {
      NodeLock lock(context);
      if (!lock.TakeBoth(RefFlagDirectory(context, entry), entry.address, m.newDir, m.address,
                         &refused)) {
        Refused(&outcome, i, refused);
        continue;
      }
      step = MoveHeld(context, lock, entry, m, i, &outcome, &existing);
      ReleaseTelling(&lock, &outcome, kTitle);
    }
    if (step == Step::kFailed) continue;

    if (step == Step::kExists) {
      // The new name is taken: a packet or an attach list may be joined
      // into the file that has it, as the flavor change offers.  The flags
      // are not held while the question waits.
      const uint32_t type = TypeBits(entry.typeWord);
      if (type != TYPE_PACKET && type != TYPE_ATTACH_LIST) {
        Failed(&outcome, i, MSG_RENAME_FAILED,
               Failure(FileOp::kRename, m.oldPath, FsStatus(FsCode::kExists, EEXIST),
                       JoinPath(m.newDir, existing)));
        continue;
      }
      if (!questions.Ask(Question::kMergeReAddressed)) {
        outcome.AddEntry(i, ItemStatus::kSkipped);
        continue;
      }
      NodeLock lock(context);
      if (!lock.TakeBoth(RefFlagDirectory(context, entry), entry.address, m.newDir, m.address,
                         &refused)) {
        Refused(&outcome, i, refused);
        continue;
      }
      const ItemStatus merged =
          MergeFiles(context, lock, type, JoinPath(m.newDir, existing), m.oldPath, i, &outcome);
      ReleaseTelling(&lock, &outcome, kTitle);
      if (merged != ItemStatus::kDone) continue;
      // The joined file is read again where it is shown.
      if (m.otherZone) {
        outcome.followUp.And(FollowUp::Kind::kRepaint);
      } else {
        outcome.followUp.And(FollowUp::Kind::kRescan, m.address);
      }
      continue;
    }

    EntryOutcome& e = outcome.AddEntry(i, ItemStatus::kDone);
    if (m.otherZone) {
      // Gone from the outbound shown: the next scan of its zone shows it.
      e.change = EntryOutcome::Change::kRemoved;
    } else {
      e.change = EntryOutcome::Change::kReAddressed;
      e.name = m.newName;
      e.address = m.address;
      e.pointDir = m.address.point != 0 ? PointDirOnDisk(fs, context.outboundDir, m.address)
                                        : std::string();
    }
    outcome.followUp.And(FollowUp::Kind::kRepaint);
  }
  return outcome;
}

}  // namespace vnk
