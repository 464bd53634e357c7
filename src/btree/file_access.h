// How the index engine reaches its files.  An engine opens, seeks, reads,
// writes and closes index files only through the IndexFileAccess it was
// given (btree/btree.h): the program gives it one over its platform file
// system (so that tests can make any step fail), and the engine's tests give
// it versions that fail on demand.  An engine given none uses a
// PosixIndexFileAccess of its own.
//
// A file is opened in one of two modes.  For update it is read and written,
// and no other program may write it or lock it meanwhile (the POSIX access
// takes an exclusive advisory lock and fails when another holder has any).
// Read-only it is only read, other readers are welcome and writers are kept
// out (a shared lock); a write on such a handle fails.
//
// The POSIX access works on the operating system's files (flock, not
// waiting) and keeps a private copy of the file (up to 64 MiB) read when the
// file is opened.  Reads are served from the copy; writes go into the copy
// and reach the file at the next Sync (or SyncRange of their bytes), each run
// of neighbouring changed blocks in one pwrite, so a block written several
// times between two syncs is written to the file once.  A file without a
// copy is read and written with pread and pwrite at once.
#ifndef VNK_BTREE_FILE_ACCESS_H_
#define VNK_BTREE_FILE_ACCESS_H_

#include <cstdint>

namespace vnk {

// How a file is opened (see above).
enum class IndexFileMode {
  kUpdate,    // read and write; other programs neither write nor lock it
  kReadOnly,  // read only; other readers may share it, writers are kept out
};

// Which file a path names, whatever the spelling of the path (another
// directory spelling, a symbolic link, a name in another letter case on a
// file system that ignores case): two paths name the same file exactly
// when their identities are equal.
struct IndexFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const IndexFileIdentity&) const = default;
};

class IndexFileAccess {
 public:
  virtual ~IndexFileAccess() = default;

  // Opens an existing file in `mode`.  Returns a handle of 0 or more, or -1.
  virtual int32_t Open(const char* path, IndexFileMode mode) = 0;
  // The identity of the file at `path` (links followed).  False when the
  // access cannot tell (the file is missing, or the access keeps no
  // identities); the engine then tells files apart by their paths alone.
  virtual bool Identify(const char* path, IndexFileIdentity* identity) {
    (void)path;
    (void)identity;
    return false;
  }
  // Sets the position of the next Read or Write.  false on failure.
  virtual bool Seek(int32_t handle, uint64_t offset) = 0;
  // Transfer up to `count` bytes at the position and advance it.  Return
  // the number of bytes moved (less at the end of the file), or -1 (always
  // for a Write on a handle opened read-only).
  virtual int32_t Read(int32_t handle, void* buffer, int32_t count) = 0;
  virtual int32_t Write(int32_t handle, const void* buffer, int32_t count) = 0;
  // Seek and Read, or Seek and Write, in one call: the number of bytes
  // moved, or -1 when the seek failed.
  virtual int32_t ReadAt(int32_t handle, uint64_t offset, void* buffer, int32_t count) {
    return Seek(handle, offset) ? Read(handle, buffer, count) : -1;
  }
  virtual int32_t WriteAt(int32_t handle, uint64_t offset, const void* buffer, int32_t count) {
    return Seek(handle, offset) ? Write(handle, buffer, count) : -1;
  }
  // A copy of the file that the access keeps and reads from, which changes
  // only by the writes made through it, where the engine may read it
  // without copying it out: its first byte, with its length in *size; null
  // when the access keeps no such copy.  The pointer and the length are
  // good until the next Write, WriteAt or Close on the handle.  (Bytes the
  // engine read there once read the same until they are written, so it
  // checks the layout of a block once, not at every read.)
  virtual const uint8_t* View(int32_t handle, uint64_t* size) {
    (void)handle;
    (void)size;
    return nullptr;
  }
  // The length of the file as the access holds it, with what was written
  // through it.  False when it cannot tell.
  virtual bool Size(int32_t handle, uint64_t* size) {
    (void)handle;
    (void)size;
    return false;
  }
  // Makes every write made so far reach the file.  An access may keep
  // written bytes back and hand them to the file in one go here; the
  // engine calls this wherever its writes must be on the file (a flushed or
  // detached file, a freed pool).  False when some write failed; what was
  // not written is tried again by the next Sync.
  virtual bool Sync(int32_t handle) {
    (void)handle;
    return true;
  }
  // The same for the bytes written at offset .. offset + count - 1 only
  // (a block written through with the write-now flag).
  virtual bool SyncRange(int32_t handle, uint64_t offset, uint64_t count) {
    (void)offset;
    (void)count;
    return Sync(handle);
  }
  // Releases the handle (after a last Sync); it is not used afterwards.
  virtual void Close(int32_t handle) = 0;
};

struct PosixFileSlot;

// The access over the operating system's files described above.  Each
// object keeps its own open files; two objects (two engines) opening the
// same file for update exclude each other as two programs would.
class PosixIndexFileAccess final : public IndexFileAccess {
 public:
  PosixIndexFileAccess() = default;
  ~PosixIndexFileAccess() override;
  PosixIndexFileAccess(const PosixIndexFileAccess&) = delete;
  PosixIndexFileAccess& operator=(const PosixIndexFileAccess&) = delete;

  int32_t Open(const char* path, IndexFileMode mode) override;
  bool Identify(const char* path, IndexFileIdentity* identity) override;
  bool Seek(int32_t handle, uint64_t offset) override;
  int32_t Read(int32_t handle, void* buffer, int32_t count) override;
  int32_t Write(int32_t handle, const void* buffer, int32_t count) override;
  int32_t ReadAt(int32_t handle, uint64_t offset, void* buffer, int32_t count) override;
  int32_t WriteAt(int32_t handle, uint64_t offset, const void* buffer, int32_t count) override;
  const uint8_t* View(int32_t handle, uint64_t* size) override;
  bool Size(int32_t handle, uint64_t* size) override;
  bool Sync(int32_t handle) override;
  bool SyncRange(int32_t handle, uint64_t offset, uint64_t count) override;
  void Close(int32_t handle) override;

 private:
  PosixFileSlot* Find(int32_t handle);
  int32_t FreeSlot();

  PosixFileSlot* slots_ = nullptr;
  int32_t capacity_ = 0;
};

}  // namespace vnk

#endif  // VNK_BTREE_FILE_ACCESS_H_
