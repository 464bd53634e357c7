#include "nodelist/compile/nodelist_text.h"

#include <array>

#include "nodelist/compile/compile_text.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// Table k gives the CRC of a byte followed by k zero bytes, so that eight
// bytes are taken in one step (slicing by eight).
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = uint16_t(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    t[0][size_t(i)] = crc;
  }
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

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}


struct KeywordName {
  const char* name;
  EntryKeyword keyword;
};
constexpr KeywordName kKeywords[] = {
    {"", EntryKeyword::kNone},       {"Zone", EntryKeyword::kZone}, {"Region", EntryKeyword::kRegion},
    {"Host", EntryKeyword::kHost},   {"Hub", EntryKeyword::kHub},   {"Pvt", EntryKeyword::kPvt},
    {"Hold", EntryKeyword::kHold},   {"Down", EntryKeyword::kDown}, {"Point", EntryKeyword::kPoint},
    {"Boss", EntryKeyword::kBoss},
};

// The bytes between the first line and the 0x1A: what the CRC covers.
std::string_view CrcRegion(std::string_view bytes) {
  const size_t eof = bytes.find(NODELIST_EOF);
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  const size_t lf = bytes.find('\n');
  return lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
}

// "2:250/7" into its three numbers.
bool ParseNodeAddress(std::string_view text, uint16_t* zone, uint16_t* net, uint16_t* node) {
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
  const size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return false;
  uint32_t value = 0;
  std::string_view word = Trim(s.substr(colon + 1));
  if (word.empty() || word.size() > 5 || !ParseDecimal(word, 65535, &value)) return false;
  *crc = uint16_t(value);
  return true;
}

CrcCheck CheckNodelistCrc(std::string_view bytes) {
  CrcCheck check;
  const size_t lf = bytes.find('\n');
  std::string_view first = bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (!ParseHeaderCrc(first, &check.stated)) return check;
  const std::string_view region = CrcRegion(bytes);
  check.computed = NodelistCrc16(region);
  if (check.computed == check.stated) {
    check.status = CrcStatus::kMatches;
    return check;
  }
  // A list whose line ends were turned into LF on the way: its CRC was taken
  // over CR LF.
  uint16_t crc = 0;
  bool bareLf = false;
  size_t start = 0;
  for (size_t lf = region.find('\n'); lf != std::string_view::npos; lf = region.find('\n', lf + 1)) {
    if (lf > 0 && region[lf - 1] == '\r') continue;
    crc = NodelistCrc16(region.substr(start, lf - start), crc);
    crc = NodelistCrc16("\r\n", crc);
    start = lf + 1;
    bareLf = true;
  }
  crc = NodelistCrc16(region.substr(start), crc);
  check.status = bareLf && crc == check.stated ? CrcStatus::kMatchesAsCrLf : CrcStatus::kMismatch;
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

LineKind ParseEntryLine(std::string_view line, EntryLine* out, std::string* problem) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty()) return LineKind::kBlank;
  if (trimmed.front() == ';') return LineKind::kComment;
  *out = EntryLine();
  std::string_view fields[8];
  size_t count = 0, start = 0;
  std::string_view rest;  // the flags
  while (count < 7) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields[count++] = line.substr(start);
      start = line.size() + 1;
      break;
    }
    fields[count++] = line.substr(start, comma - start);
    start = comma + 1;
  }
  if (start <= line.size()) rest = line.substr(start);

  const std::string_view keyword = Trim(fields[0]);
  bool known = false;
  for (const KeywordName& k : kKeywords) {
    if (EqualsNoCaseAscii(keyword, k.name)) {
      out->keyword = k.keyword;
      known = true;
      break;
    }
  }
  if (!known) {
    *problem = "unknown keyword \"" + std::string(keyword) + "\"";
    return LineKind::kFault;
  }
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
  out->baudValid = ParseDecimal(Trim(fields[6]), 0xFFFFFFFFu, &baud);
  out->baud = out->baudValid ? baud : 0;
  // The flags: every field after the baud rate.
  const bool hasFlags = start <= line.size();
  while (hasFlags) {
    const size_t comma = rest.find(',');
    if (EqualsNoCaseAscii(Trim(rest.substr(0, comma)), "CM")) out->continuousMail = true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return LineKind::kEntry;
}

}  // namespace vnk
