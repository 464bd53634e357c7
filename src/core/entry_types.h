// Type words of outbound entries.  The low 16 bits hold exactly one type
// bit, the high 16 bits the flavor.  A flavor word is a flavor value times
// 65536: a crash packet is 0x40020, a hold attach list 0x20002.
#ifndef VNK_CORE_ENTRY_TYPES_H_
#define VNK_CORE_ENTRY_TYPES_H_

#include <cstdint>

namespace vnk {

enum : uint32_t {
  TYPE_BUSY = 0x001,            // busy flag of a node
  TYPE_ATTACH_LIST = 0x002,     // file-attach list (flow file)
  TYPE_ATTACHED_FILE = 0x004,   // a file named in an attach list
  TYPE_ARCMAIL = 0x008,         // ArcMail bundle
  TYPE_TICK = 0x010,            // ".tic" file that travels with an attached file
  TYPE_PACKET = 0x020,          // netmail packet (also the poll packet)
  TYPE_REQUEST = 0x040,         // file request
  TYPE_REQUESTED_FILE = 0x080,  // a line of a file request
  TYPE_NO_CONNECT = 0x100,      // no-connect counter of a node
  TYPE_BAD_ZONE = 0x200,        // a file with the extension ".z"
  TYPE_OTHER = 0x400,           // anything else
  // Files other mailers keep beside a node's mail.
  TYPE_CALL_BUSY = 0x800,       // ".csy": a call to the node is in progress
  TYPE_HELD = 0x1000,           // ".hld": the node is held until a given time
  TYPE_TRIES = 0x2000,          // ".try": connect counters and the last error
};

enum : uint32_t {
  FLAVOR_NORMAL = 0,
  FLAVOR_DIRECT = 1,
  FLAVOR_HOLD = 2,
  FLAVOR_CRASH = 4,
  FLAVOR_LEAVE = 8,
  // Immediate (".ilo", ".iut"): sent at once, whatever the node's hours.
  FLAVOR_IMMEDIATE = 16,
};

inline constexpr uint32_t TYPE_BITS_MASK = 0xFFFF;

inline constexpr uint32_t TypeBits(uint32_t typeWord) { return typeWord & TYPE_BITS_MASK; }
inline constexpr uint32_t FlavorOf(uint32_t typeWord) { return typeWord >> 16; }
inline constexpr uint32_t FlavorWord(uint32_t flavor) { return flavor << 16; }

}  // namespace vnk

#endif  // VNK_CORE_ENTRY_TYPES_H_
