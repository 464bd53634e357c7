#include "nodelist/nodelist_check.h"

#include <memory>
#include <string>

#include "nodelist/index_file_access.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/own_file.h"

namespace vnk {

NodelistCheck CheckNodelist(FileSystem& fs, std::string_view nodelistDir) {
  NodelistCheck check;
  const struct {
    NodelistIndex which;
    const char* name;
    IndexCompare order;
    IndexCheckReport* report;
  } indexes[] = {{NodelistIndex::kAddress, NODEX_NDX, AddressKeyCompare, &check.address},
                 {NodelistIndex::kSysop, SYSOP_NDX, SysopKeyCompare, &check.sysop}};
  for (const auto& x : indexes) {
    LockedOpenResult opened = LockedOpenResult::kFailed;
    std::unique_ptr<File> file = fs.OpenLocked(NodelistPath(fs, nodelistDir, x.name), OpenMode::kRead,
                                               FileLock::kShared, &opened);
    std::string bytes;
    if (!file || !ReadWholeFile(*file, INDEX_SNAPSHOT_MAX, &bytes)) {
      check.status = opened == LockedOpenResult::kBusy ? NodelistStatus::kIndexBusy : NodelistStatus::kNoIndex;
      check.index = x.which;
      return check;
    }
    (void)file->Close();  // read-only: nothing was written that a close could lose
    *x.report = IndexCheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), x.order);
  }
  return check;
}

}  // namespace vnk
