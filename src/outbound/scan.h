// The outbound scan: reads the outbound directory shown (outboundDir of the
// configuration) in one pass, classifies every file and puts it in its
// place in outboundList, completes every entry with its row and column
// texts, reads attach lists, file requests and no-connect counters, places
// the ticks, and hands the list to the display pass.
//
// Attach lists and file requests are text: lines end with LF or CR LF
// (neither is part of the line), a last line without a line end counts, and
// a byte 0x1A ends the text.  Lines may be of any length.  Each line becomes
// a listed entry directly behind its list, in line order.  An attach-list
// line is an optional prefix ("^" delete after sending, "#" truncate after
// sending) and a path, which is looked up exactly as written (a relative
// path against the working directory); a path that names a directory, or
// nothing, is a missing file ("Missing").  A request line is shown as it
// stands.
//
// A no-connect counter's first two bytes are its try count, signed 16-bit
// little-endian:
//
//   OFFSET WIDTH FIELD
//        0     2 tries   failed tries; the rest of the file is not read
//
// A counter that cannot be opened, or that holds fewer than two bytes, has
// no known count: its row shows its plain name.
#ifndef VNK_OUTBOUND_SCAN_H_
#define VNK_OUTBOUND_SCAN_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/net_address.h"
#include "outbound/outbound_entry.h"

namespace vnk {

// The no-connect counter's layout.
inline constexpr size_t NOCONNECT_TRIES = 0;      // signed 16-bit, little-endian
inline constexpr size_t NOCONNECT_READ_SIZE = 2;  // the bytes read

// The tick entries of one scan, held apart until they are placed, in the
// order they were found.
using TickList = std::vector<std::unique_ptr<OutboundEntry>>;

// Rebuilds outboundList from the outbound directory and shows it.  `node`,
// when given, is passed to the display pass, which picks that node's first
// row.  A directory that is missing, unreadable or holds no file but ticks
// shows message 4013 "Outbound path is empty" and leaves the list empty.
void ScanOutbound(std::optional<NetAddress> node = std::nullopt);

// Completes the entries of outboundList from the front (rows, texts, listed
// entries), places `ticks` (emptied), then runs the display pass with `node`.
void CompleteEntries(std::optional<NetAddress> node, TickList* ticks);

// The Date, Time and ObjSize texts from lastWrite and size.
// REQUIRES: the entry has its row.
void SetFileTexts(OutboundEntry* entry);

// Each REQUIRES the entry (an attach list, a file request, a no-connect
// counter) to have its row.
void ReadAttachList(OutboundEntry* list);
void ReadRequestList(OutboundEntry* request);
void ReadNoConnectCount(OutboundEntry* counter);

// Gives each tick the address of the first attached file of the same name
// (letter case ignored), the ticks found last first, and puts it into
// outboundList by key with its row; a tick no list names shows "N/A".
// Empties `ticks`.
void PlaceTicks(TickList* ticks);

}  // namespace vnk

#endif  // VNK_OUTBOUND_SCAN_H_
