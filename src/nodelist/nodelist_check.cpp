/*
 * Reads each of the two index files whole into memory under a shared lock, closes it, and only
 * then runs the structure checker over the bytes. Both entry points go through the same pair of
 * checks; one first makes a session lookup for its side effect, the other takes the files as they
 * stand and condenses the pair into one status. A file that could not be read carries its reason
 * in place of a report.
 */
#include "nodelist/nodelist_check.h"

#include <memory>
#include <string>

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
    // The open itself succeeded, so its result is replaced here; CheckNodelist then gives kNoIndex
    // for a failed read, not kIndexBusy.
    r.opened = LockedOpenResult::kFailed;
    r.failure = FsStatus(FsCode::kIoError);
    return r;
  }
  (void)file->Close();  // read-only: nothing was written that a close could lose
  r.read = true;
  r.report =
      IndexCheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), order);
  return r;
}

std::array<IndexCheckResult, 2> CheckBoth(FileSystem& fs, std::string_view dir) {
  // Braced initializers run left to right, so NODEX.NDX is done with before SYSOP.NDX is opened.
  return {CheckOne(fs, dir, NODEX_NDX, AddressKeyCompare),
          CheckOne(fs, dir, SYSOP_NDX, SysopKeyCompare)};
}

}  // namespace

NodelistCheck CheckNodelist(FileSystem& fs, std::string_view nodelistDir) {
  NodelistCheck check;
  const std::array<IndexCheckResult, 2> both = CheckBoth(fs, nodelistDir);
  // Must stay in the order CheckBoth returns, since the loop pairs the two by position.
  const NodelistIndex which[] = {NodelistIndex::kAddress, NodelistIndex::kSysop};
  for (size_t i = 0; i < both.size(); ++i) {
    // The first unread index decides: with NODEX.NDX unopenable and SYSOP.NDX busy, the result is
    // kNoIndex for kAddress, and neither report is copied.
    if (both[i].read) continue;
    check.status = both[i].opened == LockedOpenResult::kBusy ? NodelistStatus::kIndexBusy
                                                             : NodelistStatus::kNoIndex;
    check.index = which[i];
    return check;
  }
  check.address = both[0].report;
  check.sysop = both[1].report;
  return check;
}

std::array<IndexCheckResult, 2> CheckNodelistIndexes(NodelistSession& session, FileSystem& fs,
                                                     std::string_view nodelistDir) {
  // A lookup finishes or undoes what a crash left first; what it finds
  // does not matter here.
  (void)session.FindNodeAddress(nodelistDir, NetAddress{});
  return CheckBoth(fs, nodelistDir);
}

}  // namespace vnk
