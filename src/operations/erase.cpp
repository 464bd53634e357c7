/*
 * Removes outbound files, or single lines of lists, and records for each entry what became of it.
 * EraseEntries goes through the request in order, takes the node's busy flag where the entry needs
 * one, and hands over to EraseEntryHeld, which picks the line or the file path. A refused or
 * failed entry does not stop those after it. Callers that hold the flag already, such as
 * MergeEntries, call EraseEntryHeld directly.
 */
#include "operations/erase.h"

#include <string>

#include "operations/entry_files.h"
#include "operations/node_lock.h"
#include "outbound/list_text.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kTitle = IDS_ERASE_ERROR_TITLE;

// Records one failure twice, in the notice for the operator and in the entry's outcome. The notice
// has to take its copy first, because the second use moves the value away.
ItemStatus Fail(Outcome* outcome, size_t index, int message, Severity severity,
                std::optional<FileFailure> failure = std::nullopt) {
  Notice& n = outcome->Tell(message, kTitle, severity);
  n.failure = failure;
  outcome->AddEntry(index, ItemStatus::kFailed).failure = std::move(failure);
  return ItemStatus::kFailed;
}

ItemStatus Removed(Outcome* outcome, size_t index) {
  outcome->AddEntry(index, ItemStatus::kDone).change = EntryOutcome::Change::kRemoved;
  outcome->followUp.And(FollowUp::Kind::kRepaint);
  return ItemStatus::kDone;
}

ItemStatus EraseLine(const OperationContext& context, const EntryRef& entry, size_t index,
                     Outcome* outcome) {
  if (!entry.listKnown)  // its list has left the outbound list
    return Fail(outcome, index, MSG_OPEN_FAILED, Severity::kPlain);
  // A list with a line cut by the scan (longer than any path) is not read
  // whole again, nor rewritten: its lines are not what the list shows.
  if (!entry.listRewritable) return Fail(outcome, index, MSG_LIST_NOT_REWRITABLE, Severity::kError);
  const std::string path =
      OnDiskPath(context.fs, RefDirectory(context, entry), entry.listName);
  std::string bytes;
  FsStatus st;
  const ReadResult read = ReadWholeFile(context.fs, path, &bytes, ENTRY_FILE_READ_LIMIT, &st);
  if (read != ReadResult::kRead)
    return Fail(outcome, index, MSG_OPEN_FAILED, Severity::kPlain,
                Failure(read == ReadResult::kReadFailed ? FileOp::kRead : FileOp::kOpen, path, st));
  ListText text = SplitListText(bytes);
  size_t line = entry.lineIndex;
  if (line >= text.lines.size() || text.lines[line].Content(bytes) != entry.listedPath) {
    line = text.lines.size();
    for (size_t i = 0; i < text.lines.size(); ++i) {
      if (text.lines[i].Content(bytes) == entry.listedPath) {
        line = i;
        break;
      }
    }
  }
  // The line count serves as "not found", being one past the last valid index. A list with no
  // lines ends here too.
  if (line == text.lines.size()) {
    Fail(outcome, index, MSG_LINE_GONE, Severity::kError);
    outcome->followUp.And(FollowUp::Kind::kRescan, entry.address);
    return ItemStatus::kFailed;
  }
  st = context.fs.ReplaceContents(path, WithoutLine(bytes, text.lines[line]));
  if (!st)
    return Fail(outcome, index, MSG_WRITE_FAILED, Severity::kError,
                Failure(FileOp::kWrite, path, st));
  return Removed(outcome, index);
}

ItemStatus EraseFile(const OperationContext& context, const EntryRef& entry, size_t index,
                     Outcome* outcome) {
  const std::string path = OnDiskPath(context.fs, RefDirectory(context, entry), entry.name);
  const FsStatus st = context.fs.Remove(path);
  if (!st)
    return Fail(outcome, index, MSG_ERASE_FAILED, Severity::kError,
                Failure(FileOp::kRemove, path, st));
  return Removed(outcome, index);
}

}  // namespace

bool EraseTakesNodeFlag(const EntryRef& entry) {
  switch (TypeBits(entry.typeWord)) {
    case TYPE_BUSY:
    case TYPE_CALL_BUSY:  // the mailer's own lock: taking the flag would fail on it
    case TYPE_OTHER:
    case TYPE_BAD_ZONE:
      return false;
    // A tick whose zone, net and node are all 0 has no node whose flag could be taken.
    case TYPE_TICK:
      return entry.address.zone != 0 || entry.address.net != 0 || entry.address.node != 0;
    default:
      return true;
  }
}

ItemStatus EraseEntryHeld(const OperationContext& context, const EntryRef& entry, size_t index,
                          Outcome* outcome) {
  if (entry.listed()) return EraseLine(context, entry, index, outcome);
  return EraseFile(context, entry, index, outcome);
}

Outcome EraseEntries(const OperationContext& context, const EraseRequest& request) {
  Outcome outcome;
  for (size_t i = 0; i < request.entries.size(); ++i) {
    const EntryRef& entry = request.entries[i];
    // The lock lives for one entry, so two entries of the same node take and give back the flag
    // twice, and a mailer can get in between them. An entry that needs no flag passes an untaken
    // lock to ReleaseTelling.
    NodeLock lock(context);
    if (EraseTakesNodeFlag(entry)) {
      LockRefusal refused;
      if (!lock.Take(RefFlagDirectory(context, entry), entry.address, &refused)) {
        TellRefused(&outcome, refused, kTitle);
        EntryOutcome& e = outcome.AddEntry(i, refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed);
        e.failure = refused.failure;
        outcome.Node(entry.address).status = e.status;
        continue;
      }
    }
    (void)EraseEntryHeld(context, entry, i, &outcome);
    ReleaseTelling(&lock, &outcome, kTitle);
  }
  return outcome;
}

}  // namespace vnk
