#include "operations/entry_files.h"

#include <memory>

#include "resources/vnk_rc.h"

namespace vnk {

std::string OnDiskName(FileSystem& fs, const std::string& dir, std::string_view name) {
  std::string found;
  if (fs.FindNameNoCase(dir, name, &found)) return found;
  return std::string(name);
}

std::string OnDiskPath(FileSystem& fs, const std::string& dir, std::string_view name) {
  return JoinPath(dir, OnDiskName(fs, dir, name));
}

ReadResult ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes,
                         size_t limit, FsStatus* status) {
  FsStatus ignored;
  FsStatus& st = status != nullptr ? *status : ignored;
  bytes->clear();
  if (IsLinkNow(fs, path)) {
    st = FsStatus(FsCode::kLink);
    return ReadResult::kOpenFailed;
  }
  std::unique_ptr<File> f = fs.Open(path, OpenMode::kRead, Sharing::kDenyNone, &st);
  if (!f) return st.code() == FsCode::kNotFound ? ReadResult::kMissing : ReadResult::kOpenFailed;
  st = FileSystem::ReadToEnd(*f, bytes, limit);
  return st ? ReadResult::kRead : ReadResult::kReadFailed;
}

bool IsLinkNow(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.GetLinkInfo(path, &info) && info.isLink;
}

int MessageFor(int message, const FsStatus& status) {
  return status.code() == FsCode::kLink ? MSG_LINK_REFUSED : message;
}

}  // namespace vnk
