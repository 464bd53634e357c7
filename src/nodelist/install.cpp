#include "nodelist/install.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "btree/checker.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/own_file.h"
#include "platform/byte_order.h"

namespace vnk {

namespace {

constexpr char kMagic[8] = {'V', 'N', 'K', 'I', 'N', 'S', 'T', '1'};
constexpr size_t kFileDescriptionBytes = INSTALL_NAME;  // without the name
constexpr uint64_t kRecordLimit = 64 * 1024;  // three names and their numbers
// What a recovery reads of an index to check it before it finishes.
constexpr uint64_t kIndexReadLimit = uint64_t(1) << 31;
constexpr const char* kCanonical[INSTALL_FILE_COUNT] = {NODEX_DAT, NODEX_NDX, SYSOP_NDX};

// One file as the record describes it.
struct RecordFile {
  std::string name;
  uint64_t newDevice = 0, newInode = 0, newSize = 0;
  uint64_t oldDevice = 0, oldInode = 0;  // 0 and 0: there was none
  bool hadOld() const { return oldDevice != 0 || oldInode != 0; }
};
using Record = RecordFile[INSTALL_FILE_COUNT];

std::string RecordPath(const std::string& dir) { return JoinPath(dir, NODELIST_INSTALL_RECORD); }
std::string TargetPath(const std::string& dir, const std::string& name) { return JoinPath(dir, name); }
std::string NewPath(const std::string& dir, const std::string& name) {
  return JoinPath(dir, "." + name + ".vnk-new");
}
std::string OldPath(const std::string& dir, const std::string& name) {
  return JoinPath(dir, "." + name + ".vnk-old");
}

InstallResult Result(InstallStatus status, std::string file = "", std::string to = "") {
  return {status, std::move(file), std::move(to)};
}

bool Exists(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.GetLinkInfo(path, &info).code() != FsCode::kNotFound;
}

// Whether `path` itself (a link is not followed) is the object of that
// device and inode.
bool Names(FileSystem& fs, const std::string& path, uint64_t device, uint64_t inode) {
  FileInfo info;
  return fs.GetLinkInfo(path, &info) && info.device == device && info.inode == inode;
}

std::string Encode(const Record& files) {
  size_t length = INSTALL_FILES + INSTALL_CHECK_BYTES;
  for (const RecordFile& f : files) length += kFileDescriptionBytes + f.name.size();
  std::vector<uint8_t> r(length, 0);
  std::memcpy(r.data() + INSTALL_MAGIC, kMagic, sizeof kMagic);
  PutU32(r.data() + INSTALL_LENGTH, uint32_t(length));
  uint8_t* p = r.data() + INSTALL_FILES;
  for (const RecordFile& f : files) {
    PutU64(p + INSTALL_NEW_DEVICE, f.newDevice);
    PutU64(p + INSTALL_NEW_INODE, f.newInode);
    PutU64(p + INSTALL_NEW_SIZE, f.newSize);
    PutU64(p + INSTALL_OLD_DEVICE, f.oldDevice);
    PutU64(p + INSTALL_OLD_INODE, f.oldInode);
    PutU16(p + INSTALL_NAME_LENGTH, uint16_t(f.name.size()));
    std::memcpy(p + INSTALL_NAME, f.name.data(), f.name.size());
    p += kFileDescriptionBytes + f.name.size();
  }
  PutU64(p, Fnv1a64(r.data(), length - INSTALL_CHECK_BYTES));
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// False when the bytes hold no record of ours.
bool Decode(const std::string& bytes, Record& files) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < INSTALL_FILES + INSTALL_CHECK_BYTES ||
      std::memcmp(b + INSTALL_MAGIC, kMagic, sizeof kMagic) != 0)
    return false;
  const size_t length = GetU32(b + INSTALL_LENGTH);
  if (length != bytes.size() || length < INSTALL_FILES + INSTALL_CHECK_BYTES ||
      GetU64(b + length - INSTALL_CHECK_BYTES) != Fnv1a64(b, length - INSTALL_CHECK_BYTES))
    return false;
  size_t at = INSTALL_FILES;
  for (RecordFile& f : files) {
    if (at + kFileDescriptionBytes > length - INSTALL_CHECK_BYTES) return false;
    const uint8_t* p = b + at;
    const size_t n = GetU16(p + INSTALL_NAME_LENGTH);
    if (n == 0 || at + kFileDescriptionBytes + n > length - INSTALL_CHECK_BYTES) return false;
    f.newDevice = GetU64(p + INSTALL_NEW_DEVICE);
    f.newInode = GetU64(p + INSTALL_NEW_INODE);
    f.newSize = GetU64(p + INSTALL_NEW_SIZE);
    f.oldDevice = GetU64(p + INSTALL_OLD_DEVICE);
    f.oldInode = GetU64(p + INSTALL_OLD_INODE);
    f.name.assign(reinterpret_cast<const char*>(p + INSTALL_NAME), n);
    // A name in the directory, never a path.
    if (f.name.find('/') != std::string::npos || f.name == "." || f.name == "..") return false;
    at += kFileDescriptionBytes + n;
  }
  return true;
}

// Puts every new file in its place, moving the old one aside first, then
// removes the old copies (the caller removes the record).  Only what the
// record names is moved or removed; a step already done is passed over, so
// that a finish cut off is finished by the next.
InstallResult Finish(FileSystem& fs, const std::string& dir, const Record& files) {
  for (const RecordFile& f : files) {
    const std::string target = TargetPath(dir, f.name), fresh = NewPath(dir, f.name);
    if (Names(fs, target, f.newDevice, f.newInode)) continue;  // in place already
    if (f.hadOld() && Names(fs, target, f.oldDevice, f.oldInode) &&
        !fs.Rename(target, OldPath(dir, f.name)))
      return Result(InstallStatus::kCannotMove, target);
    if (!fs.Rename(fresh, target)) return Result(InstallStatus::kCannotRename, fresh, target);
  }
  // Everything is in place: the old copies and the record go (a hidden copy
  // left behind harms nothing).
  for (const RecordFile& f : files) {
    const std::string old = OldPath(dir, f.name);
    if (f.hadOld() && Names(fs, old, f.oldDevice, f.oldInode)) (void)fs.Remove(old);
  }
  return Result(InstallStatus::kDone);
}

// Puts every old file back and takes the new ones away (the caller
// removes the record).
InstallResult Undo(FileSystem& fs, const std::string& dir, const Record& files) {
  for (const RecordFile& f : files) {
    const std::string target = TargetPath(dir, f.name), fresh = NewPath(dir, f.name),
                      old = OldPath(dir, f.name);
    const bool oldAside = f.hadOld() && Names(fs, old, f.oldDevice, f.oldInode);
    if (Names(fs, target, f.newDevice, f.newInode) && (oldAside || !f.hadOld()) &&
        !fs.Remove(target))
      return Result(InstallStatus::kCannotUndo, target);
    if (oldAside && !fs.Rename(old, target)) return Result(InstallStatus::kCannotUndo, old);
    if (Names(fs, fresh, f.newDevice, f.newInode) && !fs.Remove(fresh))
      return Result(InstallStatus::kCannotUndo, fresh);
  }
  return Result(InstallStatus::kDone);
}

// Whether the new file `which` of a cut-off install is whole: the file the
// record names, of its size, and for an index one that passes the
// structure checker.
bool Whole(File& file, int which, const RecordFile& f) {
  int64_t size = 0;
  if (!file.Size(&size) || uint64_t(size) != f.newSize) return false;
  if (which == INSTALL_DAT) return true;
  std::string bytes;
  if (!ReadWholeFile(file, kIndexReadLimit, &bytes)) return false;
  return IndexCheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                         which == INSTALL_ADDRESS_INDEX ? AddressKeyCompare : SysopKeyCompare)
      .ok();
}

}  // namespace

bool NodelistInstallPending(FileSystem& fs, const std::string& dir) {
  return Exists(fs, RecordPath(dir));
}

InstallResult RecoverNodelistInstall(FileSystem& fs, const std::string& dir) {
  const std::string path = RecordPath(dir);
  std::unique_ptr<File> record;
  std::string bytes;
  FileInfo identity;
  switch (OpenOwnFile(fs, path, kRecordLimit, &record, &bytes, &identity)) {
    case OwnFileOpen::kNone: return Result(InstallStatus::kDone);
    case OwnFileOpen::kOpened: break;
    case OwnFileOpen::kForeign: return Result(InstallStatus::kForeign, path);
    case OwnFileOpen::kBusy: return Result(InstallStatus::kBusy, path);
    case OwnFileOpen::kFailed: return Result(InstallStatus::kCannotUndo, path);
  }
  Record files;
  if (!Decode(bytes, files)) return Result(InstallStatus::kForeign, path);
  // The new files, wherever they are, locked: an installer at work holds
  // them, and its install is left to it.
  std::unique_ptr<File> found[INSTALL_FILE_COUNT];
  for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
    const RecordFile& f = files[i];
    for (const std::string& at : {NewPath(dir, f.name), TargetPath(dir, f.name)}) {
      if (!Names(fs, at, f.newDevice, f.newInode)) continue;
      LockedOpenResult opened = LockedOpenResult::kFailed;
      found[i] = fs.OpenLocked(at, OpenMode::kRead, FileLock::kExclusive, &opened, nullptr, Links::kRefuse);
      if (opened == LockedOpenResult::kBusy) return Result(InstallStatus::kBusy, at);
      if (found[i] && !Names(fs, at, f.newDevice, f.newInode)) found[i].reset();  // moved meanwhile
      if (found[i]) break;
    }
  }
  // An installer that finished meanwhile has taken its record away.
  if (!StillNames(fs, path, identity)) return Result(InstallStatus::kDone);
  bool whole = true;
  for (int i = 0; i < INSTALL_FILE_COUNT && whole; ++i)
    whole = found[i] != nullptr && Whole(*found[i], i, files[i]);
  const InstallResult r = whole ? Finish(fs, dir, files) : Undo(fs, dir, files);
  if (!r.done()) return Result(InstallStatus::kCannotUndo, r.file);
  if (!fs.Remove(path)) return Result(InstallStatus::kCannotUndo, path);
  return r;
}

// ---- The installer ------------------------------------------------------------------------

NodelistInstall::NodelistInstall(FileSystem& fs, std::string dir) : fs_(fs), dir_(std::move(dir)) {}

NodelistInstall::~NodelistInstall() {
  if (!committed_) RemoveNewFiles();
}

std::string NodelistInstall::NewFilePath(int which) const { return NewPath(dir_, names_[which]); }

void NodelistInstall::RemoveNewFiles() {
  for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
    if (!fresh_[i]) continue;
    fresh_[i].reset();
    (void)fs_.Remove(NewPath(dir_, names_[i]));  // a hidden file left behind harms nothing
  }
}

InstallResult NodelistInstall::Begin() {
  InstallResult r = RecoverNodelistInstall(fs_, dir_);
  if (!r.done()) return r;
  for (int i = 0; i < INSTALL_FILE_COUNT; ++i)
    if (!fs_.FindNameNoCase(dir_, kCanonical[i], &names_[i])) names_[i] = kCanonical[i];
  for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
    // What an install cut off before its record left goes first.
    const std::string fresh = NewPath(dir_, names_[i]), old = OldPath(dir_, names_[i]);
    if (Exists(fs_, fresh) && !fs_.Remove(fresh)) return Result(InstallStatus::kCannotWrite, fresh);
    if (Exists(fs_, old)) (void)fs_.Remove(old);  // else moving the old file aside fails
    fresh_[i] = fs_.Open(fresh, OpenMode::kCreateNew, Sharing::kDenyWrite);
    if (!fresh_[i]) {
      RemoveNewFiles();
      return Result(InstallStatus::kCannotWrite, fresh);
    }
  }
  return Result(InstallStatus::kDone);
}

InstallResult NodelistInstall::Commit() {
  Record files;
  for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
    RecordFile& f = files[i];
    f.name = names_[i];
    const std::string fresh = NewPath(dir_, f.name);
    FileInfo info;
    int64_t size = 0;
    if (!fresh_[i]->Flush() || !fresh_[i]->Size(&size) || !fs_.GetLinkInfo(fresh, &info) ||
        info.size != uint64_t(size))
      return Result(InstallStatus::kCannotWrite, fresh);
    f.newDevice = info.device;
    f.newInode = info.inode;
    f.newSize = info.size;
    if (fs_.GetLinkInfo(TargetPath(dir_, f.name), &info)) {
      f.oldDevice = info.device;
      f.oldInode = info.inode;
    }
  }
  const std::string record = RecordPath(dir_);
  if (!fs_.CreateExclusive(record, Encode(files))) return Result(InstallStatus::kCannotWrite, record);
  // From here on the record says what is to be: done, or undone.
  committed_ = true;
  InstallResult r = Finish(fs_, dir_, files);
  if (!r.done() && !Undo(fs_, dir_, files).done()) {
    r.status = InstallStatus::kCannotUndo;  // the record stays for the next look
  } else {
    // Done or undone: the record goes.  (One left behind is finished again
    // by the next look, which changes nothing then.)
    (void)fs_.Remove(record);
  }
  // The locks go last, once the record is gone.
  for (std::unique_ptr<File>& f : fresh_) f.reset();
  return r;
}

}  // namespace vnk
