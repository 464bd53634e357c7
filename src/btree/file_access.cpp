#include "btree/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

namespace vnk {

// Files of the operating system.  A handle names a slot that keeps the file
// descriptor and the position set by Seek, so that each transfer is a single
// positioned read or write.  An index file of moderate size is kept as a
// private copy in memory, read once when it is opened: reads are served
// from it, and writes change it and mark their pages, which Sync (and
// Close) hand to the file, neighbouring pages in one pwrite.  (The file is
// locked against other writers while it is open, so the copy stays true to
// it; a file shortened by another process in spite of the lock shows as
// stale bytes, never as a fault of the program.)  A file opened read-only
// is opened O_RDONLY under a shared lock, and its handle refuses writes.
// The bytes of a private copy.  Grown with realloc, which moves large
// blocks by remapping their pages instead of copying them; the bytes added
// are zero.
class CopyBytes {
 public:
  CopyBytes() = default;
  CopyBytes(const CopyBytes&) = delete;
  CopyBytes& operator=(const CopyBytes&) = delete;
  CopyBytes& operator=(CopyBytes&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  ~CopyBytes() { std::free(data_); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // False when memory runs out (the bytes stay as they were).
  bool resize(size_t size) {
    if (size > capacity_) {
      const size_t capacity = std::max(size, capacity_ + capacity_ / 2);
      void* grown = std::realloc(data_, capacity);
      if (grown == nullptr) return false;
      data_ = static_cast<uint8_t*>(grown);
      capacity_ = capacity;
    }
    if (size > size_) std::memset(data_ + size_, 0, size - size_);
    size_ = size;
    return true;
  }
  void clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

struct PosixFileSlot {
  int fd = -1;
  uint64_t position = 0;
  bool readOnly = false;       // opened O_RDONLY under a shared lock
  bool copied = false;         // `copy` holds the file from offset 0
  CopyBytes copy;              // the file's bytes, with the changes not yet synced
  std::vector<uint8_t> changed;  // one flag per page of `copy`
  uint64_t firstChanged = UINT64_MAX, lastChanged = 0;  // page range to look at
};

namespace {

using Slot = PosixFileSlot;

// Files larger than this are read and written with pread and pwrite.
constexpr uint64_t kMaxCopy = uint64_t(64) << 20;
// Changes are handed to the file in pages of this size.
constexpr uint64_t kPage = 512;

void DropCopy(Slot* s) {
  s->copied = false;
  s->copy.clear();
  std::vector<uint8_t>().swap(s->changed);
  s->firstChanged = UINT64_MAX;
  s->lastChanged = 0;
}

// Reads the whole file into the slot's copy; without one (too large, no
// memory, a read error) reads and writes go to the file directly.
void LoadCopy(Slot* s, uint64_t size) {
  DropCopy(s);
  if (size > kMaxCopy) return;
  try {
    s->changed.assign(size_t((size + kPage - 1) / kPage), 0);
  } catch (const std::bad_alloc&) {
    DropCopy(s);
    return;
  }
  if (!s->copy.resize(size_t(size))) {
    DropCopy(s);
    return;
  }
  size_t done = 0;
  while (done < s->copy.size()) {
    const ssize_t n = ::pread(s->fd, s->copy.data() + done, s->copy.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      DropCopy(s);
      return;
    }
    done += size_t(n);
  }
  s->copied = true;
}

// Makes the copy at least `end` bytes long (a gap, which the engine never
// leaves, holds zeros as the file would).
bool Grow(Slot* s, uint64_t end) {
  if (end <= s->copy.size()) return true;
  try {
    s->changed.resize(size_t((end + kPage - 1) / kPage), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return s->copy.resize(size_t(end));
}

void MarkChanged(Slot* s, uint64_t start, uint64_t end) {
  const uint64_t first = start / kPage, last = (end - 1) / kPage;
  for (uint64_t p = first; p <= last; ++p) s->changed[size_t(p)] = 1;
  s->firstChanged = std::min(s->firstChanged, first);
  s->lastChanged = std::max(s->lastChanged, last);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t n, uint64_t at) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(fd, bytes + done, n - done, off_t(at + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += size_t(w);
  }
  return true;
}

// Writes the runs of changed pages among pages first..last.  (The range
// to look at in SyncSlot is not narrowed here: that would cost a walk
// over the whole range for every block written through.)
bool SyncPages(Slot* s, uint64_t first, uint64_t last) {
  bool ok = true;
  for (uint64_t p = first; p <= last && p < s->changed.size();) {
    if (!s->changed[size_t(p)]) {
      ++p;
      continue;
    }
    uint64_t q = p;
    while (q + 1 <= last && q + 1 < s->changed.size() && s->changed[size_t(q + 1)]) ++q;
    const uint64_t from = p * kPage;
    const uint64_t to = std::min<uint64_t>((q + 1) * kPage, s->copy.size());
    if (WriteAll(s->fd, s->copy.data() + from, size_t(to - from), from))
      std::fill(s->changed.begin() + std::ptrdiff_t(p), s->changed.begin() + std::ptrdiff_t(q + 1), 0);
    else
      ok = false;
    p = q + 1;
  }
  return ok;
}

// Writes every run of changed pages to the file.  Pages that could not be
// written stay marked.
bool SyncSlot(Slot* s) {
  if (!s->copied || s->firstChanged == UINT64_MAX) return true;
  if (!SyncPages(s, s->firstChanged, s->lastChanged)) return false;
  s->firstChanged = UINT64_MAX;
  s->lastChanged = 0;
  return true;
}

}  // namespace

PosixIndexFileAccess::~PosixIndexFileAccess() {
  for (int32_t i = 0; i < capacity_; ++i)
    if (slots_[i].fd >= 0) Close(i);
  delete[] slots_;
}

int32_t PosixIndexFileAccess::Open(const char* path, IndexFileMode mode) {
  if (path == nullptr) return -1;
  const bool readOnly = mode == IndexFileMode::kReadOnly;
  // Opened without blocking, so that a FIFO or a device put in the index
  // file's place cannot hang the open; only a regular file is kept, and
  // then reads and writes block again as usual.
  int fd;
  do {
    fd = ::open(path, (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  int flags = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (flags = ::fcntl(fd, F_GETFL)) < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      ::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  const int32_t slot = FreeSlot();
  if (slot < 0) {
    ::close(fd);
    return -1;
  }
  slots_[slot].fd = fd;
  slots_[slot].position = 0;
  slots_[slot].readOnly = readOnly;
  LoadCopy(&slots_[slot], uint64_t(st.st_size));
  return slot;
}

bool PosixIndexFileAccess::Identify(const char* path, IndexFileIdentity* identity) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return false;
  identity->device = uint64_t(st.st_dev);
  identity->inode = uint64_t(st.st_ino);
  return true;
}

bool PosixIndexFileAccess::Seek(int32_t handle, uint64_t offset) {
  Slot* s = Find(handle);
  if (s == nullptr || offset > uint64_t(INT64_MAX)) return false;
  s->position = offset;
  return true;
}

int32_t PosixIndexFileAccess::Read(int32_t handle, void* buffer, int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || count < 0) return -1;
  if (s->copied) {
    // The copy is the file as this process sees it.
    const uint64_t size = s->copy.size();
    const uint64_t n = s->position >= size ? 0 : std::min<uint64_t>(uint64_t(count), size - s->position);
    if (n > 0) std::memcpy(buffer, s->copy.data() + s->position, size_t(n));
    s->position += n;
    return int32_t(n);
  }
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(s->fd, static_cast<char*>(buffer) + done, size_t(count - done),
                              off_t(s->position));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += int32_t(n);
    s->position += uint64_t(n);
  }
  return done;
}

int32_t PosixIndexFileAccess::Write(int32_t handle, const void* buffer, int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || count < 0 || s->readOnly) return -1;
  if (s->copied) {
    const uint64_t end = s->position + uint64_t(count);
    if (end <= kMaxCopy && Grow(s, end)) {
      if (count > 0) {
        std::memcpy(s->copy.data() + s->position, buffer, size_t(count));
        MarkChanged(s, s->position, end);
      }
      s->position = end;
      return count;
    }
    // The copy cannot follow: hand over what it holds and go on without.
    if (!SyncSlot(s)) return -1;
    DropCopy(s);
  }
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(s->fd, static_cast<const char*>(buffer) + done,
                               size_t(count - done), off_t(s->position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int32_t(n);
    s->position += uint64_t(n);
  }
  return done > 0 || count == 0 ? done : -1;
}

int32_t PosixIndexFileAccess::ReadAt(int32_t handle, uint64_t offset, void* buffer, int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || offset > uint64_t(INT64_MAX)) return -1;
  if (s->copied && count >= 0 && offset + uint64_t(count) <= s->copy.size()) {
    std::memcpy(buffer, s->copy.data() + offset, size_t(count));
    s->position = offset + uint64_t(count);
    return count;
  }
  s->position = offset;
  return Read(handle, buffer, count);
}

int32_t PosixIndexFileAccess::WriteAt(int32_t handle, uint64_t offset, const void* buffer,
                                      int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || offset > uint64_t(INT64_MAX)) return -1;
  if (s->copied && !s->readOnly && count > 0 && offset + uint64_t(count) <= s->copy.size()) {
    // Within the copy: no growing to look at.
    std::memcpy(s->copy.data() + offset, buffer, size_t(count));
    MarkChanged(s, offset, offset + uint64_t(count));
    s->position = offset + uint64_t(count);
    return count;
  }
  s->position = offset;
  return Write(handle, buffer, count);
}

const uint8_t* PosixIndexFileAccess::View(int32_t handle, uint64_t* size) {
  const Slot* s = Find(handle);
  if (s == nullptr || !s->copied) return nullptr;
  *size = s->copy.size();
  return s->copy.data();
}

bool PosixIndexFileAccess::Size(int32_t handle, uint64_t* size) {
  const Slot* s = Find(handle);
  if (s == nullptr) return false;
  if (s->copied) {
    *size = s->copy.size();
    return true;
  }
  struct stat st;
  if (::fstat(s->fd, &st) != 0) return false;
  *size = uint64_t(st.st_size);
  return true;
}

bool PosixIndexFileAccess::Sync(int32_t handle) {
  Slot* s = Find(handle);
  return s != nullptr && SyncSlot(s);
}

bool PosixIndexFileAccess::SyncRange(int32_t handle, uint64_t offset, uint64_t count) {
  Slot* s = Find(handle);
  if (s == nullptr) return false;
  if (!s->copied || count == 0 || s->firstChanged == UINT64_MAX) return true;
  const uint64_t first = std::max(offset / kPage, s->firstChanged);
  const uint64_t last = std::min((offset + count - 1) / kPage, s->lastChanged);
  return SyncPages(s, first, last);
}

void PosixIndexFileAccess::Close(int32_t handle) {
  Slot* s = Find(handle);
  if (s == nullptr) return;
  (void)SyncSlot(s);  // the engine has synced already; nothing is left to report to
  DropCopy(s);
  ::flock(s->fd, LOCK_UN);
  ::close(s->fd);
  s->fd = -1;
}

PosixFileSlot* PosixIndexFileAccess::Find(int32_t handle) {
  if (handle < 0 || handle >= capacity_ || slots_[handle].fd < 0) return nullptr;
  return &slots_[handle];
}

int32_t PosixIndexFileAccess::FreeSlot() {
  for (int32_t i = 0; i < capacity_; ++i)
    if (slots_[i].fd < 0) return i;
  const int32_t grown = capacity_ == 0 ? 8 : capacity_ * 2;
  Slot* more = new (std::nothrow) Slot[grown];
  if (more == nullptr) return -1;
  for (int32_t i = 0; i < capacity_; ++i) more[i] = std::move(slots_[i]);
  delete[] slots_;
  slots_ = more;
  const int32_t slot = capacity_;
  capacity_ = grown;
  return slot;
}

}  // namespace vnk
