/*
 * Gives orphaned bundles and requests something that makes the mailer send them. UnOrphanItemOf
 * notes from a scanned list whether an entry is already sent, UnOrphanRefusal turns that into a
 * notice or none, and UnOrphan runs the same refusal again before it touches the disk. For each
 * accepted item it makes the directory, takes the node's flag, adds a list line or a poll, gives
 * the flag back and records the result. Items are independent: one that is refused, busy or failed
 * leaves the next to run.
 */
#include "operations/unorphan.h"

#include <string>

#include "operations/entry_files.h"
#include "operations/node_lock.h"
#include "operations/poll.h"
#include "outbound/list_text.h"
#include "outbound/outbound_list.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

Notice Plain(int message) {
  Notice n;
  n.message = message;
  n.severity = Severity::kPlain;
  return n;
}

// Appends the bundle's line to the node's (or point's) attach list of
// `flavorWord` in `dir`, the directory of its files.  False after the
// failure has been recorded.
bool AttachBundle(const OperationContext& context, const std::string& dir,
                  const EntryRef& bundle, uint32_t flavorWord, FileFailure* failure,
                  int* message) {
  // Type and flavor together pick the extension, so each flavor has its own list.
  const char* extension = ExtensionForType(TYPE_ATTACH_LIST | flavorWord);
  const std::string listPath =
      OnDiskPath(context.fs, dir, AddressFileName(bundle.address, extension));
  const std::string bundleDir = RefDirectory(context, bundle);
  std::string line = JoinPath(bundleDir, OnDiskName(context.fs, bundleDir, bundle.name));
  line.append(LIST_LINE_END);
  std::string bytes;
  FsStatus st;
  // Follows the step tried, so that a failure names a create or a write correctly.
  FileOp op = FileOp::kWrite;
  switch (ReadWholeFile(context.fs, listPath, &bytes, ENTRY_FILE_READ_LIMIT, &st)) {
    case ReadResult::kRead:
      st = context.fs.ReplaceContents(listPath, AppendToListText(bytes, line));
      break;
    case ReadResult::kMissing:  // a new list; never a twin of one in another case
      op = FileOp::kCreate;
      // Exclusive, so a list that appeared since the read is not overwritten; the create fails and
      // is reported instead.
      st = context.fs.CreateExclusive(listPath, line);
      break;
    // A list that cannot be read is left as it is, since rewriting it without its old lines would
    // lose them.
    case ReadResult::kOpenFailed:
    case ReadResult::kReadFailed:
      *failure = Failure(FileOp::kRead, listPath, st);
      *message = MSG_OPEN_FAILED;
      return false;
  }
  if (!st) {
    *failure = Failure(op, listPath, st);
    *message = MSG_WRITE_FAILED;
    return false;
  }
  return true;
}

}  // namespace

// `entry` must be an element of `list` itself, not a copy, because it is told apart from the
// others by its address in memory.
UnOrphanItem UnOrphanItemOf(const OutboundList& list, const OutboundEntry& entry) {
  UnOrphanItem item;
  item.entry = RefOf(entry);
  const bool bundle = TypeBits(entry.typeWord) == TYPE_ARCMAIL;
  for (const OutboundEntry* x = list.front(); x != nullptr; x = x->next) {
    // The same zone, node and point: a point's files are not its node's.
    if (x == &entry || x->address != entry.address) continue;
    const uint32_t t = TypeBits(x->typeWord);
    // A bundle needs a line naming it in any letter case: "00FA0007.MO0" matches "00fa0007.mo0".
    // For a request, any packet or attach list of the node is enough.
    if (bundle ? t == TYPE_ATTACHED_FILE && EqualsNoCase(x->name, entry.name)
               : t == TYPE_PACKET || t == TYPE_ATTACH_LIST) {
      item.sent = true;
      break;
    }
  }
  return item;
}

// The order decides the notice: an empty bundle that a list still names is reported as truncated,
// not as already sent.
std::optional<Notice> UnOrphanRefusal(const UnOrphanItem& item) {
  const uint32_t type = TypeBits(item.entry.typeWord);
  if (type != TYPE_ARCMAIL && type != TYPE_REQUEST) return Plain(MSG_UNORPHAN_INVALID);
  if (type == TYPE_ARCMAIL && item.entry.size == 0) return Plain(MSG_TRUNCATED_NOT_ORPHAN);
  if (item.sent) return Plain(MSG_NOT_ORPHAN);
  return std::nullopt;
}

Outcome UnOrphan(const OperationContext& context, const UnOrphanRequest& request) {
  Outcome outcome;
  const uint32_t flavorWord = FlavorWord(request.flavor);
  for (size_t i = 0; i < request.items.size(); ++i) {
    const EntryRef& entry = request.items[i].entry;
    // Checked before the directory and the flag, so a refused item leaves nothing behind on disk.
    if (std::optional<Notice> refused = UnOrphanRefusal(request.items[i])) {
      outcome.notices.push_back(*refused);
      outcome.AddEntry(i, ItemStatus::kSkipped);
      continue;
    }
    const NetAddress address = entry.address;
    // A failure goes to three places: the notice, the entry at index `i` and its node.
    auto failed = [&](int message, FileFailure failure) {
      outcome.Tell(message, 0).failure = failure;
      outcome.AddEntry(i, ItemStatus::kFailed).failure = failure;
      outcome.Node(address) = NodeOutcome{address, ItemStatus::kFailed, failure};
    };
    std::string dir;
    // Comes before the lock because the flag is a file in this very directory, which may not exist
    // yet for a point.
    if (FsStatus st = MakeAddressDirectory(context.fs, context.outboundDir, address, &dir); !st) {
      failed(MSG_WRITE_FAILED, Failure(FileOp::kMakeDirectory, dir, st));
      continue;
    }
    NodeLock lock(context);
    LockRefusal refused;
    if (!lock.Take(dir, address, &refused)) {
      TellRefused(&outcome, refused, 0);
      const ItemStatus status = refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed;
      outcome.AddEntry(i, status).failure = refused.failure;
      outcome.Node(address) = NodeOutcome{address, status, refused.failure};
      continue;
    }
    bool done = true;
    int message = 0;
    FileFailure failure;
    if (TypeBits(entry.typeWord) == TYPE_ARCMAIL) {
      done = AttachBundle(context, dir, entry, flavorWord, &failure, &message);
    } else {
      FsStatus st;
      // Only kFailed counts as failure; any other result, such as a poll that was already there,
      // leaves `done` true.
      if (WritePollPacket(context.fs, context.clock, context.own, TYPE_PACKET | flavorWord,
                          address, dir, &st) == PollResult::kFailed) {
        done = false;
        message = MSG_POLL_CREATE_FAILED;
        failure = Failure(FileOp::kCreate, PollPath(dir, address, TYPE_PACKET | flavorWord), st);
      }
    }
    // The notices come after the flag is given back.
    FileFailure left;
    // Reached after success and failure alike, so the next item can take the same node's flag
    // again.
    const bool released = lock.Release(&left);
    if (done) {
      outcome.AddEntry(i, ItemStatus::kDone);
      outcome.Node(address).status = ItemStatus::kDone;
      outcome.followUp.And(FollowUp::Kind::kRescan, address);
    } else {
      failed(message, failure);
    }
    // Told on its own: a flag left behind does not turn a finished item into a failed one.
    if (!released) outcome.Tell(MSG_BUSY_FLAG_LEFT, 0).failure = left;
  }
  return outcome;
}

}  // namespace vnk
