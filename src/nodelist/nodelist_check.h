// The structure check of a nodelist's two indexes, NODEX.NDX and
// SYSOP.NDX, for a sysop who wants to know whether the nodelist can be
// trusted: each index read whole (under a shared lock, as lookups read it,
// so a change in progress is not read half done) and put through the
// structure checker (btree/checker.h) in the order its lookups search it.
// A change or install that a crash cut short is finished or undone first,
// as before any lookup.  Shows nothing.
#ifndef VNK_NODELIST_NODELIST_CHECK_H_
#define VNK_NODELIST_NODELIST_CHECK_H_

#include <array>
#include <string>
#include <string_view>

#include "btree/checker.h"
#include "nodelist/session.h"
#include "platform/file_system.h"

namespace vnk {

struct IndexCheckResult {
  const char* name = nullptr;  // NODEX_NDX, SYSOP_NDX
  std::string path;            // as found in the directory (any letter case)
  // The file could be read whole; otherwise `opened` and `failure` say why
  // (kBusy: another program holds it locked while it changes it).
  bool read = false;
  LockedOpenResult opened = LockedOpenResult::kOpened;
  FsStatus failure;
  IndexCheckReport report;  // when read

  bool sound() const { return read && report.ok(); }
};

// NODEX.NDX, then SYSOP.NDX, of `nodelistDir`.
std::array<IndexCheckResult, 2> CheckNodelistIndexes(NodelistSession& session, FileSystem& fs,
                                                     std::string_view nodelistDir);

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_CHECK_H_
