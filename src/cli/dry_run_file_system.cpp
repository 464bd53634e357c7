/*
 * Lays a table of in-memory changes over the real file system. Lookups ask made_ first, then
 * gone_, and only then the disk, so a path held in both tables exists with its made_ entry.
 * Changes test the path through that same lookup, then edit only the two tables. Both are keyed by
 * exact path text, with directories stored without trailing slashes, so callers have to spell a
 * path the same way each time.
 */
#include "cli/dry_run_file_system.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/local_time.h"
#include "platform/memory_file.h"

namespace vnk {

namespace {

// Splits at the last slash: "/out/a" gives "/out" and "a", "/a" gives "/" and "a", and a bare "a"
// gives an empty directory, which callers take as having no parent to check.
void SplitPath(const std::string& path, std::string* dir, std::string* name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    dir->clear();
    *name = path;
    return;
  }
  *dir = slash == 0 ? std::string("/") : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

// Keeps a lone "/", so the root does not become an empty path; "/out//" becomes "/out".
std::string Trimmed(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// A file of the run's own, read from memory (a copy: the run may change
// the file while it is open).
class MemoryFile final : public BytesFile {
 public:
  // The base is built before bytes_, so its constructor may only keep the pointer, not read
  // through it.
  explicit MemoryFile(std::string bytes)
      : BytesFile(&bytes_, OpenMode::kRead), bytes_(std::move(bytes)) {}

 private:
  std::string bytes_;
};

}  // namespace

// `real` is filled only when the answer comes from the disk; for a path in either table it is left
// untouched. A failed GetInfo of whatever cause counts as kNone.
DryRunFileSystem::Kind DryRunFileSystem::KindOf(const std::string& path, FileInfo* real) {
  if (auto it = made_.find(path); it != made_.end())
    return it->second.directory ? Kind::kDirectory : Kind::kFile;
  if (gone_.count(path) != 0) return Kind::kNone;
  FileInfo info;
  if (!real_.GetInfo(path, &info)) return Kind::kNone;
  if (real != nullptr) *real = info;
  return info.kind == FileKind::kRegular ? Kind::kFile
         : info.isDirectory             ? Kind::kDirectory
                                        : Kind::kOther;
}

FsStatus DryRunFileSystem::Info(const std::string& path, FileInfo* info, bool link) {
  if (auto it = made_.find(path); it != made_.end()) {
    const Made& m = it->second;
    *info = FileInfo{};
    std::string dir;
    SplitPath(path, &dir, &info->name);
    if (m.directory) {
      info->kind = FileKind::kDirectory;
      info->isDirectory = true;
    } else if (!m.realPath.empty()) {
      // The bytes of a renamed file still lie under its old real path, so the size is read there,
      // while the name comes from the new path.
      FileInfo real;
      if (FsStatus st = real_.GetInfo(m.realPath, &real); !st) return st;
      info->size = real.size;
    } else {
      info->size = m.bytes.size();
    }
    info->lastWriteSeconds = now_;
    info->lastWrite = LocalDateTime(now_);
    return FsStatus();
  }
  if (gone_.count(path) != 0) return FsStatus(FsCode::kNotFound, ENOENT);
  return link ? real_.GetLinkInfo(path, info) : real_.GetInfo(path, info);
}

std::unique_ptr<DirectorySearch> DryRunFileSystem::Search(const std::string& dir,
                                                          std::string_view pattern,
                                                          SearchKind kind) {
  const std::string in = Trimmed(dir);
  std::vector<FileInfo> found;
  std::set<std::string> seen;
  if (auto real = real_.Search(dir, pattern, kind)) {
    FileInfo info;
    while (real->Next(&info)) {
      const std::string path = JoinPath(in, info.name);
      // Names in made_ are left out here because the loop below adds them; otherwise a rewritten
      // file would be listed twice.
      if (gone_.count(path) != 0 || made_.count(path) != 0) continue;
      found.push_back(info);
    }
  } else if (KindOf(in) != Kind::kDirectory) {
    // A directory that exists only in made_ cannot be searched on disk but still lists its
    // in-memory files; null is for one found in neither place.
    return nullptr;
  }
  for (const auto& [path, made] : made_) {
    std::string parent, name;
    SplitPath(path, &parent, &name);
    if (Trimmed(parent) != in || !WildcardMatch(pattern, name)) continue;
    const bool hidden = !name.empty() && name[0] == '.';
    // Dot names made in memory are listed only when they are directories and the search is for
    // kDirectories; a file search or a mixed one skips them.
    const bool wanted = made.directory ? kind != SearchKind::kFiles && (!hidden || kind == SearchKind::kDirectories)
                                       : kind != SearchKind::kDirectories && !hidden;
    if (!wanted) continue;
    FileInfo info;
    if (Info(path, &info, false)) found.push_back(info);
  }
  return std::make_unique<ListedSearch>(std::move(found));
}

FsStatus DryRunFileSystem::GetInfo(const std::string& path, FileInfo* info) {
  return Info(path, info, false);
}

FsStatus DryRunFileSystem::GetLinkInfo(const std::string& path, FileInfo* info) {
  return Info(path, info, true);
}

bool DryRunFileSystem::DirectoryExists(const std::string& path) {
  return !path.empty() && KindOf(Trimmed(path)) == Kind::kDirectory;
}

bool DryRunFileSystem::FileExists(const std::string& path) { return KindOf(path) == Kind::kFile; }

// The name itself is the search pattern, so the comparison then drops whatever a wildcard in it
// let through. With an empty `self`, an exact match counts too.
bool DryRunFileSystem::CaseVariantExists(const std::string& dir, std::string_view name,
                                         std::string_view self) {
  auto s = Search(dir, name, SearchKind::kFiles);
  if (!s) return false;
  FileInfo info;
  while (s->Next(&info))
    if (EqualsNoCase(info.name, name) && info.name != self) return true;
  return false;
}

FsStatus DryRunFileSystem::Rename(const std::string& from, const std::string& to) {
  const Kind kind = KindOf(from);
  if (kind == Kind::kNone) return FsStatus(FsCode::kNotFound, ENOENT);
  if (kind != Kind::kFile) return FsStatus(FsCode::kIoError, EPERM);
  std::string dir, name, fromDir, fromName;
  SplitPath(to, &dir, &name);
  SplitPath(from, &fromDir, &fromName);
  // Within one directory the source must not block its own change of case: "a.flo" to "a.FLO"
  // finds "a.flo", which is `self`, and goes on. In another directory every match is a conflict.
  const std::string_view self = Trimmed(fromDir) == Trimmed(dir) ? std::string_view(fromName)
                                                                  : std::string_view();
  if (KindOf(to) != Kind::kNone || CaseVariantExists(dir, name, self))
    return FsStatus(FsCode::kExists, EEXIST);
  Made moved;
  // Moving the entry keeps its realPath through a chain of renames: after A to B to C, the entry
  // for C still reads from A.
  if (auto it = made_.find(from); it != made_.end()) {
    moved = it->second;
    made_.erase(it);
  } else {
    moved.realPath = from;
  }
  gone_.insert(from);  // also what a rewrite in memory stood over
  made_[to] = std::move(moved);
  return FsStatus();
}

FsStatus DryRunFileSystem::Remove(const std::string& path) {
  const Kind kind = KindOf(path);
  if (kind == Kind::kNone) return FsStatus(FsCode::kNotFound, ENOENT);
  if (kind == Kind::kDirectory) return FsStatus(FsCode::kIoError, EISDIR);
  made_.erase(path);
  // Needed even for a file in made_, since the real file it covered would otherwise show again. A
  // later create at this path still works, because made_ is asked first.
  gone_.insert(path);
  return FsStatus();
}

FsStatus DryRunFileSystem::MakeDirectory(const std::string& path, const std::string&) {
  const std::string dir = Trimmed(path);
  FileInfo link;
  // A name for which GetInfo fails can still be taken, so GetLinkInfo is asked as well.
  if (KindOf(dir) != Kind::kNone || (made_.count(dir) == 0 && real_.GetLinkInfo(dir, &link)))
    return FsStatus(FsCode::kExists, EEXIST);
  std::string parent, name;
  SplitPath(dir, &parent, &name);
  if (!parent.empty() && KindOf(Trimmed(parent)) != Kind::kDirectory)
    return FsStatus(FsCode::kNotFound, ENOENT);
  Made m;
  m.directory = true;
  made_[dir] = m;
  return FsStatus();
}

FsStatus DryRunFileSystem::ReplaceContents(const std::string& path, std::string_view bytes) {
  const Kind kind = KindOf(path);
  if (kind == Kind::kDirectory || kind == Kind::kOther) return FsStatus(FsCode::kNotRegularFile);
  // Starting from a fresh entry drops any realPath, so a renamed file that is then rewritten reads
  // its new bytes and not the old ones on disk. A missing file is created.
  Made m;
  m.bytes.assign(bytes);
  made_[path] = std::move(m);
  return FsStatus();
}

FsStatus DryRunFileSystem::CreateExclusive(const std::string& path, std::string_view bytes) {
  std::string dir, name;
  SplitPath(path, &dir, &name);
  FileInfo link;
  // The disk is asked about a link only where the run has not changed the path, so a name it
  // removed or renamed away can be created again.
  if (KindOf(path) != Kind::kNone || CaseVariantExists(dir, name, std::string_view()) ||
      (made_.count(path) == 0 && gone_.count(path) == 0 && real_.GetLinkInfo(path, &link)))
    return FsStatus(FsCode::kExists, EEXIST);
  if (!dir.empty() && KindOf(Trimmed(dir)) != Kind::kDirectory)
    return FsStatus(FsCode::kNotFound, ENOENT);
  Made m;
  m.bytes.assign(bytes);
  made_[path] = std::move(m);
  return FsStatus();
}

std::unique_ptr<File> DryRunFileSystem::Open(const std::string& path, OpenMode mode,
                                             Sharing sharing, FsStatus* status) {
  auto fail = [status](FsStatus st) -> std::unique_ptr<File> {
    if (status != nullptr) *status = st;
    return nullptr;
  };
  if (mode != OpenMode::kRead) return fail(FsStatus(FsCode::kIoError, EROFS));
  if (auto it = made_.find(path); it != made_.end()) {
    if (it->second.directory) return fail(FsStatus(FsCode::kNotRegularFile, EISDIR));
    // Goes straight to real_, because the source path is in gone_ and would be reported as not
    // found here.
    if (!it->second.realPath.empty())
      return real_.Open(it->second.realPath, mode, sharing, status);
    if (status != nullptr) *status = FsStatus();
    return std::make_unique<MemoryFile>(it->second.bytes);
  }
  if (gone_.count(path) != 0) return fail(FsStatus(FsCode::kNotFound, ENOENT));
  return real_.Open(path, mode, sharing, status);
}

std::unique_ptr<File> DryRunFileSystem::OpenLocked(const std::string& path, OpenMode mode,
                                                   FileLock lock, LockedOpenResult* result,
                                                   FsStatus* status, Links links) {
  // Only a path the run has not changed can be locked, and only for reading. `result` must not be
  // null, while `status` may be.
  if (mode != OpenMode::kRead || made_.count(path) != 0 || gone_.count(path) != 0) {
    *result = LockedOpenResult::kFailed;
    if (status != nullptr) *status = FsStatus(FsCode::kIoError, EROFS);
    return nullptr;
  }
  return real_.OpenLocked(path, mode, lock, result, status, links);
}

}  // namespace vnk
