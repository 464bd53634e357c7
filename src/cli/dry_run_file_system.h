// The disk as a run with --dry-run sees it: every read goes to the real
// file system, and every change (a rename, a removal, a rewrite, a new
// file, a new directory) is made in memory only, over it, so that what a
// command reads after a change it made is what the change left, and
// nothing on disk is touched.  The operations run on it exactly as they run
// on the disk: busy flags taken and given back, merges journaled, lists
// rewritten, each with its checks, so that their outcome says what a real
// run would do now.  Files are never opened for writing through it (the
// operations never do; such an open fails).
#ifndef VNK_CLI_DRY_RUN_FILE_SYSTEM_H_
#define VNK_CLI_DRY_RUN_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vnk {

class DryRunFileSystem : public FileSystem {
 public:
  // `now` (seconds since 1970, UTC) dates the files made in memory.
  DryRunFileSystem(FileSystem& real, int64_t now) : real_(real), now_(now) {}

  std::unique_ptr<DirectorySearch> Search(const std::string& dir, std::string_view pattern,
                                          SearchKind kind) override;
  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  FsStatus GetLinkInfo(const std::string& path, FileInfo* info) override;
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
  std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                   LockedOpenResult* result, FsStatus* status = nullptr,
                                   Links links = Links::kFollow) override;

 private:
  // A path the run made: a directory, or a file whose bytes are `bytes`
  // or, after a rename of a file that is still only on disk, those of the
  // real file `realPath`.
  struct Made {
    bool directory = false;
    std::string bytes;
    std::string realPath;
  };
  enum class Kind { kNone, kFile, kDirectory, kOther };

  Kind KindOf(const std::string& path, FileInfo* real = nullptr);
  FsStatus Info(const std::string& path, FileInfo* info, bool link);
  // The name of `dir` that equals `name` in any letter case (another than
  // `self`), when there is one.
  bool CaseVariantExists(const std::string& dir, std::string_view name, std::string_view self);

  FileSystem& real_;
  int64_t now_;
  std::map<std::string, Made> made_;  // by path
  std::set<std::string> gone_;        // real paths removed (or renamed away)
};

}  // namespace vnk

#endif  // VNK_CLI_DRY_RUN_FILE_SYSTEM_H_
