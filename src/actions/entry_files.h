// The files behind outbound entries, as the actions reach them: by the
// name that is on disk now (a file that exists in another letter case is
// the same file), read whole with a failure that tells an open from a read.
#ifndef VNK_ACTIONS_ENTRY_FILES_H_
#define VNK_ACTIONS_ENTRY_FILES_H_

#include <string>
#include <string_view>

namespace vnk {

class FileSystem;

// The name of the file `name` in `dir` as it is on disk, in whatever letter
// case it exists; `name` itself when there is none.
std::string OnDiskName(FileSystem& fs, const std::string& dir, std::string_view name);
// JoinPath(dir, OnDiskName(fs, dir, name)).
std::string OnDiskPath(FileSystem& fs, const std::string& dir, std::string_view name);

enum class ReadResult {
  kRead,
  kMissing,     // no such file
  kOpenFailed,  // not a file, no permission, ...
  kReadFailed,  // opened, but a read failed
};

// Reads the whole file at `path` into *bytes (emptied on a failure).
ReadResult ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes);

}  // namespace vnk

#endif  // VNK_ACTIONS_ENTRY_FILES_H_
