/*
 * Wraps a real file system so that tests can make chosen operations fail. A test registers rules
 * by operation and path fragment, and a call that can be made to fail first asks Injected, which
 * counts it and returns either a rule's status or success; on success the call goes on to real_.
 * Opened files come back wrapped in a FaultyFile that consults the same rules, so the file system
 * must outlive them. Rules, counts and before-open actions share mutex_, which is released before
 * real_ or a test's callback runs, so those may re-enter.
 */
#include "support/faulty_file_system.h"

#include <cerrno>

namespace vnk::test {

namespace {

// Asks the rules before passing each operation to the real file, so an injected failure leaves the
// real file untouched. Close is the exception: it acts first and asks afterwards.
class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> real, FaultyFileSystem* fs, std::string path)
      : real_(std::move(real)), fs_(fs), path_(std::move(path)) {}
  FsStatus Read(void* buf, size_t n, size_t* got) override {
    // Zeroing got on failure means a caller that looks at the count before the status sees no
    // bytes. The real read would have set it, but it is skipped here.
    if (FsStatus st = fs_->Injected(FsOp::kRead, path_); !st) {
      *got = 0;
      return st;
    }
    return real_->Read(buf, n, got);
  }
  FsStatus Write(const void* buf, size_t n) override {
    if (FsStatus st = fs_->Injected(FsOp::kWrite, path_); !st) return st;
    return real_->Write(buf, n);
  }
  FsStatus Seek(int64_t offset) override {
    if (FsStatus st = fs_->Injected(FsOp::kSeek, path_); !st) return st;
    return real_->Seek(offset);
  }
  FsStatus SeekFromEnd(int64_t offset) override {
    // Shares kSeek with Seek, so both advance the same count and the same FailNth rule.
    if (FsStatus st = fs_->Injected(FsOp::kSeek, path_); !st) return st;
    return real_->SeekFromEnd(offset);
  }
  FsStatus Tell(int64_t* pos) override {
    if (FsStatus st = fs_->Injected(FsOp::kTell, path_); !st) return st;
    return real_->Tell(pos);
  }
  FsStatus Size(int64_t* size) override {
    if (FsStatus st = fs_->Injected(FsOp::kSize, path_); !st) return st;
    return real_->Size(size);
  }
  FsStatus Flush() override {
    if (FsStatus st = fs_->Injected(FsOp::kFlush, path_); !st) return st;
    return real_->Flush();
  }
  FsStatus Close() override {
    // A failing close has closed the file all the same, as close(2) does.
    FsStatus real = real_->Close();
    // Only the first Close is counted and can be made to fail. Later ones return what the real
    // file says, so a clean-up path that closes twice doesn't use up a second rule.
    if (closed_) return real;
    closed_ = true;
    // An injected failure takes precedence over the real result, which is returned only when no
    // rule fires.
    if (FsStatus st = fs_->Injected(FsOp::kClose, path_); !st) return st;
    return real;
  }
  FsStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    // Positioned reads count as kRead too: with FailNth(kRead, path, 2), one Read followed by one
    // ReadAt makes the ReadAt fail.
    if (FsStatus st = fs_->Injected(FsOp::kRead, path_); !st) {
      *got = 0;
      return st;
    }
    return real_->ReadAt(offset, buf, n, got);
  }
  FsStatus WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (FsStatus st = fs_->Injected(FsOp::kWrite, path_); !st) return st;
    return real_->WriteAt(offset, buf, n);
  }
  FsStatus Truncate(uint64_t size) override {
    if (FsStatus st = fs_->Injected(FsOp::kTruncate, path_); !st) return st;
    return real_->Truncate(size);
  }

 private:
  std::unique_ptr<File> real_;
  // Not owned.
  FaultyFileSystem* fs_;
  // The path as given at open. Rules go on matching it even if the file is renamed while open.
  std::string path_;
  bool closed_ = false;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem() {
  // The inner steps of the real ReplaceContents and CreateExclusive fail
  // where a rule says so, and the real clean-up runs.
  real_.SetStepHook([this](FsStep step, const std::string& path) {
    // These steps run inside a real_ call that has already passed Injected once, so one
    // ReplaceContents can count under kReplaceContents and again under each step it reaches.
    switch (step) {
      case FsStep::kReplaceWrite: return Injected(FsOp::kReplaceWrite, path);
      case FsStep::kReplaceSync: return Injected(FsOp::kReplaceSync, path);
      case FsStep::kReplaceRename: return Injected(FsOp::kReplaceRename, path);
      case FsStep::kCreateWrite: return Injected(FsOp::kCreateWrite, path);
      case FsStep::kCreateSync: return Injected(FsOp::kCreateSync, path);
      case FsStep::kCreateRename: return Injected(FsOp::kCreateRename, path);
      // Has no matching FsOp, so this step is neither counted nor made to fail.
      case FsStep::kReplaceSyncDir: break;
    }
    return FsStatus();
  });
}

// The rule stays in force for every later matching call. pathPart matches anywhere in the path, so
// "a" also hits "/tmp/data", and an empty part matches every path.
void FaultyFileSystem::Fail(FsOp op, std::string pathPart) {
  std::lock_guard lock(mutex_);
  // With no status given, Injected picks one from RealisticStatus when the rule fires.
  rules_.push_back({op, std::move(pathPart), false, std::nullopt});
}

void FaultyFileSystem::Fail(FsOp op, std::string pathPart, FsStatus status) {
  std::lock_guard lock(mutex_);
  rules_.push_back({op, std::move(pathPart), false, status});
}

void FaultyFileSystem::FailOnce(FsOp op, std::string pathPart) {
  std::lock_guard lock(mutex_);
  rules_.push_back({op, std::move(pathPart), true, std::nullopt});
}

void FaultyFileSystem::FailOnce(FsOp op, std::string pathPart, FsStatus status) {
  std::lock_guard lock(mutex_);
  rules_.push_back({op, std::move(pathPart), true, status});
}

void FaultyFileSystem::FailNth(FsOp op, std::string pathPart, int n) {
  std::lock_guard lock(mutex_);
  // The last field is the number of matching calls to let through: n = 3 stores 2, so two calls
  // pass, the third fails and the rule is then gone. n = 1 behaves like FailOnce.
  rules_.push_back({op, std::move(pathPart), true, std::nullopt, n - 1});
}

void FaultyFileSystem::FailNth(FsOp op, std::string pathPart, int n, FsStatus status) {
  std::lock_guard lock(mutex_);
  rules_.push_back({op, std::move(pathPart), true, status, n - 1});
}

// Counts calls that were made to fail as well as those that went through, whatever their path.
int FaultyFileSystem::Calls(FsOp op) const {
  std::lock_guard lock(mutex_);
  return calls_[int(op)];
}

FsStatus FaultyFileSystem::RealisticStatus(FsOp op) {
  switch (op) {
    case FsOp::kReplaceContents:
    case FsOp::kReplaceWrite:
    case FsOp::kCreateExclusive:
    case FsOp::kCreateWrite:
    case FsOp::kWrite:
    case FsOp::kTruncate:
    case FsOp::kClose:  // a late write error, as on a full network disk
      return FsStatus(FsCode::kIoError, ENOSPC);
    case FsOp::kRemove:
    case FsOp::kMakeDirectory:
    case FsOp::kOpenRead:
    case FsOp::kOpenWrite:
    case FsOp::kReplaceRename:
    case FsOp::kRename:
      return FsStatus(FsCode::kIoError, EACCES);
    // Covers the operations not listed above, such as reads, seeks, flushes and the sync steps.
    default:
      return FsStatus(FsCode::kIoError, EIO);
  }
}

FsStatus FaultyFileSystem::Injected(FsOp op, const std::string& path) {
  // Runs before the lock is taken, so the callback may itself add rules or read Calls. A rule it
  // adds already applies to this call, while the count doesn't yet include it.
  if (onCall) onCall(op, path);
  std::lock_guard lock(mutex_);
  ++calls_[int(op)];
  // Rules are tried in the order they were added and the first one ready to fire wins. Those after
  // it don't see the call, so their skip counts don't move.
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->op == op && path.find(it->pathPart) != std::string::npos) {
      if (it->skip > 0) {
        --it->skip;
        // A rule still counting down doesn't shield the call: a later rule may fail it.
        continue;
      }
      FsStatus st = it->status.value_or(RealisticStatus(op));
      // Erasing invalidates the iterator, so the status is copied out first and the loop is left
      // at once.
      if (it->once) rules_.erase(it);
      return st;
    }
  }
  return FsStatus();
}

std::unique_ptr<DirectorySearch> FaultyFileSystem::Search(const std::string& dir,
                                                          std::string_view pattern,
                                                          SearchKind kind) {
  if (ShouldFail(FsOp::kSearch, dir)) return nullptr;
  return real_.Search(dir, pattern, kind);
}

std::unique_ptr<DirectoryReader> FaultyFileSystem::OpenDirectory(const std::string& dir) {
  // Shares kSearch with Search. There is no status to fill in, so the failure shows only as null.
  if (ShouldFail(FsOp::kSearch, dir)) return nullptr;
  return real_.OpenDirectory(dir);
}

FsStatus FaultyFileSystem::GetInfo(const std::string& path, FileInfo* info) {
  if (FsStatus st = Injected(FsOp::kGetInfo, path); !st) return st;
  return real_.GetInfo(path, info);
}

FsStatus FaultyFileSystem::GetLinkInfo(const std::string& path, FileInfo* info) {
  // GetInfo, GetLinkInfo, GetStatus and ReadLink all count as kGetInfo, so a FailNth rule must
  // allow for each of them.
  if (FsStatus st = Injected(FsOp::kGetInfo, path); !st) return st;
  return real_.GetLinkInfo(path, info);
}

FsStatus FaultyFileSystem::GetStatus(const std::string& path, FileStatus* status) {
  if (FsStatus st = Injected(FsOp::kGetInfo, path); !st) return st;
  return real_.GetStatus(path, status);
}

bool FaultyFileSystem::DirectoryExists(const std::string& path) {
  // The caller can't tell this failure from a directory that doesn't exist.
  if (ShouldFail(FsOp::kDirectoryExists, path)) return false;
  return real_.DirectoryExists(path);
}

bool FaultyFileSystem::FileExists(const std::string& path) {
  if (ShouldFail(FsOp::kFileExists, path)) return false;
  return real_.FileExists(path);
}

FsStatus FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  // Only the source path is matched; a rule naming just the destination doesn't fire.
  if (FsStatus st = Injected(FsOp::kRename, from); !st) return st;
  return real_.Rename(from, to);
}

FsStatus FaultyFileSystem::MakeDirectory(const std::string& path, const std::string& like) {
  if (FsStatus st = Injected(FsOp::kMakeDirectory, path); !st) return st;
  return real_.MakeDirectory(path, like);
}

FsStatus FaultyFileSystem::Remove(const std::string& path) {
  if (FsStatus st = Injected(FsOp::kRemove, path); !st) return st;
  return real_.Remove(path);
}

FsStatus FaultyFileSystem::ReplaceContents(const std::string& path, std::string_view bytes) {
  // Fails before the real call starts, so nothing is written. To fail partway through, use the
  // kReplaceWrite, kReplaceSync or kReplaceRename rules.
  if (FsStatus st = Injected(FsOp::kReplaceContents, path); !st) return st;
  return real_.ReplaceContents(path, bytes);
}

FsStatus FaultyFileSystem::CreateExclusive(const std::string& path, std::string_view bytes) {
  if (FsStatus st = Injected(FsOp::kCreateExclusive, path); !st) return st;
  return real_.CreateExclusive(path, bytes);
}

FsStatus FaultyFileSystem::ResolveLinks(const std::string& path, std::string* target) {
  // Passes straight through: no rule can fail it and it isn't counted.
  return real_.ResolveLinks(path, target);
}

FsStatus FaultyFileSystem::ReadLink(const std::string& path, std::string* target) {
  if (FsStatus st = Injected(FsOp::kGetInfo, path); !st) return st;
  return real_.ReadLink(path, target);
}

FsStatus FaultyFileSystem::RemoveIfSame(const std::string& path, uint64_t device, uint64_t inode,
                                        int64_t lastWriteSeconds) {
  if (FsStatus st = Injected(FsOp::kRemove, path); !st) return st;
  return real_.RemoveIfSame(path, device, inode, lastWriteSeconds);
}

FsStatus FaultyFileSystem::RemoveAbandonedTemporaries(const std::string& dir, int64_t olderThan,
                                                      std::vector<std::string>* removed) {
  // Matched against the directory, not against the names of the files inside it.
  if (FsStatus st = Injected(FsOp::kRemove, dir); !st) return st;
  return real_.RemoveAbandonedTemporaries(dir, olderThan, removed);
}

std::unique_ptr<File> FaultyFileSystem::Open(const std::string& path, OpenMode mode,
                                             Sharing sharing, FsStatus* status) {
  // Every mode other than kRead counts as kOpenWrite.
  FsStatus st = Injected(mode == OpenMode::kRead ? FsOp::kOpenRead : FsOp::kOpenWrite, path);
  if (st) {
    // Runs after the rules have let the call through, so an injected failure leaves the action
    // waiting for the next open.
    RunBeforeOpen(path);
    auto f = real_.Open(path, mode, sharing, &st);
    if (f) {
      if (status != nullptr) *status = st;
      return std::make_unique<FaultyFile>(std::move(f), this, path);
    }
  }
  // Reached by both an injected failure and a real one, since real_.Open writes to the same st.
  if (status != nullptr) *status = st;
  return nullptr;
}

std::unique_ptr<File> FaultyFileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                                   FileLock lock, LockedOpenResult* result,
                                                   FsStatus* status, Links links) {
  if (FsStatus st = Injected(mode == OpenMode::kRead ? FsOp::kOpenRead : FsOp::kOpenWrite, path);
      !st) {
    *result = LockedOpenResult::kFailed;
    if (status != nullptr) *status = st;
    return nullptr;
  }
  RunBeforeOpen(path);
  auto f = real_.OpenLocked(path, mode, lock, result, status, links);
  if (!f) return nullptr;
  return std::make_unique<FaultyFile>(std::move(f), this, path);
}

void FaultyFileSystem::BeforeOpen(std::string pathPart,
                                  std::function<void(const std::string&)> action) {
  std::lock_guard lock(mutex_);
  beforeOpen_.emplace_back(std::move(pathPart), std::move(action));
}

// Runs at most one action per open, the first registered whose fragment matches, and each action
// runs once.
void FaultyFileSystem::RunBeforeOpen(const std::string& path) {
  std::function<void(const std::string&)> action;
  {
    std::lock_guard lock(mutex_);
    for (auto it = beforeOpen_.begin(); it != beforeOpen_.end(); ++it) {
      if (path.find(it->first) != std::string::npos) {
        // The action is taken off the list before it runs, so it can open the same path through
        // this object without setting itself off again.
        action = std::move(it->second);
        beforeOpen_.erase(it);
        break;
      }
    }
  }
  if (action) action(path);
}

}  // namespace vnk::test
