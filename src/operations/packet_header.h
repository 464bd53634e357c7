// The netmail packet as Vornak writes, joins and re-addresses it: a FidoNet
// type-2 packet (FTS-0001), a 58-byte header, the packed messages, and a
// closing zero word.  A poll is a packet that holds no message: its header
// at once followed by the closing word, 60 bytes, that makes the mailer call
// the node it is named for.  The merge of two packets (operations/flavor.h)
// keeps the target's header, drops the source's, and joins the messages
// over the target's closing word; the re-address (operations/readdress.h)
// writes the new destination into the header and leaves the rest alone.
//
// All integers little-endian.  Most packets in the wild are type 2+
// (FSC-0039, FSC-0048): the same 58 bytes, with a capability word and
// copies of the zones and the points inside FTS-0001's fill.
//
//   OFFSET WIDTH FIELD                          POLL WRITES
//        0     2 origin node                    own node
//        2     2 destination node          *    node of the polled address
//        4     2 year                           local year, four digits
//        6     2 month                          local month, 0..11 (0 = January)
//        8     2 day                            local day of the month, 1..31
//       10     2 hour                           0..23
//       12     2 minute                         0..59
//       14     2 second                         0..59
//       16     2 baud                           0
//       18     2 packet type                    2
//       20     2 origin net                     own net
//       22     2 destination net           *    net of the polled address
//       24     1 product code (low byte)        0xFF
//       25     1 serial number (2+: revision major)   0
//       26     8 password                       eight zero bytes (no password)
//       34     2 origin zone                    own zone
//       36     2 destination zone          *    zone of the polled address
//       38    20 fill (type 2)                  zero
//     type 2+, inside the fill:
//       38     2 auxiliary net (FSC-0048)
//       40     2 capability word, its bytes swapped (the validation copy)
//       42     1 product code (high byte)
//       43     1 revision minor
//       44     2 capability word (bit 0: type 2+)
//       46     2 origin zone
//       48     2 destination zone          *
//       50     2 origin point
//       52     2 destination point         *
//       54     4 product data
//       58     2 end of packet (a poll)         0 (the closing zero word)
//
// "*": the fields a re-address writes.  FTS-0001's three in every type-2
// packet; the type-2+ copies when the capability word says type 2+ (bit 0
// set) and its swapped copy matches it (FSC-0048's check), and only then,
// so that a plain type-2 packet's fill stays as it is.  The origin, the
// date, the product and the password are never touched.
//
// A poll names the node alone: a poll for a point 250/7.1 carries 250/7.
// Which point it is for is said by where it lies: in the point directory of
// 250/7, named by the point (outbound/point_dirs.h, operations/poll.h).
//
// Type 2 means here: a whole header with packet type 2 that is not type 2.2
// (FSC-0045, which has 2 in the baud field and points, no date, and domains
// where type 2 has its date and fill: another layout, whose domain names a
// re-address could not know).  Anything else is left alone by the merge and
// the re-address, and they say so.
//
// Invariants of a packet the merge accepts: at least PKT_POLL_SIZE bytes,
// the last two bytes zero.  A packet of PKT_POLL_SIZE bytes or less holds
// no message.
#ifndef VNK_OPERATIONS_PACKET_HEADER_H_
#define VNK_OPERATIONS_PACKET_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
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
// Type 2+ inside the fill.
inline constexpr size_t PKT2P_AUX_NET = 38;
inline constexpr size_t PKT2P_CAPABILITY_COPY = 40;
inline constexpr size_t PKT2P_PRODUCT_CODE_HIGH = 42;
inline constexpr size_t PKT2P_REVISION_MINOR = 43;
inline constexpr size_t PKT2P_CAPABILITY = 44;
inline constexpr size_t PKT2P_ORIG_ZONE = 46;
inline constexpr size_t PKT2P_DEST_ZONE = 48;
inline constexpr size_t PKT2P_ORIG_POINT = 50;
inline constexpr size_t PKT2P_DEST_POINT = 52;
inline constexpr size_t PKT2P_PRODUCT_DATA = 54;

inline constexpr size_t PKT_HEADER_SIZE = 58;  // the first byte after the header
inline constexpr size_t PKT_END_SIZE = 2;      // the closing zero word
inline constexpr size_t PKT_POLL_SIZE = PKT_HEADER_SIZE + PKT_END_SIZE;  // 60

inline constexpr uint16_t PKT_TYPE_2 = 2;
inline constexpr uint16_t PKT_SUBVERSION_2_2 = 2;  // in the baud field: FSC-0045
inline constexpr uint16_t PKT2P_CAPABILITY_2PLUS = 0x0001;
inline constexpr uint8_t PKT_POLL_PRODUCT_CODE = 0xFF;

// The 60 bytes of a poll from `own` to `destination`, dated `local` (a
// broken-down local time).
void EncodePollPacket(const NetAddress& own, const NetAddress& destination,
                      const struct tm& local, uint8_t (&out)[PKT_POLL_SIZE]);

// True when `bytes` can be a packet the merge joins: a whole header and a
// closing zero word at its end.
bool EndsAsPacket(std::string_view bytes);

enum class PacketKind : uint8_t {
  kType2,      // FTS-0001
  kType2Plus,  // type 2 with a valid capability word for type 2+
  kOther,      // shorter than a header, another packet type, or type 2.2
};
PacketKind KindOfPacket(std::string_view bytes);
inline bool IsType2Packet(std::string_view bytes) {
  return KindOfPacket(bytes) != PacketKind::kOther;
}

// Writes `destination` (zone, net, node, point) into every destination
// field of the header of `*bytes` (the starred fields above).
// REQUIRES: IsType2Packet(*bytes).
void ReAddressPacketHeader(std::string* bytes, const NetAddress& destination);

// The destination the header of a type-2 packet names (the type-2+ copy of
// the zone and the point where it has them, else the FTS-0001 zone and
// point 0).  REQUIRES: IsType2Packet(bytes).
NetAddress PacketDestination(std::string_view bytes);

}  // namespace vnk

#endif  // VNK_OPERATIONS_PACKET_HEADER_H_
