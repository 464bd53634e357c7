#include "platform/file_system.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/local_time.h"

namespace vnk {

namespace {

// Only A to Z change: 'A' is 65 and becomes 97, 'a'. Bytes from 0x80 up pass through, so accented
// letters in any encoding match only themselves.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

FileDateTime BreakDown(time_t t) { return LocalDateTime(int64_t(t)); }

FileKind KindOf(const struct stat& st) {
  return S_ISREG(st.st_mode)   ? FileKind::kRegular
         : S_ISDIR(st.st_mode) ? FileKind::kDirectory
                               : FileKind::kOther;
}

void FillStatus(const struct stat& st, FileStatus* status) {
  status->kind = KindOf(st);
  status->size = uint64_t(st.st_size);
  status->lastWriteSeconds = st.st_mtim.tv_sec;
  status->device = uint64_t(st.st_dev);
  status->inode = uint64_t(st.st_ino);
}

// The times are converted by `times` when given (a search of many files),
// else by the C library.
void FillInfo(const struct stat& st, FileInfo* info, LocalTimeConverter* times = nullptr) {
  info->size = uint64_t(st.st_size);
  info->lastWrite = times ? times->Convert(st.st_mtim.tv_sec) : BreakDown(st.st_mtim.tv_sec);
  info->lastWriteSeconds = st.st_mtim.tv_sec;
  // Linux always keeps an access time (possibly relatime); report it.
  info->lastAccess = times ? times->Convert(st.st_atim.tv_sec) : BreakDown(st.st_atim.tv_sec);
  info->lastAccessSeconds = st.st_atim.tv_sec;
  info->creation = FileDateTime{};
  info->kind = KindOf(st);
  info->isDirectory = info->kind == FileKind::kDirectory;
  info->isReadOnly = (st.st_mode & 0222) == 0;
  info->device = uint64_t(st.st_dev);
  info->inode = uint64_t(st.st_ino);
  info->lastWriteNanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// True for a file of the kernel's (/proc, /sys): it claims to be an empty
// regular file, and reading it gives something else entirely (or nothing
// but errors, like /proc/self/mem).
bool IsKernelFile(const std::string& path) {
  struct statfs fs;
  // A path that statfs cannot answer for counts as an ordinary file, so GetInfo keeps the kind it
  // found with stat.
  if (statfs(path.c_str(), &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

// True for a name a directory entry of type `type` may be a file or a
// directory by (a link or an unknown type is stat-ed to tell).
bool MayBeFileOrDirectory(unsigned char type) {
  return type == DT_REG || type == DT_DIR || type == DT_UNKNOWN || type == DT_LNK;
}

class PosixSearch : public DirectorySearch {
 public:
  PosixSearch(DIR* d, std::string pattern, SearchKind kind)
      : dir_(d), pattern_(std::move(pattern)), kind_(kind) {
    // Both patterns accept every name, so the match per entry can be skipped for them.
    matchAll_ = pattern_ == "*" || pattern_ == "*.*";
  }
  ~PosixSearch() override { closedir(dir_); }

  bool Next(FileInfo* info) override {
    int fd = dirfd(dir_);
    for (;;) {
      errno = 0;
      struct dirent* e = readdir(dir_);
      if (e == nullptr) return false;
      const char* name = e->d_name;
      if (kind_ == SearchKind::kFiles) {
        if (name[0] == '.') continue;  // hidden, and "." and ".."
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN &&
            e->d_type != DT_LNK)
          continue;
      } else if (kind_ == SearchKind::kFilesAndDirectories) {
        if (name[0] == '.' || !MayBeFileOrDirectory(e->d_type)) continue;
      } else {
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN &&
            e->d_type != DT_LNK)
          continue;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
          continue;
      }
      if (!matchAll_ && !WildcardMatch(pattern_, name)) continue;
      struct stat st;
      if (fstatat(fd, name, &st, 0) != 0) continue;  // vanished, or a dangling link
      bool wanted = kind_ == SearchKind::kFiles         ? S_ISREG(st.st_mode)
                    : kind_ == SearchKind::kDirectories ? S_ISDIR(st.st_mode)
                                                        : S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
      if (!wanted) continue;
      info->name.assign(name);
      FillInfo(st, info, &times_);
      return true;
    }
  }

 private:
  DIR* dir_;
  std::string pattern_;
  SearchKind kind_;
  bool matchAll_ = false;
  LocalTimeConverter times_;
};

class PosixDirectoryReader : public DirectoryReader {
 public:
  explicit PosixDirectoryReader(DIR* d) : dir_(d) {}
  ~PosixDirectoryReader() override { closedir(dir_); }

  bool NextName(std::string_view* name) override {
    for (;;) {
      errno = 0;
      struct dirent* e = readdir(dir_);
      if (e == nullptr) return false;
      if (e->d_name[0] == '.' || !MayBeFileOrDirectory(e->d_type)) continue;
      *name = e->d_name;
      return true;
    }
  }

  FsStatus StatName(std::string_view name, FileStatus* status) const override {
    char path[NAME_MAX + 1];
    if (name.empty() || name.size() > NAME_MAX) return FsStatus::FromErrno(ENAMETOOLONG);
    memcpy(path, name.data(), name.size());
    path[name.size()] = '\0';
    // The name itself first: one call for every name that is no link, as
    // many as before.
    struct stat st;
    if (fstatat(dirfd(dir_), path, &st, AT_SYMLINK_NOFOLLOW) != 0) return FsStatus::FromErrno(errno);
    if (!S_ISLNK(st.st_mode)) {
      FillStatus(st, status);
      status->link = LinkKind::kNone;
      return FsStatus();
    }
    struct stat target;
    if (fstatat(dirfd(dir_), path, &target, 0) != 0) {
      if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) return FsStatus::FromErrno(errno);
      FillStatus(st, status);
      status->kind = FileKind::kOther;
      status->link = LinkKind::kDangling;
      return FsStatus();
    }
    FillStatus(target, status);
    status->link = LinkKind::kLink;
    return FsStatus();
  }

 private:
  DIR* dir_;
};

// The reader of a file system that can only search: every name as the
// search gives it, and each status from GetStatus.
class SearchingDirectoryReader : public DirectoryReader {
 public:
  SearchingDirectoryReader(FileSystem& fs, std::string dir, std::unique_ptr<DirectorySearch> search)
      : fs_(fs), dir_(std::move(dir)), search_(std::move(search)) {}

  bool NextName(std::string_view* name) override {
    if (!search_->Next(&info_)) return false;
    *name = info_.name;
    return true;
  }
  FsStatus StatName(std::string_view name, FileStatus* status) const override {
    return fs_.GetStatus(JoinPath(dir_, name), status);
  }

 private:
  FileSystem& fs_;
  const std::string dir_;
  std::unique_ptr<DirectorySearch> search_;
  FileInfo info_;
};

// Reads `n` bytes into `buf` by calls of `read(to, count, done)` (done: the
// bytes read so far), again after EINTR, until all are read or the end of
// the file; *got is what was read, also on an error.
template <typename ReadFn>
FsStatus ReadFully(void* buf, size_t n, size_t* got, ReadFn read) {
  // A single read may give fewer bytes than asked, so the loop goes on behind those already held.
  // If 100 are wanted and 60 arrive, the next call asks for 40 at buf + 60 with done = 60.
  size_t total = 0;
  while (total < n) {
    ssize_t r = read(static_cast<char*>(buf) + total, n - total, total);
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = total;
      return FsStatus::FromErrno(errno);
    }
    // End of file is no error: the status is ok and *got below n tells the caller.
    if (r == 0) break;
    total += size_t(r);
  }
  *got = total;
  return FsStatus();
}

// Holds one descriptor, and -1 once closed. Read, Write, Seek and Tell work on the descriptor's
// own position; ReadAt and WriteAt name their offset and leave that position alone.
class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { static_cast<void>(Close()); }

  FsStatus Read(void* buf, size_t n, size_t* got) override {
    return ReadFully(buf, n, got, [this](char* to, size_t count, size_t) {
      return ::read(fd_, to, count);
    });
  }
  FsStatus Write(const void* buf, size_t n) override {
    // As in ReadFully, a short write is continued from where it stopped. After an error part of
    // the data may already be in the file, and the caller is not told how much.
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::write(fd_, static_cast<const char*>(buf) + total, n - total);
      if (r < 0) {
        if (errno == EINTR) continue;
        return FsStatus::FromErrno(errno);
      }
      total += size_t(r);
    }
    return FsStatus();
  }
  FsStatus Seek(int64_t offset) override {
    // Refused before the call, with the error number lseek itself would set for a position before
    // the start.
    if (offset < 0) return FsStatus(FsCode::kIoError, EINVAL);
    return Result(lseek(fd_, off_t(offset), SEEK_SET) >= 0);
  }
  FsStatus SeekFromEnd(int64_t offset) override {
    return Result(lseek(fd_, off_t(offset), SEEK_END) >= 0);
  }
  FsStatus Tell(int64_t* pos) override {
    off_t p = lseek(fd_, 0, SEEK_CUR);
    if (p < 0) return FsStatus::FromErrno(errno);
    *pos = p;
    return FsStatus();
  }
  FsStatus Size(int64_t* size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return FsStatus::FromErrno(errno);
    *size = st.st_size;
    return FsStatus();
  }
  FsStatus Flush() override {
    // EINVAL: the object cannot be synchronised (nothing to force).
    return Result(fsync(fd_) == 0 || errno == EINVAL);
  }
  FsStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    // pread does not advance the position, so each round adds what is already read: offset 1000
    // with 60 bytes done continues at 1060.
    return ReadFully(buf, n, got, [this, offset](char* to, size_t count, size_t done) {
      return ::pread(fd_, to, count, off_t(offset + done));
    });
  }
  FsStatus WriteAt(uint64_t offset, const void* buf, size_t n) override {
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + total, n - total,
                           off_t(offset + total));
      if (r < 0) {
        if (errno == EINTR) continue;
        return FsStatus::FromErrno(errno);
      }
      // A write that makes no progress would repeat this loop forever, so it is reported as a full
      // disk.
      if (r == 0) return FsStatus(FsCode::kIoError, ENOSPC);
      total += size_t(r);
    }
    return FsStatus();
  }
  FsStatus Truncate(uint64_t size) override {
    // off_t is signed: a larger size would turn negative in the cast below.
    if (size > uint64_t(INT64_MAX)) return FsStatus(FsCode::kIoError, EINVAL);
    int r;
    do {
      r = ftruncate(fd_, off_t(size));
    } while (r != 0 && errno == EINTR);
    return Result(r == 0);
  }
  FsStatus Close() override {
    // Makes a second close harmless. The destructor relies on this after an explicit Close().
    if (fd_ < 0) return FsStatus();
    int r = ::close(fd_);
    // Cleared even when close failed, because Linux has released the number by then. Closing it
    // again could hit a file opened meanwhile under the same number.
    fd_ = -1;
    return Result(r == 0);
  }

 private:
  // Reads errno at the moment it is called, so it must directly follow the system call whose
  // outcome it is given.
  static FsStatus Result(bool ok) { return ok ? FsStatus() : FsStatus::FromErrno(errno); }
  int fd_;
};

// Directory and last component of a path ("." for a bare name).
void SplitPath(const std::string& path, std::string* dir, std::string* base) {
  // "out/NEWS.ZIP" gives "out" and "NEWS.ZIP"; "/NEWS.ZIP" gives "/" and not an empty directory.
  // "out/" gives an empty base, which the callers refuse because it names no file.
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *dir = std::string(".");  // assign(".") gives GCC 12 a false -Wrestrict (GCC bug 105651)
    base->assign(path);
  } else {
    dir->assign(slash == 0 ? "/" : path.substr(0, slash));
    base->assign(path.substr(slash + 1));
  }
}

// kExists when directory `dir` holds an entry whose name equals `name`
// ignoring ASCII case (the exact name included), unless that entry is the
// object `self` (when given).  Every kind of entry counts, hidden ones too.
FsStatus CheckNoNameInAnyCase(const std::string& dir, const std::string& name,
                              const struct stat* self) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return FsStatus::FromErrno(errno);
  FsStatus result;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno set to 0 beforehand
    // tells them apart. An error has to be reported, since an incomplete scan does not prove the
    // name is free.
    errno = 0;
    struct dirent* e = readdir(d);
    if (e == nullptr) {
      if (errno != 0) result = FsStatus::FromErrno(errno);
      break;
    }
    if (!EqualsNoCase(e->d_name, name)) continue;
    if (self != nullptr) {
      struct stat st;
      // The link itself is examined, not its target, to agree with the lstat in Rename that filled
      // `self`.
      if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone meanwhile
        result = FsStatus::FromErrno(errno);
        break;
      }
      // The scan goes on behind the source itself, since another variant may follow. Renaming
      // "News.zip" to "NEWS.ZIP" passes over "News.zip" but still fails if "news.zip" is there
      // too.
      if (st.st_dev == self->st_dev && st.st_ino == self->st_ino) continue;
    }
    result = FsStatus(FsCode::kExists, EEXIST);
    break;
  }
  closedir(d);
  return result;
}

// Leaves the check for the exact name to the kernel, in the same step as the rename, so no other
// program can create `to` between check and rename.
FsStatus RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  long r = syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */);
  if (r == 0) return FsStatus();
  // These three numbers mean that the kernel or the file system lacks the call or the flag.
  // Another error, EEXIST above all, is the real answer and must not reach the fallback.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return FsStatus::FromErrno(errno);
#endif
  // The file system refuses renameat2: link then unlink never replaces either.
  if (link(from, to) != 0) return FsStatus::FromErrno(errno);
  // If the old name cannot be removed, the new one is taken back so that the file does not stay
  // under both. The first error is saved because the second unlink may overwrite errno.
  if (unlink(from) != 0) {
    int saved = errno;
    unlink(to);
    return FsStatus::FromErrno(saved);
  }
  return FsStatus();
}

// Follows symbolic links from `path` to the object they end at (which may
// not exist yet).  Relative link texts are relative to the link's directory.
FsStatus ResolveLinks(const std::string& path, std::string* out) {
  std::string p = path;
  // The bound ends a cycle of links: after 40 rounds without reaching an object, ELOOP is
  // returned.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) {
      // A missing object is a good result here: the end of a dangling link is the path at which
      // ReplaceContents creates the file.
      if (errno != ENOENT) return FsStatus::FromErrno(errno);
      *out = p;
      return FsStatus();
    }
    if (!S_ISLNK(st.st_mode)) {
      *out = p;
      return FsStatus();
    }
    std::string target(PATH_MAX, '\0');
    ssize_t n = readlink(p.c_str(), target.data(), target.size());
    if (n < 0) return FsStatus::FromErrno(errno);
    // readlink writes no terminating zero, so the count it returns is the only mark of where the
    // text ends.
    target.resize(size_t(n));
    if (target.empty()) return FsStatus::FromErrno(ENOENT);
    if (target[0] == '/') {
      p = target;
    } else {
      size_t slash = p.find_last_of('/');
      // A link "a/b" with the text "c" leads to "a/c". The text alone would be looked up in the
      // working directory.
      p = slash == std::string::npos ? target : p.substr(0, slash + 1) + target;
    }
  }
  return FsStatus::FromErrno(ELOOP);
}

// Creates a hidden file "<dir>/.vnk-<base>-XXXXXX" (six random letters and
// digits, the pattern of ReplaceContents's temporaries) exclusively with
// mode 0644 (less the umask); *path gets its name.  -1 with errno set when
// none could be made.
int CreateHiddenTemporary(const std::string& dir, const std::string& base, std::string* path) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
      for (size_t i = 0; i < sizeof random; ++i)
        random[i] = (unsigned char)((uint64_t(getpid()) * 131 + uint64_t(attempt) * 7 + i) & 0xFF);
    }
    std::string suffix;
    for (unsigned char c : random) suffix += kLetters[c % (sizeof kLetters - 1)];
    *path = JoinPath(dir, ".vnk-" + base.substr(0, 200) + "-" + suffix);
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Held while it is written, as a rewrite's temporary is: a clean-up of
    // abandoned temporaries sees that its writer is at work.
    if (fd >= 0) (void)flock(fd, LOCK_EX | LOCK_NB);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Forces the directory's entries to disk, which makes a finished rename last through a crash;
// syncing the file alone does not cover its name.
FsStatus SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FsStatus::FromErrno(errno);
  int r = fsync(fd);
  // Kept before close, which may change errno. EINVAL is accepted below, as in PosixFile::Flush:
  // such a directory cannot be synchronised.
  int saved = errno;
  ::close(fd);
  if (r != 0 && saved != EINVAL) return FsStatus::FromErrno(saved);
  return FsStatus();
}

// Six letters and digits, as mkstemp makes them, from `seed` and `n`.
std::string TemporarySuffix(uint64_t seed, unsigned n) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t x = (seed ^ (uint64_t(getpid()) << 20) ^ n) * 0x9E3779B97F4A7C15u;
  std::string out;
  for (int i = 0; i < 6; ++i) {
    out.push_back(kLetters[(x >> 58) % 62]);
    x = x * 6364136223846793005u + 1442695040888963407u;
  }
  return out;
}

}  // namespace

FsStatus FsStatus::FromErrno(int osError) {
  switch (osError) {
    // Called for failures, so even an errno of 0 must not give an ok status. It becomes kIoError,
    // and Describe() then falls back to the text for the code.
    case 0: return FsStatus(FsCode::kIoError, 0);
    case EEXIST:
    case ENOTEMPTY: return FsStatus(FsCode::kExists, osError);
    case ENOENT:
    case ENOTDIR: return FsStatus(FsCode::kNotFound, osError);
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY: return FsStatus(FsCode::kBusy, osError);
    case EISDIR: return FsStatus(FsCode::kNotRegularFile, osError);
    case EFBIG: return FsStatus(FsCode::kTooLarge, osError);
    default: return FsStatus(FsCode::kIoError, osError);
  }
}

std::string FsStatus::Describe() const {
  if (osError_ != 0) return std::error_code(osError_, std::generic_category()).message();
  switch (code_) {
    case FsCode::kOk: return "Success";
    case FsCode::kExists: return "File exists";
    case FsCode::kNotFound: return "No such file or directory";
    case FsCode::kBusy: return "In use by another program";
    case FsCode::kIoError: return "Input/output error";
    case FsCode::kNotRegularFile: return "Not a regular file";
    case FsCode::kTooLarge: return "File too large";
    case FsCode::kLink: return "Is a symbolic link";
  }
  return "Unknown error";
}

const char* FsCodeName(FsCode code) {
  switch (code) {
    case FsCode::kOk: return "ok";
    case FsCode::kExists: return "exists";
    case FsCode::kNotFound: return "not found";
    case FsCode::kBusy: return "busy";
    case FsCode::kIoError: return "I/O error";
    case FsCode::kNotRegularFile: return "not a regular file";
    case FsCode::kTooLarge: return "too large";
    case FsCode::kLink: return "link";
  }
  return "?";
}

FsStatus FileSystem::ReadAll(const std::string& path, std::string* bytes,
                             uint64_t limit) {
  bytes->clear();
  FsStatus st;
  auto f = Open(path, OpenMode::kRead, Sharing::kDenyNone, &st);
  if (!f) return st;
  if (limit != READ_NO_LIMIT) {
    int64_t size = 0;
    if (!(st = f->Size(&size))) return st;
    if (uint64_t(size) > limit) return FsStatus(FsCode::kTooLarge);
  }
  return ReadToEnd(*f, bytes, limit);
}

FsStatus FileSystem::ReadToEnd(File& file, std::string* bytes, uint64_t limit) {
  bytes->clear();
  char buf[65536];
  for (;;) {
    size_t got = 0;
    if (FsStatus st = file.Read(buf, sizeof buf, &got); !st) {
      bytes->clear();
      return st;
    }
    if (got > limit - bytes->size()) {  // more than allowed, or grew since it was measured
      bytes->clear();
      bytes->shrink_to_fit();
      return FsStatus(FsCode::kTooLarge);
    }
    bytes->append(buf, got);
    if (got < sizeof buf) return FsStatus();
  }
}

FsStatus FileSystem::GetStatus(const std::string& path, FileStatus* status) {
  FileInfo info;
  FsStatus st = GetInfo(path, &info);
  if (!st) return st;
  status->kind = info.kind;
  status->size = info.size;
  status->lastWriteSeconds = info.lastWriteSeconds;
  status->device = info.device;
  status->inode = info.inode;
  return st;
}

std::unique_ptr<DirectoryReader> FileSystem::OpenDirectory(const std::string& dir) {
  auto search = Search(dir, "*.*", SearchKind::kFilesAndDirectories);
  if (!search) return nullptr;
  return std::make_unique<SearchingDirectoryReader>(*this, dir, std::move(search));
}

bool FileSystem::FindNameNoCase(const std::string& dir, std::string_view name,
                                std::string* found) {
  FileInfo info;
  if (GetLinkInfo(JoinPath(dir, name), &info) &&
      (info.isLink || info.kind == FileKind::kRegular || info.kind == FileKind::kDirectory)) {
    found->assign(name);
    return true;
  }
  // Every name of the directory, links that lead nowhere included.
  auto reader = OpenDirectory(dir);
  if (reader) {
    std::string_view next;
    while (reader->NextName(&next)) {
      if (EqualsNoCase(next, name)) {
        found->assign(next);
        return true;
      }
    }
  }
  // Hidden directories, which a reader of names does not give.
  auto s = Search(dir, name, SearchKind::kDirectories);
  if (!s) return false;
  while (s->Next(&info)) {
    if (EqualsNoCase(info.name, name)) {
      *found = info.name;
      return true;
    }
  }
  return false;
}

std::unique_ptr<DirectorySearch> PosixFileSystem::Search(const std::string& dir,
                                                         std::string_view pattern,
                                                         SearchKind kind) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return nullptr;
  // From here the search object owns the open directory and closes it.
  return std::make_unique<PosixSearch>(d, std::string(pattern), kind);
}

FsStatus PosixFileSystem::GetInfo(const std::string& path, FileInfo* info) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FsStatus::FromErrno(errno);
  size_t slash = path.find_last_of('/');
  // The name comes from the path as given, so for a link it is the link's own name, while the
  // remaining fields describe the object it leads to.
  info->name = slash == std::string::npos ? path : path.substr(slash + 1);
  FillInfo(st, info);
  // The extra statfs is made only for a regular file of size 0, the one case in which a kernel
  // file could be mistaken for an ordinary one.
  if (info->kind == FileKind::kRegular && st.st_size == 0 && IsKernelFile(path))
    info->kind = FileKind::kOther;
  return FsStatus();
}

FsStatus FileSystem::GetLinkInfo(const std::string& path, FileInfo* info) {
  return GetInfo(path, info);
}

FsStatus PosixFileSystem::GetLinkInfo(const std::string& path, FileInfo* info) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FsStatus::FromErrno(errno);
  size_t slash = path.find_last_of('/');
  info->name = slash == std::string::npos ? path : path.substr(slash + 1);
  FillInfo(st, info);
  info->isLink = S_ISLNK(st.st_mode);
  if (info->kind == FileKind::kRegular && st.st_size == 0 && IsKernelFile(path))
    info->kind = FileKind::kOther;
  return FsStatus();
}

FsStatus PosixFileSystem::GetStatus(const std::string& path, FileStatus* status) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FsStatus::FromErrno(errno);
  FillStatus(st, status);
  if (status->kind == FileKind::kRegular && st.st_size == 0 && IsKernelFile(path))
    status->kind = FileKind::kOther;
  return FsStatus();
}

std::unique_ptr<DirectoryReader> PosixFileSystem::OpenDirectory(const std::string& dir) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return nullptr;
  return std::make_unique<PosixDirectoryReader>(d);
}

bool PosixFileSystem::DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a regular file counts as a file and a dangling one does not
  // exist.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FsStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  struct stat self;
  // lstat, because rename acts on the link and not on its target. The identity found here lets the
  // scan below recognise the source.
  if (lstat(from.c_str(), &self) != 0) return FsStatus::FromErrno(errno);
  std::string dir, base;
  SplitPath(to, &dir, &base);
  if (base.empty()) return FsStatus(FsCode::kIoError, EINVAL);
  // Another letter case of the target is the same object to a mailer; the
  // source itself (a change of case only) is not in the way.
  FsStatus st = CheckNoNameInAnyCase(dir, base, &self);
  if (!st) return st;
  return RenameNoReplace(from.c_str(), to.c_str());
}

FsStatus FileSystem::MakeDirectory(const std::string&, const std::string&) {
  return FsStatus(FsCode::kIoError, ENOSYS);
}

FsStatus PosixFileSystem::MakeDirectory(const std::string& path, const std::string& like) {
  struct stat model;
  if (!like.empty()) {
    if (stat(like.c_str(), &model) != 0) return FsStatus::FromErrno(errno);
    if (!S_ISDIR(model.st_mode)) return FsStatus(FsCode::kNotFound, ENOTDIR);
  }
  // mkdir never follows a link that holds the name: EEXIST.  The new
  // directory is opened without following one either, so that its mode is
  // set on the directory made, whatever took its name meanwhile.
  if (mkdir(path.c_str(), like.empty() ? 0755 : 0700) != 0) return FsStatus::FromErrno(errno);
  if (like.empty()) return FsStatus();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FsStatus::FromErrno(errno);
  // The group as the model's where we may; a group we do not belong to
  // stays ours.
  if (model.st_gid != getegid() && fchown(fd, uid_t(-1), model.st_gid) != 0) {
  }
  FsStatus st;
  if (fchmod(fd, model.st_mode & 07777) != 0) st = FsStatus::FromErrno(errno);
  ::close(fd);
  if (!st) rmdir(path.c_str());
  return st;
}

FsStatus PosixFileSystem::Remove(const std::string& path) {
  if (unlink(path.c_str()) != 0) return FsStatus::FromErrno(errno);
  return FsStatus();
}

FsStatus PosixFileSystem::ReplaceContents(const std::string& path,
                                          std::string_view bytes) {
  const std::string& target = path;
  struct stat old;
  bool hasOld = lstat(target.c_str(), &old) == 0;
  if (!hasOld && errno != ENOENT) return FsStatus::FromErrno(errno);
  if (hasOld && S_ISLNK(old.st_mode)) return FsStatus(FsCode::kLink);
  if (hasOld && !S_ISREG(old.st_mode)) return FsStatus(FsCode::kNotRegularFile);

  std::string dir, base;
  SplitPath(target, &dir, &base);
  if (base.empty()) return FsStatus(FsCode::kNotRegularFile);
  std::string tmp;
  FsStatus st;
  if (!(st = WriteTemporary(dir, base, path, bytes, hasOld ? &old : nullptr, &tmp))) return st;
  // rename() puts the file in place of the name itself: a link made there
  // since the look above is replaced, never written through.
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    st = FsStatus::FromErrno(errno);
    unlink(tmp.c_str());
    return st;
  }
  if (!(st = Step(FsStep::kReplaceSyncDir, path))) return st;
  return SyncDirectory(dir);
}

FsStatus PosixFileSystem::WriteTemporary(const std::string& dir, const std::string& base,
                                         const std::string& path, std::string_view bytes,
                                         const struct ::stat* like, std::string* tmp) const {
  // A leading dot: no directory search reports it, so a crash before the
  // rename leaves nothing a scan would classify.
  *tmp = JoinPath(dir, ".vnk-" + base.substr(0, 200) + "-XXXXXX");
  int fd = mkostemp(tmp->data(), O_CLOEXEC);
  if (fd < 0) return FsStatus::FromErrno(errno);
  // Held while it is written: a clean-up of abandoned temporaries sees that
  // its writer is at work.  (A file system without locks does without.)
  (void)flock(fd, LOCK_EX | LOCK_NB);
  PosixFile f(fd);
  auto fail = [&](FsStatus why) {
    static_cast<void>(f.Close());
    unlink(tmp->c_str());
    return why;
  };
  if (like != nullptr && (like->st_uid != geteuid() || like->st_gid != getegid())) {
    // Keep the owner where we may (as root, or a group we belong to); a
    // file we cannot give away stays ours.
    if (fchown(fd, like->st_uid, like->st_gid) != 0 && fchown(fd, uid_t(-1), like->st_gid) != 0) {
      // Neither: the new file keeps our owner and group.
    }
  }
  if (fchmod(fd, like != nullptr ? (like->st_mode & 07777) : 0644) != 0)
    return fail(FsStatus::FromErrno(errno));
  FsStatus st;
  if (!(st = Step(FsStep::kReplaceWrite, path))) return fail(st);
  if (!(st = f.Write(bytes.data(), bytes.size()))) return fail(st);
  if (!(st = Step(FsStep::kReplaceSync, path))) return fail(st);
  if (!(st = f.Flush())) return fail(st);
  if (!(st = f.Close())) return fail(st);
  if (!(st = Step(FsStep::kReplaceRename, path))) return fail(st);
  return FsStatus();
}

FsStatus PosixFileSystem::CreateExclusive(const std::string& path,
                                          std::string_view bytes) {
  std::string dir, base;
  SplitPath(path, &dir, &base);
  if (base.empty()) return FsStatus(FsCode::kNotRegularFile);
  FsStatus st = CheckNoNameInAnyCase(dir, base, nullptr);
  if (!st) return st;
  std::string tmp;
  int fd = CreateHiddenTemporary(dir, base, &tmp);
  if (fd < 0) return FsStatus::FromErrno(errno);
  PosixFile f(fd);
  auto fail = [&](FsStatus why) {
    static_cast<void>(f.Close());
    unlink(tmp.c_str());
    return why;
  };
  if (!(st = Step(FsStep::kCreateWrite, path))) return fail(st);
  if (!(st = f.Write(bytes.data(), bytes.size()))) return fail(st);
  if (!(st = Step(FsStep::kCreateSync, path))) return fail(st);
  if (!(st = f.Flush())) return fail(st);
  if (!(st = f.Close())) return fail(st);
  if (!(st = Step(FsStep::kCreateRename, path))) return fail(st);
  // The whole file takes its name, or nothing does: a name that appeared
  // meanwhile is never replaced.
  if (!(st = RenameNoReplace(tmp.c_str(), path.c_str()))) return fail(st);
  return SyncDirectory(dir);
}

FsStatus FileSystem::ResolveLinks(const std::string& path, std::string* target) {
  *target = path;
  return FsStatus();
}

FsStatus FileSystem::ReadLink(const std::string&, std::string*) {
  return FsStatus(FsCode::kIoError, ENOSYS);
}

FsStatus FileSystem::RemoveIfSame(const std::string& path, uint64_t device, uint64_t inode,
                                  int64_t lastWriteSeconds) {
  FileInfo info;
  FsStatus st = GetLinkInfo(path, &info);
  if (!st) return st;
  if (info.isLink) return FsStatus(FsCode::kLink);
  if (info.device != device || info.inode != inode || info.lastWriteSeconds != lastWriteSeconds)
    return FsStatus(FsCode::kBusy);
  return Remove(path);
}

FsStatus FileSystem::RemoveAbandonedTemporaries(const std::string&, int64_t,
                                                std::vector<std::string>* removed) {
  if (removed != nullptr) removed->clear();
  return FsStatus();
}

FsStatus PosixFileSystem::ResolveLinks(const std::string& path, std::string* target) {
  return vnk::ResolveLinks(path, target);
}

FsStatus PosixFileSystem::ReadLink(const std::string& path, std::string* target) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FsStatus::FromErrno(errno);
  if (!S_ISLNK(st.st_mode)) return FsStatus(FsCode::kNotRegularFile);
  std::string text(PATH_MAX, '\0');
  ssize_t n = readlink(path.c_str(), text.data(), text.size());
  if (n < 0) return FsStatus::FromErrno(errno);
  text.resize(size_t(n));
  *target = std::move(text);
  return FsStatus();
}

FsStatus PosixFileSystem::RemoveIfSame(const std::string& path, uint64_t device, uint64_t inode,
                                       int64_t lastWriteSeconds) {
  std::string dir, base;
  SplitPath(path, &dir, &base);
  if (base.empty()) return FsStatus(FsCode::kNotRegularFile);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FsStatus::FromErrno(errno);
  if (S_ISLNK(st.st_mode)) return FsStatus(FsCode::kLink);
  // Out of sight first, under a name of our own that nothing else takes:
  // whatever stood there is then ours to look at, and nobody can put a
  // new file in its place between our look and the delete.
  std::string aside;
  FsStatus moved;
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    aside = JoinPath(dir, ".vnk-" + base.substr(0, 200) + "-" +
                              TemporarySuffix(uint64_t(st.st_ino) ^ uint64_t(time(nullptr)), attempt));
    moved = RenameNoReplace(path.c_str(), aside.c_str());
    if (moved.code() != FsCode::kExists) break;
  }
  if (!moved) return moved;
  struct stat now;
  const bool same = lstat(aside.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
                    uint64_t(now.st_dev) == device && uint64_t(now.st_ino) == inode &&
                    int64_t(now.st_mtim.tv_sec) == lastWriteSeconds;
  if (!same) {
    // Not the file judged: back under its name.  A new file made there
    // meanwhile keeps the name, and this one stays aside, hidden, for the
    // clean-up of temporaries.
    (void)RenameNoReplace(aside.c_str(), path.c_str());
    return FsStatus(FsCode::kBusy);
  }
  if (unlink(aside.c_str()) != 0) {
    const int saved = errno;
    (void)RenameNoReplace(aside.c_str(), path.c_str());
    return FsStatus::FromErrno(saved);
  }
  return SyncDirectory(dir);
}

FsStatus PosixFileSystem::RemoveAbandonedTemporaries(const std::string& dir, int64_t olderThan,
                                                     std::vector<std::string>* removed) {
  if (removed != nullptr) removed->clear();
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return FsStatus::FromErrno(errno);
  FsStatus result;
  const int dfd = dirfd(d);
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(d);
    if (e == nullptr) break;
    if (!IsTemporaryName(e->d_name)) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        int64_t(st.st_mtim.tv_sec) >= olderThan)
      continue;
    // Its writer holds a lock on it while it writes; one we can lock has
    // none at work.  Opened without following links and without blocking.
    const int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    const bool same = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev &&
                      opened.st_ino == st.st_ino;
    if (same && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Still the file we locked (a writer renames its temporary away, it
      // never puts another under the name).
      struct stat again;
      if (fstatat(dfd, e->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
          again.st_dev == st.st_dev && again.st_ino == st.st_ino) {
        if (unlinkat(dfd, e->d_name, 0) == 0) {
          if (removed != nullptr) removed->push_back(e->d_name);
        } else if (result) {
          result = FsStatus::FromErrno(errno);
        }
      }
    }
    ::close(fd);
  }
  closedir(d);
  return result;
}

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, OpenMode mode,
                                            Sharing sharing, FsStatus* status) {
  // Lets the rest assign `result` without asking whether the caller wanted a status.
  FsStatus ignored;
  FsStatus& result = status != nullptr ? *status : ignored;
  auto fail = [&](int fd, FsStatus why) -> std::unique_ptr<File> {
    if (fd >= 0) ::close(fd);
    result = why;
    return nullptr;
  };
  // O_NONBLOCK: an open of a FIFO or a device returns at once instead of
  // waiting for the other end; the fstat below then refuses it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead: flags |= O_RDONLY; break;
    case OpenMode::kReadWrite: flags |= O_RDWR; break;
    case OpenMode::kWrite: flags |= O_WRONLY; break;
    case OpenMode::kTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    // ENXIO: a FIFO without a reader, opened for writing.
    if (errno == ENXIO) return fail(-1, FsStatus(FsCode::kNotRegularFile));
    return fail(-1, FsStatus::FromErrno(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(fd, FsStatus::FromErrno(errno));
  // Tested on the open descriptor and not on the path, so the object checked is the one that will
  // be used, even if the path is replaced meanwhile.
  if (!S_ISREG(st.st_mode)) return fail(fd, FsStatus(FsCode::kNotRegularFile));
  // O_NONBLOCK was wanted only for the open. The other flags are read first and written back, so
  // that O_APPEND, for one, stays in force.
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    return fail(fd, FsStatus::FromErrno(errno));
  // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK, which FromErrno turns into
  // kBusy. The lock lasts until the descriptor is closed.
  if (sharing == Sharing::kDenyWrite && flock(fd, LOCK_EX | LOCK_NB) != 0)
    return fail(fd, FsStatus::FromErrno(errno));
  result = FsStatus();
  return std::make_unique<PosixFile>(fd);
}

int64_t CurrentProcessId() { return int64_t(getpid()); }

bool ProcessRuns(int64_t id) {
  if (id <= 0 || id > int64_t(INT_MAX)) return false;
  // EPERM: it runs, as another user's.
  return kill(pid_t(id), 0) == 0 || errno == EPERM;
}

bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kPrefix = ".vnk-";
  constexpr size_t kSuffix = 6;
  if (name.size() < kPrefix.size() + 1 + 1 + kSuffix || name.substr(0, kPrefix.size()) != kPrefix)
    return false;
  if (name[name.size() - kSuffix - 1] != '-') return false;
  for (char c : name.substr(name.size() - kSuffix)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// ---- Positioned transfers and locked opens (index files) ----

FsStatus File::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  // Seek takes a signed offset, so a larger value would arrive there as a negative one.
  if (offset > uint64_t(INT64_MAX)) return FsStatus(FsCode::kIoError, EINVAL);
  // Unlike the PosixFile version this moves the file's position, so a caller that mixes it with
  // Read or Write has to seek again.
  FsStatus s = Seek(int64_t(offset));
  if (!s) return s;
  return Read(buf, n, got);
}

FsStatus File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (offset > uint64_t(INT64_MAX)) return FsStatus(FsCode::kIoError, EINVAL);
  FsStatus s = Seek(int64_t(offset));
  if (!s) return s;
  return Write(buf, n);
}

FsStatus File::Truncate(uint64_t) { return FsStatus(FsCode::kIoError, ENOTSUP); }

std::unique_ptr<File> FileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                             FileLock lock, LockedOpenResult* result,
                                             FsStatus* status, Links) {
  auto f = Open(path, mode, lock == FileLock::kExclusive ? Sharing::kDenyWrite : Sharing::kDenyNone,
                status);
  *result = f ? LockedOpenResult::kOpened
              : FileExists(path) ? LockedOpenResult::kFailed : LockedOpenResult::kMissing;
  return f;
}

std::unique_ptr<File> PosixFileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                                  FileLock lock, LockedOpenResult* result,
                                                  FsStatus* status, Links links) {
  FsStatus ignored;
  FsStatus& st = status != nullptr ? *status : ignored;
  *result = LockedOpenResult::kFailed;
  st = FsStatus(FsCode::kIoError, EINVAL);
  if (mode != OpenMode::kRead && mode != OpenMode::kReadWrite) return nullptr;
  // Opened without blocking, so that a FIFO put in its place cannot hang
  // us; anything but a regular file is refused.
  int openFlags = (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  if (links == Links::kRefuse) openFlags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), openFlags);
  if (fd < 0) {
    st = FsStatus::FromErrno(errno);
    if (errno == ENOENT || errno == ENOTDIR) *result = LockedOpenResult::kMissing;
    // ELOOP: the link O_NOFOLLOW refuses.
    if (errno == ELOOP || errno == EISDIR) *result = LockedOpenResult::kNotRegularFile;
    return nullptr;
  }
  struct stat info;
  const bool stated = fstat(fd, &info) == 0;
  if (!stated || !S_ISREG(info.st_mode)) {
    st = stated ? FsStatus(FsCode::kNotRegularFile) : FsStatus::FromErrno(errno);
    if (stated) *result = LockedOpenResult::kNotRegularFile;
    ::close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    st = FsStatus::FromErrno(errno);
    ::close(fd);
    return nullptr;
  }
  if (flock(fd, (lock == FileLock::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    st = FsStatus::FromErrno(errno);
    if (errno == EWOULDBLOCK) *result = LockedOpenResult::kBusy;
    ::close(fd);
    return nullptr;
  }
  st = FsStatus();
  *result = LockedOpenResult::kOpened;
  return std::make_unique<PosixFile>(fd);  // the lock goes with the descriptor
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string p(dir);
  if (p.empty()) return std::string(name);
  if (p.back() != '/') p.push_back('/');
  p.append(name);
  return p;
}

std::string AbsolutePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  // Drops repeated prefixes with their extra slashes: ".//./a" becomes "a", and "./" becomes
  // empty, which below stands for the working directory itself.
  while (path.size() >= 2 && path.substr(0, 2) == "./") {
    path.remove_prefix(2);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  }
  std::string cwd;
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) != nullptr) cwd = buf;
  // Without a working directory to put in front, the path is returned relative, less any "./".
  if (cwd.empty()) return std::string(path);
  if (path.empty() || path == ".") return cwd;
  return JoinPath(cwd, path);
}

namespace {

// Iterative glob with backtracking on the last "*".
bool GlobMatch(std::string_view pattern, std::string_view name, bool foldCase) {
  auto same = [foldCase](char a, char b) {
    return foldCase ? LowerAscii(a) == LowerAscii(b) : a == b;
  };
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing: p moves past it while n stays, and both places are kept
      // for a later retry.
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // The star takes one character more, and matching restarts just behind it in the pattern.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so the pattern must be too, apart from trailing stars, which match
  // nothing: "a*" accepts "a", "a?" does not.
  return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Decided before GlobMatch, which would demand a dot for "*.*" and refuse "README".
  if (pattern == "*.*" || pattern == "*") return true;
  return GlobMatch(pattern, name, true);
}

bool WildcardMatchExactCase(std::string_view pattern, std::string_view name) {
  return GlobMatch(pattern, name, false);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The loop indexes both texts by the length of the first, so equal lengths are its precondition.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string ToLowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

std::string ToUpperAscii(std::string_view s) {
  std::string r(s);
  // The reverse of LowerAscii, with the same limit to ASCII: 'a' (97) becomes 65, and bytes from
  // 0x80 up stay.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

}  // namespace vnk
