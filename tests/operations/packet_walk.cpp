/*
 * Builds small packets in memory and takes packets apart again, so tests can compare contents
 * instead of raw files. The builders nest: packed messages are made first, joined if there are
 * several, and handed to PacketBytes, which adds the header and the closing zero word. WalkPacket
 * reads the same layout back and checks bounds before each read.
 */
#include "operations/packet_walk.h"

#include <fstream>
#include <sstream>

#include "platform/byte_order.h"

namespace vnk::test {

namespace {

constexpr size_t kHeader = 58;
// Seven words of two bytes each.
constexpr size_t kMessageFixed = 14;  // type, four address words, attribute, cost
constexpr size_t kDateSize = 20;

// The NUL-terminated string at *at, at most `limit` bytes with its NUL;
// false when there is none.
bool TakeString(std::string_view p, size_t* at, size_t limit, std::string* out) {
  // The limit counts the NUL: with a limit of 20, a NUL 19 bytes on is accepted and one 20 bytes
  // on is not. On false, *at stays where it was.
  size_t nul = p.find('\0', *at);
  if (nul == std::string_view::npos || nul - *at >= limit) return false;
  out->assign(p.substr(*at, nul - *at));
  *at = nul + 1;
  return true;
}

void Put16(std::string* s, size_t at, uint16_t v) {
  (*s)[at] = char(v & 0xFF);
  (*s)[at + 1] = char(v >> 8);
}

}  // namespace

// On false, the messages read before the bad spot stay in the vector.
bool WalkPacket(std::string_view p, std::vector<PackedMessage>* messages) {
  messages->clear();
  size_t at = kHeader;
  for (;;) {
    if (at + 2 > p.size()) return false;
    uint16_t type = GetU16(reinterpret_cast<const uint8_t*>(p.data()) + at);
    // A zero word ends the packet only as its last two bytes; anything after it makes the walk
    // fail.
    if (type == 0) return at + 2 == p.size();
    if (type != 2 || at + kMessageFixed > p.size()) return false;
    size_t start = at;
    at += kMessageFixed;
    PackedMessage m;
    std::string date;
    if (!TakeString(p, &at, kDateSize, &date) || !TakeString(p, &at, 36, &m.to) ||
        !TakeString(p, &at, 36, &m.from) || !TakeString(p, &at, 72, &m.subject) ||
        !TakeString(p, &at, p.size(), &m.text))
      return false;
    m.bytes.assign(p.substr(start, at - start));
    messages->push_back(std::move(m));
  }
}

std::string PackedMessageBytes(uint16_t destNet, uint16_t destNode, const std::string& subject,
                               const std::string& text) {
  // Attribute and cost, at offsets 10 and 12, stay zero.
  std::string m(kMessageFixed, '\0');
  Put16(&m, 0, 2);
  Put16(&m, 2, 7);
  Put16(&m, 4, destNode);
  Put16(&m, 6, 250);
  Put16(&m, 8, destNet);
  std::string date = "22 Dec 25  10:40:00";
  m += date + std::string(kDateSize - date.size(), '\0');
  // Each '\0' is added as a char, since a "\0" literal would append nothing.
  m += std::string("Sysop") + '\0' + "Demo Sysop" + '\0' + subject + '\0' + text + '\0';
  return m;
}

std::string PacketBytes(uint16_t destNet, uint16_t destNode, const std::string& messages) {
  std::string p(kHeader, '\0');
  Put16(&p, 0, 7);
  Put16(&p, 2, destNode);
  Put16(&p, 4, 2025);
  Put16(&p, 6, 11);
  Put16(&p, 8, 22);
  Put16(&p, 18, 2);
  Put16(&p, 20, 250);
  Put16(&p, 22, destNet);
  p[24] = char(0xFF);
  Put16(&p, 34, 2);
  Put16(&p, 36, 2);
  p += messages;
  p += std::string(2, '\0');
  return p;
}

// An empty message takes 54 bytes here, so a size of 200 leaves 200 - 60 - 54 = 86 bytes of text.
std::string PacketOfSize(uint16_t destNet, uint16_t destNode, size_t size) {
  if (size <= kHeader + 2) return PacketBytes(destNet, destNode);
  std::string empty = PackedMessageBytes(destNet, destNode, "s", "");
  size_t room = size - (kHeader + 2) - empty.size();
  return PacketBytes(destNet, destNode,
                     PackedMessageBytes(destNet, destNode, "s", std::string(room, 't')));
}

// A file that cannot be opened gives an empty string.
std::string TestData(const std::string& relative) {
  std::ifstream in(std::string(VNK_TEST_DATA) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vnk::test
