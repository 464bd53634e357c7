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
#include <thread>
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

// The CRC of the bytes that follow a list's first line, taken as they
// arrive: over the bytes as they are, and over the same bytes with CR LF in
// place of every LF that no CR comes before (a list whose line ends were
// turned into LF on the way was summed over CR LF).  The two are one sum
// up to the first such LF.
class NodelistCrcStream {
 public:
  void Add(std::string_view bytes);
  uint16_t crc() const { return crc_; }
  uint16_t crcCrLf() const { return bareLf_ ? crcCrLf_ : crc_; }
  bool bareLf() const { return bareLf_; }

 private:
  uint16_t crc_ = 0, crcCrLf_ = 0;
  bool bareLf_ = false;
  bool lastCr_ = false;  // the last byte so far was a CR
};

// A list as it arrives, in pieces of any size: its lines as
// SplitNodelistLines gives them, each handed on as soon as it is whole, and
// its CRC checked as CheckNodelistCrc checks it on the way (on a thread of
// its own for a large piece, while the lines are handed on).
//
//   NodelistLineSplitter split;
//   while (read(piece)) split.Add(piece, onLine);
//   split.End(onLine);
//   CrcCheck crc = split.Crc();
class NodelistLineSplitter {
 public:
  NodelistLineSplitter() = default;
  ~NodelistLineSplitter() { Join(); }
  NodelistLineSplitter(const NodelistLineSplitter&) = delete;
  NodelistLineSplitter& operator=(const NodelistLineSplitter&) = delete;

  // Calls onLine(line) for every line of `piece` that is whole now (the
  // views live until the call returns).  Nothing after the first 0x1A.
  template <class OnLine>
  void Add(std::string_view piece, OnLine&& onLine);
  // The last line, when the list does not end with a line end.
  template <class OnLine>
  void End(OnLine&& onLine);
  // The check of the list's CRC; after End.
  CrcCheck Crc() const;

 private:
  // The bytes of `piece` the CRC covers (those after the first line);
  // true when it is worth a thread of its own.
  std::string_view Region(std::string_view piece) const;
  // Starts the CRC of `region` (on a thread when it is large); Join waits for it.
  void SumRegion(std::string_view region);
  void Join();
  // A line with its CR (when there is one) and without its LF, as it is
  // handed on; the first gives the CRC the list states.
  std::string_view Take(std::string_view raw);

  std::string carry_;     // a line not yet whole
  bool stopped_ = false;  // at the 0x1A
  bool header_ = true;    // the first line is not whole yet
  bool headerTaken_ = false;
  bool hasCrc_ = false;
  uint16_t stated_ = 0;
  NodelistCrcStream crc_;
  std::thread summer_;  // the CRC of the piece being split, when it is large
};

template <class OnLine>
void NodelistLineSplitter::Add(std::string_view piece, OnLine&& onLine) {
  if (stopped_) return;
  const size_t eof = piece.find(NODELIST_EOF);
  if (eof != std::string_view::npos) {
    piece = piece.substr(0, eof);
    stopped_ = true;
  }
  SumRegion(Region(piece));
  size_t start = 0;
  for (size_t lf = piece.find('\n'); lf != std::string_view::npos; lf = piece.find('\n', start)) {
    header_ = false;
    if (carry_.empty()) {
      onLine(Take(piece.substr(start, lf - start)));
    } else {
      carry_.append(piece.substr(start, lf - start));
      onLine(Take(carry_));
      carry_.clear();
    }
    start = lf + 1;
  }
  carry_.append(piece.substr(start));
  Join();
}

template <class OnLine>
void NodelistLineSplitter::End(OnLine&& onLine) {
  if (!carry_.empty()) onLine(Take(carry_));
  carry_.clear();
  stopped_ = true;
}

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
