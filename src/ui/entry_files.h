// The files behind outbound entries, as the actions reach them: by the
// name that is on disk now (a file that exists in another letter case is
// the same file), read whole with a failure that tells an open from a read.
#ifndef VNK_UI_ENTRY_FILES_H_
#define VNK_UI_ENTRY_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "core/net_address.h"

namespace vnk {

class FileSystem;
struct OutboundEntry;
struct Program;

// The directory that holds the entry's file (a listed entry's: its list's):
// the outbound shown, or a point directory inside it.
std::string EntryDir(Program& program, const OutboundEntry& entry);
// The directory where the files of `address` lie in the outbound shown,
// and so its busy flag: the outbound for a node, the point directory for a
// point (outbound/point_dirs.h).  A tick or bundle of a point may lie in
// the outbound itself; its flag is still the point's.
std::string FlagDir(Program& program, const NetAddress& address);
// FlagDir of the entry's address, known without a look-up when the entry
// lies in its point's directory.
std::string EntryFlagDir(Program& program, const OutboundEntry& entry);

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

// The most bytes an action reads of one file: far more than any attach
// list, request or packet a mailer or tosser writes, and little enough that
// a file made to exhaust memory cannot.
inline constexpr size_t ENTRY_FILE_READ_LIMIT = size_t(256) << 20;

// Reads the whole file at `path` into *bytes (emptied on a failure), up to
// `limit` bytes: a longer file is a failed read.
ReadResult ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes,
                         size_t limit = ENTRY_FILE_READ_LIMIT);

}  // namespace vnk

#endif  // VNK_UI_ENTRY_FILES_H_
