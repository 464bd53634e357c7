// The outbound scan: reads the outbound directory shown in one pass,
// classifies every file and puts it in its place in the outbound list,
// reads attach lists, file requests and the counters of the mailer, and
// places the ticks.  It makes entries only: the rows that show them are the
// display pass's (program/list_display.h).
//
// Attach lists and file requests are text: lines end with LF or CR LF
// (neither is part of the line), a last line without a line end counts, and
// a byte 0x1A ends the text (outbound/list_text.h).  Lines may be of any
// length.  Each line becomes a listed entry directly behind its list, in
// line order, holding the line's bytes; a blank line is no file and gets
// none (it stays in the file when the list is rewritten).  An attach-list
// line is an optional prefix (one of six, outbound/flow_line.h) and a path,
// which is looked up without the prefix exactly as written (a relative path
// against the working directory); a path that names a directory, or
// nothing, is a missing file ("Missing").  A request line is shown as it
// stands.
//
// Point directories (outbound/point_dirs.h) are read with the outbound:
// their files are the entries of their points, zone:net/node.point, sorted
// behind their node's own.  A file there that is not named as a point's is
// Other, shown with its directory.  Every entry carries the zone of the
// outbound it was read from: the own zone for the base outbound, zzz for
// "<base>.zzz".
//
// An ArcMail bundle that an attach list names (the same file, by name and
// identity) belongs to that list's node or point, whatever its name says;
// one that no list names keeps the address its name gives, or in a point
// directory the point's.
//
// Busy flags and call locks are judged (outbound/busy_flag.h) when the
// place says when: a stale one keeps why (OutboundEntry::staleFlag), its
// age and the process it names.  A name that is a symbolic link keeps what
// the link says (listedPath) and says it is one (OutboundEntry::link):
// outbound_reading.h has what is read of links.
//
// The counters of the mailer are kept as their first bytes (`head`, at
// most COUNTER_HEAD_SIZE) for their rows.  A no-connect counter:
//
//   OFFSET WIDTH FIELD
//        0     2 tries     failed tries, signed 16-bit little-endian; the rest is not read
//
// A connect-counter file (".try", written by mailers that count the calls
// to a node; binkd leaves "01 00 00 00" after one good session):
//
//   OFFSET WIDTH FIELD
//        0     2 good      connects that succeeded, unsigned 16-bit little-endian
//        2     2 bad       connects that failed, unsigned 16-bit little-endian
//        4     1 length    bytes of the comment
//        5     n comment   the last error, as text (cut at the file's end)
//
// A hold file (".hld") holds one line: the time (seconds since 1970-01-01
// UTC, decimal) until which the node is not called.  A counter or hold
// file that exists but cannot be opened is "Unreadable".
//
// Files that are not what they seem say so in their state: a list or
// counter that exists but cannot be read (permissions, not a regular file)
// kUnreadable; an attach-list line naming a FIFO, a device or a socket
// kNotAFile; a line longer than any path kLineCut (its list then holds
// ListedState::kHasCutLine and must not be rewritten).  Lists are read as a
// stream (outbound/list_reader.h), whatever their size.
//
// Speed.  The names of a directory are read on one thread, their statuses
// asked on several (ScanPlace::threads), and so are the point directories
// and the lists and counters: the order, the entries and their states are
// the same whatever the number of threads.  The entries are made in the
// order they stand in, so that every walk of the list that follows reads
// memory front to back.
#ifndef VNK_OUTBOUND_SCAN_H_
#define VNK_OUTBOUND_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/net_address.h"
#include "outbound/busy_flag.h"
#include "outbound/outbound_entry.h"

namespace vnk {
class FileSystem;
class OutboundList;
}  // namespace vnk

namespace vnk {

// The no-connect counter's layout.
inline constexpr size_t NOCONNECT_TRIES = 0;      // signed 16-bit, little-endian
inline constexpr size_t NOCONNECT_READ_SIZE = 2;  // the bytes that count
// The connect-counter file's layout.
inline constexpr size_t TRIES_GOOD = 0;            // unsigned 16-bit, little-endian
inline constexpr size_t TRIES_BAD = 2;             // unsigned 16-bit, little-endian
inline constexpr size_t TRIES_COMMENT_LENGTH = 4;  // one byte
inline constexpr size_t TRIES_COMMENT = 5;         // the comment's bytes
static_assert(COUNTER_HEAD_SIZE == TRIES_COMMENT + 255);

// Called now and then while a scan runs: while the directory is read,
// with the names found so far and a total of 0; then, while the entries are
// completed (lists placed, bundles and ticks noted), with the entries done
// and their total.  Returns false to stop the scan (the operator is
// leaving).  Always called on the thread that runs the scan.
using ScanProgress = std::function<bool(size_t done, size_t total)>;

// How many files or entries pass between two calls of the progress, as a
// rule.
inline constexpr size_t SCAN_PROGRESS_STEP = 4096;

// Where a scan reads: the file system, the outbound directory, and the own
// address (the zone of the base outbound's entries, and the base of ArcMail
// bundle names); who hears of its progress (none when empty); and on how
// many threads it reads (0: as many as the machine gives, MachineThreads
// in platform/parallel.h).
struct ScanPlace {
  FileSystem& fs;
  std::string dir;
  NetAddress ownAddress;
  ScanProgress progress = {};
  size_t progressStep = SCAN_PROGRESS_STEP;  // files or entries between two calls
  unsigned threads = 0;
  // When busy flags are judged (seconds since 1970), and by what rules
  // (outbound/busy_flag.h); 0: they are not.
  int64_t now = 0;
  StaleFlagRules flags = {};
};

enum class ScanStatus {
  kListed,        // the list holds the outbound's entries
  kEmpty,         // the directory is missing, unreadable or holds no file but ticks
  kNotDirectory,  // the outbound names a file (or a FIFO, a device): the list is empty
  kStopped,       // the progress asked to stop: the list is empty
};

// Rebuilds `list` from the outbound directory: classifies every file, puts
// it in its place, and reads its attach lists, requests and counters.  The
// display pass is the caller's.  An empty outbound leaves the list empty:
// the caller says so.
// REQUIRES: nothing (no row of a view) points at the list's entries.
ScanStatus ScanOutbound(const ScanPlace& place, OutboundList* list);

// The zone of the entries of outbound `dir`: zzz of "<base>.zzz", else the
// own zone.
uint16_t OutboundEntryZone(const std::string& dir, const NetAddress& ownAddress);

}  // namespace vnk

#endif  // VNK_OUTBOUND_SCAN_H_
