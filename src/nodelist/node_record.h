// One node of the Version 7 nodelist: the record in memory (NodeRecord) and
// its variable-length form in the data file NODEX.DAT.
//
// NODEX.DAT has no header.  It is read only at the offsets the two indexes
// give (their data references) and written only at its end.  A record:
//
//   All integers little-endian; no gaps.
//
//   OFFSET     WIDTH FIELD
//        0         2 zone             unsigned
//        2         2 net              unsigned
//        4         2 node             unsigned (0 for a host)
//        6         2 hub              unsigned
//        8         2 call cost        signed
//       10         2 user cost        signed
//       12         2 flags            NODE_* bits; others carried through
//       14         1 modem type
//       15         1 P   length of the phone text in bytes
//       16         1 W   length of the password text in bytes
//       17         1 B   length of the system name in characters
//       18         1 S   length of the sysop name in characters
//       19         1 C   length of the location in characters
//       20         1 K   length of the packed text in bytes (even)
//       21         1 baud rate / 300
//       22         P phone, not terminated
//     22+P         W password, not terminated
//   22+P+W         K packed text (packed_text.h): system name, sysop name
//                    and location packed as one string
//
// A record is 22 + P + W + K bytes.  B, S and C count unpacked characters:
// the system name is the first B characters of the unpacked text, the sysop
// name the S characters from B, the location the C characters from B + S.
//
// Records written elsewhere may break the rules above.  ReadNodeRecord
// holds every length a length byte can give, and:
//   - a phone longer than 39 bytes or a password longer than 8 is cut; the
//     fields behind are still read at their stored places;
//   - a name longer than its field is cut; the positions use the stored B, S;
//   - an odd K: the last byte is not a whole word and is ignored;
//   - K above what the editor writes: all of it is unpacked (up to 255
//     bytes, 381 characters), so every name still lines up;
//   - a baud byte above 218 reads as 65400 (218 * 300), the largest rate
//     that fits and that this program writes back;
//   - a record cut off by the end of the file: when the 22-byte fixed part
//     is incomplete the read fails (kDataReadFailed); when only the
//     variable part is, the bytes that are there are used and the rest of
//     the texts is empty.
#ifndef VNK_NODELIST_NODE_RECORD_H_
#define VNK_NODELIST_NODE_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "nodelist/nodelist_status.h"

namespace vnk {

class File;

// Node flag bits (flags).
enum : uint16_t {
  NODE_HUB = 0x0001,
  NODE_HOST = 0x0002,
  NODE_REGION = 0x0004,
  NODE_ZONE = 0x0008,
  NODE_CM = 0x0010,  // continuous mail
};

// Field sizes of NodeRecord, terminator included.
inline constexpr size_t NODE_SYSOP_NAME_SIZE = 26;
inline constexpr size_t NODE_SYSTEM_NAME_SIZE = 34;
inline constexpr size_t NODE_PHONE_SIZE = 40;
inline constexpr size_t NODE_LOCATION_SIZE = 30;
inline constexpr size_t NODE_PASSWORD_SIZE = 9;

// A node as the program holds it.  Texts are NUL-terminated.
struct NodeRecord {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  int16_t userCost = 0;
  char sysopName[NODE_SYSOP_NAME_SIZE] = {};
  char systemName[NODE_SYSTEM_NAME_SIZE] = {};
  char phone[NODE_PHONE_SIZE] = {};
  char location[NODE_LOCATION_SIZE] = {};
  char password[NODE_PASSWORD_SIZE] = {};
  int16_t callCost = 0;
  uint16_t hub = 0;
  uint16_t baudRate = 0;  // bits per second
  uint8_t modemType = 0;
  uint16_t flags = 0;
  // Offset in NODEX.DAT of the copy last read or written: the data
  // reference of both index keys.
  int32_t datOffset = 0;
};

// Offsets of the NODEX.DAT record.
inline constexpr size_t DAT_ZONE = 0;
inline constexpr size_t DAT_NET = 2;
inline constexpr size_t DAT_NODE = 4;
inline constexpr size_t DAT_HUB = 6;
inline constexpr size_t DAT_CALL_COST = 8;
inline constexpr size_t DAT_USER_COST = 10;
inline constexpr size_t DAT_FLAGS = 12;
inline constexpr size_t DAT_MODEM_TYPE = 14;
inline constexpr size_t DAT_PHONE_LENGTH = 15;
inline constexpr size_t DAT_PASSWORD_LENGTH = 16;
inline constexpr size_t DAT_SYSTEM_LENGTH = 17;
inline constexpr size_t DAT_SYSOP_LENGTH = 18;
inline constexpr size_t DAT_LOCATION_LENGTH = 19;
inline constexpr size_t DAT_PACKED_LENGTH = 20;
inline constexpr size_t DAT_BAUD = 21;
inline constexpr size_t DAT_FIXED_SIZE = 22;  // the phone starts here

inline constexpr uint16_t DAT_BAUD_UNIT = 300;
inline constexpr uint8_t DAT_BAUD_MAX = 65535 / DAT_BAUD_UNIT;  // 218

// The longest record BuildDatRecord lays out: 22 + 39 + 8 + 58 packed bytes
// for 33 + 25 + 29 characters of names.
inline constexpr size_t DAT_RECORD_MAX_SIZE = 127;

// Reads the record at `offset` of the open NODEX.DAT into *out (zeroed
// first; datOffset = offset): kListed.  A failed seek gives kDataSeekFailed
// (".DAT seek failed"); a fixed part that cannot be read whole, or any read
// error, gives kDataReadFailed ("Error reading .DAT"); *out is then not to
// be used.  Nothing is shown.
[[nodiscard]] NodelistStatus ReadNodeRecord(File* file, int32_t offset, NodeRecord* out);

// The most bytes one record can take: the fixed part and three variable
// parts of up to 255 bytes each.
inline constexpr size_t DAT_RECORD_READ_MAX = DAT_FIXED_SIZE + 3 * 255;

// Reads the bytes of the record at `offset` into `bytes` (DAT_RECORD_READ_MAX
// of room): the fixed part and as much of the variable part as the file
// holds; *size is the count read.  kListed, or as ReadNodeRecord.
[[nodiscard]] NodelistStatus ReadDatRecordBytes(File* file, int32_t offset, uint8_t* bytes,
                                                size_t* size);

// Whether the record laid out in `bytes` (`size` of them) is exactly what
// BuildDatRecord lays out for the NodeRecord it reads as: whole, and no
// part of it cut, changed or dropped by the reading (a phone longer than
// 39 bytes, a baud byte above 218, packed text beyond the three names, ...).
// A record that is not can be shown, but storing what was shown would
// change it.
bool DatRecordStorable(const uint8_t* bytes, size_t size);

// The sysop name of the record laid out in `bytes` (`size` of them) as it
// is stored: the S characters from B of the unpacked text, in capitals, not
// cut to the NodeRecord field ("" when the fixed part is incomplete).
std::string DatRecordSysopText(const uint8_t* bytes, size_t size);

// Lays `record` out in `buffer` and stores its length in bytes in *length.
// Each text is taken up to its NUL, at most its field size - 1.
// REQUIRES: `buffer` holds DAT_RECORD_MAX_SIZE bytes.
void BuildDatRecord(const NodeRecord& record, uint8_t* buffer, uint16_t* length);

// The record's fields as the reader sees them in a laid-out record held
// in memory: the same rules as ReadNodeRecord, with `size` the bytes
// present.  False when fewer than DAT_FIXED_SIZE bytes are present.
bool DecodeDatRecord(const uint8_t* bytes, size_t size, NodeRecord* out);

}  // namespace vnk

#endif  // VNK_NODELIST_NODE_RECORD_H_
