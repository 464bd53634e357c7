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

}  // namespace vnk
