// An outbound entry as an operation names it: by what identifies its file
// (or its line of a list) and what the operation needs to know of it, as
// the last scan saw it.  A plain value, made from the outbound list's entry
// (RefOf) or by a script from what it found; a request holds a list of
// them, and the outcome speaks of each by its place in that list.
#ifndef VNK_OPERATIONS_ENTRY_REF_H_
#define VNK_OPERATIONS_ENTRY_REF_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"

namespace vnk {

class FileSystem;
struct OperationContext;

struct EntryRef {
  // The file's name as the scan read it.  A listed entry: empty.
  std::string name;
  // The point directory inside the outbound that holds the file (a listed
  // entry's: its list's), as on disk; empty for the outbound itself.
  std::string pointDir;
  uint32_t typeWord = 0;
  NetAddress address;
  uint64_t size = 0;
  ListedState state = ListedState::kRead;

  // A listed entry (TYPE_ATTACHED_FILE, TYPE_REQUESTED_FILE): its line as
  // read and its place among its list's lines (blank ones counted), and
  // its list: known (still in the outbound list), its name, and whether
  // every line of it was read whole (ListCanBeRewritten).
  std::string listedPath;
  uint32_t lineIndex = 0;
  bool listKnown = false;
  std::string listName;
  bool listRewritable = false;

  // An attach list or request: how many lines the scan listed of it.
  size_t lines = 0;
  // The scan found the file a symbolic link (a listed entry: its list).
  LinkKind link = LinkKind::kNone;
  // A busy flag or call lock the scan judged stale (STALE_FLAG_*).
  uint8_t staleFlag = 0;

  bool listed() const {
    return (TypeBits(typeWord) & (TYPE_ATTACHED_FILE | TYPE_REQUESTED_FILE)) != 0;
  }
};

// The entry as a reference.
EntryRef RefOf(const OutboundEntry& entry);

// The directory that holds the entry's file (a listed entry's: its list's):
// the outbound, or a point directory inside it.
std::string RefDirectory(const OperationContext& context, const EntryRef& entry);
// The directory where the files of `address` lie in the outbound, and so
// its busy flag: the outbound for a node, the point directory for a point
// (outbound/point_dirs.h).  A tick or bundle of a point may lie in the
// outbound itself; its flag is still the point's.
std::string FlagDirectory(const OperationContext& context, const NetAddress& address);
// FlagDirectory of the entry's address, known without a look-up when the
// entry lies in its point's directory.
std::string RefFlagDirectory(const OperationContext& context, const EntryRef& entry);

}  // namespace vnk

#endif  // VNK_OPERATIONS_ENTRY_REF_H_
