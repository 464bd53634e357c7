// The outbound scan: reads the outbound directory shown in one pass,
// classifies every file and puts it in its place in the outbound list,
// completes every entry with its row and column texts, reads attach lists,
// file requests and no-connect counters, and places the ticks.
//
// Attach lists and file requests are text: lines end with LF or CR LF
// (neither is part of the line), a last line without a line end counts, and
// a byte 0x1A ends the text (outbound/list_text.h).  Lines may be of any
// length.  Each line becomes a listed entry directly behind its list, in
// line order, holding the line's bytes; a blank line is no file and gets
// none (it stays in the file when the list is rewritten).  An attach-list line is an optional prefix (one
// of six, outbound/flow_line.h) and a path, which is looked up without the
// prefix exactly as written (a relative path against the working
// directory); a path that names a directory, or nothing, is a missing file
// ("Missing").  A request line is shown as it stands.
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
// A no-connect counter's first two bytes are its try count, signed 16-bit
// little-endian:
//
//   OFFSET WIDTH FIELD
//        0     2 tries   failed tries; the rest of the file is not read
//
// A counter that cannot be opened, or that holds fewer than two bytes, has
// no known count: its row shows its plain name.
//
// Files that are not what they seem say so in the size column: a list or
// counter that exists but cannot be read (permissions, not a regular file)
// "Unreadable"; an attach-list line naming a FIFO, a device or a socket
// "Not a file"; a line longer than any path "Line cut" (its list then
// holds ListedState::kHasCutLine and must not be rewritten).  Lists are
// read as a stream (outbound/list_reader.h), whatever their size.
//
// A connect-counter file (".try", written by mailers that count the calls
// to a node; binkd leaves "01 00 00 00" after one good session):
//
//   OFFSET WIDTH FIELD
//        0     2 good      connects that succeeded
//        2     2 bad       connects that failed
//        4     1 length    bytes of the comment
//        5     n comment   the last error, as text (cut at the file's end)
//
// Its row shows " (<good> good, <bad> bad) <comment>" behind its name; one
// shorter than five bytes shows its plain name.
//
// A hold file (".hld") holds one line: the time (seconds since 1970-01-01
// UTC, decimal) until which the node is not called.  Its row shows
// " (held until <date> <time>)" behind its name, in local time and the
// forms of the Date and Time columns; one that holds no number shows its
// plain name.
#ifndef VNK_OUTBOUND_SCAN_H_
#define VNK_OUTBOUND_SCAN_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"

namespace vnk {
class FileSystem;
class OutboundList;
}  // namespace vnk

namespace vnk {

// The no-connect counter's layout.
inline constexpr size_t NOCONNECT_TRIES = 0;      // signed 16-bit, little-endian
inline constexpr size_t NOCONNECT_READ_SIZE = 2;  // the bytes read
// The connect-counter file's layout.
inline constexpr size_t TRIES_GOOD = 0;            // unsigned 16-bit, little-endian
inline constexpr size_t TRIES_BAD = 2;             // unsigned 16-bit, little-endian
inline constexpr size_t TRIES_COMMENT_LENGTH = 4;  // one byte
inline constexpr size_t TRIES_COMMENT = 5;         // the comment's bytes

// The tick entries of one scan, held apart until they are placed, in the
// order they were found.
using TickList = std::vector<std::unique_ptr<OutboundEntry>>;

// Called now and then while a scan runs: while the directory is read,
// with the files found so far and a total of 0; then, while the entries are
// completed (lists and counters read), with the entries done and their
// total.  Returns false to stop the scan (the operator is leaving).
using ScanProgress = std::function<bool(size_t done, size_t total)>;

// How many files or entries pass between two calls of the progress, as a
// rule.
inline constexpr size_t SCAN_PROGRESS_STEP = 4096;

// Where a scan reads: the file system, the outbound directory, and the own
// address (the zone of the base outbound's entries, and the base of ArcMail
// bundle names); and who hears of its progress (none when empty).
struct ScanPlace {
  FileSystem& fs;
  std::string dir;
  NetAddress ownAddress;
  ScanProgress progress = {};
  size_t progressStep = SCAN_PROGRESS_STEP;  // files or entries between two calls
};

enum class ScanStatus {
  kListed,        // the list holds the outbound's entries, each with its row and texts
  kEmpty,         // the directory is missing, unreadable or holds no file but ticks
  kNotDirectory,  // the outbound names a file (or a FIFO, a device): the list is empty
  kStopped,       // the progress asked to stop: the list is empty
};

// Rebuilds `list` from the outbound directory: classifies every file, puts
// it in its place, and completes every entry with its row, its column texts
// and the entries of the lines of its attach list or request.  The display
// pass is the caller's (list_display.h).  An empty outbound leaves the list
// empty: the caller says so (4013 "Outbound path is empty").
// REQUIRES: the list view shows none of the list's rows (ClearOutboundList).
ScanStatus ScanOutbound(const ScanPlace& place, OutboundList* list);

// Completes the entries of the list from the front (rows, texts, listed
// entries) and places `ticks` (emptied).  False when the progress asked to
// stop (the list is then partly completed: clear it).
bool CompleteEntries(const ScanPlace& place, OutboundList& list, TickList* ticks);

// The Date, Time and ObjSize texts from lastWrite and size.
// REQUIRES: the entry has its row.
void SetFileTexts(OutboundEntry* entry);

// Each REQUIRES the entry (an attach list, a file request, a no-connect
// counter) to have its row.
void ReadAttachList(const ScanPlace& place, OutboundList& list, OutboundEntry* attachList);
void ReadRequestList(const ScanPlace& place, OutboundList& list, OutboundEntry* request);
void ReadNoConnectCount(const ScanPlace& place, OutboundEntry* counter);
void ReadConnectTries(const ScanPlace& place, OutboundEntry* tries);
void ReadHoldTime(const ScanPlace& place, OutboundEntry* hold);

// The zone of the entries of outbound `dir`: zzz of "<base>.zzz", else the
// own zone.
uint16_t OutboundEntryZone(const std::string& dir, const NetAddress& ownAddress);

// Gives each tick the address of the first attached file of the same name
// (letter case ignored), the ticks found last first, and puts it into the
// list by key with its row; a tick no list names shows "N/A".  Empties
// `ticks`.
void PlaceTicks(OutboundList& list, TickList* ticks);

}  // namespace vnk

#endif  // VNK_OUTBOUND_SCAN_H_
