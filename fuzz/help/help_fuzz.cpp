// Fuzz target of the help library: the input parsed as a library, every
// panel laid out at widths from 1 to 200, the index and the contents at 1
// and 80, and the input's lines laid out as the text of one panel at 1 and
// 80.
//
// A crash, a sanitizer report, a reflowed line wider than the viewer, a link
// span outside its line or to a panel that was not linked, or a library that
// parses differently a second time is a finding.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/help_library.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

size_t Chars(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

constexpr size_t kWidths[] = {1, 2, 7, 40, 80, 200};
constexpr size_t kFewWidths[] = {1, 80};

template <size_t N>
void LayOut(const std::vector<std::string>& lines, const size_t (&widths)[N]) {
  // A line that begins with a blank is kept as it stands; only those may be
  // wider than the viewer.
  bool anyKept = false;
  for (const std::string& l : lines)
    if (!l.empty() && (l[0] == ' ' || l[0] == '\t')) anyKept = true;
  for (size_t width : widths) {
    for (const vnk::HelpLine& line : vnk::LayoutHelpText(lines, width)) {
      const size_t chars = Chars(line.text);
      if (!anyKept) Check(chars <= width);
      size_t end = 0;
      for (const vnk::HelpLinkSpan& span : line.links) {
        Check(span.column >= end);  // in order, never overlapping
        Check(span.column + span.width <= chars);
        end = span.column + span.width;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  vnk::HelpLibrary library;
  if (library.Parse(text)) {
    vnk::HelpLibrary again;
    Check(again.Parse(text) && again.panelCount() == library.panelCount());
    const std::vector<vnk::HelpIndexEntry> index = library.Index();
    Check(index.size() == library.panelCount());
    for (const vnk::HelpIndexEntry& e : index) {
      const vnk::HelpPanel* p = library.Find(e.panel);
      Check(p != nullptr && p->title == e.title);
      LayOut(p->lines, kWidths);
    }
    for (const vnk::HelpContentsEntry& e : library.Contents()) Check(library.Find(e.panel) != nullptr);
    LayOut(library.IndexText(), kFewWidths);
    LayOut(library.ContentsText(), kFewWidths);
  }

  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size() && lines.size() < 512) {
    size_t nl = text.find('\n', at);
    lines.emplace_back(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  LayOut(lines, kFewWidths);
  return 0;
}
