// The help library: the panels the help viewer shows, read from a text file,
// and the layout of a panel's text for a viewer of a given width.
//
// The file is UTF-8 (or ASCII) text, read line by line:
//
//   # a comment                      lines beginning with "#" are skipped
//   .title <text>                    the library's name (optional)
//   .panel <id> <title>              starts panel <id>; its text is the lines
//                                    that follow, up to the next directive
//   .keys <id>                       the panel shown for keys help
//   .using <id>                      the panel shown for help on using help
//   .contents                        the table of contents: each following
//     <id>                           line, up to ".end", holds one panel id,
//       <id>                         indented by two spaces per level
//   .end
//
// Only these six words are directives; any other line is text.  In a
// panel's text, paragraphs (separated by blank lines) are reflowed to the
// viewer's width, a line that begins with a space is shown as it stands
// (tables, key lists), and "[[<id>|<text>]]" is a link to panel <id> shown
// as <text>.  A panel id given twice keeps its first text.
//
// The index is generated: every panel's title, sorted without regard to case.
#ifndef VNK_PLATFORM_HELP_LIBRARY_H_
#define VNK_PLATFORM_HELP_LIBRARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vnk {

struct HelpPanel {
  int id = 0;
  std::string title;
  std::vector<std::string> lines;  // the source text, blank lines at both ends removed
};

struct HelpContentsEntry {
  int level = 0;  // 0 for the top level
  int panel = 0;
};

struct HelpIndexEntry {
  std::string title;
  int panel = 0;
};

// A link on a laid-out line: `width` columns from `column` (both counted in
// characters, 0-based) lead to `panel`.
struct HelpLinkSpan {
  size_t column = 0;
  size_t width = 0;
  int panel = 0;
};

struct HelpLine {
  std::string text;
  std::vector<HelpLinkSpan> links;
};

// The largest help library read: far above any real one.
inline constexpr uint64_t HELP_LIBRARY_MAX_SIZE = 16 * 1024 * 1024;

class HelpLibrary {
 public:
  // Reads and parses the file.  False when it is missing or unreadable, is
  // not a regular file (never waited for, like a FIFO), is larger than
  // HELP_LIBRARY_MAX_SIZE or holds no panel; the library is then empty.
  bool Load(const std::string& path);
  // Parses library text.  False when it holds no panel.
  bool Parse(std::string_view text);
  void Clear();

  const std::string& title() const { return title_; }
  size_t panelCount() const { return panels_.size(); }
  // The panel with this id, or null.
  const HelpPanel* Find(int id) const;
  // The panels named by ".keys" and ".using"; 0 when not named.
  int keysPanel() const { return keysPanel_; }
  int usingPanel() const { return usingPanel_; }
  // The table of contents in file order; entries naming no panel are left out.
  std::vector<HelpContentsEntry> Contents() const;
  // Every panel's title, sorted without regard to case (ties by id).
  std::vector<HelpIndexEntry> Index() const;

  // Source text (in the panel-text format) of the generated index and
  // contents pages: one link per line, contents indented by level.
  std::vector<std::string> IndexText() const;
  std::vector<std::string> ContentsText() const;

 private:
  std::string title_;
  std::vector<HelpPanel> panels_;  // in file order
  std::unordered_map<int, size_t> byId_;  // panel id -> index in panels_
  std::vector<HelpContentsEntry> contents_;
  int keysPanel_ = 0;
  int usingPanel_ = 0;
};

// Lays out panel text (HelpPanel::lines, or IndexText/ContentsText) for a
// viewer `width` characters wide: paragraphs reflowed, lines that begin
// with a space kept as they stand (tabs expanded), one blank line between
// paragraphs, links replaced by their text and recorded as spans.  A word
// longer than the width is broken.  Takes time in proportion to the text,
// whatever its links, words and width.  REQUIRES: width > 0.
std::vector<HelpLine> LayoutHelpText(const std::vector<std::string>& lines, size_t width);

}  // namespace vnk

#endif  // VNK_PLATFORM_HELP_LIBRARY_H_
