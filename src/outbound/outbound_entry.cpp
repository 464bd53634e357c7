/*
 * Turns outbound file names into type words and supplies the cell texts of a list row.
 * Classification lower-cases a copy of the name from its first dot, walks the type table in order
 * and joins the matching row's type bit with its shifted flavor. The same table, searched by type
 * word, gives an extension back, and a separate rank table orders the types for the list's sort
 * key.
 */
#include "outbound/outbound_entry.h"

#include "platform/hex.h"

namespace vnk {

// Searched in this order; the last row matches every extension.
const OutboundType OutboundTypeTable[OUTBOUND_TYPE_COUNT] = {
    {".flo", "FiAt Norm", TYPE_ATTACH_LIST, FLAVOR_NORMAL},
    {".clo", "FiAt Crsh", TYPE_ATTACH_LIST, FLAVOR_CRASH},
    {".dlo", "FiAt Drec", TYPE_ATTACH_LIST, FLAVOR_DIRECT},
    {".hlo", "FiAt Hold", TYPE_ATTACH_LIST, FLAVOR_HOLD},
    {".nfo", "FiAt Leav", TYPE_ATTACH_LIST, FLAVOR_LEAVE},
    {".su", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".mo", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".tu", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".we", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".th", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".fr", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".sa", "ArcMail", TYPE_ARCMAIL, FLAVOR_NORMAL},
    {".out", "Poll Norm", TYPE_PACKET, FLAVOR_NORMAL},
    {".cut", "Poll Crsh", TYPE_PACKET, FLAVOR_CRASH},
    {".dut", "Poll Drec", TYPE_PACKET, FLAVOR_DIRECT},
    {".hut", "Poll Hold", TYPE_PACKET, FLAVOR_HOLD},
    {".not", "Poll Leav", TYPE_PACKET, FLAVOR_LEAVE},
    {".req", "FileReq", TYPE_REQUEST, FLAVOR_NORMAL},
    {".tic", "Tick", TYPE_TICK, FLAVOR_NORMAL},
    {".$$", "NoConnect", TYPE_NO_CONNECT, FLAVOR_NORMAL},
    {".bsy", "NodeBusy", TYPE_BUSY, FLAVOR_NORMAL},
    {".ilo", "FiAt Immd", TYPE_ATTACH_LIST, FLAVOR_IMMEDIATE},
    {".iut", "Poll Immd", TYPE_PACKET, FLAVOR_IMMEDIATE},
    {".csy", "CallBusy", TYPE_CALL_BUSY, FLAVOR_NORMAL},
    {".hld", "Held", TYPE_HELD, FLAVOR_NORMAL},
    {".try", "Tries", TYPE_TRIES, FLAVOR_NORMAL},
    {".z", "BadWaZoo", TYPE_BAD_ZONE, FLAVOR_NORMAL},
    {"", "Other", TYPE_OTHER, FLAVOR_NORMAL},
};

namespace {

// Relies on the catch-all row staying last in the table; a row added behind it would become the
// fallback.
constexpr const OutboundType& kOtherRow = OutboundTypeTable[OUTBOUND_TYPE_COUNT - 1];

void SetShownName(OutboundEntry* entry) {
  entry->shownName.assign(entry->name);
  LowerExtension(&entry->shownName);
}

}  // namespace

// The views returned point into the record, the entry or the type table, so they hold only until
// that text changes.
std::string_view EntryRecord::Cell(int column) const {
  const OutboundEntry* e = entry();
  switch (column) {
    case COLUMN_ADDRESS:
      return addressShown ? std::string_view(addressText) : std::string_view();
    case COLUMN_TYPE:
      return e->typeName != nullptr ? std::string_view(e->typeName) : std::string_view();
    case COLUMN_DATE:
      return dateText;
    case COLUMN_TIME:
      return timeText;
    case COLUMN_SIZE:
      return sizeText;
    case COLUMN_NAME:
      // Tested before triesText, so a listed entry shows its line even if triesText is set.
      if (IsListedEntry(*e)) return e->listedPath;
      if (!triesText.empty()) return triesText;
      return e->shownName;
    default:
      return std::string_view();
  }
}

void LowerExtension(std::string* name) {
  size_t dot = name->find('.');
  if (dot == std::string::npos) return;
  for (size_t i = dot + 1; i < name->size(); ++i) {
    char c = (*name)[i];
    if (c >= 'A' && c <= 'Z') (*name)[i] = char(c + ('a' - 'A'));
  }
}

uint32_t ClassifyName(std::string_view shownName, const char** typeName) {
  size_t dot = shownName.find('.');
  if (dot == std::string_view::npos) {
    *typeName = kOtherRow.typeName;
    return kOtherRow.typeBits;
  }
  // Keeps the dot, since the rows carry theirs: "139c0002.cut" gives ".cut".
  std::string_view ext = shownName.substr(dot);
  for (const OutboundType& row : OutboundTypeTable) {
    // Does the extension begin with the row's?
    const char* x = row.extension;
    size_t n = 0;
    while (x[n] != '\0' && n < ext.size() && ext[n] == x[n]) ++n;
    // A row passes once its own text is used up: ".su1" stops at n = 3 and matches ".su", while
    // ".s" fails.
    if (x[n] != '\0') continue;
    if (row.typeBits == TYPE_BAD_ZONE && ext.size() != n) break;  // .zip, .z01: Other
    if (row.typeBits != TYPE_TICK && row.typeBits != TYPE_OTHER && !IsNodeFileName(shownName))
      break;  // no node in the name
    *typeName = row.typeName;
    // For ".cut" this joins 0x20 with the flavor in the high half, giving 0x40020.
    return row.typeBits | FlavorWord(row.flavor);
  }
  *typeName = kOtherRow.typeName;
  return kOtherRow.typeBits;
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

uint32_t ClassifyFile(OutboundEntry* entry) {
  SetShownName(entry);
  return ClassifyName(entry->shownName, &entry->typeName);
}

void SetEntryName(OutboundEntry* entry, std::string_view name) {
  entry->name.assign(name);
  // Must follow the assignment, as the shown name is copied from the new one.
  SetShownName(entry);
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
