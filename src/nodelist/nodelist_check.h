// The whole structure check of a nodelist's two indexes: each read whole
// under a shared lock (other readers welcome, a writer at work waited for
// by nobody: kIndexBusy) and checked by the structure checker
// (btree/checker.h) under the order lookups read it by.  Nothing is
// written, and nothing an earlier change or install left is dealt with:
// the files are checked as they are.  For a command line's check of the
// nodelist and for tests; a change checks only what it changed
// (node_change.h).
#ifndef VNK_NODELIST_NODELIST_CHECK_H_
#define VNK_NODELIST_NODELIST_CHECK_H_

#include <string_view>

#include "btree/checker.h"
#include "nodelist/nodelist_status.h"
#include "platform/file_system.h"

namespace vnk {

struct NodelistCheck {
  // kListed when both indexes were read and checked (sound or not); else
  // what kept `index` from being read: kNoIndex, kIndexBusy.
  NodelistStatus status = NodelistStatus::kListed;
  NodelistIndex index = NodelistIndex::kAddress;
  IndexCheckReport address, sysop;  // NODEX.NDX, SYSOP.NDX

  bool sound() const { return status == NodelistStatus::kListed && address.ok() && sysop.ok(); }
};

// Checks NODEX.NDX, then SYSOP.NDX, of the nodelist in `nodelistDir`.
NodelistCheck CheckNodelist(FileSystem& fs, std::string_view nodelistDir);

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_CHECK_H_
