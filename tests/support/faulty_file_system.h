// A file system that passes every call to the real one unless a test told
// it to fail: an operation, on any path or on paths containing a text,
// once or from now on.
//
//   FaultyFileSystem fs;
//   fs.Fail(FsOp::kRename, "00FA0007");      // every rename of that file
//   fs.FailOnce(FsOp::kOpenWrite);           // the next open for writing
#ifndef VNK_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define VNK_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vnk::test {

enum class FsOp {
  kSearch,
  kGetInfo,
  kDirectoryExists,
  kFileExists,
  kRename,
  kRemove,
  kReplaceContents,
  kOpenRead,   // Open or OpenLocked with kRead
  kOpenWrite,  // Open or OpenLocked with any other mode
  kRead,       // File::Read / ReadAt
  kWrite,      // File::Write / WriteAt
  kSeek,       // File::Seek / SeekFromEnd
};

class FaultyFileSystem : public FileSystem {
 public:
  // Fails `op` on every path containing `pathPart` (empty: every path).
  void Fail(FsOp op, std::string pathPart = "");
  // Fails `op` once, on the next path containing `pathPart`.
  void FailOnce(FsOp op, std::string pathPart = "");
  void Clear() { rules_.clear(); }
  // How many calls of `op` were made (failed or not).
  int Calls(FsOp op) const;

  std::unique_ptr<DirectorySearch> Search(const std::string& dir, std::string_view pattern,
                                          SearchKind kind) override;
  bool GetInfo(const std::string& path, FileInfo* info) override;
  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool ReplaceContents(const std::string& path, std::string_view bytes) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                             Sharing sharing = Sharing::kDenyNone) override;
  // A failed open gives LockedOpenResult::kFailed.
  std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                   LockedOpenResult* result) override;

  // True when a rule says `op` on `path` fails now (and uses up a once-rule).
  bool ShouldFail(FsOp op, const std::string& path);

 private:
  struct Rule {
    FsOp op;
    std::string pathPart;
    bool once;
  };
  std::vector<Rule> rules_;
  int calls_[16] = {};
  PosixFileSystem real_;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
