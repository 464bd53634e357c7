/*
 * Builds the 60 bytes of a poll, and reads or patches header fields of packets held in memory; no
 * file is touched here. KindOfPacket decides, for the re-address and the destination reader alike,
 * whether the type 2+ fields inside the fill count. The word helpers check no bounds, so a whole
 * header must be known to be there before they are used.
 */
#include "operations/packet_header.h"

#include <cstring>

#include "platform/byte_order.h"

namespace vnk {

void EncodePollPacket(const NetAddress& own, const NetAddress& destination,
                      const struct tm& local, uint8_t (&out)[PKT_POLL_SIZE]) {
  memset(out, 0, sizeof out);  // baud, serial, password, fill, closing word
  PutU16(out + PKT_ORIG_NODE, own.node);
  PutU16(out + PKT_DEST_NODE, destination.node);
  PutU16(out + PKT_YEAR, uint16_t(local.tm_year + 1900));
  // tm_mon counts from 0 as the header does, so it goes in unchanged, while tm_year counts from
  // 1900: 124 is written as 2024.
  PutU16(out + PKT_MONTH, uint16_t(local.tm_mon));
  PutU16(out + PKT_DAY, uint16_t(local.tm_mday));
  PutU16(out + PKT_HOUR, uint16_t(local.tm_hour));
  PutU16(out + PKT_MINUTE, uint16_t(local.tm_min));
  PutU16(out + PKT_SECOND, uint16_t(local.tm_sec));
  PutU16(out + PKT_TYPE, PKT_TYPE_2);
  PutU16(out + PKT_ORIG_NET, own.net);
  PutU16(out + PKT_DEST_NET, destination.net);
  out[PKT_PRODUCT_CODE] = PKT_POLL_PRODUCT_CODE;
  PutU16(out + PKT_ORIG_ZONE, own.zone);
  PutU16(out + PKT_DEST_ZONE, destination.zone);
}

bool EndsAsPacket(std::string_view bytes) {
  return bytes.size() >= PKT_POLL_SIZE && bytes[bytes.size() - 1] == 0 &&
         bytes[bytes.size() - 2] == 0;
}

namespace {

uint16_t WordAt(std::string_view bytes, size_t at) {
  return GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

void PutWord(std::string* bytes, size_t at, uint16_t value) {
  PutU16(reinterpret_cast<uint8_t*>(bytes->data()) + at, value);
}

}  // namespace

PacketKind KindOfPacket(std::string_view bytes) {
  // The size test stands first so that a short buffer ends the condition before WordAt reads past
  // its end.
  if (bytes.size() < PKT_HEADER_SIZE || WordAt(bytes, PKT_TYPE) != PKT_TYPE_2 ||
      WordAt(bytes, PKT_BAUD) == PKT_SUBVERSION_2_2)
    return PacketKind::kOther;
  const uint16_t capability = WordAt(bytes, PKT2P_CAPABILITY);
  const uint16_t copy = WordAt(bytes, PKT2P_CAPABILITY_COPY);
  // A capability of 0x0001 matches a copy of 0x0100. A fill of zeros matches itself too, so bit 0
  // must also be set.
  const uint16_t swapped = uint16_t((copy >> 8) | (copy << 8));
  if ((capability & PKT2P_CAPABILITY_2PLUS) != 0 && capability == swapped)
    return PacketKind::kType2Plus;
  return PacketKind::kType2;
}

void ReAddressPacketHeader(std::string* bytes, const NetAddress& destination) {
  const bool plus = KindOfPacket(*bytes) == PacketKind::kType2Plus;
  PutWord(bytes, PKT_DEST_NODE, destination.node);
  PutWord(bytes, PKT_DEST_NET, destination.net);
  PutWord(bytes, PKT_DEST_ZONE, destination.zone);
  if (!plus) return;
  PutWord(bytes, PKT2P_DEST_ZONE, destination.zone);
  PutWord(bytes, PKT2P_DEST_POINT, destination.point);
}

NetAddress PacketDestination(std::string_view bytes) {
  NetAddress a;
  a.node = WordAt(bytes, PKT_DEST_NODE);
  a.net = WordAt(bytes, PKT_DEST_NET);
  a.zone = WordAt(bytes, PKT_DEST_ZONE);
  // The type 2+ zone wins even where it differs from the FTS-0001 one.
  if (KindOfPacket(bytes) == PacketKind::kType2Plus) {
    a.zone = WordAt(bytes, PKT2P_DEST_ZONE);
    a.point = WordAt(bytes, PKT2P_DEST_POINT);
  }
  return a;
}

}  // namespace vnk
