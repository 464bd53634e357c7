/*
 * Turns a node into its NODEX.DAT bytes and back, without writing to the file itself. Reading has
 * two stages: the raw bytes are fetched with the record's own length bytes deciding how much to
 * read, then decoded purely in memory. Building is the reverse, and the storable test chains
 * decoding and building to see whether the bytes survive the trip. Stored lengths are clipped to
 * the bytes present and to the field sizes, yet uncut they still decide where the next part
 * begins.
 */
#include "nodelist/node_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "nodelist/packed_text.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"

namespace vnk {

namespace {

template <size_t N>
size_t TextLength(const char (&field)[N]) {
  // A field filled without a NUL counts as N - 1 characters, so the length stays inside the array.
  return strnlen(field, N - 1);
}

// Copies up to `n` bytes of `from` (stopping at a NUL) into `field`, cut to
// the field's size - 1, NUL-terminated.
template <size_t N>
void SetText(char (&field)[N], const char* from, size_t n) {
  // Clipping comes before the scan for a NUL: `from` need not be terminated, and strnlen must not
  // look beyond the `n` bytes the caller vouches for. With `n` 0 nothing is read and the field
  // becomes empty.
  n = std::min(n, N - 1);
  n = strnlen(from, n);
  memcpy(field, from, n);
  field[n] = '\0';
}

// `count` characters of `text` (length `size`) from `start`, clipped to
// the text.
template <size_t N>
void SetTextAt(char (&field)[N], const char* text, size_t size, size_t start,
               size_t count) {
  // Also keeps `size - start` below from wrapping around, as both are unsigned.
  if (start >= size) {
    field[0] = '\0';
    return;
  }
  SetText(field, text + start, std::min(count, size - start));
}

}  // namespace

// *out is reset before the size test, so after a false return it holds an empty record, not the
// caller's old one.
bool DecodeDatRecord(const uint8_t* bytes, size_t size, NodeRecord* out) {
  *out = NodeRecord{};
  if (size < DAT_FIXED_SIZE) return false;
  out->zone = GetU16(bytes + DAT_ZONE);
  out->net = GetU16(bytes + DAT_NET);
  out->node = GetU16(bytes + DAT_NODE);
  out->hub = GetU16(bytes + DAT_HUB);
  out->callCost = GetI16(bytes + DAT_CALL_COST);
  out->userCost = GetI16(bytes + DAT_USER_COST);
  out->flags = GetU16(bytes + DAT_FLAGS);
  out->modemType = bytes[DAT_MODEM_TYPE];
  // Without the limit a byte of 219 would give 65700, which wraps to 164 in 16 bits.
  uint8_t baud = std::min(bytes[DAT_BAUD], DAT_BAUD_MAX);
  out->baudRate = uint16_t(baud * DAT_BAUD_UNIT);

  const size_t phoneLength = bytes[DAT_PHONE_LENGTH];
  const size_t passwordLength = bytes[DAT_PASSWORD_LENGTH];
  const size_t packedLength = bytes[DAT_PACKED_LENGTH];
  const size_t systemLength = bytes[DAT_SYSTEM_LENGTH];
  const size_t sysopLength = bytes[DAT_SYSOP_LENGTH];
  const size_t locationLength = bytes[DAT_LOCATION_LENGTH];

  // The variable part as far as it is present.
  const char* variable = reinterpret_cast<const char*>(bytes + DAT_FIXED_SIZE);
  const size_t present = size - DAT_FIXED_SIZE;
  // How many bytes of a part are really there. With 10 bytes present, a phone of 7 and a password
  // of 8, part(7, 8) gives 3.
  auto part = [&](size_t start, size_t length) {
    return start >= present ? size_t(0) : std::min(length, present - start);
  };
  SetText(out->phone, variable, part(0, phoneLength));
  // The start is held to `present`, so the pointer never passes the end of the bytes even when the
  // part lies wholly beyond them.
  SetText(out->password, variable + std::min(phoneLength, present),
          part(phoneLength, passwordLength));

  const size_t packedStart = phoneLength + passwordLength;
  const size_t packedPresent = part(packedStart, packedLength);
  // The packed length is a single byte, so room for 255 packed bytes suffices for any record.
  char text[UnpackedSize(255)];
  size_t textSize = UnpackText(bytes + DAT_FIXED_SIZE + std::min(packedStart, present),
                               packedPresent, text);
  SetTextAt(out->systemName, text, textSize, 0, systemLength);
  SetTextAt(out->sysopName, text, textSize, systemLength, sysopLength);
  SetTextAt(out->location, text, textSize, systemLength + sysopLength, locationLength);
  CapitalizeWords(out->systemName);
  CapitalizeWords(out->sysopName);
  CapitalizeWords(out->location);
  return true;
}

// Follows the same clipping as DecodeDatRecord but skips CapitalizeWords and the field limit.
std::string DatRecordSysopText(const uint8_t* bytes, size_t size) {
  if (size < DAT_FIXED_SIZE) return "";
  const size_t present = size - DAT_FIXED_SIZE;
  const size_t packedStart = size_t(bytes[DAT_PHONE_LENGTH]) + bytes[DAT_PASSWORD_LENGTH];
  if (packedStart >= present) return "";
  const size_t packed = std::min<size_t>(bytes[DAT_PACKED_LENGTH], present - packedStart);
  char text[UnpackedSize(255)];
  const size_t n = UnpackText(bytes + DAT_FIXED_SIZE + packedStart, packed, text);
  const size_t start = bytes[DAT_SYSTEM_LENGTH];
  if (start >= n) return "";
  return std::string(text + start, std::min<size_t>(bytes[DAT_SYSOP_LENGTH], n - start));
}

NodelistStatus ReadDatRecordBytes(File* file, int32_t offset, uint8_t* bytes, size_t* size) {
  *size = 0;
  if (offset < 0 || !file->Seek(offset)) return NodelistStatus::kDataSeekFailed;
  size_t got = 0;
  if (!file->Read(bytes, DAT_FIXED_SIZE, &got) || got < DAT_FIXED_SIZE)
    return NodelistStatus::kDataReadFailed;
  // At most 3 * 255 = 765 bytes, which with the fixed part just fills DAT_RECORD_READ_MAX.
  size_t variable = size_t(bytes[DAT_PHONE_LENGTH]) + bytes[DAT_PASSWORD_LENGTH] +
                    bytes[DAT_PACKED_LENGTH];
  // Continues where the first read stopped. A short count is accepted here, unlike for the fixed
  // part, and the decoder copes with what is missing.
  if (!file->Read(bytes + DAT_FIXED_SIZE, variable, &got)) return NodelistStatus::kDataReadFailed;
  *size = DAT_FIXED_SIZE + got;
  return NodelistStatus::kListed;
}

NodelistStatus ReadNodeRecord(File* file, int32_t offset, NodeRecord* out) {
  uint8_t bytes[DAT_RECORD_READ_MAX];
  size_t size = 0;
  const NodelistStatus read = ReadDatRecordBytes(file, offset, bytes, &size);
  if (read != NodelistStatus::kListed) return read;
  // The fixed part is whole, so the record decodes.
  (void)DecodeDatRecord(bytes, size, out);
  // Set after decoding, which resets the whole record and would put the offset back to 0.
  out->datOffset = offset;
  return NodelistStatus::kListed;
}

bool DatRecordStorable(const uint8_t* bytes, size_t size) {
  NodeRecord record;
  if (!DecodeDatRecord(bytes, size, &record)) return false;
  uint8_t laid[DAT_RECORD_MAX_SIZE] = {};
  uint16_t length = 0;
  // The size test comes first so that memcmp stays within `bytes`; extra bytes behind the record
  // do not matter.
  BuildDatRecord(record, laid, &length);
  // The length bytes are among those compared, so the stored record is
  // exactly `length` bytes long as well.
  return size >= length && std::memcmp(laid, bytes, length) == 0;
}

void BuildDatRecord(const NodeRecord& record, uint8_t* buffer, uint16_t* length) {
  const size_t phoneLength = TextLength(record.phone);
  const size_t passwordLength = TextLength(record.password);
  const size_t systemLength = TextLength(record.systemName);
  const size_t sysopLength = TextLength(record.sysopName);
  const size_t locationLength = TextLength(record.location);

  PutU16(buffer + DAT_ZONE, record.zone);
  PutU16(buffer + DAT_NET, record.net);
  PutU16(buffer + DAT_NODE, record.node);
  PutU16(buffer + DAT_HUB, record.hub);
  PutI16(buffer + DAT_CALL_COST, record.callCost);
  PutI16(buffer + DAT_USER_COST, record.userCost);
  PutU16(buffer + DAT_FLAGS, record.flags);
  buffer[DAT_MODEM_TYPE] = record.modemType;
  buffer[DAT_PHONE_LENGTH] = uint8_t(phoneLength);
  buffer[DAT_PASSWORD_LENGTH] = uint8_t(passwordLength);
  buffer[DAT_SYSTEM_LENGTH] = uint8_t(systemLength);
  buffer[DAT_SYSOP_LENGTH] = uint8_t(sysopLength);
  buffer[DAT_LOCATION_LENGTH] = uint8_t(locationLength);
  // The division drops any remainder: 2500 would be stored as 8 and read back as 2400.
  // CheckNodeRecord refuses such rates before an add or update.
  buffer[DAT_BAUD] = uint8_t(record.baudRate / DAT_BAUD_UNIT);

  uint8_t* p = buffer + DAT_FIXED_SIZE;
  memcpy(p, record.phone, phoneLength);
  p += phoneLength;
  memcpy(p, record.password, passwordLength);
  p += passwordLength;

  // The three names are joined without terminators, at most 33 + 25 + 29 = 87 characters, so the
  // lengths stored above are what separates them again.
  char names[NODE_SYSTEM_NAME_SIZE + NODE_SYSOP_NAME_SIZE + NODE_LOCATION_SIZE];
  memcpy(names, record.systemName, systemLength);
  memcpy(names + systemLength, record.sysopName, sysopLength);
  memcpy(names + systemLength + sysopLength, record.location, locationLength);
  // Packs straight into the record behind the password; the packed length is known only now, so
  // its byte in the fixed part is filled in last.
  uint8_t packedLength =
      PackText(std::string_view(names, systemLength + sysopLength + locationLength), p);
  buffer[DAT_PACKED_LENGTH] = packedLength;
  *length = uint16_t(DAT_FIXED_SIZE + phoneLength + passwordLength + packedLength);
}

}  // namespace vnk
