#include "nodelist/session.h"

#include <algorithm>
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
NodelistResult Damaged(NodelistIndex which) {
  NodelistResult r = Result(NodelistStatus::kDamaged, which);
  r.engineCode = IndexErrorCode;
  r.engineSite = IndexErrorSite;
  return r;
}

// An entry led to a record its key does not name: the index is damaged
// (its structure may be sound).
NodelistResult Mismatch(NodelistIndex which) {
  NodelistResult r = Result(NodelistStatus::kDamaged, which);
  r.recordMismatch = true;
  return r;
}

// The key of the entry under `handle`, whole: kListed, kNotListed off an
// entry, or the engine's failure.
NodelistResult StoredKey(IndexHandle* handle, NodelistIndex which, std::vector<uint8_t>* key) {
  int16_t length = 0;
  const int16_t measured = IndexGetKeyLength(handle, &length);
  if (measured == INDEX_FAIL) return Damaged(which);
  if (measured != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
  key->assign(size_t(std::max<int16_t>(length, 0)) + 1, 0);
  const int16_t got = IndexGetKey(handle, key->data(), int16_t(key->size()));
  if (got == INDEX_FAIL) return Damaged(which);
  if (got != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
  key->pop_back();
  return Result(NodelistStatus::kListed, which);
}

// The record at `offset`, checked against `key`, the key of the entry that
// led to it: kListed with the record in *out and `storable` saying whether
// it is one this program writes back as it was read; a record the key does
// not name is the damaged index's problem, never an answer.
NodelistResult ReadListedRecord(File* file, int32_t offset, NodelistIndex which,
                                const std::vector<uint8_t>& key, NodeRecord* out) {
  uint8_t bytes[DAT_RECORD_READ_MAX];
  size_t size = 0;
  const NodelistStatus read = ReadDatRecordBytes(file, offset, bytes, &size);
  if (read != NodelistStatus::kListed) return Result(read, which);
  const int16_t keyLength = int16_t(key.size());
  const bool named = which == NodelistIndex::kSysop
                         ? RecordMatchesSysopKey(key.data(), keyLength, bytes, size)
                         : RecordMatchesAddressKey(key.data(), keyLength, bytes, size);
  if (!named) return Mismatch(which);
  (void)DecodeDatRecord(bytes, size, out);  // the fixed part is whole
  out->datOffset = offset;
  NodelistResult r = Result(NodelistStatus::kListed, which);
  r.reference = offset;
  r.storable = DatRecordStorable(bytes, size);
  return r;
}

// Read-only handles write nothing when they are closed, so a close has
// nothing to lose; its result is of no use.
void CloseReadOnly(IndexHandle* handle) {
  if (handle != nullptr) (void)IndexClose(handle);
}

}  // namespace

NodelistCursor::~NodelistCursor() {
  if (session_ != nullptr) session_->ReleaseCursor(this);
}

NodelistSession::NodelistSession(FileSystem& fs, NodelistSessionOptions options)
    : fs_(fs), options_(options), access_(fs) {}

bool NodelistSession::StartEngine() {
  if (engineReady_) return true;
  if (IndexInit(options_.bufferCount, 0) == INDEX_OK) {
    engineReady_ = true;
    previousAccess_ = SetIndexFileAccess(&access_);
    return true;
  }
  initCode_ = IndexErrorCode;
  initSite_ = IndexErrorSite;
  return false;
}

NodelistSession::~NodelistSession() {
  for (NodelistCursor* c : cursors_) {
    CloseReadOnly(c->handle_);
    c->handle_ = nullptr;
    c->session_ = nullptr;
    c->dataFile_.reset();
  }
  cursors_.clear();
  for (Resident& r : resident_) CloseReadOnly(r.handle);
  if (engineReady_) {
    // Every handle is closed and nothing was written: there is nothing a
    // failure here could lose, and nobody to report it to.
    (void)IndexTerminate();
    (void)SetIndexFileAccess(previousAccess_);
  }
}

NodelistResult NodelistSession::EngineStatus() {
  if (StartEngine()) return Result(NodelistStatus::kListed, NodelistIndex::kAddress);
  NodelistResult r = Result(NodelistStatus::kNoEngine, NodelistIndex::kAddress);
  r.engineCode = initCode_;
  r.engineSite = initSite_;
  return r;
}

NodelistResult NodelistSession::OpenFailure(NodelistIndex which) const {
  switch (IndexErrorCode) {
    case INDEX_ERROR_OPEN:
      return Result(access_.LastOpenResult() == LockedOpenResult::kBusy ? NodelistStatus::kIndexBusy
                                                                        : NodelistStatus::kNoIndex,
                    which);
    case INDEX_ERROR_BLOCK_SIZE:  // blocks larger than this engine's
      return Result(NodelistStatus::kNoIndex, which);
    case INDEX_ERROR_NO_POOL: {
      NodelistResult r = Damaged(which);
      r.status = NodelistStatus::kNoEngine;
      return r;
    }
    default:  // the file opened, but it is no sound index
      return Damaged(which);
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
    CloseReadOnly(r.handle);
    r = Resident{};
  }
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
    CloseReadOnly(r.handle);
    r.handle = nullptr;
  }
  const uint64_t readBefore = access_.SnapshotsRead();
  IndexHandle* handle = IndexOpen(path.c_str(), kind.compare, INDEX_OPEN_READ_ONLY);
  if (handle == nullptr) return OpenFailure(which);
  r.handle = handle;
  r.dir.assign(nodelistDir);
  r.path = path;
  // An open that found the file open already (a cursor's) read nothing:
  // what it serves is not described, and it is looked at again next time.
  r.described = access_.SnapshotsRead() != readBefore && access_.LastSnapshot().described;
  if (r.described) r.snapshot = access_.LastSnapshot();
  r.checkedAt = now;
  r.recheckAt = now + trustFor;
  FitPool();
  return ready;
}

void NodelistSession::FitPool() {
  const int blockSize = IndexBlockSize();
  if (blockSize <= 0) return;
  int wanted = 0;
  for (const Resident& r : resident_)
    if (r.handle != nullptr && r.described)
      wanted += int((r.snapshot.file.size + uint64_t(blockSize) - 1) / uint64_t(blockSize));
  wanted = std::min(wanted, int(options_.maxBufferCount));
  const int have = IndexBufferCount();
  // A pool that cannot grow (no memory) still serves, only slower.
  if (wanted > have) (void)IndexAddBuffers(int16_t(wanted - have));
}

NodelistResult NodelistSession::FindNodeAddress(std::string_view nodelistDir,
                                                const NetAddress& address) {
  NodelistResult r = Prepare(NodelistIndex::kAddress, nodelistDir);
  if (!r.listed()) return r;
  const AddressKey key = MakeAddressKey(address.zone, address.net, address.node);
  int32_t reference = 0;
  const int16_t found =
      IndexFind(resident_[0].handle, key.data(), int16_t(ADDRESS_KEY_LENGTH), &reference);
  if (found == INDEX_FAIL) return Damaged(NodelistIndex::kAddress);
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
  // A handle of its own for the cursor's position; it shares the file the
  // session has read.
  IndexHandle* handle =
      IndexOpen(resident_[which == NodelistIndex::kSysop ? 1 : 0].path.c_str(), kind.compare,
                INDEX_OPEN_READ_ONLY);
  if (handle == nullptr) return OpenFailure(which);
  int32_t reference = 0;
  const int16_t found = IndexFind(handle, key, int16_t(keyLength), &reference);
  if (found != INDEX_FOUND) {
    const NodelistResult failed =
        found == INDEX_FAIL ? Damaged(which) : Result(NodelistStatus::kNotListed, which);
    CloseReadOnly(handle);
    return failed;
  }
  std::unique_ptr<File> dat =
      fs_.Open(NodelistPath(fs_, nodelistDir, NODEX_DAT), OpenMode::kRead, Sharing::kDenyNone);
  if (!dat) {
    CloseReadOnly(handle);
    return Result(NodelistStatus::kNoDataFile, which);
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
  std::vector<uint8_t> stored;
  NodelistResult first = StoredKey(handle, which, &stored);
  if (first.listed()) first = ReadListedRecord(c->dataFile_.get(), reference, which, stored, out);
  if (!first.listed()) return first.status == NodelistStatus::kNotListed ? Damaged(which) : first;
  *cursor = std::move(c);  // (else it closes itself)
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
  const int16_t step = IndexNext(cursor.handle_, &cursor.reference_);
  if (step == INDEX_FAIL) return Damaged(which);
  if (step != INDEX_OK) return Result(NodelistStatus::kNotListed, which);
  std::vector<uint8_t> stored;
  const NodelistResult key = StoredKey(cursor.handle_, which, &stored);
  if (!key.listed()) return key;
  // The stored key ends at its length, as if a zero byte followed.
  stored.push_back(0);
  const bool matches = cursor.compare_(cursor.key_, int16_t(cursor.keyLength_), stored.data(),
                                       int16_t(stored.size() - 1)) == 0;
  stored.pop_back();
  if (!matches) return Result(NodelistStatus::kNotListed, which);
  return ReadListedRecord(cursor.dataFile_.get(), cursor.reference_, which, stored, out);
}

void NodelistSession::CloseNodeCursor(std::unique_ptr<NodelistCursor> cursor) { cursor.reset(); }

void NodelistSession::ReleaseCursor(NodelistCursor* cursor) {
  cursor->dataFile_.reset();
  CloseReadOnly(cursor->handle_);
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
  // first; the indexes read so far go (the next lookup reads what this
  // change leaves).
  DropResident();
  const NodelistResult recovered = RecoverUnfinished(dir);
  switch (recovered.status) {
    case NodelistStatus::kListed: break;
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
  NodelistChange change(fs_, access_, dir, options_.forceToDisk);
  return change.Run(kind, record, duplicate);
}

}  // namespace vnk
