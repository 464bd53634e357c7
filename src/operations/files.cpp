#include "operations/files.h"

#include <string_view>

#include "core/address.h"
#include "core/entry_types.h"
#include "operations/entry_files.h"
#include "operations/node_lock.h"
#include "operations/poll.h"
#include "outbound/list_text.h"
#include "outbound/outbound_entry.h"
#include "outbound/point_dirs.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The last part of a path.
std::string_view BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One request line without its line end.
std::string RequestLine(FileSystem& fs, const RequestedFile& f, bool update) {
  std::string line = f.name;
  if (f.password.empty()) {
    line += ' ';
  } else {
    line += " !";
    line += f.password;
  }
  if (update) {
    FileInfo info;
    // The local file as it is now, by its own name; a name that no longer
    // names one file (a wildcard, a file removed since) gets no time stamp.
    if (!HasWildcard(BaseName(f.localPath)) && fs.GetInfo(f.localPath, &info).ok() &&
        info.kind == FileKind::kRegular) {
      line += ' ';
      line += f.prefix;
      line += std::to_string(info.lastWriteSeconds);
    }
  }
  return line;
}

// What one node's list needs: where its files lie, what is written, and
// whether a new list brings a poll.
struct ListWrite {
  int title;
  const char* extension;  // of the list
  std::string lines;
  uint32_t pollWord = 0;  // non-zero: a list that is new gets a poll of this type word
};

// Writes `write` for `node` under its busy flag.  True when the node got
// its lines (a failed poll is told of, but the lines are there).
bool WriteForNode(const OperationContext& context, const ListWrite& write,
                  const NetAddress& address, Outcome* outcome) {
  const std::string titleNode = FormatAddressWithPoint(address);
  NodeOutcome& node = outcome->Node(address);
  auto failed = [&](int message, FileFailure failure) {
    node.status = ItemStatus::kFailed;
    node.failure = failure;
    Notice& n = outcome->Tell(message, write.title);
    n.titleNode = titleNode;
    n.failure = std::move(failure);
    return false;
  };
  // The zone's outbound is made when missing, as mailers make it; a
  // point's files go into its point directory, made when missing
  // (outbound/point_dirs.h), named by the point.
  std::string zoneDir;
  if (FsStatus st = MakeZoneOutbound(context.fs, context.outboundDir, address.zone,
                                     context.BaseZone(), &zoneDir);
      !st)
    return failed(MSG_NO_OUTBOUND, Failure(FileOp::kMakeDirectory, zoneDir, st));
  std::string dir;
  if (FsStatus st = MakeAddressDirectory(context.fs, zoneDir, address, &dir); !st)
    return failed(MSG_WRITE_FAILED, Failure(FileOp::kMakeDirectory, dir, st));
  NodeLock lock(context.fs);
  LockRefusal refused;
  if (!lock.Take(dir, address, &refused)) {
    TellRefused(outcome, refused, write.title, titleNode);
    node.status = refused.busy() ? ItemStatus::kBusy : ItemStatus::kFailed;
    node.failure = refused.failure;
    return false;
  }
  const std::string fileName = AddressFileName(address, write.extension);
  std::string onDisk;
  const bool existed = context.fs.FindNameNoCase(dir, fileName, &onDisk);
  const std::string path = JoinPath(dir, existed ? onDisk : fileName);
  std::string bytes;
  FsStatus st;
  const ReadResult read = ReadWholeFile(context.fs, path, &bytes, ENTRY_FILE_READ_LIMIT, &st);
  bool written = false;
  std::optional<FileFailure> failure;
  int message = 0;
  if (read != ReadResult::kRead && read != ReadResult::kMissing) {
    message = MSG_OPEN_FAILED;
    failure = Failure(FileOp::kRead, path, st);
  } else {
    // A new request file needs a poll to make the mailer call; a poll that
    // exists already does the same.  The poll comes first, so that a
    // request is never left without one, even by a run cut short between
    // the two.
    bool polled = false;
    if (write.pollWord != 0 && !existed) {
      const PollResult poll = WritePollPacket(context.fs, context.clock, context.own,
                                              write.pollWord, address, dir, &st);
      if (poll == PollResult::kFailed) {
        message = MSG_POLL_CREATE_FAILED;
        failure = Failure(FileOp::kCreate, PollPath(dir, address, write.pollWord), st);
      }
      polled = poll == PollResult::kWritten;
    }
    if (!failure) {
      if (st = context.fs.ReplaceContents(path, AppendToListText(bytes, write.lines)); !st) {
        message = MSG_WRITE_FAILED;
        failure = Failure(FileOp::kWrite, path, st);
        // Nothing stays of it: the poll made for it goes again.
        if (polled) (void)context.fs.Remove(PollPath(dir, address, write.pollWord));
      } else {
        written = true;
      }
    }
  }
  // The notices come after the flag is given back.
  FileFailure left;
  const bool released = lock.Release(&left);
  if (written) {
    node.status = ItemStatus::kDone;
  } else {
    failed(message, *failure);
  }
  if (!released) {
    Notice& n = outcome->Tell(MSG_BUSY_FLAG_LEFT, write.title);
    n.titleNode = titleNode;
    n.failure = left;
  }
  return written;
}

Outcome WriteForNodes(const OperationContext& context, const std::vector<NetAddress>& nodes,
                      size_t files, const ListWrite& write) {
  Outcome outcome;
  if (nodes.empty()) {
    outcome.Tell(MSG_NO_NODES, write.title);
    return outcome;
  }
  if (files == 0) {
    outcome.Tell(MSG_NO_FILES, write.title);
    return outcome;
  }
  std::string gotNothing;
  for (const NetAddress& node : nodes) {
    if (WriteForNode(context, write, node, &outcome)) continue;
    if (!gotNothing.empty()) gotNothing += ", ";
    gotNothing += FormatAddressWithPoint(node);
  }
  if (!gotNothing.empty())
    outcome.Tell(MSG_NODES_GOT_NOTHING, write.title, Severity::kWarning).detail = gotNothing;
  for (const NodeOutcome& n : outcome.nodes) {
    if (n.status != ItemStatus::kDone) continue;
    outcome.followUp.And(FollowUp::Kind::kRescan, nodes.front());
    break;
  }
  return outcome;
}

}  // namespace

Outcome WriteAttachLists(const OperationContext& context, const SendRequest& request) {
  ListWrite write;
  write.title = IDS_SEND_FILES_TITLE;
  const char* extension = ExtensionForType(TYPE_ATTACH_LIST | FlavorWord(request.flavor));
  write.extension = extension != nullptr ? extension : ".flo";
  for (const SentFile& f : request.files) {
    if (f.prefix != ' ') write.lines += f.prefix;
    write.lines += f.path;
    write.lines += LIST_LINE_END;
  }
  return WriteForNodes(context, request.nodes, request.files.size(), write);
}

Outcome WriteRequests(const OperationContext& context, const FileRequest& request) {
  ListWrite write;
  write.title = request.update ? IDS_UPDATE_REQUEST_TITLE : IDS_REQUEST_FILES_TITLE;
  write.extension = ".REQ";
  write.pollWord = TYPE_PACKET | FlavorWord(request.flavor);
  for (const RequestedFile& f : request.files) {
    write.lines += RequestLine(context.fs, f, request.update);
    write.lines += LIST_LINE_END;
  }
  return WriteForNodes(context, request.nodes, request.files.size(), write);
}

}  // namespace vnk
