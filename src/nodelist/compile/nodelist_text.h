// The text nodelist of FTS-5000, as the weekly list, a daily list or a
// nodelist of another FTN network arrives: lines ending in CR LF or LF,
// the file ending at the first 0x1A (or at its end).
//
// The first line is the header comment, ";A <name> for <date> -- Day
// number <nnn> : <crc>", whose last word is the CRC-16 (polynomial 0x1021,
// start 0, no final exclusive-or) of every byte that follows the first
// line's end, line ends included, up to the 0x1A.  Other lines are comments
// (";" first), empty, or entries:
//
//   FIELD  WHAT
//   1      keyword: Zone, Region, Host, Hub, Pvt, Hold, Down, or empty
//   2      number: the zone, region or net number for Zone, Region and
//          Host; the node number in the current net for the others
//   3      system name, "_" standing for a blank
//   4      location, the same
//   5      sysop name, the same
//   6      phone ("-Unpublished-", or "Unpublished", for Pvt)
//   7      baud rate
//   8...   flags, one to a field ("CM": continuous mail; flags in any
//          letter case)
//
// A pointlist in the Boss format uses the same fields under "Boss,zone:
// net/node" lines, with the keyword "Point" (or empty) for each point.
#ifndef VNK_NODELIST_COMPILE_NODELIST_TEXT_H_
#define VNK_NODELIST_COMPILE_NODELIST_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vnk {

inline constexpr char NODELIST_EOF = 0x1A;

// The lines of `bytes` up to the first 0x1A, without their line ends (a CR
// before the LF is dropped; a last line without an LF counts).  The views
// point into `bytes`.
std::vector<std::string_view> SplitNodelistLines(std::string_view bytes);

// The CRC-16 of FTS-5000 over `bytes`.  NodelistCrc16("123456789") is 0x31C3.
uint16_t NodelistCrc16(std::string_view bytes, uint16_t crc = 0);

// The CRC the header line states: its last word, a number of up to five
// digits that fits 16 bits.  False when there is none.
bool ParseHeaderCrc(std::string_view firstLine, uint16_t* crc);

enum class CrcStatus {
  kMatches,           // the stated CRC is the one of the bytes as they are
  kMatchesAsCrLf,     // the list came with LF line ends; with CR LF it matches
  kMismatch,
  kNoCrc,             // the first line states none
};

struct CrcCheck {
  CrcStatus status = CrcStatus::kNoCrc;
  uint16_t stated = 0;
  uint16_t computed = 0;  // over the bytes as they are
  bool ok() const { return status == CrcStatus::kMatches || status == CrcStatus::kMatchesAsCrLf; }
};

// Checks the header CRC of a whole list file.
CrcCheck CheckNodelistCrc(std::string_view bytes);

// "CRC 22374 matches", "CRC 22374 does not match the list (computed 1234)".
std::string DescribeCrc(const CrcCheck& check);

enum class EntryKeyword { kNone, kZone, kRegion, kHost, kHub, kPvt, kHold, kDown, kPoint, kBoss };

// The fields of one entry line, as views into the line: the names still
// with their underscores (NodelistName gives them with blanks), nothing cut.
struct EntryLine {
  EntryKeyword keyword = EntryKeyword::kNone;
  uint16_t number = 0;
  std::string_view systemName;
  std::string_view location;
  std::string_view sysopName;
  std::string_view phone;
  uint32_t baud = 0;
  bool baudValid = true;  // false: the field is not a number
  bool continuousMail = false;  // a "CM" flag
  // Boss lines only: the boss's address.
  uint16_t bossZone = 0, bossNet = 0, bossNode = 0;
};

enum class LineKind {
  kEntry,
  kComment,  // ";" first
  kBlank,    // nothing but blanks
  kFault,    // an entry line that cannot be read; *problem says why
};

// Reads one line (without its line end).  A Boss line ("Boss,2:250/7") is
// an entry with keyword kBoss and the address filled.  The number must be
// a decimal from 0 to 65535; fewer than 7 fields, an unknown keyword or a
// bad number are faults.  A baud field that is not a number is not a fault
// (baudValid false, baud 0).
LineKind ParseEntryLine(std::string_view line, EntryLine* out, std::string* problem);

// A name field as it is meant: each "_" a blank.
std::string NodelistName(std::string_view field);

// A decimal number of 1 to 10 digits with no sign or blanks; false when the
// text is not one or exceeds `max`.
bool ParseDecimal(std::string_view text, uint32_t max, uint32_t* value);

}  // namespace vnk

#endif  // VNK_NODELIST_COMPILE_NODELIST_TEXT_H_
