// Files and directory listings held in memory, for file systems that keep
// some or all of their files there (a dry run's changes, a fuzzer's
// outbound).
#ifndef VNK_PLATFORM_MEMORY_FILE_H_
#define VNK_PLATFORM_MEMORY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace vnk {

// An open file whose bytes are *bytes (owned by the caller, which keeps
// them while the file is open).  Reads and writes as `mode` allows (EBADF
// otherwise); kAppend writes at the end; a write past the end fills the gap
// with zeros, as a file does.
class BytesFile : public File {
 public:
  BytesFile(std::string* bytes, OpenMode mode) : bytes_(bytes), mode_(mode) {}
  FsStatus Read(void* buf, size_t n, size_t* got) override;
  FsStatus Write(const void* buf, size_t n) override;
  FsStatus Seek(int64_t offset) override;
  FsStatus SeekFromEnd(int64_t offset) override;
  FsStatus Tell(int64_t* pos) override;
  FsStatus Size(int64_t* size) override;
  FsStatus Flush() override { return FsStatus(); }
  FsStatus Close() override { return FsStatus(); }

 private:
  std::string* bytes_;
  OpenMode mode_;
  uint64_t pos_ = 0;
};

// A directory search over entries found beforehand, in their order.
class ListedSearch : public DirectorySearch {
 public:
  explicit ListedSearch(std::vector<FileInfo> found) : found_(std::move(found)) {}
  bool Next(FileInfo* info) override;

 private:
  std::vector<FileInfo> found_;
  size_t next_ = 0;
};

}  // namespace vnk

#endif  // VNK_PLATFORM_MEMORY_FILE_H_
