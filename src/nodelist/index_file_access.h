// The index engine's way to its files through the platform file system
// (the IndexFileAccess of btree/file_access.h), so that index files are
// reached like every other file of the program, and a file system that fails
// on demand reaches them in tests.
//
// For update a file is opened kReadWrite holding an exclusive lock until it
// is closed; reads and writes go to the file at once, at their offsets.
// While a write guard is installed (SetWriteGuard), every write is first
// shown to it, and a write it refuses fails: the rollback journal of a
// nodelist update (nodelist/journal.h) saves there what the bytes held.
// Sync hands nothing more to the file (every write is there already);
// forcing the files to the disk is the update's own step.
//
// Read-only a file is opened kRead under a shared lock, read whole into
// memory, and closed again at once: the lock is held only while the file is
// read, so other readers share it and a writer is kept out only for that
// moment, never while the operator works.  The handle then serves what was
// read (its snapshot) and refuses writes.  What was read is described by
// LastSnapshot (identity, size, last-write time, and when it was read), so
// that its owner can tell later whether the file has changed since.  Files
// larger than INDEX_SNAPSHOT_MAX are not opened read-only.
//
// Identify gives the device and inode that GetInfo reports.
//
// Not copyable; it must outlive every file opened through it.
#ifndef VNK_NODELIST_INDEX_FILE_ACCESS_H_
#define VNK_NODELIST_INDEX_FILE_ACCESS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "btree/file_access.h"
#include "platform/file_system.h"

namespace vnk {

inline constexpr uint64_t INDEX_SNAPSHOT_MAX = uint64_t(64) << 20;

// What one read-only open read.
struct IndexSnapshot {
  FileInfo file;              // GetInfo of the file, taken under the lock after reading it
  bool described = false;     // `file` is of the bytes read (it was there, of their size)
  int64_t readAtNanoseconds = 0;  // system clock, since 1970-01-01 UTC
};

// Sees every write to an index file opened for update before it is made.
class IndexWriteGuard {
 public:
  virtual ~IndexWriteGuard() = default;
  // `count` bytes at `offset` of the file opened as `path` are about to be
  // written through `file`: true lets the write go ahead, false refuses it.
  virtual bool BeforeWrite(const std::string& path, File& file, uint64_t offset,
                           size_t count) = 0;
};

class PlatformIndexFileAccess final : public IndexFileAccess {
 public:
  explicit PlatformIndexFileAccess(FileSystem& fs) : fs_(fs) {}
  ~PlatformIndexFileAccess() override;
  PlatformIndexFileAccess(const PlatformIndexFileAccess&) = delete;
  PlatformIndexFileAccess& operator=(const PlatformIndexFileAccess&) = delete;

  int32_t Open(const char* path, IndexFileMode mode) override;
  bool Identify(const char* path, IndexFileIdentity* identity) override;
  bool Seek(int32_t handle, uint64_t offset) override;
  int32_t Read(int32_t handle, void* buffer, int32_t count) override;
  int32_t Write(int32_t handle, const void* buffer, int32_t count) override;
  // A read-only file is served from what was read: a private copy.
  const uint8_t* View(int32_t handle, uint64_t* size) override;
  bool Size(int32_t handle, uint64_t* size) override;
  void Close(int32_t handle) override;

  // The guard of the writes from now on (null: none).  Not owned; it must
  // outlive its installation.
  void SetWriteGuard(IndexWriteGuard* guard) { guard_ = guard; }

  // Why the last Open failed (kOpened after one that succeeded): kBusy when
  // another program's lock stood against ours.
  LockedOpenResult LastOpenResult() const { return lastOpen_; }
  // How many read-only opens have read a file, and what the last one read.
  uint64_t SnapshotsRead() const { return snapshotsRead_; }
  const IndexSnapshot& LastSnapshot() const { return lastSnapshot_; }

 private:
  struct Slot {
    bool used = false;
    bool readOnly = false;
    uint64_t position = 0;
    std::string path;             // as opened
    std::unique_ptr<File> file;   // update: the open file, holding its lock
    std::vector<uint8_t> bytes;   // read-only: the file as it was read
  };
  Slot* Find(int32_t handle);
  int32_t FreeSlot();
  bool ReadWhole(File& file, std::vector<uint8_t>* bytes);

  FileSystem& fs_;
  IndexWriteGuard* guard_ = nullptr;
  std::vector<Slot> slots_;
  LockedOpenResult lastOpen_ = LockedOpenResult::kOpened;
  uint64_t snapshotsRead_ = 0;
  IndexSnapshot lastSnapshot_;
};

}  // namespace vnk

#endif  // VNK_NODELIST_INDEX_FILE_ACCESS_H_
