// The whole structure check of a nodelist's two indexes, NODEX.NDX and
// SYSOP.NDX: each read whole under a shared lock (other readers welcome, a
// change in progress is not read half done, and a writer at work is waited
// for by nobody: kBusy) and put through the structure checker
// (btree/checker.h) in the order its lookups search it.  Nothing is
// written.  For the command line's check of the nodelist and for tests; a
// change checks only what it changed (node_change.h).  Shows nothing.
#ifndef VNK_NODELIST_NODELIST_CHECK_H_
#define VNK_NODELIST_NODELIST_CHECK_H_

#include <array>
#include <string>
#include <string_view>

#include "btree/checker.h"
#include "nodelist/nodelist_status.h"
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

// NODEX.NDX, then SYSOP.NDX, of `nodelistDir`, after a change or install
// that a crash cut short is finished or undone, as before any lookup.
std::array<IndexCheckResult, 2> CheckNodelistIndexes(NodelistSession& session, FileSystem& fs,
                                                     std::string_view nodelistDir);

struct NodelistCheck {
  // kListed when both indexes were read and checked (sound or not); else
  // what kept `index` from being read: kNoIndex, kIndexBusy.
  NodelistStatus status = NodelistStatus::kListed;
  NodelistIndex index = NodelistIndex::kAddress;
  IndexCheckReport address, sysop;  // NODEX.NDX, SYSOP.NDX

  bool sound() const { return status == NodelistStatus::kListed && address.ok() && sysop.ok(); }
};

// The same check of the files as they are: nothing an earlier change or
// install left is dealt with first.
NodelistCheck CheckNodelist(FileSystem& fs, std::string_view nodelistDir);

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_CHECK_H_
