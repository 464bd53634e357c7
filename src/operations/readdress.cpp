#include "operations/readdress.h"

#include <string>

#include "core/address.h"
#include "operations/entry_files.h"
#include "operations/node_lock.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kTitle = IDS_READDRESS_ERROR_TITLE;

void Failed(Outcome* outcome, size_t index, FileFailure failure) {
  outcome->Tell(MSG_RENAME_FAILED, kTitle).failure = failure;
  outcome->AddEntry(index, ItemStatus::kFailed).failure = std::move(failure);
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

Outcome ReAddress(const OperationContext& context, const ReAddressRequest& request) {
  Outcome outcome;
  for (size_t i = 0; i < request.entries.size(); ++i) {
    const EntryRef& entry = request.entries[i];
    if (std::optional<Notice> refused = ReAddressRefusal(entry)) {
      outcome.notices.push_back(*refused);
      outcome.AddEntry(i, ItemStatus::kSkipped);
      continue;
    }
    NetAddress address = request.to;
    address.zone = entry.address.zone;
    const std::string oldDir = RefDirectory(context, entry);
    const std::string oldName = OnDiskName(context.fs, oldDir, entry.name);
    const size_t dot = oldName.find('.');
    const std::string extension = dot == std::string::npos ? std::string() : oldName.substr(dot);
    const std::string newName = TypeBits(entry.typeWord) == TYPE_ARCMAIL
                                    ? ArcMailName(address, extension, context.own)
                                    : AddressFileName(address, extension);
    std::string newDir;
    if (FsStatus st = MakeAddressDirectory(context.fs, context.outboundDir, address, &newDir); !st) {
      Failed(&outcome, i, Failure(FileOp::kMakeDirectory, newDir, st));
      continue;
    }
    FsStatus renamed;
    {
      NodeLock lock(context);
      LockRefusal refused;
      if (!lock.TakeBoth(RefFlagDirectory(context, entry), entry.address, newDir, address,
                         &refused)) {
        TellRefused(&outcome, refused, kTitle);
        EntryOutcome& e =
            outcome.AddEntry(i, refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed);
        e.failure = refused.failure;
        outcome.Node(refused.node).status = e.status;
        continue;
      }
      // The same name in the same directory (the same node, or a bundle of
      // the same net/node): nothing to rename.
      if (newName != oldName || newDir != oldDir)
        renamed = context.fs.Rename(JoinPath(oldDir, oldName), JoinPath(newDir, newName));
      ReleaseTelling(&lock, &outcome, kTitle);
    }
    if (!renamed) {
      Failed(&outcome, i,
             Failure(FileOp::kRename, JoinPath(oldDir, oldName), renamed, JoinPath(newDir, newName)));
      continue;
    }
    EntryOutcome& e = outcome.AddEntry(i, ItemStatus::kDone);
    e.change = EntryOutcome::Change::kReAddressed;
    e.name = newName;
    e.address = address;
    e.pointDir = address.point != 0 ? PointDirOnDisk(context.fs, context.outboundDir, address)
                                    : std::string();
    outcome.followUp.And(FollowUp::Kind::kRepaint);
  }
  return outcome;
}

}  // namespace vnk
