// The files this program keeps for itself beside the nodelist: the journal
// of a change (journal.h) and the record of an install (install.h).
//
// Another program's file, a directory or a symbolic link (to anything, or
// leading nowhere) can stand under their names.  Such a thing is never
// followed, written, cut or removed: it is left as it is, and the nodelist
// is not used until it is gone (the operator is told its name).  A file of
// ours is known by its check: each begins with a header that ends in the
// FNV-1a hash of the bytes before it, and one that does not is not ours.
//
// The files are created whole (FileSystem::CreateExclusive: never in part,
// never through a link) and opened without following a link.
#ifndef VNK_NODELIST_OWN_FILE_H_
#define VNK_NODELIST_OWN_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vnk {

// FNV-1a, 64 bits, over `n` bytes.
uint64_t Fnv1a64(const uint8_t* bytes, size_t n);

// Little-endian 64-bit fields.
void PutU64(uint8_t* p, uint64_t v);
uint64_t GetU64(const uint8_t* p);

enum class OwnFileOpen {
  kNone,     // nothing of that name
  kOpened,   // a regular file, open, its bytes read
  kForeign,  // a link, a directory, anything but a regular file, or larger than ours are
  kBusy,     // another holder's lock stands against ours
  kFailed,   // it could not be opened or read
};

// Opens `path` for reading and writing without following a link, holding a
// shared lock (the writer of the file holds one too), and reads it whole
// into *bytes.  A file larger than `limit` is kForeign.  *file is the open
// file on kOpened, null otherwise.  *identity (when given) is what
// GetLinkInfo said of the path before it was opened.
[[nodiscard]] OwnFileOpen OpenOwnFile(FileSystem& fs, const std::string& path, uint64_t limit,
                                      std::unique_ptr<File>* file, std::string* bytes,
                                      FileInfo* identity = nullptr);

// Reads the open `file` whole from its start (at most `limit` bytes; false
// when it holds more, or a read fails).
[[nodiscard]] bool ReadWholeFile(File& file, uint64_t limit, std::string* bytes);

// Whether `path` still names the file `identity` describes (a regular
// file, not a link, of the same device and inode).  False when it is gone.
bool StillNames(FileSystem& fs, const std::string& path, const FileInfo& identity);

}  // namespace vnk

#endif  // VNK_NODELIST_OWN_FILE_H_
