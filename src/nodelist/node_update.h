// Changing the nodelist: adding, changing and deleting node records with
// NODEX.DAT and both indexes kept in step.
//
// NODEX.DAT is never rewritten in place: every add and every change appends
// a complete new copy of the record at its end and points the index
// entries at it; a delete removes the index entries and leaves the record
// where it is, referred to by no key.  An entry of either index belongs to
// the record its data reference names; after an add, a change or a delete
// both indexes hold exactly the entries of the records that are alive:
//   - NODEX.NDX one per record, under the record's address;
//   - SYSOP.NDX one per record with a sysop name, under MakeSysopKey of the
//     name, unless the operator declined it as a duplicate of another
//     record's.
// A change of the sysop name so takes the old name's entry away (it would
// show the superseded copy).  The entries of the copy changed are found by
// its keys: in NODEX.NDX those under its address (its node's key and the
// point keys other software writes behind it) that refer to it; in
// SYSOP.NDX the entry of the key this program forms from the stored name,
// else those that refer to it among the keys that begin with that key's
// first word (a key formed from the name as the list spells it), else
// every entry that refers to it, found by walking the whole index (a key
// other software formed otherwise, or a record without an entry).
//
// Indexes other software wrote.  The engine finds a (key, reference) pair by
// binary search, which holds only where runs of equal keys ascend by
// reference, and inserts by the order it is given.  So before its first
// change an index is checked under the order this program edits by
// (SysopKeyOrder: whole keys; AddressPointOrder: a point apart from its
// node); one that is sound but ordered otherwise (runs of equal keys out of
// reference order, index blocks with no entry at the right edge, another
// order) is rewritten once, whole and atomically, with the same entries in
// the engine's own shape (IndexReorderImage); one that is damaged otherwise
// is not changed at all.  An index the session's last change left (the
// same file, of the same size and last-write time, once it is locked) is
// known to be in the shape and not looked at whole again.
//
// Every change is one transaction of the program's NodelistSession
// (session.h, with its rollback journal, journal.h): it is done whole or
// not at all, also across a crash.  Nothing here shows anything: every
// change gives a NodelistUpdateResult, and the editor (ui/node_list_dialog.h)
// tells the operator what came of it (ui/nodelist_boxes.h).
#ifndef VNK_NODELIST_NODE_UPDATE_H_
#define VNK_NODELIST_NODE_UPDATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_failure.h"
#include "core/net_address.h"
#include "core/questions.h"
#include "nodelist/node_record.h"
#include "nodelist/nodelist_status.h"

namespace vnk {

class NodelistSession;

// ---- Checking a record ----------------------------------------------------------

// The first fault of a record that is not to be stored, in the order they
// are checked.
enum class NodeFault {
  kNone,
  kNodeRequired,      // node 0 without NODE_HOST: "A node number is required"
  kSysopRequired,     // "Name of SysOp is required"
  kPhoneRequired,     // "The system phone number is required"
  kBaudTooLow,        // below 300: "Modem baud rate >=300 is required"
  kBaudNotMultiple,   // "Modem baud rate must be a multiple of 300 "
};
NodeFault CheckNodeRecord(const NodeRecord& record);

// ---- What an update comes to ----------------------------------------------------------

// How an add or a change treats a sysop name that SYSOP.NDX holds already
// for another record.
enum class DuplicateSysop {
  kAsk,   // change nothing and give kAskDuplicate, so that the caller asks
  kAdd,   // the operator said Yes: insert the key all the same
  kSkip,  // the operator said No: the record gets no SYSOP.NDX entry
};

enum class NodelistUpdateStatus {
  kDone,
  kAskDuplicate,     // nothing changed: ask "Sysop index entry exists.  Add a duplicate?"
  kInvalid,          // `fault` says why; nothing changed
  kNoEngine,         // "BTree I/O failed to initialize"
  kCursorsOpen,      // the session's cursors are still open (close them first)
  kIndexBusy,        // another program holds an index locked (`index` names it)
  kOpenSysopIndex,   // "Open of SysOp Index failed"
  kOpenAddressIndex, // "Open of Nodelist Index failed"
  kIndexRead,        // reading the index failed (`index`)
  kIndexUnsound,     // the index fails its structure check (`index`, `detail`)
  kReorderFailed,    // the index could not be brought into order (`index`)
  kDatBusy,          // another program holds NODEX.DAT locked
  kOpenDat,          // "Unable to open .DAT file for update"
  kDatSeek,          // "Seek to end of .DAT file failed"
  kDatTooLarge,      // NODEX.DAT holds as much as a data reference reaches
  kDatWrite,         // "Error writing to .DAT file"
  kDatReadSeek,      // reading the record changed: ".DAT seek failed"
  kDatRead,          // "Error reading .DAT"
  kForeignRecord,    // the stored record cannot be stored again unchanged
  kNotListed,        // the record is no longer in NODEX.NDX as it was listed
  kNodeExists,       // "Node number already exists"
  kSysopInsert,      // "Error inserting into the SysOp Index"
  kAddressInsert,    // "Error inserting into nodelist index"
  kSysopWrite,       // "Error writing to the SysOp Index"
  kAddressWrite,     // "Error writing to the Nodelist Index"
  kSysopDelete,      // deleting from SYSOP.NDX failed
  kAddressDelete,    // deleting from NODEX.NDX failed
  kJournal,          // the journal could not be written: nothing changed
  kRecovery,         // an earlier update that did not finish could not be undone
  kForeignFile,      // what stands under the name of a file of this program (`detail`) is
                     // none of ours: nothing changed (own_file.h)
  kInstallUnfinished,  // a compile's install cut off could be neither finished nor undone
};

struct NodelistUpdateResult {
  NodelistUpdateStatus status = NodelistUpdateStatus::kDone;
  NodeFault fault = NodeFault::kNone;            // kInvalid
  NodelistIndex index = NodelistIndex::kAddress;  // the index a status names
  std::string detail;  // kIndexUnsound: the checker's finding; kForeignFile: the name
  int16_t engineCode = 0;                         // the engine's error, where one failed
  int16_t engineSite = 0;
  // The file operation that failed, where one did (kOpenDat).
  std::optional<FileFailure> failure;
  // A failure after the first write is undone at once from the journal.
  // False when that undo failed too: the journal stays, and the nodelist
  // is put back when it is next opened.
  bool undone = true;

  bool done() const { return status == NodelistUpdateStatus::kDone; }
};

// The text the operator is told, in the words of the string table.
std::string NodelistUpdateText(const NodelistUpdateResult& result);
std::string NodeFaultText(NodeFault fault);

// ---- The editor's operations --------------------------------------------------------
//
// Each checks the record (kInvalid with its first fault), stores the change
// in the nodelist in `nodelistDir` as one transaction of the session and
// says what came of it.  A sysop name that SYSOP.NDX holds already for
// another record is put to `questions` (Question::kAddDuplicateSysop): Yes
// gives the record an entry all the same, No none.

// Adds the node: a zone or net of 0 becomes that of `own`; on success
// datOffset is the new record's offset.
[[nodiscard]] NodelistUpdateResult AddNode(NodelistSession& session, std::string_view nodelistDir,
                                           const NetAddress& own, NodeRecord* record,
                                           Questions& questions);
// Stores the change of the record read at record->datOffset (the address
// stays the stored one's); on success datOffset holds the new copy's offset.
[[nodiscard]] NodelistUpdateResult UpdateNode(NodelistSession& session,
                                              std::string_view nodelistDir, NodeRecord* record,
                                              Questions& questions);
// Removes the index entries of the record at record.datOffset.
[[nodiscard]] NodelistUpdateResult DeleteNode(NodelistSession& session,
                                              std::string_view nodelistDir,
                                              const NodeRecord& record);

}  // namespace vnk

#endif  // VNK_NODELIST_NODE_UPDATE_H_
