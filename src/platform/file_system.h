// The file system as the program sees it: directory searches in the manner of
// find-first/find-next, file information, a rename that never replaces, atomic
// replacement of a file's contents, and open files for the few places that
// read or write at offsets.
//
// Everything goes through the abstract FileSystem so that tests can make any
// single operation fail on demand (see tests/support/faulty_file_system.h).
// PosixFileSystem is the real one.
//
// Paths are joined with "/" (JoinPath).  Names looked up inside an outbound
// directory match whatever their letter case (FindNameNoCase): the outbound
// standard asks software on case-sensitive file systems to handle both.
#ifndef VNK_PLATFORM_FILE_SYSTEM_H_
#define VNK_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vnk {

// A broken-down local date and time as the directory search reports it.
struct FileDateTime {
  uint16_t year = 0;   // e.g. 2001
  uint8_t month = 0;   // 1..12
  uint8_t day = 0;     // 1..31
  uint8_t hour = 0;    // 0..23
  uint8_t minute = 0;  // 0..59
  uint8_t second = 0;  // 0..59

  bool IsZero() const { return year == 0 && month == 0 && day == 0; }
};

// What one search step returns for a file or directory.
struct FileInfo {
  std::string name;  // without directory, as it is on disk
  uint64_t size = 0;
  FileDateTime lastWrite;
  FileDateTime lastAccess;  // zero when the file system keeps none
  FileDateTime creation;    // zero when the file system keeps none
  int64_t lastWriteSeconds = 0;   // seconds since 1970-01-01 UTC
  int64_t lastAccessSeconds = 0;  // 0 when the file system keeps none
  bool isDirectory = false;
  bool isReadOnly = false;

  // ---- Identity (index files) ----
  // Which file this is, whatever path reached it (0 and 0 when the file
  // system keeps no such numbers), and its last-write time to the
  // nanosecond: what tells a reader whether a file it read is still the
  // same.
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t lastWriteNanoseconds = 0;  // nanoseconds since 1970-01-01 UTC
};

enum class SearchKind {
  kFiles,        // ordinary files only: no directories, no hidden files
  kDirectories,  // directories only (hidden ones included: the pattern decides)
};

// One directory search, the role of find-first/find-next/find-close.  The
// search is closed when the object is destroyed.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  // Fills *info with the next match and returns true, or returns false at the
  // end (or on a read error, which ends the search).
  virtual bool Next(FileInfo* info) = 0;
};

// An open file.  Closed when destroyed.  All results: true on success.
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at the current position; *got receives the count.
  virtual bool Read(void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes at the current position (or at the end for append).
  virtual bool Write(const void* buf, size_t n) = 0;
  virtual bool Seek(int64_t offset) = 0;  // from the start
  virtual bool SeekFromEnd(int64_t offset) = 0;  // offset <= 0
  virtual bool Tell(int64_t* pos) = 0;
  virtual bool Size(int64_t* size) = 0;
  virtual bool Flush() = 0;
  virtual bool Close() = 0;  // also done by the destructor; reports errors

  // ---- Positioned transfers (index files) ----
  // Read up to n bytes at `offset` (*got receives the count, less at the end
  // of the file) or write all n bytes at `offset`.  The default seeks and
  // transfers; a real file does it in one call and need not move the
  // position.
  virtual bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got);
  virtual bool WriteAt(uint64_t offset, const void* buf, size_t n);
};

enum class OpenMode {
  kRead,        // existing file, read only
  kReadWrite,   // existing file, read and write, no truncation
  kWrite,       // existing file, write only, no truncation, not created
  kTruncate,    // create or empty, write only ("w")
  kAppend,      // create when missing, every write at the end ("a")
  kCreateNew,   // create; fails when the file exists (O_EXCL)
};

// What other processes may do while we hold the file open.  On POSIX the
// "deny writers" sharing is an advisory whole-file lock (flock) taken
// without blocking; other software that does not lock is not kept out.
enum class Sharing {
  kDenyNone,
  kDenyWrite,
};

// ---- Locked opens (index files) ----
// An advisory whole-file lock taken when a file is opened, without waiting:
// shared for a reader (other readers may hold it too, a writer's exclusive
// lock is refused meanwhile), exclusive for a writer (no other lock).
enum class FileLock {
  kShared,
  kExclusive,
};

// Why a locked open gave no file.
enum class LockedOpenResult {
  kOpened,
  kMissing,  // no such file
  kBusy,     // another holder's lock stands against ours
  kFailed,   // anything else (no permission, a directory, ...)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Searches directory `dir` for names matching `pattern` (wildcards "*" and
  // "?", letter case ignored; "*.*" matches every name, as it always has).
  // Hidden entries (a name starting with ".") are never reported as files.
  // An empty `dir` is the working directory.  Returns null when the
  // directory cannot be read.
  virtual std::unique_ptr<DirectorySearch> Search(const std::string& dir,
                                                  std::string_view pattern,
                                                  SearchKind kind) = 0;

  // Information about one path; false when it does not exist.
  virtual bool GetInfo(const std::string& path, FileInfo* info) = 0;

  // True when `path` names an existing directory (never a plain file).
  virtual bool DirectoryExists(const std::string& path) = 0;

  // True when `path` names an existing ordinary file.
  virtual bool FileExists(const std::string& path) = 0;

  // Renames `from` to `to`.  Never replaces: when `to` exists the rename
  // fails and both files stay as they are.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;

  // Deletes a file.
  virtual bool Remove(const std::string& path) = 0;

  // Replaces the contents of `path` atomically: a temporary file in the same
  // directory is written, flushed and renamed over the old one.  The file
  // is created when missing.
  virtual bool ReplaceContents(const std::string& path,
                               std::string_view bytes) = 0;

  // Opens a file.  Returns null on failure.
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                                     Sharing sharing = Sharing::kDenyNone) = 0;

  // ---- Locked opens (index files) ----
  // Opens an existing file (kRead or kReadWrite) holding `lock` until it is
  // closed.  Null on failure, with the reason in *result.  The default opens
  // with Open (an exclusive lock as kDenyWrite, a shared one as no lock) and
  // cannot tell a busy file from another failure.
  virtual std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                           LockedOpenResult* result);

  // Reads a whole file into *bytes.
  bool ReadAll(const std::string& path, std::string* bytes);

  // The name of the entry of directory `dir` that equals `name` ignoring
  // ASCII letter case, preferring an exact match.  Returns false when there
  // is none.  Used for every name looked up in an outbound or nodelist
  // directory.
  bool FindNameNoCase(const std::string& dir, std::string_view name,
                      std::string* found);
};

// The real file system.
class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<DirectorySearch> Search(const std::string& dir,
                                          std::string_view pattern,
                                          SearchKind kind) override;
  bool GetInfo(const std::string& path, FileInfo* info) override;
  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool ReplaceContents(const std::string& path,
                       std::string_view bytes) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                             Sharing sharing = Sharing::kDenyNone) override;
  std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                   LockedOpenResult* result) override;
};

// "dir/name"; a directory that ends in "/" gets no second one.  An empty
// directory gives the bare name (relative to the working directory).
std::string JoinPath(std::string_view dir, std::string_view name);

// Matches `name` against `pattern` with "*" and "?", ignoring ASCII case.
// "*.*" matches every name, also one without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ASCII-only case helpers, used for every comparison the program makes
// "without regard to case".
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);

}  // namespace vnk

#endif  // VNK_PLATFORM_FILE_SYSTEM_H_
