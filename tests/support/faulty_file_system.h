// A file system that passes every call to the real one unless a test told
// it to fail: an operation, on any path or on paths containing a text,
// once or from now on.  Its calls may come from several threads at once,
// as the real one's may.  A failure carries the status the real system would
// give for it (ENOSPC for a write, EIO for a read, EACCES for an open...),
// or the one the test names.
//
//   FaultyFileSystem fs;
//   fs.Fail(FsOp::kRename, "00FA0007");      // every rename of that file
//   fs.FailOnce(FsOp::kOpenWrite);           // the next open for writing
//   fs.Fail(FsOp::kOpenRead, ".flo",         // the list is a FIFO now
//           FsStatus(FsCode::kNotRegularFile));
//   fs.Fail(FsOp::kReplaceRename, "x.flo");  // ReplaceContents stops before
//                                            // its rename, cleaning up as
//                                            // the real one does
#ifndef VNK_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define VNK_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <functional>
#include <mutex>
#include <optional>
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
  kMakeDirectory,
  kReplaceContents,  // the whole call, before anything is done
  kReplaceWrite,     // ReplaceContents: writing the temporary file
  kReplaceSync,      // ReplaceContents: forcing it to disk
  kReplaceRename,    // ReplaceContents: renaming it over the old file
  kCreateExclusive,  // the whole call, before anything is done
  kCreateWrite,      // CreateExclusive: writing the new file (it is removed)
  kCreateSync,       // CreateExclusive: forcing it to disk (it is removed)
  kCreateRename,     // CreateExclusive: giving the whole file its name (it is removed)
  kOpenRead,   // Open or OpenLocked with kRead
  kOpenWrite,  // Open or OpenLocked with any other mode
  kRead,       // File::Read / ReadAt
  kWrite,      // File::Write / WriteAt
  kSeek,       // File::Seek / SeekFromEnd
  kTell,       // File::Tell
  kSize,       // File::Size
  kFlush,      // File::Flush
  kClose,      // File::Close (the file is closed all the same)
  kTruncate,   // File::Truncate
  kCount
};

class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem();
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // Fails `op` on every path containing `pathPart` (empty: every path),
  // with the status the real system would give, or with `status`.
  void Fail(FsOp op, std::string pathPart = "");
  void Fail(FsOp op, std::string pathPart, FsStatus status);
  // Fails `op` once, on the next path containing `pathPart`.
  void FailOnce(FsOp op, std::string pathPart = "");
  void FailOnce(FsOp op, std::string pathPart, FsStatus status);
  // Fails `op` once, on the n-th call from now on a path containing
  // `pathPart` (1: the next one); the calls before it pass.
  void FailNth(FsOp op, std::string pathPart, int n);
  void FailNth(FsOp op, std::string pathPart, int n, FsStatus status);
  void Clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
  }
  // How many calls of `op` were made (failed or not).
  int Calls(FsOp op) const;
  // Called with every operation before it is made (and before any rule):
  // a crash test ends the process there.
  std::function<void(FsOp, const std::string&)> onCall;

  std::unique_ptr<DirectorySearch> Search(const std::string& dir, std::string_view pattern,
                                          SearchKind kind) override;
  // kSearch rules apply to the directory opened.
  std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& dir) override;
  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  // Fails as kGetInfo.
  FsStatus GetLinkInfo(const std::string& path, FileInfo* info) override;
  // kGetInfo rules apply here too.
  FsStatus GetStatus(const std::string& path, FileStatus* status) override;
  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  FsStatus Rename(const std::string& from, const std::string& to) override;
  FsStatus Remove(const std::string& path) override;
  FsStatus MakeDirectory(const std::string& path, const std::string& like) override;
  FsStatus ReplaceContents(const std::string& path, std::string_view bytes) override;
  FsStatus CreateExclusive(const std::string& path, std::string_view bytes) override;
  FsStatus ResolveLinks(const std::string& path, std::string* target) override;
  // Fails as kGetInfo.
  FsStatus ReadLink(const std::string& path, std::string* target) override;
  // Fails as kRemove.
  FsStatus RemoveIfSame(const std::string& path, uint64_t device, uint64_t inode,
                        int64_t lastWriteSeconds) override;
  // Fails as kRemove, on the directory.
  FsStatus RemoveAbandonedTemporaries(const std::string& dir, int64_t olderThan,
                                      std::vector<std::string>* removed = nullptr) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                             Sharing sharing = Sharing::kDenyNone,
                             FsStatus* status = nullptr) override;
  // A failed open gives LockedOpenResult::kFailed.
  std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                   LockedOpenResult* result, FsStatus* status = nullptr,
                                   Links links = Links::kFollow) override;

  // The status a rule gives `op` on `path` now (ok when none applies; uses
  // up a once-rule), counting the call.
  FsStatus Injected(FsOp op, const std::string& path);
  // True when a rule says `op` on `path` fails now (and uses up a once-rule).
  bool ShouldFail(FsOp op, const std::string& path) { return !Injected(op, path); }

  // The status a failure of `op` gets when the test names none.
  static FsStatus RealisticStatus(FsOp op);

  // Runs `action` once, with the path, just before the next real open (Open
  // or OpenLocked) of a path containing `pathPart`: what another process
  // does between a search and an open, e.g. putting a FIFO in a file's place.
  void BeforeOpen(std::string pathPart, std::function<void(const std::string&)> action);

 private:
  struct Rule {
    FsOp op;
    std::string pathPart;
    bool once;
    std::optional<FsStatus> status;
    int skip = 0;  // matching calls that pass before it applies
  };
  // The rules, the counts and the actions: a scan reads on several threads.
  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  void RunBeforeOpen(const std::string& path);
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> beforeOpen_;
  int calls_[int(FsOp::kCount)] = {};
  PosixFileSystem real_;
};

}  // namespace vnk::test

#endif  // VNK_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
