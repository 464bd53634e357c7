#include "nodelist/nodelist_check.h"

#include "nodelist/index_file_access.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/own_file.h"

namespace vnk {

namespace {

IndexCheckResult CheckOne(FileSystem& fs, std::string_view dir, const char* name,
                          IndexCompare order) {
  IndexCheckResult r;
  r.name = name;
  r.path = NodelistPath(fs, dir, name);
  std::unique_ptr<File> file =
      fs.OpenLocked(r.path, OpenMode::kRead, FileLock::kShared, &r.opened, &r.failure);
  if (!file) return r;
  std::string bytes;
  if (!ReadWholeFile(*file, INDEX_SNAPSHOT_MAX, &bytes)) {
    r.opened = LockedOpenResult::kFailed;
    r.failure = FsStatus(FsCode::kIoError);
    return r;
  }
  r.read = true;
  r.report =
      IndexCheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), order);
  return r;
}

}  // namespace

std::array<IndexCheckResult, 2> CheckNodelistIndexes(NodelistSession& session, FileSystem& fs,
                                                     std::string_view nodelistDir) {
  // A lookup finishes or undoes what a crash left first; what it finds
  // does not matter here.
  (void)session.FindNodeAddress(nodelistDir, NetAddress{});
  return {CheckOne(fs, nodelistDir, NODEX_NDX, AddressKeyCompare),
          CheckOne(fs, nodelistDir, SYSOP_NDX, SysopKeyCompare)};
}

}  // namespace vnk
