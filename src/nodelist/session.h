// The nodelist session: the lookups in the nodelist through an index engine
// of its own: whether an address is listed, and cursors that walk the
// records of one zone:net, one address or one sysop name, reading each
// record from NODEX.DAT.
//
// Engine.  The session owns its IndexEngine, which reaches the index files
// through a PlatformIndexFileAccess over the FileSystem the session was
// given.  The engine's pool is made at the first lookup and freed when the
// session ends; a pool that could not be made gives kNoEngine, with the
// engine's error code and site, for that call, and is tried again at the
// next.  Sessions have nothing in common: several may live at once, on the
// same nodelist directory or on others.
//
// Files.  The nodelist directory is given with every call (the operator may
// change it at any time); the files are found there whatever the letter
// case of their names (NodelistPath).  The indexes are opened read-only: an
// index is read whole under a shared lock, which is let go again at once,
// and nothing is ever written to it, not even its time.  NODEX.DAT is
// opened read-only, denying nothing to others, by the first cursor that
// needs it, and kept open between cursors (let go when a read of it fails,
// when the session changes the nodelist, and when the session ends); before
// a cursor uses it the session looks whether it is still the file it opened
// (same file, size and last-write time), as it does for the indexes.
//
// Freshness.  An index the session has read stays in memory between calls,
// and a lookup normally reads no file at all.  Before a call uses it, the
// session looks whether the file is still the one it read (same file, size
// and last-write time), at most once every `recheckAfter` (counted in whole
// seconds of the system clock, which costs a few nanoseconds to read; 0:
// on every call); a changed file (or one changed so shortly before it was
// read that a change could hide within the file system's time resolution)
// is read again.  So a change another program makes to the nodelist is
// seen at the latest `recheckAfter` later.  While a cursor is open, the
// lookups on its index see what the cursor sees.
//
// Changes.  The session also changes the nodelist (AddNodeRecord,
// UpdateNodeRecord, DeleteNodeRecord; node_update.h says what each keeps
// true, node_change.h how it is done).  A change opens the three files for
// update, each locked against other writers, and the indexes the session
// had read are let go first.  When the change succeeds, what it wrote is
// laid over what the session had read of each index (when that was the
// file the change found), and the lookups after it read no file; else the
// next lookup reads the index again.  Either way it sees the change.  The
// session also remembers how its change left each index (file, size and
// last-write time): in the engine's shape, so that the next change need
// not look at the index whole while it is still that file in that state.
// A change is refused while a cursor is open.  Each change is one transaction with a rollback
// journal beside the files (nodelist/journal.h); a journal left by a change
// that did not finish is undone before the directory is read or changed
// again, and so is a compile's install that was cut off (install.h).
//
// Nothing is shown: every operation gives a NodelistResult (what to tell
// the operator: nodelist/nodelist_problem.h).  Single-threaded.
#ifndef VNK_NODELIST_SESSION_H_
#define VNK_NODELIST_SESSION_H_

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"
#include "core/net_address.h"
#include "nodelist/index_file_access.h"
#include "nodelist/node_change.h"
#include "nodelist/node_record.h"
#include "nodelist/node_update.h"
#include "nodelist/nodelist_status.h"
#include "platform/file_system.h"

namespace vnk {

class NodelistSession;

inline constexpr size_t NODE_CURSOR_KEY_SIZE = 60;

// The engine's pool for a session, in buffers of 512 bytes.  Lookups take
// no buffer (the engine reads the indexes they keep straight from what was
// read); the buffers serve the changes.
inline constexpr int16_t NODELIST_SESSION_BUFFERS = 64;

struct NodelistSessionOptions {
  int16_t bufferCount = NODELIST_SESSION_BUFFERS;     // for IndexInit (block size 512)
  std::chrono::milliseconds recheckAfter{1000};     // see Freshness above
  // Changes force every file to the disk at the steps their journal needs
  // (nodelist/journal.h).  Only tests that kill nothing but processes turn
  // it off.
  bool forceToDisk = true;
};

// One walk over the records whose keys match a search key.  Made by the
// session's Open calls; ended by CloseNodeCursor or by its destructor, which
// does the same.  A cursor still open when its session ends is closed by
// the session and gives kNoEngine afterwards.
class NodelistCursor {
 public:
  ~NodelistCursor();
  NodelistCursor(const NodelistCursor&) = delete;
  NodelistCursor& operator=(const NodelistCursor&) = delete;

  // The data reference of the current entry.
  int32_t reference() const { return reference_; }
  NodelistIndex index() const { return which_; }

 private:
  friend class NodelistSession;
  NodelistCursor() = default;

  NodelistSession* session_ = nullptr;
  IndexHandle* handle_ = nullptr;  // positioned on the current entry
  std::shared_ptr<File> dataFile_;  // NODEX.DAT, as the session keeps it
  NodelistIndex which_ = NodelistIndex::kAddress;
  int32_t reference_ = 0;
  IndexCompare compare_ = nullptr;
  uint16_t keyLength_ = 0;
  uint8_t key_[NODE_CURSOR_KEY_SIZE] = {};  // zero-filled behind keyLength_
};

class NodelistSession {
 public:
  explicit NodelistSession(FileSystem& fs, NodelistSessionOptions options = {});
  ~NodelistSession();
  NodelistSession(const NodelistSession&) = delete;
  NodelistSession& operator=(const NodelistSession&) = delete;

  // kListed when the session's engine has its pool (it is made here when it
  // has not yet); else kNoEngine.
  NodelistResult EngineStatus();

  // The first entry of `address` (zone, net, node; the point is not looked
  // at) in NODEX.NDX of `nodelistDir`: kListed with its data reference (0
  // is the offset of the first record, and listed), kNotListed, or a
  // problem: kNoEngine, kNoIndex, kIndexBusy, kDamaged.  NODEX.DAT is not
  // touched.
  [[nodiscard]] NodelistResult FindNodeAddress(std::string_view nodelistDir,
                                               const NetAddress& address);

  // Opens a cursor on NODEX.NDX for an address key (MakeAddressKey) of
  // ADDRESS_KEY_LENGTH or ADDRESS_KEY_NET_LENGTH bytes and reads the first
  // matching record into *out: kListed with *cursor set; else *cursor is
  // null, nothing stays open, and the result is kNotListed ("Desired
  // Zone:Net not found", for either length) or a problem (as
  // FindNodeAddress, and kNoDataFile, kDataSeekFailed, kDataReadFailed).
  [[nodiscard]] NodelistResult OpenAddressCursor(std::string_view nodelistDir, const uint8_t* key,
                                                 uint16_t keyLength, NodeRecord* out,
                                                 std::unique_ptr<NodelistCursor>* cursor);
  // The same on SYSOP.NDX for MakeSysopKey(name) (kNotListed: "SysOp not
  // found").  One word walks every sysop whose key starts with it; 'John
  // Smith' walks 'Smith, John' and 'Smith, Johnny'.  A key longer than
  // NODE_CURSOR_KEY_SIZE is cut to it.
  [[nodiscard]] NodelistResult OpenSysopCursor(std::string_view nodelistDir, std::string_view name,
                                               NodeRecord* out,
                                               std::unique_ptr<NodelistCursor>* cursor);

  // Moves to the next entry: kListed with its record in *out while the entry
  // still matches the search key; kNotListed when the walk is over (the end
  // of the index, or a key that no longer matches: records behind the run
  // are not read); or a problem (kDamaged, kDataSeekFailed,
  // kDataReadFailed), which ends the walk too.  After anything but kListed
  // *out is not to be used.
  [[nodiscard]] NodelistResult NextNodeRecord(NodelistCursor& cursor, NodeRecord* out);

  // Closes the cursor's index handle and frees the cursor (NODEX.DAT stays
  // open for the next cursor, see Files).
  void CloseNodeCursor(std::unique_ptr<NodelistCursor> cursor);

  // ---- Changes (node_update.h) ----
  // Adds `record` (complete: zone and net as stored) with a new copy at the
  // end of NODEX.DAT; record->datOffset is set to it.  kNodeExists when the
  // address is listed; kAskDuplicate (nothing changed) when SYSOP.NDX holds
  // the name already and `duplicate` is kAsk.
  [[nodiscard]] NodelistUpdateResult AddNodeRecord(std::string_view nodelistDir, NodeRecord* record,
                                                   DuplicateSysop duplicate);
  // Stores `record` as the new state of the record read at its datOffset:
  // a new copy is appended, the entries of both indexes of the old copy
  // (node_update.h says how they are found) are taken away or pointed at
  // the new one, and the sysop entry is under the new name.  kNotListed when NODEX.NDX no longer holds
  // the address at that offset; kForeignRecord when the stored record is
  // one this program cannot store unchanged.  On success datOffset is the
  // new copy's.
  [[nodiscard]] NodelistUpdateResult UpdateNodeRecord(std::string_view nodelistDir,
                                                      NodeRecord* record, DuplicateSysop duplicate);
  // Takes the entries of the copy at record.datOffset (as UpdateNodeRecord
  // finds them) out of both indexes; the record stays in NODEX.DAT.  kNotListed (nothing changed) when
  // NODEX.NDX does not hold the record's address at that offset.
  [[nodiscard]] NodelistUpdateResult DeleteNodeRecord(std::string_view nodelistDir,
                                                      const NodeRecord& record);

 private:
  friend class NodelistCursor;

  // An index the session keeps between calls.
  struct Resident {
    IndexHandle* handle = nullptr;  // read-only
    std::string dir;                // the nodelist directory it was opened for
    std::string path;               // the path it was opened by
    bool described = false;         // `snapshot` describes what the handle serves
    IndexSnapshot snapshot;
    std::time_t checkedAt = 0;      // when the file was last looked at
    std::time_t recheckAt = 0;      // trusted until then
  };

  // Makes the resident handle of `which` ready for `nodelistDir`: kListed, or
  // the problem that stands against it.
  NodelistResult Prepare(NodelistIndex which, std::string_view nodelistDir);
  bool StillCurrent(const Resident& r, std::string_view nodelistDir, const std::string& path);
  NodelistResult OpenFailure(NodelistIndex which, const IndexOpenResult& failed) const;
  NodelistResult OpenCursor(NodelistIndex which, std::string_view nodelistDir, const uint8_t* key,
                            uint16_t keyLength, NodeRecord* out,
                            std::unique_ptr<NodelistCursor>* cursor);
  void ReleaseCursor(NodelistCursor* cursor);
  // NODEX.DAT of `nodelistDir` as the session keeps it open for its
  // cursors (looked at again as the indexes are, see Freshness); null with
  // kNoDataFile when it cannot be opened.
  std::shared_ptr<File> DataFile(std::string_view nodelistDir, NodelistStatus* status);
  void DropDataFile() { data_ = DataFileState{}; }
  // Finishes or undoes an install cut off in `nodelistDir` (install.h), then
  // undoes what a journal there describes; kListed when there is nothing
  // (left) to do.
  NodelistResult RecoverUnfinished(std::string_view nodelistDir);
  // Closes the indexes the session keeps, so that a change can open them.
  void DropResident();
  // Opens the index of `which` at `path` read-only as the session keeps it
  // for `nodelistDir`, trusted from `now` on; kListed or the problem.
  NodelistResult OpenResident(NodelistIndex which, std::string_view nodelistDir,
                              const std::string& path, std::time_t now);
  // After `change` succeeded: what the session knows of each index from it
  // (in the engine's shape as it left it), and what the session had read
  // of each index, when that was the file the change found, brought up to
  // date with what the change wrote (`writes`) and offered to the next
  // read-only open (PlatformIndexFileAccess::OfferSnapshot).
  void TakeInChange(const NodelistChange& change, std::string_view nodelistDir,
                    const std::vector<IndexFileWrite>& writes);
  // The three changes: what stands against one, then the change itself
  // (node_change.h).
  NodelistUpdateResult Change(NodeChangeKind kind, std::string_view nodelistDir, NodeRecord* record,
                              DuplicateSysop duplicate);

  FileSystem& fs_;
  NodelistSessionOptions options_;
  PlatformIndexFileAccess access_;
  IndexEngine engine_{access_};
  // The engine's pool is made at the first lookup, not when the session is
  // made, and kept from then on until the session ends; a pool that could
  // not be made is tried again at the next lookup.
  bool StartEngine();
  bool engineReady_ = false;
  int16_t initCode_ = 0, initSite_ = 0;
  Resident resident_[2];  // by NodelistIndex
  // Each index as the session's last change of it left it, or found it
  // when it wrote nothing (by NodelistIndex): in the engine's shape, so
  // that the next change need not look at it whole while it is still that.
  struct Shaped {
    bool known = false;
    std::string dir, path;
    FileInfo file;
  };
  Shaped shaped_[2];
  // NODEX.DAT, kept open between cursors.
  struct DataFileState {
    std::shared_ptr<File> file;
    std::string dir;            // the nodelist directory it was opened for
    std::string path;           // the path it was opened by
    bool described = false;     // `info` is the file's as it was opened
    FileInfo info;
    std::time_t checkedAt = 0;  // when the file was last looked at
    std::time_t recheckAt = 0;  // trusted until then
  };
  DataFileState data_;
  std::vector<NodelistCursor*> cursors_;
};

}  // namespace vnk

#endif  // VNK_NODELIST_SESSION_H_
