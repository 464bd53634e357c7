/*
 * Changes the flavor of packets and attach lists by renaming them to the extension of the new
 * flavor, and joins two files when the new name is taken. FlavorItemOf prepares an item from the
 * scanned list, noting the file that already has the new name. ChangeFlavor tries the rename under
 * the node's busy flag; if the name exists and a target was noted, it gives the flag back, asks,
 * takes the flag again and calls MergeEntries. That writes the target first and then erases the
 * source through EraseEntryHeld, putting the target's old bytes back if the erase fails.
 */
#include "operations/flavor.h"

#include <string>
#include <string_view>

#include "operations/entry_files.h"
#include "operations/erase.h"
#include "operations/node_lock.h"
#include "operations/poll_packet.h"
#include "outbound/list_text.h"
#include "outbound/outbound_list.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr int kFlavorTitle = IDS_FLAVOR_ERROR_TITLE;
constexpr int kMergeTitle = IDS_MERGE_ERROR_TITLE;

// A failed merge: its notice and the entry's outcome.
bool MergeFailed(Outcome* outcome, size_t index, int message,
                 std::optional<FileFailure> failure = std::nullopt) {
  // The notice takes a copy before the entry's outcome takes the value itself; the other way round
  // it would get a moved-from failure.
  outcome->Tell(message, kMergeTitle).failure = failure;
  outcome->AddEntry(index, ItemStatus::kFailed).failure = std::move(failure);
  return false;
}

// Reads one side of a merge: false after its notice.
bool ReadSide(const OperationContext& context, const std::string& path, int openMessage,
              int readMessage, size_t index, Outcome* outcome, std::string* bytes) {
  FsStatus st;
  switch (ReadWholeFile(context.fs, path, bytes, ENTRY_FILE_READ_LIMIT, &st)) {
    case ReadResult::kRead:
      return true;
    case ReadResult::kMissing:
    case ReadResult::kOpenFailed:
      return MergeFailed(outcome, index, openMessage, Failure(FileOp::kOpen, path, st));
    case ReadResult::kReadFailed:
      return MergeFailed(outcome, index, readMessage, Failure(FileOp::kRead, path, st));
  }
  // The four results above all return, so this is reached only by a value outside the enumeration.
  return false;
}

// Looks at the disk on each call, so the path follows the letter case the file has at that moment.
std::string PathOf(const OperationContext& context, const EntryRef& entry) {
  return OnDiskPath(context.fs, RefDirectory(context, entry), entry.name);
}

// The file work of a merge.  True when the target holds what it must; then
// *targetBefore holds the target's old bytes when it was changed (for
// putting it back), and is empty when nothing had to be written.  False
// after the failure has been recorded; both files are as they were.
bool MergePackets(const OperationContext& context, const EntryRef& target,
                  const EntryRef& source, size_t index, Outcome* outcome,
                  std::optional<std::string>* targetBefore) {
  targetBefore->reset();
  // The source is read first: when it has no message to move, the target is not even opened.
  std::string in;
  if (!ReadSide(context, PathOf(context, source), MSG_MERGE_INPUT_OPEN, MSG_MERGE_INPUT_READ,
                index, outcome, &in))
    return false;
  // Returning true with *targetBefore empty lets MergeEntries go on to erase the source, with
  // nothing to put back should that fail.
  if (in.size() <= PKT_POLL_SIZE) return true;  // no message to move
  if (!EndsAsPacket(in)) return MergeFailed(outcome, index, MSG_MERGE_INPUT_DAMAGED);
  const std::string targetPath = PathOf(context, target);
  std::string out;
  if (!ReadSide(context, targetPath, MSG_MERGE_OUTPUT_OPEN, MSG_MERGE_OUTPUT_READ, index, outcome,
                &out))
    return false;
  // The closing word is cut off below by its length alone, so a target that does not end in one
  // would lose the last bytes of a message.
  if (!EndsAsPacket(out)) return MergeFailed(outcome, index, MSG_MERGE_OUTPUT_DAMAGED);

  // The target up to its closing word, then the source's messages and its
  // closing word.
  std::string merged(out, 0, out.size() - PKT_END_SIZE);
  // Skips the source's packet header, since the target's own header stays in front. The result has
  // out.size() + in.size() - PKT_END_SIZE - PKT_HEADER_SIZE bytes and a single closing word, the
  // source's.
  merged.append(in, PKT_HEADER_SIZE, std::string::npos);
  if (FsStatus st = context.fs.ReplaceContents(targetPath, merged); !st)
    return MergeFailed(outcome, index, MSG_MERGE_WRITE_FAILED,
                       Failure(FileOp::kWrite, targetPath, st));
  *targetBefore = std::move(out);
  return true;
}

bool MergeAttachLists(const OperationContext& context, const EntryRef& target,
                      const EntryRef& source, size_t index, Outcome* outcome,
                      std::optional<std::string>* targetBefore) {
  targetBefore->reset();
  const std::string targetPath = PathOf(context, target);
  std::string out, in;
  // Unlike in MergePackets, the target is read before the source is known to hold anything, so an
  // unreadable target fails the merge even when there are no lines to add.
  if (!ReadSide(context, targetPath, MSG_MERGE_OUTPUT_OPEN, MSG_MERGE_OUTPUT_READ, index, outcome,
                &out))
    return false;
  if (!ReadSide(context, PathOf(context, source), MSG_MERGE_INPUT_OPEN, MSG_MERGE_INPUT_READ,
                index, outcome, &in))
    return false;
  in.resize(SplitListText(in).textEnd);  // what follows an end-of-file mark is no line
  // Tested after the cut, so a source that begins with the end-of-file mark counts as empty too.
  // The target is left unwritten and *targetBefore stays empty.
  if (in.empty()) return true;
  if (FsStatus st = context.fs.ReplaceContents(targetPath, AppendToListText(out, in)); !st)
    return MergeFailed(outcome, index, MSG_MERGE_WRITE_FAILED,
                       Failure(FileOp::kWrite, targetPath, st));
  *targetBefore = std::move(out);
  return true;
}

// The name `name` takes with the extension of `typeWord`: its part before
// its first ".", then the extension.
std::string FlavoredName(std::string_view name, const char* extension) {
  // With the extension ".flo", "a.b.c" becomes "a.flo". A name without a "." is kept whole and
  // gets the extension added, since find then gives npos and substr takes everything.
  return std::string(name.substr(0, name.find('.'))) + extension;
}

}  // namespace

// An entry that is neither an attach list nor a packet comes back without a target; ChangeFlavor
// makes the same test and skips it with a notice.
FlavorItem FlavorItemOf(const OutboundList& list, const OutboundEntry& entry, uint32_t flavor) {
  FlavorItem item;
  item.entry = RefOf(entry);
  const uint32_t type = TypeBits(entry.typeWord);
  const char* extension = ExtensionForType(type | FlavorWord(flavor));
  if (extension == nullptr || (type != TYPE_ATTACH_LIST && type != TYPE_PACKET)) return item;
  const std::string newName = FlavoredName(entry.name, extension);
  for (const OutboundEntry* x = list.front(); x != nullptr; x = x->next) {
    // The entry itself must be passed over: when it has the wanted flavor already, its own name
    // equals newName and it would become its own merge target.
    if (x == &entry || IsListedEntry(*x) || !EqualsNoCase(x->name, newName) ||
        !EqualsNoCase(x->pointDir, entry.pointDir))
      continue;  // another file, or one of the same name in another directory
    item.target = RefOf(*x);
    break;
  }
  return item;
}

// The caller holds the node's busy flag, as EraseEntryHeld requires. The target is written before
// the source is erased, so a run cut short between the two leaves messages or lines twice rather
// than losing them.
ItemStatus MergeEntries(const OperationContext& context, const EntryRef& target,
                        const EntryRef& source, size_t index, Outcome* outcome) {
  const uint32_t type = TypeBits(target.typeWord);
  if (type != TypeBits(source.typeWord) || (type != TYPE_PACKET && type != TYPE_ATTACH_LIST)) {
    outcome->Tell(MSG_MERGE_MISMATCH, IDS_INTERNAL_ERROR_TITLE);
    outcome->AddEntry(index, ItemStatus::kFailed);
    return ItemStatus::kFailed;
  }
  // Set only when the target was rewritten, which is how the undo below knows whether there is
  // anything to put back.
  std::optional<std::string> before;
  const bool merged =
      type == TYPE_PACKET ? MergePackets(context, target, source, index, outcome, &before)
                          : MergeAttachLists(context, target, source, index, outcome, &before);
  if (!merged) return ItemStatus::kFailed;
  const NetAddress node = target.address;
  // EraseEntryHeld records the entry's outcome and, on failure, its notice, so neither is added
  // again further down.
  if (EraseEntryHeld(context, source, index, outcome) == ItemStatus::kDone) {
    outcome->followUp.And(FollowUp::Kind::kRescan, node);
    return ItemStatus::kDone;
  }
  // The source stays: the target must not hold its messages twice over.
  if (before) {
    const std::string targetPath = PathOf(context, target);
    // If this fails as well, the target keeps the joined contents while the source still exists;
    // the rescan lets the outbound list show what is really there.
    if (FsStatus st = context.fs.ReplaceContents(targetPath, *before); !st) {
      outcome->Tell(MSG_MERGE_UNDO_FAILED, kMergeTitle).failure =
          Failure(FileOp::kWrite, targetPath, st);
      outcome->followUp.And(FollowUp::Kind::kRescan, node);
    }
  }
  return ItemStatus::kFailed;
}

// Items are handled one by one, and a skipped, busy or failed one does not stop the rest. A file
// joined into its target is reported as removed, since the entry of the request is the merge's
// source.
Outcome ChangeFlavor(const OperationContext& context, const FlavorRequest& request,
                     Questions& questions) {
  Outcome outcome;
  for (size_t i = 0; i < request.items.size(); ++i) {
    const EntryRef& entry = request.items[i].entry;
    const uint32_t type = TypeBits(entry.typeWord);
    const char* extension = ExtensionForType(type | FlavorWord(request.flavor));
    if (extension == nullptr || (type != TYPE_ATTACH_LIST && type != TYPE_PACKET)) {
      outcome.Tell(MSG_NOT_BUNDLE_OR_LIST, kFlavorTitle);
      outcome.AddEntry(i, ItemStatus::kSkipped);
      continue;
    }
    const std::string dir = RefDirectory(context, entry);
    const std::string oldName = OnDiskName(context.fs, dir, entry.name);
    const size_t dot = oldName.find('.');
    const std::string newName = FlavoredName(oldName, extension);
    // Letter case is ignored: with the extension ".flo", a file on disk as "x.FLO" has the flavor
    // already and is skipped rather than renamed.
    if (dot != std::string::npos && EqualsNoCase(oldName.substr(dot), extension)) {
      outcome.Tell(MSG_SAME_FLAVOR, kFlavorTitle);
      outcome.AddEntry(i, ItemStatus::kSkipped);
      continue;
    }

    const std::string flagDir = RefFlagDirectory(context, entry);
    LockRefusal refused;
    // Shared by both attempts to take the flag. It reads `refused` by reference, so it reports the
    // attempt made just before the call.
    auto refusedAt = [&] {
      TellRefused(&outcome, refused, kFlavorTitle);
      EntryOutcome& e =
          outcome.AddEntry(i, refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed);
      e.failure = refused.failure;
      outcome.Node(entry.address).status = e.status;
    };
    // Declared outside the block so that the answer of the rename outlives the lock, which is
    // given back before anything is asked.
    FsStatus st;
    {
      NodeLock lock(context);
      if (!lock.Take(flagDir, entry.address, &refused)) {
        refusedAt();
        continue;
      }
      // Both names are joined to the same directory, so a file in a point directory stays there.
      // The merge below depends on Rename answering kExists when the new name is taken.
      st = context.fs.Rename(JoinPath(dir, oldName), JoinPath(dir, newName));
      ReleaseTelling(&lock, &outcome, kFlavorTitle);
    }
    if (st) {
      EntryOutcome& e = outcome.AddEntry(i, ItemStatus::kDone);
      e.change = EntryOutcome::Change::kRenamed;
      e.name = newName;
      e.typeWord = type | FlavorWord(request.flavor);
      outcome.followUp.And(FollowUp::Kind::kRepaint);
      continue;
    }
    // The target was noted from the scanned list. When the name is taken by a file without such a
    // row, there is nothing to merge into and the item ends in the rename failure below.
    if (st.code() == FsCode::kExists && request.items[i].target) {
      // The flag is not held while the question waits: the mailer may work
      // on the node meanwhile.  The merge reads both files afresh.
      if (!questions.Ask(Question::kMergeIntoExisting)) {
        // Declined: the rename did not happen and no merge has begun, so both files keep their
        // names and contents.
        outcome.AddEntry(i, ItemStatus::kSkipped);
        continue;
      }
      NodeLock lock(context);
      // The flag was free during the question, so this second attempt can be refused although the
      // first one succeeded.
      if (!lock.Take(flagDir, entry.address, &refused)) {
        refusedAt();
        continue;
      }
      (void)MergeEntries(context, *request.items[i].target, entry, i, &outcome);
      ReleaseTelling(&lock, &outcome, kFlavorTitle);
      continue;
    }
    outcome.Tell(MSG_RENAME_BUNDLE_FAILED, kFlavorTitle).failure =
        Failure(FileOp::kRename, JoinPath(dir, oldName), st, JoinPath(dir, newName));
    // Takes the failure back out of the notice just added, so no other notice may be told between
    // these two statements.
    outcome.AddEntry(i, ItemStatus::kFailed).failure = outcome.notices.back().failure;
  }
  return outcome;
}

}  // namespace vnk
