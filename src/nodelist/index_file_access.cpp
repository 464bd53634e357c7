/*
 * Serves index files to the engine through small integer handles, each an index into a table of
 * slots. A slot open for update holds the locked file and passes reads and writes straight to it,
 * while a read-only slot holds only a copy in memory. Open fills a slot, Seek, Read and Write
 * share its one position, and Close empties it for reuse. Beside the slots, lists of kept bytes,
 * searched by path, carry contents from a closed file or a finished change to a later open.
 */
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

// Takes the entry of `path` out of `list` into *out; false when there is
// none.
template <class Kept>
bool TakeByPath(std::vector<Kept>* list, const std::string& path, Kept* out) {
  // The paths are compared as text, so two spellings of one file count as different entries. The
  // entry is moved out before the erase, which would otherwise destroy its bytes.
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].path != path) continue;
    *out = std::move((*list)[i]);
    list->erase(list->begin() + std::ptrdiff_t(i));
    return true;
  }
  return false;
}

}  // namespace

bool SameFileState(const FileInfo& a, const FileInfo& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.lastWriteNanoseconds == b.lastWriteNanoseconds;
}

PlatformIndexFileAccess::~PlatformIndexFileAccess() = default;

PlatformIndexFileAccess::Slot* PlatformIndexFileAccess::Find(int32_t handle) {
  // A closed handle fails here until its slot is used again; from then on the same number means
  // the newer file.
  if (handle < 0 || size_t(handle) >= slots_.size() || !slots_[size_t(handle)].used) return nullptr;
  return &slots_[size_t(handle)];
}

// The lowest unused slot is taken first. Growing the table can move the slots, so a Slot pointer
// must not be held across an Open.
int32_t PlatformIndexFileAccess::FreeSlot() {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].used) return int32_t(i);
  slots_.emplace_back();
  return int32_t(slots_.size() - 1);
}

bool PlatformIndexFileAccess::ReadWhole(File& file, std::vector<uint8_t>* bytes) {
  int64_t size = 0;
  if (!file.Size(&size) || size < 0 || uint64_t(size) > INDEX_SNAPSHOT_MAX) return false;
  // A file of 65536 bytes reserves 65536 + 1024 + 4096 = 70656. Running out of memory becomes a
  // failed open instead of an exception.
  try {
    // Room for the blocks a few changes append, so that bringing what was
    // read up to date after them moves nothing (OfferSnapshot).
    bytes->reserve(size_t(size) + size_t(size) / 64 + 4096);
    bytes->resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t got = 0;
  // A short read counts as failure, so a snapshot is never part of a file.
  return file.ReadAt(0, bytes->data(), bytes->size(), &got) && got == bytes->size();
}

int32_t PlatformIndexFileAccess::Open(const char* path, IndexFileMode mode) {
  lastOpen_ = LockedOpenResult::kFailed;
  if (path == nullptr) return -1;
  const bool readOnly = mode == IndexFileMode::kReadOnly;
  const int32_t handle = FreeSlot();
  Slot& s = slots_[size_t(handle)];
  // The slot stays unmarked as used until the open has succeeded, so each early return leaves it
  // free for the next one.
  s = Slot{};
  s.readOnly = readOnly;
  s.path = path;
  // What was offered needs no read, nor a lock: it is what the file held
  // under its writer's lock, and the file is still as it was then.
  if (readOnly && OpenOffered(path, &s)) {
    s.used = true;
    lastOpen_ = LockedOpenResult::kOpened;
    return handle;
  }
  LockedOpenResult result = LockedOpenResult::kFailed;
  std::unique_ptr<File> file =
      fs_.OpenLocked(path, readOnly ? OpenMode::kRead : OpenMode::kReadWrite,
                     readOnly ? FileLock::kShared : FileLock::kExclusive, &result);
  if (!file) {
    s = Slot{};
    // A result of kOpened without a file would contradict the -1 returned, so it is turned into
    // kFailed.
    lastOpen_ = result == LockedOpenResult::kOpened ? LockedOpenResult::kFailed : result;
    return -1;
  }
  if (readOnly) {
    // lastOpen_ still holds the kFailed set on entry, which is what the caller sees here.
    if (!ReadWhole(*file, &s.bytes)) {
      s = Slot{};
      return -1;
    }
    IndexSnapshot snapshot;
    // Taken before the file is closed, so the shared lock still stands while the description is
    // matched to the bytes.
    snapshot.described = fs_.GetInfo(path, &snapshot.file) && snapshot.file.size == s.bytes.size();
    snapshot.readAtNanoseconds = NowNanoseconds();
    s.snapshot = snapshot;
    lastSnapshot_ = std::move(snapshot);
    ++snapshotsRead_;
    (void)file->Close();  // read-only: nothing was written that a close could lose
  } else {
    s.file = std::move(file);
  }
  s.used = true;
  lastOpen_ = LockedOpenResult::kOpened;
  return handle;
}

bool PlatformIndexFileAccess::OpenOffered(const char* path, Slot* slot) {
  Kept offer;
  // The offer leaves the list even when it proves stale below; the open then falls back to reading
  // the file.
  if (!TakeByPath(&offered_, path, &offer)) return false;
  FileInfo now;
  if (!fs_.GetInfo(path, &now) || !SameFileState(now, offer.snapshot.file) ||
      offer.bytes.size() != now.size)
    return false;
  slot->bytes = std::move(offer.bytes);
  slot->snapshot = offer.snapshot;
  lastSnapshot_ = std::move(offer.snapshot);
  // Serving an offer counts as a snapshot read too, though only GetInfo was asked.
  ++snapshotsRead_;
  return true;
}

void PlatformIndexFileAccess::RecordWrites(bool on) {
  recordWrites_ = on;
  if (!on) writes_.clear();
}

bool PlatformIndexFileAccess::TakeRetained(const std::string& path, std::vector<uint8_t>* bytes,
                                           IndexSnapshot* snapshot) {
  Kept kept;
  // The retained copy wins; an offer for the same path then stays in its list.
  if (!TakeByPath(&retained_, path, &kept) && !TakeByPath(&offered_, path, &kept)) return false;
  *bytes = std::move(kept.bytes);
  *snapshot = std::move(kept.snapshot);
  return true;
}

void PlatformIndexFileAccess::OfferSnapshot(const std::string& path, std::vector<uint8_t> bytes,
                                            const IndexSnapshot& snapshot) {
  Kept replaced;
  (void)TakeByPath(&offered_, path, &replaced);
  offered_.push_back(Kept{path, std::move(bytes), snapshot});
}

bool PlatformIndexFileAccess::Identify(const char* path, IndexFileIdentity* identity) {
  FileInfo info;
  // Device and inode both 0 are taken as no identity, since unrelated files would otherwise seem
  // to be one.
  if (path == nullptr || !fs_.GetInfo(path, &info) || (info.device == 0 && info.inode == 0))
    return false;
  identity->device = info.device;
  identity->inode = info.inode;
  return true;
}

bool PlatformIndexFileAccess::Seek(int32_t handle, uint64_t offset) {
  Slot* s = Find(handle);
  // A position past the end is accepted; a read-only Read there returns 0.
  if (s == nullptr || offset > uint64_t(INT64_MAX)) return false;
  s->position = offset;
  return true;
}

int32_t PlatformIndexFileAccess::Read(int32_t handle, void* buffer, int32_t count) {
  Slot* s = Find(handle);
  if (s == nullptr || count < 0) return -1;
  if (s->readOnly) {
    const uint64_t size = s->bytes.size();
    // With 100 bytes held, position 90 and count 20, n is 10; the next call finds position 100 and
    // returns 0.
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
  // The guard must come before WriteAt, while the file still holds the old bytes. A refusal or a
  // failed write leaves the position and the recorded writes as they were.
  if (guard_ != nullptr && !guard_->BeforeWrite(s->path, *s->file, s->position, size_t(count)))
    return -1;
  if (!s->file->WriteAt(s->position, buffer, size_t(count))) return -1;
  if (recordWrites_) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    writes_.push_back(IndexFileWrite{s->path, s->position, std::vector<uint8_t>(bytes, bytes + count)});
  }
  s->position += uint64_t(count);
  return count;
}

bool PlatformIndexFileAccess::AnnounceWrites(const std::string& path,
                                             const std::vector<IndexWriteGuard::Range>& ranges) {
  for (Slot& s : slots_) {
    // Only the first slot open for update under this path is announced.
    if (!s.used || s.readOnly || s.path != path) continue;
    return guard_ == nullptr || guard_->BeforeWrites(s.path, *s.file, ranges);
  }
  return false;
}

const uint8_t* PlatformIndexFileAccess::View(int32_t handle, uint64_t* size) {
  Slot* s = Find(handle);
  // Files open for update have no view, as their bytes are not in memory. The pointer holds until
  // the handle is closed; other opens may move the slot but not its byte buffer.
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
  // The bytes are moved out before the slot is reset, and an older copy of the same path goes
  // first, so one remains per path.
  if (s->readOnly && retain_) {
    Kept replaced;
    (void)TakeByPath(&retained_, s->path, &replaced);
    retained_.push_back(Kept{s->path, std::move(s->bytes), std::move(s->snapshot)});
  }
  *s = Slot{};
}

}  // namespace vnk
