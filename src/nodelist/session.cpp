#include "nodelist/session.h"

#include <algorithm>
#include <cstring>

#include "btree/error_codes.h"
#include "nodelist/journal.h"
#include "nodelist/nodelist_keys.h"

namespace vnk {

namespace {

// A file whose last write lies closer than this before the moment it was
// read may have changed again within the same tick of its time stamp.
constexpr int64_t kTimeResolutionNanoseconds = int64_t(2) * 1000000000;

struct IndexKind {
  const char* name;
  IndexCompare compare;
};

const IndexKind& KindOf(NodelistIndex which) {
  static const IndexKind kinds[] = {{NODEX_NDX, AddressKeyCompare}, {SYSOP_NDX, SysopKeyCompare}};
  return kinds[which == NodelistIndex::kSysop ? 1 : 0];
}

NodelistResult Result(NodelistStatus status, NodelistIndex which) {
  NodelistResult r;
  r.status = status;
  r.index = which;
  return r;
}

// The engine failed while reading: its code and site say where.
NodelistResult Damaged(NodelistIndex which, int16_t code, int16_t site) {
  NodelistResult r = Result(NodelistStatus::kDamaged, which);
  r.engineCode = code;
  r.engineSite = site;
  return r;
}
NodelistResult Damaged(NodelistIndex which, const IndexResult& failed) {
  return Damaged(which, failed.code, failed.site);
}

// The record at `offset` into *out, and whether it is one this program
// writes back as it was read.
NodelistStatus ReadListedRecord(File* file, int32_t offset, NodeRecord* out, bool* storable) {
  uint8_t bytes[DAT_RECORD_READ_MAX];
  size_t size = 0;
  const NodelistStatus read = ReadDatRecordBytes(file, offset, bytes, &size);
  if (read != NodelistStatus::kListed) return read;
  (void)DecodeDatRecord(bytes, size, out);  // the fixed part is whole
  out->datOffset = offset;
  *storable = DatRecordStorable(bytes, size);
  return NodelistStatus::kListed;
}

// Read-only handles write nothing when they are closed, so a close has
// nothing to lose; its result is of no use.
void CloseReadOnly(IndexEngine& engine, IndexHandle* handle) {
  if (handle != nullptr) (void)engine.IndexClose(handle);
}

}  // namespace

NodelistCursor::~NodelistCursor() {
  if (session_ != nullptr) session_->ReleaseCursor(this);
}

NodelistSession::NodelistSession(FileSystem& fs, NodelistSessionOptions options)
    : fs_(fs), options_(options), access_(fs) {}

bool NodelistSession::StartEngine() {
  if (engineReady_) return true;
  const IndexResult init = engine_.IndexInit(options_.bufferCount, 0);
  if (init == INDEX_OK) {
    engineReady_ = true;
    return true;
  }
  initCode_ = init.code;
  initSite_ = init.site;
  return false;
}

NodelistSession::~NodelistSession() {
  for (NodelistCursor* c : cursors_) {
    CloseReadOnly(engine_, c->handle_);
    c->handle_ = nullptr;
    c->session_ = nullptr;
    c->dataFile_.reset();
  }
  cursors_.clear();
  DropDataFile();
  for (Resident& r : resident_) CloseReadOnly(engine_, r.handle);
  if (engineReady_) {
    // Every handle is closed and nothing was written: there is nothing a
    // failure here could lose, and nobody to report it to.
    (void)engine_.IndexTerminate();
  }
}

NodelistResult NodelistSession::EngineStatus() {
  if (StartEngine()) return Result(NodelistStatus::kListed, NodelistIndex::kAddress);
  NodelistResult r = Result(NodelistStatus::kNoEngine, NodelistIndex::kAddress);
  r.engineCode = initCode_;
  r.engineSite = initSite_;
  return r;
}

NodelistResult NodelistSession::OpenFailure(NodelistIndex which, const IndexOpenResult& failed) const {
  switch (failed.code) {
    case INDEX_ERROR_OPEN:
      return Result(access_.LastOpenResult() == LockedOpenResult::kBusy ? NodelistStatus::kIndexBusy
                                                                        : NodelistStatus::kNoIndex,
                    which);
    case INDEX_ERROR_BLOCK_SIZE:  // blocks larger than this engine's
      return Result(NodelistStatus::kNoIndex, which);
    case INDEX_ERROR_NO_POOL: {
      NodelistResult r = Damaged(which, failed.code, failed.site);
      r.status = NodelistStatus::kNoEngine;
      return r;
    }
    default:  // the file opened, but it is no sound index
      return Damaged(which, failed.code, failed.site);
  }
}

bool NodelistSession::StillCurrent(const Resident& r, std::string_view nodelistDir,
                                   const std::string& path) {
  if (!r.described || r.dir != nodelistDir || r.path != path) return false;
  FileInfo now;
  if (!fs_.GetInfo(path, &now)) return false;
  const FileInfo& then = r.snapshot.file;
  if (now.device != then.device || now.inode != then.inode || now.size != then.size ||
      now.lastWriteNanoseconds != then.lastWriteNanoseconds)
    return false;
  return then.lastWriteNanoseconds + kTimeResolutionNanoseconds <= r.snapshot.readAtNanoseconds;
}

NodelistResult NodelistSession::RecoverJournal(std::string_view nodelistDir) {
  const std::string dir(nodelistDir);
  if (!NodelistJournalExists(fs_, dir)) return Result(NodelistStatus::kListed, NodelistIndex::kAddress);
  // The indexes as they are now are half changed: nothing of them is kept.
  DropResident();
  switch (RecoverNodelistJournal(fs_, dir, options_.forceToDisk)) {
    case JournalRecovery::kNone:
    case JournalRecovery::kRestored:
    case JournalRecovery::kDiscarded:
      return Result(NodelistStatus::kListed, NodelistIndex::kAddress);
    case JournalRecovery::kBusy:
      return Result(NodelistStatus::kIndexBusy, NodelistIndex::kAddress);
    case JournalRecovery::kFailed:
      break;
  }
  // Not to be read until it is put back.
  return Result(NodelistStatus::kDamaged, NodelistIndex::kAddress);
}

void NodelistSession::DropResident() {
  for (Resident& r : resident_) {
    CloseReadOnly(engine_, r.handle);
    r = Resident{};
  }
  DropDataFile();
}

NodelistResult NodelistSession::Prepare(NodelistIndex which, std::string_view nodelistDir) {
  if (!StartEngine()) return EngineStatus();
  Resident& r = resident_[which == NodelistIndex::kSysop ? 1 : 0];
  const std::time_t now = std::time(nullptr);
  const NodelistResult ready = Result(NodelistStatus::kListed, which);
  // (A clock set back looks again.)
  if (r.handle != nullptr && r.dir == nodelistDir && now >= r.checkedAt && now < r.recheckAt)
    return ready;
  // A change that did not finish is undone before anything is read (not
  // while a cursor reads the files: it would undo under the cursor).
  if (cursors_.empty()) {
    NodelistResult recovered = RecoverJournal(nodelistDir);
    if (!recovered.listed()) {
      recovered.index = which;
      return recovered;
    }
  }
  const std::time_t trustFor =
      std::time_t((options_.recheckAfter.count() + 999) / 1000);  // whole seconds, rounded up

  const IndexKind& kind = KindOf(which);
  const std::string path = NodelistPath(fs_, nodelistDir, kind.name);
  if (r.handle != nullptr) {
    if (StillCurrent(r, nodelistDir, path)) {
      r.checkedAt = now;
      r.recheckAt = now + trustFor;
      return ready;
    }
    CloseReadOnly(engine_, r.handle);
    r.handle = nullptr;
  }
  const uint64_t readBefore = access_.SnapshotsRead();
  const IndexOpenResult opened = engine_.IndexOpen(path.c_str(), kind.compare, INDEX_OPEN_READ_ONLY);
  if (opened.handle == nullptr) return OpenFailure(which, opened);
  IndexHandle* handle = opened.handle;
  r.handle = handle;
  r.dir.assign(nodelistDir);
  r.path = path;
  // An open that found the file open already (a cursor's) read nothing:
  // what it serves is not described, and it is looked at again next time.
  r.described = access_.SnapshotsRead() != readBefore && access_.LastSnapshot().described;
  if (r.described) r.snapshot = access_.LastSnapshot();
  r.checkedAt = now;
  r.recheckAt = now + trustFor;
  return ready;
}

std::shared_ptr<File> NodelistSession::DataFile(std::string_view nodelistDir,
                                                NodelistStatus* status) {
  const std::time_t now = std::time(nullptr);
  const std::time_t trustFor =
      std::time_t((options_.recheckAfter.count() + 999) / 1000);  // whole seconds, rounded up
  DataFileState& d = data_;
  if (d.file && d.dir == nodelistDir && d.described && now >= d.checkedAt && now < d.recheckAt)
    return d.file;
  const std::string path = NodelistPath(fs_, nodelistDir, NODEX_DAT);
  if (d.file && d.dir == nodelistDir && d.described && d.path == path) {
    // Still the file that was opened, and as it was: reads through the open
    // file see what it holds now, so no time can hide a change here.
    FileInfo info;
    if (fs_.GetInfo(path, &info) && info.device == d.info.device && info.inode == d.info.inode &&
        info.size == d.info.size && info.lastWriteNanoseconds == d.info.lastWriteNanoseconds) {
      d.checkedAt = now;
      d.recheckAt = now + trustFor;
      return d.file;
    }
  }
  DropDataFile();
  std::unique_ptr<File> opened = fs_.Open(path, OpenMode::kRead, Sharing::kDenyNone);
  if (!opened) {
    *status = NodelistStatus::kNoDataFile;
    return nullptr;
  }
  d.file = std::move(opened);
  d.dir.assign(nodelistDir);
  d.path = path;
  // Without what it is, the file serves this cursor and is opened anew for
  // the next.
  d.described = fs_.GetInfo(path, &d.info).ok();
  d.checkedAt = now;
  d.recheckAt = now + trustFor;
  return d.file;
}

NodelistResult NodelistSession::FindNodeAddress(std::string_view nodelistDir,
                                                const NetAddress& address) {
  NodelistResult r = Prepare(NodelistIndex::kAddress, nodelistDir);
  if (!r.listed()) return r;
  const AddressKey key = MakeAddressKey(address.zone, address.net, address.node);
  int32_t reference = 0;
  const IndexResult found =
      engine_.IndexFind(resident_[0].handle, key.data(), int16_t(ADDRESS_KEY_LENGTH), &reference);
  if (found == INDEX_FAIL) return Damaged(NodelistIndex::kAddress, found);
  if (found != INDEX_FOUND) return Result(NodelistStatus::kNotListed, NodelistIndex::kAddress);
  r.reference = reference;
  return r;
}

NodelistResult NodelistSession::OpenCursor(NodelistIndex which, std::string_view nodelistDir,
                                           const uint8_t* key, uint16_t keyLength, NodeRecord* out,
                                           std::unique_ptr<NodelistCursor>* cursor) {
  cursor->reset();
  keyLength = std::min<uint16_t>(keyLength, uint16_t(NODE_CURSOR_KEY_SIZE));
  NodelistResult r = Prepare(which, nodelistDir);
  if (!r.listed()) return r;
  const IndexKind& kind = KindOf(which);
  // A handle of its own for the cursor's position, on the file the session
  // has read.
  const IndexOpenResult opened =
      engine_.IndexOpenLike(resident_[which == NodelistIndex::kSysop ? 1 : 0].handle);
  if (opened.handle == nullptr) return OpenFailure(which, opened);
  IndexHandle* handle = opened.handle;
  int32_t reference = 0;
  const IndexResult found = engine_.IndexFind(handle, key, int16_t(keyLength), &reference);
  if (found != INDEX_FOUND) {
    const NodelistResult failed =
        found == INDEX_FAIL ? Damaged(which, found) : Result(NodelistStatus::kNotListed, which);
    CloseReadOnly(engine_, handle);
    return failed;
  }
  NodelistStatus datStatus = NodelistStatus::kListed;
  std::shared_ptr<File> dat = DataFile(nodelistDir, &datStatus);
  if (!dat) {
    CloseReadOnly(engine_, handle);
    return Result(datStatus, which);
  }

  std::unique_ptr<NodelistCursor> c(new NodelistCursor);
  c->session_ = this;
  c->handle_ = handle;
  c->dataFile_ = std::move(dat);
  c->which_ = which;
  c->reference_ = reference;
  c->compare_ = kind.compare;
  c->keyLength_ = keyLength;
  if (keyLength > 0) std::memcpy(c->key_, key, keyLength);
  cursors_.push_back(c.get());
  const NodelistStatus read = ReadListedRecord(c->dataFile_.get(), reference, out, &r.storable);
  if (read != NodelistStatus::kListed) {
    DropDataFile();  // opened anew for the next cursor
    return Result(read, which);  // c closes itself
  }
  *cursor = std::move(c);
  r.reference = reference;
  return r;
}

NodelistResult NodelistSession::OpenAddressCursor(std::string_view nodelistDir, const uint8_t* key,
                                                  uint16_t keyLength, NodeRecord* out,
                                                  std::unique_ptr<NodelistCursor>* cursor) {
  return OpenCursor(NodelistIndex::kAddress, nodelistDir, key, keyLength, out, cursor);
}

NodelistResult NodelistSession::OpenSysopCursor(std::string_view nodelistDir,
                                                std::string_view name, NodeRecord* out,
                                                std::unique_ptr<NodelistCursor>* cursor) {
  const std::string key = MakeSysopKey(name);
  return OpenCursor(NodelistIndex::kSysop, nodelistDir,
                    reinterpret_cast<const uint8_t*>(key.data()),
                    uint16_t(std::min(key.size(), NODE_CURSOR_KEY_SIZE)), out, cursor);
}

NodelistResult NodelistSession::NextNodeRecord(NodelistCursor& cursor, NodeRecord* out) {
  const NodelistIndex which = cursor.which_;
  if (cursor.session_ != this || cursor.handle_ == nullptr) {
    NodelistResult r = EngineStatus();
    r.status = NodelistStatus::kNoEngine;
    r.index = which;
    return r;
  }
  const IndexResult step = engine_.IndexNext(cursor.handle_, &cursor.reference_);
  if (step == INDEX_FAIL) return Damaged(which, step);
  if (step != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
  uint8_t stored[NODE_CURSOR_KEY_SIZE] = {};
  int16_t storedLength = 0;
  const IndexResult got = engine_.IndexGetKey(cursor.handle_, stored, int16_t(sizeof stored));
  if (got == INDEX_FAIL) return Damaged(which, got);
  const IndexResult measured =
      got == INDEX_OK ? engine_.IndexGetKeyLength(cursor.handle_, &storedLength) : got;
  if (measured == INDEX_FAIL) return Damaged(which, measured);
  if (got != INDEX_OK || measured != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
  storedLength = std::clamp<int16_t>(storedLength, 0, int16_t(sizeof stored));
  if (cursor.compare_(cursor.key_, int16_t(cursor.keyLength_), stored, storedLength) != 0)
    return Result(NodelistStatus::kNotListed, which);
  bool storable = true;
  NodelistResult r =
      Result(ReadListedRecord(cursor.dataFile_.get(), cursor.reference_, out, &storable), which);
  if (r.listed())
    r.reference = cursor.reference_;
  else if (data_.file == cursor.dataFile_)
    DropDataFile();  // opened anew for the next cursor
  r.storable = storable;
  return r;
}

void NodelistSession::CloseNodeCursor(std::unique_ptr<NodelistCursor> cursor) { cursor.reset(); }

void NodelistSession::ReleaseCursor(NodelistCursor* cursor) {
  cursor->dataFile_.reset();
  CloseReadOnly(engine_, cursor->handle_);
  cursor->handle_ = nullptr;
  cursor->session_ = nullptr;
  cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
}

}  // namespace vnk
