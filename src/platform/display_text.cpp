/*
 * Turns arbitrary bytes into text a terminal can draw, and cuts such text to a given width.
 * DisplayText walks its input one UTF-8 sequence at a time through DecodeUtf8, copies what can be
 * drawn and writes the rest as backslash escapes; IsPlainDisplayText makes the same tests without
 * building a string. The shortening functions measure with the caller's width function and find
 * character starts by stepping over continuation bytes, so they work on text that is already valid
 * UTF-8.
 */
#include "platform/display_text.h"

#include <cstdint>
#include <cstdio>

namespace vnk {

namespace {

constexpr const char* kEllipsis = "\u2026";  // …

// The code point of the UTF-8 sequence at text[at], and its length; 0 when
// the bytes there are no valid sequence (overlong forms, surrogates and
// values above U+10FFFF included).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t* cp) {
  // Reads text[at] unchecked: `at` must be below text.size().
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t len;
  uint32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, *cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, *cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, *cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; testing it here keeps the loop below
  // inside the buffer.
  if (at + len > text.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (b & 0x3F);
  }
  // `min` catches overlong forms: C0 AF decodes to 0x2F, below 0x80, and is refused.
  if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
  return len;
}

// Code points a terminal would act on rather than draw.
bool IsControl(uint32_t cp) {
  // Besides C0, DEL and C1, these are the bidirectional marks, which would reorder the text around
  // them.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void AppendEscape(uint32_t cp, std::string* out) {
  static const char kNamed[] = "abtnvfr";  // 0x07..0x0D
  char buf[12];
  if (cp >= 0x07 && cp <= 0x0D) {
    out->push_back('\\');
    out->push_back(kNamed[cp - 0x07]);
    return;
  }
  if (cp < 0x80) {
    snprintf(buf, sizeof buf, "\\x%02x", unsigned(cp));
  } else {
    snprintf(buf, sizeof buf, "\\u%04x", unsigned(cp));
  }
  out->append(buf);
}

size_t TrailingBlanks(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[text.size() - 1 - n] == ' ') ++n;
  return n;
}

}  // namespace

std::string DisplayText(std::string_view bytes, bool markTrailingBlanks) {
  const size_t blanks = markTrailingBlanks ? TrailingBlanks(bytes) : 0;
  const std::string_view body = bytes.substr(0, bytes.size() - blanks);
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < body.size()) {
    uint32_t cp = 0;
    size_t len = DecodeUtf8(body, i, &cp);
    // Only one byte is given up, so decoding resumes at the next: E2 41 becomes "\xE2" followed by
    // a plain "A".
    if (len == 0) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", unsigned(static_cast<unsigned char>(body[i])));
      out.append(buf);
      ++i;
      continue;
    }
    if (IsControl(cp)) {
      AppendEscape(cp, &out);
    } else {
      out.append(body.substr(i, len));
    }
    i += len;
  }
  for (size_t b = 0; b < blanks; ++b) out.append("\\x20");
  return out;
}

// Splits at LF first, because DisplayText would escape it; a final LF is kept, with an empty last
// line behind it.
std::string DisplayLines(std::string_view lines) {
  std::string out;
  for (;;) {
    const size_t nl = lines.find('\n');
    out += DisplayText(lines.substr(0, nl));
    if (nl == std::string_view::npos) return out;
    out += '\n';
    lines.remove_prefix(nl + 1);
  }
}

// True exactly when DisplayText with the same arguments would return the bytes unchanged; empty
// input is plain.
bool IsPlainDisplayText(std::string_view bytes, bool markTrailingBlanks) {
  if (markTrailingBlanks && !bytes.empty() && bytes.back() == ' ') return false;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    uint32_t cp = 0;
    size_t len = DecodeUtf8(bytes, i, &cp);
    if (len == 0 || IsControl(cp)) return false;
    i += len;
  }
  return true;
}

size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string ShortenLeft(std::string_view shown, size_t columns, const TextWidthFunction& width) {
  if (width(shown) <= columns) return std::string(shown);
  std::string mark;
  std::string_view rest = shown;
  if (rest.size() > 1 && std::string_view("^#~-@").find(rest[0]) != std::string_view::npos) {
    mark = std::string(1, rest[0]);
    rest.remove_prefix(1);
  }
  const size_t fixed = width(mark) + width(kEllipsis);
  // Without a column left for text, mark and ellipsis are both dropped.
  if (columns < fixed + 1) {
    // No room for the marks: the end alone.
    size_t start = rest.size();
    while (start > 0) {
      size_t prev = start - 1;
      while (prev > 0 && (static_cast<unsigned char>(rest[prev]) & 0xC0) == 0x80) --prev;
      if (width(rest.substr(prev)) > columns) break;
      start = prev;
    }
    return std::string(rest.substr(start));
  }
  const size_t room = columns - fixed;
  // The longest end of `rest` that fits, starting on a character.
  size_t start = rest.size();
  while (start > 0) {
    size_t prev = start - 1;
    while (prev > 0 && (static_cast<unsigned char>(rest[prev]) & 0xC0) == 0x80) --prev;
    if (width(rest.substr(prev)) > room) break;
    start = prev;
  }
  std::string_view tail = rest.substr(start);
  // Whole path components: from the first "/" of what is kept, unless that
  // leaves no name.
  size_t slash = tail.find('/');
  // With one column per character, "#/var/spool/out/a.pkt" in 11 columns leaves room for 9: the
  // tail "out/a.pkt" loses "out", giving "#…/a.pkt". A slash that ends the tail is not cut at.
  if (slash != std::string_view::npos && slash + 1 < tail.size()) tail.remove_prefix(slash);
  return mark + kEllipsis + std::string(tail);
}

std::string ShortenRight(std::string_view shown, size_t columns, const TextWidthFunction& width) {
  if (width(shown) <= columns) return std::string(shown);
  // Must come before the subtraction, which is unsigned and would wrap at 0.
  if (columns == 0) return std::string();
  const size_t room = columns - width(kEllipsis);
  // The longest start that fits, ending on a character.
  size_t end = 0;
  while (end < shown.size()) {
    size_t next = end + 1;
    while (next < shown.size() && (static_cast<unsigned char>(shown[next]) & 0xC0) == 0x80) ++next;
    // Measures the whole start each time, not a sum of single characters; "abcdef" in 4 columns
    // becomes "abc…".
    if (width(shown.substr(0, next)) > room) break;
    end = next;
  }
  return std::string(shown.substr(0, end)) + kEllipsis;
}

}  // namespace vnk
