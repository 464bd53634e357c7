// A file operation that failed, as an outcome carries it to whoever shows
// or logs it: which file, what was being done to it, and the system's
// reason (FsStatus: its code and errno).
#ifndef VNK_CORE_FILE_FAILURE_H_
#define VNK_CORE_FILE_FAILURE_H_

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace vnk {

enum class FileOp : uint8_t {
  kOpen,           // opened to be read (the whole file read: kRead)
  kRead,
  kWrite,          // written whole (an atomic rewrite) or appended to
  kCreate,         // created exclusively
  kRename,         // `path` renamed to `target`
  kRemove,
  kMakeDirectory,
  kTakeFlag,       // a node's busy flag created (kBusy: the node is busy)
  kReleaseFlag,    // a node's busy flag removed
};

struct FileFailure {
  FileOp op = FileOp::kOpen;
  std::string path;
  std::string target;  // kRename: the new name
  FsStatus status;
};

inline FileFailure Failure(FileOp op, std::string path, FsStatus status,
                           std::string target = std::string()) {
  return FileFailure{op, std::move(path), std::move(target), status};
}

}  // namespace vnk

#endif  // VNK_CORE_FILE_FAILURE_H_
