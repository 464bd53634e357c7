/*
 * Opens the program's own files without following links, reads them whole under a size limit, and
 * supplies the hash and the 64-bit fields. OpenOwnFile hands over the file only after the look at
 * the path, the locked open and the read have all succeeded; it does not test the header's hash.
 */
#include "nodelist/own_file.h"

#include "platform/byte_order.h"

namespace vnk {

uint64_t Fnv1a64(const uint8_t* bytes, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) {
    // FNV-1a takes the xor before the multiplication; the other order would give different hashes.
    // The product wraps modulo 2^64.
    h ^= bytes[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, uint32_t(v));
  PutU32(p + 4, uint32_t(v >> 32));
}

// The upper half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32); }

bool ReadWholeFile(File& file, uint64_t limit, std::string* bytes) {
  bytes->clear();
  int64_t size = 0;
  if (!file.Size(&size) || size < 0 || uint64_t(size) > limit) return false;
  bytes->resize(size_t(size));
  size_t at = 0;
  // A read may give fewer bytes than asked for, so reading goes on from where the last one ended.
  while (at < bytes->size()) {
    size_t got = 0;
    if (!file.ReadAt(at, bytes->data() + at, bytes->size() - at, &got)) return false;
    if (got == 0) break;  // cut meanwhile
    at += got;
  }
  // When the file was cut during the read, the result is shorter than the measured size and still
  // counts as success.
  bytes->resize(at);
  return true;
}

OwnFileOpen OpenOwnFile(FileSystem& fs, const std::string& path, uint64_t limit,
                        std::unique_ptr<File>* file, std::string* bytes, FileInfo* identity) {
  file->reset();
  bytes->clear();
  FileInfo info;
  if (FsStatus st = fs.GetLinkInfo(path, &info); !st)
    return st.code() == FsCode::kNotFound ? OwnFileOpen::kNone : OwnFileOpen::kFailed;
  if (info.isLink || info.kind != FileKind::kRegular || info.size > limit) return OwnFileOpen::kForeign;
  LockedOpenResult opened = LockedOpenResult::kFailed;
  // The path can change after the look above, so the open itself must refuse links too.
  std::unique_ptr<File> f =
      fs.OpenLocked(path, OpenMode::kReadWrite, FileLock::kShared, &opened, nullptr, Links::kRefuse);
  if (!f) {
    switch (opened) {
      case LockedOpenResult::kMissing: return OwnFileOpen::kNone;
      case LockedOpenResult::kNotRegularFile: return OwnFileOpen::kForeign;
      case LockedOpenResult::kBusy: return OwnFileOpen::kBusy;
      default: return OwnFileOpen::kFailed;
    }
  }
  int64_t size = 0;
  if (!f->Size(&size)) return OwnFileOpen::kFailed;
  // Measured again on the open file, which may have grown; ReadWholeFile would report the excess
  // only as a plain failure.
  if (size < 0 || uint64_t(size) > limit) return OwnFileOpen::kForeign;
  if (!ReadWholeFile(*f, limit, bytes)) return OwnFileOpen::kFailed;
  if (identity != nullptr) *identity = info;
  *file = std::move(f);
  return OwnFileOpen::kOpened;
}

bool StillNames(FileSystem& fs, const std::string& path, const FileInfo& identity) {
  FileInfo now;
  return fs.GetLinkInfo(path, &now) && !now.isLink && now.kind == FileKind::kRegular &&
         now.device == identity.device && now.inode == identity.inode;
}

}  // namespace vnk
