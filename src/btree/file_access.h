// How the index engine reaches its files.  The engine opens, seeks, reads,
// writes and closes index files only through the IndexFileAccess installed
// here, so that tests can stand in a version that fails on demand.
//
// The default one works on the operating system's files: it locks each file
// against other writers (flock, exclusive, not waiting), writes with pwrite
// at the position set by Seek, and reads what the file is known to hold
// from a read-only shared mapping of it (one copy, no system call), falling
// back to pread beyond that.  Reads through the mapping see every write at
// once.  The price of the mapping: a disk read error, or another process
// shortening the file in spite of the lock, stops the program with SIGBUS
// instead of failing the read.
#ifndef VNK_BTREE_FILE_ACCESS_H_
#define VNK_BTREE_FILE_ACCESS_H_

#include <cstdint>

namespace vnk {

class IndexFileAccess {
 public:
  virtual ~IndexFileAccess() = default;

  // Opens an existing file for reading and writing.  While it is open, other
  // processes may read it but not write it (the default takes an exclusive
  // advisory lock and fails when another holder has one).  Returns a handle
  // of 0 or more, or -1.
  virtual int32_t Open(const char* path) = 0;
  // Sets the position of the next Read or Write.  false on failure.
  virtual bool Seek(int32_t handle, uint64_t offset) = 0;
  // Transfer up to `count` bytes at the position and advance it.  Return
  // the number of bytes moved (less at the end of the file), or -1.
  virtual int32_t Read(int32_t handle, void* buffer, int32_t count) = 0;
  virtual int32_t Write(int32_t handle, const void* buffer, int32_t count) = 0;
  // Releases the handle; it is not used afterwards.
  virtual void Close(int32_t handle) = 0;
};

// The access that files opened from now on use.  Passing null installs the
// default again.  Returns the one installed before.  The object must
// outlive every file opened through it; the engine does not own it.  The
// result is null when the default was installed.
IndexFileAccess* SetIndexFileAccess(IndexFileAccess* access);
IndexFileAccess& CurrentIndexFileAccess();
IndexFileAccess& DefaultIndexFileAccess();

}  // namespace vnk

#endif  // VNK_BTREE_FILE_ACCESS_H_
