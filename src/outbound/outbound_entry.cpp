#include "outbound/outbound_entry.h"

#include "platform/hex.h"

namespace vnk {

// One row per extension.  A name's extension must be exactly the row's
// (".flo", ".out", ...), or for the rows of ArcMail bundles and no-connect
// counters the row's and one more digit or letter (".su0" to ".suz", ".$$1"):
// a backup or a temporary copy ("00FA0068.outbak", "00FA0069.flo~",
// "00FA006B.hut.old") is Other.  The last row matches every name.
const OutboundType OutboundTypeTable[OUTBOUND_TYPE_COUNT] = {
    {".flo", "FiAt Norm", TYPE_ATTACH_LIST, FLAVOR_NORMAL, false},
    {".clo", "FiAt Crsh", TYPE_ATTACH_LIST, FLAVOR_CRASH, false},
    {".dlo", "FiAt Drec", TYPE_ATTACH_LIST, FLAVOR_DIRECT, false},
    {".hlo", "FiAt Hold", TYPE_ATTACH_LIST, FLAVOR_HOLD, false},
    {".nfo", "FiAt Leav", TYPE_ATTACH_LIST, FLAVOR_LEAVE, false},
    {".su", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".mo", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".tu", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".we", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".th", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".fr", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".sa", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL, true},
    {".out", "Poll Norm", TYPE_PACKET, FLAVOR_NORMAL, false},
    {".cut", "Poll Crsh", TYPE_PACKET, FLAVOR_CRASH, false},
    {".dut", "Poll Drec", TYPE_PACKET, FLAVOR_DIRECT, false},
    {".hut", "Poll Hold", TYPE_PACKET, FLAVOR_HOLD, false},
    {".not", "Poll Leav", TYPE_PACKET, FLAVOR_LEAVE, false},
    {".req", "FileReq", TYPE_REQUEST, FLAVOR_NORMAL, false},
    {".tic", "Tick", TYPE_TICK, FLAVOR_NORMAL, false},
    {".$$", "NoConnect", TYPE_NO_CONNECT, FLAVOR_NORMAL, true},
    {".bsy", "NodeBusy", TYPE_BUSY, FLAVOR_NORMAL, false},
    {".ilo", "FiAt Immd", TYPE_ATTACH_LIST, FLAVOR_IMMEDIATE, false},
    {".iut", "Poll Immd", TYPE_PACKET, FLAVOR_IMMEDIATE, false},
    {".csy", "CallBusy", TYPE_CALL_BUSY, FLAVOR_NORMAL, false},
    {".hld", "Held", TYPE_HELD, FLAVOR_NORMAL, false},
    {".try", "Tries", TYPE_TRIES, FLAVOR_NORMAL, false},
    {".z", "BadWaZoo", TYPE_BAD_ZONE, FLAVOR_NORMAL, false},
    {"", "Other", TYPE_OTHER, FLAVOR_NORMAL, false},
};

namespace {

// The longest extension a row matches: ".flo", ".su0", ".$$1".
constexpr size_t kLongestExtension = 4;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

bool IsDigitOrLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

// True when the lower-cased extension `ext` is the row's.
bool RowMatches(const OutboundType& row, std::string_view ext) {
  std::string_view x = row.extension;
  if (row.oneMore) return ext.size() == x.size() + 1 && ext.substr(0, x.size()) == x &&
                          IsDigitOrLetter(ext.back());
  return ext == x;
}

}  // namespace

uint32_t ClassifyName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || name.size() - dot > kLongestExtension) return TYPE_OTHER;
  // Matched in lower case; the name itself stays as it is.
  char lower[kLongestExtension];
  const size_t n = name.size() - dot;
  for (size_t i = 0; i < n; ++i) lower[i] = LowerAscii(name[dot + i]);
  const std::string_view ext(lower, n);
  for (const OutboundType& row : OutboundTypeTable) {
    if (row.typeBits == TYPE_OTHER) break;
    if (!RowMatches(row, ext)) continue;
    // A type that names a node by the file's name needs eight hex digits.
    if (row.typeBits != TYPE_TICK && !IsNodeFileName(name)) return TYPE_OTHER;
    return row.typeBits | FlavorWord(row.flavor);
  }
  return TYPE_OTHER;
}

const char* TypeName(uint32_t typeWord) {
  for (const OutboundType& row : OutboundTypeTable) {
    if ((row.typeBits | FlavorWord(row.flavor)) == typeWord) return row.typeName;
  }
  return nullptr;
}

bool IsNodeFileName(std::string_view name) {
  // The length test comes first because it makes index 8 valid.
  return name.size() >= 9 && name[8] == '.' && IsHexText(name.substr(0, 8));
}

uint32_t TypeRank(uint32_t typeWord) {
  // By the position of the type bit.
  static constexpr uint8_t kRank[16] = {
      0,   // TYPE_BUSY
      3,   // TYPE_ATTACH_LIST
      4,   // TYPE_ATTACHED_FILE
      5,   // TYPE_ARCMAIL
      6,   // TYPE_TICK
      7,   // TYPE_PACKET
      8,   // TYPE_REQUEST
      9,   // TYPE_REQUESTED_FILE
      10,  // TYPE_NO_CONNECT
      12,  // TYPE_BAD_ZONE
      13,  // TYPE_OTHER
      1,   // TYPE_CALL_BUSY
      2,   // TYPE_HELD
      11,  // TYPE_TRIES
      14, 15,
  };
  // Dropping the flavor makes all packets rank alike: 0x40020 leaves 0x20, which is bit 5 and so
  // rank 7.
  uint32_t bits = TypeBits(typeWord);
  // Counting trailing zeros is undefined for 0, so a word without a type bit leaves here, with the
  // rank of a busy flag.
  if (bits == 0) return 0;
  return kRank[__builtin_ctz(bits)];
}

const char* ExtensionForType(uint32_t typeWord) {
  for (const OutboundType& row : OutboundTypeTable) {
    // The first row wins where several share a word, so ArcMail gives ".su" whatever weekday
    // extension the file had.
    if ((row.typeBits | FlavorWord(row.flavor)) == typeWord) return row.extension;
  }
  return nullptr;
}

}  // namespace vnk
