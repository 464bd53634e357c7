// Reading an input file that may come inside a ZIP archive, the way
// nodelists, nodediffs and pointlists are delivered (NODELIST.Z62 holding
// NODELIST.362).  The archive is read with libarchive; nothing is
// unpacked to disk.
#ifndef VNK_NODELIST_COMPILE_ARCHIVE_INPUT_H_
#define VNK_NODELIST_COMPILE_ARCHIVE_INPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vnk {

class FileSystem;

// The most bytes taken from one archive member: far above any nodelist,
// and a stop for an archive that unpacks to more than it should.
inline constexpr size_t ARCHIVE_MEMBER_LIMIT = size_t(256) << 20;

// True when `bytes` begin as a ZIP archive does ("PK" 3 4, or the empty
// archive's "PK" 5 6).
bool LooksLikeZip(std::string_view bytes);

// Takes the text file out of the ZIP archive `archive`: its only regular
// file, or, when it holds several, the one whose name before the dot
// equals `preferredStem` (letter case ignored), else the first.  Fills
// *memberName (without directories) and *contents.  False with *error set
// when the archive cannot be read, holds no file, or the member is larger
// than ARCHIVE_MEMBER_LIMIT.
[[nodiscard]] bool ReadZipMember(std::string_view archive, std::string_view preferredStem,
                                 std::string* memberName, std::string* contents,
                                 std::string* error);

// An input as the compiler sees it: the file at `path`, or the text inside
// it when it is a ZIP archive.  *name is the name of the text (the
// member's for an archive, else the file's own).  False with *error set.
[[nodiscard]] bool ReadNodelistInput(FileSystem& fs, const std::string& path, std::string* name,
                                     std::string* contents, std::string* error);

}  // namespace vnk

#endif  // VNK_NODELIST_COMPILE_ARCHIVE_INPUT_H_
