/*
 * Builds one list of directories, the outbound shown with its point directories and then the extra
 * ones, and has the file system remove abandoned temporaries from each. Removed paths and failures
 * gather in one result, and a failure in one directory does not end the sweep of the others.
 */
#include "operations/temporaries.h"

#include <memory>

#include "outbound/point_dirs.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace vnk {

namespace {

// The point directories of the outbound `dir`, links left out.
std::vector<std::string> PointDirectories(FileSystem& fs, const std::string& dir) {
  std::vector<std::string> dirs;
  std::unique_ptr<DirectoryReader> reader = fs.OpenDirectory(dir);
  if (!reader) return dirs;
  std::string_view name;
  std::vector<std::string> names;
  while (reader->NextName(&name))
    if (IsPointDirCandidate(name)) names.emplace_back(name);
  // The names were copied out first, so the reader has finished its listing before it is asked
  // about single entries.
  for (const std::string& n : names) {
    FileStatus st;
    if (reader->StatName(n, &st) && st.kind == FileKind::kDirectory && st.link == LinkKind::kNone)
      dirs.push_back(JoinPath(dir, n));
  }
  return dirs;
}

}  // namespace

TemporariesSwept SweepTemporaries(const OperationContext& context,
                                  const std::vector<std::string>& more) {
  TemporariesSwept swept;
  std::vector<std::string> dirs;
  // Without an outbound only the directories in `more` are swept.
  if (!context.outboundDir.empty()) {
    dirs.push_back(context.outboundDir);
    for (std::string& d : PointDirectories(context.fs, context.outboundDir))
      dirs.push_back(std::move(d));
  }
  for (const std::string& d : more)
    if (!d.empty()) dirs.push_back(d);
  // One cut-off serves every directory: at time 10000 a limit of 3600 would give 6400.
  const int64_t before = int64_t(context.clock.Now()) - TEMPORARY_ABANDONED_AFTER_SECONDS;
  for (const std::string& dir : dirs) {
    std::vector<std::string> removed;
    const FsStatus st = context.fs.RemoveAbandonedTemporaries(dir, before, &removed);
    // Recorded ahead of the status check, so names removed before a failure are still reported.
    for (const std::string& name : removed) swept.removed.push_back(JoinPath(dir, name));
    // A directory that is not there (no nodelist yet) has nothing to sweep.
    if (!st && st.code() != FsCode::kNotFound)
      swept.failures.push_back(Failure(FileOp::kRemove, dir, st));
  }
  return swept;
}

}  // namespace vnk
