/*
 * Lets a change that spans several files be finished or undone after a run is killed midway.
 * JoinFiles and MoveRewritten write a journal naming the files and the busy flags held, hide the
 * source under another name, give the target its new contents, delete the hidden file and remove
 * the journal last. RecoverUnfinished reads a journal left behind, regains the flags through
 * RecoveryFlags and judges by the files it finds whether to go forward or back. It relies on the
 * order of steps in the two writers, so neither side can be changed alone.
 */
#include "operations/change_journal.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "operations/entry_files.h"
#include "operations/node_lock.h"
#include "outbound/busy_flag.h"
#include "platform/file_system.h"
#include "platform/hex.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

constexpr std::string_view kMagic = "vornak-journal 1";
// Far more than a journal of a few paths holds.
constexpr size_t kJournalLimit = 64 * 1024;
// A busy flag holds a process id and a line end.
constexpr uint64_t kFlagLimit = 64;

// Keeps a value on one line of the journal, since a newline in a path would end the line early.
// Backslashes are doubled so that Unescape can tell an escaped newline from a backslash followed
// by an n.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses Escape and refuses what Escape cannot produce: a backslash at the end, or one before a
// character other than a backslash or n. On false, `*out` holds the part read so far.
bool Unescape(std::string_view s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      *out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    if (s[i] == '\\') {
      *out += '\\';
    } else if (s[i] == 'n') {
      *out += '\n';
    } else {
      return false;
    }
  }
  return true;
}

void SplitAtLastSlash(const std::string& path, std::string* dir, std::string* name) {
  const size_t slash = path.rfind('/');
  *dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path`'s file under `prefix` + its name, in its directory.
std::string Beside(const std::string& path, std::string_view prefix) {
  std::string dir, name;
  SplitAtLastSlash(path, &dir, &name);
  return JoinPath(dir, std::string(prefix) + name);
}

std::string JournalPath(const OperationContext& context) {
  return JoinPath(context.outboundDir, CHANGE_JOURNAL_NAME);
}

// The journal of a change of `source` by this run, holding `lock`'s flags.
ChangeRecord RecordOf(const NodeLock& lock, ChangeKind kind, const std::string& source,
                      const std::string& target) {
  ChangeRecord record;
  record.kind = kind;
  record.process = CurrentProcessId();
  // The bytes of each flag go in with its path, so that recovery can tell a flag this run left
  // from one written by another program since. `staged`, `size` and `hash` are left for the caller
  // to fill.
  for (const BusyFlag* flag : lock.Held()) record.flags.push_back({flag->path(), flag->contents()});
  record.source = source;
  record.hidden = Beside(source, CHANGE_HIDDEN_PREFIX);
  record.target = target;
  return record;
}

// A source or target that is a symbolic link is refused before anything is
// done: hiding a link would move it, and the result would be written
// through it.  The failure names the link alone.
bool RefusesLinks(FileSystem& fs, const std::string& source, const std::string& target,
                  FileOp targetOp, ChangeResult* result) {
  if (IsLinkNow(fs, source)) {
    result->failure = Failure(FileOp::kRename, source, FsStatus(FsCode::kLink));
  } else if (IsLinkNow(fs, target)) {
    result->failure = Failure(targetOp, target, FsStatus(FsCode::kLink));
  }
  return result->failure.has_value();
}

// Writes the journal; false (pending, or the failure) when it is not there.
bool BeginChange(const OperationContext& context, const ChangeRecord& record,
                 ChangeResult* result) {
  const std::string path = JournalPath(context);
  // Exclusive creation makes the journal a claim on the whole outbound: when one is there already,
  // the caller gets `pending` and has changed no file.
  const FsStatus st = context.fs.CreateExclusive(path, EncodeChangeRecord(record));
  if (st) return true;
  if (st.code() == FsCode::kExists) {
    result->pending = true;
  } else {
    result->failure = Failure(FileOp::kCreate, path, st);
  }
  return false;
}

// A journal that cannot be removed is found by the next run, which sees
// that there is nothing left to do.
void EndChange(const OperationContext& context) { (void)context.fs.Remove(JournalPath(context)); }

bool Holds(FileSystem& fs, const std::string& path, uint64_t size, uint64_t hash) {
  std::string bytes;
  return ReadWholeFile(fs, path, &bytes) == ReadResult::kRead && bytes.size() == size &&
         ChangeHash(bytes) == hash;
}

}  // namespace

uint64_t ChangeHash(std::string_view bytes) {
  // This is 64-bit FNV-1a: xor first, then multiply. The value is stored in journals and compared
  // by a later run, so another hash would make a completed merge look incomplete. The unsigned
  // type keeps bytes above 0x7f from being sign-extended.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string EncodeChangeRecord(const ChangeRecord& r) {
  std::string text(kMagic);
  text += '\n';
  auto line = [&](std::string_view key, std::string_view value) {
    text += key;
    text += ' ';
    text += Escape(value);
    text += '\n';
  };
  line("kind", r.kind == ChangeKind::kMerge ? "merge" : "move");
  line("process", std::to_string(r.process));
  for (const ChangeRecord::Flag& f : r.flags) {
    line("flag", f.path);
    line("flag-bytes", f.bytes);
  }
  line("source", r.source);
  line("hidden", r.hidden);
  line("target", r.target);
  if (r.kind == ChangeKind::kMove) line("staged", r.staged);
  line("size", std::to_string(r.size));
  char hash[20];
  snprintf(hash, sizeof hash, "%016" PRIx64, r.hash);
  line("hash", hash);
  return text;
}

bool DecodeChangeRecord(std::string_view text, ChangeRecord* record) {
  ChangeRecord r;
  if (text.substr(0, kMagic.size()) != kMagic || text.size() == kMagic.size() ||
      text[kMagic.size()] != '\n')
    return false;
  text.remove_prefix(kMagic.size() + 1);
  bool kind = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;  // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, blank);
    std::string value;
    if (!Unescape(line.substr(blank + 1), &value)) return false;
    char* stop = nullptr;
    if (key == "kind") {
      if (value != "merge" && value != "move") return false;
      r.kind = value == "merge" ? ChangeKind::kMerge : ChangeKind::kMove;
      kind = true;
    } else if (key == "process") {
      // strtoll leaves `stop` at the terminator for an empty string too, so emptiness is tested
      // separately; "12x" fails because `stop` rests on the x.
      r.process = strtoll(value.c_str(), &stop, 10);
      if (value.empty() || *stop != '\0') return false;
    } else if (key == "flag") {
      r.flags.push_back({value, std::string()});
    } else if (key == "flag-bytes") {
      if (r.flags.empty()) return false;
      r.flags.back().bytes = value;
    } else if (key == "source") {
      r.source = value;
    } else if (key == "hidden") {
      r.hidden = value;
    } else if (key == "target") {
      r.target = value;
    } else if (key == "staged") {
      r.staged = value;
    } else if (key == "size") {
      r.size = strtoull(value.c_str(), &stop, 10);
      if (value.empty() || *stop != '\0') return false;
    } else if (key == "hash") {
      r.hash = strtoull(value.c_str(), &stop, 16);
      if (value.empty() || *stop != '\0') return false;
    }
    // Other keys: a later version's, not needed to finish or undo.
  }
  // Recovery acts on these paths, so a journal without them is refused. Flags, size and hash may
  // be lacking. `*record` is written on success alone.
  if (!kind || r.source.empty() || r.hidden.empty() || r.target.empty() ||
      (r.kind == ChangeKind::kMove && r.staged.empty()))
    return false;
  *record = std::move(r);
  return true;
}

ChangeResult JoinFiles(const OperationContext& context, const NodeLock& lock,
                       const std::string& source, const std::string& target,
                       std::string_view joined) {
  FileSystem& fs = context.fs;
  ChangeResult result;
  ChangeRecord record = RecordOf(lock, ChangeKind::kMerge, source, target);
  record.size = joined.size();
  record.hash = ChangeHash(joined);
  if (RefusesLinks(fs, source, target, FileOp::kWrite, &result)) return result;
  if (!BeginChange(context, record, &result)) return result;
  // The source is hidden before the target is rewritten. If the run is killed between the two,
  // recovery finds the hidden file and a target without the joined bytes, and gives the source its
  // name back.
  if (FsStatus st = fs.Rename(source, record.hidden); !st) {
    result.failure = Failure(FileOp::kRename, source, st, record.hidden);
    EndChange(context);
    return result;
  }
  if (FsStatus st = fs.ReplaceContents(target, joined); !st) {
    // A rewrite that failed only after its rename (forcing the directory)
    // has put the joined bytes in place: the change is made.
    if (!Holds(fs, target, record.size, record.hash)) {
      result.failure = Failure(FileOp::kWrite, target, st);
      if (!fs.Rename(record.hidden, source)) {
        result.unfinished = true;  // the journal stays: the next run puts it back
        return result;
      }
      EndChange(context);
      return result;
    }
  }
  result.done = true;
  // The journal goes just when the hidden file is gone, as otherwise nothing would name that file
  // any more. The change counts as done either way; recovery finds the joined target and deletes
  // the leftover.
  if (fs.Remove(record.hidden)) EndChange(context);
  return result;
}

ChangeResult MoveRewritten(const OperationContext& context, const NodeLock& lock,
                           const std::string& source, const std::string& target,
                           std::string_view bytes) {
  FileSystem& fs = context.fs;
  ChangeResult result;
  ChangeRecord record = RecordOf(lock, ChangeKind::kMove, source, target);
  record.staged = Beside(target, CHANGE_STAGED_PREFIX);
  if (RefusesLinks(fs, source, target, FileOp::kRename, &result)) return result;
  if (!BeginChange(context, record, &result)) return result;
  // The new contents are complete under the staged name before the source is touched, so a failed
  // write leaves the source as it was.
  if (FsStatus st = fs.CreateExclusive(record.staged, bytes); !st) {
    result.failure = Failure(FileOp::kCreate, record.staged, st);
    EndChange(context);
    return result;
  }
  if (FsStatus st = fs.Rename(source, record.hidden); !st) {
    result.failure = Failure(FileOp::kRename, source, st, target);  // as the operator asked it
    // If the staged copy cannot be removed, the journal stays: recovery finds that copy without a
    // hidden file and deletes it.
    if (fs.Remove(record.staged)) EndChange(context);
    return result;
  }
  // This rename decides the change: while the staged name exists, recovery goes back; once it is
  // gone, recovery goes forward.
  if (FsStatus st = fs.Rename(record.staged, target); !st) {
    result.failure = Failure(FileOp::kRename, source, st, target);
    // The old name first: while the staged copy exists, a run that finds
    // the journal undoes the change.
    if (!fs.Rename(record.hidden, source)) {
      result.unfinished = true;
      return result;
    }
    if (fs.Remove(record.staged)) EndChange(context);
    return result;
  }
  result.done = true;
  if (fs.Remove(record.hidden)) EndChange(context);
  return result;
}

namespace {

// The busy flags a journal names, held for its recovery: those its killed
// run left (still holding what that run wrote) are taken over, the others
// taken anew.
class RecoveryFlags {
 public:
  explicit RecoveryFlags(FileSystem& fs) : fs_(fs) {}
  ~RecoveryFlags() { Release(); }
  RecoveryFlags(const RecoveryFlags&) = delete;
  RecoveryFlags& operator=(const RecoveryFlags&) = delete;

  // False when a flag is another program's (or could not be made).
  bool Take(const std::vector<ChangeRecord::Flag>& flags) {
    for (const ChangeRecord::Flag& flag : flags) {
      std::string dir, name;
      SplitAtLastSlash(flag.path, &dir, &name);
      // The name has to hold the eight hex digits parsed below, "01390412" giving 0x0139 and
      // 0x0412; the length also keeps size - 3 within the name.
      if (name.size() < 8) return false;
      std::string lock = name;
      // Turns "01390412.bsy" into "01390412.csy", which is then looked for without regard to case.
      lock[lock.size() - 3] = 'c';
      std::string found;
      if (fs_.FindNameNoCase(dir, lock, &found)) return false;  // the mailer calls the node
      std::string now;
      const FsStatus read = fs_.ReadAll(flag.path, &now, kFlagLimit);
      if (read && now == flag.bytes) {
        adopted_.push_back(flag);
        continue;
      }
      if (read.code() != FsCode::kNotFound) return false;
      BusyFlag taken;
      if (!taken.Take(fs_, dir, LeadingHex16(name.substr(0, 4)), LeadingHex16(name.substr(4, 4))))
        return false;
      taken_.push_back(std::move(taken));
    }
    return true;
  }
  void Release() {
    for (const ChangeRecord::Flag& flag : adopted_) {
      // Read again before the removal, since another program may have replaced the flag after it
      // was adopted; one with other bytes is left in place.
      std::string now;
      if (fs_.ReadAll(flag.path, &now, kFlagLimit) && now == flag.bytes) (void)fs_.Remove(flag.path);
    }
    adopted_.clear();
    for (BusyFlag& flag : taken_) (void)flag.Release();
    taken_.clear();
  }

 private:
  FileSystem& fs_;
  std::vector<ChangeRecord::Flag> adopted_;
  std::vector<BusyFlag> taken_;
};

}  // namespace

Recovery RecoverUnfinished(const OperationContext& context, Outcome* outcome) {
  FileSystem& fs = context.fs;
  const std::string path = JournalPath(context);
  auto tell = [&](int message, Severity severity) -> Notice& {
    return outcome->Tell(message, IDS_UNFINISHED_TITLE, severity);
  };
  auto failed = [&](FileFailure failure) {
    tell(MSG_CHANGE_NOT_FINISHED, Severity::kError).failure = std::move(failure);
    return Recovery::kPending;
  };
  std::string text;
  FsStatus st;
  switch (ReadWholeFile(fs, path, &text, kJournalLimit, &st)) {
    case ReadResult::kMissing:
      return Recovery::kNone;
    case ReadResult::kOpenFailed:
    case ReadResult::kReadFailed:
      return failed(Failure(FileOp::kRead, path, st));
    case ReadResult::kRead:
      break;
  }
  ChangeRecord record;
  if (!DecodeChangeRecord(text, &record))
    return failed(Failure(FileOp::kRead, path, FsStatus(FsCode::kIoError, EBADMSG)));
  // A journal with this process's own id goes on to recovery, since JoinFiles and MoveRewritten
  // can leave one behind in a run that is still alive.
  if (record.process != CurrentProcessId() && ProcessRuns(record.process))
    return Recovery::kPending;  // another run's change, under way

  RecoveryFlags flags(fs);
  if (!flags.Take(record.flags)) {
    tell(MSG_CHANGE_WAITS, Severity::kWarning).detail = record.source;
    return Recovery::kPending;
  }
  const bool hidden = fs.FileExists(record.hidden);
  int told = 0;
  if (record.kind == ChangeKind::kMerge) {
    // The bytes decide, because a target may exist before the merge as well as after it. A match
    // means the write was complete, so the hidden source is no longer needed.
    if (hidden && Holds(fs, record.target, record.size, record.hash)) {
      if (!(st = fs.Remove(record.hidden))) return failed(Failure(FileOp::kRemove, record.hidden, st));
      told = MSG_CHANGE_FINISHED;
    } else if (hidden) {
      if (!(st = fs.Rename(record.hidden, record.source)))
        return failed(Failure(FileOp::kRename, record.hidden, st, record.source));
      told = MSG_CHANGE_UNDONE;
    }
  } else if (fs.FileExists(record.staged)) {
    // The new name was never given: back to the old one.
    if (hidden) {
      // The old name comes back before the staged copy goes. The other way round, a kill in
      // between would leave a hidden file without a staged one, which the next run takes for a
      // finished move and deletes, losing the source.
      if (!(st = fs.Rename(record.hidden, record.source)))
        return failed(Failure(FileOp::kRename, record.hidden, st, record.source));
      told = MSG_CHANGE_UNDONE;
    }
    if (!(st = fs.Remove(record.staged))) return failed(Failure(FileOp::kRemove, record.staged, st));
  } else if (hidden) {
    if (!(st = fs.Remove(record.hidden))) return failed(Failure(FileOp::kRemove, record.hidden, st));
    told = MSG_CHANGE_FINISHED;
  }
  // Removed last and still under the flags, so that a kill or failure at an earlier step leaves
  // the journal for the next run, which goes by the files it finds then.
  if (!(st = fs.Remove(path))) return failed(Failure(FileOp::kRemove, path, st));
  // Zero when there was no hidden file: the source had not been hidden yet, or the change was
  // complete but for the journal. The operator is told nothing then, even if a staged copy was
  // cleared away.
  if (told != 0) {
    tell(told, Severity::kInformation).detail = record.source;
    outcome->followUp.And(FollowUp::Kind::kRescan);
  }
  return Recovery::kRecovered;
}

}  // namespace vnk
