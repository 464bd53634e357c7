/*
 * Loads a compiler input into memory and, if it is a ZIP archive, takes one text member out of it.
 * ReadNodelistInput reads the file and lets LooksLikeZip decide by the first bytes, not by the
 * file's extension. ReadZipMember then goes through the archive twice, once over the headers to
 * choose a member and once to extract it, with a new reader each time because libarchive reads an
 * archive forward only.
 */
#include "nodelist/compile/archive_input.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "nodelist/compile/compile_text.h"
#include "platform/file_system.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

std::string BaseName(std::string_view path) {
  // Either kind of slash ends a directory, so "lists\NODELIST.362" gives "NODELIST.362".
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Cuts at the first dot: "NODELIST.Z62" gives "NODELIST". Without a dot, find returns npos and the
// whole name is kept.
std::string Stem(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// The reader works on `bytes` in place, so they must outlive it. A null result means that it could
// not be made or opened.
ArchivePtr OpenZip(std::string_view bytes) {
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  archive_read_support_format_zip(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) a.reset();
  return a;
}

std::string ArchiveError(archive* a, const std::string& what) {
  const char* detail = a != nullptr ? archive_error_string(a) : nullptr;
  return what + (detail != nullptr ? std::string(": ") + detail : std::string());
}

}  // namespace

bool LooksLikeZip(std::string_view bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
         ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

bool ReadZipMember(std::string_view archiveBytes, std::string_view preferredStem,
                   std::string* memberName, std::string* contents, std::string* error) {
  // First pass: the names, to choose the member.
  ArchivePtr a = OpenZip(archiveBytes);
  if (!a) {
    *error = CompileText(IDS_ZIP_UNREADABLE);
    return false;
  }
  std::string chosen;
  // Counts every entry, directories included, so that chosenIndex matches the number of headers
  // the second pass has to read.
  size_t chosenIndex = 0, index = 0;
  bool found = false;
  archive_entry* entry = nullptr;
  int r;
  while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    if (archive_entry_filetype(entry) == AE_IFREG) {
      const char* path = archive_entry_pathname(entry);
      const std::string name = BaseName(path != nullptr ? path : "");
      const bool preferred = EqualsNoCase(Stem(name), preferredStem);
      // The first regular file is taken provisionally, and a later one replaces it only if its
      // stem matches and the chosen one's does not. With the stem NODELIST, the members
      // README.TXT, NODELIST.362, NODELIST.363 give NODELIST.362.
      if (!found || (preferred && !EqualsNoCase(Stem(chosen), preferredStem))) {
        chosen = name;
        chosenIndex = index;
        found = true;
      }
    }
    ++index;
  }
  // Only a clean end of the archive counts. Any other result refuses it, even if a member has
  // already been chosen.
  if (r != ARCHIVE_EOF) {
    *error = ArchiveError(a.get(), CompileText(IDS_ZIP_DAMAGED));
    return false;
  }
  if (!found) {
    *error = CompileText(IDS_ZIP_EMPTY);
    return false;
  }
  // Second pass: the member's bytes.
  a = OpenZip(archiveBytes);
  if (!a) {
    *error = CompileText(IDS_ZIP_UNREADABLE);
    return false;
  }
  // Reads chosenIndex + 1 headers, which leaves the reader at the chosen member's data.
  for (size_t i = 0; i <= chosenIndex; ++i) {
    if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
      *error = ArchiveError(a.get(), CompileText(IDS_ZIP_DAMAGED));
      return false;
    }
  }
  contents->clear();
  char buffer[65536];
  for (;;) {
    const la_ssize_t got = archive_read_data(a.get(), buffer, sizeof buffer);
    if (got < 0) {
      *error = ArchiveError(a.get(), CompileText(IDS_ZIP_CANNOT_UNPACK, chosen));
      contents->clear();
      return false;
    }
    if (got == 0) break;
    // Tested before the append, so *contents never grows past the limit; a member of exactly that
    // size is accepted.
    if (contents->size() + size_t(got) > ARCHIVE_MEMBER_LIMIT) {
      *error = CompileText(IDS_ZIP_TOO_LARGE, chosen, size_t(ARCHIVE_MEMBER_LIMIT >> 20));
      contents->clear();
      return false;
    }
    contents->append(buffer, size_t(got));
  }
  *memberName = chosen;
  return true;
}

bool ReadNodelistInput(FileSystem& fs, const std::string& path, std::string* name,
                       std::string* contents, std::string* error) {
  std::string bytes;
  if (!fs.ReadAll(path, &bytes)) {
    *error = CompileText(IDS_COMPILE_CANNOT_READ, path);
    return false;
  }
  const std::string fileName = BaseName(path);
  if (!LooksLikeZip(bytes)) {
    *name = fileName;
    *contents = std::move(bytes);
    return true;
  }
  // Kept apart from *error so that the path can be put in front of the reason.
  std::string problem;
  if (!ReadZipMember(bytes, Stem(fileName), name, contents, &problem)) {
    *error = path + ": " + problem;
    return false;
  }
  return true;
}

}  // namespace vnk
