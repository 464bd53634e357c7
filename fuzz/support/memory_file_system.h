// A file system held in memory, for the fuzz targets: the platform's
// FileSystem over a map of paths to bytes, so that a parser can be fed
// "files" at the rate of millions a minute.  Directories exist where a
// file lies below them or MakeDir made them.  Every file has an inode of
// its own; times are 0.  Letter case matters as on Linux.
#ifndef VNK_FUZZ_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define VNK_FUZZ_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vnk::fuzz {

class MemoryFileSystem : public FileSystem {
 public:
  // Puts a file (and the directories above it).
  void Put(const std::string& path, std::string_view bytes);
  void MakeDir(const std::string& path);
  // The bytes of a file, or null.
  const std::string* Bytes(const std::string& path) const;
  void Clear();

  std::unique_ptr<DirectorySearch> Search(const std::string& dir, std::string_view pattern,
                                          SearchKind kind) override;
  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  FsStatus Rename(const std::string& from, const std::string& to) override;
  FsStatus Remove(const std::string& path) override;
  FsStatus MakeDirectory(const std::string& path, const std::string& like) override;
  FsStatus ReplaceContents(const std::string& path, std::string_view bytes) override;
  FsStatus CreateExclusive(const std::string& path, std::string_view bytes) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                             Sharing sharing = Sharing::kDenyNone,
                             FsStatus* status = nullptr) override;

 private:
  struct Node {
    std::string bytes;
    uint64_t inode = 0;
  };

  std::map<std::string, Node> files_;
  std::set<std::string> dirs_;
  uint64_t nextInode_ = 1;
};

}  // namespace vnk::fuzz

#endif  // VNK_FUZZ_SUPPORT_MEMORY_FILE_SYSTEM_H_
