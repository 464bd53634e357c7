#include "nodelist/node_change.h"

#include <limits>
#include <string_view>
#include <utility>

#include "btree/bulk_build.h"
#include "btree/checker.h"
#include "btree/error_codes.h"
#include "nodelist/packed_text.h"

namespace vnk {

namespace {

using Status = NodelistUpdateStatus;

NodelistUpdateResult Failed(Status status, NodelistIndex index = NodelistIndex::kAddress) {
  NodelistUpdateResult r;
  r.status = status;
  r.index = index;
  return r;
}

NodelistUpdateResult Done() { return Failed(Status::kDone); }

// A failure the engine reported: its code and site go with it.
NodelistUpdateResult EngineFailed(const IndexEngine& engine, Status status, NodelistIndex index) {
  NodelistUpdateResult r = Failed(status, index);
  r.engineCode = engine.IndexErrorCode();
  r.engineSite = engine.IndexErrorSite();
  return r;
}

// The name of a file in its directory.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The two indexes as a change opens them, SYSOP.NDX first: with the orders
// it inserts by.
struct IndexKind {
  NodelistIndex which;
  const char* name;
  IndexCompare order;
  Status openFailed;
  Status writeFailed;
};
constexpr IndexKind kKinds[2] = {
    {NodelistIndex::kSysop, SYSOP_NDX, SysopKeyOrder, Status::kOpenSysopIndex, Status::kSysopWrite},
    {NodelistIndex::kAddress, NODEX_NDX, AddressPointOrder, Status::kOpenAddressIndex,
     Status::kAddressWrite},
};
constexpr int kSysop = 0, kAddress = 1;

// What an index other software wrote needs before the engine edits it.
// The engine finds a (key, reference) pair by binary search, which holds
// only when every run of equal keys ascends by reference, and it inserts by
// the order the change uses; an index that is sound but ordered otherwise
// is rewritten once, whole and atomically, into the engine's own shape with
// the same entries.  An index that is damaged in any other way is left as
// it is and the change refused.
NodelistUpdateResult PutInOrder(FileSystem& fs, const std::string& path, const IndexKind& kind) {
  LockedOpenResult opened = LockedOpenResult::kFailed;
  std::unique_ptr<File> file = fs.OpenLocked(path, OpenMode::kReadWrite, FileLock::kExclusive, &opened);
  if (!file)
    return Failed(opened == LockedOpenResult::kBusy ? Status::kIndexBusy : kind.openFailed, kind.which);
  int64_t size = 0;
  std::string bytes;
  if (!file->Size(&size) || size < 0 || uint64_t(size) > INDEX_SNAPSHOT_MAX)
    return Failed(Status::kIndexRead, kind.which);
  bytes.resize(size_t(size));
  size_t got = 0;
  if (!file->ReadAt(0, bytes.data(), bytes.size(), &got) || got != bytes.size())
    return Failed(Status::kIndexRead, kind.which);
  const auto* image = reinterpret_cast<const uint8_t*>(bytes.data());
  const IndexCheckReport report = IndexCheckImage(image, bytes.size(), kind.order);
  const bool otherOrder = report.brokenCheck == INDEX_CHECK_ORDER_IN_BLOCK ||
                          report.brokenCheck == INDEX_CHECK_ORDER_ACROSS_BLOCKS;
  if (!report.ok() && !otherOrder) {
    NodelistUpdateResult r = Failed(Status::kIndexUnsound, kind.which);
    r.detail = report.message;
    return r;
  }
  if (report.ok() && !report.equalKeysOutOfOrder && !report.emptyIndexBlockZeroOffset &&
      !report.duplicateChildPointer)
    return Done();
  std::vector<uint8_t> rebuilt;
  if (IndexReorderImage(image, bytes.size(), kind.order, &rebuilt) != INDEX_BULK_OK ||
      !IndexCheckImage(rebuilt.data(), rebuilt.size(), kind.order).ok())
    return Failed(Status::kReorderFailed, kind.which);
  // Under our lock still: nobody else changes the file meanwhile.  An
  // index linked from elsewhere is the file the lock is on.
  std::string target;
  if (!fs.ResolveLinks(path, &target) ||
      !fs.ReplaceContents(
          target, std::string_view(reinterpret_cast<const char*>(rebuilt.data()), rebuilt.size())))
    return Failed(Status::kReorderFailed, kind.which);
  (void)file->Close();  // nothing was written through it
  return Done();
}

}  // namespace

DatAppend AppendDatRecord(File& dat, NodeRecord* record) {
  // A zero-filled work buffer, laid out once and written once.
  uint8_t buffer[1024] = {};
  uint16_t length = 0;
  BuildDatRecord(*record, buffer, &length);
  int64_t end = 0;
  if (!dat.Size(&end) || end < 0) return DatAppend::kSeekFailed;
  if (uint64_t(end) + length > uint64_t(std::numeric_limits<int32_t>::max()))
    return DatAppend::kTooLarge;
  if (!dat.WriteAt(uint64_t(end), buffer, length)) {
    // No partial record stays at the end (when the cut fails too, the
    // journal cuts it).
    (void)dat.Truncate(uint64_t(end));
    return DatAppend::kWriteFailed;
  }
  record->datOffset = int32_t(end);
  return DatAppend::kDone;
}

NodelistChange::NodelistChange(FileSystem& fs, PlatformIndexFileAccess& access, IndexEngine& engine,
                               std::string dir, bool forceToDisk)
    : fs_(fs), access_(access), engine_(engine), dir_(std::move(dir)), force_(forceToDisk),
      journal_(std::make_unique<NodelistJournal>(fs, dir_, forceToDisk)) {}

NodelistChange::~NodelistChange() { Abandon(); }

void NodelistChange::Abandon() {
  for (IndexHandle*& h : handles_) {
    // A handle alone on its file is always discarded; nothing is written.
    if (h != nullptr) (void)engine_.IndexDiscard(h);
    h = nullptr;
  }
  access_.SetWriteGuard(nullptr);
  dat_.reset();
}

NodelistUpdateResult NodelistChange::Undo(NodelistUpdateResult result) {
  Abandon();
  journal_.reset();  // closed, so that the recovery can lock and cut it
  if (!begun_) return result;
  const JournalRecovery r = RecoverNodelistJournal(fs_, dir_, force_);
  result.undone = r == JournalRecovery::kRestored || r == JournalRecovery::kNone;
  return result;
}

NodelistUpdateResult NodelistChange::Run(NodeChangeKind kind, NodeRecord* record,
                                         DuplicateSysop duplicate) {
  kind_ = kind;
  NodelistUpdateResult r = MakePlan(*record, duplicate);
  if (!r.done()) return r;
  if (!(r = BeginJournal()).done()) return r;
  // From here on a failure is undone whole, the new copy's offset with it.
  if (!(r = Apply(record)).done() || !(r = Commit()).done()) record->datOffset = plan_.oldOffset;
  return r;
}

// ---- Plan ---------------------------------------------------------------------------

NodelistUpdateResult NodelistChange::MakePlan(const NodeRecord& record, DuplicateSysop duplicate) {
  if (kind_ != NodeChangeKind::kDelete) {
    const NodeFault fault = CheckNodeRecord(record);
    if (fault != NodeFault::kNone) {
      NodelistUpdateResult r = Failed(Status::kInvalid);
      r.fault = fault;
      return r;
    }
  }
  NodelistUpdateResult r = OpenFiles();
  if (!r.done()) return r;
  plan_.addressKey = MakeAddressKey(record.zone, record.net, record.node);
  plan_.sysopKey = MakeSysopKey(record.sysopName);
  plan_.oldOffset = record.datOffset;
  if (kind_ == NodeChangeKind::kAdd) {
    int32_t ref = 0;
    const int16_t found = engine_.IndexFind(handles_[kAddress], plan_.addressKey.data(),
                                            int16_t(ADDRESS_KEY_LENGTH), &ref);
    if (found == INDEX_FAIL)
      return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kAddress);
    if (found == INDEX_FOUND) return Failed(Status::kNodeExists);
  } else if (!(r = ReadOldEntries(record)).done()) {
    return r;
  }
  if (kind_ != NodeChangeKind::kDelete && plan_.keep < 0) return PlanSysopEntry(duplicate);
  return Done();
}

NodelistUpdateResult NodelistChange::OpenFiles() {
  datPath_ = NodelistPath(fs_, dir_, NODEX_DAT);
  for (int i = 0; i < 2; ++i) indexPaths_[i] = NodelistPath(fs_, dir_, kKinds[i].name);

  // NODEX.DAT, other writers kept out.
  LockedOpenResult opened = LockedOpenResult::kFailed;
  FsStatus openStatus;
  dat_ = fs_.OpenLocked(datPath_, OpenMode::kReadWrite, FileLock::kExclusive, &opened, &openStatus);
  if (!dat_) {
    if (opened == LockedOpenResult::kBusy) return Failed(Status::kDatBusy);
    NodelistUpdateResult r = Failed(Status::kOpenDat);
    r.failure = Failure(FileOp::kOpen, datPath_, openStatus);
    return r;
  }

  // The indexes, SYSOP.NDX first, each in the engine's shape.
  for (int i = 0; i < 2; ++i) {
    NodelistUpdateResult r = OpenIndex(i);
    if (!r.done()) return r;
  }
  return Done();
}

// Index i opened for update, in the engine's shape, and what it is found
// to be under the lock.  An index the session knows in the engine's shape
// (it is still the file a change of the session left, as it was left) is
// not looked at whole; every other is checked whole first, and brought
// into the shape where it is not (PutInOrder).
NodelistUpdateResult NodelistChange::OpenIndex(int i) {
  const IndexKind& kind = kKinds[i];
  const std::string& path = indexPaths_[i];
  FileInfo now;
  bool trusted = trusted_[i].known && trusted_[i].path == path && fs_.GetInfo(path, &now) &&
                 SameFileState(now, trusted_[i].file);
  for (;;) {
    if (!trusted) {
      NodelistUpdateResult ordered = PutInOrder(fs_, path, kind);
      if (!ordered.done()) return ordered;
    }
    handles_[i] = engine_.IndexOpen(path.c_str(), kind.order, INDEX_OPEN_UPDATE);
    if (handles_[i] == nullptr) {
      if (engine_.IndexErrorCode() == INDEX_ERROR_OPEN &&
          access_.LastOpenResult() == LockedOpenResult::kBusy)
        return Failed(Status::kIndexBusy, kind.which);
      return EngineFailed(engine_, kind.openFailed, kind.which);
    }
    if (!fs_.GetInfo(path, &found_[i])) return Failed(Status::kIndexRead, kind.which);
    if (!trusted || SameFileState(found_[i], trusted_[i].file)) {
      foundKnown_[i] = true;
      return Done();
    }
    // Changed between the look and the lock: looked at whole after all.
    (void)engine_.IndexDiscard(handles_[i]);  // nothing was written through it
    handles_[i] = nullptr;
    trusted = false;
  }
}

void NodelistChange::TrustShape(NodelistIndex which, const std::string& path, const FileInfo& file) {
  Trusted& t = trusted_[Slot(which)];
  t.known = true;
  t.path = path;
  t.file = file;
}

bool NodelistChange::IndexFound(NodelistIndex which, FileInfo* file) const {
  if (!foundKnown_[Slot(which)]) return false;
  *file = found_[Slot(which)];
  return true;
}

bool NodelistChange::IndexLeft(NodelistIndex which, FileInfo* file) const {
  if (!left_[Slot(which)]) return false;
  *file = leftFile_[Slot(which)];
  return true;
}

bool NodelistChange::EntriesReferring(IndexEngine& engine, IndexHandle* handle, int32_t ref,
                                      std::vector<StoredEntry>* out) {
  int32_t at = 0;
  for (;;) {
    const int16_t step = engine.IndexNext(handle, &at);
    if (step == INDEX_AFTER_LAST) return true;
    if (step != INDEX_OK) return false;
    if (at != ref) continue;
    StoredEntry e;
    if (!ReadStoredKey(engine, handle, at, &e)) return false;
    out->push_back(std::move(e));
  }
}

bool NodelistChange::ReadStoredKey(IndexEngine& engine, IndexHandle* handle, int32_t ref,
                                   StoredEntry* out) {
  int16_t length = 0;
  if (engine.IndexGetKeyLength(handle, &length) != INDEX_OK || length < 0) return false;
  out->ref = ref;
  out->key.resize(size_t(length) + 1);
  if (engine.IndexGetKey(handle, out->key.data(), int16_t(out->key.size())) != INDEX_OK) return false;
  out->key.resize(size_t(length));
  return true;
}

bool NodelistChange::EntriesInRun(IndexEngine& engine, IndexHandle* handle, const uint8_t* key,
                                  int16_t length, IndexCompare run, int32_t ref,
                                  std::vector<StoredEntry>* out) {
  int32_t at = 0;
  int16_t step = engine.IndexFind(handle, key, length, &at);
  for (;;) {
    if (step == INDEX_AFTER_LAST) return true;
    if (step == INDEX_FAIL) return false;
    StoredEntry e;
    if (!ReadStoredKey(engine, handle, at, &e)) return false;
    if (run(key, length, e.key.data(), e.length()) != 0) return true;
    if (at == ref) out->push_back(std::move(e));
    step = engine.IndexNext(handle, &at);
  }
}

// An update or a delete: the entries of the copy it was read from.  In
// NODEX.NDX those under its address (a node's and its points' keys, in the
// forms other software writes too); the address must be among them.  Then
// the stored record, and its entries in SYSOP.NDX (FindOldSysopEntries).
NodelistUpdateResult NodelistChange::ReadOldEntries(const NodeRecord& record) {
  if (!EntriesInRun(engine_, handles_[kAddress], plan_.addressKey.data(),
                    int16_t(ADDRESS_KEY_LENGTH), AddressKeyCompare, plan_.oldOffset,
                    &plan_.oldAddress))
    return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kAddress);
  if (plan_.oldAddress.empty()) return Failed(Status::kNotListed);
  uint8_t stored[DAT_RECORD_READ_MAX];
  size_t size = 0;
  const NodelistStatus read = ReadDatRecordBytes(dat_.get(), plan_.oldOffset, stored, &size);
  NodeRecord was;
  const bool decoded = read == NodelistStatus::kListed && DecodeDatRecord(stored, size, &was);
  if (kind_ == NodeChangeKind::kUpdate && !decoded)
    return Failed(read == NodelistStatus::kDataSeekFailed ? Status::kDatReadSeek : Status::kDatRead);
  const std::string name = decoded ? DatRecordSysopText(stored, size) : std::string();
  FindOldSysopEntries(decoded ? &name : nullptr);
  if (plan_.sysopFailed) return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kSysop);
  if (kind_ == NodeChangeKind::kUpdate) return CheckStoredRecord(record, was, stored, size);
  return Done();
}

// The SYSOP.NDX entries of the old copy, whose stored sysop name is
// `storedName` (null when the record could not be read): by its key as
// this program forms it; where that misses (a key formed from the name as
// the list spells it, with characters the record cannot hold), among the
// keys that begin with the key's first word; and where that misses too,
// every entry that refers to the copy, found by walking the whole index
// (a key other software formed otherwise, or a record without an entry).
void NodelistChange::FindOldSysopEntries(const std::string* storedName) {
  IndexHandle* h = handles_[kSysop];
  std::vector<StoredEntry>& out = plan_.oldSysop;
  if (storedName != nullptr && !storedName->empty()) {
    const std::string key = MakeSysopKey(*storedName);
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    int32_t ref = plan_.oldOffset;
    const int16_t found = engine_.IndexFindExact(h, k, int16_t(key.size()), &ref);
    if (found == INDEX_FAIL) {
      plan_.sysopFailed = true;
      return;
    }
    if (found == INDEX_FOUND) {
      StoredEntry e;
      if (!ReadStoredKey(engine_, h, ref, &e)) {
        plan_.sysopFailed = true;
        return;
      }
      out.push_back(std::move(e));
      return;
    }
    size_t word = 0;
    while (word < key.size() && PackedChar(key[word]) != ' ') ++word;
    if (word > 0 && !EntriesInRun(engine_, h, k, int16_t(word), SysopKeyCompare, plan_.oldOffset, &out)) {
      plan_.sysopFailed = true;
      return;
    }
    if (!out.empty()) return;
  }
  // A handle of its own stands before the first entry.
  IndexHandle* walk = engine_.IndexOpenLike(h);
  if (walk == nullptr) {
    plan_.sysopFailed = true;
    return;
  }
  if (!EntriesReferring(engine_, walk, plan_.oldOffset, &out)) plan_.sysopFailed = true;
  // Nothing was written yet: the close has nothing to write.
  (void)engine_.IndexClose(walk);
}

// An update: the stored record (`was`, laid out in `stored`) must be one
// this program writes back as it was read, else what the editor showed is
// not what is there.  An old sysop entry under the new name (if any) is
// kept; a name left as it was keeps its entry as it is, in the nodelist's
// own spelling (with the symbols the record cannot hold, 'Bondugin,
// Alexander V.'), so that it is still found as it is spelled.
NodelistUpdateResult NodelistChange::CheckStoredRecord(const NodeRecord& record, const NodeRecord& was,
                                                       const uint8_t* stored, size_t size) {
  if (was.zone != record.zone || was.net != record.net || was.node != record.node)
    return Failed(Status::kNotListed);
  if (!DatRecordStorable(stored, size)) return Failed(Status::kForeignRecord);
  if (EqualsNoCase(ReadBackText(was.sysopName), ReadBackText(record.sysopName))) {
    const std::string name = DatRecordSysopText(stored, size);
    for (size_t i = 0; i < plan_.oldSysop.size() && plan_.keep < 0; ++i) {
      const StoredEntry& e = plan_.oldSysop[i];
      if (!SysopKeyNames(e.key.data(), e.length(), name)) continue;
      plan_.keep = int(i);
      plan_.keepStoredKey = true;
    }
  }
  const auto* key = reinterpret_cast<const uint8_t*>(plan_.sysopKey.data());
  const int16_t length = int16_t(plan_.sysopKey.size());
  for (size_t i = 0; i < plan_.oldSysop.size() && plan_.keep < 0; ++i)
    if (SysopKeyOrder(key, length, plan_.oldSysop[i].key.data(), plan_.oldSysop[i].length()) == 0)
      plan_.keep = int(i);
  return Done();
}

// An add or an update whose name has no entry of this record yet: whether
// another record's entry holds the name, and what the operator said to it.
NodelistUpdateResult NodelistChange::PlanSysopEntry(DuplicateSysop duplicate) {
  int32_t ref = 0;
  const int16_t found =
      engine_.IndexFind(handles_[kSysop], reinterpret_cast<const uint8_t*>(plan_.sysopKey.data()),
                        int16_t(plan_.sysopKey.size()), &ref);
  if (found == INDEX_FAIL) return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kSysop);
  // Another record's entry under the name (this record's were taken into
  // account by the plan).
  const bool taken = found == INDEX_FOUND;
  if (taken && duplicate == DuplicateSysop::kAsk) return Failed(Status::kAskDuplicate);
  plan_.insertSysop = !taken || duplicate == DuplicateSysop::kAdd;
  return Done();
}

// ---- Journal ---------------------------------------------------------------------------

NodelistUpdateResult NodelistChange::BeginJournal() {
  JournalFileState files[NODELIST_FILE_COUNT];
  const std::string* paths[NODELIST_FILE_COUNT] = {&datPath_, &indexPaths_[kAddress],
                                                   &indexPaths_[kSysop]};
  for (int i = 0; i < NODELIST_FILE_COUNT; ++i) {
    FileInfo info;
    if (!fs_.GetInfo(*paths[i], &info)) return Failed(Status::kJournal);
    files[i].name = BaseName(*paths[i]);
    files[i].device = info.device;
    files[i].inode = info.inode;
    files[i].length = info.size;
    files[i].limit = info.size;
  }
  files[NODELIST_DAT_FILE].limit += DAT_RECORD_MAX_SIZE;
  if (!journal_->Begin(files)) return Failed(Status::kJournal);
  begun_ = true;
  access_.SetWriteGuard(journal_.get());
  return Done();
}

// ---- Apply --------------------------------------------------------------------------------

NodelistUpdateResult NodelistChange::Apply(NodeRecord* record) {
  if (kind_ != NodeChangeKind::kDelete) {
    switch (AppendDatRecord(*dat_, record)) {
      case DatAppend::kDone: break;
      case DatAppend::kSeekFailed: return Undo(Failed(Status::kDatSeek));
      case DatAppend::kTooLarge: return Undo(Failed(Status::kDatTooLarge));
      case DatAppend::kWriteFailed: return Undo(Failed(Status::kDatWrite));
    }
  }
  const int32_t newOffset = record->datOffset;
  IndexHandle* sysop = handles_[kSysop];
  IndexHandle* address = handles_[kAddress];
  const auto* sysopKey = reinterpret_cast<const uint8_t*>(plan_.sysopKey.data());
  const int16_t sysopKeyLength = int16_t(plan_.sysopKey.size());
  auto undo = [&](Status status, NodelistIndex index) {
    return Undo(EngineFailed(engine_, status, index));
  };

  switch (kind_) {
    case NodeChangeKind::kAdd:
      if (plan_.insertSysop &&
          engine_.IndexInsert(sysop, sysopKey, sysopKeyLength, newOffset, 1) != INDEX_OK)
        return undo(Status::kSysopInsert, NodelistIndex::kSysop);
      if (engine_.IndexInsert(address, plan_.addressKey.data(), int16_t(ADDRESS_KEY_LENGTH),
                              newOffset, 0) != INDEX_OK)
        return undo(Status::kAddressInsert, NodelistIndex::kAddress);
      break;
    case NodeChangeKind::kUpdate:
      for (size_t i = 0; i < plan_.oldSysop.size(); ++i) {
        const StoredEntry& e = plan_.oldSysop[i];
        const bool own = plan_.keepStoredKey;
        const int16_t done =
            int(i) == plan_.keep
                ? engine_.IndexReplace(sysop, e.key.data(), e.length(), e.ref,
                                       own ? e.key.data() : sysopKey,
                                       own ? e.length() : sysopKeyLength, newOffset, 1)
                : engine_.IndexDelete(sysop, e.key.data(), e.length(), e.ref);
        if (done != INDEX_OK) return undo(Status::kSysopWrite, NodelistIndex::kSysop);
      }
      if (plan_.insertSysop &&
          engine_.IndexInsert(sysop, sysopKey, sysopKeyLength, newOffset, 1) != INDEX_OK)
        return undo(Status::kSysopWrite, NodelistIndex::kSysop);
      // The key stays as it is stored (with a point behind the node where
      // other software wrote one).
      for (const StoredEntry& e : plan_.oldAddress)
        if (engine_.IndexReplace(address, e.key.data(), e.length(), e.ref, e.key.data(),
                                 e.length(), newOffset, 1) != INDEX_OK)
          return undo(Status::kAddressWrite, NodelistIndex::kAddress);
      break;
    case NodeChangeKind::kDelete:
      for (const StoredEntry& e : plan_.oldSysop)
        if (engine_.IndexDelete(sysop, e.key.data(), e.length(), e.ref) != INDEX_OK)
          return undo(Status::kSysopDelete, NodelistIndex::kSysop);
      for (const StoredEntry& e : plan_.oldAddress)
        if (engine_.IndexDelete(address, e.key.data(), e.length(), e.ref) != INDEX_OK)
          return undo(Status::kAddressDelete, NodelistIndex::kAddress);
      break;
  }
  return Done();
}

// ---- Commit ---------------------------------------------------------------------------------

NodelistUpdateResult NodelistChange::Commit() {
  // The index was sound in the engine's shape before (it was checked whole
  // or left so by a change): what this change did to it is what is left to
  // check.
  for (int i = 0; i < 2; ++i) {
    const IndexCheckReport report = engine_.IndexCheckChanges(handles_[i]);
    if (!report.ok()) {
      NodelistUpdateResult r = Undo(EngineFailed(engine_, Status::kIndexUnsound, kKinds[i].which));
      r.detail = report.message;
      return r;
    }
  }
  // What the flushes are to write is saved in the journal at once, forced
  // to the disk once before the first write, rather than block by block.
  for (int i = 0; i < 2; ++i) {
    std::vector<uint32_t> blocks;
    int16_t blockSize = 0;
    if (!engine_.IndexChangedBlocks(handles_[i], &blocks, &blockSize)) continue;
    std::vector<IndexWriteGuard::Range> ranges{{0, uint64_t(blockSize)}};  // the control block
    for (uint32_t n : blocks)
      if (n != 0) ranges.push_back({uint64_t(n) * uint64_t(blockSize), uint64_t(blockSize)});
    if (!access_.AnnounceWrites(indexPaths_[i], ranges))
      return Undo(EngineFailed(engine_, kKinds[i].writeFailed, kKinds[i].which));
  }
  for (int i = 0; i < 2; ++i)
    if (engine_.IndexFlush(handles_[i]) != INDEX_OK)
      return Undo(EngineFailed(engine_, kKinds[i].writeFailed, kKinds[i].which));
  // (A delete appended nothing to NODEX.DAT.)
  if (force_ && kind_ != NodeChangeKind::kDelete && !dat_->Flush())
    return Undo(EngineFailed(engine_, Status::kDatWrite, NodelistIndex::kAddress));
  if (!journal_->ForceIndexes())
    return Undo(EngineFailed(engine_, Status::kSysopWrite, NodelistIndex::kSysop));
  // Everything is on the disk: the journal goes while the three files are
  // still locked, so that nobody takes it for that of a change cut short
  // and undoes this one.
  if (!journal_->Commit())
    return Undo(EngineFailed(engine_, Status::kJournal, NodelistIndex::kAddress));
  access_.SetWriteGuard(nullptr);
  // How the change leaves the indexes, still under its locks.
  for (int i = 0; i < 2; ++i) left_[i] = fs_.GetInfo(indexPaths_[i], &leftFile_[i]).ok();
  for (IndexHandle*& h : handles_) {
    // Flushed already: the close has nothing left to write.
    if (engine_.IndexClose(h) != INDEX_OK) (void)engine_.IndexDiscard(h);
    h = nullptr;
  }
  (void)dat_->Close();  // forced to the disk already
  dat_.reset();
  return Done();
}

}  // namespace vnk
