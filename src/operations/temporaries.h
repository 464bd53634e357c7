// The hidden temporaries (".vnk-<name>-XXXXXX") that a process killed in
// the middle of a rewrite leaves beside the file it rewrote: removed from
// the outbound shown, each of its point directories (not one that is a
// link) and the other directories given (the nodelist directory), once
// they are older than TEMPORARY_ABANDONED_AFTER_SECONDS and no writer holds
// them (FileSystem::RemoveAbandonedTemporaries).  Nothing else is touched.
// At start-up and by the clean-up of Other files.
#ifndef VNK_OPERATIONS_TEMPORARIES_H_
#define VNK_OPERATIONS_TEMPORARIES_H_

#include <string>
#include <vector>

#include "core/file_failure.h"
#include "operations/operation_context.h"

namespace vnk {

struct TemporariesSwept {
  std::vector<std::string> removed;  // their paths
  // A removal (or a directory read) that failed: kRemove on its
  // directory, with the system's reason.
  std::vector<FileFailure> failures;
};

TemporariesSwept SweepTemporaries(const OperationContext& context,
                                  const std::vector<std::string>& more);

}  // namespace vnk

#endif  // VNK_OPERATIONS_TEMPORARIES_H_
