#include "outbound/busy_flag.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// A flag holds a decimal process id and a line end; anything longer is not
// one of ours, nor a mailer's.
constexpr uint64_t MAX_FLAG_SIZE = 64;

FsStatus AsIoError(const FsStatus& st) {
  return FsStatus(FsCode::kIoError, st.osError() != 0 ? st.osError() : EIO);
}

// The names in `dir` that are a flag of the node whose flag is `bsy`: its
// busy flag or call lock, in any letter case.  False when the directory
// cannot be read (*why says so).
bool FlagNames(FileSystem& fs, const std::string& dir, const std::string& bsy,
               std::vector<std::string>* names, FsStatus* why) {
  names->clear();
  std::string csy = bsy;
  csy[csy.size() - 3] = 'c';
  std::unique_ptr<DirectoryReader> reader = fs.OpenDirectory(dir);
  if (!reader) {
    FileInfo info;
    FsStatus st = fs.GetInfo(dir, &info);
    if (st) st = FsStatus(FsCode::kIoError, info.isDirectory ? EACCES : ENOTDIR);
    *why = AsIoError(st);
    return false;
  }
  std::string_view name;
  while (reader->NextName(&name))
    if (EqualsNoCase(name, bsy) || EqualsNoCase(name, csy)) names->emplace_back(name);
  return true;
}

}  // namespace

std::string BusyFlagName(uint16_t high, uint16_t low) {
  char name[16];
  snprintf(name, sizeof name, "%04x%04x.bsy", unsigned(high), unsigned(low));
  return name;
}

int64_t FlagProcess(std::string_view contents) {
  size_t i = 0;
  auto blank = [&](size_t at) {
    const char c = contents[at];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (i < contents.size() && blank(i)) ++i;
  int64_t id = 0;
  size_t digits = 0;
  for (; i < contents.size() && contents[i] >= '0' && contents[i] <= '9'; ++i) {
    if (++digits > 18) return 0;  // no process has such an id
    id = id * 10 + (contents[i] - '0');
  }
  while (i < contents.size() && blank(i)) ++i;
  return digits > 0 && i == contents.size() ? id : 0;
}

FlagVerdict JudgeFlag(std::string_view contents, bool readable, int64_t lastWriteSeconds,
                      int64_t now, const StaleFlagRules& rules) {
  FlagVerdict v;
  v.process = readable ? FlagProcess(contents) : 0;
  v.ageSeconds = now > lastWriteSeconds ? now - lastWriteSeconds : 0;
  if (v.process != 0 && v.process == rules.ownProcess && lastWriteSeconds >= rules.runStart) {
    v.ours = true;
    return v;
  }
  // Our id in a flag older than this run is an earlier run's, which is gone.
  if (v.process != 0)
    v.processGone = v.process == rules.ownProcess || !ProcessRuns(v.process);
  v.old = rules.limitSeconds > 0 && v.ageSeconds > rules.limitSeconds;
  return v;
}

bool JudgeFlagAt(FileSystem& fs, const std::string& path, int64_t now,
                 const StaleFlagRules& rules, NodeFlag* flag, FsStatus* status) {
  FsStatus ignored;
  FsStatus& st = status != nullptr ? *status : ignored;
  *flag = NodeFlag{};
  flag->path = path;
  FileInfo info;
  if (!(st = fs.GetLinkInfo(path, &info))) return false;
  flag->device = info.device;
  flag->inode = info.inode;
  flag->lastWriteSeconds = info.lastWriteSeconds;
  if (info.isLink || info.kind != FileKind::kRegular) {
    // Someone's on purpose, or not (a link, a FIFO): never ours to judge.
    flag->link = info.isLink;
    flag->verdict.ageSeconds = now > info.lastWriteSeconds ? now - info.lastWriteSeconds : 0;
    return true;
  }
  std::string contents;
  const FsStatus read = fs.ReadAll(path, &contents, MAX_FLAG_SIZE);
  if (read.code() == FsCode::kNotFound) {
    st = read;
    return false;
  }
  flag->verdict = JudgeFlag(contents, read.ok(), info.lastWriteSeconds, now, rules);
  return true;
}

FsStatus FindNodeFlags(FileSystem& fs, const std::string& dir, uint16_t high, uint16_t low,
                       int64_t now, const StaleFlagRules& rules, std::vector<NodeFlag>* flags) {
  flags->clear();
  std::vector<std::string> names;
  FsStatus why;
  if (!FlagNames(fs, dir, BusyFlagName(high, low), &names, &why)) return why;
  for (const std::string& name : names) {
    NodeFlag flag;
    if (JudgeFlagAt(fs, JoinPath(dir, name), now, rules, &flag)) flags->push_back(std::move(flag));
  }
  return FsStatus();
}

std::string StaleFlagNote(int64_t process, bool processGone, int64_t ageMinutes) {
  auto fill = [](int id, const std::string& what) {
    char text[96];
    snprintf(text, sizeof text, StringResource(id), what.c_str());
    return std::string(text);
  };
  std::string age;
  if (ageMinutes < 60) {
    age = fill(IDS_AGE_MINUTES, std::to_string(ageMinutes));
  } else if (ageMinutes < 48 * 60) {
    age = fill(IDS_AGE_HOURS, std::to_string(ageMinutes / 60));
  } else {
    age = fill(IDS_AGE_DAYS, std::to_string(ageMinutes / (24 * 60)));
  }
  std::string why = age;
  if (processGone && process != 0) why = fill(IDS_STALE_PROCESS_GONE, std::to_string(process)) + ", " + age;
  return fill(IDS_STALE_NOTE, why);
}

std::string StaleFlagNote(const FlagVerdict& verdict) {
  return StaleFlagNote(verdict.process, verdict.processGone, verdict.ageSeconds / 60);
}

FsStatus RemoveStaleFlag(FileSystem& fs, const NodeFlag& flag) {
  if (flag.link) return FsStatus(FsCode::kLink);
  return fs.RemoveIfSame(flag.path, flag.device, flag.inode, flag.lastWriteSeconds);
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

  // The mailer's call lock counts as much as its busy flag.  The .bsy is
  // looked for here too, and again by the create below.
  std::vector<std::string> names;
  FsStatus why;
  if (!FlagNames(fs, dir, bsy, &names, &why)) return why;
  if (!names.empty()) return FsStatus(FsCode::kBusy);

  std::string path = JoinPath(dir, bsy);
  std::string contents = std::to_string(CurrentProcessId()) + "\n";
  // Whole or not at all: a flag of ours always names us, whenever the
  // process ends, so that the next run can tell it is stale.
  FsStatus st = fs.CreateExclusive(path, contents);
  if (st.code() == FsCode::kExists) return FsStatus(FsCode::kBusy, st.osError());
  if (!st) return AsIoError(st);
  fs_ = &fs;
  path_ = std::move(path);
  contents_ = std::move(contents);

  // Another program may have made a flag in another letter case between
  // our look and our create, which neither of us saw: look again, and give
  // ours back when there is one.
  const bool looked = FlagNames(fs, dir, bsy, &names, &why);
  bool others = false;
  for (const std::string& name : names) others = others || name != bsy;
  if (looked && !others) return FsStatus();
  static_cast<void>(Release());
  return looked ? FsStatus(FsCode::kBusy) : why;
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
