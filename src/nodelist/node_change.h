// One change of the nodelist (an add, an update or a delete) as one
// transaction over NODEX.DAT and both indexes, in four steps:
//
//   Plan     the record checked (once), the three files opened and locked
//            against other writers, each index brought into the engine's
//            shape (node_update.h) unless the session knows it to be in it,
//            and what the change comes to read before anything is written:
//            the address free or the entries of the old copy (found by
//            their keys), the sysop entry kept or added;
//   Journal  the three files described in the rollback journal
//            (journal.h), which from now on sees every write to an index;
//   Apply    the new copy appended to NODEX.DAT and the index entries
//            inserted, pointed at it or taken away;
//   Commit   what the change did to both indexes checked by the structure
//            checker (the blocks it changed and what they meet:
//            IndexCheckChanges), the indexes written, forced to the disk
//            with NODEX.DAT, and the journal removed.
//
// A step that fails ends the change: before the journal nothing was
// written; after it everything written is undone from the journal at once
// (and, when even that fails, when the nodelist is next opened).  The
// session (session.h) runs it: it holds the engine and lets go of the
// indexes it had read before a change begins.
#ifndef VNK_NODELIST_NODE_CHANGE_H_
#define VNK_NODELIST_NODE_CHANGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "nodelist/index_file_access.h"
#include "nodelist/journal.h"
#include "nodelist/node_record.h"
#include "nodelist/node_update.h"
#include "nodelist/nodelist_keys.h"
#include "platform/file_system.h"

namespace vnk {

// ---- Appending to NODEX.DAT -------------------------------------------------------

enum class DatAppend {
  kDone,
  kSeekFailed,   // the end of the file could not be found: nothing written
  kTooLarge,     // the record would begin beyond what a data reference holds
  kWriteFailed,  // the write failed; the file is cut back to its old end
};
// Appends `record` (BuildDatRecord) at the end of the open NODEX.DAT and
// sets record->datOffset to where it begins.  A failed write leaves no
// partial record behind: the file is cut back to its old length (when even
// that fails, the caller's journal does it).  datOffset is left unchanged
// on failure.
[[nodiscard]] DatAppend AppendDatRecord(File& dat, NodeRecord* record);

// ---- The change ----------------------------------------------------------------------

enum class NodeChangeKind { kAdd, kUpdate, kDelete };

class NodelistChange {
 public:
  // The change of the nodelist in `dir`, its index files reached through
  // `access` (the file access of `engine`, which does the change; the
  // journal is its write guard while the change writes).  `forceToDisk` as
  // NodelistSessionOptions.
  NodelistChange(FileSystem& fs, PlatformIndexFileAccess& access, IndexEngine& engine,
                 std::string dir, bool forceToDisk);
  // Lets go of whatever is still held, writing nothing.
  ~NodelistChange();
  NodelistChange(const NodelistChange&) = delete;
  NodelistChange& operator=(const NodelistChange&) = delete;

  // Before Run: the index of `which` at `path`, as `file` describes it, is
  // known to be in the engine's shape (a change of the session left it
  // so): when it still is that file in that state once it is locked, it
  // is not looked at whole.
  void TrustShape(NodelistIndex which, const std::string& path, const FileInfo& file);

  // Runs the four steps for `record`: for an add and an update the new
  // state (datOffset of an update: the copy it was read from; on success
  // the new copy's), for a delete the record to take out.  Once only.
  // REQUIRES: the engine is set up, no handle of the files is open.
  [[nodiscard]] NodelistUpdateResult Run(NodeChangeKind kind, NodeRecord* record,
                                         DuplicateSysop duplicate);

  // After Run: the path the change opened the index of `which` by; the
  // index as the change found it under its lock, in the engine's shape,
  // before it wrote anything (false when it was not opened); and as the
  // change left it when it was done (false when the change failed or the
  // file could not be looked at).
  const std::string& IndexPath(NodelistIndex which) const { return indexPaths_[Slot(which)]; }
  bool IndexFound(NodelistIndex which, FileInfo* file) const;
  bool IndexLeft(NodelistIndex which, FileInfo* file) const;
  // Whether the change began to write (its journal was begun).
  bool Wrote() const { return begun_; }

 private:
  // One entry of an index as it is stored.
  struct StoredEntry {
    std::vector<uint8_t> key;
    int32_t ref = 0;
    int16_t length() const { return int16_t(key.size()); }
  };
  // What the change comes to, read before anything is written.
  struct Plan {
    AddressKey addressKey{};
    std::string sysopKey;
    int32_t oldOffset = 0;
    std::vector<StoredEntry> oldAddress, oldSysop;  // entries of the old copy
    int keep = -1;             // the old sysop entry the new name keeps
    bool keepStoredKey = false;  // ... under its own key (else under the new one)
    bool insertSysop = false;  // the new name gets an entry of its own
    bool sysopFailed = false;  // the engine failed while the old sysop entries were looked for
  };

  static int Slot(NodelistIndex which) { return which == NodelistIndex::kSysop ? 0 : 1; }

  NodelistUpdateResult MakePlan(const NodeRecord& record, DuplicateSysop duplicate);
  NodelistUpdateResult OpenFiles();
  NodelistUpdateResult OpenIndex(int i);
  NodelistUpdateResult ReadOldEntries(const NodeRecord& record);
  void FindOldSysopEntries(const std::string* storedName);
  NodelistUpdateResult CheckStoredRecord(const NodeRecord& record, const NodeRecord& was,
                                         const uint8_t* stored, size_t size);
  NodelistUpdateResult PlanSysopEntry(DuplicateSysop duplicate);
  NodelistUpdateResult BeginJournal();
  NodelistUpdateResult Apply(NodeRecord* record);
  NodelistUpdateResult Commit();

  // Drops every unwritten change and closes everything but the journal.
  void Abandon();
  // A failure after the journal was begun: everything written goes back.
  NodelistUpdateResult Undo(NodelistUpdateResult result);
  // Every entry of `handle`'s index whose reference is `ref`, in index
  // order; the handle must stand before its first entry.  False when the
  // engine failed.
  static bool EntriesReferring(IndexEngine& engine, IndexHandle* handle, int32_t ref,
                               std::vector<StoredEntry>* out);
  // The entries whose reference is `ref` in the run of entries from the
  // first at or after `key` on whose stored keys `run` calls equal to it
  // (`run` given `key` as the search key).  False when the engine failed.
  static bool EntriesInRun(IndexEngine& engine, IndexHandle* handle, const uint8_t* key,
                           int16_t length, IndexCompare run, int32_t ref,
                           std::vector<StoredEntry>* out);
  // The stored key of the entry under the cursor; false when the engine
  // failed.
  static bool ReadStoredKey(IndexEngine& engine, IndexHandle* handle, int32_t ref, StoredEntry* out);

  FileSystem& fs_;
  PlatformIndexFileAccess& access_;
  IndexEngine& engine_;
  std::string dir_;
  bool force_;
  NodeChangeKind kind_ = NodeChangeKind::kAdd;
  std::unique_ptr<NodelistJournal> journal_;
  bool begun_ = false;  // the journal was written: the files may change from here on
  std::string datPath_;
  std::string indexPaths_[2];  // SYSOP.NDX, NODEX.NDX
  std::unique_ptr<File> dat_;
  IndexHandle* handles_[2] = {nullptr, nullptr};  // SYSOP.NDX, NODEX.NDX
  Plan plan_;
  // By slot, SYSOP.NDX first: what the session knows of each index, and
  // what the change found and left.
  struct Trusted {
    bool known = false;
    std::string path;
    FileInfo file;
  };
  Trusted trusted_[2];
  bool foundKnown_[2] = {false, false};
  FileInfo found_[2];
  bool left_[2] = {false, false};
  FileInfo leftFile_[2];
};

}  // namespace vnk

#endif  // VNK_NODELIST_NODE_CHANGE_H_
