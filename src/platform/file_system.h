// The file system as the program sees it: directory searches in the manner of
// find-first/find-next, file information, a rename that never replaces, an
// exclusive create, atomic replacement of a file's contents, and open files
// for the few places that read or write at offsets.
//
// Everything goes through the abstract FileSystem so that tests can make any
// single operation fail on demand (see tests/support/faulty_file_system.h).
// PosixFileSystem is the real one.
//
// Every operation that can fail returns an FsStatus: what went wrong as a
// code the program acts on (the file exists, is missing, is busy, ...) and
// the operating system's error number for the message the operator reads.
//
// The outbound is shared with a running mailer, so the contract is:
//   - A name that exists in another letter case is the same file.  Rename
//     and CreateExclusive treat such a name as existing.
//   - Rename never replaces.  ReplaceContents is the one way to rewrite a
//     file whole, and it is atomic: another program sees the old bytes or the
//     new ones, never a mixture, and a crash leaves no file a scan would
//     classify.
//   - Nothing is written through a symbolic link: ReplaceContents refuses a
//     link (kLink), and creates are exclusive, which no link survives.  A
//     caller that means the file a link names (the profile) resolves it
//     first (ResolveLinks).
//   - Opens never block on a FIFO or a device and refuse what is not a
//     regular file.
//   - A failure is reported; nothing is passed off as done.
//
// Paths are joined with "/" (JoinPath).  Names looked up inside an outbound
// directory match whatever their letter case (FindNameNoCase): the outbound
// standard asks software on case-sensitive file systems to handle both.
#ifndef VNK_PLATFORM_FILE_SYSTEM_H_
#define VNK_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;  // <sys/stat.h>: PosixFileSystem's own business

namespace vnk {

// What an operation's failure means to its caller.
enum class FsCode : uint8_t {
  kOk,
  kExists,          // the target name exists (in any letter case, where that counts)
  kNotFound,        // the path, or a directory on it, does not exist
  kBusy,            // in use by another program: a lock or a busy flag is held
  kIoError,         // anything else the system refused (permissions, full disk, EIO, ...)
  kNotRegularFile,  // a directory, FIFO, device or socket where a file was wanted
  kTooLarge,        // larger than the caller's limit (ReadAll)
  kLink,            // a symbolic link where none is followed: nothing is
                    // written (or renamed) through one
};

// The result of a file-system operation.  Converts to true only when ok, so
// `if (!fs.Rename(a, b))` reads as it always has.  osError() is the errno
// behind the failure, 0 when there is none (a limit, a refused kind).
class [[nodiscard]] FsStatus {
 public:
  constexpr FsStatus() = default;  // ok
  constexpr explicit FsStatus(FsCode code, int osError = 0)
      : code_(code), osError_(osError) {}

  // The status for an errno: EEXIST and ENOTEMPTY are kExists, ENOENT and
  // ENOTDIR kNotFound, EWOULDBLOCK, EBUSY and ETXTBSY kBusy, EISDIR
  // kNotRegularFile, EFBIG kTooLarge, every other number kIoError.
  static FsStatus FromErrno(int osError);

  constexpr explicit operator bool() const { return code_ == FsCode::kOk; }
  constexpr bool ok() const { return code_ == FsCode::kOk; }
  constexpr FsCode code() const { return code_; }
  constexpr int osError() const { return osError_; }

  // A short text for a message: the system's text for osError() when there
  // is one ("No space left on device"), otherwise one for the code
  // ("Not a regular file").
  std::string Describe() const;

 private:
  FsCode code_ = FsCode::kOk;
  int osError_ = 0;
};

// The name of a code, for test output and logs: "ok", "exists", ...
const char* FsCodeName(FsCode code);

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

// What kind of object a path names (after following symbolic links).
enum class FileKind : uint8_t {
  kRegular,
  kDirectory,
  kOther,  // FIFO, device, socket; for GetInfo also a file of the kernel's
           // (/proc, /sys) that claims to be an empty regular file
};

// Whether a name is a symbolic link, for a reader that follows links and
// must say so.
enum class LinkKind : uint8_t {
  kNone,
  kLink,      // a link, followed to what it names
  kDangling,  // a link that leads nowhere (or round in a loop)
};

// What one search step or GetInfo returns for a file or directory.
struct FileInfo {
  std::string name;  // without directory, as it is on disk
  uint64_t size = 0;
  FileDateTime lastWrite;
  FileDateTime lastAccess;  // zero when the file system keeps none
  FileDateTime creation;    // zero when the file system keeps none
  int64_t lastWriteSeconds = 0;   // seconds since 1970-01-01 UTC
  int64_t lastAccessSeconds = 0;  // 0 when the file system keeps none
  FileKind kind = FileKind::kRegular;
  bool isDirectory = false;  // kind == FileKind::kDirectory
  bool isReadOnly = false;

  // ---- Identity (index files) ----
  // Which file this is, whatever path reached it (0 and 0 when the file
  // system keeps no such numbers), and its last-write time to the
  // nanosecond: what tells a reader whether a file it read is still the
  // same.
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t lastWriteNanoseconds = 0;  // nanoseconds since 1970-01-01 UTC

  // GetLinkInfo only: the path names a symbolic link (kind kOther; the
  // other fields describe the link itself).
  bool isLink = false;
};

enum class SearchKind {
  kFiles,        // ordinary files only: no directories, no hidden files
  kDirectories,  // directories only (hidden ones included: the pattern decides)
  // Ordinary files and directories, neither hidden, in one pass (info.isDirectory
  // tells them apart): for a reader that wants both of a large directory.
  kFilesAndDirectories,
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

// What the file system says of one name or path: what it is, its size,
// its last write, and which file it is.
struct FileStatus {
  FileKind kind = FileKind::kRegular;
  uint64_t size = 0;
  int64_t lastWriteSeconds = 0;  // seconds since 1970-01-01 UTC
  uint64_t device = 0;           // 0 and 0 when the file system keeps none
  uint64_t inode = 0;
  // DirectoryReader::StatName only: the name is a symbolic link.  The
  // other fields describe what it leads to, or for one that leads nowhere
  // the link itself (kind kOther).
  LinkKind link = LinkKind::kNone;
};

// A directory opened for reading, for a reader of many names: the names
// one by one, and the status of each asked apart, so that the statuses of
// a large directory can be asked on several threads at once.
class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // The next name that may be an ordinary file or a directory: never "."
  // or "..", no hidden name (one starting with "."), none the directory
  // says is a FIFO, a device or a socket.  False at the end (or on a read
  // error, which ends the reading).  *name is valid until the next call.
  virtual bool NextName(std::string_view* name) = 0;
  // The status of the entry `name` (a name NextName gave) of this
  // directory, following a symbolic link and saying so (status->link); a
  // link that leads nowhere, or round in a loop, is ok with kind kOther
  // and link kDangling.  May be called from several threads at once, also
  // while another reads the names.
  virtual FsStatus StatName(std::string_view name, FileStatus* status) const = 0;
};

// An open file.  Closed when destroyed (an error of that close is lost: call
// Close() where it matters, after writing).
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at the current position; *got receives the count,
  // which is less than n only at the end of the file or on an error.
  virtual FsStatus Read(void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes at the current position (or at the end for append).
  virtual FsStatus Write(const void* buf, size_t n) = 0;
  virtual FsStatus Seek(int64_t offset) = 0;         // from the start
  virtual FsStatus SeekFromEnd(int64_t offset) = 0;  // offset <= 0
  virtual FsStatus Tell(int64_t* pos) = 0;
  virtual FsStatus Size(int64_t* size) = 0;
  // Forces written bytes to the disk (fsync).
  virtual FsStatus Flush() = 0;
  // Closes the file and reports a late write error.  Closing twice is ok.
  virtual FsStatus Close() = 0;

  // ---- Positioned transfers (index files) ----
  // Read up to n bytes at `offset` (*got receives the count, less at the end
  // of the file) or write all n bytes at `offset`.  The default seeks and
  // transfers; a real file does it in one call and need not move the
  // position.
  virtual FsStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t* got);
  virtual FsStatus WriteAt(uint64_t offset, const void* buf, size_t n);

  // ---- Cutting a file short (the nodelist's rollback) ----
  // Sets the file's length to `size` bytes (a file opened for writing);
  // the position is not moved.  A file that cannot be cut gives kIoError.
  virtual FsStatus Truncate(uint64_t size);
};

enum class OpenMode {
  kRead,        // existing file, read only
  kReadWrite,   // existing file, read and write, no truncation
  kWrite,       // existing file, write only, no truncation, not created
  kTruncate,    // create or empty, write only ("w")
  kAppend,      // create when missing, every write at the end ("a")
  kCreateNew,   // create; fails when this exact name exists (O_EXCL).  For
                // names in an outbound use CreateExclusive, which also sees
                // the other letter cases.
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
  kMissing,         // no such file
  kBusy,            // another holder's lock stands against ours
  kNotRegularFile,  // a directory, FIFO, device or socket; a link where links are refused
  kFailed,          // anything else (no permission, ...)
};

// Whether an open follows a symbolic link that the path names.
enum class Links {
  kFollow,
  kRefuse,  // a link (also a dangling one) is not opened: kNotRegularFile
};

// Every call that only reads (Search, OpenDirectory and its reader,
// GetInfo, GetStatus, DirectoryExists, FileExists, FindNameNoCase, ReadAll,
// Open for reading and the reads of the file it gave) may be made from
// several threads at once.
class FileSystem {
 public:
  static constexpr uint64_t READ_NO_LIMIT = std::numeric_limits<uint64_t>::max();

  virtual ~FileSystem() = default;

  // Searches directory `dir` for names matching `pattern` (wildcards "*" and
  // "?", letter case ignored; "*.*" matches every name, as it always has).
  // Hidden entries (a name starting with ".") are never reported as files.
  // An empty `dir` is the working directory.  Returns null when the
  // directory cannot be read.
  virtual std::unique_ptr<DirectorySearch> Search(const std::string& dir,
                                                  std::string_view pattern,
                                                  SearchKind kind) = 0;

  // Information about one path, following symbolic links; kNotFound when
  // it does not exist.  info->kind tells a file from anything else.
  virtual FsStatus GetInfo(const std::string& path, FileInfo* info) = 0;

  // The same about the path itself: a symbolic link it names is described,
  // not followed (info->isLink), also one that leads nowhere.  The default,
  // for file systems without links, is GetInfo.
  virtual FsStatus GetLinkInfo(const std::string& path, FileInfo* info);
  // The same without the names and the broken-down times: what a reader of
  // many paths needs.  The default asks GetInfo.
  virtual FsStatus GetStatus(const std::string& path, FileStatus* status);

  // Opens directory `dir` for reading its names; null when it cannot be
  // read.  The default reads them with Search (kFilesAndDirectories) and
  // asks GetStatus for each status.
  virtual std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& dir);

  // True when `path` names an existing directory (never a plain file).
  virtual bool DirectoryExists(const std::string& path) = 0;

  // True when `path` names an existing ordinary file.
  virtual bool FileExists(const std::string& path) = 0;

  // Renames `from` to `to`.  Never replaces: kExists when `to` exists, or a
  // name equal to it in another letter case exists in its directory, and
  // both files stay as they are.  A variant that is `from` itself (a rename
  // that only changes the case) does not count.  The exact name is checked
  // by the system inside the rename, so a file that appears meanwhile is
  // never replaced; the other cases are checked just before it.
  virtual FsStatus Rename(const std::string& from, const std::string& to) = 0;

  // Deletes a file.
  virtual FsStatus Remove(const std::string& path) = 0;

  // Creates the directory `path` (its parent must exist) with the
  // permission bits of the directory `like`, and its group where we may (as
  // mailers make the outbound of a zone or the directory of a point beside
  // the others); mode 0755 when `like` is empty.  Never through a symbolic
  // link: anything of that name, a link too (dangling or not), gives
  // kExists and is left as it is.  The default, for file systems that
  // cannot make directories, fails with kIoError.
  virtual FsStatus MakeDirectory(const std::string& path, const std::string& like);

  // Replaces the contents of `path` atomically.  A temporary file named
  // ".vnk-<name>-XXXXXX" (hidden from every search, so a scan never sees
  // it) is written in the same directory while its writer holds an
  // exclusive lock on it (flock: RemoveAbandonedTemporaries leaves it),
  // forced to disk, given the old file's permission bits, renamed over the
  // old file, and the directory is forced to disk.  The file is created
  // (mode 0644) when missing.  A symbolic link at `path`, also one that
  // leads nowhere, is refused with kLink and stays as it is: nothing is
  // written through a link (the rename puts the new file in place of the
  // name itself, so a link made there meanwhile is replaced, never
  // followed).  `path` is used as given: resolve the on-disk letter case
  // first (FindNameNoCase), and a link where the caller means its target
  // (ResolveLinks).  On a failure before the rename the temporary is
  // removed and the old file is untouched; kNotRegularFile when `path`
  // names something else than a file.  A failure to force the directory
  // after the rename is reported although the new contents are in place.
  virtual FsStatus ReplaceContents(const std::string& path,
                                   std::string_view bytes) = 0;

  // Creates `path` with `bytes` as its contents, forced to disk, and never
  // replaces anything.  kExists when a name equal to its name in any letter
  // case exists in its directory (checked first; the file is put in place
  // by a rename that never replaces, so a writer of the exact name racing
  // with us is kept out too).  The file is written whole under a hidden
  // temporary name (".vnk-<name>-XXXXXX", as ReplaceContents's, and locked
  // by its writer the same way) and only then given its name: another
  // program, or a crash, never sees it empty or half written, and a
  // symbolic link of that name (leading anywhere or nowhere) is neither
  // replaced nor written through.  The directory is forced to disk after
  // the rename.  On a failure the temporary is removed.
  virtual FsStatus CreateExclusive(const std::string& path,
                                   std::string_view bytes) = 0;

  // The path a chain of symbolic links from `path` ends at (which need not
  // exist); `path` itself when it is no link.  Relative link texts count
  // from the link's directory.  The default, for file systems without
  // links, gives `path`.
  virtual FsStatus ResolveLinks(const std::string& path, std::string* target);
  // What the symbolic link `path` says (its target as written).  kNotFound
  // when there is no such name, kNotRegularFile when it is no link.  The
  // default, for file systems without links, fails with kIoError.
  virtual FsStatus ReadLink(const std::string& path, std::string* target);

  // Deletes the file `path` only while it is still the file that was
  // judged: the same device and inode, last written at `lastWriteSeconds`
  // (a busy flag found stale, which its mailer may have replaced or
  // touched since).  The file is first taken out of every search's sight
  // under a hidden name, compared, and then deleted; another file is put
  // back under its name and the answer is kBusy.  kNotFound when nothing
  // is there any more; kLink when `path` is a symbolic link (never
  // removed).  The default compares and removes in two steps.
  virtual FsStatus RemoveIfSame(const std::string& path, uint64_t device, uint64_t inode,
                                int64_t lastWriteSeconds);

  // Removes the temporaries a rewrite left behind in `dir` (a process
  // killed between writing one and renaming it): every entry named as
  // ReplaceContents names them (".vnk-", a name, "-" and six letters or
  // digits) that is a regular file, not a link, last written before
  // `olderThan` (seconds since 1970) and held by no writer (whose lock it
  // would hold).  Nothing else is touched.  *removed (when given) gets the
  // names removed.  A removal that fails is the result (the rest are
  // still tried); a directory that cannot be read too.  The default, for
  // file systems that keep no temporaries, removes nothing.
  virtual FsStatus RemoveAbandonedTemporaries(const std::string& dir, int64_t olderThan,
                                              std::vector<std::string>* removed = nullptr);

  // Opens a file.  Returns null on failure and then sets *status (when
  // given) to the reason; on success *status is ok.  Never blocks: a FIFO,
  // device, socket or directory is refused with kNotRegularFile.  With
  // Sharing::kDenyWrite a lock held by another program gives kBusy.
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                                     Sharing sharing = Sharing::kDenyNone,
                                     FsStatus* status = nullptr) = 0;

  // ---- Locked opens (index files) ----
  // Opens an existing file (kRead or kReadWrite) holding `lock` until it is
  // closed.  Null on failure, with the reason in *result and the system's
  // answer in *status (when given).  With Links::kRefuse a symbolic link at
  // `path` is not followed, whatever it leads to (the files this program
  // keeps for itself beside others').  The default opens with Open (an
  // exclusive lock as kDenyWrite, a shared one as no lock), cannot tell a
  // busy file from another failure, and knows no links.
  virtual std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                           LockedOpenResult* result, FsStatus* status = nullptr,
                                           Links links = Links::kFollow);

  // Reads a whole file into *bytes (emptied on a failure).  kTooLarge, with
  // nothing read, when the file holds more than `limit` bytes.
  FsStatus ReadAll(const std::string& path, std::string* bytes,
                   uint64_t limit = READ_NO_LIMIT);

  // Reads `file` from where it stands to its end into *bytes (emptied on a
  // failure); kTooLarge when that is more than `limit` bytes, also when the
  // file grows while it is read.
  static FsStatus ReadToEnd(File& file, std::string* bytes, uint64_t limit);

  // The name of the entry of directory `dir` that equals `name` ignoring
  // ASCII letter case, preferring an exact match: a file, a directory, or
  // a symbolic link (also one that leads nowhere: a link in another case
  // is in the way of a new file as much as a file).  Returns false when
  // there is none.  Used for every name looked up in an outbound or
  // nodelist directory.
  bool FindNameNoCase(const std::string& dir, std::string_view name,
                      std::string* found);
};

// The inner steps of ReplaceContents and CreateExclusive, for tests that
// make one of them fail or stop the process there (see StepHook).
enum class FsStep {
  kReplaceWrite,    // the temporary file exists, nothing written yet
  kReplaceSync,     // the bytes are written, not yet forced to disk
  kReplaceRename,   // the temporary is complete, the old file untouched
  kReplaceSyncDir,  // renamed: the new contents are in place
  kCreateWrite,     // the hidden new file exists, empty
  kCreateSync,      // the bytes are written, not yet forced to disk
  kCreateRename,    // the hidden file is complete, not yet in place
};

// The real file system.
class PosixFileSystem : public FileSystem {
 public:
  // Called before each step with the path the caller gave; a status other
  // than ok makes that step fail with it (and the usual clean-up runs).
  // Tests only; the program installs none.
  using StepHook = std::function<FsStatus(FsStep step, const std::string& path)>;
  void SetStepHook(StepHook hook) { hook_ = std::move(hook); }

  std::unique_ptr<DirectorySearch> Search(const std::string& dir,
                                          std::string_view pattern,
                                          SearchKind kind) override;
  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  FsStatus GetLinkInfo(const std::string& path, FileInfo* info) override;
  FsStatus GetStatus(const std::string& path, FileStatus* status) override;
  // Reads the names with readdir and asks each status with fstatat
  // relative to the open directory.
  std::unique_ptr<DirectoryReader> OpenDirectory(const std::string& dir) override;
  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  FsStatus Rename(const std::string& from, const std::string& to) override;
  FsStatus Remove(const std::string& path) override;
  FsStatus MakeDirectory(const std::string& path, const std::string& like) override;
  FsStatus ReplaceContents(const std::string& path,
                           std::string_view bytes) override;
  FsStatus CreateExclusive(const std::string& path,
                           std::string_view bytes) override;
  FsStatus ResolveLinks(const std::string& path, std::string* target) override;
  FsStatus ReadLink(const std::string& path, std::string* target) override;
  FsStatus RemoveIfSame(const std::string& path, uint64_t device, uint64_t inode,
                        int64_t lastWriteSeconds) override;
  FsStatus RemoveAbandonedTemporaries(const std::string& dir, int64_t olderThan,
                                      std::vector<std::string>* removed = nullptr) override;
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode,
                             Sharing sharing = Sharing::kDenyNone,
                             FsStatus* status = nullptr) override;
  std::unique_ptr<File> OpenLocked(const std::string& path, OpenMode mode, FileLock lock,
                                   LockedOpenResult* result, FsStatus* status = nullptr,
                                   Links links = Links::kFollow) override;

 private:
  FsStatus Step(FsStep step, const std::string& path) const {
    return hook_ ? hook_(step, path) : FsStatus();
  }
  // Writes `bytes` whole into a new hidden temporary beside `base` in
  // `dir`, named as ReplaceContents names it, with the permissions and,
  // where we may, the owner of `like` (0644 and ours without it), forced
  // to disk and closed: the steps up to kReplaceRename.  *tmp is its path;
  // on a failure it is removed again.
  FsStatus WriteTemporary(const std::string& dir, const std::string& base, const std::string& path,
                          std::string_view bytes, const struct ::stat* like, std::string* tmp) const;
  StepHook hook_;
};

// The id of this process as other programs see it (written into busy flags).
int64_t CurrentProcessId();
// True while process `id` of this host runs (also one of another user);
// false for a process that has ended, and for 0 and negative ids.
bool ProcessRuns(int64_t id);

// How old a temporary must be before it counts as abandoned: far longer
// than any rewrite takes (one that writes longer holds its lock).
inline constexpr int64_t TEMPORARY_ABANDONED_AFTER_SECONDS = 5 * 60;

// True when `name` is named as ReplaceContents names its temporaries:
// ".vnk-", at least one character, "-" and six letters or digits.
bool IsTemporaryName(std::string_view name);

// "dir/name"; a directory that ends in "/" gets no second one.  An empty
// directory gives the bare name (relative to the working directory).
std::string JoinPath(std::string_view dir, std::string_view name);

// `path` made absolute: a relative path is put behind the working
// directory ("./" in front of it dropped); an absolute one, and the empty
// path, are returned as they are.  Nothing else is changed: no letter case,
// no "..", no link is resolved, so the result names what `path` named.
std::string AbsolutePath(std::string_view path);

// Matches `name` against `pattern` with "*" and "?", ignoring ASCII case.
// "*.*" matches every name, also one without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The same in the name's own letter case, and "*.*" only for a name with a
// dot: a file a mailer looks for by exactly that name.
bool WildcardMatchExactCase(std::string_view pattern, std::string_view name);

// ASCII-only case helpers, used for every comparison the program makes
// "without regard to case".
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);

}  // namespace vnk

#endif  // VNK_PLATFORM_FILE_SYSTEM_H_
