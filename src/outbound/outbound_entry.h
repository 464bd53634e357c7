// Outbound entries and their classification.
//
// One OutboundEntry stands for one file of the outbound directory shown, or
// for one line of an attach list or file request (a "listed" entry, which
// follows the list that names it).  Its type word says what it is: one type
// bit in the low half, the flavor in the high half (core/entry_types.h).
// An entry is data only: what the scan found of its file or line.  The row
// that shows it is the list view's (program/list_display.h), made from it.
//
// The type of a file comes from its extension: everything from the first
// "." of its name, matched in lower case against OutboundTypeTable.  The
// extension must be exactly a row's (".out", ".flo", ".z"), or for ArcMail
// bundles and no-connect counters the row's and one digit or letter more
// (".su0" to ".suz", ".$$1"); anything else is Other: "00FA0068.outbak",
// "00FA0069.flo~" and "00FA006B.hut.old" are backups, not mail.  A file
// whose type names a node by its name must be named by eight hex digits
// ("bad name.out", "1234.flo" are Other).
//
// Texts.  An entry's texts (its name, its point directory, its line, the
// head of a counter) are views of bytes its list keeps (OutboundList's
// arena) for as long as the entry is in it, or of string literals.  Change
// them only through the list (OutboundList::SetName, SetPointDir), which
// copies the new text there: a view of a string that goes away would
// dangle.  `name` is the file's name exactly as it is on disk: every file
// operation builds its path from it, and the list shows it as it stands.
#ifndef VNK_OUTBOUND_OUTBOUND_ENTRY_H_
#define VNK_OUTBOUND_OUTBOUND_ENTRY_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/entry_types.h"
#include "core/net_address.h"
#include "platform/file_system.h"

namespace vnk {

struct OutboundEntry;

// What the scan could make of an entry, beyond its name.
enum class ListedState : uint8_t {
  kRead,        // as usual: a file that was read, a line naming a file, a request line
  kMissing,     // an attach-list line naming nothing, or a directory ("Missing")
  kNotAFile,    // an attach-list line naming a FIFO, a device, a socket ("Not a file")
  kLineCut,     // a line longer than any path; only its first bytes are kept ("Line cut")
  kUnreadable,  // an attach list, request or counter that could not be read ("Unreadable")
  kHasCutLine,  // an attach list or request holding a cut line: it must not be rewritten
};

// True when an action may rewrite the attach list or request `list` from
// what the scan read: every line of it was read whole.  A list with a cut
// line, or one that could not be read, cannot be given back byte for byte.
inline bool ListCanBeRewritten(const OutboundEntry& list);

struct OutboundEntry {
  // Neighbours in the list; kept by OutboundList.
  OutboundEntry* next = nullptr;
  OutboundEntry* prev = nullptr;
  // Listed entries: the attach list or file request that names them; null
  // once that list has left the outbound list.
  OutboundEntry* parent = nullptr;
  // Files: the name as on disk, without directory.  Attached files: the
  // name of the file the line names, as the line gives it (the end of the
  // line), when it was found; empty for a line that names nothing.
  std::string_view name;
  // The point directory that holds the file ("139c0002.pnt", as on disk),
  // inside the outbound shown; empty for the outbound's own files and for
  // listed entries (their files are named by their lines).  The file's
  // directory is EntryDirectory (outbound/point_dirs.h).
  std::string_view pointDir;
  // Listed entries: the line as read, line end removed.  A file that is a
  // symbolic link (`link`): what the link says, its target as written.
  std::string_view listedPath;
  // No-connect counters, connect counters and hold files: the first bytes
  // of the file as read (COUNTER_HEAD_SIZE at most); what their rows show
  // comes from them.  Empty when the file could not be read.
  std::string_view head;
  uint64_t size = 0;
  // The node the file belongs to; 0:0/0.0 for Other files and for ticks no
  // attach list names.  Once the entry is in a list, change it only through
  // OutboundList::SetAddress.
  NetAddress address;
  uint32_t typeWord = 0;
  // Listed entries: the place of the line among all lines of its file
  // (blank lines, which have no entry, counted), as the scan read it.
  // A busy flag or call lock the scan judged stale: its age in minutes
  // then (`staleFlag`).
  uint32_t lineIndex = 0;
  // OutboundList's bookkeeping: entries in the list whose parent this is.
  uint32_t listedCount = 0;
  FileDateTime lastWrite;  // local time
  // What the scan could make of the file or line (ListedState).
  ListedState state = ListedState::kRead;
  // The file's name in the outbound is a symbolic link: to a file (its
  // size and times are the file's) or to nothing (kDangling, the link's
  // own).  No action writes, creates or renames anything through it.
  // Listed entries have none of their own: their list's counts.
  LinkKind link = LinkKind::kNone;
  // A busy flag or call lock: why the scan judged it stale (STALE_FLAG_*),
  // 0 when it did not (or was not asked to judge).
  uint8_t staleFlag = 0;
};

// Why a flag is stale.
inline constexpr uint8_t STALE_FLAG_PROCESS_GONE = 0x01;  // the process it names has ended
inline constexpr uint8_t STALE_FLAG_OLD = 0x02;           // older than the limit

// The most bytes of a counter or hold file the scan keeps (`head`).
inline constexpr size_t COUNTER_HEAD_SIZE = 5 + 255;

inline bool ListCanBeRewritten(const OutboundEntry& list) {
  return list.state == ListedState::kRead;
}

// One row of the type table.
struct OutboundType {
  const char* extension;  // lower case, with its dot; "" matches every name
  const char* typeName;   // the text of the "Type" column
  uint32_t typeBits;
  uint32_t flavor;        // FLAVOR_*, not shifted
  bool oneMore;           // the extension takes one more digit or letter (".su0")
};

inline constexpr size_t OUTBOUND_TYPE_COUNT = 28;
extern const OutboundType OutboundTypeTable[OUTBOUND_TYPE_COUNT];

// The type word of a file name's extension (from its first ".", in any
// letter case).  A type that names a node by the file's name (every one
// but ticks and Other) needs a name of exactly eight hex digits before its
// extension: any other name is Other.
uint32_t ClassifyName(std::string_view name);

// The type column's text of a type word ("Poll Crsh" of 0x40020), or null
// for listed entries, which have none.
const char* TypeName(uint32_t typeWord);

// True when the name is eight hex digits (either case) and an extension.
bool IsNodeFileName(std::string_view name);

// The extension (lower case, with its dot) of the first table row whose
// type bits | flavor << 16 equal `typeWord` exactly, or null.  0x2 gives
// ".flo", 0x40020 ".cut"; listed-entry types and impossible flavors give null.
const char* ExtensionForType(uint32_t typeWord);

// The place of a type among one node's entries: busy flag, call lock,
// hold, attach lists, attached files, ArcMail, ticks, packets, requests,
// requested files, no-connect counter, connect counters, ".z" file, Other.
// For the types of the type table's first design this is the order of
// their type bits.
uint32_t TypeRank(uint32_t typeWord);

// The order key of an entry: zone, net, node and point, then the rank of
// its type, compared field by field as unsigned numbers.  The flavor takes
// no part.  A point's entries stand behind its node's own (point 0).
struct EntryKey {
  uint64_t address = 0;  // zone, net, node, point, 16 bits each
  uint32_t rank = 0;

  friend auto operator<=>(const EntryKey&, const EntryKey&) = default;
};
inline uint64_t AddressOrder(const NetAddress& a) {
  return (uint64_t(a.zone) << 48) | (uint64_t(a.net) << 32) | (uint64_t(a.node) << 16) | a.point;
}
inline EntryKey SortKey(const NetAddress& a, uint32_t typeWord) {
  return EntryKey{AddressOrder(a), TypeRank(typeWord)};
}
inline EntryKey SortKey(const OutboundEntry& e) { return SortKey(e.address, e.typeWord); }

// Listed entries: files named in an attach list, lines of a file request.
inline bool IsListedEntry(const OutboundEntry& e) {
  return (TypeBits(e.typeWord) & (TYPE_ATTACHED_FILE | TYPE_REQUESTED_FILE)) != 0;
}

// True when the entry belongs to no node (its address reads "N/A"): an
// Other file, a ".z" file, a tick no attach list names.  Every other entry
// is its node's, 0:0/0 too (a file of an outbound of zone 0).
inline bool BelongsToNoNode(const OutboundEntry& e) {
  const uint32_t t = TypeBits(e.typeWord);
  if (t == TYPE_OTHER || t == TYPE_BAD_ZONE) return true;
  return t == TYPE_TICK && e.address.zone == 0 && e.address.net == 0 && e.address.node == 0;
}

}  // namespace vnk

#endif  // VNK_OUTBOUND_OUTBOUND_ENTRY_H_
