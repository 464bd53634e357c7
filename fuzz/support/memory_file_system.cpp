/*
 * Answers file system calls from two containers: files_ maps a path to its bytes and inode, dirs_
 * holds the paths of directories. A directory's contents are found by comparing the parent part of
 * each stored path with it. New files come in through Put, which ReplaceContents, CreateExclusive
 * and Open also use, so that each gets its inode and the directories above it. Open builds its
 * file on the stored string itself.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/memory_file.h"

namespace vnk::fuzz {

namespace {

// The slash at place 0 is kept: "/a" gives "/", "a/b" gives "a", "a" gives "". "/" is its own
// parent, so a loop that climbs with this must stop there.
std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Base(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/name" lies in `dir` (the working directory: "").
bool DirectlyIn(const std::string& dir, const std::string& path) { return Parent(path) == dir; }

}  // namespace


void MemoryFileSystem::Put(const std::string& path, std::string_view bytes) {
  // operator[] makes the node on first use with inode 0, which marks it as new; a later Put finds
  // a number there and changes only the bytes. For "a/b/c" the loop below enters "a/b", then "a".
  Node& n = files_[path];
  n.bytes.assign(bytes);
  if (n.inode == 0) n.inode = nextInode_++;
  for (std::string d = Parent(path); !d.empty() && d != "/"; d = Parent(d)) dirs_.insert(d);
}

void MemoryFileSystem::MakeDir(const std::string& path) {
  for (std::string d = path; !d.empty() && d != "/"; d = Parent(d)) dirs_.insert(d);
}

const std::string* MemoryFileSystem::Bytes(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second.bytes;
}

// nextInode_ runs on, so a file put afterwards does not get the number of one dropped here.
void MemoryFileSystem::Clear() {
  files_.clear();
  dirs_.clear();
}

std::unique_ptr<DirectorySearch> MemoryFileSystem::Search(const std::string& dir,
                                                          std::string_view pattern,
                                                          SearchKind kind) {
  // An empty `dir` is searched without a look in dirs_, as Put and MakeDir never enter it there.
  if (!dir.empty() && !DirectoryExists(dir)) return nullptr;
  std::vector<FileInfo> found;
  FileInfo info;
  if (kind != SearchKind::kDirectories) {
    for (const auto& [path, node] : files_) {
      std::string name = Base(path);
      if (!DirectlyIn(dir, path) || name.empty() || name[0] == '.' ||
          !WildcardMatch(pattern, name))
        continue;
      (void)GetInfo(path, &info);
      found.push_back(info);
    }
  }
  if (kind != SearchKind::kFiles) {
    for (const std::string& d : dirs_) {
      std::string name = Base(d);
      if (!DirectlyIn(dir, d) || !WildcardMatch(pattern, name)) continue;
      // Dot names are left out of a mixed search, as of a file search; a search for directories
      // alone lists them.
      if (kind == SearchKind::kFilesAndDirectories && (name.empty() || name[0] == '.')) continue;
      (void)GetInfo(d, &info);
      found.push_back(info);
    }
  }
  return std::make_unique<ListedSearch>(std::move(found));
}

FsStatus MemoryFileSystem::GetInfo(const std::string& path, FileInfo* info) {
  *info = FileInfo{};
  info->name = Base(path);
  if (auto it = files_.find(path); it != files_.end()) {
    info->size = it->second.bytes.size();
    info->kind = FileKind::kRegular;
    info->device = 1;
    info->inode = it->second.inode;
    return FsStatus();
  }
  if (dirs_.count(path)) {
    info->kind = FileKind::kDirectory;
    info->isDirectory = true;
    info->device = 1;
    return FsStatus();
  }
  return FsStatus(FsCode::kNotFound, ENOENT);
}

bool MemoryFileSystem::DirectoryExists(const std::string& path) { return dirs_.count(path) != 0; }

bool MemoryFileSystem::FileExists(const std::string& path) { return files_.count(path) != 0; }

FsStatus MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return FsStatus(FsCode::kNotFound, ENOENT);
  if (files_.count(to)) return FsStatus(FsCode::kExists, EEXIST);
  // The node is moved out before erase destroys it, and takes its inode along to the new name.
  Node n = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(n);
  return FsStatus();
}

// The second member of insert's result tells whether the path was new. Unlike MakeDir, this enters
// `path` alone.
FsStatus MemoryFileSystem::MakeDirectory(const std::string& path, const std::string&) {
  if (files_.count(path) != 0 || !dirs_.insert(path).second) return FsStatus(FsCode::kExists, EEXIST);
  return FsStatus();
}

FsStatus MemoryFileSystem::Remove(const std::string& path) {
  return files_.erase(path) ? FsStatus() : FsStatus(FsCode::kNotFound, ENOENT);
}

FsStatus MemoryFileSystem::ReplaceContents(const std::string& path, std::string_view bytes) {
  Put(path, bytes);
  return FsStatus();
}

FsStatus MemoryFileSystem::CreateExclusive(const std::string& path, std::string_view bytes) {
  std::string found;
  if (FindNameNoCase(Parent(path), Base(path), &found)) return FsStatus(FsCode::kExists, EEXIST);
  Put(path, bytes);
  return FsStatus();
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& path, OpenMode mode, Sharing,
                                             FsStatus* status) {
  auto fail = [&](FsCode code, int error) -> std::unique_ptr<File> {
    if (status != nullptr) *status = FsStatus(code, error);
    return nullptr;
  };
  auto it = files_.find(path);
  switch (mode) {
    case OpenMode::kRead:
    case OpenMode::kReadWrite:
    case OpenMode::kWrite:
      if (it == files_.end())
        return dirs_.count(path) ? fail(FsCode::kNotRegularFile, EISDIR)
                                 : fail(FsCode::kNotFound, ENOENT);
      break;
    case OpenMode::kTruncate:
      Put(path, "");
      break;
    case OpenMode::kAppend:
      if (it == files_.end()) Put(path, "");
      break;
    case OpenMode::kCreateNew:
      if (it != files_.end()) return fail(FsCode::kExists, EEXIST);
      Put(path, "");
      break;
  }
  if (status != nullptr) *status = FsStatus();
  // Looked up again, since `it` is still end() for a file that Put has just made. std::map keeps
  // its nodes in place, so the address stays good when other files are added, but not once Remove,
  // Rename or Clear takes this node away.
  return std::make_unique<BytesFile>(&files_[path].bytes, mode);
}

}  // namespace vnk::fuzz
