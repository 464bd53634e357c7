// Fuzz target of the nodelist compiler's readers.  The first byte of the
// input picks what the rest is:
//
//   even  a text nodelist: every line goes through the entry line parser,
//         the list is compiled in memory (records, both indexes) and each
//         record laid out is read back;
//   odd   an old list and a nodediff, split at the first zero byte: the
//         nodediff is applied and, when it applies, the new list's CRC is
//         checked.
//
// A crash, a sanitizer report, an index the bulk builder refuses, or a
// record or list that does not read back as written is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/compile/nodediff.h"
#include "nodelist/compile/nodelist_compiler.h"
#include "nodelist/compile/nodelist_text.h"
#include "nodelist/node_record.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

void FuzzList(std::string_view text) {
  vnk::EntryLine e;
  std::string problem;
  for (std::string_view line : vnk::SplitNodelistLines(text)) {
    const vnk::LineKind kind = vnk::ParseEntryLine(line, &e, &problem);
    Check(kind != vnk::LineKind::kFault || !problem.empty());
  }
  const vnk::CrcCheck crc = vnk::CheckNodelistCrc(text);
  vnk::ParsedNodelist parsed;
  vnk::ParseNodelistText(text, "fuzz", &parsed);
  // The same list in pieces of a few bytes gives the same lines and CRC.
  {
    const size_t step = 1 + (text.empty() ? 0 : uint8_t(text[0]) % 13);
    std::vector<std::string> whole, pieces;
    for (std::string_view line : vnk::SplitNodelistLines(text)) whole.emplace_back(line);
    vnk::NodelistLineSplitter split;
    const auto keep = [&](std::string_view line) { pieces.emplace_back(line); };
    for (size_t at = 0; at < text.size(); at += step) split.Add(text.substr(at, step), keep);
    split.End(keep);
    Check(pieces == whole);
    const vnk::CrcCheck inPieces = split.Crc();
    Check(inPieces.status == crc.status && inPieces.stated == crc.stated &&
          inPieces.computed == crc.computed);
  }
  vnk::ParsePointlistText(text, "fuzz", &parsed);
  vnk::NodelistImages images;
  std::string error;
  std::vector<uint8_t> dat;
  Check(vnk::BuildNodelistImages(&parsed, &images, &error, [&](int which) {
    if (which != vnk::NODELIST_IMAGE_DAT) return;
    Check(vnk::WriteNodelistDat(parsed, images, [&](const uint8_t* bytes, size_t n) {
      dat.insert(dat.end(), bytes, bytes + n);
      return true;
    }));
  }));
  Check(dat.size() == images.datSize);
  Check(images.addressIndex.size() % vnk::COMPILED_INDEX_BLOCK_SIZE == 0);
  Check(images.sysopIndex.size() % vnk::COMPILED_INDEX_BLOCK_SIZE == 0);
  size_t records = 0;
  for (size_t at = 0; at < dat.size(); ++records) {
    vnk::NodeRecord r;
    Check(vnk::DecodeDatRecord(dat.data() + at, dat.size() - at, &r));
    const size_t length = vnk::DAT_FIXED_SIZE + dat[at + vnk::DAT_PHONE_LENGTH] +
                          dat[at + vnk::DAT_PASSWORD_LENGTH] + dat[at + vnk::DAT_PACKED_LENGTH];
    Check(length <= vnk::DAT_RECORD_MAX_SIZE);
    at += length;
  }
  Check(records == images.nodes + images.points);
}

void FuzzDiff(std::string_view input) {
  const size_t zero = input.find('\0');
  if (zero == std::string_view::npos) return;
  std::string result;
  vnk::NodediffProblem problem;
  if (vnk::ApplyNodediff(input.substr(0, zero), input.substr(zero + 1), &result, &problem)) {
    Check(!result.empty() && result.back() == vnk::NODELIST_EOF);
    (void)vnk::CheckNodelistCrc(result);
  } else {
    Check(result.empty() && !problem.text.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0)
    FuzzList(rest);
  else
    FuzzDiff(rest);
  return 0;
}
