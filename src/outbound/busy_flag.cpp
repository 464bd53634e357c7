#include "outbound/busy_flag.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace vnk {

namespace {

// A flag holds a decimal process id and a line end; anything longer is not
// one of ours.
constexpr uint64_t MAX_FLAG_SIZE = 64;

FsStatus AsIoError(const FsStatus& st) {
  return FsStatus(FsCode::kIoError, st.osError() != 0 ? st.osError() : EIO);
}

}  // namespace

std::string BusyFlagName(uint16_t high, uint16_t low) {
  char name[16];
  snprintf(name, sizeof name, "%04x%04x.bsy", unsigned(high), unsigned(low));
  return name;
}

BusyFlag::BusyFlag(BusyFlag&& other) noexcept
    : fs_(std::exchange(other.fs_, nullptr)),
      path_(std::move(other.path_)),
      contents_(std::move(other.contents_)) {
  other.path_.clear();
}

BusyFlag& BusyFlag::operator=(BusyFlag&& other) noexcept {
  if (this != &other) {
    static_cast<void>(Release());
    fs_ = std::exchange(other.fs_, nullptr);
    path_ = std::move(other.path_);
    contents_ = std::move(other.contents_);
    other.path_.clear();
  }
  return *this;
}

FsStatus BusyFlag::Take(FileSystem& fs, const std::string& dir, uint16_t high,
                        uint16_t low) {
  if (held()) return FsStatus(FsCode::kIoError, EINVAL);
  const std::string bsy = BusyFlagName(high, low);
  std::string csy = bsy;
  csy[csy.size() - 3] = 'c';

  // The mailer's call lock counts as much as its busy flag.  The .bsy is
  // looked for here too, and again by the exclusive create below.
  auto search = fs.Search(dir, bsy.substr(0, bsy.size() - 3) + "?sy", SearchKind::kFiles);
  if (!search) {
    FileInfo info;
    FsStatus why = fs.GetInfo(dir, &info);
    if (why) why = FsStatus(FsCode::kIoError, info.isDirectory ? EACCES : ENOTDIR);
    return AsIoError(why);
  }
  FileInfo info;
  while (search->Next(&info)) {
    if (EqualsNoCase(info.name, bsy) || EqualsNoCase(info.name, csy))
      return FsStatus(FsCode::kBusy);
  }
  search.reset();

  std::string path = JoinPath(dir, bsy);
  std::string contents = std::to_string(CurrentProcessId()) + "\n";
  FsStatus st = fs.CreateExclusive(path, contents);
  if (st.code() == FsCode::kExists) return FsStatus(FsCode::kBusy, st.osError());
  if (!st) return AsIoError(st);
  fs_ = &fs;
  path_ = std::move(path);
  contents_ = std::move(contents);
  return FsStatus();
}

FsStatus BusyFlag::Release() {
  if (!held()) return FsStatus();
  FileSystem* fs = std::exchange(fs_, nullptr);
  std::string path = std::move(path_);
  path_.clear();

  // A flag that no longer holds our id was put there by another program
  // (which removed ours as stale): it is not ours to delete.  One that
  // cannot be read is ours as far as we know, and is deleted.
  std::string now;
  FsStatus read = fs->ReadAll(path, &now, MAX_FLAG_SIZE);
  if (read.code() == FsCode::kNotFound) return FsStatus();
  if ((read || read.code() == FsCode::kTooLarge) && now != contents_) return FsStatus();
  FsStatus st = fs->Remove(path);
  if (!st && st.code() != FsCode::kNotFound) return AsIoError(st);
  return FsStatus();
}

}  // namespace vnk
