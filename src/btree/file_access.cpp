#include "btree/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace vnk {
namespace {

// Files of the operating system.  A handle names a slot that keeps the file
// descriptor and the position set by Seek, so that each transfer is a single
// positioned read or write.  Reads of bytes the file is known to hold are
// copied from a read-only shared mapping of the file, which sees every
// write at once; writes always go through pwrite, so what reaches the file
// and when is the same either way.  (The file is locked against other
// writers; one that shortened it anyway could not be read through the
// mapping, so the mapping covers only what this process knows is there.)
class PosixFileAccess final : public IndexFileAccess {
 public:
  ~PosixFileAccess() override {
    for (int32_t i = 0; i < capacity_; ++i)
      if (slots_[i].fd >= 0) Close(i);
    delete[] slots_;
  }

  int32_t Open(const char* path) override {
    if (path == nullptr) return -1;
    int fd;
    do {
      fd = ::open(path, O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    const int32_t slot = FreeSlot();
    if (slot < 0) {
      ::close(fd);
      return -1;
    }
    slots_[slot] = Slot{fd, 0, nullptr, 0, uint64_t(st.st_size)};
    Map(&slots_[slot]);
    return slot;
  }

  bool Seek(int32_t handle, uint64_t offset) override {
    Slot* s = Find(handle);
    if (s == nullptr || offset > uint64_t(INT64_MAX)) return false;
    s->position = offset;
    return true;
  }

  int32_t Read(int32_t handle, void* buffer, int32_t count) override {
    Slot* s = Find(handle);
    if (s == nullptr || count < 0) return -1;
    if (s->map != nullptr && s->position + uint64_t(count) <= s->length) {
      std::memcpy(buffer, s->map + s->position, size_t(count));
      s->position += uint64_t(count);
      return count;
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

  int32_t Write(int32_t handle, const void* buffer, int32_t count) override {
    Slot* s = Find(handle);
    if (s == nullptr || count < 0) return -1;
    int32_t done = 0;
    while (done < count) {
      const ssize_t n = ::pwrite(s->fd, static_cast<const char*>(buffer) + done,
                                 size_t(count - done), off_t(s->position));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += int32_t(n);
      s->position += uint64_t(n);
    }
    if (s->position > s->length) {
      s->length = s->position;
      if (s->length > s->mapped) Map(s);
    }
    return done > 0 || count == 0 ? done : -1;
  }

  void Close(int32_t handle) override {
    Slot* s = Find(handle);
    if (s == nullptr) return;
    Unmap(s);
    ::flock(s->fd, LOCK_UN);
    ::close(s->fd);
    s->fd = -1;
  }

 private:
  struct Slot {
    int fd = -1;
    uint64_t position = 0;
    const uint8_t* map = nullptr;  // the file from offset 0, or null
    uint64_t mapped = 0;           // bytes of address space mapped
    uint64_t length = 0;           // bytes the file is known to hold
  };

  // Maps the file with room to grow; without a mapping reads use pread.
  static void Map(Slot* s) {
    Unmap(s);
    const uint64_t want = (s->length + (uint64_t(64) << 20)) & ~uint64_t(0xFFFF);
    if (want > uint64_t(SIZE_MAX) / 2) return;
    void* p = ::mmap(nullptr, size_t(want), PROT_READ, MAP_SHARED, s->fd, 0);
    if (p == MAP_FAILED) return;
    s->map = static_cast<const uint8_t*>(p);
    s->mapped = want;
  }

  static void Unmap(Slot* s) {
    if (s->map != nullptr) ::munmap(const_cast<uint8_t*>(s->map), size_t(s->mapped));
    s->map = nullptr;
    s->mapped = 0;
  }

  Slot* Find(int32_t handle) {
    if (handle < 0 || handle >= capacity_ || slots_[handle].fd < 0) return nullptr;
    return &slots_[handle];
  }

  int32_t FreeSlot() {
    for (int32_t i = 0; i < capacity_; ++i)
      if (slots_[i].fd < 0) return i;
    const int32_t grown = capacity_ == 0 ? 8 : capacity_ * 2;
    Slot* more = new (std::nothrow) Slot[grown];
    if (more == nullptr) return -1;
    for (int32_t i = 0; i < capacity_; ++i) more[i] = slots_[i];
    delete[] slots_;
    slots_ = more;
    const int32_t slot = capacity_;
    capacity_ = grown;
    return slot;
  }

  Slot* slots_ = nullptr;
  int32_t capacity_ = 0;
};

IndexFileAccess* installed = nullptr;

}  // namespace

IndexFileAccess& DefaultIndexFileAccess() {
  static PosixFileAccess access;
  return access;
}

IndexFileAccess* SetIndexFileAccess(IndexFileAccess* access) {
  IndexFileAccess* previous = installed;
  installed = access;
  return previous;
}

IndexFileAccess& CurrentIndexFileAccess() {
  return installed != nullptr ? *installed : DefaultIndexFileAccess();
}

}  // namespace vnk
