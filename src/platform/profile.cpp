/*
 * Keeps values as hex text under section headers in one INI file. No copy is held between calls:
 * each lookup or write reads the file again, so an edit made meanwhile is seen. A lookup walks the
 * lines to the first match; a write walks them the same way, but rebuilds the text around one new
 * entry and replaces the file's contents.
 */
#include "platform/profile.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/file_system.h"
#include "platform/hex.h"

namespace vnk {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return goes too, so lines ending in CR LF parse like the others.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The views point into `text`, which must outlive them. A newline at the very end adds no empty
// line: "a\nb\n" and "a\nb" both give two.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// "[app]" -> app, else empty.
bool SectionName(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  *name = Trim(line.substr(1, line.size() - 2));
  return true;
}

bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  line = Trim(line);
  if (line.empty() || line.front() == ';' || line.front() == '#') return false;
  // The first '=' ends the key; later ones belong to the value.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

std::string HexEncode(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that a byte above 127 still gives digits from 0 to 15: byte 175 becomes "af".
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

bool HexDecode(std::string_view text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  bytes->reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
    // The bytes decoded before the bad digit stay in *bytes, so a caller must go by the result.
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(char(hi * 16 + lo));
  }
  return true;
}

IniProfileStore::IniProfileStore(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)) {}

bool IniProfileStore::Unusable(std::string* reason) {
  std::string text;
  const FsStatus read = fs_.ReadAll(path_, &text, PROFILE_MAX_SIZE);
  // A missing file counts as usable, since Write creates it.
  if (read || read.code() == FsCode::kNotFound) return false;
  *reason = read.Describe();
  return true;
}

namespace {

// The value text of app/key in the file's `text`: false when there is none.
bool FindValue(std::string_view text, std::string_view app, std::string_view key,
               std::string_view* value) {
  bool inApp = false;
  for (std::string_view line : SplitLines(text)) {
    std::string_view name, k, v;
    if (SectionName(line, &name)) {
      // Set anew at each header, so a section that appears twice is searched in both places.
      inApp = name == app;
    } else if (inApp && KeyLine(line, &k, &v) && k == key) {
      *value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

bool IniProfileStore::Query(std::string_view app, std::string_view key,
                            std::string* value) {
  std::string text;
  if (!fs_.ReadAll(path_, &text, PROFILE_MAX_SIZE)) return false;
  std::string_view v;
  // A line whose value is not hex gives false here, while Holds finds it.
  return FindValue(text, app, key, &v) && HexDecode(v, value);
}

bool IniProfileStore::Holds(std::string_view app, std::string_view key) {
  std::string text;
  if (!fs_.ReadAll(path_, &text, PROFILE_MAX_SIZE)) return false;
  std::string_view v;
  return FindValue(text, app, key, &v);
}

FsStatus IniProfileStore::Write(std::string_view app, std::string_view key,
                                std::string_view value) {
  std::string text;
  // A profile that exists but cannot be read is not overwritten: the other
  // values in it would be lost.
  FsStatus read = fs_.ReadAll(path_, &text, PROFILE_MAX_SIZE);
  if (!read && read.code() != FsCode::kNotFound) return read;
  std::string entry = std::string(key) + "=" + HexEncode(value);

  std::string out;
  bool inApp = false, sawApp = false, written = false;
  for (std::string_view line : SplitLines(text)) {
    std::string_view name, k, v;
    if (SectionName(line, &name)) {
      // The section ends here without the key, so the entry goes in as its last line, before the
      // next header is copied.
      if (inApp && !written) {
        out += entry + "\n";
        written = true;
      }
      inApp = name == app;
      sawApp = sawApp || inApp;
    } else if (inApp && KeyLine(line, &k, &v) && k == key) {
      // The first line of the key is replaced where it stands; later duplicates are dropped, also
      // those in a repeated section.
      if (!written) out += entry + "\n";
      written = true;
      continue;
    }
    // Other lines, comments and blanks included, are copied untrimmed.
    out.append(line);
    out.push_back('\n');
  }
  // Either the section was the last one and lacked the key, so the entry just follows it, or there
  // is no such section and its header comes first.
  if (!written) {
    if (!sawApp) {
      if (out.empty()) out = "; Vornak profile: values are their bytes in hex.\n";
      // Appended piece by piece: "[" + std::string gives GCC 12 a false
      // -Wrestrict (GCC bug 105651).
      out += '[';
      out += app;
      out += "]\n";
    }
    out += entry + "\n";
  }
  // The profile may be a link to where the sysop keeps it: the file it
  // names is the one rewritten, and the link stays.
  std::string target;
  if (FsStatus st = fs_.ResolveLinks(path_, &target); !st) return st;
  return fs_.ReplaceContents(target, out);
}

std::string IniProfileStore::Location() const {
  if (!path_.empty() && path_[0] == '/') return path_;
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size()) == nullptr) return path_;
  // getcwd ends the path with a zero byte; the rest of the buffer is cut off before joining.
  cwd.resize(strnlen(cwd.c_str(), cwd.size()));
  return JoinPath(cwd, path_);
}

}  // namespace vnk
