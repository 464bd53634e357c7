/*
 * Reads nodelist text from raw bytes up to parsed entry lines. Text is cut into lines at its
 * end-of-file mark, the first line may state a CRC, and the bytes behind that line are summed
 * piece by piece, both as they stand and as if each line ended in CR LF. The splitter hands large
 * regions to a thread for summing, so its result may be read only after that thread has been
 * joined. Separately, entry parsing sorts a line into blank, comment, fault or entry, and fills
 * the entry from its first seven comma-separated fields and the flags behind them.
 */
#include "nodelist/compile/nodelist_text.h"

#include <array>
#include <cstring>

#include "nodelist/compile/compile_text.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// Table k gives the CRC of a byte followed by k zero bytes, so that eight
// bytes are taken in one step (slicing by eight).
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
// The CRC is 16 bits wide, taken from the top bit down with polynomial 0x1021. For byte 1, 0x0100
// is shifted to 0x8000 in seven steps and the eighth gives 0x1021, so t[0][1] is 0x1021.
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = uint16_t(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    t[0][size_t(i)] = crc;
  }
  // Appending a zero byte is one ordinary CRC step, so each table follows from the one before:
  // t[1][1] is 0x2100 ^ t[0][0x10] = 0x2100 ^ 0x1231 = 0x3331. The tables must be filled in rising
  // k.
  for (size_t k = 1; k < 8; ++k)
    for (size_t i = 0; i < 256; ++i)
      t[k][i] = uint16_t((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
  return t;
}
constexpr CrcTables kCrc = MakeCrcTables();

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

struct KeywordName {
  const char* name;
  EntryKeyword keyword;
};
// ReadKeyword folds both sides to lower case, so the spelling here is free, but a name longer than
// its six-character buffer could not match. The empty name stands for a line that begins with a
// comma.
constexpr KeywordName kKeywords[] = {
    {"", EntryKeyword::kNone},       {"Zone", EntryKeyword::kZone}, {"Region", EntryKeyword::kRegion},
    {"Host", EntryKeyword::kHost},   {"Hub", EntryKeyword::kHub},   {"Pvt", EntryKeyword::kPvt},
    {"Hold", EntryKeyword::kHold},   {"Down", EntryKeyword::kDown}, {"Point", EntryKeyword::kPoint},
    {"Boss", EntryKeyword::kBoss},
};

// "2:250/7" into its three numbers.
bool ParseNodeAddress(std::string_view text, uint16_t* zone, uint16_t* net, uint16_t* node) {
  // The first colon and first slash split the text, so "2:250/7" gives "2", "250" and "7". A
  // second separator ends up inside a number and ParseDecimal refuses it. The results are stored
  // only once all three numbers have been read.
  const size_t colon = text.find(':'), slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return false;
  uint32_t z = 0, n = 0, f = 0;
  if (!ParseDecimal(Trim(text.substr(0, colon)), 65535, &z) ||
      !ParseDecimal(Trim(text.substr(colon + 1, slash - colon - 1)), 65535, &n) ||
      !ParseDecimal(Trim(text.substr(slash + 1)), 65535, &f))
    return false;
  *zone = uint16_t(z);
  *net = uint16_t(n);
  *node = uint16_t(f);
  return true;
}

}  // namespace

// Blank lines are kept, so a line's index plus one is its line number. A last line without LF is
// still returned, while a closing LF adds no empty line: "a\r\nb\n" gives "a" and "b". The views
// point into `bytes`, which must outlive them.
std::vector<std::string_view> SplitNodelistLines(std::string_view bytes) {
  const size_t eof = bytes.find(NODELIST_EOF);
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    const size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

uint16_t NodelistCrc16(std::string_view bytes, uint16_t crc) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    // The running CRC is 16 bits, so it touches only the first two bytes of the eight. Each byte
    // uses the table for the number of bytes behind it: p[0] has seven, hence table 7, and p[7]
    // has none.
    crc = uint16_t(kCrc[7][(crc >> 8) ^ p[0]] ^ kCrc[6][(crc & 0xFF) ^ p[1]] ^ kCrc[5][p[2]] ^
                   kCrc[4][p[3]] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^
                   kCrc[0][p[7]]);
  }
  for (; n > 0; --n, ++p) crc = uint16_t((crc << 8) ^ kCrc[0][((crc >> 8) ^ *p) & 0xFF]);
  return crc;
}

bool ParseHeaderCrc(std::string_view firstLine, uint16_t* crc) {
  std::string_view s = Trim(firstLine);
  if (s.empty() || s.front() != ';') return false;
  // The last colon counts, because the text of the header may hold others. At most five digits may
  // follow it, blanks around them aside, and `crc` is left alone when the line does not qualify.
  const size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return false;
  uint32_t value = 0;
  std::string_view word = Trim(s.substr(colon + 1));
  if (word.empty() || word.size() > 5 || !ParseDecimal(word, 65535, &value)) return false;
  *crc = uint16_t(value);
  return true;
}

CrcCheck CheckNodelistCrc(std::string_view bytes) {
  NodelistLineSplitter split;
  const auto ignore = [](std::string_view) {};
  split.Add(bytes, ignore);
  split.End(ignore);
  return split.Crc();
}

// Keeps two sums: crc_ of the bytes as they are, and crcCrLf_ with every bare LF taken as CR LF.
// They are equal up to the first bare LF, so until then only crc_ is computed. For "a\nb" both
// take "a", then crc_ takes "\nb" and crcCrLf_ takes "\r\n" and "b".
void NodelistCrcStream::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  // An LF that opens a piece is judged by the last byte of the piece before it, so lastCr_ may be
  // updated only when the piece is finished. Otherwise a CR LF split between two pieces would
  // count as bare.
  const auto bareAt = [&](size_t lf) { return !(lf > 0 ? bytes[lf - 1] == '\r' : lastCr_); };
  size_t from = 0;  // where the two sums part
  if (!bareLf_) {
    size_t lf = bytes.find('\n');
    while (lf != std::string_view::npos && !bareAt(lf)) lf = bytes.find('\n', lf + 1);
    if (lf == std::string_view::npos) {
      crc_ = NodelistCrc16(bytes, crc_);
      lastCr_ = bytes.back() == '\r';
      return;
    }
    crc_ = NodelistCrc16(bytes.substr(0, lf), crc_);
    crcCrLf_ = crc_;
    bareLf_ = true;
    from = lf;
  }
  crc_ = NodelistCrc16(bytes.substr(from), crc_);
  size_t segment = from;
  // Runs between bare LFs go into the sum unchanged, including any proper CR LF within them. Only
  // the bare LF itself is replaced, and the next run starts behind it.
  for (size_t lf = bytes.find('\n', from); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
    if (!bareAt(lf)) continue;
    crcCrLf_ = NodelistCrc16(bytes.substr(segment, lf - segment), crcCrLf_);
    crcCrLf_ = NodelistCrc16("\r\n", crcCrLf_);
    segment = lf + 1;
  }
  crcCrLf_ = NodelistCrc16(bytes.substr(segment), crcCrLf_);
  lastCr_ = bytes.back() == '\r';
}

namespace {
// A piece whose CRC is worth a thread of its own.
constexpr size_t kThreadedSum = size_t(256) << 10;
}  // namespace

// The header line is not part of its own CRC. While header_ is set, summing starts behind the
// first LF of the piece, and a piece without one adds nothing.
std::string_view NodelistLineSplitter::Region(std::string_view piece) const {
  if (!header_) return piece;
  const size_t lf = piece.find('\n');
  return lf == std::string_view::npos ? std::string_view() : piece.substr(lf + 1);
}

// A region of 256 KiB or more is summed on a thread that holds only a view. Until Join returns,
// the bytes must stay alive, crc_ must be left alone and no second region may be started, since
// assigning to a thread that is still joinable ends the program.
void NodelistLineSplitter::SumRegion(std::string_view region) {
  if (region.size() < kThreadedSum)
    crc_.Add(region);
  else
    summer_ = std::thread([this, region] { crc_.Add(region); });
}

void NodelistLineSplitter::Join() {
  if (summer_.joinable()) summer_.join();
}

std::string_view NodelistLineSplitter::Take(std::string_view raw) {
  const std::string_view line =
      !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
  if (!headerTaken_) {
    // The first line states the CRC of what follows it.
    headerTaken_ = true;
    hasCrc_ = ParseHeaderCrc(line, &stated_);
  }
  return line;
}

// Reads crc_ without waiting for the summing thread, so that must have been joined. The CR LF sum
// is consulted only after a bare LF was seen, because before that it is not kept up to date.
CrcCheck NodelistLineSplitter::Crc() const {
  CrcCheck check;
  if (!hasCrc_) return check;
  check.stated = stated_;
  check.computed = crc_.crc();
  if (crc_.crc() == stated_)
    check.status = CrcStatus::kMatches;
  else
    check.status = crc_.bareLf() && crc_.crcCrLf() == stated_ ? CrcStatus::kMatchesAsCrLf
                                                              : CrcStatus::kMismatch;
  return check;
}

std::string DescribeCrc(const CrcCheck& check) {
  const unsigned stated = check.stated;
  switch (check.status) {
    case CrcStatus::kMatches: return CompileText(IDS_CRC_MATCHES, stated);
    case CrcStatus::kMatchesAsCrLf: return CompileText(IDS_CRC_MATCHES_CRLF, stated);
    case CrcStatus::kMismatch:
      return CompileText(IDS_CRC_MISMATCH, stated, unsigned(check.computed));
    case CrcStatus::kNoCrc: return CompileText(IDS_CRC_NONE);
  }
  return "";
}

std::string NodelistName(std::string_view field) {
  std::string s(field);
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

bool ParseDecimal(std::string_view text, uint32_t max, uint32_t* value) {
  // Ten digits at most keep the value below 10^10, far from overflowing 64 bits, so comparing with
  // `max` can wait until the end. Signs and blanks are refused, leading zeros are accepted, and
  // `value` is written only on success.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > max) return false;
  *value = uint32_t(v);
  return true;
}

namespace {

// The keyword of an entry line (blanks around it taken off), in any letter
// case; false for one that is none.
bool ReadKeyword(std::string_view word, EntryKeyword* keyword) {
  char w[6];
  // Must come before the copy, which would otherwise run past the buffer; six characters are just
  // enough for "Region".
  if (word.size() > sizeof w) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    w[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
  }
  const std::string_view folded(w, word.size());
  for (const KeywordName& k : kKeywords) {
    if (folded.size() != std::char_traits<char>::length(k.name)) continue;
    bool same = true;
    for (size_t i = 0; i < folded.size() && same; ++i) {
      const char c = k.name[i];
      same = folded[i] == (c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
    if (same) {
      *keyword = k.keyword;
      return true;
    }
  }
  return false;
}

// The first `c` from `p` on, or `end`: eight bytes at a time (fields are
// short, and a call of memchr for each costs more than the search).
const char* FindByte(const char* p, const char* end, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t pattern = kOnes * uint8_t(c);
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    memcpy(&word, p, 8);
    const uint64_t x = word ^ pattern;  // a zero byte where `c` is
    // A borrow can mark a byte above a true zero byte by mistake, but the lowest mark is exact.
    // That is the first byte in memory on a little-endian machine: a match in byte 2 sets bit 23,
    // and 23 >> 3 is 2.
    const uint64_t zeros = (x - kOnes) & ~x & kHighs;
    if (zeros != 0) return p + (__builtin_ctzll(zeros) >> 3);  // the lowest is the first
  }
  while (p < end && *p != c) ++p;
  return p;
}

// Whether one of the comma-separated flags in `flags` is CM (any letter
// case, blanks around it).
bool HasContinuousMail(std::string_view flags) {
  const char* end = flags.data() + flags.size();
  // When the last flag is reached, `comma` equals `end`, so `start` moves past `end` and the loop
  // stops. The flag must match whole: "XA, cm" counts, "CMX" does not.
  for (const char* start = flags.data(); start <= end;) {
    const char* comma = FindByte(start, end, ',');
    // (Only a field of two letters and blanks can be CM.)
    if (comma - start >= 2) {
      const std::string_view flag = Trim(std::string_view(start, size_t(comma - start)));
      if (flag.size() == 2 && (flag[0] | 0x20) == 'c' && (flag[1] | 0x20) == 'm') return true;
    }
    start = comma + 1;
  }
  return false;
}

}  // namespace

// `problem` is set only for kFault, and `out` is left untouched for a blank or comment line. After
// a fault `out` may be partly filled and should not be used.
LineKind ParseEntryLine(std::string_view line, EntryLine* out, std::string* problem) {
  const char* p = line.data();
  const char* end = p + line.size();
  const char* first = p;
  while (first < end && IsBlank(*first)) ++first;
  if (first == end) return LineKind::kBlank;
  if (*first == ';') return LineKind::kComment;
  *out = EntryLine();
  // The first seven fields, and where the flags begin (behind the seventh
  // comma; none when the line has no more).  Only the fields found are
  // looked at.
  struct Field {
    const char* at;
    size_t size;
    operator std::string_view() const { return std::string_view(at, size); }  // NOLINT
  } fields[7];
  // Entries of `fields` from `count` on are uninitialised, so each use below must first be covered
  // by a check of `count`.
  size_t count = 0;
  const char* flags = nullptr;
  for (const char* start = p;;) {
    const char* c = FindByte(start, end, ',');
    fields[count++] = {start, size_t(c - start)};
    if (c == end) break;
    start = c + 1;
    if (count == 7) {
      flags = start;
      break;
    }
  }

  const std::string_view keyword = Trim(fields[0]);
  if (!ReadKeyword(keyword, &out->keyword)) {
    *problem = "unknown keyword \"" + std::string(keyword) + "\"";
    return LineKind::kFault;
  }
  // A Boss line has just a keyword and an address, so it has to be handled before the seven-field
  // check that would reject it.
  if (out->keyword == EntryKeyword::kBoss) {
    if (count < 2 || !ParseNodeAddress(Trim(fields[1]), &out->bossZone, &out->bossNet,
                                       &out->bossNode)) {
      *problem = "the Boss line does not name an address as zone:net/node";
      return LineKind::kFault;
    }
    return LineKind::kEntry;
  }
  if (count < 7) {
    *problem = "too few fields (" + std::to_string(count) + " of at least 7)";
    return LineKind::kFault;
  }
  uint32_t number = 0;
  const std::string_view numberText = Trim(fields[1]);
  if (!ParseDecimal(numberText, 65535, &number)) {
    *problem = "the number \"" + std::string(numberText) + "\" is not one from 0 to 65535";
    return LineKind::kFault;
  }
  // Zero is refused for a Zone entry only; other keywords may carry it.
  if (number == 0 && out->keyword == EntryKeyword::kZone) {
    *problem = "zone number 0";
    return LineKind::kFault;
  }
  out->number = uint16_t(number);
  out->systemName = fields[2];
  out->location = fields[3];
  out->sysopName = fields[4];
  out->phone = fields[5];
  uint32_t baud = 0;
  // An unreadable baud rate does not reject the entry: the rate becomes 0 and baudValid tells the
  // caller.
  out->baudValid = ParseDecimal(Trim(fields[6]), 0xFFFFFFFFu, &baud);
  out->baud = out->baudValid ? baud : 0;
  // The flags: every field after the baud rate.
  if (flags != nullptr) out->continuousMail = HasContinuousMail(std::string_view(flags, size_t(end - flags)));
  return LineKind::kEntry;
}

}  // namespace vnk
