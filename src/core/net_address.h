// A FidoNet address: zone:net/node.point.  Where it is stored in a file it
// takes 8 bytes, little-endian, in field order.  Arithmetic on the fields is
// modulo 65536.
#ifndef VNK_CORE_NET_ADDRESS_H_
#define VNK_CORE_NET_ADDRESS_H_

#include <cstdint>

namespace vnk {

struct NetAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;

  friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

}  // namespace vnk

#endif  // VNK_CORE_NET_ADDRESS_H_
