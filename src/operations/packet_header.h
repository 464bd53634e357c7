// The netmail packet as Vornak writes and joins it: a FidoNet type-2 packet
// (FTS-0001), a 58-byte header, the packed messages, and a closing zero
// word.  A poll is a packet that holds no message: its header at once
// followed by the closing word, 60 bytes, that makes the mailer call the
// node it is named for.  The merge of two packets (ui/flavor.h) reads
// the same offsets: it keeps the target's header, drops the source's, and
// joins the messages over the target's closing word.
//
// All integers little-endian.  The poll writes:
//
//   OFFSET WIDTH FIELD                  POLL WRITES
//        0     2 origin node            own node
//        2     2 destination node       node of the polled address
//        4     2 year                   local year, four digits
//        6     2 month                  local month, 0..11 (0 = January)
//        8     2 day                    local day of the month, 1..31
//       10     2 hour                   0..23
//       12     2 minute                 0..59
//       14     2 second                 0..59
//       16     2 baud                   0
//       18     2 packet type            2
//       20     2 origin net             own net
//       22     2 destination net        net of the polled address
//       24     1 product code           0xFF
//       25     1 serial number          0
//       26     8 password               eight zero bytes (no password)
//       34     2 origin zone            own zone
//       36     2 destination zone       zone of the polled address
//       38    20 fill                   zero
//       58     2 end of packet          0 (the closing zero word)
//
// Points appear nowhere in the header: a poll for a point 250/7.1 carries
// the node 250/7.  Which point it is for is said by where it lies: in the
// point directory of 250/7, named by the point (outbound/point_dirs.h, and
// ui/poll.h for the rule).  Type-2+ packets (a capability word and more in
// the fill) have the same 58-byte header, so the merge takes them alike.
//
// Invariants of a packet the merge accepts: at least PKT_POLL_SIZE bytes,
// the last two bytes zero.  A packet of PKT_POLL_SIZE bytes or less holds
// no message.
#ifndef VNK_OPERATIONS_PACKET_HEADER_H_
#define VNK_OPERATIONS_PACKET_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "core/net_address.h"

namespace vnk {

inline constexpr size_t PKT_ORIG_NODE = 0;
inline constexpr size_t PKT_DEST_NODE = 2;
inline constexpr size_t PKT_YEAR = 4;
inline constexpr size_t PKT_MONTH = 6;
inline constexpr size_t PKT_DAY = 8;
inline constexpr size_t PKT_HOUR = 10;
inline constexpr size_t PKT_MINUTE = 12;
inline constexpr size_t PKT_SECOND = 14;
inline constexpr size_t PKT_BAUD = 16;
inline constexpr size_t PKT_TYPE = 18;
inline constexpr size_t PKT_ORIG_NET = 20;
inline constexpr size_t PKT_DEST_NET = 22;
inline constexpr size_t PKT_PRODUCT_CODE = 24;
inline constexpr size_t PKT_SERIAL = 25;
inline constexpr size_t PKT_PASSWORD = 26;
inline constexpr size_t PKT_PASSWORD_SIZE = 8;
inline constexpr size_t PKT_ORIG_ZONE = 34;
inline constexpr size_t PKT_DEST_ZONE = 36;
inline constexpr size_t PKT_FILL = 38;
inline constexpr size_t PKT_FILL_SIZE = 20;
inline constexpr size_t PKT_HEADER_SIZE = 58;  // the first byte after the header
inline constexpr size_t PKT_END_SIZE = 2;      // the closing zero word
inline constexpr size_t PKT_POLL_SIZE = PKT_HEADER_SIZE + PKT_END_SIZE;  // 60

inline constexpr uint16_t PKT_TYPE_2 = 2;
inline constexpr uint8_t PKT_POLL_PRODUCT_CODE = 0xFF;

// The 60 bytes of a poll from `own` to `destination`, dated `local` (a
// broken-down local time).
void EncodePollPacket(const NetAddress& own, const NetAddress& destination,
                      const struct tm& local, uint8_t (&out)[PKT_POLL_SIZE]);

// True when `bytes` can be a packet the merge joins: a whole header and a
// closing zero word at its end.
bool EndsAsPacket(std::string_view bytes);

}  // namespace vnk

#endif  // VNK_OPERATIONS_PACKET_HEADER_H_
