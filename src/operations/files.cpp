#include "operations/files.h"

#include <algorithm>
#include <memory>
#include <set>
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

bool HasBlank(std::string_view s) { return s.find_first_of(" \t") != std::string_view::npos; }

// One request line without its line end.
std::string RequestLine(FileSystem& fs, const RequestedFile& f, bool update) {
  std::string line = f.name;
  if (!f.password.empty()) {
    line += " !";
    line += f.password;
  }
  if (update) {
    FileInfo info;
    // The local file as it is now, by its own name; a name that no longer
    // names one file (a wildcard, a file removed since) gets no time stamp.
    if (!HasWildcard(BaseName(f.localPath)) && fs.GetInfo(f.localPath, &info).ok() &&
        info.kind == FileKind::kRegular) {
      line += f.prefix == '-' ? " -" : " +";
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
    return failed(MessageFor(MSG_NO_OUTBOUND, st), Failure(FileOp::kMakeDirectory, zoneDir, st));
  std::string dir;
  if (FsStatus st = MakeAddressDirectory(context.fs, zoneDir, address, &dir); !st)
    return failed(MessageFor(MSG_WRITE_FAILED, st), Failure(FileOp::kMakeDirectory, dir, st));
  NodeLock lock(context);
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
    message = MessageFor(MSG_OPEN_FAILED, st);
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
        message = MessageFor(MSG_WRITE_FAILED, st);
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

// A request refused before any node is touched.
Outcome Refused(int message, int title, std::string_view name) {
  Outcome outcome;
  outcome.Tell(message, title).detail = std::string(name);
  return outcome;
}

}  // namespace

std::vector<std::string> FilesMatching(FileSystem& fs, const std::string& path) {
  std::vector<std::string> found;
  const size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base.front() == '.') return found;
  // A name that is a file as it stands (one the file chooser gave, even
  // with a "*" in it) is that file.
  FileInfo info;
  if (fs.GetInfo(path, &info).ok() && info.kind == FileKind::kRegular) {
    found.push_back(path);
    return found;
  }
  if (!HasWildcard(base) || HasWildcard(dir)) return found;
  std::unique_ptr<DirectorySearch> search = fs.Search(dir, base, SearchKind::kFiles);
  if (!search) return found;
  std::vector<std::string> names;
  while (search->Next(&info)) {
    if (info.kind == FileKind::kRegular && !info.name.empty() && info.name.front() != '.' &&
        WildcardMatchExactCase(base, info.name))
      names.push_back(info.name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) found.push_back(dir.empty() ? name : JoinPath(dir, name));
  return found;
}

bool ExpandSentFiles(FileSystem& fs, const std::vector<SentFile>& files,
                     std::vector<SentFile>* expanded, std::string* unmatched) {
  expanded->clear();
  std::set<std::string> taken;
  for (const SentFile& f : files) {
    if (!HasWildcard(f.path)) {
      if (taken.insert(f.path).second) expanded->push_back(f);
      continue;
    }
    const std::vector<std::string> paths = FilesMatching(fs, f.path);
    if (paths.empty()) {
      *unmatched = f.path;
      return false;
    }
    for (const std::string& path : paths)
      if (taken.insert(path).second) expanded->push_back(SentFile{path, f.prefix});
  }
  return true;
}

int RequestFieldFault(std::string_view name, std::string_view password) {
  if (HasBlank(name)) return MSG_REQUEST_NAME_BLANK;
  if (HasBlank(password)) return MSG_REQUEST_PASSWORD_BLANK;
  return 0;
}

Outcome WriteAttachLists(const OperationContext& context, const SendRequest& request) {
  ListWrite write;
  write.title = IDS_SEND_FILES_TITLE;
  const char* extension = ExtensionForType(TYPE_ATTACH_LIST | FlavorWord(request.flavor));
  write.extension = extension != nullptr ? extension : ".flo";
  std::vector<SentFile> files;
  std::string unmatched;
  if (!request.nodes.empty() && !ExpandSentFiles(context.fs, request.files, &files, &unmatched))
    return Refused(MSG_FILE_NOT_FOUND, write.title, unmatched);
  for (const SentFile& f : files) {
    if (f.prefix != ' ') write.lines += f.prefix;
    write.lines += f.path;
    write.lines += LIST_LINE_END;
  }
  return WriteForNodes(context, request.nodes, files.size(), write);
}

Outcome WriteRequests(const OperationContext& context, const FileRequest& request) {
  ListWrite write;
  write.title = request.update ? IDS_UPDATE_REQUEST_TITLE : IDS_REQUEST_FILES_TITLE;
  write.extension = ".REQ";
  write.pollWord = TYPE_PACKET | FlavorWord(request.flavor);
  for (const RequestedFile& f : request.files) {
    if (int fault = RequestFieldFault(f.name, f.password); fault != 0 && !request.nodes.empty())
      return Refused(fault, write.title, f.name);
    write.lines += RequestLine(context.fs, f, request.update);
    write.lines += LIST_LINE_END;
  }
  return WriteForNodes(context, request.nodes, request.files.size(), write);
}

}  // namespace vnk
