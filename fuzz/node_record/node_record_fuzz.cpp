// Fuzz target of the NODEX.DAT record reader and the packed text: the input
// is read as a record (the reader holds every length a length byte can
// give), then the record is laid out again and read back, and the input is
// unpacked as packed text and packed again.
//
// A crash, a sanitizer report, a text that runs out of its field, or a
// record that does not read back as it was laid out is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nodelist/node_record.h"
#include "nodelist/packed_text.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

template <size_t N>
bool Terminated(const char (&field)[N]) {
  return memchr(field, '\0', N) != nullptr;
}

bool SameFields(const vnk::NodeRecord& a, const vnk::NodeRecord& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.hub == b.hub &&
         a.callCost == b.callCost && a.userCost == b.userCost && a.flags == b.flags &&
         a.modemType == b.modemType && a.baudRate == b.baudRate &&
         strcmp(a.sysopName, b.sysopName) == 0 && strcmp(a.systemName, b.systemName) == 0 &&
         strcmp(a.location, b.location) == 0 && strcmp(a.phone, b.phone) == 0 &&
         strcmp(a.password, b.password) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vnk::NodeRecord r;
  if (vnk::DecodeDatRecord(data, size, &r)) {
    Check(Terminated(r.sysopName) && Terminated(r.systemName) && Terminated(r.phone) &&
          Terminated(r.location) && Terminated(r.password));
    Check(r.baudRate <= vnk::DAT_BAUD_MAX * vnk::DAT_BAUD_UNIT);
    // What was read lays out within the largest record and reads back.
    uint8_t buffer[vnk::DAT_RECORD_MAX_SIZE] = {};
    uint16_t length = 0;
    vnk::BuildDatRecord(r, buffer, &length);
    Check(length >= vnk::DAT_FIXED_SIZE && length <= vnk::DAT_RECORD_MAX_SIZE);
    vnk::NodeRecord again;
    Check(vnk::DecodeDatRecord(buffer, length, &again));
    // The baud rate is kept in steps of 300.
    r.baudRate = uint16_t(r.baudRate / vnk::DAT_BAUD_UNIT * vnk::DAT_BAUD_UNIT);
    Check(SameFields(r, again));
  } else {
    Check(size < vnk::DAT_FIXED_SIZE);
  }

  // Packed text: three characters per word, each of the alphabet (or cut
  // at a value with no symbol); packing the text again keeps its length.
  size_t count = size & ~size_t(1);
  if (count > 254) count = 254;
  std::string text(vnk::UnpackedSize(count), '\0');
  size_t n = vnk::UnpackText(data, count, text.data());
  Check(n <= count / 2 * 3 && text[n] == '\0');
  text.resize(n);
  uint8_t packed[vnk::PACK_MAX_BYTES] = {};
  uint8_t bytes = vnk::PackText(text, packed);
  const size_t packedChars = n < vnk::PACK_MAX_CHARS ? n : vnk::PACK_MAX_CHARS;
  Check(bytes == (packedChars + 2) / 3 * 2);
  return 0;
}
