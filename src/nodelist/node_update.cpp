#include "nodelist/node_update.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/bulk_build.h"
#include "btree/checker.h"
#include "btree/error_codes.h"
#include "core/config_record.h"
#include "nodelist/journal.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_problem.h"
#include "nodelist/session.h"
#include "platform/file_system.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

using Status = NodelistUpdateStatus;

NodelistUpdateResult Failed(Status status, NodelistIndex index = NodelistIndex::kAddress) {
  NodelistUpdateResult r;
  r.status = status;
  r.index = index;
  return r;
}

// A failure the engine reported: its code and site go with it.
NodelistUpdateResult EngineFailed(const IndexEngine& engine, Status status, NodelistIndex index) {
  NodelistUpdateResult r = Failed(status, index);
  r.engineCode = engine.IndexErrorCode();
  r.engineSite = engine.IndexErrorSite();
  return r;
}

std::string IndexName(NodelistIndex index) {
  return index == NodelistIndex::kSysop ? SYSOP_NDX : NODEX_NDX;
}

std::string StringText(int id) {
  const char* text = LoadStringResource(id);
  return text != nullptr ? text : "";
}

// The name of a file in its directory.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One entry of an index as it is stored.
struct StoredEntry {
  std::vector<uint8_t> key;
  int32_t ref = 0;
  int16_t length() const { return int16_t(key.size()); }
};

// Every entry of the index whose reference is `ref`, in index order.  The
// handle must stand before its first entry (freshly opened).  False when
// the engine failed.
bool EntriesReferring(IndexEngine& engine, IndexHandle* handle, int32_t ref,
                      std::vector<StoredEntry>* out) {
  int32_t at = 0;
  for (;;) {
    const int16_t step = engine.IndexNext(handle, &at);
    if (step == INDEX_AFTER_LAST) return true;
    if (step != INDEX_OK) return false;
    if (at != ref) continue;
    int16_t length = 0;
    if (engine.IndexGetKeyLength(handle, &length) != INDEX_OK || length < 0) return false;
    StoredEntry e;
    e.ref = at;
    e.key.resize(size_t(length) + 1);
    if (engine.IndexGetKey(handle, e.key.data(), int16_t(e.key.size())) != INDEX_OK) return false;
    e.key.resize(size_t(length));
    out->push_back(std::move(e));
  }
}

// The two indexes as a change opens them: with the orders it inserts by.
struct IndexKind {
  NodelistIndex which;
  const char* name;
  IndexCompare order;
  Status openFailed;
};
constexpr IndexKind kSysopKind{NodelistIndex::kSysop, SYSOP_NDX, SysopKeyOrder,
                               Status::kOpenSysopIndex};
constexpr IndexKind kAddressKind{NodelistIndex::kAddress, NODEX_NDX, AddressPointOrder,
                                 Status::kOpenAddressIndex};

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
  if (!file) {
    if (opened == LockedOpenResult::kBusy) {
      NodelistUpdateResult r = Failed(Status::kIndexBusy, kind.which);
      return r;
    }
    return Failed(kind.openFailed, kind.which);
  }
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
    return Failed(Status::kDone);
  std::vector<uint8_t> rebuilt;
  if (IndexReorderImage(image, bytes.size(), kind.order, &rebuilt) != INDEX_BULK_OK ||
      !IndexCheckImage(rebuilt.data(), rebuilt.size(), kind.order).ok())
    return Failed(Status::kReorderFailed, kind.which);
  // Under our lock still: nobody else changes the file meanwhile.
  if (!fs.ReplaceContents(
          path, std::string_view(reinterpret_cast<const char*>(rebuilt.data()), rebuilt.size())))
    return Failed(Status::kReorderFailed, kind.which);
  (void)file->Close();  // nothing was written through it
  return Failed(Status::kDone);
}

}  // namespace

// ---- Checking and appending ---------------------------------------------------------

NodeFault CheckNodeRecord(const NodeRecord& record) {
  if (record.node == 0 && (record.flags & NODE_HOST) == 0) return NodeFault::kNodeRequired;
  if (record.sysopName[0] == '\0') return NodeFault::kSysopRequired;
  if (record.phone[0] == '\0') return NodeFault::kPhoneRequired;
  if (record.baudRate / DAT_BAUD_UNIT == 0) return NodeFault::kBaudTooLow;
  if (record.baudRate % DAT_BAUD_UNIT != 0) return NodeFault::kBaudNotMultiple;
  return NodeFault::kNone;
}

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

std::string NodeFaultText(NodeFault fault) {
  switch (fault) {
    case NodeFault::kNone: return "";
    case NodeFault::kNodeRequired: return StringText(IDS_NLU_NODE_REQUIRED);
    case NodeFault::kSysopRequired: return StringText(IDS_NLU_SYSOP_REQUIRED);
    case NodeFault::kPhoneRequired: return StringText(IDS_NLU_PHONE_REQUIRED);
    case NodeFault::kBaudTooLow: return StringText(IDS_NLU_BAUD_REQUIRED);
    case NodeFault::kBaudNotMultiple: return StringText(IDS_NLU_BAUD_MULTIPLE);
  }
  return "";
}

std::string NodelistUpdateText(const NodelistUpdateResult& result) {
  const std::string file = IndexName(result.index);
  switch (result.status) {
    case Status::kDone: return "";
    case Status::kAskDuplicate: return StringText(IDS_NLU_DUPLICATE);
    case Status::kInvalid: return NodeFaultText(result.fault);
    case Status::kNoEngine:
      return Filled(IDS_NL_NO_ENGINE,
                    {std::to_string(result.engineCode), std::to_string(result.engineSite)});
    case Status::kCursorsOpen: return StringText(IDS_NLU_CURSORS_OPEN);
    case Status::kIndexBusy: return Filled(IDS_NL_INDEX_BUSY, {file});
    case Status::kOpenSysopIndex: return StringText(IDS_NLU_OPEN_SYSOP);
    case Status::kOpenAddressIndex: return StringText(IDS_NLU_OPEN_ADDRESS);
    case Status::kIndexRead: return Filled(IDS_NLU_INDEX_READ, {file});
    case Status::kIndexUnsound: return Filled(IDS_NLU_INDEX_UNSOUND, {file, result.detail});
    case Status::kReorderFailed: return Filled(IDS_NLU_REORDER, {file});
    case Status::kDatBusy: return StringText(IDS_NLU_DAT_BUSY);
    case Status::kOpenDat: return StringText(IDS_NLU_DAT_OPEN);
    case Status::kDatSeek: return StringText(IDS_NLU_DAT_SEEK);
    case Status::kDatTooLarge: return StringText(IDS_NLU_DAT_TOO_LARGE);
    case Status::kDatWrite: return StringText(IDS_NLU_DAT_WRITE);
    case Status::kDatReadSeek: return StringText(IDS_NL_DAT_SEEK);
    case Status::kDatRead: return StringText(IDS_NL_DAT_READ);
    case Status::kForeignRecord: return StringText(IDS_NLU_FOREIGN_RECORD);
    case Status::kNotListed: return StringText(IDS_NLU_NOT_LISTED);
    case Status::kNodeExists: return StringText(IDS_NLU_NODE_EXISTS);
    case Status::kSysopInsert: return StringText(IDS_NLU_SYSOP_INSERT);
    case Status::kAddressInsert: return StringText(IDS_NLU_ADDRESS_INSERT);
    case Status::kSysopWrite: return StringText(IDS_NLU_SYSOP_WRITE);
    case Status::kAddressWrite: return StringText(IDS_NLU_ADDRESS_WRITE);
    case Status::kSysopDelete: return StringText(IDS_NLU_SYSOP_DELETE);
    case Status::kAddressDelete: return StringText(IDS_NLU_ADDRESS_DELETE);
    case Status::kJournal: return Filled(IDS_NLU_JOURNAL, {NODELIST_JOURNAL});
    case Status::kRecovery: return StringText(IDS_NLU_RECOVERY);
  }
  return "";
}

// ---- The transaction ------------------------------------------------------------------

NodelistUpdateResult NodelistSession::AddNodeRecord(std::string_view nodelistDir,
                                                    NodeRecord* record, DuplicateSysop duplicate) {
  return Change(ChangeKind::kAdd, nodelistDir, record, duplicate);
}

NodelistUpdateResult NodelistSession::UpdateNodeRecord(std::string_view nodelistDir,
                                                       NodeRecord* record,
                                                       DuplicateSysop duplicate) {
  return Change(ChangeKind::kUpdate, nodelistDir, record, duplicate);
}

NodelistUpdateResult NodelistSession::DeleteNodeRecord(std::string_view nodelistDir,
                                                       const NodeRecord& record) {
  NodeRecord copy = record;
  return Change(ChangeKind::kDelete, nodelistDir, &copy, DuplicateSysop::kSkip);
}

namespace {

// The state of one change while it runs; its destructor lets go of
// whatever is still held, writing nothing.
struct Transaction {
  Transaction(FileSystem& fs, PlatformIndexFileAccess& access, IndexEngine& engine, std::string dir,
              bool force)
      : fs(fs), access(access), engine(engine), dir(dir), force(force),
        journal(std::make_unique<NodelistJournal>(fs, dir, force)) {}
  ~Transaction() { Abandon(); }

  // Drops every unwritten change and closes everything but the journal.
  void Abandon() {
    for (IndexHandle*& h : handles) {
      // A handle alone on its file is always discarded; nothing is written.
      if (h != nullptr) (void)engine.IndexDiscard(h);
      h = nullptr;
    }
    access.SetWriteGuard(nullptr);
    dat.reset();
  }

  // A failure after the journal was begun: everything written goes back.
  NodelistUpdateResult Undo(NodelistUpdateResult result) {
    Abandon();
    journal.reset();  // closed, so that the recovery can lock and cut it
    if (!begun) return result;
    const JournalRecovery r = RecoverNodelistJournal(fs, dir, force);
    result.undone = r == JournalRecovery::kRestored || r == JournalRecovery::kNone;
    return result;
  }

  FileSystem& fs;
  PlatformIndexFileAccess& access;
  IndexEngine& engine;
  std::string dir;
  bool force;
  std::unique_ptr<NodelistJournal> journal;
  bool begun = false;  // the journal was written: the files may change from here on
  std::unique_ptr<File> dat;
  IndexHandle* handles[2] = {nullptr, nullptr};  // SYSOP.NDX, NODEX.NDX
};

}  // namespace

NodelistUpdateResult NodelistSession::Change(ChangeKind kind, std::string_view nodelistDir,
                                             NodeRecord* record, DuplicateSysop duplicate) {
  if (kind != ChangeKind::kDelete) {
    const NodeFault fault = CheckNodeRecord(*record);
    if (fault != NodeFault::kNone) {
      NodelistUpdateResult r = Failed(Status::kInvalid);
      r.fault = fault;
      return r;
    }
  }
  if (!StartEngine()) {
    NodelistUpdateResult r = Failed(Status::kNoEngine);
    r.engineCode = initCode_;
    r.engineSite = initSite_;
    return r;
  }
  if (!cursors_.empty()) return Failed(Status::kCursorsOpen);
  const std::string dir(nodelistDir);
  // What a change that did not finish left is undone first; the indexes
  // read so far go (the next lookup reads what this change leaves).
  DropResident();
  switch (RecoverNodelistJournal(fs_, dir, options_.forceToDisk)) {
    case JournalRecovery::kNone:
    case JournalRecovery::kRestored:
    case JournalRecovery::kDiscarded:
      break;
    case JournalRecovery::kBusy:
      return Failed(Status::kIndexBusy);
    case JournalRecovery::kFailed:
      return Failed(Status::kRecovery);
  }

  const std::string datPath = NodelistPath(fs_, dir, NODEX_DAT);
  const std::string paths[2] = {NodelistPath(fs_, dir, SYSOP_NDX), NodelistPath(fs_, dir, NODEX_NDX)};
  const IndexKind* kinds[2] = {&kSysopKind, &kAddressKind};
  Transaction t(fs_, access_, engine_, dir, options_.forceToDisk);

  // NODEX.DAT, other writers kept out.
  LockedOpenResult opened = LockedOpenResult::kFailed;
  t.dat = fs_.OpenLocked(datPath, OpenMode::kReadWrite, FileLock::kExclusive, &opened);
  if (!t.dat) return Failed(opened == LockedOpenResult::kBusy ? Status::kDatBusy : Status::kOpenDat);

  // The indexes, SYSOP.NDX first, each in the engine's shape.
  for (int i = 0; i < 2; ++i) {
    NodelistUpdateResult ordered = PutInOrder(fs_, paths[i], *kinds[i]);
    if (!ordered.done()) return ordered;
    t.handles[i] = engine_.IndexOpen(paths[i].c_str(), kinds[i]->order, INDEX_OPEN_UPDATE);
    if (t.handles[i] == nullptr) {
      if (engine_.IndexErrorCode() == INDEX_ERROR_OPEN && access_.LastOpenResult() == LockedOpenResult::kBusy)
        return Failed(Status::kIndexBusy, kinds[i]->which);
      return EngineFailed(engine_, kinds[i]->openFailed, kinds[i]->which);
    }
  }
  IndexHandle* sysop = t.handles[0];
  IndexHandle* address = t.handles[1];
  const AddressKey addressKey = MakeAddressKey(record->zone, record->net, record->node);
  const std::string sysopKey = MakeSysopKey(record->sysopName);
  const auto* sysopKeyBytes = reinterpret_cast<const uint8_t*>(sysopKey.data());
  const int16_t sysopKeyLength = int16_t(sysopKey.size());

  // ---- What the change comes to, read before anything is written ----
  const int32_t oldOffset = record->datOffset;
  std::vector<StoredEntry> oldAddress, oldSysop;
  int keep = -1;             // the old sysop entry the new name keeps
  bool insertSysop = false;  // the new name gets an entry of its own
  if (kind == ChangeKind::kAdd) {
    int32_t ref = 0;
    const int16_t found = engine_.IndexFind(address, addressKey.data(), int16_t(ADDRESS_KEY_LENGTH), &ref);
    if (found == INDEX_FAIL) return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kAddress);
    if (found == INDEX_FOUND) return Failed(Status::kNodeExists);
  } else {
    if (!EntriesReferring(engine_, address, oldOffset, &oldAddress))
      return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kAddress);
    bool listed = false;
    for (const StoredEntry& e : oldAddress)
      listed |= AddressKeyCompare(addressKey.data(), int16_t(ADDRESS_KEY_LENGTH), e.key.data(),
                                  e.length()) == 0;
    if (!listed) return Failed(Status::kNotListed);

    if (!EntriesReferring(engine_, sysop, oldOffset, &oldSysop))
      return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kSysop);
  }
  if (kind == ChangeKind::kUpdate) {
    // The stored record must be one this program writes back as it was
    // read: else what the editor showed is not what is there.
    uint8_t stored[DAT_RECORD_READ_MAX];
    size_t size = 0;
    switch (ReadDatRecordBytes(t.dat.get(), oldOffset, stored, &size)) {
      case NodelistStatus::kListed: break;
      case NodelistStatus::kDataSeekFailed: return Failed(Status::kDatReadSeek);
      default: return Failed(Status::kDatRead);
    }
    NodeRecord was;
    if (!DecodeDatRecord(stored, size, &was)) return Failed(Status::kDatRead);
    if (was.zone != record->zone || was.net != record->net || was.node != record->node)
      return Failed(Status::kNotListed);
    if (!DatRecordStorable(stored, size)) return Failed(Status::kForeignRecord);
    for (size_t i = 0; i < oldSysop.size() && keep < 0; ++i)
      if (SysopKeyOrder(sysopKeyBytes, sysopKeyLength, oldSysop[i].key.data(),
                        oldSysop[i].length()) == 0)
        keep = int(i);
  }
  if (kind != ChangeKind::kDelete && keep < 0) {
    int32_t ref = 0;
    const int16_t found = engine_.IndexFind(sysop, sysopKeyBytes, sysopKeyLength, &ref);
    if (found == INDEX_FAIL) return EngineFailed(engine_, Status::kIndexRead, NodelistIndex::kSysop);
    // Another record's entry under the name (this record's were taken
    // into account above).
    bool taken = found == INDEX_FOUND;
    if (taken && duplicate == DuplicateSysop::kAsk) return Failed(Status::kAskDuplicate);
    insertSysop = !taken || duplicate == DuplicateSysop::kAdd;
  }

  // ---- The journal, then the writes ----
  JournalFileState files[NODELIST_FILE_COUNT];
  const std::string filePaths[NODELIST_FILE_COUNT] = {datPath, paths[1], paths[0]};
  for (int i = 0; i < NODELIST_FILE_COUNT; ++i) {
    FileInfo info;
    if (!fs_.GetInfo(filePaths[i], &info)) return Failed(Status::kJournal);
    files[i].name = BaseName(filePaths[i]);
    files[i].device = info.device;
    files[i].inode = info.inode;
    files[i].length = info.size;
    files[i].limit = info.size;
  }
  files[NODELIST_DAT_FILE].limit += DAT_RECORD_MAX_SIZE;
  if (!t.journal->Begin(files)) return Failed(Status::kJournal);
  t.begun = true;
  access_.SetWriteGuard(t.journal.get());

  if (kind != ChangeKind::kDelete) {
    switch (AppendDatRecord(*t.dat, record)) {
      case DatAppend::kDone: break;
      case DatAppend::kSeekFailed: return t.Undo(Failed(Status::kDatSeek));
      case DatAppend::kTooLarge: return t.Undo(Failed(Status::kDatTooLarge));
      case DatAppend::kWriteFailed: return t.Undo(Failed(Status::kDatWrite));
    }
  }
  const int32_t newOffset = record->datOffset;
  auto undo = [&](Status status, NodelistIndex index) {
    NodelistUpdateResult r = t.Undo(EngineFailed(engine_, status, index));
    record->datOffset = oldOffset;
    return r;
  };

  switch (kind) {
    case ChangeKind::kAdd:
      if (insertSysop && engine_.IndexInsert(sysop, sysopKeyBytes, sysopKeyLength, newOffset, 1) != INDEX_OK)
        return undo(Status::kSysopInsert, NodelistIndex::kSysop);
      if (engine_.IndexInsert(address, addressKey.data(), int16_t(ADDRESS_KEY_LENGTH), newOffset, 0) !=
          INDEX_OK)
        return undo(Status::kAddressInsert, NodelistIndex::kAddress);
      break;
    case ChangeKind::kUpdate:
      for (size_t i = 0; i < oldSysop.size(); ++i) {
        const StoredEntry& e = oldSysop[i];
        const int16_t done =
            int(i) == keep ? engine_.IndexReplace(sysop, e.key.data(), e.length(), e.ref, sysopKeyBytes,
                                          sysopKeyLength, newOffset, 1)
                           : engine_.IndexDelete(sysop, e.key.data(), e.length(), e.ref);
        if (done != INDEX_OK) return undo(Status::kSysopWrite, NodelistIndex::kSysop);
      }
      if (insertSysop && engine_.IndexInsert(sysop, sysopKeyBytes, sysopKeyLength, newOffset, 1) != INDEX_OK)
        return undo(Status::kSysopWrite, NodelistIndex::kSysop);
      // The key stays as it is stored (with a point behind the node where
      // other software wrote one).
      for (const StoredEntry& e : oldAddress)
        if (engine_.IndexReplace(address, e.key.data(), e.length(), e.ref, e.key.data(), e.length(),
                         newOffset, 1) != INDEX_OK)
          return undo(Status::kAddressWrite, NodelistIndex::kAddress);
      break;
    case ChangeKind::kDelete:
      for (const StoredEntry& e : oldSysop)
        if (engine_.IndexDelete(sysop, e.key.data(), e.length(), e.ref) != INDEX_OK)
          return undo(Status::kSysopDelete, NodelistIndex::kSysop);
      for (const StoredEntry& e : oldAddress)
        if (engine_.IndexDelete(address, e.key.data(), e.length(), e.ref) != INDEX_OK)
          return undo(Status::kAddressDelete, NodelistIndex::kAddress);
      break;
  }

  // ---- Sound, written, forced, committed ----
  for (int i = 0; i < 2; ++i) {
    const IndexCheckReport report = engine_.IndexCheck(t.handles[i]);
    if (!report.ok()) {
      NodelistUpdateResult r = undo(Status::kIndexUnsound, kinds[i]->which);
      r.detail = report.message;
      return r;
    }
  }
  const Status writeFailed[2] = {Status::kSysopWrite, Status::kAddressWrite};
  for (int i = 0; i < 2; ++i)
    if (engine_.IndexFlush(t.handles[i]) != INDEX_OK) return undo(writeFailed[i], kinds[i]->which);
  if (options_.forceToDisk && !t.dat->Flush()) return undo(Status::kDatWrite, NodelistIndex::kAddress);
  if (!t.journal->ForceIndexes()) return undo(Status::kSysopWrite, NodelistIndex::kSysop);
  // Everything is on the disk: the journal goes while the three files are
  // still locked, so that nobody takes it for that of a change cut short
  // and undoes this one.
  if (!t.journal->Commit()) return undo(Status::kJournal, NodelistIndex::kAddress);
  access_.SetWriteGuard(nullptr);
  for (IndexHandle*& h : t.handles) {
    // Flushed already: the close has nothing left to write.
    if (engine_.IndexClose(h) != INDEX_OK) (void)engine_.IndexDiscard(h);
    h = nullptr;
  }
  (void)t.dat->Close();  // forced to the disk already
  t.dat.reset();
  return Failed(Status::kDone);
}

// ---- The editor's operations ---------------------------------------------------------

bool ValidateNodeRecord(Ui& ui, const NodeRecord& record) {
  const NodeFault fault = CheckNodeRecord(record);
  if (fault == NodeFault::kNone) return true;
  ReportNodelistProblem(ui, NodeFaultText(fault));
  return false;
}

void ReportNodelistUpdate(Ui& ui, const NodelistUpdateResult& result) {
  if (result.done()) return;
  ReportNodelistProblem(ui, NodelistUpdateText(result));
  if (!result.undone) ReportNodelistProblem(ui, StringText(IDS_NLU_UNDO_PENDING));
}

namespace {

// Runs a change, asking the duplicate question when it comes to that.
template <typename Run>
bool AskingChange(Ui& ui, Run run) {
  NodelistUpdateResult r = run(DuplicateSysop::kAsk);
  if (r.status == Status::kAskDuplicate)
    r = run(AskNodelistQuestion(ui, StringText(IDS_NLU_DUPLICATE)) ? DuplicateSysop::kAdd
                                                                   : DuplicateSysop::kSkip);
  ReportNodelistUpdate(ui, r);
  return r.done();
}

}  // namespace

bool AddNode(NodelistSession& session, Ui& ui, const ConfigRecord& config, NodeRecord* record) {
  if (!ValidateNodeRecord(ui, *record)) return false;
  if (record->zone == 0) record->zone = config.ownAddress.zone;
  if (record->net == 0) record->net = config.ownAddress.net;
  const std::string dir = ConfigText(config.nodelistDir);
  return AskingChange(ui, [&](DuplicateSysop d) { return session.AddNodeRecord(dir, record, d); });
}

bool UpdateNode(NodelistSession& session, Ui& ui, const ConfigRecord& config, NodeRecord* record) {
  if (!ValidateNodeRecord(ui, *record)) return false;
  const std::string dir = ConfigText(config.nodelistDir);
  return AskingChange(ui,
                      [&](DuplicateSysop d) { return session.UpdateNodeRecord(dir, record, d); });
}

bool DeleteNode(NodelistSession& session, Ui& ui, const ConfigRecord& config,
                const NodeRecord& record) {
  const NodelistUpdateResult r = session.DeleteNodeRecord(ConfigText(config.nodelistDir), record);
  ReportNodelistUpdate(ui, r);
  return r.done();
}

}  // namespace vnk
