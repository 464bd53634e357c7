// The files behind outbound entries, as the operations reach them: by the
// name that is on disk now (a file that exists in another letter case is
// the same file), read whole with a failure that tells an open from a read.
#ifndef VNK_OPERATIONS_ENTRY_FILES_H_
#define VNK_OPERATIONS_ENTRY_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vnk {

// The name of the file `name` in `dir` as it is on disk, in whatever letter
// case it exists; `name` itself when there is none.
std::string OnDiskName(FileSystem& fs, const std::string& dir, std::string_view name);
// JoinPath(dir, OnDiskName(fs, dir, name)).
std::string OnDiskPath(FileSystem& fs, const std::string& dir, std::string_view name);

enum class ReadResult {
  kRead,
  kMissing,     // no such file
  kOpenFailed,  // not a file, no permission, ...
  kReadFailed,  // opened, but a read failed, or the file is larger than the limit
};

// The most bytes an operation reads of one file: far more than any attach
// list, request or packet a mailer or tosser writes, and little enough that
// a file made to exhaust memory cannot.
inline constexpr size_t ENTRY_FILE_READ_LIMIT = size_t(256) << 20;

// Reads the whole file at `path` into *bytes (emptied on a failure), up to
// `limit` bytes: a longer file is a failed read (kTooLarge).  *status (when
// given) gets the system's answer of the open or read that failed.  The
// operations read what they are about to change: a symbolic link is not
// opened (kOpenFailed, kLink), since nothing is written through one.
ReadResult ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes,
                         size_t limit = ENTRY_FILE_READ_LIMIT, FsStatus* status = nullptr);

// True when `path` names a symbolic link now (also one leading nowhere).
bool IsLinkNow(FileSystem& fs, const std::string& path);

// The message for a failure with `status`: MSG_LINK_REFUSED when the file
// is a symbolic link, else `message`.
int MessageFor(int message, const FsStatus& status);

}  // namespace vnk

#endif  // VNK_OPERATIONS_ENTRY_FILES_H_
