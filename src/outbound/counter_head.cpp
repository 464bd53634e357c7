/*
 * Decodes counts, a time and a text from the first bytes kept of small files. Each reader checks
 * its input before it writes, so a false return leaves the output as it was.
 */
#include "outbound/counter_head.h"

#include <algorithm>

#include "outbound/scan.h"
#include "platform/byte_order.h"

namespace vnk {

bool NoConnectTries(std::string_view head, int* tries) {
  if (head.size() < NOCONNECT_READ_SIZE) return false;
  *tries = GetI16(reinterpret_cast<const uint8_t*>(head.data()) + NOCONNECT_TRIES);
  return true;
}

bool ReadConnectCounts(std::string_view head, ConnectCounts* counts) {
  if (head.size() < TRIES_COMMENT) return false;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(head.data());
  counts->good = GetU16(bytes + TRIES_GOOD);
  counts->bad = GetU16(bytes + TRIES_BAD);
  // With 25 bytes in head and a length byte of 80, this gives 20. The comment is a view into head
  // and lives only as long as those bytes.
  const size_t length = std::min<size_t>(bytes[TRIES_COMMENT_LENGTH], head.size() - TRIES_COMMENT);
  counts->comment = head.substr(TRIES_COMMENT, length);
  return true;
}

bool HeldUntil(std::string_view head, int64_t* until) {
  size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
  int64_t value = 0;
  size_t digits = 0;
  // At most 18 digits are taken, which keeps value below 10^18 and so within int64_t.
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9' && digits < 18; ++i, ++digits)
    value = value * 10 + (head[i] - '0');
  if (digits == 0) return false;
  *until = value;
  return true;
}

}  // namespace vnk
