// Finding node records: whether an address is listed, the check applied to
// every address the operator types, and cursors that walk the records of
// one zone:net, one address or one sysop name.
//
// Each operation initialises the index engine, opens what it needs and
// terminates the engine before it returns; a cursor holds the engine from
// its opening to CloseNodeCursor.  The engine exists once, so at most one
// cursor or other nodelist operation is active at a time.
//
// Files: the indexes are opened by the engine, for reading and writing with
// other writers kept out (an advisory lock on POSIX).  NODEX.DAT is opened
// read-only with no sharing restriction: other programs may read and write
// it meanwhile.  All three are found in nodelistDir whatever the letter
// case of their names (NodelistPath).
//
// Every failure except those of CheckOperatorAddress is reported through
// ReportNodelistProblem and leaves nothing open; a failure of the engine to
// initialise is not reported.
#ifndef VNK_NODELIST_LOOKUP_H_
#define VNK_NODELIST_LOOKUP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "btree/btree.h"
#include "core/config_record.h"
#include "nodelist/node_record.h"
#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {
struct Context;
class Ui;
}  // namespace vnk

namespace vnk {

// Results of FindNodeAddress besides a data reference (0 or more).
inline constexpr int32_t FIND_NODE_NOT_LISTED = -1;
inline constexpr int32_t FIND_NODE_NO_INDEX = -2;  // NODEX.NDX could not be opened

// The data reference of the first entry of `address` (zone, net, node; the
// point is not looked at) in NODEX.NDX, FIND_NODE_NOT_LISTED, or
// FIND_NODE_NO_INDEX after reporting "Open of the nodelist index failed".
// 0 also when the engine cannot be initialised: callers take every result
// of 0 or more as listed.  NODEX.DAT is not touched.
[[nodiscard]] int32_t FindNodeAddress(Context& context, const std::string& nodelistDir,
                                      const NetAddress& address);

// Parses an address the operator typed into *address and checks it against
// the nodelist.  True when the caller is to take the address.
//   - text the parser refuses: message 4010, false; the nodelist is not read;
//   - zone 0 becomes the zone of the own address (the caller sees it);
//   - listed: true, silently;
//   - NODEX.NDX unusable: 4035 "Keep node number anyway"; not listed: 4036
//     "Node not found, keep node number anyway"; true on Yes.
// `config` gives the own zone and the nodelist directory: the program's
// record, or the copy a dialog is editing.
[[nodiscard]] bool CheckOperatorAddress(Context& context, const ConfigRecord& config,
                                        std::string_view text, NetAddress* address);

inline constexpr size_t NODE_CURSOR_KEY_SIZE = 60;

// One walk over the records whose keys match a search key.  Made by the
// Open functions, ended by CloseNodeCursor (or by its destructor, which does
// the same).
struct NodelistCursor {
  NodelistCursor() = default;
  ~NodelistCursor();
  NodelistCursor(const NodelistCursor&) = delete;
  NodelistCursor& operator=(const NodelistCursor&) = delete;

  Ui* ui = nullptr;              // where problems are reported
  IndexHandle* index = nullptr;  // positioned on the current entry
  std::unique_ptr<File> dataFile;  // NODEX.DAT
  int32_t reference = 0;  // data reference of the current entry
  IndexCompare compare = nullptr;
  uint16_t keyLength = 0;
  uint8_t key[NODE_CURSOR_KEY_SIZE] = {};  // zero-filled behind keyLength
};

// Opens a cursor on NODEX.NDX for an address key (MakeAddressKey) of
// ADDRESS_KEY_LENGTH or ADDRESS_KEY_NET_LENGTH bytes and reads the first
// matching record into *out.  Null when there is none or on failure
// ("Open of the nodelist index failed", "Desired Zone:Net not found" for
// either length, "Open of the Nodelist .DAT failed", or the read's own).
[[nodiscard]] std::unique_ptr<NodelistCursor> OpenAddressCursor(Context& context,
                                                                const uint8_t* key,
                                                                uint16_t keyLength,
                                                                NodeRecord* out);
// The same on SYSOP.NDX for MakeSysopKey(name) ("Open of the SysOp index
// failed", "SysOp not found").  One word walks every sysop whose key starts
// with it; 'John Smith' walks 'Smith, John' and 'Smith, Johnny'.  A key
// longer than NODE_CURSOR_KEY_SIZE is cut to it.
[[nodiscard]] std::unique_ptr<NodelistCursor> OpenSysopCursor(Context& context,
                                                              std::string_view name,
                                                              NodeRecord* out);

// Moves to the next entry; true with its record in *out while the entry
// still matches the search key, false when the walk is over (the end of
// the index, a key that no longer matches, or a failure, reported).  After
// false *out is not to be used.  Records behind the matching run are not
// read.
bool NextNodeRecord(NodelistCursor* cursor, NodeRecord* out);

// Closes NODEX.DAT and the index, terminates the engine, frees the cursor.
void CloseNodeCursor(std::unique_ptr<NodelistCursor> cursor);

}  // namespace vnk

#endif  // VNK_NODELIST_LOOKUP_H_
