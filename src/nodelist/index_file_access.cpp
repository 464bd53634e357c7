#include "nodelist/index_file_access.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>

namespace vnk {

namespace {

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PlatformIndexFileAccess::~PlatformIndexFileAccess() = default;

PlatformIndexFileAccess::Slot* PlatformIndexFileAccess::Find(int32_t handle) {
  if (handle < 0 || size_t(handle) >= slots_.size() || !slots_[size_t(handle)].used) return nullptr;
  return &slots_[size_t(handle)];
}

int32_t PlatformIndexFileAccess::FreeSlot() {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].used) return int32_t(i);
  slots_.emplace_back();
  return int32_t(slots_.size() - 1);
}

bool PlatformIndexFileAccess::ReadWhole(File& file, std::vector<uint8_t>* bytes) {
  int64_t size = 0;
  if (!file.Size(&size) || size < 0 || uint64_t(size) > INDEX_SNAPSHOT_MAX) return false;
  try {
    bytes->resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t got = 0;
  return file.ReadAt(0, bytes->data(), bytes->size(), &got) && got == bytes->size();
}

int32_t PlatformIndexFileAccess::Open(const char* path, IndexFileMode mode) {
  lastOpen_ = LockedOpenResult::kFailed;
  if (path == nullptr) return -1;
  const bool readOnly = mode == IndexFileMode::kReadOnly;
  LockedOpenResult result = LockedOpenResult::kFailed;
  std::unique_ptr<File> file =
      fs_.OpenLocked(path, readOnly ? OpenMode::kRead : OpenMode::kReadWrite,
                     readOnly ? FileLock::kShared : FileLock::kExclusive, &result);
  if (!file) {
    lastOpen_ = result == LockedOpenResult::kOpened ? LockedOpenResult::kFailed : result;
    return -1;
  }
  const int32_t handle = FreeSlot();
  Slot& s = slots_[size_t(handle)];
  s = Slot{};
  s.readOnly = readOnly;
  s.path = path;
  if (readOnly) {
    if (!ReadWhole(*file, &s.bytes)) {
      s = Slot{};
      return -1;
    }
    IndexSnapshot snapshot;
    snapshot.described = fs_.GetInfo(path, &snapshot.file) && snapshot.file.size == s.bytes.size();
    snapshot.readAtNanoseconds = NowNanoseconds();
    (void)file->Close();  // read-only: nothing was written that a close could lose
    lastSnapshot_ = std::move(snapshot);
    ++snapshotsRead_;
  } else {
    s.file = std::move(file);
  }
  s.used = true;
  lastOpen_ = LockedOpenResult::kOpened;
  return handle;
}

bool PlatformIndexFileAccess::Identify(const char* path, IndexFileIdentity* identity) {
  FileInfo info;
  if (path == nullptr || !fs_.GetInfo(path, &info) || (info.device == 0 && info.inode == 0))
    return false;
  identity->device = info.device;
  identity->inode = info.inode;
  return true;
}

bool PlatformIndexFileAccess::Seek(int32_t handle, uint64_t offset) {
  Slot* s = Find(handle);
  if (s == nullptr || offset > uint64_t(INT64_MAX)) return false;
  s->position = offset;
  return true;
}

int32_t PlatformIndexFileAccess::Read(int32_t handle, void* buffer, int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || count < 0) return -1;
  if (s->readOnly) {
    const uint64_t size = s->bytes.size();
    const uint64_t n =
        s->position >= size ? 0 : std::min<uint64_t>(uint64_t(count), size - s->position);
    if (n > 0) std::memcpy(buffer, s->bytes.data() + s->position, size_t(n));
    s->position += n;
    return int32_t(n);
  }
  size_t got = 0;
  if (!s->file->ReadAt(s->position, buffer, size_t(count), &got)) return -1;
  s->position += got;
  return int32_t(got);
}

int32_t PlatformIndexFileAccess::Write(int32_t handle, const void* buffer, int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || count < 0 || s->readOnly) return -1;
  if (guard_ != nullptr && !guard_->BeforeWrite(s->path, *s->file, s->position, size_t(count)))
    return -1;
  if (!s->file->WriteAt(s->position, buffer, size_t(count))) return -1;
  s->position += uint64_t(count);
  return count;
}

const uint8_t* PlatformIndexFileAccess::View(int32_t handle, uint64_t* size) {
  Slot* s = Find(handle);
  if (s == nullptr || !s->readOnly) return nullptr;
  *size = s->bytes.size();
  return s->bytes.data();
}

bool PlatformIndexFileAccess::Size(int32_t handle, uint64_t* size) {
  Slot* s = Find(handle);
  if (s == nullptr) return false;
  if (s->readOnly) {
    *size = s->bytes.size();
    return true;
  }
  int64_t length = 0;
  if (!s->file->Size(&length) || length < 0) return false;
  *size = uint64_t(length);
  return true;
}

void PlatformIndexFileAccess::Close(int32_t handle) {
  Slot* s = Find(handle);
  if (s == nullptr) return;
  // Every write went to the file when it was made; the engine has nobody
  // to report a failing close to, and the lock goes with the file.
  if (s->file) (void)s->file->Close();
  *s = Slot{};
}

}  // namespace vnk
