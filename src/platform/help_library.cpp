#include "platform/help_library.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/file_system.h"

namespace vnk {

namespace {

// Characters (code points) in UTF-8 text.
size_t Chars(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first `count` characters of UTF-8 text, as bytes.
size_t BytesOfChars(std::string_view s, size_t count) {
  size_t i = 0;
  size_t n = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == count) break;
      ++n;
    }
    ++i;
  }
  return i;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A decimal panel id: digits only, at most nine of them.
bool ParseId(std::string_view s, int* id) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *id = v;
  return true;
}

enum class Directive { kNone, kTitle, kPanel, kKeys, kUsing, kContents, kEnd };

// The directive a line starts with, and the rest of the line after it.
Directive DirectiveOf(std::string_view line, std::string_view* rest) {
  if (line.empty() || line[0] != '.') return Directive::kNone;
  size_t end = line.find_first_of(" \t");
  std::string_view word = line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
  *rest = end == std::string_view::npos ? std::string_view() : TrimLeft(line.substr(end));
  if (word == "title") return Directive::kTitle;
  if (word == "panel") return Directive::kPanel;
  if (word == "keys") return Directive::kKeys;
  if (word == "using") return Directive::kUsing;
  if (word == "contents") return Directive::kContents;
  if (word == "end") return Directive::kEnd;
  return Directive::kNone;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// ---- Layout ------------------------------------------------------------------

// A piece of text: a word of a paragraph or a run of a kept line; `link` is
// the target panel (0: plain text) and `instance` tells links apart.
struct Piece {
  std::string text;
  int link = 0;
  int instance = 0;
};

// Splits text into plain runs and links.  A malformed link stays text.
std::vector<Piece> SplitLinks(std::string_view s, int* instance) {
  std::vector<Piece> pieces;
  std::string plain;
  size_t i = 0;
  // The next "|" and "]]" at or after a position only move forward: each is
  // looked for again only once the scan has passed it, so a line of many
  // "[[" costs one pass.
  size_t bar = 0, close = 0;
  bool barKnown = false, closeKnown = false;
  while (i < s.size()) {
    if (s.compare(i, 2, "[[") == 0) {
      if (!barKnown || (bar != std::string_view::npos && bar < i + 2)) {
        bar = s.find('|', i + 2);
        barKnown = true;
      }
      if (!closeKnown || (close != std::string_view::npos && close < i + 2)) {
        close = s.find("]]", i + 2);
        closeKnown = true;
      }
      int id = 0;
      if (bar != std::string_view::npos && close != std::string_view::npos && bar < close &&
          ParseId(s.substr(i + 2, bar - i - 2), &id)) {
        if (!plain.empty()) pieces.push_back({std::move(plain), 0, 0});
        plain.clear();
        pieces.push_back({std::string(s.substr(bar + 1, close - bar - 1)), id, ++*instance});
        i = close + 2;
        continue;
      }
    }
    plain += s[i];
    ++i;
  }
  if (!plain.empty()) pieces.push_back({std::move(plain), 0, 0});
  return pieces;
}

std::string ExpandTabs(std::string_view s) {
  std::string r;
  size_t column = 0;
  for (char c : s) {
    if (c == '\t') {
      do {
        r += ' ';
        ++column;
      } while (column % 8 != 0);
    } else {
      r += c;
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
  }
  return r;
}

// Appends a piece to a line, recording its link span (merged with the
// previous span of the same link).  *columns is the line's width in
// characters so far, kept by the caller so that a long line is never
// counted again.
void Append(HelpLine* line, std::string_view text, int link, int instance, int* lastInstance,
            size_t* columns) {
  const size_t column = *columns;
  const size_t width = Chars(text);
  line->text += text;
  *columns += width;
  if (link == 0) return;
  if (!line->links.empty() && *lastInstance == instance &&
      line->links.back().column + line->links.back().width + 1 == column) {
    line->links.back().width += width + 1;  // the space between two words of one link
  } else {
    line->links.push_back({column, width, link});
  }
  *lastInstance = instance;
}

// A word: pieces written without a space between them ("[[1|here]].").
using Word = std::vector<Piece>;

size_t WordChars(const Word& w) {
  size_t n = 0;
  for (const Piece& p : w) n += Chars(p.text);
  return n;
}

void FlowParagraph(const std::vector<Word>& words, size_t width, std::vector<HelpLine>* out) {
  HelpLine line;
  size_t used = 0;  // characters on the line so far
  int lastInstance = 0;
  auto newLine = [&]() {
    out->push_back(std::move(line));
    line = HelpLine();
    used = 0;
    lastInstance = 0;
  };
  for (const Word& w : words) {
    size_t n = WordChars(w);
    if (used > 0 && used + 1 + n > width) newLine();
    if (used > 0) {
      line.text += ' ';
      ++used;
    }
    for (const Piece& p : w) {
      // Taken from the front without copying what is left: a word of any
      // length at any width costs one pass.
      std::string_view text = p.text;
      size_t chars = Chars(text);
      while (!text.empty()) {
        size_t room = width - used;
        if (chars <= room) {
          Append(&line, text, p.link, p.instance, &lastInstance, &used);
          break;
        }
        // A word wider than the viewer: break it.
        size_t cut = BytesOfChars(text, room);
        if (cut > 0) Append(&line, text.substr(0, cut), p.link, p.instance, &lastInstance, &used);
        text.remove_prefix(cut);
        chars -= room;
        newLine();
      }
    }
  }
  if (used > 0) out->push_back(std::move(line));
}

}  // namespace

// ---- HelpLibrary -------------------------------------------------------------

void HelpLibrary::Clear() {
  title_.clear();
  panels_.clear();
  byId_.clear();
  contents_.clear();
  keysPanel_ = 0;
  usingPanel_ = 0;
}

bool HelpLibrary::Load(const std::string& path) {
  Clear();
  // Opened as every file is (never blocking on a FIFO, only a regular
  // file), and only up to a size no help text comes near.
  PosixFileSystem fs;
  std::string text;
  if (!fs.ReadAll(path, &text, HELP_LIBRARY_MAX_SIZE)) return false;
  return Parse(text);
}

bool HelpLibrary::Parse(std::string_view text) {
  Clear();
  HelpPanel* panel = nullptr;  // the panel whose text is being read
  bool inContents = false;
  bool skipping = false;  // text of a duplicate or malformed panel
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    std::string_view raw = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (!raw.empty() && raw[0] == '#') continue;

    std::string_view rest;
    Directive d = DirectiveOf(raw, &rest);
    if (inContents) {
      if (d == Directive::kEnd) {
        inContents = false;
        continue;
      }
      if (d == Directive::kNone) {
        std::string_view line = TrimRight(raw);
        size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ') ++spaces;
        int id = 0;
        if (ParseId(line.substr(spaces), &id)) contents_.push_back({int(spaces / 2), id});
        continue;
      }
      inContents = false;  // another directive ends the contents as well
    }
    switch (d) {
      case Directive::kNone:
        if (panel != nullptr && !skipping) panel->lines.emplace_back(TrimRight(raw));
        continue;
      case Directive::kTitle:
        title_ = std::string(TrimRight(rest));
        break;
      case Directive::kPanel: {
        size_t sp = rest.find_first_of(" \t");
        int id = 0;
        std::string_view idText = rest.substr(0, sp);
        if (!ParseId(idText, &id) || !byId_.emplace(id, panels_.size()).second) {
          skipping = true;
          panel = nullptr;
          continue;
        }
        panels_.push_back({id, std::string(TrimRight(sp == std::string_view::npos ? std::string_view()
                                                                                   : TrimLeft(rest.substr(sp)))),
                           {}});
        panel = &panels_.back();
        skipping = false;
        continue;
      }
      case Directive::kKeys:
        ParseId(TrimRight(rest), &keysPanel_) || (keysPanel_ = 0);
        break;
      case Directive::kUsing:
        ParseId(TrimRight(rest), &usingPanel_) || (usingPanel_ = 0);
        break;
      case Directive::kContents:
        inContents = true;
        break;
      case Directive::kEnd:
        break;
    }
    // Any directive but .panel ends the text of the panel before it.
    panel = nullptr;
    skipping = false;
  }
  for (HelpPanel& p : panels_) {
    while (!p.lines.empty() && p.lines.back().empty()) p.lines.pop_back();
    auto first = std::find_if(p.lines.begin(), p.lines.end(), [](const std::string& l) { return !l.empty(); });
    p.lines.erase(p.lines.begin(), first);
  }
  if (panels_.empty()) {
    Clear();
    return false;
  }
  return true;
}

const HelpPanel* HelpLibrary::Find(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &panels_[it->second];
}

std::vector<HelpContentsEntry> HelpLibrary::Contents() const {
  std::vector<HelpContentsEntry> r;
  for (const HelpContentsEntry& e : contents_)
    if (Find(e.panel) != nullptr) r.push_back(e);
  return r;
}

std::vector<HelpIndexEntry> HelpLibrary::Index() const {
  std::vector<HelpIndexEntry> r;
  for (const HelpPanel& p : panels_) r.push_back({p.title, p.id});
  std::stable_sort(r.begin(), r.end(), [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
    std::string la = Lower(a.title), lb = Lower(b.title);
    if (la != lb) return la < lb;
    return a.panel < b.panel;
  });
  return r;
}

std::vector<std::string> HelpLibrary::IndexText() const {
  std::vector<std::string> lines;
  for (const HelpIndexEntry& e : Index())
    lines.push_back(" [[" + std::to_string(e.panel) + "|" + e.title + "]]");
  return lines;
}

std::vector<std::string> HelpLibrary::ContentsText() const {
  std::vector<std::string> lines;
  for (const HelpContentsEntry& e : Contents()) {
    const HelpPanel* p = Find(e.panel);
    // One string from the start: " " + std::string gives GCC 12 a false
    // -Wrestrict (GCC bug 105651).
    std::string line(size_t(e.level) * 2 + 1, ' ');
    line += "[[" + std::to_string(e.panel) + "|" + p->title + "]]";
    lines.push_back(std::move(line));
  }
  return lines;
}

// ---- Layout ------------------------------------------------------------------

std::vector<HelpLine> LayoutHelpText(const std::vector<std::string>& lines, size_t width) {
  std::vector<HelpLine> out;
  std::vector<Word> paragraph;
  int instance = 0;
  bool blankPending = false;

  auto flush = [&]() {
    if (paragraph.empty()) return;
    FlowParagraph(paragraph, width, &out);
    paragraph.clear();
  };
  auto separate = [&]() {
    if (blankPending && !out.empty()) out.push_back(HelpLine());
    blankPending = false;
  };

  for (const std::string& source : lines) {
    std::string_view line = TrimRight(source);
    if (line.empty()) {
      flush();
      blankPending = true;
      continue;
    }
    if (line[0] == ' ' || line[0] == '\t') {
      flush();
      separate();
      HelpLine kept;
      int lastInstance = 0;
      size_t columns = 0;
      for (const Piece& p : SplitLinks(ExpandTabs(line), &instance))
        Append(&kept, p.text, p.link, p.instance, &lastInstance, &columns);
      out.push_back(std::move(kept));
      continue;
    }
    if (paragraph.empty()) separate();
    bool inWord = false;
    for (const Piece& p : SplitLinks(line, &instance)) {
      for (char c : p.text) {
        if (c == ' ' || c == '\t') {
          inWord = false;
          continue;
        }
        if (!inWord) paragraph.emplace_back();
        inWord = true;
        Word& w = paragraph.back();
        if (w.empty() || w.back().instance != p.instance || w.back().link != p.link)
          w.push_back({std::string(), p.link, p.instance});
        w.back().text += c;
      }
    }
    // A line end separates words.
  }
  flush();
  return out;
}

}  // namespace vnk
