#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace vnk {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

FileDateTime BreakDown(time_t t) {
  FileDateTime d;
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return d;
  d.year = uint16_t(tm.tm_year + 1900);
  d.month = uint8_t(tm.tm_mon + 1);
  d.day = uint8_t(tm.tm_mday);
  d.hour = uint8_t(tm.tm_hour);
  d.minute = uint8_t(tm.tm_min);
  d.second = uint8_t(tm.tm_sec);
  return d;
}

void FillInfo(const struct stat& st, FileInfo* info) {
  info->size = uint64_t(st.st_size);
  info->lastWrite = BreakDown(st.st_mtim.tv_sec);
  info->lastWriteSeconds = st.st_mtim.tv_sec;
  // Linux always keeps an access time (possibly relatime); report it.
  info->lastAccess = BreakDown(st.st_atim.tv_sec);
  info->lastAccessSeconds = st.st_atim.tv_sec;
  info->creation = FileDateTime{};
  info->isDirectory = S_ISDIR(st.st_mode);
  info->isReadOnly = (st.st_mode & 0222) == 0;
  info->device = uint64_t(st.st_dev);
  info->inode = uint64_t(st.st_ino);
  info->lastWriteNanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

class PosixSearch : public DirectorySearch {
 public:
  PosixSearch(DIR* d, std::string pattern, SearchKind kind)
      : dir_(d), pattern_(std::move(pattern)), kind_(kind) {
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
      if (kind_ == SearchKind::kFiles ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
        continue;
      info->name.assign(name);
      FillInfo(st, info);
      return true;
    }
  }

 private:
  DIR* dir_;
  std::string pattern_;
  SearchKind kind_;
  bool matchAll_ = false;
};

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }

  bool Read(void* buf, size_t n, size_t* got) override {
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::read(fd_, static_cast<char*>(buf) + total, n - total);
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = total;
        return false;
      }
      if (r == 0) break;
      total += size_t(r);
    }
    *got = total;
    return true;
  }
  bool Write(const void* buf, size_t n) override {
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::write(fd_, static_cast<const char*>(buf) + total, n - total);
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      total += size_t(r);
    }
    return true;
  }
  bool Seek(int64_t offset) override {
    return offset >= 0 && lseek(fd_, off_t(offset), SEEK_SET) >= 0;
  }
  bool SeekFromEnd(int64_t offset) override {
    return lseek(fd_, off_t(offset), SEEK_END) >= 0;
  }
  bool Tell(int64_t* pos) override {
    off_t p = lseek(fd_, 0, SEEK_CUR);
    if (p < 0) return false;
    *pos = p;
    return true;
  }
  bool Size(int64_t* size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    *size = st.st_size;
    return true;
  }
  bool Flush() override { return fsync(fd_) == 0 || errno == EINVAL; }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::pread(fd_, static_cast<char*>(buf) + total, n - total, off_t(offset + total));
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = total;
        return false;
      }
      if (r == 0) break;
      total += size_t(r);
    }
    *got = total;
    return true;
  }
  bool WriteAt(uint64_t offset, const void* buf, size_t n) override {
    size_t total = 0;
    while (total < n) {
      ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + total, n - total,
                           off_t(offset + total));
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (r == 0) return false;
      total += size_t(r);
    }
    return true;
  }
  bool Close() override {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

bool RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  long r = syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */);
  if (r == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  // The file system refuses renameat2: link then unlink never replaces either.
  if (link(from, to) != 0) return false;
  if (unlink(from) != 0) {
    int saved = errno;
    unlink(to);
    errno = saved;
    return false;
  }
  return true;
}

}  // namespace

bool FileSystem::ReadAll(const std::string& path, std::string* bytes) {
  bytes->clear();
  auto f = Open(path, OpenMode::kRead);
  if (!f) return false;
  char buf[65536];
  for (;;) {
    size_t got = 0;
    if (!f->Read(buf, sizeof buf, &got)) return false;
    bytes->append(buf, got);
    if (got < sizeof buf) return true;
  }
}

bool FileSystem::FindNameNoCase(const std::string& dir, std::string_view name,
                                std::string* found) {
  if (FileExists(JoinPath(dir, name)) || DirectoryExists(JoinPath(dir, name))) {
    found->assign(name);
    return true;
  }
  for (SearchKind kind : {SearchKind::kFiles, SearchKind::kDirectories}) {
    auto s = Search(dir, name, kind);
    if (!s) return false;
    FileInfo info;
    while (s->Next(&info)) {
      if (EqualsNoCase(info.name, name)) {
        *found = info.name;
        return true;
      }
    }
  }
  return false;
}

std::unique_ptr<DirectorySearch> PosixFileSystem::Search(const std::string& dir,
                                                         std::string_view pattern,
                                                         SearchKind kind) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return nullptr;
  return std::make_unique<PosixSearch>(d, std::string(pattern), kind);
}

bool PosixFileSystem::GetInfo(const std::string& path, FileInfo* info) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  size_t slash = path.find_last_of('/');
  info->name = slash == std::string::npos ? path : path.substr(slash + 1);
  FillInfo(st, info);
  return true;
}

bool PosixFileSystem::DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return RenameNoReplace(from.c_str(), to.c_str());
}

bool PosixFileSystem::Remove(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool PosixFileSystem::ReplaceContents(const std::string& path,
                                      std::string_view bytes) {
  std::string tmp = path + ".vnk-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  // Keep the old file's permissions where there is one.
  struct stat st;
  if (stat(path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  else fchmod(fd, 0644);
  PosixFile f(fd);
  bool ok = f.Write(bytes.data(), bytes.size()) && f.Flush();
  ok = f.Close() && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  unlink(tmp.c_str());
  return false;
}

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, OpenMode mode,
                                            Sharing sharing) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead: flags |= O_RDONLY; break;
    case OpenMode::kReadWrite: flags |= O_RDWR; break;
    case OpenMode::kWrite: flags |= O_WRONLY; break;
    case OpenMode::kTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (sharing == Sharing::kDenyWrite && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

// ---- Positioned transfers and locked opens (index files) ----

bool File::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  return offset <= uint64_t(INT64_MAX) && Seek(int64_t(offset)) && Read(buf, n, got);
}

bool File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  return offset <= uint64_t(INT64_MAX) && Seek(int64_t(offset)) && Write(buf, n);
}

std::unique_ptr<File> FileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                             FileLock lock, LockedOpenResult* result) {
  auto f = Open(path, mode, lock == FileLock::kExclusive ? Sharing::kDenyWrite : Sharing::kDenyNone);
  *result = f ? LockedOpenResult::kOpened
              : FileExists(path) ? LockedOpenResult::kFailed : LockedOpenResult::kMissing;
  return f;
}

std::unique_ptr<File> PosixFileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                                  FileLock lock, LockedOpenResult* result) {
  *result = LockedOpenResult::kFailed;
  if (mode != OpenMode::kRead && mode != OpenMode::kReadWrite) return nullptr;
  int fd = ::open(path.c_str(), (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) *result = LockedOpenResult::kMissing;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (flock(fd, (lock == FileLock::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) *result = LockedOpenResult::kBusy;
    ::close(fd);
    return nullptr;
  }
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

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative glob with backtracking on the last "*".
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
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
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

}  // namespace vnk
