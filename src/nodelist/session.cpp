#include "nodelist/session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "btree/error_codes.h"
#include "nodelist/install.h"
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

// An entry led to a record its key does not name: the index is damaged
// (its structure may be sound).
NodelistResult Mismatch(NodelistIndex which) {
  NodelistResult r = Result(NodelistStatus::kDamaged, which);
  r.recordMismatch = true;
  return r;
}

// The key of the entry under a cursor, whole, with a zero byte behind it
// (the orders read a stored key as if one followed).  A key of the lengths
// the nodelist's indexes hold is read into the object itself.
class StoredKey {
 public:
  StoredKey() = default;
  StoredKey(const StoredKey&) = delete;
  StoredKey& operator=(const StoredKey&) = delete;

  // kListed, kNotListed off an entry, or the engine's failure.
  NodelistResult Read(IndexEngine& engine, IndexHandle* handle, NodelistIndex which) {
    const IndexResult measured = engine.IndexGetKeyLength(handle, &length_);
    if (measured == INDEX_FAIL) return Damaged(which, measured);
    if (measured != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
    length_ = std::max<int16_t>(length_, 0);
    bytes_ = inline_;
    if (size_t(length_) >= sizeof inline_) {
      long_.assign(size_t(length_) + 1, 0);
      bytes_ = long_.data();
    }
    // A buffer longer than the key: the engine puts the zero byte behind it.
    const IndexResult got = engine.IndexGetKey(handle, bytes_, int16_t(length_ + 1));
    if (got == INDEX_FAIL) return Damaged(which, got);
    if (got != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
    return Result(NodelistStatus::kListed, which);
  }
  const uint8_t* data() const { return bytes_; }
  int16_t length() const { return length_; }

 private:
  uint8_t inline_[NODE_CURSOR_KEY_SIZE + 4] = {};
  std::vector<uint8_t> long_;
  uint8_t* bytes_ = inline_;
  int16_t length_ = 0;
};

// The record at `offset`, checked against `key`, the key of the entry that
// led to it: kListed with the record in *out and `storable` saying whether
// it is one this program writes back as it was read; a record the key does
// not name is the damaged index's problem, never an answer.
NodelistResult ReadListedRecord(File* file, int32_t offset, NodelistIndex which,
                                const StoredKey& key, NodeRecord* out) {
  uint8_t bytes[DAT_RECORD_READ_MAX];
  size_t size = 0;
  const NodelistStatus read = ReadDatRecordBytes(file, offset, bytes, &size);
  if (read != NodelistStatus::kListed) return Result(read, which);
  const bool named = which == NodelistIndex::kSysop
                         ? RecordMatchesSysopKey(key.data(), key.length(), bytes, size)
                         : RecordMatchesAddressKey(key.data(), key.length(), bytes, size);
  if (!named) return Mismatch(which);
  (void)DecodeDatRecord(bytes, size, out);  // the fixed part is whole
  out->datOffset = offset;
  NodelistResult r = Result(NodelistStatus::kListed, which);
  r.reference = offset;
  r.storable = DatRecordStorable(bytes, size);
  return r;
}

// Whether NODEX.DAT could not be read (a record read whole that its key
// does not name is the index's fault, not the file's).
bool DataReadFailed(const NodelistResult& r) { return !r.listed() && !r.recordMismatch; }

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

NodelistResult NodelistSession::RecoverUnfinished(std::string_view nodelistDir) {
  const std::string dir(nodelistDir);
  if (NodelistInstallPending(fs_, dir)) {
    // The files may be changing places: nothing read of them is kept.
    DropResident();
    const InstallResult installed = RecoverNodelistInstall(fs_, dir);
    switch (installed.status) {
      case InstallStatus::kDone: break;
      case InstallStatus::kBusy: return Result(NodelistStatus::kIndexBusy, NodelistIndex::kAddress);
      case InstallStatus::kForeign: {
        NodelistResult r = Result(NodelistStatus::kForeignFile, NodelistIndex::kAddress);
        r.file = NODELIST_INSTALL_RECORD;
        return r;
      }
      default: return Result(NodelistStatus::kInstallUnfinished, NodelistIndex::kAddress);
    }
  }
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
    case JournalRecovery::kForeign: {
      NodelistResult r = Result(NodelistStatus::kForeignFile, NodelistIndex::kAddress);
      r.file = NODELIST_JOURNAL;
      return r;
    }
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
  // An install or a change that did not finish is finished or undone
  // before anything is read (not while a cursor reads the files: it would
  // change them under the cursor).
  if (cursors_.empty()) {
    NodelistResult recovered = RecoverUnfinished(nodelistDir);
    if (!recovered.listed()) {
      recovered.index = which;
      return recovered;
    }
  }
  const IndexKind& kind = KindOf(which);
  const std::string path = NodelistPath(fs_, nodelistDir, kind.name);
  if (r.handle != nullptr) {
    if (StillCurrent(r, nodelistDir, path)) {
      r.checkedAt = now;
      r.recheckAt = now + std::time_t((options_.recheckAfter.count() + 999) / 1000);
      return ready;
    }
    CloseReadOnly(engine_, r.handle);
    r.handle = nullptr;
  }
  return OpenResident(which, nodelistDir, path, now);
}

NodelistResult NodelistSession::OpenResident(NodelistIndex which, std::string_view nodelistDir,
                                             const std::string& path, std::time_t now) {
  Resident& r = resident_[which == NodelistIndex::kSysop ? 1 : 0];
  const std::time_t trustFor =
      std::time_t((options_.recheckAfter.count() + 999) / 1000);  // whole seconds, rounded up
  const uint64_t readBefore = access_.SnapshotsRead();
  const IndexOpenResult opened =
      engine_.IndexOpen(path.c_str(), KindOf(which).compare, INDEX_OPEN_READ_ONLY);
  if (opened.handle == nullptr) return OpenFailure(which, opened);
  r.handle = opened.handle;
  r.dir.assign(nodelistDir);
  r.path = path;
  // An open that found the file open already (a cursor's) read nothing:
  // what it serves is not described, and it is looked at again next time.
  r.described = access_.SnapshotsRead() != readBefore && access_.LastSnapshot().described;
  if (r.described) r.snapshot = access_.LastSnapshot();
  r.checkedAt = now;
  r.recheckAt = now + trustFor;
  return Result(NodelistStatus::kListed, which);
}

void NodelistSession::TakeInChange(const NodelistChange& change, std::string_view nodelistDir,
                                   const std::vector<IndexFileWrite>& writes) {
  const int64_t at = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  for (NodelistIndex which : {NodelistIndex::kAddress, NodelistIndex::kSysop}) {
    Shaped& shaped = shaped_[which == NodelistIndex::kSysop ? 1 : 0];
    const std::string& path = change.IndexPath(which);
    FileInfo found, left;
    if (!change.IndexFound(which, &found) || !change.IndexLeft(which, &left)) continue;
    shaped = Shaped{true, std::string(nodelistDir), path, left};
    // What the session had read, when it is what the change found.
    std::vector<uint8_t> bytes;
    IndexSnapshot snapshot;
    if (!access_.TakeRetained(path, &bytes, &snapshot) || !snapshot.described ||
        !SameFileState(snapshot.file, found) || left.size < bytes.size())
      continue;
    bytes.resize(size_t(left.size));
    bool whole = true;
    for (const IndexFileWrite& w : writes) {
      if (w.path != path) continue;
      whole = w.offset + w.bytes.size() <= bytes.size();
      if (!whole) break;
      std::memcpy(bytes.data() + w.offset, w.bytes.data(), w.bytes.size());
    }
    if (!whole) continue;
    snapshot.file = left;
    snapshot.readAtNanoseconds = at;
    access_.OfferSnapshot(path, std::move(bytes), snapshot);
  }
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
  StoredKey stored;
  NodelistResult first = stored.Read(engine_, handle, which);
  if (!first.listed())  // the entry just found is no entry: the index is damaged
    return first.status == NodelistStatus::kNotListed ? Damaged(which, 0, 0) : first;
  first = ReadListedRecord(c->dataFile_.get(), reference, which, stored, out);
  if (!first.listed()) {
    if (DataReadFailed(first)) DropDataFile();  // opened anew for the next cursor
    return first;  // c closes itself
  }
  *cursor = std::move(c);
  return first;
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
  StoredKey stored;
  const NodelistResult key = stored.Read(engine_, cursor.handle_, which);
  if (!key.listed()) return key;
  if (cursor.compare_(cursor.key_, int16_t(cursor.keyLength_), stored.data(), stored.length()) != 0)
    return Result(NodelistStatus::kNotListed, which);
  const NodelistResult r =
      ReadListedRecord(cursor.dataFile_.get(), cursor.reference_, which, stored, out);
  if (DataReadFailed(r) && data_.file == cursor.dataFile_)
    DropDataFile();  // opened anew for the next cursor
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

// ---- Changes ----------------------------------------------------------------------

NodelistUpdateResult NodelistSession::AddNodeRecord(std::string_view nodelistDir,
                                                    NodeRecord* record, DuplicateSysop duplicate) {
  return Change(NodeChangeKind::kAdd, nodelistDir, record, duplicate);
}

NodelistUpdateResult NodelistSession::UpdateNodeRecord(std::string_view nodelistDir,
                                                       NodeRecord* record,
                                                       DuplicateSysop duplicate) {
  return Change(NodeChangeKind::kUpdate, nodelistDir, record, duplicate);
}

NodelistUpdateResult NodelistSession::DeleteNodeRecord(std::string_view nodelistDir,
                                                       const NodeRecord& record) {
  NodeRecord copy = record;
  return Change(NodeChangeKind::kDelete, nodelistDir, &copy, DuplicateSysop::kSkip);
}

NodelistUpdateResult NodelistSession::Change(NodeChangeKind kind, std::string_view nodelistDir,
                                             NodeRecord* record, DuplicateSysop duplicate) {
  NodelistUpdateResult r;
  if (!StartEngine()) {
    r.status = NodelistUpdateStatus::kNoEngine;
    r.engineCode = initCode_;
    r.engineSite = initSite_;
    return r;
  }
  if (!cursors_.empty()) {
    r.status = NodelistUpdateStatus::kCursorsOpen;
    return r;
  }
  const std::string dir(nodelistDir);
  // What an install or a change that did not finish left is dealt with
  // first.  The indexes read so far go, but what was read of them is kept
  // aside: brought up to date with what the change writes, it serves the
  // lookups after it.
  access_.RetainClosedSnapshots(true);
  DropResident();
  access_.RetainClosedSnapshots(false);
  const NodelistResult recovered = RecoverUnfinished(dir);
  if (!recovered.listed()) {
    access_.DropRetained();
    switch (recovered.status) {
      case NodelistStatus::kIndexBusy: r.status = NodelistUpdateStatus::kIndexBusy; return r;
      case NodelistStatus::kForeignFile:
        r.status = NodelistUpdateStatus::kForeignFile;
        r.detail = recovered.file;
        return r;
      case NodelistStatus::kInstallUnfinished:
        r.status = NodelistUpdateStatus::kInstallUnfinished;
        return r;
      default: r.status = NodelistUpdateStatus::kRecovery; return r;
    }
  }
  NodelistChange change(fs_, access_, engine_, dir, options_.forceToDisk);
  for (NodelistIndex which : {NodelistIndex::kAddress, NodelistIndex::kSysop}) {
    const Shaped& shaped = shaped_[which == NodelistIndex::kSysop ? 1 : 0];
    if (shaped.known && shaped.dir == dir) change.TrustShape(which, shaped.path, shaped.file);
  }
  access_.RecordWrites(true);
  r = change.Run(kind, record, duplicate);
  const std::vector<IndexFileWrite> writes = access_.TakeWrites();
  access_.RecordWrites(false);
  if (r.done()) {
    TakeInChange(change, dir, writes);
  } else {
    // A change that wrote nothing leaves each index as it found it, in the
    // engine's shape, and what the session had read of it still serves;
    // one that was undone leaves nothing known.
    for (NodelistIndex which : {NodelistIndex::kAddress, NodelistIndex::kSysop}) {
      Shaped& shaped = shaped_[which == NodelistIndex::kSysop ? 1 : 0];
      const std::string& path = change.IndexPath(which);
      FileInfo found;
      shaped = Shaped{};
      if (change.Wrote() || !change.IndexFound(which, &found)) continue;
      shaped = Shaped{true, dir, path, found};
      std::vector<uint8_t> bytes;
      IndexSnapshot snapshot;
      if (access_.TakeRetained(path, &bytes, &snapshot) && snapshot.described &&
          SameFileState(snapshot.file, found))
        access_.OfferSnapshot(path, std::move(bytes), snapshot);
    }
  }
  access_.DropRetained();
  return r;
}

}  // namespace vnk
