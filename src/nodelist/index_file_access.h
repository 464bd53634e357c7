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
// What a change wrote and what lookups read can be carried from one to the
// other, so that the lookups after a change read only what it changed:
// while RecordWrites is on, every write to a file opened for update is kept
// (TakeWrites); while RetainClosedSnapshots is on, a read-only file closed
// keeps what was read of it (TakeRetained); and OfferSnapshot gives the
// next read-only open of a path the bytes to serve instead of reading the
// file, when the file is still the one they describe (same device, inode,
// size and last-write time).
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

// Whether two descriptions are of one file in one state: the same device,
// inode, size and last-write time.
bool SameFileState(const FileInfo& a, const FileInfo& b);

// Bytes written to a file opened for update, as a write put them there.
struct IndexFileWrite {
  std::string path;  // as the file was opened
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
};

// Sees every write to an index file opened for update before it is made.
class IndexWriteGuard {
 public:
  // Bytes of a file: `count` of them at `offset`.
  struct Range {
    uint64_t offset = 0;
    uint64_t count = 0;
  };
  virtual ~IndexWriteGuard() = default;
  // `count` bytes at `offset` of the file opened as `path` are about to be
  // written through `file`: true lets the write go ahead, false refuses it.
  virtual bool BeforeWrite(const std::string& path, File& file, uint64_t offset,
                           size_t count) = 0;
  // The ranges of that file may be written soon: the guard may prepare for
  // all of them at once (each write is still shown to BeforeWrite, which
  // decides).  False when the guard refuses every later write.
  virtual bool BeforeWrites(const std::string& path, File& file, const std::vector<Range>& ranges) {
    (void)path;
    (void)file;
    (void)ranges;
    return true;
  }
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
  // Shows the guard the ranges of the file opened for update as `path`
  // that may be written soon (IndexWriteGuard::BeforeWrites).  False when
  // no such file is open or the guard refused.
  bool AnnounceWrites(const std::string& path, const std::vector<IndexWriteGuard::Range>& ranges);

  // Why the last Open failed (kOpened after one that succeeded): kBusy when
  // another program's lock stood against ours.
  LockedOpenResult LastOpenResult() const { return lastOpen_; }
  // How many read-only opens have read a file, and what the last one read.
  uint64_t SnapshotsRead() const { return snapshotsRead_; }
  const IndexSnapshot& LastSnapshot() const { return lastSnapshot_; }

  // Keeps every write made from now on to a file opened for update (on)
  // or none (off: what was kept is dropped).
  void RecordWrites(bool on);
  // The writes kept so far, in the order they were made; none are kept
  // afterwards until the next write.
  std::vector<IndexFileWrite> TakeWrites() {
    std::vector<IndexFileWrite> taken;
    taken.swap(writes_);
    return taken;
  }
  // A read-only file closed while this is on keeps what was read of it,
  // the last one per path.
  void RetainClosedSnapshots(bool on) { retain_ = on; }
  // What was kept of the read-only file closed last that was opened as
  // `path`, or else what was offered for it and not yet served; false when
  // there is neither.
  bool TakeRetained(const std::string& path, std::vector<uint8_t>* bytes, IndexSnapshot* snapshot);
  void DropRetained() { retained_.clear(); }
  // The next read-only open of `path` serves `bytes` (with `snapshot` as
  // LastSnapshot) instead of opening and reading the file, when GetInfo of
  // `path` then still describes the file of snapshot.file (SameFileState):
  // for bytes that are what the file held while its writer held it locked.
  void OfferSnapshot(const std::string& path, std::vector<uint8_t> bytes, const IndexSnapshot& snapshot);

 private:
  struct Slot {
    bool used = false;
    bool readOnly = false;
    uint64_t position = 0;
    std::string path;             // as opened
    std::unique_ptr<File> file;   // update: the open file, holding its lock
    std::vector<uint8_t> bytes;   // read-only: the file as it was read
    IndexSnapshot snapshot;       // read-only: what `bytes` are of
  };
  // What was read of a file, apart from any open of it.
  struct Kept {
    std::string path;
    std::vector<uint8_t> bytes;
    IndexSnapshot snapshot;
  };
  Slot* Find(int32_t handle);
  int32_t FreeSlot();
  bool ReadWhole(File& file, std::vector<uint8_t>* bytes);
  // A read-only open of `path` served from what was offered; false when
  // nothing was, or the file is no longer what it describes.
  bool OpenOffered(const char* path, Slot* slot);

  FileSystem& fs_;
  IndexWriteGuard* guard_ = nullptr;
  std::vector<Slot> slots_;
  LockedOpenResult lastOpen_ = LockedOpenResult::kOpened;
  uint64_t snapshotsRead_ = 0;
  IndexSnapshot lastSnapshot_;
  bool recordWrites_ = false;
  std::vector<IndexFileWrite> writes_;
  bool retain_ = false;
  std::vector<Kept> retained_;
  std::vector<Kept> offered_;
};

}  // namespace vnk

#endif  // VNK_NODELIST_INDEX_FILE_ACCESS_H_
